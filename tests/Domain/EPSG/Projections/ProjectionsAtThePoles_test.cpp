// Definitions whose origin lies at or next to a pole, against the closed-form formulas evaluated
// once with 40 significant digits (the values kept here): every origin maps to its false origin,
// every point within 1 mm; what no form can compute is refused by name. And the inverses next to
// a pole: the grid point of the pole inverts to the pole, and each inverse either gives back a
// position whose forward is its grid point within 1 mm or refuses the point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Domain/EPSG/Entities/CoordOpParmVal.h"
#include "Domain/EPSG/Projections/Projection.h"
#include "Domain/EPSG/Projections/ProjectionFactory.h"
#include "Domain/EPSG/Projections/ProjectionTestSupport.h"
#include "Domain/EPSG/Projections/QuadPrecision.h"

using namespace Domain::EPSG;
using ProjectionTest::CRSFixture;
using ProjectionTest::Deg;
using ProjectionTest::Make;

namespace {

constexpr double WgsA = 6378137.0, WgsInvF = 298.257223563;

// A point in degrees and its grid coordinates from the closed form, 40 digits, rounded to 17.
struct Expected {
    double lat, lon, E, N;
};

void ExpectGrid(const Projection &p, const std::vector<Expected> &points)
{
    for (const Expected &x : points) {
        SCOPED_TRACE(testing::Message() << "at " << x.lat << " " << x.lon);
        double E = 0, N = 0;
        ASSERT_TRUE(p.GeographicToGrid(x.lat * Deg, x.lon * Deg, &E, &N));
        EXPECT_NEAR(E, x.E, 1e-3);
        EXPECT_NEAR(N, x.N, 1e-3);
    }
}

std::unique_ptr<CRSFixture> Lambert1SP(double lat0, double lon0, double k0, double FE, double FN)
{
    auto f = std::make_unique<CRSFixture>(9801, "Lambert Conic Conformal (1SP)", WgsA, WgsInvF);
    f->Degrees(8801, lat0).Degrees(8802, lon0).Unity(8805, k0).Metres(8806, FE).Metres(8807, FN);
    return f;
}

std::unique_ptr<CRSFixture> Lambert2SP(double lat1, double lat2, double latF, double lonF, double EF, double NF)
{
    auto f = std::make_unique<CRSFixture>(9802, "Lambert Conic Conformal (2SP)", WgsA, WgsInvF);
    f->Degrees(8821, latF).Degrees(8822, lonF).Degrees(8823, lat1).Degrees(8824, lat2);
    f->Metres(8826, EF).Metres(8827, NF);
    return f;
}

} // namespace

// Lambert's cone with its origin next to a pole: the cone constant n = sin(phi0) is all but 1,
// and m0 and t0 are both proportional to the colatitude, which the rounding of phi0 leaves good
// to 1e-8 only; taken from one cosine their ratio keeps every digit (apart, the grid was 0.5 to 10
// mm off, 12 cm at the equator). A false origin at the pole of a southern cone is its apex, at the
// radius 0 (tan(pi/2) as t put it 250 km off on a shallow cone, 6 cm on a steep one).
TEST(LambertConicNextToAPole, AgreesWithTheClosedFormAndEachOriginMapsToItsFalseOrigin)
{
    struct Case {
        const char *what;
        std::unique_ptr<CRSFixture> fixture;
        std::vector<Expected> points; // the first is the origin
    };
    Case cases[] = {
        {"1SP at 89.999999, k0 0.994", Lambert1SP(89.999999, 0.0, 0.994, 2e6, 2e6),
         {{89.999999, 0, 2000000.0, 2000000.0},
          {0, 10, 4194447.3278189806, -10445329.123344635},
          {45, -120, -2554785.9278439456, 4629706.9925656348},
          {89.9, 170, 2001927.9087966827, 2010933.8251323228},
          {-60, 30, 25445010.568317497, -38607949.377291375},
          {80, 180, 2000000.0000000005, 3112951.2479787178},
          {60, -45, -408321.35116574957, -408321.24014193474}}},
        {"1SP at -89.999999", Lambert1SP(-89.999999, 30.0, 1.0, 0.0, 0.0),
         {{-89.999999, 30, 0.0, 0.0},
          {0, 10, -4348307.3279940737, 11946876.084818804},
          {-45, -120, -2645580.3637241677, -4582279.7171707838},
          {-89.9, 170, 7179.5523625355582, -8556.3690152492699},
          {60, 30, 0.0, 47173059.381902600},
          {-80, -150, 0.0, -1119669.2635600783}}},
        {"1SP at 89.9999999999", Lambert1SP(89.9999999999, 0.0, 1.0, 0.0, 0.0),
         {{89.9999999999, 0, 0.0, 0.0},
          {0, 10, 2207693.4887514959, -12520451.946033584},
          {45, -120, -4582279.6054768176, 2645580.3637353424},
          {89.9, 170, 1939.5460731213800, 10999.712393973800}}},
        {"2SP shallow southern cone, false origin at the pole", Lambert2SP(-5.26, -10.80, -90, 20, 1e6, 2e6),
         {{-90, 20, 1000000.0, 2000000.0},
          {0, 20, 1000000.0, 48033258.742296589},
          {-30, 60, 5154596.9089439061, 44448911.465726123},
          {10, -100, -12609186.296570667, 47162109.110931570},
          {-60, -160, -15290992.806463067, 36691531.851861259},
          {-89.9, 0, 160444.98357096527, 19197017.853264003}}},
        {"2SP steep southern cone, false origin at the pole", Lambert2SP(-11.83, -48.86, -90, 20, 1e6, 2e6),
         {{-90, 20, 1000000.0, 2000000.0},
          {0, 20, 1000000.0, 15492998.545453449},
          {-30, 60, 4582073.8967808494, 11537456.484408908},
          {10, -100, -12001715.935261631, 8984477.5789312268},
          {-60, -160, -5864468.1653453504, 1684301.7519728637},
          {-89.9, 0, 935532.16247709406, 2355005.0475919325}}},
        {"2SP steep southern cone, false origin at -89.999999", Lambert2SP(-11.83, -48.86, -89.999999, 20, 1e6, 2e6),
         {{-89.999999, 20, 1000000.0, 2000000.0},
          {0, 20, 1000000.0, 15492034.415086892},
          {-30, 60, 4582073.8967808494, 11536492.354042351},
          {10, -100, -12001715.935261631, 8983513.4485646696},
          {-90, 0, 1000000.0, 1999035.8696334428}}},
        {"2SP northern cone, false origin at the pole", Lambert2SP(60, 70, 90, -40, 0, 0),
         {{90, -40, 0.0, 0.0},
          {0, -40, 0.0, -11578754.546058819},
          {70, 100, 1924319.9037239093, 1452551.0723709265},
          {50, -170, -4105912.4715339194, 2180591.8159900169}}},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto p = Make(*c.fixture);
        ASSERT_NE(p, nullptr);
        ExpectGrid(*p, c.points);
        // The origin as the projection holds it exactly, and its grid point back to it.
        const Expected &origin = c.points.front();
        double E = 0, N = 0, phi = 0, lambda = 0;
        ASSERT_TRUE(p->GeographicToGrid(p->OriginLatitude(), p->OriginLongitude(), &E, &N));
        EXPECT_EQ(E, origin.E);
        EXPECT_EQ(N, origin.N);
        ASSERT_TRUE(p->TryInverse(origin.E, origin.N, &phi, &lambda));
        EXPECT_NEAR(phi, origin.lat * Deg, 1e-12);
    }
}

// A false origin at the pole opposite a cone's apex lies at an infinite distance on the grid:
// no grid can start there, and the definition is refused by name.
TEST(LambertConicNextToAPole, AFalseOriginAtThePoleOppositeTheApexIsRefused)
{
    for (const double latF : {-90.0, 90.0}) {
        SCOPED_TRACE(latF);
        auto f = latF < 0 ? Lambert2SP(30, 60, latF, 0, 0, 0) : Lambert2SP(-30, -60, latF, 0, 0, 0);
        std::string error;
        std::unique_ptr<Projection> p(CreateProjection(&f->crs, error));
        EXPECT_EQ(p, nullptr);
        EXPECT_EQ(error, "test projected CRS\n\nThe latitude of false origin lies at the pole opposite the apex of the "
                         "cone, at an infinite distance on the grid: the projection cannot be computed with it.");
    }
}

// Lambert's cone and Albers' through two nearly equal standard parallels (1e-13 to 0.1 degrees
// apart, two seeds), the false origin at the cone's pole or at either parallel, against the
// closed formulas evaluated in quadruple precision, from next to the pole (1e-6 degrees from it)
// to the far side of the equator: every point within 1 mm. Each cone constant, a quotient of two
// differences, kept only their absolute rounding: Lambert's flat cones (n near 0.03, radii of
// 2e8 m) were up to 0.11 m off, steeper ones 1.3 mm 1e-6 degrees from the pole; Albers' cones
// next to a pole kilometres.
TEST(ConesOfNearlyTangentParallels, AgreeWithTheClosedFormToTheMillimetre)
{
    using ProjectionTest::Quad;
    const ProjectionTest::QuadEllipsoid g(WgsA, WgsInvF);
    for (const int method : {9802, 9822}) {
        SCOPED_TRACE(method);
        std::vector<std::string> faults;
        int compared = 0;
        for (const std::uint64_t seed : {20240611ULL, 20261216ULL}) {
            std::mt19937_64 random(seed);
            auto uniform = [&](double from, double to) {
                return std::uniform_real_distribution<double>(from, to)(random);
            };
            for (int d = 0; d < 600; ++d) {
                const double sign = uniform(-1.0, 1.0) < 0.0 ? -1.0 : 1.0;
                const double lat1 = sign * uniform(0.5, 89.9);
                const double lat2 =
                    lat1 + (uniform(-1.0, 1.0) < 0.0 ? -1.0 : 1.0) * std::pow(10.0, uniform(-13.0, -1.0));
                const double pole = sign * 90.0, lonF = uniform(-180.0, 180.0);
                const double latF = d % 3 == 0 ? pole : d % 3 == 1 ? lat1 : lat2;
                auto f = Lambert2SP(lat1, lat2, latF, lonF, 1e6, 2e6);
                f->method.code = f->conversion.methodCode = method;
                for (auto &value : f->values)
                    value->methodCode = method;
                std::string error;
                std::unique_ptr<Projection> p(CreateProjection(&f->crs, error));
                if (!p)
                    continue; // a cone too flat to keep the millimetre, refused by name
                // The closed formulas on the projection's own parameters (radians, as its units
                // give them): the radius of a latitude and the cone constant.
                const Projection::ParameterMap &parameters = p->GetParameters();
                const Quad phi1 = parameters.at(PC::LatitudeOf1stStandardParallel);
                const Quad phi2 = parameters.at(PC::LatitudeOf2ndStandardParallel);
                const Quad lambdaF = parameters.at(PC::LongitudeOfFalseOrigin);
                Quad n = 0;
                std::function<Quad(Quad)> radius;
                if (method == 9802) {
                    n = (logq(g.M(phi1)) - logq(g.M(phi2))) / (logq(g.T(phi1)) - logq(g.T(phi2)));
                    const Quad aF = g.a * g.M(phi1) / (n * powq(g.T(phi1), n));
                    radius = [&, aF](Quad phi) { return fabsq(phi) == ProjectionTest::QuadPi / 2 ? 0 : aF * powq(g.T(phi), n); };
                } else {
                    const Quad m1 = g.M(phi1), m2 = g.M(phi2);
                    n = (m1 * m1 - m2 * m2) / (g.Q(sinq(phi2)) - g.Q(sinq(phi1)));
                    const Quad C = m1 * m1 + n * g.Q(sinq(phi1));
                    radius = [&, C](Quad phi) { return g.a * sqrtq(C - n * g.Q(sinq(phi))) / n; };
                }
                // A false origin at 90 degrees is the pole, whatever the unit's factor leaves of it.
                const Quad rF = radius(latF == pole ? sign * ProjectionTest::QuadPi / 2
                                                    : Quad(parameters.at(PC::LatitudeOfFalseOrigin)));
                for (const double colatitude : {1e-6, 1e-4, 0.01, 1.0, 30.0, 80.0, 100.0}) {
                    const double lat = pole - sign * colatitude, lon = uniform(-180.0, 180.0);
                    std::ostringstream where;
                    where.precision(17);
                    where << "parallels " << lat1 << " " << lat2 << ", false origin " << latF << " " << lonF << ", at "
                          << lat << " " << lon << ": ";
                    double E = 0, N = 0;
                    ++compared;
                    if (!p->GeographicToGrid(lat * Deg, lon * Deg, &E, &N)) {
                        faults.push_back(where.str() + "no grid point");
                        continue;
                    }
                    const Quad r = radius(Quad(lat * Deg));
                    const Quad theta = n * remainderq(Quad(lon * Deg) - lambdaF, 2 * ProjectionTest::QuadPi);
                    const double Eq = double(1e6 + r * sinq(theta)), Nq = double(2e6 + rF - r * cosq(theta));
                    if (!(std::hypot(E - Eq, N - Nq) <= 1e-3)) {
                        where << E << " " << N << ", closed form " << Eq << " " << Nq;
                        faults.push_back(where.str());
                    }
                }
            }
        }
        EXPECT_GT(compared, 7000);
        std::ostringstream sample;
        for (std::size_t i = 0; i < faults.size() && i < 12; ++i)
            sample << faults[i] << "\n";
        EXPECT_TRUE(faults.empty()) << faults.size() << " points off the closed form:\n" << sample.str();
    }
}

namespace {

using ProjectionTest::AlbersNorth;
using ProjectionTest::AlbersSouth;
using ProjectionTest::PolyconicExample;
using ProjectionTest::RSOBorneo;
using ProjectionTest::TrinidadGrid;

std::unique_ptr<CRSFixture> AlbersWithAParallelAtThePole()
{
    auto f = std::make_unique<CRSFixture>(9822, "Albers Equal Area", WgsA, WgsInvF);
    f->Degrees(8821, 60.0).Degrees(8822, 20.0).Degrees(8823, 90.0).Degrees(8824, 50.0);
    f->Metres(8826, 500000.0).Metres(8827, 300000.0);
    return f;
}

std::unique_ptr<CRSFixture> HotineNearThePole(bool variantB)
{
    auto f = std::make_unique<CRSFixture>(variantB ? 9815 : 9812, "Hotine Oblique Mercator", WgsA, WgsInvF);
    f->Degrees(8811, 75.0).Degrees(8812, -40.0).Degrees(8813, 35.0).Degrees(8814, 30.0).Unity(8815, 0.9996);
    if (variantB)
        f->Metres(8816, 1e6).Metres(8817, 2e6);
    else
        f->Metres(8806, 0.0).Metres(8807, 0.0);
    return f;
}

struct PoleCase {
    const char *what;
    std::unique_ptr<CRSFixture> fixture;
};

std::vector<PoleCase> PoleCases()
{
    std::vector<PoleCase> cases;
    cases.push_back({"Albers, the pole an arc", AlbersNorth()});
    cases.push_back({"Albers, southern cone", AlbersSouth()});
    cases.push_back({"Albers, a parallel at the pole (its apex)", AlbersWithAParallelAtThePole()});
    cases.push_back({"Polyconic", PolyconicExample()});
    cases.push_back({"Hotine A, Borneo", RSOBorneo(false)});
    cases.push_back({"Hotine B, Borneo", RSOBorneo(true)});
    cases.push_back({"Hotine A, centre at 75 N", HotineNearThePole(false)});
    cases.push_back({"Hotine B, centre at 75 N", HotineNearThePole(true)});
    return cases;
}

} // namespace

// The forward maps a pole, and the inverse of that very grid point is the pole (Albers refused
// it, the arcsine's argument a rounding beyond 1; Polyconic divided by sin(2 phi) = 0 there;
// Hotine put the pole where the south pole's neighbours tend, some 11,000 km from those of the
// north): the pole lies where its neighbouring latitudes tend to.
TEST(InversesNextToAPole, ThePolesGridPointInvertsToThePole)
{
    for (PoleCase &c : PoleCases()) {
        SCOPED_TRACE(c.what);
        auto p = Make(*c.fixture);
        ASSERT_NE(p, nullptr);
        for (const double pole : {90.0, -90.0})
            for (const double lon : {0.0, 75.0, -150.0}) {
                SCOPED_TRACE(testing::Message() << "at " << pole << " " << lon);
                double E = 0, N = 0, phi = 0, lambda = 0, En = 0, Nn = 0;
                ASSERT_TRUE(p->GeographicToGrid(pole * Deg, lon * Deg, &E, &N));
                ASSERT_TRUE(p->GeographicToGrid((pole - std::copysign(1e-7, pole)) * Deg, lon * Deg, &En, &Nn));
                EXPECT_LT(std::hypot(En - E, Nn - N), 0.1) << "the pole apart from its neighbours";
                ASSERT_TRUE(p->TryInverse(E, N, &phi, &lambda));
                EXPECT_NEAR(phi, pole * Deg, 1e-9);
                double E2 = 0, N2 = 0;
                ASSERT_TRUE(p->GeographicToGrid(phi, lambda, &E2, &N2));
                EXPECT_LT(std::hypot(E2 - E, N2 - N), 1e-3);
            }
    }
}

// Next to a pole each inverse gives back a position whose forward is its grid point within 1 mm,
// or refuses the point (Polyconic's iteration stopped 10 cm short, Hotine's t lost the digits of
// 1 - |U| (3 cm), Albers' arcsine near 1 (6 to 15 cm), Cassini's footpoint series metres). (Where
// the pole is an arc of the grid, as on most Albers cones, the grid distance from it grows with
// the square of the colatitude: no inverse gives a latitude within 1e-7 degrees of the pole back
// more closely than the grid holds it.)
TEST(InversesNextToAPole, GiveTheirGridPointBackWithinAMillimetreOrRefuseIt)
{
    std::vector<PoleCase> cases = PoleCases();
    cases.push_back({"Cassini, Trinidad", TrinidadGrid()});
    for (PoleCase &c : cases) {
        SCOPED_TRACE(c.what);
        auto p = Make(*c.fixture);
        ASSERT_NE(p, nullptr);
        int given = 0;
        for (const double colatitude : {1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 0.01, 0.1, 1.0})
            for (const double pole : {90.0, -90.0})
                for (const double lon : {-170.0, -61.0, 0.5, 33.0, 115.0, 179.0}) {
                    SCOPED_TRACE(testing::Message() << "at " << pole - std::copysign(colatitude, pole) << " " << lon);
                    const double lat = (pole - std::copysign(colatitude, pole)) * Deg;
                    double E = 0, N = 0, phi = 0, lambda = 0;
                    if (!p->GeographicToGrid(lat, lon * Deg, &E, &N) || !p->TryInverse(E, N, &phi, &lambda))
                        continue;
                    ++given;
                    double E2 = 0, N2 = 0;
                    ASSERT_TRUE(p->GeographicToGrid(phi, lambda, &E2, &N2));
                    EXPECT_LT(std::hypot(E2 - E, N2 - N), 1e-3);
                }
        EXPECT_GT(given, 25); // Cassini's series refuses most points near a pole far from its meridian
    }
}

namespace {

// Random definitions of a method, legal as the range check takes them (what it refuses is drawn
// again by the factory's refusal): real and flatter ellipsoids, latitudes at, next to and away
// from the poles, parallels in either order and nearly tangent, false origins from 0 to 1e9 m.
struct PoleDraw {
    explicit PoleDraw(std::uint64_t seed) : random(seed) {}
    std::mt19937_64 random;
    double Uniform(double from, double to) { return std::uniform_real_distribution<double>(from, to)(random); }
    bool OneIn(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random) == 0; }
    double Sign() { return OneIn(2) ? 1.0 : -1.0; }
    double Latitude()
    {
        switch (std::uniform_int_distribution<int>(0, 7)(random)) {
        case 0:
            return Sign() * 90.0;
        case 1:
            return Sign() * (90.0 - std::pow(10.0, Uniform(-9.0, -3.0)));
        case 2:
            return Sign() * Uniform(80.0, 90.0);
        default:
            return Uniform(-90.0, 90.0);
        }
    }
    // 0, or anything up to 1e9 m of either sign.
    double Offset() { return OneIn(4) ? 0.0 : Sign() * std::pow(10.0, Uniform(0.0, 9.0)); }

    std::unique_ptr<CRSFixture> Make(int method)
    {
        static const double ellipsoids[][2] = {{6378137.0, 298.257223563}, {6378206.4, 294.9786982},
                                               {6377397.155, 299.1528128}, {6378388.0, 297.0},
                                               {6377563.396, 299.3249646}, {6378137.0, 100.0},
                                               {6378137.0, 30.0},          {1000.0, 298.257223563}};
        const auto &g = ellipsoids[std::uniform_int_distribution<int>(0, 7)(random)];
        auto f = std::make_unique<CRSFixture>(method, "method " + std::to_string(method), g[0], g[1]);
        if (method == 9822) {
            const double lat1 = Latitude();
            const double lat2 = OneIn(4) ? lat1 + Sign() * std::pow(10.0, Uniform(-10.0, -2.0)) : Latitude();
            f->Degrees(8821, Latitude()).Degrees(8822, Uniform(-180.0, 180.0));
            f->Degrees(8823, std::clamp(lat1, -90.0, 90.0)).Degrees(8824, std::clamp(lat2, -90.0, 90.0));
            f->Metres(8826, Offset()).Metres(8827, Offset());
        } else {
            f->Degrees(8801, Latitude()).Degrees(8802, Uniform(-180.0, 180.0));
            f->Unity(8805, OneIn(5) ? std::pow(10.0, Uniform(-6.0, 0.5)) : Uniform(0.9, 1.0));
            f->Metres(8806, Offset()).Metres(8807, Offset());
        }
        return f;
    }
};

// How far from the pole the grid point's last digit leaves a latitude: the colatitude (radians)
// at which the forward moves the grid from the pole's point by a few units in the last place of
// its coordinates.
double ColatitudeOfTheLastDigit(const Projection &p, double pole, double lon, double E, double N)
{
    const double digit = 4.0 * DBL_EPSILON * std::max(std::fabs(E), std::fabs(N));
    double below = 0.0;
    for (double colatitude = 1e-16; colatitude < 1e-2; colatitude *= 1.25) {
        double En = 0, Nn = 0;
        if (!p.GeographicToGrid(pole - std::copysign(colatitude, pole), lon, &En, &Nn))
            continue;
        if (std::hypot(En - E, Nn - N) > digit)
            break;
        below = colatitude;
    }
    return 1.25 * below;
}

} // namespace

// Albers and the oblique stereographic over random definitions (two seeds): the grid point that
// the forward gives a pole inverts to that pole, within 1e-9 degrees or, where the grid
// coordinates are so large that their last digit moves the pole farther, within that. (Albers
// refused the pole's point of many, the rounding of the false origin and of the origin's radius
// counted as beyond the pole, or gave a latitude up to 1.2e-5 degrees off; the stereographic's
// iteration on flat ellipsoids stopped 3 cm short.)
TEST(InversesNextToAPole, ThePolesGridPointInvertsToThePoleOnRandomDefinitions)
{
    for (const std::uint64_t seed : {20240611ULL, 20261216ULL})
        for (const int method : {9822, 9809}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", method " << method);
            PoleDraw draw(seed);
            int defined = 0, poles = 0;
            std::vector<std::string> faults;
            for (int d = 0; d < 3000; ++d) {
                auto f = draw.Make(method);
                std::string error;
                std::unique_ptr<Projection> p(CreateProjection(&f->crs, error));
                if (!p)
                    continue;
                ++defined;
                std::ostringstream definition;
                definition.precision(17);
                for (const CoordOpParmVal *value : f->conversion.parameterValues)
                    definition << " " << value->parameterCode << "=" << value->value;
                definition << " a=" << f->ellipsoid.semiMajorAxis << " 1/f=" << f->ellipsoid.inverseFlattening;
                for (const double pole : {90.0, -90.0}) {
                    const double lon = draw.Uniform(-180.0, 180.0) * Deg;
                    double E = 0, N = 0, phi = 0, lambda = 0;
                    if (!p->GeographicToGrid(pole * Deg, lon, &E, &N))
                        continue; // a pole at the antipode of the origin has no grid point
                    ++poles;
                    std::ostringstream where;
                    where.precision(17);
                    where << "method " << method << definition.str() << ": pole " << pole << " at " << E << " " << N;
                    if (!p->TryInverse(E, N, &phi, &lambda)) {
                        faults.push_back(where.str() + " refused");
                        continue;
                    }
                    const double bound =
                        std::max(1e-9 * Deg, ColatitudeOfTheLastDigit(*p, pole * Deg, lon, E, N));
                    if (!(std::fabs(phi - pole * Deg) <= bound)) {
                        std::ostringstream text;
                        text.precision(17);
                        text << where.str() << " gives " << phi / Deg << " (bound " << bound / Deg << " degrees)";
                        faults.push_back(text.str());
                    }
                }
            }
            EXPECT_GT(defined, 1500);
            EXPECT_GT(poles, 2500);
            std::ostringstream sample;
            for (std::size_t i = 0; i < faults.size() && i < 12; ++i)
                sample << faults[i] << "\n";
            EXPECT_TRUE(faults.empty()) << faults.size() << " poles not given back:\n" << sample.str();
        }
}

// The oblique stereographic with a false northing of 1e9 m, where the last place of a northing is
// 1.2e-7 m, on grids whose scale at the pole is small (a small ellipsoid, a small scale factor, a
// flat ellipsoid): the pole's grid point, which the forward can only round to that last place,
// inverts to the pole itself, not to a point as far from it as the rounding (the first gave
// 89.999999997 degrees, the second 89.99999999916).
TEST(InversesNextToAPole, ThePolesGridPointInvertsToThePoleOnAnObliqueStereographicFarFromItsFalseOrigin)
{
    const struct {
        double a, invF, lat0, k0, FN;
    } cases[] = {
        {1000.0, 298.257223563, 87.95, 1.0, 1e9},     {6378137.0, 298.257223563, 89.68, 5e-4, 1e9},
        {1000.0, 298.257223563, -87.95, 1.0, -1e9},   {6378137.0, 100.0, -89.68, 5e-4, -1e9},
        {6378137.0, 30.0, 45.0, 2e-3, 1e9},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "a " << c.a << ", origin at " << c.lat0 << ", k0 " << c.k0 << ", FN " << c.FN);
        auto f = std::make_unique<CRSFixture>(9809, "Oblique Stereographic", c.a, c.invF);
        f->Degrees(8801, c.lat0).Degrees(8802, 10.0).Unity(8805, c.k0).Metres(8806, 744865.652).Metres(8807, c.FN);
        auto p = Make(*f);
        ASSERT_NE(p, nullptr);
        int poles = 0;
        for (const double pole : {90.0, -90.0}) {
            double E = 0, N = 0, phi = 0, lambda = 0;
            if (!p->GeographicToGrid(pole * Deg, 0.0, &E, &N))
                continue; // the origin's antipode
            ++poles;
            ASSERT_TRUE(p->TryInverse(E, N, &phi, &lambda)) << pole;
            EXPECT_NEAR(phi, pole * Deg, 4.0 * DBL_EPSILON) << pole;
        }
        EXPECT_GT(poles, 0);
    }
}
