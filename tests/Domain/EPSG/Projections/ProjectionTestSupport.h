// In-memory projected CRSs for the projection tests: the chain of entities that the projection
// factory walks (projected CRS -> conversion -> method and parameter values; base geographic CRS
// -> datum -> ellipsoid and prime meridian; coordinate system -> first axis -> unit), owned by one
// object so that a test can break any link it wants to; and the helpers the projection tests
// share (the factory call, round trips over an area).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Domain/EPSG/Entities/CoordAxis.h"
#include "Domain/EPSG/Entities/CoordOp.h"
#include "Domain/EPSG/Entities/CoordOpMethod.h"
#include "Domain/EPSG/Entities/CoordOpParmVal.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Entities/CoordSys.h"
#include "Domain/EPSG/Entities/Datum.h"
#include "Domain/EPSG/Entities/Ellipsoid.h"
#include "Domain/EPSG/Entities/PrimeMeridian.h"
#include "Domain/EPSG/Projections/Projection.h"
#include "Domain/EPSG/Projections/ProjectionFactory.h"
#include "Domain/EPSG/Entities/UOM.h"

namespace ProjectionTest {

inline constexpr double Deg = 3.141592653589793 / 180.0;
inline constexpr double ArcSec = Deg / 3600.0;
// Forward then inverse gives the point back to this (about 0.1 mm on the ground).
inline constexpr double RoundTripTolerance = 1e-9 * Deg;

// Degrees, minutes and seconds to radians (the sign applies to the whole angle).
inline double DMS(double d, double m = 0.0, double s = 0.0)
{
    const double sign = d < 0.0 ? -1.0 : 1.0;
    return sign * (std::fabs(d) + m / 60.0 + s / 3600.0) * Deg;
}

// The units the fixtures use, with the EPSG factors b / c to the base unit.
struct Units {
    Domain::EPSG::UOM metre{9001, "metre", 0, 9001, 1.0, 1.0};
    Domain::EPSG::UOM usFoot{9003, "US survey foot", 0, 9001, 12.0, 39.37};
    Domain::EPSG::UOM clarkeFoot{9005, "Clarke's foot", 0, 9001, 0.3047972654, 1.0};
    Domain::EPSG::UOM clarkeLink{9039, "Clarke's link", 0, 9001, 0.201166195164, 1.0};
    Domain::EPSG::UOM radian{9101, "radian", 1, 9101, 1.0, 1.0};
    Domain::EPSG::UOM degree{9102, "degree", 1, 9101, 3.14159265358979, 180.0};
    Domain::EPSG::UOM grad{9105, "grad", 1, 9101, 3.14159265358979, 200.0};
    Domain::EPSG::UOM dms{9110, "sexagesimal DMS", 1, 9101, 0.0, 0.0};
    Domain::EPSG::UOM unity{9201, "unity", 2, 9201, 1.0, 1.0};

    Units()
    {
        for (Domain::EPSG::UOM *u : {&metre, &radian, &unity})
            u->SetTargetUOM(u);
        for (Domain::EPSG::UOM *u : {&usFoot, &clarkeFoot, &clarkeLink})
            u->SetTargetUOM(&metre);
        for (Domain::EPSG::UOM *u : {&degree, &grad, &dms})
            u->SetTargetUOM(&radian);
    }
};

// One projected CRS with everything it references.
class CRSFixture {
public:
    // An ellipsoid in metres given by a and 1/f (1/f = 0: a sphere).
    CRSFixture(int methodCode, const std::string &methodName, double a, double invF)
    {
        ellipsoid.code = 7000;
        ellipsoid.name = "test ellipsoid";
        ellipsoid.semiMajorAxis = a;
        ellipsoid.inverseFlattening = invF;
        if (invF == 0.0)
            ellipsoid.semiMinorAxis = a;
        ellipsoid.shape = invF != 0.0;
        ellipsoid.uomCode = 9001;
        ellipsoid.uom = &units.metre;

        primeMeridian.code = 8901;
        primeMeridian.name = "Greenwich";
        primeMeridian.uomCode = 9102;
        primeMeridian.uom = &units.degree;

        datum.code = 6000;
        datum.name = "test datum";
        datum.ellipsoid = &ellipsoid;
        datum.primeMeridian = &primeMeridian;

        baseCRS.code = 4000;
        baseCRS.name = "test geographic CRS";
        baseCRS.kind = 3; // geographic 2D
        baseCRS.datum = &datum;

        method.code = methodCode;
        method.name = methodName;

        conversion.code = 19000;
        conversion.name = "test conversion";
        conversion.methodCode = methodCode;
        conversion.method = &method;

        axis.code = 1;
        axis.order = 1;
        axis.uomCode = 9001;
        axis.uom = &units.metre;
        coordSys.code = 4400;
        coordSys.name = "Cartesian 2D CS";
        coordSys.dimension = 2;
        coordSys.axis1 = &axis;

        crs.code = 32000;
        crs.name = "test projected CRS";
        crs.kind = 6; // projected
        crs.baseCRS = &baseCRS;
        crs.projection = &conversion;
        crs.coordSys = &coordSys;
    }
    CRSFixture(const CRSFixture &) = delete;
    CRSFixture &operator=(const CRSFixture &) = delete;

    // Adds a parameter value; unit null means a value without unit.
    CRSFixture &Add(int code, double value, Domain::EPSG::UOM *unit)
    {
        auto v = std::make_unique<Domain::EPSG::CoordOpParmVal>();
        v->parameterCode = code;
        v->operationCode = conversion.code;
        v->methodCode = method.code;
        v->value = value;
        v->uom = unit;
        v->uomCode = unit != nullptr ? unit->GetCode() : 0;
        conversion.parameterValues.push_back(v.get());
        values.push_back(std::move(v));
        return *this;
    }
    CRSFixture &Degrees(int code, double value) { return Add(code, value, &units.degree); }
    CRSFixture &Metres(int code, double value) { return Add(code, value, &units.metre); }
    CRSFixture &Unity(int code, double value) { return Add(code, value, &units.unity); }

    // The value of parameter `code` (a failed test where the fixture has none).
    Domain::EPSG::CoordOpParmVal &Value(int code)
    {
        for (Domain::EPSG::CoordOpParmVal *value : conversion.parameterValues)
            if (value->parameterCode == code)
                return *value;
        throw std::logic_error("no parameter " + std::to_string(code));
    }

    // Sets the unit of the grid axes (the first axis's unit serves both coordinates).
    void SetAxisUnit(Domain::EPSG::UOM *unit)
    {
        axis.uom = unit;
        axis.uomCode = unit != nullptr ? unit->GetCode() : 0;
    }

    Units units;
    Domain::EPSG::Ellipsoid ellipsoid;
    Domain::EPSG::PrimeMeridian primeMeridian;
    Domain::EPSG::Datum datum;
    Domain::EPSG::CoordRefSys baseCRS;
    Domain::EPSG::CoordOpMethod method;
    Domain::EPSG::CoordOp conversion;
    Domain::EPSG::CoordAxis axis;
    Domain::EPSG::CoordSys coordSys;
    Domain::EPSG::CoordRefSys crs;
    std::vector<std::unique_ptr<Domain::EPSG::CoordOpParmVal>> values;
};

using Fixture = std::unique_ptr<CRSFixture>;

// Built through the factory, as the rest of the program builds it; null (and a failed
// expectation showing the factory's error) when the fixture does not make a projection.
inline std::unique_ptr<Domain::EPSG::Projection> Make(CRSFixture &f)
{
    std::string error;
    std::unique_ptr<Domain::EPSG::Projection> p(Domain::EPSG::CreateProjection(&f.crs, error));
    EXPECT_NE(p, nullptr) << error;
    return p;
}
inline std::unique_ptr<Domain::EPSG::Projection> Make(const Fixture &f)
{
    return Make(*f);
}

// Forward then inverse over a grid of points (degrees) gives every point back.
inline void ExpectRoundTrips(const Domain::EPSG::Projection &p, double phiFrom, double phiTo,
                             double lambdaFrom, double lambdaTo, int steps = 8)
{
    for (int i = 0; i <= steps; ++i)
        for (int j = 0; j <= steps; ++j) {
            const double phi = (phiFrom + (phiTo - phiFrom) * i / steps) * Deg;
            const double lambda = (lambdaFrom + (lambdaTo - lambdaFrom) * j / steps) * Deg;
            SCOPED_TRACE(testing::Message() << "phi " << phi / Deg << " lambda " << lambda / Deg);
            double E, N, convergence, k, phiBack, lambdaBack;
            ASSERT_TRUE(p.TryForward(phi, lambda, &E, &N, &convergence, &k));
            ASSERT_TRUE(p.TryInverse(E, N, &phiBack, &lambdaBack));
            EXPECT_NEAR(phiBack, phi, RoundTripTolerance);
            EXPECT_NEAR(lambdaBack, lambda, RoundTripTolerance);
        }
}

// The natural origin maps onto the false origin exactly.
inline void ExpectOriginOnFalseOrigin(const Domain::EPSG::Projection &p, double FE, double FN)
{
    double E = FE + 1.0, N = FN + 1.0, convergence = 0, k = 0;
    ASSERT_TRUE(p.TryForward(p.OriginLatitude(), p.OriginLongitude(), &E, &N, &convergence, &k));
    EXPECT_EQ(E, FE);
    EXPECT_EQ(N, FN);
}

// A point with the grid coordinates kept for it from the closed forms evaluated with more digits.
struct KeptPoint {
    double latitude, longitude; // degrees
    double E, N;                // metres
};

// The point projects within `tolerance` (metres) of its kept grid coordinates, and those invert
// to the point (within `degrees`, the longitude as a distance along the parallel, any at a
// pole), whose forward gives them back within 1 mm.
inline void ExpectKeptGridPoint(const Domain::EPSG::Projection &p, const KeptPoint &point, double tolerance,
                                double degrees = 1e-9)
{
    const double latitude = point.latitude, longitude = point.longitude, E = point.E, N = point.N;
    SCOPED_TRACE(testing::Message() << latitude << " " << longitude);
    double Ef = 0, Nf = 0, convergence = 0, k = 0;
    ASSERT_TRUE(p.TryForward(latitude * Deg, longitude * Deg, &Ef, &Nf, &convergence, &k));
    EXPECT_NEAR(Ef, E, tolerance);
    EXPECT_NEAR(Nf, N, tolerance);
    double lat = 0, lon = 0, Eb = 0, Nb = 0;
    ASSERT_TRUE(p.TryInverse(E, N, &lat, &lon));
    EXPECT_NEAR(lat, latitude * Deg, degrees * Deg);
    if (std::fabs(latitude) < 90.0) {
        EXPECT_NEAR(std::remainder(lon - longitude * Deg, 2.0 * 3.141592653589793), 0.0,
                    degrees * Deg / std::cos(latitude * Deg));
    }
    ASSERT_TRUE(p.TryForward(lat, lon, &Eb, &Nb, &convergence, &k));
    EXPECT_NEAR(Eb, E, 1e-3);
    EXPECT_NEAR(Nb, N, 1e-3);
}

// The projected CRSs of the worked examples of EPSG Guidance Note 7-2, and a few more grids.
// Parameter codes: 8801 latitude and 8802 longitude of natural origin, 8805 scale factor, 8806
// and 8807 false easting and northing, 8821/8822 latitude and longitude of false origin,
// 8823/8824 the standard parallels, 8826/8827 easting and northing at false origin, 8832
// latitude of standard parallel, 8833 longitude of origin.

// JAD69 / Jamaica National Grid (Lambert Conic Conformal 1SP), Clarke 1866.
inline Fixture JamaicaGrid()
{
    auto f = std::make_unique<CRSFixture>(9801, "Lambert Conic Conformal (1SP)", 6378206.400, 294.97870);
    f->Degrees(8801, 18.0).Degrees(8802, -77.0).Unity(8805, 1.0).Metres(8806, 250000.0).Metres(8807, 150000.0);
    return f;
}

// NAD27 / Texas South Central (Lambert Conic Conformal 2SP), Clarke 1866; angles in sexagesimal
// DMS and the false origin in US survey feet, as the EPSG dataset stores them.
inline Fixture TexasSouthCentral()
{
    auto f = std::make_unique<CRSFixture>(9802, "Lambert Conic Conformal (2SP)", 6378206.400, 294.97870);
    f->Add(8821, 27.50, &f->units.dms).Add(8822, -99.0, &f->units.dms).Add(8823, 28.23, &f->units.dms);
    f->Add(8824, 30.17, &f->units.dms).Add(8826, 2000000.0, &f->units.usFoot).Add(8827, 0.0, &f->units.usFoot);
    f->SetAxisUnit(&f->units.usFoot);
    return f;
}

// Batavia / NEIEZ (Mercator variant A), Bessel 1841.
inline Fixture Neiez()
{
    auto f = std::make_unique<CRSFixture>(9804, "Mercator (variant A)", 6377397.155, 299.1528128);
    f->Degrees(8801, 0.0).Degrees(8802, 110.0).Unity(8805, 0.997).Metres(8806, 3900000.0).Metres(8807, 900000.0);
    return f;
}

// Pulkovo 1942 / Caspian Sea Mercator (Mercator variant B), Krassowsky 1940.
inline Fixture CaspianSea()
{
    auto f = std::make_unique<CRSFixture>(9805, "Mercator (variant B)", 6378245.0, 298.3);
    f->Degrees(8823, 42.0).Degrees(8802, 51.0).Metres(8806, 0.0).Metres(8807, 0.0);
    return f;
}

// WGS 84 / World Mercator (Mercator variant A).
inline Fixture WorldMercator()
{
    auto f = std::make_unique<CRSFixture>(9804, "Mercator (variant A)", 6378137.0, 298.257223563);
    f->Degrees(8801, 0.0).Degrees(8802, 0.0).Unity(8805, 1.0).Metres(8806, 0.0).Metres(8807, 0.0);
    return f;
}

// Trinidad 1903 / Trinidad Grid (Cassini-Soldner), Clarke 1858 in Clarke's feet, false origin
// in Clarke's links.
inline Fixture TrinidadGrid()
{
    auto f = std::make_unique<CRSFixture>(9806, "Cassini-Soldner", 0.0, 0.0);
    f->ellipsoid.semiMajorAxis = 20926348.0;
    f->ellipsoid.semiMinorAxis = 20855233.0;
    f->ellipsoid.inverseFlattening = 0.0;
    f->ellipsoid.shape = true;
    f->ellipsoid.uomCode = 9005;
    f->ellipsoid.uom = &f->units.clarkeFoot;
    f->Add(8801, 10.2630, &f->units.dms).Add(8802, -61.20, &f->units.dms);
    f->Add(8806, 430000.0, &f->units.clarkeLink).Add(8807, 325000.0, &f->units.clarkeLink);
    f->SetAxisUnit(&f->units.clarkeLink);
    return f;
}

// OSGB 1936 / British National Grid (Transverse Mercator), Airy 1830.
inline Fixture BritishNationalGrid()
{
    auto f = std::make_unique<CRSFixture>(9807, "Transverse Mercator", 6377563.396, 299.3249646);
    f->Degrees(8801, 49.0).Degrees(8802, -2.0).Unity(8805, 0.9996012717).Metres(8806, 400000.0).Metres(8807, -100000.0);
    return f;
}

// WGS 84 / UTM zone 31N (Transverse Mercator).
inline Fixture Utm31N()
{
    auto f = std::make_unique<CRSFixture>(9807, "Transverse Mercator", 6378137.0, 298.257223563);
    f->Degrees(8801, 0.0).Degrees(8802, 3.0).Unity(8805, 0.9996).Metres(8806, 500000.0).Metres(8807, 0.0);
    return f;
}

// Hartebeesthoek94 / Lo29 (Transverse Mercator South Orientated), WGS 84.
inline Fixture Lo29()
{
    auto f = std::make_unique<CRSFixture>(9808, "Transverse Mercator (South Orientated)", 6378137.0, 298.257223563);
    f->Degrees(8801, 0.0).Degrees(8802, 29.0).Unity(8805, 1.0).Metres(8806, 0.0).Metres(8807, 0.0);
    return f;
}

// WGS 84 / UPS North (Polar Stereographic variant A).
inline Fixture UpsNorth()
{
    auto f = std::make_unique<CRSFixture>(9810, "Polar Stereographic (variant A)", 6378137.0, 298.257223563);
    f->Degrees(8801, 90.0).Degrees(8802, 0.0).Unity(8805, 0.994).Metres(8806, 2000000.0).Metres(8807, 2000000.0);
    return f;
}

// WGS 84 / UPS South (Polar Stereographic variant A).
inline Fixture UpsSouth()
{
    auto f = std::make_unique<CRSFixture>(9810, "Polar Stereographic (variant A)", 6378137.0, 298.257223563);
    f->Degrees(8801, -90.0).Degrees(8802, 0.0).Unity(8805, 0.994).Metres(8806, 2000000.0).Metres(8807, 2000000.0);
    return f;
}

// WGS 84 / Australian Antarctic Polar Stereographic (Polar Stereographic variant B).
inline Fixture AustralianAntarctic()
{
    auto f = std::make_unique<CRSFixture>(9829, "Polar Stereographic (variant B)", 6378137.0, 298.257223563);
    f->Degrees(8832, -71.0).Degrees(8833, 70.0).Metres(8806, 6000000.0).Metres(8807, 6000000.0);
    return f;
}

// Petrels 1972 / Terre Adelie Polar Stereographic (Polar Stereographic variant C), International 1924.
inline Fixture TerreAdelie()
{
    auto f = std::make_unique<CRSFixture>(9830, "Polar Stereographic (variant C)", 6378388.0, 297.0);
    f->Degrees(8832, -67.0).Degrees(8833, 140.0).Metres(8826, 300000.0).Metres(8827, 200000.0);
    return f;
}

// The oblique, polyconic and equal-area grids of the guidance note examples.

// Amersfoort / RD New, Bessel 1841.
inline Fixture RDNew()
{
    auto f = std::make_unique<CRSFixture>(9809, "Oblique Stereographic", 6377397.155, 299.15281);
    f->Add(8801, DMS(52, 9, 22.178) / Deg, &f->units.degree).Add(8802, DMS(5, 23, 15.500) / Deg, &f->units.degree);
    f->Unity(8805, 0.9999079).Metres(8806, 155000.00).Metres(8807, 463000.00);
    return f;
}

// Timbalai 1948 / RSO Borneo, Everest 1830 (1967 Definition), variant A or B.
inline Fixture RSOBorneo(bool variantB)
{
    auto f = std::make_unique<CRSFixture>(variantB ? 9815 : 9812,
                                          variantB ? "Hotine Oblique Mercator (variant B)"
                                                   : "Hotine Oblique Mercator (variant A)",
                                          6377298.556, 300.8017);
    f->Degrees(8811, 4.0).Degrees(8812, 115.0);
    f->Add(8813, DMS(53, 18, 56.9537) / Deg, &f->units.degree);
    f->Add(8814, DMS(53, 7, 48.3685) / Deg, &f->units.degree);
    f->Unity(8815, 0.99984);
    if (variantB)
        f->Metres(8816, 590476.87).Metres(8817, 442857.65);
    else
        f->Metres(8806, 0.0).Metres(8807, 0.0);
    return f;
}

// CH1903+ / LV95 (Hotine Oblique Mercator variant B with the azimuth at 90 degrees), Bessel
// 1841, angles in sexagesimal DMS as the EPSG dataset stores them. With the centre's easting and
// northing 600000 / 200000 it is CH1903 / LV03; a negative centre latitude mirrors it south.
inline Fixture SwissObliqueMercator(double Ec = 2600000.0, double Nc = 1200000.0, double centreLatitudeDMS = 46.570866)
{
    auto f = std::make_unique<CRSFixture>(9815, "Hotine Oblique Mercator (variant B)", 6377397.155, 299.1528128);
    f->Add(8811, centreLatitudeDMS, &f->units.dms).Add(8812, 7.26225, &f->units.dms);
    f->Add(8813, 90.0, &f->units.dms).Add(8814, 90.0, &f->units.dms);
    f->Unity(8815, 1.0).Metres(8816, Ec).Metres(8817, Nc);
    return f;
}

// American polyconic on Clarke 1866, origin 30 N 96 W.
inline Fixture PolyconicExample()
{
    auto f = std::make_unique<CRSFixture>(9818, "American Polyconic", 6378206.4, 294.9786982);
    f->Degrees(8801, 30.0).Degrees(8802, -96.0).Metres(8806, 0.0).Metres(8807, 0.0);
    return f;
}

// NAD83 / Great Lakes Albers style example, GRS 1980.
inline Fixture AlbersNorth()
{
    auto f = std::make_unique<CRSFixture>(9822, "Albers Equal Area", 6378137.0, 298.2572221);
    f->Add(8821, DMS(45, 34, 8.3172) / Deg, &f->units.degree);
    f->Add(8822, -DMS(84, 27, 21.4380) / Deg, &f->units.degree);
    f->Add(8823, DMS(42, 7, 21.9864) / Deg, &f->units.degree);
    f->Add(8824, DMS(49, 0, 54.6480) / Deg, &f->units.degree);
    f->Metres(8826, 1000000.0).Metres(8827, 1000000.0);
    return f;
}

// South American Albers style example, GRS 1967 Modified.
inline Fixture AlbersSouth()
{
    auto f = std::make_unique<CRSFixture>(9822, "Albers Equal Area", 6378160.0, 298.25);
    f->Degrees(8821, -32.0).Degrees(8822, -60.0).Degrees(8823, -5.0).Degrees(8824, -42.0);
    f->Metres(8826, 0.0).Metres(8827, 0.0);
    return f;
}

// ETRS89-extended / LAEA Europe, GRS 1980.
inline Fixture LaeaEurope()
{
    auto f = std::make_unique<CRSFixture>(9820, "Lambert Azimuthal Equal Area", 6378137.0, 298.2572221);
    f->Degrees(8801, 52.0).Degrees(8802, 10.0).Metres(8806, 4321000.0).Metres(8807, 3210000.0);
    return f;
}

// The New Zealand Map Grid example: International 1924, origin 41 S 173 E, no false origin.
inline Fixture NZMGExample()
{
    auto f = std::make_unique<CRSFixture>(9811, "New Zealand Map Grid", 6378388.0, 297.0);
    f->Degrees(8801, -41.0).Degrees(8802, 173.0).Metres(8806, 0.0).Metres(8807, 0.0);
    return f;
}

} // namespace ProjectionTest
