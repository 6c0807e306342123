// Ellipsoids, prime meridians, axes and units stored right in a user database with a unit of
// another kind or a value out of its range (an ellipsoid in years, a meridian of 400 grads, an
// easting in degrees, a foot of factor 0) are refused when a CRS on them is set up, by record;
// and no record of the reference database is refused by the same rules.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Domain/EPSG/Database/Tables/CoordAxis_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordSys_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Ellipsoid_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/PrimeMeridian_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/UOM_EPSG_DAO.h"
#include "Domain/EPSG/Entities/CoordAxis.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Entities/CoordSys.h"
#include "Domain/EPSG/Entities/Datum.h"
#include "Domain/EPSG/Entities/Ellipsoid.h"
#include "Domain/EPSG/Entities/PrimeMeridian.h"
#include "Domain/EPSG/Entities/RecordRules.h"
#include "Domain/EPSG/Entities/UOM.h"
#include "Domain/EPSG/Geodesy/Epsg_geo.h"
#include "Domain/EPSG/Management/CRSManager.h"
#include "Domain/EPSG/Projections/Projection.h"
#include "Domain/EPSG/Projections/ProjectionFactory.h"
#include "ManagementFixture.h"

namespace {

using namespace Domain::EPSG;
using namespace ManagementTest;
using ::testing::HasSubstr;
using ::testing::StartsWith;

class StoredRecordRules : public RealDatabases {
protected:
    // California zone 3 (2227: US survey feet, on GRS 1980) and Lambert zone II (27572: grads,
    // on the Paris meridian) copied from the reference into the user database.
    void CopyTheTwoGrids()
    {
        CRSManager manager;
        ASSERT_EQ(manager.ImportEntity(&Ref(), &User(), etCoordRefSys, 2227), 2227) << manager.GetLastError();
        ASSERT_EQ(manager.ImportEntity(&Ref(), &User(), etCoordRefSys, 27572), 27572) << manager.GetLastError();
    }
    CoordRefSys *UserCRS(int code)
    {
        User().ResetCaches();
        CoordRefSys *crs = User().CoordRefSysDAO->GetByCode(code);
        EXPECT_NE(crs, nullptr) << code;
        return crs;
    }
    // The projection's refusal, empty when it sets up.
    std::string ProjectionRefusal(int code)
    {
        std::string error;
        CoordRefSys *crs = UserCRS(code);
        std::unique_ptr<Projection> projection(crs ? CreateProjection(crs, error) : nullptr);
        return projection ? std::string() : error;
    }
    // The refusal of a geographic to geocentric conversion on the projected CRS' base.
    std::string GeocentricRefusal(int code)
    {
        std::string error;
        CoordRefSys *crs = UserCRS(code);
        double x = 0, y = 0, z = 0;
        const bool done = crs && crs->baseCRS && GeographicToGeocentric(crs->baseCRS, 0.8, 0.04, 0, &x, &y, &z, error);
        return done ? std::string() : error;
    }
};

// Each record stored by SQL as the forms would refuse it is named at every set-up on it; put
// back, the CRS sets up again.
TEST_F(StoredRecordRules, RecordsStoredBySQLAreRefusedAtSetUpByName)
{
    CopyTheTwoGrids();
    if (HasFatalFailure())
        return;
    const struct Case {
        int crs;
        const char *change, *undo;
        std::string record; // the record's name and fault, after the CRS
        bool onBase;        // the base geographic CRS refuses it too
    } cases[] = {
        {2227, "update epsg_ellipsoid set uom_code = 1029 where ellipsoid_code = 7019",
         "update epsg_ellipsoid set uom_code = 9001 where ellipsoid_code = 7019",
         "Ellipsoid \"GRS 1980\" (7019): Unit of Measure: year is not a unit of length", true},
        {27572, "update epsg_ellipsoid set uom_code = 9105 where ellipsoid_code = 7011",
         "update epsg_ellipsoid set uom_code = 9001 where ellipsoid_code = 7011",
         "Ellipsoid \"Clarke 1880 (IGN)\" (7011): Unit of Measure: grad is not a unit of length", true},
        {27572, "update epsg_ellipsoid set uom_code = 1042 where ellipsoid_code = 7011",
         "update epsg_ellipsoid set uom_code = 9001 where ellipsoid_code = 7011",
         "Ellipsoid \"Clarke 1880 (IGN)\" (7011): Unit of Measure: metres per year is not a unit of length", true},
        // The feet of 2227's own axes would be refused first: the ellipsoid of 27572 in them.
        {27572, "update epsg_ellipsoid set uom_code = 9003 where ellipsoid_code = 7011; "
                "update epsg_unitofmeasure set factor_b = 0 where uom_code = 9003",
         "update epsg_ellipsoid set uom_code = 9001 where ellipsoid_code = 7011; "
         "update epsg_unitofmeasure set factor_b = 12 where uom_code = 9003",
         "Ellipsoid \"Clarke 1880 (IGN)\" (7011): Unit of Measure: US survey foot converts nothing sound "
         "(Factor B: must not be 0)",
         true},
        {27572, "update epsg_ellipsoid set uom_code = 9003 where ellipsoid_code = 7011; "
                "update epsg_unitofmeasure set factor_c = -39.37 where uom_code = 9003",
         "update epsg_ellipsoid set uom_code = 9001 where ellipsoid_code = 7011; "
         "update epsg_unitofmeasure set factor_c = 39.37 where uom_code = 9003",
         "Ellipsoid \"Clarke 1880 (IGN)\" (7011): Unit of Measure: US survey foot converts nothing sound "
         "(Factor C: must have the sign of factor B)",
         true},
        {27572, "update epsg_ellipsoid set uom_code = 9003 where ellipsoid_code = 7011; "
                "update epsg_unitofmeasure set target_uom_code = 9101 where uom_code = 9003",
         "update epsg_ellipsoid set uom_code = 9001 where ellipsoid_code = 7011; "
         "update epsg_unitofmeasure set target_uom_code = 9001 where uom_code = 9003",
         "Ellipsoid \"Clarke 1880 (IGN)\" (7011): Unit of Measure: US survey foot converts nothing sound "
         "(Target: radian is not a unit of length)",
         true},
        {27572, "update epsg_primemeridian set greenwich_longitude = 400 where prime_meridian_code = 8903",
         "update epsg_primemeridian set greenwich_longitude = 2.5969213 where prime_meridian_code = 8903",
         "Prime meridian \"Paris\" (8903): Greenwich longitude: must lie from -200 to 200 grad", true},
        {27572, "update epsg_primemeridian set uom_code = 9001 where prime_meridian_code = 8903",
         "update epsg_primemeridian set uom_code = 9105 where prime_meridian_code = 8903",
         "Prime meridian \"Paris\" (8903): Unit of Measure: metre is not a unit of angle", true},
        {27572, "update epsg_primemeridian set greenwich_longitude = 200, uom_code = 9102 where "
                "prime_meridian_code = 8903",
         "update epsg_primemeridian set greenwich_longitude = 2.5969213, uom_code = 9105 where "
         "prime_meridian_code = 8903",
         "Prime meridian \"Paris\" (8903): Greenwich longitude: must lie from -180 to 180 degree", true},
        {27572, "update epsg_coordinateaxis set uom_code = 9102 where coord_axis_code = 41",
         "update epsg_coordinateaxis set uom_code = 9001 where coord_axis_code = 41",
         "Coordinate axis \"Easting\" (41) of the coordinate system", false},
        {27572, "update epsg_coordinateaxis set uom_code = 9001 where coord_axis_code = 58",
         "update epsg_coordinateaxis set uom_code = 9105 where coord_axis_code = 58",
         "Coordinate axis \"Geodetic latitude\" (58) of the coordinate system", true},
    };
    const std::string faults[] = {"", "", "", "", "", "", "", "", "", ": Unit of Measure: degree is not a unit of length",
                                  ": Unit of Measure: metre is not a unit of angle"};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.change);
        ASSERT_EQ(ProjectionRefusal(c.crs), "");
        Exec(User(), c.change);
        const std::string crsName = c.crs == 2227 ? "NAD83 / California zone 3 (ftUS)" : "NTF (Paris) / Lambert zone II";
        const std::string refusal = ProjectionRefusal(c.crs);
        EXPECT_THAT(refusal, StartsWith("The CRS \"" + crsName + "\" (" + std::to_string(c.crs) +
                                        ") cannot be computed: " + c.record));
        EXPECT_THAT(refusal, HasSubstr(faults[i]));
        const std::string geocentric = GeocentricRefusal(c.crs);
        if (c.onBase) {
            EXPECT_THAT(geocentric, HasSubstr(c.record));
            EXPECT_THAT(geocentric, HasSubstr(faults[i]));
        } else {
            EXPECT_EQ(geocentric, "");
        }
        Exec(User(), c.undo);
        EXPECT_EQ(ProjectionRefusal(c.crs), "");
    }
}

// A parameter value in a unit whose factors convert nothing is refused by parameter and unit.
TEST_F(StoredRecordRules, AParameterInAUnitThatConvertsNothingIsRefused)
{
    CopyTheTwoGrids();
    if (HasFatalFailure())
        return;
    Exec(User(), "update epsg_unitofmeasure set factor_c = 0 where uom_code = 9201");
    EXPECT_THAT(ProjectionRefusal(27572),
                HasSubstr("(8805) of the conversion \"Lambert zone II\" (18082) is in unity, which converts nothing "
                          "sound (Factor C: must not be 0)"));
    Exec(User(), "update epsg_unitofmeasure set factor_c = 1 where uom_code = 9201");
    EXPECT_EQ(ProjectionRefusal(27572), "");
}

// An ellipsoid in years gives no geodesic, not one of 3.9e12 m.
TEST_F(StoredRecordRules, AnEllipsoidInYearsGivesNoGeodesic)
{
    CopyTheTwoGrids();
    if (HasFatalFailure())
        return;
    Exec(User(), "update epsg_ellipsoid set uom_code = 1029 where ellipsoid_code = 7019");
    User().ResetCaches();
    Ellipsoid *grs80 = User().EllipsoidDAO->GetByCode(7019);
    ASSERT_NE(grs80, nullptr);
    EXPECT_EQ(EllipsoidRefusal(*grs80),
              "Ellipsoid \"GRS 1980\" (7019): Unit of Measure: year is not a unit of length");
    double distance = 0, azimuth = 0, back = 0;
    EXPECT_FALSE(GeodesicInverse(grs80, 0.6, -2.1, 0.61, -2.09, &distance, &azimuth, &back));
    EXPECT_EQ(distance, 0.0);
}

// The rules refuse nothing the reference database holds: every axis of every coordinate system
// (the grads of 6403, the bins of 1033 and 1034, the radius of a spherical system; the image
// axes without a unit are the missing references' to refuse), every
// ellipsoid, prime meridian and unit.
TEST_F(StoredRecordRules, NoRecordOfTheReferenceDatabaseIsRefused)
{
    const auto codes = [this](const std::string &sql) {
        std::vector<int> list;
        auto rows = Ref().GetSQLite()->ExecuteQuery(sql);
        for (bool more = rows != nullptr; more; more = rows->Next())
            list.push_back(rows->GetInt(0));
        return list;
    };
    const std::vector<int> axes = codes("select coord_axis_code from epsg_coordinateaxis order by 1");
    ASSERT_GT(axes.size(), 250u);
    for (int code : axes) {
        CoordAxis *axis = Ref().CoordAxisDAO->GetByCode(code);
        ASSERT_NE(axis, nullptr) << code;
        CoordSys *cs = Ref().CoordSysDAO->GetByCode(axis->coordSysCode);
        ASSERT_NE(cs, nullptr) << code;
        EXPECT_EQ(CoordAxisRefusal(*axis, cs), "");
    }
    for (int code : codes("select ellipsoid_code from epsg_ellipsoid")) {
        Ellipsoid *ellipsoid = Ref().EllipsoidDAO->GetByCode(code);
        ASSERT_NE(ellipsoid, nullptr) << code;
        EXPECT_EQ(EllipsoidRefusal(*ellipsoid), "");
        EXPECT_TRUE(ellipsoid->ComputeConstants()) << code;
    }
    for (int code : codes("select prime_meridian_code from epsg_primemeridian"))
        EXPECT_EQ(PrimeMeridianRefusal(*Ref().PrimeMeridianDAO->GetByCode(code)), "");
    for (int code : codes("select uom_code from epsg_unitofmeasure")) {
        UOM *unit = Ref().UOMDAO->GetByCode(code);
        ASSERT_NE(unit, nullptr) << code;
        EXPECT_EQ(UnitConversionFault(*unit).Message(), "") << code;
    }
}

} // namespace
