/*
 * Builds a reference EPSG database once from the installed PROJ dataset into a temporary folder,
 * then serves it to helpers that look up CRSs and operations, convert units, and make, move,
 * re-unit and check station records. The first helper call triggers the build through a
 * function-local static, and every later call reuses it. If the dataset is missing or the build or
 * open fails, the database stays null and the reason is kept. Records made here hold latitude and
 * longitude in radians, and their derived positions are recomputed from the geographic ones.
 */
#include "StationDbFixture.h"

#include "Domain/EPSG/Database/Tables/CoordOp_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/UOM_EPSG_DAO.h"
#include "Domain/EPSG/Entities/UOM.h"
#include "Domain/Stations/StationPosition.h"
#include "Domain/EPSG/Population/ReferenceDatabaseBuilder.h"
#include "support/TestSupport.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

namespace StationTest {

namespace {
// Holds the one database for the whole run together with the folder that backs it; why stays empty
// unless a step failed.
struct Shared {
    Shared()
    {
        const char *dataset = "/usr/share/proj/proj.db";
        if (!std::filesystem::exists(dataset)) {
            why = std::string(dataset) + " is not installed (apt-get install proj-data)";
            return;
        }
        const std::string path = (folder.Path() / "EPSG" / "epsg_v10.db").string();
        Domain::EPSG::ReferenceDatabaseBuilder builder;
        // On failure the builder's own message becomes the reason and no database is opened.
        if (!builder.Build(dataset, path, false)) {
            why = builder.GetError();
            return;
        }
        db = Domain::EPSG::EPSG_DB::CreateReferenceDB(path, folder.Path().string());
        if (db && db->IsNotOpen()) {
            why = db->GetErrorMessage();
            db.reset();
        }
    }
    TestSupport::TempDir folder;
    std::unique_ptr<Domain::EPSG::EPSG_DB> db;
    std::string why;
};
Shared &TheShared()
{
    // Built on the first call and kept until the program ends, so every test shares one database
    // and pays for one build.
    static Shared shared;
    return shared;
}
} // namespace

Domain::EPSG::EPSG_DB *ReferenceDb(std::string *why)
{
    Shared &s = TheShared();
    // why may be null when only the pointer is wanted.
    if (why != nullptr)
        *why = s.why;
    return s.db.get();
}

Domain::EPSG::CoordRefSys *Crs(int code)
{
    auto *db = ReferenceDb();
    // Yields null when no database exists, so callers must check the result before using it.
    return db == nullptr ? nullptr : db->CoordRefSysDAO->GetByCode(code);
}

Domain::EPSG::CoordOp *Operation(int code)
{
    auto *db = ReferenceDb();
    return db == nullptr ? nullptr : db->CoordOpDAO->GetByCode(code);
}

Domain::StationLookup Lookup()
{
    // The lambda asks for the database each time the lookup needs it, rather than capturing a
    // pointer up front.
    return Domain::DatabaseStationLookup([] { return ReferenceDb(); });
}

// Both helpers dereference the database and the unit without a check, so they need ReferenceDb to
// be non-null and the code to exist.
double InUnit(double metres, int code) { return ReferenceDb()->UOMDAO->GetByCode(code)->ConvertFromBase(metres); }
double Metres(double value, int code) { return ReferenceDb()->UOMDAO->GetByCode(code)->ConvertToBase(value); }

KelvarinStation CaliforniaStation(const std::string &name, double latDeg, double lonDeg, double heightMetres)
{
    KelvarinStation s;
    s.SetName(name);
    s.geog_crs_code = 4269;
    s.geog_uom_code = 9102;
    // Degrees become radians; for example, 90 degrees gives pi/2.
    s.latitude = latDeg * M_PI / 180.0;
    s.longitude = lonDeg * M_PI / 180.0;
    s.height = heightMetres;
    s.height_uom_code = s.geocen_uom_code = s.elevation_uom_code = 9001;
    s.grid_crs_code = 2227;
    s.grid_uom_code = 9003;
    s.elevation = 10.0;
    // Fills the derived fields from the geographic position just set, so the returned record is
    // consistent.
    Recompute(s);
    return s;
}

void Recompute(KelvarinStation &s)
{
    const std::string why = Domain::CompleteStationPosition(s, Domain::StationGiven::Geographic, *ReferenceDb());
    // A non-empty reason fails the current test but lets it go on.
    EXPECT_EQ(why, "");
}

void ShowInUnit(KelvarinStation &s, UnitList list, int unit)
{
    using Value = Unaligned<double> KelvarinStation::*;
    struct Values {
        std::vector<Value> values;
        Unaligned<std::int32_t> KelvarinStation::*code;
    };
    const Values lists[] = {
        {{&KelvarinStation::height}, &KelvarinStation::height_uom_code},
        {{&KelvarinStation::X, &KelvarinStation::Y, &KelvarinStation::Z}, &KelvarinStation::geocen_uom_code},
        {{&KelvarinStation::easting, &KelvarinStation::northing}, &KelvarinStation::grid_uom_code},
        {{&KelvarinStation::elevation}, &KelvarinStation::elevation_uom_code},
    };
    // The UnitList value indexes this array, so the row order must match that enumeration.
    const Values &shown = lists[static_cast<int>(list)];
    for (const Value value : shown.values)
        s.*value = InUnit(Metres(s.*value, s.*shown.code), unit);
    s.*shown.code = unit;
}

KelvarinStation MovedBy(KelvarinStation s, double northMetres, double eastMetres)
{
    // Taking the ground as a sphere of 6371000 m, one metre north is about 1.57e-7 radians.
    constexpr double radiansPerMetre = 1.0 / 6371000.0; // on the ground, near enough
    s.latitude = s.latitude + northMetres * radiansPerMetre;
    // East metres are divided by the cosine of the new latitude, because a radian of longitude
    // covers less ground away from the equator.
    s.longitude = s.longitude + eastMetres * radiansPerMetre / std::cos(s.latitude);
    Recompute(s);
    return s;
}

testing::AssertionResult HoldsOnePosition(const KelvarinStation &s)
{
    // The check runs on a copy, so the stored values can be compared against a fresh computation.
    KelvarinStation computed = s;
    if (const std::string why =
            Domain::CompleteStationPosition(computed, Domain::StationGiven::Geographic, *ReferenceDb());
        !why.empty())
        return testing::AssertionFailure() << why;
    std::string differs;
    const auto check = [&](const char *what, double stored, double from, int unit) {
        // Comparing in metres makes the unit irrelevant, and the 1 mm tolerance is written as
        // !(<=) so that a NaN also counts as differing.
        const double metres = std::fabs(Metres(stored, unit) - Metres(from, unit));
        if (!(metres <= 1e-3))
            differs += std::string(differs.empty() ? "" : ", ") + what + " " + std::to_string(metres) + " m away";
    };
    check("X", s.X, computed.X, s.geocen_uom_code);
    check("Y", s.Y, computed.Y, s.geocen_uom_code);
    check("Z", s.Z, computed.Z, s.geocen_uom_code);
    // Grid values are checked only when a grid CRS is set.
    if (s.grid_crs_code != 0) {
        check("easting", s.easting, computed.easting, s.grid_uom_code);
        check("northing", s.northing, computed.northing, s.grid_uom_code);
    }
    if (differs.empty())
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "not one position: from its latitude, longitude and height, " << differs;
}

} // namespace StationTest
