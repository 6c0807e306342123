// Every coordinate transformation of the reference database whose method the factory supports
// (and whose grid files proj-data installs), applied by us and by PROJ to points spread over its
// area of use, forwards and in reverse: the results agree within 1 mm. Prints a table per method.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Domain/EPSG/Database/Tables/CoordOp_EPSG_DAO.h"
#include "Domain/EPSG/Entities/CoordOp.h"
#include "Domain/EPSG/Entities/CoordOpMethod.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Entities/DataPaths.h"
#include "Domain/EPSG/Entities/Datum.h"
#include "Domain/EPSG/Entities/EntityTypes.h"
#include "Domain/EPSG/Entities/Extent.h"
#include "Domain/EPSG/Entities/OperationChain.h"
#include "Domain/EPSG/Geodesy/Epsg_geo.h"
#include "Domain/EPSG/Transformations/CartesianCoordinateTransformation.h"
#include "Domain/EPSG/Transformations/CoordinateTransformation.h"
#include "Domain/EPSG/Transformations/CoordinateTransformationFactory.h"
#include "Domain/EPSG/Grids/NTv2TestFiles.h"
#include "Domain/EPSG/Transformations/TransformationTestSupport.h"
#include "ProjOracle.h"

using namespace Domain::EPSG;
using namespace ProjOracle;
namespace fs = std::filesystem;

namespace {

constexpr double Deg = 3.14159265358979323846 / 180.0;
constexpr double EarthRadius = 6371000.0;
constexpr double ToleranceMetres = 1e-3;
constexpr double Epoch = 2020.0;

// The methods of the factory's table that move geographic or geocentric points (the seismic bin
// grids relate engineering CRSs, which PROJ does not compute).
const std::set<int> SweptMethods = {1031, 1035, 9603, 1032, 1033, 1037, 9606, 1038, 9607, 1034, 1039, 1061, 1062,
                                    1063, 9636, 1053, 1054, 1055, 1056, 1057, 1058, 9601, 9602, 9618, 9619,
                                    9659, 9651, 9613, 9615};

// Methods with rotations, which PROJ reverses approximately (transposed rotation matrix).
const std::set<int> RotatingMethods = {1032, 1033, 1037, 9606, 1038, 9607, 1034, 1039, 1061, 1062, 1063, 9636,
                                       1053, 1054, 1055, 1056, 1057, 1058};

bool IsGeographic(const CoordRefSys *crs)
{
    return crs != nullptr && (crs->kind == crsGeographic2D || crs->kind == crsGeographic3D);
}
bool IsGeocentric(const CoordRefSys *crs) { return crs != nullptr && crs->kind == crsGeocentric; }

// A data folder whose NTv2 folder holds the grids proj-data installs.
class GridFolder {
public:
    GridFolder()
    {
        const std::string ntv2 = GetNTv2Folder(m_dir.Path().string());
        fs::create_directories(ntv2);
        fs::create_directories(GetNadconFolder(m_dir.Path().string()));
        std::error_code ec;
        for (const auto &entry : fs::directory_iterator("/usr/share/proj", ec)) {
            const std::string ext = entry.path().extension().string();
            if (ext == ".gsb" || ext == ".GSB")
                fs::create_symlink(entry.path(), fs::path(ntv2) / entry.path().filename(), ec);
        }
    }
    std::string Path() const { return m_dir.Path().string(); }

private:
    TestSupport::TempDir m_dir;
};

struct Point6 {
    double lat = 0, lon = 0, h = 0, X = 0, Y = 0, Z = 0;
};

// The largest difference in metres between our point and PROJ's, in the kind of CRS given.
double Difference(const CoordRefSys *crs, const Point6 &ours, const PJ_COORD &proj, double unit, bool threeD)
{
    if (IsGeocentric(crs))
        return std::max({std::fabs(ours.X - proj.xyz.x), std::fabs(ours.Y - proj.xyz.y), std::fabs(ours.Z - proj.xyz.z)});
    const double lat = proj.lpz.phi * unit, lon = proj.lpz.lam * unit;
    double d = std::max(std::fabs(ours.lat - lat) * EarthRadius,
                        std::fabs(std::remainder(ours.lon - lon, 2 * M_PI)) * EarthRadius * std::cos(lat));
    if (threeD)
        d = std::max(d, std::fabs(ours.h - proj.lpz.z));
    return d;
}

PJ_COORD ToProj(const CoordRefSys *crs, const Point6 &p, double unit)
{
    if (IsGeocentric(crs))
        return proj_coord(p.X, p.Y, p.Z, Epoch);
    return proj_coord(p.lon / unit, p.lat / unit, p.h, Epoch);
}

Point6 FromProj(const CoordRefSys *crs, const PJ_COORD &c, double unit)
{
    Point6 p;
    if (IsGeocentric(crs)) {
        p.X = c.xyz.x, p.Y = c.xyz.y, p.Z = c.xyz.z;
    } else {
        p.lon = c.lpz.lam * unit, p.lat = c.lpz.phi * unit, p.h = c.lpz.z;
    }
    return p;
}

// How far the geocentric point (X, Y, Z) lies from the normal of the datum's ellipsoid at (lat,
// lon): 0 for the exact geographic coordinates of the point, whatever its height. It settles a
// dispute on the way back from geocentric coordinates, where both agree on the geocentric point.
double OffTheNormal(Datum *datum, double lat, double lon, double X, double Y, double Z)
{
    double foot[3], above[3];
    if (!DatumGeographicToGeocentric(datum, lat, lon, 0.0, &foot[0], &foot[1], &foot[2]) ||
        !DatumGeographicToGeocentric(datum, lat, lon, 1.0e7, &above[0], &above[1], &above[2]))
        return HUGE_VAL;
    const double n[3] = {above[0] - foot[0], above[1] - foot[1], above[2] - foot[2]};
    const double g[3] = {X - foot[0], Y - foot[1], Z - foot[2]};
    const double c[3] = {g[1] * n[2] - g[2] * n[1], g[2] * n[0] - g[0] * n[2], g[0] * n[1] - g[1] * n[0]};
    return std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]) / std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
}

bool Finite(const PJ_COORD &c)
{
    return std::isfinite(c.v[0]) && std::isfinite(c.v[1]) && std::isfinite(c.v[2]) && c.v[0] != HUGE_VAL;
}

} // namespace

namespace {
// Whether PROJ moves the centre of the extent at all: for some operations it builds the object
// but refuses every point (a Helmert whose scale is 0 or below is "an invalid value").
bool ProjTransforms(PJ_CONTEXT *ctx, PJ *operation, const Domain::EPSG::Extent &extent)
{
    PjPtr normalized(proj_normalize_for_visualization(ctx, operation));
    if (!normalized)
        return false;
    const LatLon centre = SpreadOver(extent, 1, 1).front();
    const PJ_COORD out = proj_trans(normalized.get(), PJ_FWD, proj_coord(centre.lon, centre.lat, 0.0, 0.0));
    return std::isfinite(out.xy.x) && out.xy.x != HUGE_VAL;
}
} // namespace

class TransformationsAgreeWithProj : public Sweep {};

TEST_F(TransformationsAgreeWithProj, EveryOperationOverItsAreaOfUseBothWays)
{
    GridFolder grids;

    std::map<int, MethodRow> table;
    std::vector<std::string> faults;
    std::map<std::string, int> notSwept;
    std::vector<std::string> exclusions;
    std::vector<std::string> disputes; // where PROJ is the one off
    const std::vector<int> codes = Codes(
        "select coord_op_code from epsg_coordoperation where coord_op_type in ('transformation',"
        " 'concatenated operation') order by 1");
    ASSERT_GT(codes.size(), 2000u);
    for (int code : codes) {
        CoordOp *op = db->CoordOpDAO->GetByCode(code);
        ASSERT_NE(op, nullptr) << code;
        const bool concatenated = op->type == otConcatenated;
        const int method = concatenated ? 0 : (op->method != nullptr ? op->method->code : -1);
        if (!concatenated && SweptMethods.count(method) == 0) {
            ++notSwept["methods the factory does not support or that move no geographic point"];
            continue;
        }
        CoordRefSys *source = op->sourceCRS, *target = op->targetCRS;
        const bool geographic = IsGeographic(source) && IsGeographic(target);
        const bool geocentric = IsGeocentric(source) && IsGeocentric(target);
        if (!geographic && !geocentric) {
            ++notSwept["operations between other kinds of CRS (projected, compound, vertical)"];
            continue;
        }
        if (op->extent == nullptr || (op->extent->southBoundLat == 0 && op->extent->northBoundLat == 0 &&
                                      op->extent->westBoundLon == 0 && op->extent->eastBoundLon == 0)) {
            ++notSwept["operations whose extent has no bounding box"];
            continue;
        }
        std::string error;
        std::unique_ptr<CoordinateTransformation> forward(
            CreateCoordinateTransformation(op, false, error, grids.Path()));
        std::unique_ptr<CoordinateTransformation> reverse(
            forward ? CreateCoordinateTransformation(op, true, error, grids.Path()) : nullptr);
        const std::string id = "EPSG:" + std::to_string(code);
        PjPtr projOp(proj_create_from_database(ctx, "EPSG", std::to_string(code).c_str(),
                                               PJ_CATEGORY_COORDINATE_OPERATION, 0, nullptr));
        const bool projUsable = projOp && proj_coordoperation_is_instantiable(ctx, projOp.get());
        if (!forward || !reverse) {
            if (error.find("Method not supported") != std::string::npos)
                ++notSwept["operations of a method the factory does not support (1032, 1033), or with such a step"];
            else if (!projUsable)
                ++notSwept["operations whose grid files are not on the machine"];
            else if (!ProjTransforms(ctx, projOp.get(), *op->extent))
                ++notSwept["operations both refuse (a deprecated Helmert of scale below 0)"];
            else
                faults.push_back(id + ": factory refuses: " + error);
            continue;
        }
        if (!projUsable) {
            ++notSwept["operations PROJ cannot instantiate (grid files not on the machine)"];
            continue;
        }
        PjPtr normalized(proj_normalize_for_visualization(ctx, projOp.get()));
        PjPtr projSource(proj_get_source_crs(ctx, projOp.get()));
        PjPtr projTarget(proj_get_target_crs(ctx, projOp.get()));
        const double sourceUnit = geographic ? FirstAxisUnitFactor(ctx, projSource.get()) : 1.0;
        const double targetUnit = geographic ? FirstAxisUnitFactor(ctx, projTarget.get()) : 1.0;
        if (!normalized || sourceUnit <= 0 || targetUnit <= 0) {
            ++notSwept["operations PROJ cannot instantiate (grid files not on the machine)"];
            continue;
        }
        forward->SetCoordinateEpoch(Epoch);
        reverse->SetCoordinateEpoch(Epoch);
        const bool source3D = source->kind == crsGeographic3D, target3D = target->kind == crsGeographic3D;
        // A scale difference given in "unity" where parts per million were meant (5.66 for
        // CH1903 to WGS 84 (1)) puts every point thousands of kilometres above the ellipsoid: no
        // round trip through a 2D CRS, which drops that height, can close there. Ours is held to
        // taking its own result back with the height it gave.
        const auto scale = forward->GetParameters().find(PC::ScaleDifference);
        const bool absurdScale = scale != forward->GetParameters().end() && std::fabs(scale->second) > 1e-3;
        if (absurdScale)
            exclusions.push_back(id + " (" + op->name + "): scale difference " + std::to_string(scale->second) +
                                 " in the dataset; in reverse ours takes its own result back with its height");
        MethodRow &row = table[method];
        row.name = concatenated ? "concatenated operations" : op->method->name;
        ++row.items;
        for (const LatLon &place : SpreadOver(*op->extent)) {
            Point6 in;
            in.lat = place.lat * Deg;
            in.lon = place.lon * Deg;
            if (geocentric && !DatumGeographicToGeocentric(source->datum, in.lat, in.lon, 0.0, &in.X, &in.Y, &in.Z))
                continue;
            std::ostringstream where;
            where.precision(12);
            where << id << " (" << op->name << ", method " << method << ") at " << place.lat << " " << place.lon;
            const PJ_COORD projOut = proj_trans(normalized.get(), PJ_FWD, ToProj(source, in, sourceUnit));
            if (!Finite(projOut))
                continue; // outside PROJ's grids or domain
            Point6 ours = in;
            if (!forward->TryTransform(ours.lat, ours.lon, ours.h, ours.X, ours.Y, ours.Z)) {
                faults.push_back(where.str() + ": we give no result forwards");
                continue;
            }
            ++row.points;
            const double dForward = Difference(target, ours, projOut, targetUnit, source3D && target3D);
            double d = dForward;
            if (absurdScale || RotatingMethods.count(method) != 0 || concatenated) {
                // PROJ reverses rotations by the transposed matrix, an approximation; ours solves
                // the forward formula exactly. Ours is held to taking its own result back to the
                // point (with the height the forward gave it, which a 2D CRS does not keep).
                Point6 back = ours;
                if (!reverse->TryTransform(back.lat, back.lon, back.h, back.X, back.Y, back.Z)) {
                    faults.push_back(where.str() + ": we give no result in reverse");
                    continue;
                }
                d = std::max(d, Difference(source, back, ToProj(source, in, sourceUnit), sourceUnit,
                                           source3D && target3D));
            } else {
                // Back from PROJ's result, by both.
                const PJ_COORD projBack = proj_trans(normalized.get(), PJ_INV, projOut);
                Point6 oursBack = FromProj(target, projOut, targetUnit);
                if (Finite(projBack)) {
                    if (!reverse->TryTransform(oursBack.lat, oursBack.lon, oursBack.h, oursBack.X, oursBack.Y,
                                               oursBack.Z)) {
                        faults.push_back(where.str() + ": we give no result in reverse");
                        continue;
                    }
                    d = std::max(d, Difference(source, oursBack, projBack, sourceUnit, source3D && target3D));
                }
            }
            if (d > row.worst) {
                row.worst = d;
                row.worstItem = code;
            }
            // Where the two part on a geocentric method's way back to a geographic CRS (a point
            // thousands of kilometres out), the normal through the geocentric point both compute
            // says which one is right; the case is kept and named either way.
            if (!(d <= ToleranceMetres) && d == dForward && IsGeographic(target) &&
                dynamic_cast<CartesianCoordinateTransformation *>(forward.get()) != nullptr) {
                const double oursOff = OffTheNormal(target->datum, ours.lat, ours.lon, ours.X, ours.Y, ours.Z);
                const double projOff = OffTheNormal(target->datum, projOut.lpz.phi * targetUnit,
                                                    projOut.lpz.lam * targetUnit, ours.X, ours.Y, ours.Z);
                std::ostringstream text;
                text.precision(6);
                text << where.str() << ": " << d << " m apart; off the normal through the geocentric point: ours "
                     << oursOff << " m, PROJ " << projOff << " m: " << (oursOff <= projOff ? "ours" : "PROJ's")
                     << " is right";
                if (oursOff <= ToleranceMetres)
                    disputes.push_back(text.str());
                else
                    faults.push_back(text.str());
                continue;
            }
            if (!(d <= ToleranceMetres)) {
                std::ostringstream text;
                text.precision(12);
                text << where.str() << ": " << d << " m apart (forwards " << dForward << " m; ours " << ours.lat / Deg << " " << ours.lon / Deg << " "
                     << ours.X << ", PROJ " << projOut.v[1] << " " << projOut.v[0] << ")";
                faults.push_back(text.str());
            }
        }
    }
    PrintTable("Coordinate operations against PROJ (worst difference in metres, forwards and in reverse)", "ops", "m",
               table, false);
    for (const auto &[why, count] : notSwept)
        std::printf("not swept: %d %s\n", count, why.c_str());
    for (const std::string &exclusion : exclusions)
        std::printf("compared in part: %s\n", exclusion.c_str());
    for (const std::string &dispute : disputes)
        std::printf("differs, PROJ off: %s\n", dispute.c_str());
    EXPECT_TRUE(faults.empty()) << faults.size() << " disagreements, for example:\n" << FaultSample(faults, 6);
}

// The walk that refuses a user's chain whose steps do not meet (at save and at set-up) leads every
// concatenated operation of the dataset in use from its source CRS to its target CRS, through
// reversed steps, CRSs of one datum and compound CRSs with their parts.
TEST_F(TransformationsAgreeWithProj, EveryChainInUseWalksFromItsSourceToItsTarget)
{
    const std::vector<int> codes = Codes("select coord_op_code from epsg_coordoperation where coord_op_type ="
                                         " 'concatenated operation' and deprecated = 0 order by 1");
    ASSERT_GT(codes.size(), 150u);
    std::vector<std::string> faults;
    int reversed = 0;
    for (int code : codes) {
        const CoordOp *op = db->CoordOpDAO->GetByCode(code);
        ASSERT_NE(op, nullptr) << code;
        const OperationChain chain = WalkOperationChain(*op);
        if (!chain.Connects())
            faults.push_back("EPSG:" + std::to_string(code) + " " + op->name + ": " + chain.error);
        for (const bool r : chain.reversed)
            reversed += r ? 1 : 0;
    }
    EXPECT_GE(reversed, 5) << "steps run against their definition";
    EXPECT_TRUE(faults.empty()) << faults.size() << " chains refused, for example:\n" << FaultSample(faults, 6);
}

// ---- grid shifts between CRSs on other prime meridians ------------------------------------------

namespace {

// A grid over 40..52 N, 6 W..12 E whose shifts vary from node to node (a longitude taken from the
// wrong meridian picks other shifts), in the NTv2 folder of a databases folder.
struct MeridianGrid {
    TestSupport::TempDir dir;
    std::string path;
    MeridianGrid()
    {
        NTv2TestFiles::TestGrid g = NTv2TestFiles::Grid("TOP", "NONE", 40, 52, -6, 12, 0.5, 0.0f, 0.0f);
        for (int r = 0; r < g.Rows(); ++r)
            for (int c = 0; c < g.Columns(); ++c) {
                const std::size_t i = static_cast<std::size_t>(r * g.Columns() + c);
                g.latShift[i] = static_cast<float>(1.0 + 0.11 * r + 0.05 * c);
                g.lonShift[i] = static_cast<float>(-2.0 + 0.03 * r - 0.07 * c);
            }
        const fs::path folder = GetNTv2Folder(dir.Path().string());
        fs::create_directories(folder);
        path = (folder / "meridians.gsb").string();
        const std::string bytes = NTv2TestFiles::GsbBytes({g});
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
};

} // namespace

// An own NTv2 transformation from a CRS on the Paris meridian to one on Greenwich (and between the
// Ferro and Paris meridians, and back) reads the grid in Greenwich longitudes, as PROJ does with
// the meridian added before the grid and taken off after it; so does a chain of the grid shift and
// a Molodensky-Badekas transformation run in reverse from Paris to Ferro. Every point is compared,
// forwards and in reverse.
TEST(GridShiftsOnOtherMeridians, AgreeWithProj)
{
    MeridianGrid grid;
    ProjOracle::Context context;
    PJ_CONTEXT *ctx = context.get();
    TransformationTest::Bank bank;
    PrimeMeridian *ferro = bank.MakePrimeMeridian(8909, "Ferro", -(17.0 + 40.0 / 60.0), bank.degree);
    Ellipsoid *clarke = bank.MakeEllipsoid(7011, "Clarke 1880 (IGN)", 6378249.2, 293.4660212936269);
    CoordRefSys *ferroCRS = bank.Geographic("on Ferro", bank.grs80, ferro);
    CoordRefSys *parisCRS = bank.Geographic("on Paris", bank.grs80, bank.paris);
    CoordRefSys *greenwichCRS = bank.Geographic("on Greenwich", bank.grs80);
    CoordRefSys *parisClarke = bank.Geographic("Clarke on Paris", clarke, bank.paris);
    const auto ntv2 = [&](CoordRefSys *from, CoordRefSys *to) {
        CoordOp *op = bank.MakeOperation(from->name + " to " + to->name, 9615, "NTv2", from, to);
        bank.AddFile(op, 8656, "meridians.gsb");
        return op;
    };
    CoordOp *molodensky = bank.MakeOperation("Paris to Clarke on Paris", 9636,
                                             "Molodensky-Badekas (CF geog2D domain)", parisCRS, parisClarke);
    const double mb[] = {-120.0, 50.0, 80.0, 0.1, -0.2, 0.15, 1.5};
    UOM *mbUnits[] = {bank.metre, bank.metre, bank.metre, bank.arcSecond, bank.arcSecond, bank.arcSecond, bank.ppm};
    for (int i = 0; i < 7; ++i)
        bank.AddValue(molodensky, 8605 + i, mb[i], mbUnits[i]);
    bank.AddValue(molodensky, 8617, 4200000.0, bank.metre, false);
    bank.AddValue(molodensky, 8618, 170000.0, bank.metre, false);
    bank.AddValue(molodensky, 8667, 4780000.0, bank.metre, false);
    CoordOp *chain = bank.MakeOperation("Ferro to Clarke on Paris", 0, "", ferroCRS, parisClarke, 2);
    chain->steps = {ntv2(ferroCRS, parisCRS), molodensky};

    // PROJ: the meridians in degrees as the bank holds them (EPSG's Paris, 2.5969213 grads).
    char paris[32], ferroDeg[32];
    std::snprintf(paris, sizeof paris, "%.17g", 2.5969213 * 0.9);
    std::snprintf(ferroDeg, sizeof ferroDeg, "%.17g", -(17.0 + 40.0 / 60.0));
    const auto gridPipeline = [&](const char *fromPm, const char *toPm) {
        return std::string("+proj=pipeline +step +inv +proj=longlat +ellps=GRS80 +pm=") + fromPm +
               " +step +proj=hgridshift +grids=" + grid.path + " +step +proj=longlat +ellps=GRS80 +pm=" + toPm;
    };
    const std::string chainPipeline =
        std::string("+proj=pipeline +step +inv +proj=longlat +ellps=GRS80 +pm=") + ferroDeg +
        " +step +proj=hgridshift +grids=" + grid.path +
        " +step +proj=cart +ellps=GRS80 +step +proj=molobadekas +x=-120 +y=50 +z=80 +rx=0.1 +ry=-0.2 +rz=0.15"
        " +s=1.5 +px=4200000 +py=170000 +pz=4780000 +convention=coordinate_frame"
        " +step +inv +proj=cart +a=6378249.2 +rf=293.4660212936269 +step +proj=longlat +a=6378249.2"
        " +rf=293.4660212936269 +pm=" + paris;
    struct Case {
        const char *what;
        CoordOp *op;
        std::string pipeline;
        double fromMeridian; // degrees east of Greenwich, of the operation's source CRS
    };
    const Case cases[] = {
        {"Paris to Greenwich", ntv2(parisCRS, greenwichCRS), gridPipeline(paris, "0"), 2.5969213 * 0.9},
        {"Ferro to Paris", ntv2(ferroCRS, parisCRS), gridPipeline(ferroDeg, paris), -(17.0 + 40.0 / 60.0)},
        {"Greenwich to Ferro", ntv2(greenwichCRS, ferroCRS), gridPipeline("0", ferroDeg), 0.0},
        {"chain from Ferro to Paris", chain, chainPipeline, -(17.0 + 40.0 / 60.0)},
    };
    // Greenwich places over the grid, and the station of the report: 48.8497937239, 0.0143377943
    // on the Paris meridian.
    std::vector<LatLon> places = {{48.8497937239, 0.0143377943 + 2.5969213 * 0.9}};
    for (const double lat : {41.3, 45.05, 50.7})
        for (const double lon : {-4.2, 0.3, 2.35, 7.9, 11.1})
            places.push_back({lat, lon});
    std::vector<std::string> faults;
    for (const Case &c : cases) {
        PjPtr pj(proj_create(ctx, c.pipeline.c_str()));
        ASSERT_TRUE(pj) << c.pipeline;
        for (const bool reverse : {false, true}) {
            std::string error;
            std::unique_ptr<CoordinateTransformation> t(
                CreateCoordinateTransformation(c.op, reverse, error, grid.dir.Path().string()));
            ASSERT_TRUE(t) << c.what << ": " << error;
            for (const LatLon &place : places) {
                // The point in the operation's source CRS, or for the reverse in its target CRS
                // (PROJ's forward result, which both then take back).
                const double lon0 = std::remainder(place.lon - c.fromMeridian, 360.0) * Deg;
                PJ_COORD in = proj_coord(lon0, place.lat * Deg, 0.0, 0.0);
                if (reverse)
                    in = proj_trans(pj.get(), PJ_FWD, in);
                const PJ_COORD want = proj_trans(pj.get(), reverse ? PJ_INV : PJ_FWD, in);
                ASSERT_TRUE(Finite(want)) << c.what;
                // The height PROJ's forward gave the point goes back with it (a 2D CRS keeps none).
                double lat = in.lp.phi, lon = in.lp.lam, h = in.lpz.z, X = 0.0, Y = 0.0, Z = 0.0;
                std::ostringstream where;
                where.precision(12);
                where << c.what << (reverse ? " reversed" : "") << " at " << lat / Deg << " " << lon / Deg << ": ";
                if (!t->TryTransform(lat, lon, h, X, Y, Z)) {
                    faults.push_back(where.str() + "no result: " + t->GetErrorText());
                    continue;
                }
                const double d = std::max(std::fabs(lat - want.lp.phi),
                                          std::fabs(std::remainder(lon - want.lp.lam, 2 * M_PI)) *
                                              std::cos(lat)) * EarthRadius;
                if (!(d <= ToleranceMetres) || std::fabs(lon) > M_PI) {
                    where << "ours " << lat / Deg << " " << lon / Deg << ", PROJ " << want.lp.phi / Deg << " "
                          << want.lp.lam / Deg << " (" << d << " m)";
                    faults.push_back(where.str());
                }
            }
        }
    }
    EXPECT_TRUE(faults.empty()) << faults.size() << " disagreements, for example:\n" << FaultSample(faults, 8);
}

// New Zealand's grid, whose eastern edge is 180 degrees: a place gives one answer however its
// longitude is written (179.95 or -180.05, 180 or -180, -179.97 or 180.03), forwards and in
// reverse, within -180..180 and as PROJ gives it. In the margin beyond the edge, which PROJ refuses
// and ours serves with the shift fading to 0 (a choice kept), every writing still gives one answer.
TEST(GridShiftsAt180Degrees, AgreeWithProjHoweverTheLongitudeIsWritten)
{
    const fs::path file = "/usr/share/proj/nzgd2kgrid0005.gsb";
    if (!fs::exists(file))
        GTEST_SKIP() << file << " (proj-data) is not installed";
    TestSupport::TempDir dir;
    const fs::path folder = GetNTv2Folder(dir.Path().string());
    fs::create_directories(folder);
    fs::create_symlink(file, folder / file.filename());
    ProjOracle::Context context;
    PjPtr pj(proj_create(context.get(), ("+proj=hgridshift +grids=" + file.string()).c_str()));
    ASSERT_TRUE(pj);
    TransformationTest::Bank bank;
    CoordOp *op = bank.MakeOperation("NZGD49 to NZGD2000 (3)", 9615, "NTv2", bank.Geographic("NZGD49", bank.grs80),
                                     bank.Geographic("NZGD2000", bank.grs80));
    bank.AddFile(op, 8656, file.filename().string());
    const std::vector<std::vector<double>> places = {{179.95, -180.05}, {180.0, -180.0}, {-179.97, 180.03}};
    std::vector<std::string> faults, margin;
    std::string error;
    std::unique_ptr<CoordinateTransformation> forward(CreateCoordinateTransformation(op, false, error, dir.Path().string()));
    ASSERT_TRUE(forward) << error;
    for (const bool reverse : {false, true}) {
        std::unique_ptr<CoordinateTransformation> t(
            CreateCoordinateTransformation(op, reverse, error, dir.Path().string()));
        ASSERT_TRUE(t) << error;
        for (const double lat : {-34.0, -37.5, -42.0, -46.0, -47.5})
            for (const std::vector<double> &writings : places) {
                std::ostringstream where;
                where.precision(12);
                where << (reverse ? "reverse" : "forwards") << " at " << lat << " " << writings[0] << ": ";
                const PJ_COORD want =
                    proj_trans(pj.get(), reverse ? PJ_INV : PJ_FWD, proj_coord(writings[0] * Deg, lat * Deg, 0, 0));
                double first[2] = {0, 0};
                for (std::size_t i = 0; i < writings.size(); ++i) {
                    double la = lat * Deg, lo = writings[i] * Deg, h = 0, X = 0, Y = 0, Z = 0;
                    if (!t->TryTransform(la, lo, h, X, Y, Z)) {
                        faults.push_back(where.str() + "no result for " + std::to_string(writings[i]) + ": " +
                                         t->GetErrorText());
                        break;
                    }
                    if (std::fabs(lo) > M_PI)
                        faults.push_back(where.str() + "longitude beyond 180: " + std::to_string(lo / Deg));
                    if (i == 0) {
                        first[0] = la, first[1] = lo;
                    } else if (std::fabs(la - first[0]) > 1e-12 || std::fabs(std::remainder(lo - first[1], 2 * M_PI)) > 1e-12) {
                        faults.push_back(where.str() + "written " + std::to_string(writings[i]) + " it gives another place");
                    }
                }
                if (!Finite(want)) {
                    margin.push_back(where.str() + "PROJ refuses (margin); ours " + std::to_string(first[0] / Deg) +
                                     " " + std::to_string(first[1] / Deg));
                    continue;
                }
                const double d = std::max(std::fabs(first[0] - want.lp.phi),
                                          std::fabs(std::remainder(first[1] - want.lp.lam, 2 * M_PI)) *
                                              std::cos(first[0])) * EarthRadius;
                if (!(d <= ToleranceMetres)) {
                    where << "ours " << first[0] / Deg << " " << first[1] / Deg << ", PROJ " << want.lp.phi / Deg
                          << " " << want.lp.lam / Deg << " (" << d << " m)";
                    // A reverse is right when the forward takes it back to where it started. PROJ's
                    // reverse next to the edge may land in the margin its own forward refuses.
                    double la = first[0], lo = first[1], h = 0, X = 0, Y = 0, Z = 0;
                    const PJ_COORD projBack = proj_trans(pj.get(), PJ_FWD, want);
                    if (reverse && forward->TryTransform(la, lo, h, X, Y, Z) &&
                        std::max(std::fabs(la - lat * Deg), std::fabs(std::remainder(lo - writings[0] * Deg, 2 * M_PI))) *
                                EarthRadius <=
                            ToleranceMetres) {
                        where << ": ours goes forwards back to the start; PROJ's "
                              << (Finite(projBack) ? "goes forwards elsewhere" : "is refused by PROJ's own forward")
                              << ": ours is right";
                        margin.push_back(where.str());
                    } else {
                        faults.push_back(where.str());
                    }
                }
            }
    }
    for (const std::string &m : margin)
        std::printf("differs: %s\n", m.c_str());
    EXPECT_TRUE(faults.empty()) << faults.size() << " disagreements:\n" << FaultSample(faults, 40);
}
