// Every projected CRS of the reference database whose method the factory supports, projected by
// us and by PROJ at points spread over the CRS's area of use: the grid coordinates agree within
// 1 mm (in the CRS's axis unit, easting and northing order), our inverse gives every point back
// within 1e-9 degrees, and our convergence is the direction of the meridian on PROJ's grid.
// Prints a table per method.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "App/ApplicationConstants.h"
#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Entities/CoordOp.h"
#include "Domain/EPSG/Entities/CoordOpMethod.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Entities/Datum.h"
#include "Domain/EPSG/Entities/Ellipsoid.h"
#include "Domain/EPSG/Entities/Extent.h"
#include "Domain/EPSG/Entities/PrimeMeridian.h"
#include "Domain/EPSG/Entities/UOM.h"
#include "Domain/EPSG/Projections/Projection.h"
#include "Domain/EPSG/Projections/ProjectionFactory.h"
#include "Domain/EPSG/Projections/ProjectionTestSupport.h"
#include "Domain/EPSG/Projections/QuadPrecision.h"
#include "ProjOracle.h"

using namespace Domain::EPSG;
using namespace ProjOracle;

namespace {

constexpr double Deg = 3.14159265358979323846 / 180.0;
constexpr double ToleranceMetres = 1e-3;
constexpr double RoundTripDegrees = 1e-9;

// Convergence is the angle from grid north to the meridian's northward direction, clockwise
// (PROJ's meridian convergence with the opposite sign). It is compared with that direction on
// PROJ's grid, from PROJ's grid points north and south of the point (a central difference of
// fourth order in steps of DerivativeStep); the point scale likewise with the length of that
// derivative over the length of the meridian on the ellipsoid. Both are held to these bounds
// plus what the last bits of PROJ's coordinates leave of the derivative (which counts on grids
// of a very small scale factor).
constexpr double ConvergenceRadians = 1e-9;
constexpr double ScaleRelative = 1e-9;
constexpr double DerivativeStep = 1e-4; // radians

const std::set<int> SupportedMethods = {9801, 9802, 9804, 9805, 9806, 9807, 9808, 9809, 9810,
                                        9811, 9812, 9815, 9818, 9820, 9822, 9829, 9830};

} // namespace

class ProjectionsAgreeWithProj : public Sweep {};

TEST_F(ProjectionsAgreeWithProj, EveryProjectedCRSOverItsAreaOfUse)
{
    std::map<int, MethodRow> table;
    std::vector<std::string> faults;
    std::map<int, double> worstConvergence; // by method, radians
    std::map<int, std::string> worstConvergenceAt;
    std::map<int, double> worstScale; // by method, relative
    std::map<int, std::string> worstScaleAt;
    int unsupported = 0, projCannot = 0, noBoundingBox = 0, refusedByBoth = 0;
    long projCannotPoints = 0;
    const std::vector<int> codes = Codes(
        "select coord_ref_sys_code from epsg_coordinatereferencesystem where coord_ref_sys_kind = 'projected'"
        " order by 1");
    ASSERT_GT(codes.size(), 4000u);
    for (int code : codes) {
        CoordRefSys *crs = db->CoordRefSysDAO->GetByCode(code);
        ASSERT_NE(crs, nullptr) << code;
        if (crs->projection == nullptr || crs->projection->method == nullptr ||
            SupportedMethods.count(crs->projection->method->GetCode()) == 0) {
            ++unsupported;
            continue;
        }
        const int method = crs->projection->method->GetCode();
        const std::string id = "EPSG:" + std::to_string(code);
        PjPtr projCRS(proj_create(ctx, id.c_str()));
        PjPtr base(projCRS ? proj_get_source_crs(ctx, projCRS.get()) : nullptr);
        PjPtr op(base ? proj_create_crs_to_crs_from_pj(ctx, base.get(), projCRS.get(), nullptr, nullptr) : nullptr);
        std::string error;
        std::unique_ptr<Projection> projection(CreateProjection(crs, error));
        if (!projection) {
            // A definition that is none (a Mercator A with its origin off the equator) is refused
            // by PROJ too: it builds no operation, or one that projects no point.
            bool projProjects = false;
            if (op && crs->extent != nullptr)
                for (const LatLon &point : SpreadOver(*crs->extent, 2, 2)) {
                    const double unit = FirstAxisUnitFactor(ctx, base.get()) / Deg; // degrees per unit
                    const bool latFirst = AxisDirection(ctx, base.get(), 0) == "north";
                    const PJ_COORD in = latFirst ? proj_coord(point.lat / unit, point.lon / unit, 0.0, 0.0)
                                                 : proj_coord(point.lon / unit, point.lat / unit, 0.0, 0.0);
                    const PJ_COORD out = proj_trans(op.get(), PJ_FWD, in);
                    projProjects = projProjects || (std::isfinite(out.xy.x) && out.xy.x != HUGE_VAL);
                }
            if (projProjects)
                faults.push_back("CRS " + std::to_string(code) + ": factory refuses: " + error);
            else
                ++refusedByBoth;
            continue;
        }
        const double baseUnit = base ? FirstAxisUnitFactor(ctx, base.get()) : 0.0;
        const double gridUnit = projCRS ? FirstAxisUnitFactor(ctx, projCRS.get()) : 0.0;
        const bool latitudeFirst = base && AxisDirection(ctx, base.get(), 0) == "north";
        // Our easting and northing in the CRS's axis order: a southing or westing axis (Austrian
        // and other Ferro grids) counts the other way, except for the south-orientated method,
        // whose formulas give westing and southing themselves.
        int axisOf[2] = {0, 1};
        double signOf[2] = {1.0, 1.0};
        // Axes along meridians (polar grids: both "south" or both "north", each along its own
        // meridian) are easting and northing, the northing first where its name or abbreviation
        // says so.
        const bool alongMeridians =
            projCRS && AxisDirection(ctx, projCRS.get(), 0) == AxisDirection(ctx, projCRS.get(), 1);
        if (alongMeridians && (AxisAbbreviation(ctx, projCRS.get(), 0) == "n" ||
                               AxisName(ctx, projCRS.get(), 0).rfind("northing", 0) == 0))
            axisOf[0] = 1, axisOf[1] = 0;
        for (int i = 0; i < 2 && projCRS && !alongMeridians; ++i) {
            const std::string name = AxisName(ctx, projCRS.get(), i);
            const std::string direction = AxisDirection(ctx, projCRS.get(), i);
            const bool reversed = method != 9808;
            if (name.rfind("westing", 0) == 0 || (direction == "west" && name.rfind("easting", 0) != 0))
                axisOf[i] = 0, signOf[i] = reversed ? -1.0 : 1.0;
            else if (name.rfind("southing", 0) == 0 || (direction == "south" && name.rfind("northing", 0) != 0))
                axisOf[i] = 1, signOf[i] = reversed ? -1.0 : 1.0;
            else if (name.rfind("northing", 0) == 0 || direction == "north")
                axisOf[i] = 1;
            else
                axisOf[i] = 0;
        }
        if (!op || baseUnit <= 0.0 || gridUnit <= 0.0 || axisOf[0] == axisOf[1] || method == 9830) {
            // PROJ 9.1 has no polar stereographic variant C (its worked example is a test of
            // its own).
            ++projCannot;
            continue;
        }
        if (crs->extent == nullptr) {
            faults.push_back("CRS " + std::to_string(code) + ": no extent");
            continue;
        }
        const Extent &extent = *crs->extent;
        if (extent.southBoundLat == 0.0 && extent.northBoundLat == 0.0 && extent.westBoundLon == 0.0 &&
            extent.eastBoundLon == 0.0) {
            ++noBoundingBox; // a deprecated extent without its box: no area to spread points over
            continue;
        }
        MethodRow &row = table[method];
        row.name = crs->projection->method->GetName();
        ++row.items;
        // Extents are in Greenwich longitudes; the projection takes them from the base CRS's
        // prime meridian (Ferro, Paris, ...).
        const PrimeMeridian *meridian = crs->baseCRS->datum->primeMeridian;
        const Ellipsoid &ellipsoid = *projection->GetEllipsoid(); // its constants in metres
        const double meridianLongitude =
            meridian->uom != nullptr ? meridian->uom->ConvertToBase(meridian->greenwichLongitude) : 0.0;
        for (const LatLon &point : SpreadOver(extent)) {
            const double lat = point.lat * Deg;
            const double lon = std::remainder(point.lon * Deg - meridianLongitude, 2.0 * M_PI);
            PJ_COORD in = latitudeFirst ? proj_coord(lat / baseUnit, lon / baseUnit, 0.0, 0.0)
                                        : proj_coord(lon / baseUnit, lat / baseUnit, 0.0, 0.0);
            PJ_COORD out = proj_trans(op.get(), PJ_FWD, in);
            const bool projOk = std::isfinite(out.xy.x) && std::isfinite(out.xy.y) && out.xy.x != HUGE_VAL;
            double E = 0, N = 0, convergence = 0, k = 0;
            const bool ours = projection->ForwardInCRSUnits(lat, lon, &E, &N, &convergence, &k);
            const double ourAxes[2] = {E, N};
            const double first = signOf[0] * ourAxes[axisOf[0]], second = signOf[1] * ourAxes[axisOf[1]];
            std::ostringstream where;
            where.precision(12);
            where << "CRS " << code << " (" << crs->GetName() << ", method " << method << ") at " << point.lat << " "
                  << point.lon;
            if (!projOk) {
                // Within a CRS's area of use a point PROJ cannot project is ours to refuse too.
                if (ours)
                    faults.push_back(where.str() + ": PROJ has no point, we give " + std::to_string(first) + " " +
                                     std::to_string(second));
                else
                    ++projCannotPoints;
                continue;
            }
            if (!ours) {
                faults.push_back(where.str() + ": no grid coordinates; PROJ gives " + std::to_string(out.xy.x) + " " +
                                 std::to_string(out.xy.y));
                continue;
            }
            ++row.points;
            const double difference = std::max(std::fabs(first - out.xy.x), std::fabs(second - out.xy.y)) * gridUnit;
            if (difference > row.worst) {
                row.worst = difference;
                row.worstItem = code;
            }
            if (!(difference <= ToleranceMetres)) {
                std::ostringstream text;
                text.precision(15);
                text << where.str() << ": ours " << first << " " << second << ", PROJ " << out.xy.x << " " << out.xy.y
                     << " (" << difference << " m)";
                faults.push_back(text.str());
            }
            if (convergence != NotComputedDouble && std::fabs(lat) < M_PI / 2.0 - 3.0 * DerivativeStep) {
                // The derivative of PROJ's grid along the meridian (or the parallel) at the point, in
                // our easting and northing and in metres per radian, by the central difference of
                // fourth order. The south-orientated grid counts westing and southing: its grid
                // north is that of the ordinary grid.
                const double turn = method == 9808 ? -1.0 : 1.0;
                double magnitude = 0.0; // largest coordinate met, in metres
                auto derivative = [&](double dLat, double dLon, double out[2]) {
                    auto at = [&](double steps) {
                        const double la = lat + steps * dLat, lo = lon + steps * dLon;
                        const PJ_COORD c = proj_trans(op.get(), PJ_FWD,
                                                      latitudeFirst ? proj_coord(la / baseUnit, lo / baseUnit, 0.0, 0.0)
                                                                    : proj_coord(lo / baseUnit, la / baseUnit, 0.0, 0.0));
                        return std::array<double, 2>{c.xy.x, c.xy.y};
                    };
                    const auto p1 = at(1.0), m1 = at(-1.0), p2 = at(2.0), m2 = at(-2.0);
                    for (const auto &c : {p1, m1, p2, m2})
                        magnitude = std::max({magnitude, std::fabs(c[0]) * gridUnit, std::fabs(c[1]) * gridUnit});
                    for (int i = 0; i < 2; ++i)
                        out[axisOf[i]] = turn * signOf[i] * gridUnit *
                                         (8.0 * (p1[i] - m1[i]) - (p2[i] - m2[i])) / (12.0 * DerivativeStep);
                };
                double along[2] = {0.0, 0.0};
                derivative(DerivativeStep, 0.0, along);
                const double meridian = std::atan2(along[0], along[1]);
                // A rounding of each coordinate enters the stencil 18 times over 12 steps.
                auto resolution = [&](const double d[2]) {
                    return 1.5 * DBL_EPSILON * magnitude / DerivativeStep / std::hypot(d[0], d[1]);
                };
                const double off = std::fabs(std::remainder(convergence - meridian, 2.0 * M_PI));
                if (off >= worstConvergence[method]) {
                    worstConvergence[method] = off;
                    worstConvergenceAt[method] = where.str();
                }
                if (!(off <= ConvergenceRadians + resolution(along))) {
                    std::ostringstream text;
                    text.precision(12);
                    text << where.str() << ": convergence " << convergence / Deg << " deg, meridian on PROJ's grid "
                         << meridian / Deg << " deg";
                    faults.push_back(text.str());
                }
                // Point scale: that derivative's length over the meridian's radius of curvature; for
                // the equal-area grids, whose point scale is the scale along the parallel, the
                // derivative along the parallel over the parallel's radius.
                if (k != NotComputedDouble) {
                    const double sinLat = std::sin(lat), w = 1.0 - ellipsoid.e2 * sinLat * sinLat;
                    double grid = std::hypot(along[0], along[1]);
                    double ground = ellipsoid.a * (1.0 - ellipsoid.e2) / (w * std::sqrt(w));
                    double noise = resolution(along);
                    if (method == 9820 || method == 9822) {
                        double across[2] = {0.0, 0.0};
                        derivative(0.0, DerivativeStep, across);
                        grid = std::hypot(across[0], across[1]);
                        ground = ellipsoid.a / std::sqrt(w) * std::cos(lat);
                        noise = resolution(across);
                    }
                    const double scaleOff = std::fabs(k * ground / grid - 1.0);
                    if (scaleOff >= worstScale[method]) {
                        worstScale[method] = scaleOff;
                        worstScaleAt[method] = where.str();
                    }
                    if (!(scaleOff <= ScaleRelative + noise)) {
                        std::ostringstream text;
                        text.precision(12);
                        text << where.str() << ": point scale " << k << ", on PROJ's grid " << grid / ground;
                        faults.push_back(text.str());
                    }
                }
            }
            double latBack = 0, lonBack = 0;
            if (!projection->InverseFromCRSUnits(E, N, &latBack, &lonBack)) {
                faults.push_back(where.str() + ": our inverse fails");
                continue;
            }
            const double dLon = std::remainder(lonBack - lon, 2.0 * M_PI) * std::cos(lat);
            const double back = std::max(std::fabs(latBack - lat), std::fabs(dLon)) / Deg;
            row.worstBack = std::max(row.worstBack, back);
            if (!(back <= RoundTripDegrees)) {
                std::ostringstream text;
                text.precision(15);
                text << where.str() << ": inverse gives " << latBack / Deg << " " << lonBack / Deg << " (" << back
                     << " deg)";
                faults.push_back(text.str());
            }
        }
    }
    PrintTable("Projected CRSs against PROJ (worst grid difference in metres, worst round trip in degrees)", "CRSs",
               "m", table, true);
    std::printf("worst convergence against the meridian on PROJ's grid, radians:");
    for (const auto &[method, worst] : worstConvergence)
        std::printf("\n  %d %.1e at %s", method, worst, worstConvergenceAt[method].c_str());
    std::printf("\n");
    std::printf("worst point scale against PROJ's grid, relative:");
    for (const auto &[method, worst] : worstScale)
        std::printf("\n  %d %.1e at %s", method, worst, worstScaleAt[method].c_str());
    std::printf("\n");
    std::printf("not swept: %d CRSs of methods the factory does not support, %d that PROJ cannot build, %d that"
                " both refuse, %d whose extent has no bounding box; %ld points neither projects\n",
                unsupported, projCannot, refusedByBoth, noBoundingBox, projCannotPoints);
    // A few faults of each method.
    EXPECT_TRUE(faults.empty()) << faults.size() << " disagreements, for example:\n" << FaultSample(faults, 6);
}

// ---- Hotine variant B whose initial line is the equator ----------------------------------------

namespace {

// The guidance note's variant B with 34 digits, for a centre on the equator (uc = 0): of the
// azimuth and rectified grid angle as ours takes them (radians), or, with `limit`, of the equator
// itself, the Mercator about the centre turned by gammac - alphac.
auto HotineEquatorClosedForm(double a, double invF, double lonc, double alphac, double gammac, double kc,
                                   double Ec, double Nc, bool limit)
{
    return [=](double latitude, double lon, double *E, double *N) {
        using ProjectionTest::Quad;
        const ProjectionTest::QuadEllipsoid g(a, invF);
        const Quad B = 1 / sqrtq(1 - g.e2), A = g.a * kc; // D = F = H = 1, G = 0
        const Quad gamma0 = limit ? copysignq(ProjectionTest::QuadPi / 2, alphac) : asinq(sinq(Quad(alphac)));
        const Quad dLambda = remainderq(Quad(lon) - Quad(lonc), 2 * ProjectionTest::QuadPi);
        const Quad Q = 1 / powq(g.T(ProjectionTest::QuadLatitude(latitude)), B);
        const Quad S = (Q - 1 / Q) / 2, T = (Q + 1 / Q) / 2, V = sinq(B * dLambda);
        const Quad U = (-V * cosq(gamma0) + S * sinq(gamma0)) / T;
        const Quad v = A * logq((1 - U) / (1 + U)) / (2 * B);
        const Quad u = A * atan2q(S * cosq(gamma0) + V * sinq(gamma0), cosq(B * dLambda)) / B;
        const Quad gamma = limit ? Quad(gammac) - Quad(alphac) + gamma0 : Quad(gammac);
        *E = double(Ec + v * cosq(gamma) + u * sinq(gamma));
        *N = double(Nc + u * cosq(gamma) - v * sinq(gamma));
    };
}

} // namespace

// A centre on the equator with the azimuth at 90, 270 or -90 degrees: the initial line is the
// equator and variant B computes the method's limit there, a Mercator projection about the centre
// (PROJ's omerc with lat_0=0 and its somerc with lat_0=0 alike): PROJ's own test values first,
// then both ways on GRS80 and Clarke 1866, with and without false origins and a scale factor,
// and the azimuth 1e-7 degrees off 90 and -90, out to next to the poles and the antimeridian of
// the centre. Grid points agree within 0.1 mm, and so do the positions that both inverses give
// (reckoned in metres on the ellipsoid). Where PROJ parts from ours, the formulas with 34 digits
// settle it: ours lie within 0.1 mm of them. Next to the poles PROJ takes 1 - U from U, a number
// next to 1 (1.2 m off at 89.999 degrees), and its somerc loses the longitude there; with the
// azimuth 1e-7 degrees off 90 it takes gamma0 as the arcsine of sin(alphac), 1 in doubles, and
// so lays the line along the equator while it turns the grid by 1e-7 degrees (19 mm at 60 N).
TEST_F(ProjectionsAgreeWithProj, HotineVariantBAlongTheEquatorIsTheMercatorOfPROJ)
{
    using ProjectionTest::CRSFixture;
    auto hotine = [](double a, double invF, double lonc, double alpha, double k, double Ec, double Nc) {
        auto f = std::make_unique<CRSFixture>(9815, "Hotine Oblique Mercator (variant B)", a, invF);
        f->Degrees(8811, 0.0).Degrees(8812, lonc).Degrees(8813, alpha).Degrees(8814, alpha).Unity(8815, k);
        f->Metres(8816, Ec).Metres(8817, Nc);
        return f;
    };
    // PROJ's test values (builtins.gie, Swiss oblique Mercator with lat_0=0) on GRS80.
    for (const double alpha : {90.0, 270.0, -90.0}) {
        SCOPED_TRACE(alpha);
        auto f = hotine(6378137.0, 298.257222101, 0.0, alpha, 1.0, 0.0, 0.0);
        std::string error;
        std::unique_ptr<Projection> p(CreateProjection(&f->crs, error));
        ASSERT_NE(p, nullptr) << error;
        double E = 0, N = 0, lat = 0, lon = 0;
        ASSERT_TRUE(p->GeographicToGrid(1.0 * Deg, 2.0 * Deg, &E, &N));
        EXPECT_NEAR(E, 222638.981587, 1e-6);
        EXPECT_NEAR(N, 110579.965218, 1e-6);
        ASSERT_TRUE(p->TryInverse(200.0, 100.0, &lat, &lon));
        EXPECT_NEAR(lon / Deg, 0.001796631, 1e-9);
        EXPECT_NEAR(lat / Deg, 0.000904369, 1e-9);
    }

    struct Ellipsoid {
        double a, invF;
    } const ellipsoids[] = {{6378137.0, 298.257222101}, {6378206.4, 294.9786982}};
    struct Definition {
        double alpha, lonc, k, Ec, Nc;
    } const definitions[] = {
        {90.0, 0.0, 1.0, 0.0, 0.0},
        {270.0, 20.0, 0.9996, 500000.0, 1000000.0},
        {-90.0, -75.0, 0.9996, 2600000.0, -1200000.0},
        {90.0, 170.0, 0.9996, 500000.0, 10000000.0},
        {89.9999999, 20.0, 0.9996, 500000.0, 1000000.0},
        {-89.9999999, 0.0, 1.0, 0.0, 0.0},
    };
    constexpr double Tolerance = 1e-4; // metres
    std::vector<std::string> faults;
    int compared = 0, settled = 0;
    double worstProj = 0.0, worstClosedForm = 0.0;
    for (const Ellipsoid &ellipsoid : ellipsoids)
        for (const Definition &d : definitions) {
            std::ostringstream text;
            text.precision(17);
            text << "+proj=omerc +lat_0=0 +lonc=" << d.lonc << " +alpha=" << d.alpha << " +gamma=" << d.alpha
                 << " +k_0=" << d.k << " +x_0=" << d.Ec << " +y_0=" << d.Nc << " +a=" << ellipsoid.a
                 << " +rf=" << ellipsoid.invF;
            const std::string omerc = text.str();
            SCOPED_TRACE(omerc);
            auto f = hotine(ellipsoid.a, ellipsoid.invF, d.lonc, d.alpha, d.k, d.Ec, d.Nc);
            std::string error;
            std::unique_ptr<Projection> ours(CreateProjection(&f->crs, error));
            ASSERT_NE(ours, nullptr) << error;
            std::vector<PjPtr> theirs;
            theirs.emplace_back(proj_create(ctx, omerc.c_str()));
            // The limit itself: the azimuth turned 90 or 270 degrees is PROJ's somerc too.
            const bool limit = std::fabs(std::cos(d.alpha * Deg)) < 1e-12;
            if (limit) {
                text.str("");
                text << "+proj=somerc +lat_0=0 +lon_0=" << d.lonc << " +k_0=" << d.k << " +x_0=" << d.Ec
                     << " +y_0=" << d.Nc << " +a=" << ellipsoid.a << " +rf=" << ellipsoid.invF;
                theirs.emplace_back(proj_create(ctx, text.str().c_str()));
            }
            for (const PjPtr &pj : theirs)
                ASSERT_NE(pj, nullptr);
            const double alphac = ours->GetParameters().at(PC::AzimuthOfInitialLine);
            const auto closedForm = HotineEquatorClosedForm(
                ellipsoid.a, ellipsoid.invF, ours->OriginLongitude(), alphac,
                ours->GetParameters().at(PC::AngleFromRectifiedToSkewGrid), d.k, d.Ec, d.Nc, limit);
            for (const double lat : {-89.999, -89.9, -85.0, -60.0, -30.0, -1.0, 0.0, 1e-9, 1.0, 30.0, 60.0, 85.0,
                                     89.9, 89.999})
                for (const double dLon : {-179.0, -90.0, -45.0, -2.0, 0.0, 1e-9, 2.0, 45.0, 90.0, 179.0}) {
                    const double lon = std::remainder(d.lonc + dLon, 360.0);
                    std::ostringstream where;
                    where.precision(12);
                    where << omerc << " at " << lat << " " << lon;
                    double E = 0, N = 0, closedE = 0, closedN = 0;
                    if (!ours->GeographicToGrid(lat * Deg, lon * Deg, &E, &N)) {
                        faults.push_back(where.str() + ": we have no point");
                        continue;
                    }
                    closedForm(lat * Deg, lon * Deg, &closedE, &closedN);
                    const double fromClosedForm = std::hypot(E - closedE, N - closedN);
                    worstClosedForm = std::max(worstClosedForm, fromClosedForm);
                    for (const PjPtr &pj : theirs) {
                        const PJ_COORD out = proj_trans(pj.get(), PJ_FWD, proj_coord(lon * Deg, lat * Deg, 0.0, 0.0));
                        if (!std::isfinite(out.xy.x) || out.xy.x == HUGE_VAL) {
                            faults.push_back(where.str() + ": PROJ has no point");
                            continue;
                        }
                        ++compared;
                        const double difference = std::hypot(E - out.xy.x, N - out.xy.y);
                        worstProj = std::max(worstProj, difference);
                        if (difference > Tolerance) {
                            if (fromClosedForm <= Tolerance &&
                                std::hypot(out.xy.x - closedE, out.xy.y - closedN) > Tolerance) {
                                ++settled;
                                continue;
                            }
                            std::ostringstream fault;
                            fault.precision(15);
                            fault << where.str() << ": ours " << E << " " << N << ", PROJ " << out.xy.x << " "
                                  << out.xy.y << ", closed form " << closedE << " " << closedN;
                            faults.push_back(fault.str());
                            continue;
                        }
                        // Both inverses of PROJ's grid point give the same position.
                        const PJ_COORD back = proj_trans(pj.get(), PJ_INV, out);
                        double latBack = 0, lonBack = 0;
                        if (!ours->TryInverse(out.xy.x, out.xy.y, &latBack, &lonBack)) {
                            faults.push_back(where.str() + ": our inverse of PROJ's grid point fails");
                            continue;
                        }
                        const double dNorth = (latBack - back.lp.phi) * ellipsoid.a;
                        const double dEast =
                            std::remainder(lonBack - back.lp.lam, 2.0 * M_PI) * ellipsoid.a * std::cos(latBack);
                        if (!(std::hypot(dNorth, dEast) <= Tolerance)) {
                            std::ostringstream fault;
                            fault.precision(15);
                            fault << where.str() << ": our inverse " << latBack / Deg << " " << lonBack / Deg
                                  << ", PROJ's " << back.lp.phi / Deg << " " << back.lp.lam / Deg;
                            faults.push_back(fault.str());
                        }
                    }
                    // Our inverse of our grid point gives the point back.
                    double latBack = 0, lonBack = 0;
                    if (!ours->TryInverse(E, N, &latBack, &lonBack) ||
                        !(std::hypot((latBack - lat * Deg) * ellipsoid.a,
                                     std::remainder(lonBack - lon * Deg, 2.0 * M_PI) * ellipsoid.a *
                                         std::cos(lat * Deg)) <= Tolerance))
                        faults.push_back(where.str() + ": our inverse does not give the point back");
                }
        }
    std::printf("Hotine B along the equator: %d grid points against PROJ, worst %.2e m, %d of them settled by the"
                " closed form; ours at most %.2e m from the closed form\n",
                compared, worstProj, settled, worstClosedForm);
    EXPECT_TRUE(faults.empty()) << faults.size() << " disagreements:\n" << FaultSample(faults, 100);
}

namespace {

// The closed forms of the Lambert azimuthal equal-area projection and of Lambert's cone (the
// guidance note's formulas) evaluated with quadruple precision, 34 significant digits: next to a
// pole the differences they take (qP - q, 1 - sin) keep some 16 digits where doubles keep none.
// Each takes the point in radians as the projections get it.
using ProjectionTest::Quad;
using ProjectionTest::QuadEllipsoid;
using ProjectionTest::QuadLatitude;
using ProjectionTest::QuadPi;

using ClosedForm = std::function<void(double lat, double lon, double *E, double *N)>;

ClosedForm LaeaClosedForm(double a, double invF, double lat0, double lon0, double FE, double FN)
{
    return [=](double latitude, double lon, double *E, double *N) {
        const QuadEllipsoid g(a, invF);
        const Quad lat = QuadLatitude(latitude), qP = g.Q(1), dLambda = Quad(lon) - lon0;
        const Quad sinB = g.Q(sinq(lat)) / qP, cosB = sqrtq((1 - sinB) * (1 + sinB));
        if (std::fabs(lat0) == M_PI / 2.0) {
            // The polar aspects: rho = a sqrt(qP -+ q).
            const Quad sign = lat0 > 0 ? 1 : -1;
            const Quad rho = g.a * sqrtq(fmaxq(qP - sign * g.Q(sinq(lat)), 0));
            *E = double(FE + rho * sinq(dLambda));
            *N = double(FN - sign * rho * cosq(dLambda));
            return;
        }
        const Quad sinB0 = g.Q(sinq(Quad(lat0))) / qP, cosB0 = sqrtq((1 - sinB0) * (1 + sinB0));
        const Quad Rq = g.a * sqrtq(qP / 2), D = g.a * g.M(lat0) / (Rq * cosB0);
        const Quad B = Rq * sqrtq(2 / (1 + sinB0 * sinB + cosB0 * cosB * cosq(dLambda)));
        *E = double(FE + B * D * cosB * sinq(dLambda));
        *N = double(FN + (B / D) * (cosB0 * sinB - sinB0 * cosB * cosq(dLambda)));
    };
}

// The cone through two standard parallels, or the tangent cone of 1SP (lat1 = lat2 = the origin,
// scaled by k0); its false origin at latF, lonF.
ClosedForm LambertClosedForm(double a, double invF, double lat1, double lat2, double latF, double lonF, double k0,
                             double EF, double NF)
{
    return [=](double latitude, double lon, double *E, double *N) {
        const QuadEllipsoid g(a, invF);
        const Quad lat = QuadLatitude(latitude);
        const Quad phi1 = Quad(lat1) * QuadPi / 180, phi2 = Quad(lat2) * QuadPi / 180;
        const Quad n = lat1 == lat2 ? sinq(phi1)
                                    : (logq(g.M(phi1)) - logq(g.M(phi2))) / (logq(g.T(phi1)) - logq(g.T(phi2)));
        const Quad F = g.M(phi1) / (n * powq(g.T(phi1), n));
        // The pole of the cone's hemisphere is its apex, t = 0 (the other one has no point).
        const Quad r = std::fabs(latitude) == M_PI / 2.0 ? 0 : g.a * F * k0 * powq(g.T(lat), n);
        const Quad rF = g.a * F * k0 * powq(g.T(Quad(latF) * QuadPi / 180), n);
        const Quad theta = n * remainderq(Quad(lon) - Quad(lonF) * QuadPi / 180, 2 * QuadPi);
        *E = double(EF + r * sinq(theta));
        *N = double(NF + rF - r * cosq(theta));
    };
}

} // namespace

// The poles, where the formulas are at their limits: the pole of LAEA Europe (3035, oblique
// aspect, where the cosine of the authalic latitude is all rounding), both polar aspects of
// LAEA, flat Lambert cones (whose apex a residue of the cosine at 90 degrees moves by
// thousands of kilometres) and ordinary ones, each at both poles and nearby, ours against
// PROJ's. Where PROJ has no point (the opposite pole of a polar aspect or of a cone) we have
// none either; elsewhere the grid coordinates agree within 1 mm and our inverse gives the point
// back. Close to a pole PROJ's forms take the distance from it from sin(phi) (1 for 89.9999999
// degrees, 1.1 cm from the pole) or from qP - q, a difference of two numbers near 2 good to a few
// units in their last place: its point moves by up to 20 cm there. Where ours and PROJ's part by
// more than 1 mm the closed forms with 34 digits settle it: ours lie within 1 mm of them, plus
// what a unit in the last place of the point moves the grid there (next to the pole opposite a
// cone's apex, 1e11 m out, metres); within a polar aspect's first few hundred metres ours lie
// at the pole's radius of curvature times the colatitude. Where ours and PROJ's agree the closed
// forms do too, which checks them.
// Near the opposite pole of a polar aspect, the rim of its disc, the grid distance changes with
// the square of the colatitude chi, so no inverse can give the latitude back closer than about
// 2^-50 / chi.
TEST_F(ProjectionsAgreeWithProj, PolesOfAzimuthalAndConicGrids)
{
    using ProjectionTest::CRSFixture;
    const double wgsA = 6378137.0, wgsInvF = 298.257223563;
    auto laea = [&](double lat0, double lon0) {
        auto f = std::make_unique<CRSFixture>(9820, "Lambert Azimuthal Equal Area", wgsA, wgsInvF);
        f->Degrees(8801, lat0).Degrees(8802, lon0).Metres(8806, 0.0).Metres(8807, 0.0);
        return f;
    };
    auto lcc2 = [&](double lat1, double lat2, double latF, double lonF) {
        auto f = std::make_unique<CRSFixture>(9802, "Lambert Conic Conformal (2SP)", wgsA, wgsInvF);
        f->Degrees(8821, latF).Degrees(8822, lonF).Degrees(8823, lat1).Degrees(8824, lat2);
        f->Metres(8826, 100000.0).Metres(8827, 200000.0);
        return f;
    };
    auto lcc2Closed = [&](double lat1, double lat2, double latF, double lonF) {
        return LambertClosedForm(wgsA, wgsInvF, lat1, lat2, latF, lonF, 1.0, 100000.0, 200000.0);
    };
    struct Grid {
        std::string name;
        std::unique_ptr<CRSFixture> fixture; // null: the reference database's CRS `code`
        int code;
        std::string proj;
        ClosedForm closedForm;
        int polar = 0; // 1 or -1: the pole at the centre of a polar aspect
    };
    std::vector<Grid> grids;
    grids.push_back({"LAEA Europe", nullptr, 3035, "+proj=laea +lat_0=52 +lon_0=10 +x_0=4321000 +y_0=3210000 +ellps=GRS80",
                     LaeaClosedForm(6378137.0, 298.257222101, 52.0 * Deg, 10.0 * Deg, 4321000.0, 3210000.0)});
    grids.push_back({"LAEA north polar", laea(90.0, 0.0), 0, "+proj=laea +lat_0=90 +lon_0=0 +ellps=WGS84",
                     LaeaClosedForm(wgsA, wgsInvF, M_PI / 2.0, 0.0, 0.0, 0.0), 1});
    grids.push_back({"LAEA south polar", laea(-90.0, 45.0), 0, "+proj=laea +lat_0=-90 +lon_0=45 +ellps=WGS84",
                     LaeaClosedForm(wgsA, wgsInvF, -M_PI / 2.0, 45.0 * Deg, 0.0, 0.0), -1});
    grids.push_back({"flat Lambert cone, north", lcc2(0.5, 2.0, 0.0, 0.0), 0,
                     "+proj=lcc +lat_1=0.5 +lat_2=2 +lat_0=0 +lon_0=0 +x_0=100000 +y_0=200000 +ellps=WGS84",
                     lcc2Closed(0.5, 2.0, 0.0, 0.0)});
    grids.push_back({"flat Lambert cone, south", lcc2(-0.5, -2.0, 0.0, 30.0), 0,
                     "+proj=lcc +lat_1=-0.5 +lat_2=-2 +lat_0=0 +lon_0=30 +x_0=100000 +y_0=200000 +ellps=WGS84",
                     lcc2Closed(-0.5, -2.0, 0.0, 30.0)});
    grids.push_back({"Lambert cone of mid latitudes", lcc2(28.0, 30.5, 27.5, -99.0), 0,
                     "+proj=lcc +lat_1=28 +lat_2=30.5 +lat_0=27.5 +lon_0=-99 +x_0=100000 +y_0=200000 +ellps=WGS84",
                     lcc2Closed(28.0, 30.5, 27.5, -99.0)});
    grids.push_back({"Lambert 1SP", ProjectionTest::JamaicaGrid(), 0,
                     "+proj=lcc +lat_1=18 +lat_0=18 +lon_0=-77 +k_0=1 +x_0=250000 +y_0=150000 +a=6378206.4 "
                     "+rf=294.97870",
                     LambertClosedForm(6378206.4, 294.97870, 18.0, 18.0, 18.0, -77.0, 1.0, 250000.0, 150000.0)});
    std::vector<std::string> faults;
    int compared = 0, refusedByBoth = 0, projOff = 0;
    for (const Grid &grid : grids) {
        SCOPED_TRACE(grid.name);
        std::string error;
        CoordRefSys *crs = grid.fixture ? &grid.fixture->crs : db->CoordRefSysDAO->GetByCode(grid.code);
        ASSERT_NE(crs, nullptr);
        std::unique_ptr<Projection> ours(CreateProjection(crs, error));
        ASSERT_NE(ours, nullptr) << error;
        PjPtr theirs(proj_create(ctx, grid.proj.c_str()));
        ASSERT_NE(theirs, nullptr) << grid.proj;
        for (const double lat : {90.0, 89.9999999, 89.999999, 89.99999, 89.9999, 89.999, 89.9, 85.0, 45.0, -45.0,
                                 -85.0, -89.9, -89.999, -89.9999, -89.99999, -89.999999, -89.9999999, -90.0})
            for (const double lon : {0.0, 45.0, -135.0, 180.0}) {
                std::ostringstream where;
                where.precision(12);
                where << grid.name << " at " << lat << " " << lon;
                const PJ_COORD out = proj_trans(theirs.get(), PJ_FWD, proj_coord(lon * Deg, lat * Deg, 0.0, 0.0));
                const bool projOk = std::isfinite(out.xy.x) && std::isfinite(out.xy.y) && out.xy.x != HUGE_VAL;
                double E = 0, N = 0;
                const bool ok = ours->GeographicToGrid(lat * Deg, lon * Deg, &E, &N);
                if (!projOk) {
                    if (ok)
                        faults.push_back(where.str() + ": PROJ has no point, we give " + std::to_string(E) + " " +
                                         std::to_string(N));
                    else
                        ++refusedByBoth;
                    continue;
                }
                if (!ok) {
                    faults.push_back(where.str() + ": we have no point, PROJ gives " + std::to_string(out.xy.x) + " " +
                                     std::to_string(out.xy.y));
                    continue;
                }
                ++compared;
                // A polar aspect's scale is 1 at its pole: within a few hundred metres of it the grid
                // distance is the pole's radius of curvature a / sqrt(1 - e^2) times the colatitude.
                const double colatitude = M_PI / 2.0 - std::fabs(lat * Deg);
                if (grid.polar * lat > 0.0 && colatitude < 1e-5) {
                    const double e2 = (2.0 - 1.0 / wgsInvF) / wgsInvF;
                    const double expected = wgsA / std::sqrt(1.0 - e2) * colatitude;
                    if (!(std::fabs(std::hypot(E, N) - expected) <= 1e-6))
                        faults.push_back(where.str() + ": " + std::to_string(std::hypot(E, N)) +
                                         " m from the pole, not " + std::to_string(expected));
                }
                const double difference = std::max(std::fabs(E - out.xy.x), std::fabs(N - out.xy.y));
                double closedE = 0, closedN = 0;
                grid.closedForm(lat * Deg, lon * Deg, &closedE, &closedN);
                const double fromClosed = std::max(std::fabs(E - closedE), std::fabs(N - closedN));
                // What a unit in the last place of the point moves the grid there: next to the pole
                // opposite a cone's apex, 1e11 m out, the point itself is known no closer than that.
                double resolution = 0.0;
                for (const auto &[dLat, dLon] : {std::pair{1.0, 0.0}, std::pair{0.0, 1.0}}) {
                    double E3 = 0, N3 = 0;
                    if (ours->GeographicToGrid(lat * Deg - std::copysign(DBL_EPSILON * dLat, lat),
                                               lon * Deg + DBL_EPSILON * dLon, &E3, &N3))
                        resolution += std::hypot(E3 - E, N3 - N);
                }
                if (difference <= ToleranceMetres) {
                    if (!(std::max(std::fabs(closedE - out.xy.x), std::fabs(closedN - out.xy.y)) <= ToleranceMetres))
                        faults.push_back(where.str() + ": the closed form is off where ours and PROJ's agree");
                } else if (fromClosed <= ToleranceMetres + resolution) {
                    ++projOff;
                } else {
                    std::ostringstream text;
                    text.precision(15);
                    text << where.str() << ": ours " << E << " " << N << ", PROJ " << out.xy.x << " " << out.xy.y
                         << ", the closed form " << closedE << " " << closedN << " (" << fromClosed << " m from ours)";
                    faults.push_back(text.str());
                }
                double latBack = 0, lonBack = 0;
                if (!ours->TryInverse(E, N, &latBack, &lonBack)) {
                    faults.push_back(where.str() + ": our inverse fails");
                    continue;
                }
                const double dLon = std::remainder(lonBack - lon * Deg, 2.0 * M_PI) * std::cos(lat * Deg);
                const double back = std::max(std::fabs(latBack - lat * Deg), std::fabs(dLon)) / Deg;
                const double rim =
                    grid.polar * lat < 0.0 && colatitude > 0.0 ? std::ldexp(1.0, -50) / colatitude / Deg : 0.0;
                if (!(back <= RoundTripDegrees + rim)) {
                    std::ostringstream text;
                    text.precision(15);
                    text << where.str() << ": inverse gives " << latBack / Deg << " " << lonBack / Deg;
                    faults.push_back(text.str());
                }
            }
    }
    EXPECT_GT(compared, 400);
    EXPECT_EQ(refusedByBoth, 2 * 4 + 4 * 4); // the opposite poles of both polar aspects and of the four cones
    std::printf("PROJ more than 1 mm off the closed forms next to a pole, ours within it: %d points\n", projOff);
    EXPECT_TRUE(faults.empty()) << faults.size() << " disagreements:\n" << FaultSample(faults, 100);
}

// The oblique stereographic far beyond the pole as seen from its origin (RD New, a grid point of
// 80 N on the meridian opposite the origin's), and origins at a pole (the formulas' limit, the
// polar stereographic) and at 74 N: ours and PROJ's grid coordinates agree within 1 mm, and our
// inverse of PROJ's grid point gives the point back.
TEST_F(ProjectionsAgreeWithProj, ObliqueStereographicBeyondThePoleAndAtIt)
{
    CoordRefSys *rd = db->CoordRefSysDAO->GetByCode(28992);
    ASSERT_NE(rd, nullptr);
    std::string error;
    std::unique_ptr<Projection> rdNew(CreateProjection(rd, error));
    ASSERT_NE(rdNew, nullptr) << error;
    // cs2cs's inverse of this grid point is 80 N 175.387638889 E.
    double lat = 0, lon = 0;
    ASSERT_TRUE(rdNew->InverseFromCRSUnits(383712.651426, 6110917.027347, &lat, &lon));
    EXPECT_NEAR(lat / Deg, 80.0, 1e-9);
    EXPECT_NEAR(lon / Deg, 175.387638889, 1e-8);

    using ProjectionTest::CRSFixture;
    auto sterea = [](double a, double invF, double lat0, double lon0, double k0, double FE, double FN) {
        auto f = std::make_unique<CRSFixture>(9809, "Oblique Stereographic", a, invF);
        f->Degrees(8801, lat0).Degrees(8802, lon0).Unity(8805, k0).Metres(8806, FE).Metres(8807, FN);
        return f;
    };
    struct Grid {
        std::string name;
        std::unique_ptr<CRSFixture> fixture; // null: RD New from the reference database
        std::string proj;
    };
    std::vector<Grid> grids;
    grids.push_back({"RD New", nullptr,
                     "+proj=sterea +lat_0=52.1561605555556 +lon_0=5.38763888888889 +k=0.9999079 +x_0=155000 "
                     "+y_0=463000 +ellps=bessel"});
    grids.push_back({"origin at the north pole", sterea(6378137.0, 298.257223563, 90.0, 0.0, 0.994, 2e6, 2e6),
                     "+proj=sterea +lat_0=90 +lon_0=0 +k=0.994 +x_0=2000000 +y_0=2000000 +ellps=WGS84"});
    grids.push_back({"origin at the south pole", sterea(6378137.0, 298.257223563, -90.0, 30.0, 1.0, 0.0, 0.0),
                     "+proj=sterea +lat_0=-90 +lon_0=30 +k=1 +x_0=0 +y_0=0 +ellps=WGS84"});
    grids.push_back({"origin at 74 N", sterea(6378137.0, 298.257223563, 74.0, 171.0, 1.0, 0.0, 0.0),
                     "+proj=sterea +lat_0=74 +lon_0=171 +k=1 +x_0=0 +y_0=0 +ellps=WGS84"});
    std::vector<std::string> faults;
    int compared = 0;
    for (const Grid &grid : grids) {
        SCOPED_TRACE(grid.name);
        std::unique_ptr<Projection> ours(CreateProjection(grid.fixture ? &grid.fixture->crs : rd, error));
        ASSERT_NE(ours, nullptr) << error;
        PjPtr theirs(proj_create(ctx, grid.proj.c_str()));
        ASSERT_NE(theirs, nullptr) << grid.proj;
        const double originLat = ours->OriginLatitude() / Deg, originLon = ours->OriginLongitude() / Deg;
        // Both sides of the pole as seen from the origin, out to 150 degrees of arc from it, up to
        // next to the meridian opposite the origin's (on it the conformal longitude, n times the
        // longitude difference, is cut: either side is that meridian).
        for (const double lat : {89.9999999, 89.99, 85.0, 80.0, 60.0, 30.0, 0.0, -30.0, -60.0})
            for (const double turn : {0.0, 30.0, 90.0, 150.0, 170.0, 179.9, -100.0}) {
                const double pointLat = originLat >= 0.0 ? lat : -lat;
                const double pointLon = std::remainder(originLon + turn, 360.0);
                std::ostringstream where;
                where.precision(12);
                where << grid.name << " at " << pointLat << " " << pointLon;
                const PJ_COORD out =
                    proj_trans(theirs.get(), PJ_FWD, proj_coord(pointLon * Deg, pointLat * Deg, 0.0, 0.0));
                double E = 0, N = 0;
                const bool ok = ours->GeographicToGrid(pointLat * Deg, pointLon * Deg, &E, &N);
                if (!std::isfinite(out.xy.x) || out.xy.x == HUGE_VAL || !ok) {
                    faults.push_back(where.str() + (ok ? ": PROJ has no point" : ": we have no point"));
                    continue;
                }
                ++compared;
                const double difference = std::max(std::fabs(E - out.xy.x), std::fabs(N - out.xy.y));
                if (!(difference <= ToleranceMetres)) {
                    std::ostringstream text;
                    text.precision(15);
                    text << where.str() << ": ours " << E << " " << N << ", PROJ " << out.xy.x << " " << out.xy.y;
                    faults.push_back(text.str());
                }
                double latBack = 0, lonBack = 0;
                if (!ours->TryInverse(out.xy.x, out.xy.y, &latBack, &lonBack)) {
                    faults.push_back(where.str() + ": our inverse of PROJ's grid point fails");
                    continue;
                }
                const double dLon = std::remainder(lonBack - pointLon * Deg, 2.0 * M_PI) * std::cos(pointLat * Deg);
                // PROJ's grid point is 1 mm at most from ours, a few units of 1e-10 degrees.
                if (!(std::max(std::fabs(latBack - pointLat * Deg), std::fabs(dLon)) / Deg <= 1e-8)) {
                    std::ostringstream text;
                    text.precision(15);
                    text << where.str() << ": inverse gives " << latBack / Deg << " " << lonBack / Deg;
                    faults.push_back(text.str());
                }
            }
    }
    EXPECT_EQ(compared, 4 * 9 * 7);
    EXPECT_TRUE(faults.empty()) << faults.size() << " disagreements:\n" << FaultSample(faults, 100);
}

// ---- round trip over every method's whole domain --------------------------------------------

namespace {

// A random definition of `method`: real ellipsoids, origins over the whole range with the poles
// and +-89.999999 degrees, standard parallels in every order, scale factors from 1e-6 to 1, Hotine
// azimuths across their range. What the range check refuses is drawn again.
struct DefinitionDraw {
    std::mt19937_64 random{20240611};
    double Uniform(double from, double to) { return std::uniform_real_distribution<double>(from, to)(random); }
    bool OneIn(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random) == 0; }
    // A latitude: the poles, next to them, or anywhere.
    double Latitude(bool poles = true)
    {
        const int pick = std::uniform_int_distribution<int>(0, 9)(random);
        const double sign = OneIn(2) ? 1.0 : -1.0;
        if (poles && pick == 0)
            return sign * 90.0;
        if (pick == 1)
            return sign * 89.999999;
        if (pick == 2)
            return sign * Uniform(80.0, 90.0);
        return Uniform(-90.0, 90.0);
    }
    double Longitude() { return Uniform(-180.0, 180.0); }
    double Scale() { return OneIn(5) ? std::pow(10.0, Uniform(-6.0, 0.0)) : Uniform(0.9, 1.0); }
    double Offset() { return OneIn(3) ? 0.0 : Uniform(-5e6, 5e6); }

    std::unique_ptr<ProjectionTest::CRSFixture> Make(int method)
    {
        static const struct {
            double a, invF;
        } ellipsoids[] = {{6378137.0, 298.257223563}, {6378206.4, 294.9786982}, {6377397.155, 299.1528128},
                          {6378388.0, 297.0}, {6377563.396, 299.3249646}};
        const auto &ellipsoid = ellipsoids[std::uniform_int_distribution<int>(0, 4)(random)];
        auto f = std::make_unique<ProjectionTest::CRSFixture>(method, "method " + std::to_string(method), ellipsoid.a,
                                                              ellipsoid.invF);
        switch (method) {
        case 9801:
        case 9804:
        case 9807:
        case 9808:
        case 9809:
        case 9810:
            f->Degrees(8801, method == 9804 ? 0.0 : method == 9810 ? (OneIn(2) ? 90.0 : -90.0) : Latitude());
            f->Degrees(8802, Longitude()).Unity(8805, Scale()).Metres(8806, Offset()).Metres(8807, Offset());
            break;
        case 9811: // only the one definition
            f = std::make_unique<ProjectionTest::CRSFixture>(method, "method 9811", 6378388.0, 297.0);
            f->Degrees(8801, -41.0).Degrees(8802, 173.0).Metres(8806, 2510000.0).Metres(8807, 6023150.0);
            break;
        case 9805:
            f->Degrees(8823, Latitude(false)).Degrees(8802, Longitude()).Metres(8806, Offset()).Metres(8807, Offset());
            break;
        case 9806:
        case 9818:
        case 9820:
            f->Degrees(8801, Latitude()).Degrees(8802, Longitude()).Metres(8806, Offset()).Metres(8807, Offset());
            break;
        case 9802:
        case 9822:
            f->Degrees(8821, Latitude()).Degrees(8822, Longitude()).Degrees(8823, Latitude()).Degrees(8824, Latitude());
            f->Metres(8826, Offset()).Metres(8827, Offset());
            break;
        case 9812:
        case 9815:
            f->Degrees(8811, Latitude(false)).Degrees(8812, Longitude());
            f->Degrees(8813, OneIn(5) ? 90.0 : Uniform(-90.0, 90.0)).Degrees(8814, Uniform(-90.0, 90.0));
            f->Unity(8815, Scale());
            if (method == 9815)
                f->Metres(8816, Offset()).Metres(8817, Offset());
            else
                f->Metres(8806, Offset()).Metres(8807, Offset());
            break;
        case 9829:
        case 9830:
            f->Degrees(8832, Latitude()).Degrees(8833, Longitude());
            if (method == 9829)
                f->Metres(8806, Offset()).Metres(8807, Offset());
            else
                f->Metres(8826, Offset()).Metres(8827, Offset());
            break;
        }
        return f;
    }
};

} // namespace

// For every method, random definitions over its whole range and grid points of two kinds: the
// forward of points over the whole ellipsoid (the poles, next to them, the antimeridian of the
// origin, the origin's neighbourhood) and grid points far outside. Each inverse either refuses the
// point or gives a position whose forward is the grid point within 1 mm (plus what one unit in
// the last place of that position moves the grid there, where the grid's scale is enormous).
TEST_F(ProjectionsAgreeWithProj, InverseThenForwardGivesEveryGridPointBackOrRefusesIt)
{
    const int methods[] = {9801, 9802, 9804, 9805, 9806, 9807, 9808, 9809, 9810,
                           9811, 9812, 9815, 9818, 9820, 9822, 9829, 9830};
    constexpr int DefinitionsPerMethod = 150, PointsPerDefinition = 40;
    DefinitionDraw draw;
    std::map<int, MethodRow> table;
    std::map<int, long> refusedPoints, refusedDefinitions, notGivenBack;
    std::vector<std::string> faults;
    for (const int method : methods) {
        MethodRow &row = table[method];
        row.name = "method " + std::to_string(method);
        for (int d = 0; d < DefinitionsPerMethod; ++d) {
            auto fixture = draw.Make(method);
            std::string error;
            std::unique_ptr<Projection> p(CreateProjection(&fixture->crs, error));
            if (!p) {
                ++refusedDefinitions[method]; // refused by name at set-up: no grid to invert
                continue;
            }
            ++row.items;
            std::ostringstream definition;
            definition.precision(17);
            for (const CoordOpParmVal *value : fixture->conversion.parameterValues)
                definition << " " << value->parameterCode << "=" << value->value;
            definition << " a=" << fixture->ellipsoid.semiMajorAxis << " 1/f=" << fixture->ellipsoid.inverseFlattening;
            const double lat0 = p->OriginLatitude() / Deg, lon0 = p->OriginLongitude() / Deg;
            for (int k = 0; k < PointsPerDefinition; ++k) {
                double E = 0, N = 0;
                const int kind = k % 8;
                if (kind == 7) {
                    // Far outside, or anywhere on the plane.
                    double E0 = 0, N0 = 0;
                    p->GeographicToGrid(p->OriginLatitude(), p->OriginLongitude(), &E0, &N0);
                    const double reach = std::pow(10.0, draw.Uniform(3.0, 7.6));
                    E = E0 + draw.Uniform(-reach, reach);
                    N = N0 + draw.Uniform(-reach, reach);
                } else {
                    double lat = draw.Uniform(-90.0, 90.0), lon = draw.Longitude();
                    if (kind == 1)
                        lat = draw.OneIn(2) ? 90.0 : -90.0;
                    else if (kind == 2)
                        lat = (draw.OneIn(2) ? 1.0 : -1.0) * (90.0 - std::pow(10.0, draw.Uniform(-7.0, 0.0)));
                    else if (kind == 3)
                        lon = lon0 + 180.0 + draw.Uniform(-1.0, 1.0);
                    else if (kind == 4)
                        lat = std::clamp(lat0 + draw.Uniform(-5.0, 5.0), -90.0, 90.0), lon = lon0 + draw.Uniform(-5.0, 5.0);
                    if (!p->GeographicToGrid(lat * Deg, std::remainder(lon, 360.0) * Deg, &E, &N))
                        continue;
                }
                double phi = 0, lambda = 0;
                if (!p->TryInverse(E, N, &phi, &lambda)) {
                    ++refusedPoints[method];
                    continue;
                }
                ++row.points;
                std::ostringstream where;
                where.precision(17);
                where << "method " << method << ":" << definition.str() << ": grid " << E << " " << N;
                double E2 = 0, N2 = 0;
                if (!p->GeographicToGrid(phi, lambda, &E2, &N2)) {
                    faults.push_back(where.str() + ": inverse gives " + std::to_string(phi / Deg) + " " +
                                     std::to_string(lambda / Deg) + ", which has no grid point");
                    ++notGivenBack[method];
                    continue;
                }
                // What one unit in the last place of the position moves the grid there.
                double resolution = 0.0;
                for (const auto &[dPhi, dLambda] : {std::pair{1.0, 0.0}, std::pair{0.0, 1.0}}) {
                    const double step = 4.0 * DBL_EPSILON;
                    double E3 = 0, N3 = 0;
                    const double phi3 = std::clamp(phi - std::copysign(step * dPhi, phi), -M_PI / 2, M_PI / 2);
                    if (p->GeographicToGrid(phi3, lambda + step * dLambda, &E3, &N3))
                        resolution += std::hypot(E3 - E2, N3 - N2);
                }
                // And what the last bits of the grid coordinates themselves leave (beyond 1e13 m).
                resolution += 8.0 * DBL_EPSILON * std::max(std::fabs(E), std::fabs(N));
                const double off = std::hypot(E2 - E, N2 - N);
                if (off > row.worst) {
                    row.worst = off;
                    row.worstItem = d;
                }
                if (!(off <= 1e-3 + resolution)) {
                    std::ostringstream text;
                    text.precision(15);
                    text << where.str() << ": inverse gives " << phi / Deg << " " << lambda / Deg << ", forward "
                         << E2 << " " << N2 << " (" << off << " m)";
                    faults.push_back(text.str());
                    ++notGivenBack[method];
                }
            }
        }
    }
    PrintTable("Inverse then forward over every method's domain (worst distance from the grid point, metres)",
               "defs", "m", table, false);
    for (const int method : methods)
        std::printf("  %d: %ld definitions refused at set-up, %ld grid points refused by the inverse, %ld not given"
                    " back\n",
                    method, refusedDefinitions[method], refusedPoints[method], notGivenBack[method]);
    EXPECT_TRUE(faults.empty()) << faults.size() << " grid points not given back, for example:\n"
                                << FaultSample(faults, 5);
}

// Cones through nearly tangent standard parallels, Lambert's and Albers', next to a pole and out
// to the equator: PROJ takes each cone constant as a quotient of two differences that keep only
// their absolute rounding, as we once did, and lies up to 9 m from the closed forms in quadruple
// precision (Albers through 60 and 60.0000001 degrees; 7 cm on a flat Lambert cone, 5 cm on an
// Albers cone next to the pole), where ours lie within a micrometre of them: PROJ is the one off
// there. Every point is compared; PROJ's distance from the closed form is printed.
TEST_F(ProjectionsAgreeWithProj, NearlyTangentConesAgainstTheClosedForm)
{
    using ProjectionTest::CRSFixture;
    const double a = 6378137.0, invF = 298.257223563;
    struct Cone {
        int method;
        double lat1, lat2, latF; // degrees
    };
    const Cone cones[] = {{9802, -1.58744168590452, -1.58821868566531, -90.0},
                          {9802, -6.73825625502539, -6.73913335054991, -90.0},
                          {9822, 89.3678093565386, 89.3679194038603, 90.0},
                          {9822, 60.0, 60.0000001, 60.0},
                          {9822, -45.0, -45.001, -30.0}};
    const QuadEllipsoid g(a, invF);
    int compared = 0;
    std::vector<std::string> faults;
    for (const Cone &cone : cones) {
        SCOPED_TRACE(testing::Message() << cone.method << " " << cone.lat1 << " " << cone.lat2);
        // In radians, so that ours, PROJ's and the closed form take the same parallels.
        auto f = std::make_unique<CRSFixture>(cone.method, "cone", a, invF);
        f->Add(8821, cone.latF * Deg, &f->units.radian).Add(8822, 0.0, &f->units.radian);
        f->Add(8823, cone.lat1 * Deg, &f->units.radian).Add(8824, cone.lat2 * Deg, &f->units.radian);
        f->Metres(8826, 1e6).Metres(8827, 2e6);
        std::string error;
        std::unique_ptr<Projection> ours(CreateProjection(&f->crs, error));
        ASSERT_NE(ours, nullptr) << error;
        char definition[300];
        std::snprintf(definition, sizeof definition,
                      "+proj=%s +lat_1=%.17g +lat_2=%.17g +lat_0=%.17g +lon_0=0 +x_0=1000000 +y_0=2000000 +a=%.17g "
                      "+rf=%.17g",
                      cone.method == 9802 ? "lcc" : "aea", cone.lat1, cone.lat2,
                      cone.latF, a, invF);
        PjPtr theirs(proj_create(ctx, definition));
        ASSERT_NE(theirs, nullptr) << definition;
        const Quad phi1 = cone.lat1 * Deg, phi2 = cone.lat2 * Deg;
        Quad n = 0;
        std::function<Quad(Quad)> radius;
        if (cone.method == 9802) {
            n = (logq(g.M(phi1)) - logq(g.M(phi2))) / (logq(g.T(phi1)) - logq(g.T(phi2)));
            const Quad aF = g.a * g.M(phi1) / (n * powq(g.T(phi1), n));
            radius = [&, aF](Quad phi) { return fabsq(phi) == QuadPi / 2 ? 0 : aF * powq(g.T(phi), n); };
        } else {
            const Quad m1 = g.M(phi1), m2 = g.M(phi2);
            n = (m1 * m1 - m2 * m2) / (g.Q(sinq(phi2)) - g.Q(sinq(phi1)));
            const Quad C = m1 * m1 + n * g.Q(sinq(phi1));
            radius = [&, C](Quad phi) { return g.a * sqrtq(C - n * g.Q(sinq(phi))) / n; };
        }
        const Quad rF = radius(QuadLatitude(cone.latF * Deg));
        const double pole = cone.lat1 > 0 ? 90.0 : -90.0;
        for (const double colatitude : {1e-6, 1e-3, 1.0, 30.0, 90.0})
            for (const double lon : {-150.0, 30.0}) {
                const double lat = pole - std::copysign(colatitude, pole);
                double E = 0, N = 0;
                ASSERT_TRUE(ours->GeographicToGrid(lat * Deg, lon * Deg, &E, &N)) << lat;
                const PJ_COORD out = proj_trans(theirs.get(), PJ_FWD, proj_coord(lon * Deg, lat * Deg, 0.0, 0.0));
                const Quad r = radius(Quad(lat * Deg)), theta = n * Quad(lon * Deg);
                const double Eq = double(1e6 + r * sinq(theta)), Nq = double(2e6 + rF - r * cosq(theta));
                ++compared;
                const double ourOff = std::hypot(E - Eq, N - Nq), projOff = std::hypot(out.xy.x - Eq, out.xy.y - Nq);
                std::printf("  %s at %.9g %g: ours %.2e m, PROJ %.2e m from the closed form\n", definition, lat, lon,
                            ourOff, projOff);
                if (!(ourOff <= 1e-3)) {
                    std::ostringstream text;
                    text.precision(15);
                    text << definition << " at " << lat << " " << lon << ": ours " << E << " " << N << ", closed form "
                         << Eq << " " << Nq << ", PROJ " << out.xy.x << " " << out.xy.y;
                    faults.push_back(text.str());
                }
            }
    }
    EXPECT_EQ(compared, 5 * 5 * 2);
    EXPECT_TRUE(faults.empty()) << faults.size() << " points off the closed form:\n" << FaultSample(faults, 6);
}
