// Base class of the map projections: converts points of one projected CRS between geographic
// coordinates of its base geographic CRS (latitude and longitude in radians, relative to the base
// CRS's prime meridian) and grid coordinates (easting and northing in metres).
//
// A projection is made by CreateProjection (ProjectionFactory.h), which runs the constructor and
// SetUp; afterwards Forward and Inverse are pure functions of the object (they read only the
// constants computed in SetUp and allocate nothing). Math-library errors inside them (for example
// the logarithm of zero at a pole) raise X_EMathError; TryForward, TryInverse, GeographicToGrid,
// ForwardInCRSUnits and InverseFromCRSUnits turn that into a false result.
#pragma once

#include <cmath>
#include <map>
#include <string>

#include "Domain/EPSG/Entities/ParameterCodes.h"
#include "Utils/Angularutils.h"

namespace Domain::EPSG {

class CoordRefSys;
class Ellipsoid;

// The geodetic latitude from the conformal latitude chi by the closed series in the eccentricity
// (EPSG Guidance Note 7 part 2, the inverses of the conformal projections):
//     phi = chi + c2 sin 2chi + c4 sin 4chi + c6 sin 6chi + c8 sin 8chi,
// good to about 1e-13 rad on terrestrial ellipsoids; no iteration. Header-inline: the inverses
// call it per point.
struct ConformalLatitudeSeries {
    double c2 = 0.0, c4 = 0.0, c6 = 0.0, c8 = 0.0;

    // Coefficients for the first eccentricity squared e2 (powers of e: e4 = e2 squared, and so on).
    void Compute(double e2)
    {
        const double e4 = e2 * e2, e6 = e4 * e2, e8 = e4 * e4;
        c2 = e2 / 2.0 + 5.0 * e4 / 24.0 + e6 / 12.0 + 13.0 * e8 / 360.0;
        c4 = 7.0 * e4 / 48.0 + 29.0 * e6 / 240.0 + 811.0 * e8 / 11520.0;
        c6 = 7.0 * e6 / 120.0 + 81.0 * e8 / 1120.0;
        c8 = 4279.0 * e8 / 161280.0;
    }

    double Latitude(double chi) const
    {
        return chi + c2 * std::sin(2.0 * chi) + c4 * std::sin(4.0 * chi) + c6 * std::sin(6.0 * chi) +
               c8 * std::sin(8.0 * chi);
    }

    // phi - chi from the sine and cosine of chi: the series summed by Clenshaw's recurrence
    // b_k = c_k + 2 cos(2chi) b_(k+1) - b_(k+2), the sum being b_1 sin(2chi), in place of four sines.
    double Correction(double sinChi, double cosChi) const
    {
        const double s2 = 2.0 * sinChi * cosChi, y = 2.0 * (cosChi - sinChi) * (cosChi + sinChi);
        const double b3 = c6 + y * c8;
        const double b2 = c4 + y * b3 - c8;
        const double b1 = c2 + y * b2 - b3;
        return b1 * s2;
    }

    // The latitude from chi with its sine and cosine.
    double Latitude(double chi, double sinChi, double cosChi) const { return chi + Correction(sinChi, cosChi); }

    // The latitude whose conformal latitude is chi = pi/2 - 2 atan(t), for t >= 0 (the inverses
    // of the conformal projections): sin(chi) = (1 - t^2) / (1 + t^2) and cos(chi) = 2t / (1 + t^2)
    // follow without further library calls.
    double LatitudeFromT(double t) const
    {
        const double chi = 1.5707963267948966 - 2.0 * std::atan(t);
        if (!(t < 1e100))
            return Latitude(chi);
        const double t2 = t * t, d = 1.0 / (1.0 + t2);
        return Latitude(chi, (1.0 - t2) * d, 2.0 * t * d);
    }
};

// The geodetic latitude from the conformal latitude chi by its series in the third flattening
// n = f / (2 - f) to n^6, summed by Clenshaw's recurrence:
//     phi = chi + d1 sin 2chi + ... + d6 sin 12chi.
// The first term left out is of order n^7: below 1e-19 rad on every terrestrial ellipsoid, so the
// series is exact to rounding where |n| <= 0.004 (flattenings up to about 1/125; `exact`); beyond
// that the inverses that use it iterate instead.
struct ConformalLatitudeSeriesN {
    double d[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    bool exact = false;

    // Coefficients for the inverse flattening (0 for a sphere).
    void Compute(double inverseFlattening)
    {
        const double f = inverseFlattening != 0.0 ? 1.0 / inverseFlattening : 0.0;
        const double n = f / (2.0 - f);
        const double n2 = n * n, n3 = n2 * n, n4 = n2 * n2, n5 = n4 * n, n6 = n3 * n3;
        exact = std::fabs(n) <= 0.004;
        d[0] = 2.0 * n - 2.0 * n2 / 3.0 - 2.0 * n3 + 116.0 * n4 / 45.0 + 26.0 * n5 / 45.0 - 2854.0 * n6 / 675.0;
        d[1] = 7.0 * n2 / 3.0 - 8.0 * n3 / 5.0 - 227.0 * n4 / 45.0 + 2704.0 * n5 / 315.0 + 2323.0 * n6 / 945.0;
        d[2] = 56.0 * n3 / 15.0 - 136.0 * n4 / 35.0 - 1262.0 * n5 / 105.0 + 73814.0 * n6 / 2835.0;
        d[3] = 4279.0 * n4 / 630.0 - 332.0 * n5 / 35.0 - 399572.0 * n6 / 14175.0;
        d[4] = 4174.0 * n5 / 315.0 - 144838.0 * n6 / 6237.0;
        d[5] = 601676.0 * n6 / 22275.0;
    }

    // From chi with its sine and cosine.
    double Latitude(double chi, double sinChi, double cosChi) const
    {
        const double s2 = 2.0 * sinChi * cosChi, y = 2.0 * (cosChi - sinChi) * (cosChi + sinChi);
        double b1 = 0.0, b2 = 0.0;
        for (int k = 5; k >= 0; --k) {
            const double b = d[k] + y * b1 - b2;
            b2 = b1;
            b1 = b;
        }
        return chi + b1 * s2;
    }
};

// The meridian arc from the equator to latitude phi by the series in e^2 to the sixth power of e
// (EPSG Guidance Note 7 part 2; Snyder, USGS Professional Paper 1395, 3-21):
//     M(phi) = a (c0 phi - c2 sin 2phi + c4 sin 4phi - c6 sin 6phi).
struct MeridianArcSeries {
    double c0 = 0.0, c2 = 0.0, c4 = 0.0, c6 = 0.0;

    // Coefficients for the first eccentricity squared e2 (e4 and e6 are powers of e2).
    void Compute(double e2)
    {
        const double e4 = e2 * e2, e6 = e4 * e2;
        c0 = 1.0 - e2 / 4.0 - 3.0 * e4 / 64.0 - 5.0 * e6 / 256.0;
        c2 = 3.0 * e2 / 8.0 + 3.0 * e4 / 32.0 + 45.0 * e6 / 1024.0;
        c4 = 15.0 * e4 / 256.0 + 45.0 * e6 / 1024.0;
        c6 = 35.0 * e6 / 3072.0;
    }

    // M(phi) in the unit of a.
    double Arc(double a, double phi) const
    {
        return a * (c0 * phi - c2 * std::sin(2.0 * phi) + c4 * std::sin(4.0 * phi) - c6 * std::sin(6.0 * phi));
    }

    // The same from phi with its sine and cosine, the sines of the multiple angles by Clenshaw's
    // recurrence on sin(2phi) and cos(2phi).
    double Arc(double a, double phi, double sinPhi, double cosPhi) const
    {
        const double s2 = 2.0 * sinPhi * cosPhi, y = 2.0 * (cosPhi - sinPhi) * (cosPhi + sinPhi);
        const double b2 = c4 - y * c6;
        const double b1 = -c2 + y * b2 + c6;
        return a * (c0 * phi + b1 * s2);
    }
};

class Projection {
public:
    // Parameter values of the conversion in base units (metre, radian, unity), keyed by code.
    using ParameterMap = std::map<PC, double>;

    // Variants of the methods that come in several forms.
    enum Variant : int { NoVariant = 0, VariantA = 1, VariantB = 2, VariantC = 3, VariantSP1 = 4, VariantSP2 = 5 };

    // Stores the CRS (not owned; it must outlive the projection) and checks that the chain
    // CRS -> conversion -> method, base geographic CRS -> datum -> ellipsoid and prime meridian is
    // complete. A gap sets the error; the constructor never throws.
    explicit Projection(CoordRefSys *crs);
    Projection(const Projection &) = delete;
    Projection &operator=(const Projection &) = delete;

    // Virtual operations, in their historical slot order.
    virtual ~Projection();
    virtual std::string GetName() const = 0;
    // Copies the class's parameters out of the parameter map into its fields.
    virtual void ReadParameters() = 0;
    // Computes the ellipsoid- and parameter-dependent constants.
    virtual void ComputeConstants() = 0;
    // Geographic (radians) to grid (metres). Convergence (radians) and point scale are written only
    // when scaleFlag is true.
    //
    // Convergence, in every class: the angle from grid north to true north (the meridian's
    // northward direction on the grid), clockwise positive. It is positive (shown with E) where
    // true north lies east of grid north: on Transverse Mercator, conic and polar grids west of
    // the central meridian in the northern hemisphere and east of it in the southern. A true
    // azimuth plus the convergence is the grid bearing (before the arc-to-chord correction). This
    // is the meridian convergence of most references with the opposite sign (they measure from
    // true north to grid north).
    virtual bool Forward(double latitude, double longitude, double *easting, double *northing, bool scaleFlag,
                         double *convergence, double *pointScale) const = 0;
    // Grid (metres) to geographic (radians).
    virtual bool Inverse(double easting, double northing, double *latitude, double *longitude) const = 0;
    // Convergence (radians) and point scale factor at a grid point (metres). A projection that
    // does not compute them (Cassini-Soldner) writes NotComputedDouble into both.
    virtual void PointScaleAndConvergence(double easting, double northing, double *convergence,
                                          double *pointScale) const = 0;
    // Scale factor of the line between two grid points (metres); NotComputedDouble when the
    // projection does not compute it or a point cannot be inverted, never a made-up ratio.
    virtual double LineScaleFactor(double easting1, double northing1, double easting2, double northing2) const = 0;
    // Latitude of the natural (or false) origin, radians.
    virtual double OriginLatitude() const = 0;
    // Longitude of the natural origin, central meridian or false origin, radians.
    virtual double OriginLongitude() const = 0;

    // Computes the ellipsoid constants, loads the parameters and computes the class constants.
    // Called by the factory once the constructor left no error.
    void SetUp();
    // Count check, parameter map in base units, then ReadParameters.
    void LoadParameters();

    // Guarded Forward with the scale flag false: grid coordinates only, for callers that do not
    // use convergence and point scale. False as for TryForward.
    bool GeographicToGrid(double latitude, double longitude, double *easting, double *northing) const;
    // Forward with the scale flag true; false when the computation raised a math error, when the
    // point is not finite or beyond a pole, or when the grid coordinates are not finite (outputs
    // then untouched). Convergence or scale that cannot be computed come back as NotComputedDouble.
    bool TryForward(double latitude, double longitude, double *easting, double *northing, double *convergence,
                    double *pointScale) const;
    // Guarded Forward; easting and northing in the unit of the CRS's first axis.
    bool ForwardInCRSUnits(double latitude, double longitude, double *easting, double *northing,
                           double *convergence, double *pointScale) const;
    // Inverse; false when the computation raised a math error, the input or the result is not
    // finite, or the latitude lies beyond a pole (outputs then untouched). The longitude comes
    // back in -pi..pi.
    bool TryInverse(double easting, double northing, double *latitude, double *longitude) const;
    // Easting and northing in the unit of the CRS's first axis, then guarded Inverse.
    bool InverseFromCRSUnits(double easting, double northing, double *latitude, double *longitude) const;

    void SetError(const std::string &text);
    bool HasError() const { return m_Error; }
    const std::string &GetErrorText() const { return m_ErrorText; }

    // "A", "B", "C", "SP1", "SP2" for variants 1 to 5, else the empty text.
    static std::string VariantSuffix(int variant);

    CoordRefSys *GetCRS() const { return m_CRS; }
    Ellipsoid *GetEllipsoid() const { return m_Ellipsoid; }
    int GetVariant() const { return m_Variant; }
    int GetMethodCode() const { return m_MethodCode; }
    int GetRequiredParameterCount() const { return m_RequiredParameterCount; }
    const ParameterMap &GetParameters() const { return m_Parameters; }

protected:
    // Insert-on-missing lookup: an absent code yields 0.0 (and is added with 0.0).
    double Parameter(PC code) { return m_Parameters[code]; }

    // Brings a longitude or a longitude difference into -pi..pi (any number of turns), as the
    // formulas of every method expect it; a value already in range is returned unchanged.
    static double ReduceLongitude(double lambda) { return ::ReduceLongitude(lambda); }

    // Forward with the given scale flag, guarded as TryForward describes; the outputs are written
    // only on success (convergence and point scale as Forward leaves them).
    bool GuardedForward(double latitude, double longitude, double *easting, double *northing, bool scaleFlag,
                        double *convergence, double *pointScale) const;

    // Shared rules of the projection classes (see the class comments for which one each uses).
    // Inverse, then forward of the point found, delivering convergence and point scale; both are
    // NotComputedDouble when the grid point has no geographic position.
    void InverseThenForwardPointScale(double easting, double northing, double *convergence,
                                      double *pointScale) const;
    // Point scale factors at both ends of a line (k1, k2) and at its grid midpoint (km), each from
    // the class's own PointScaleAndConvergence (the convergence is dropped).
    void LinePointScales(double easting1, double northing1, double easting2, double northing2, double *k1,
                         double *km, double *k2) const;
    // Simpson's rule over the point scale at both ends and the midpoint.
    double SimpsonLineScaleFactor(double easting1, double northing1, double easting2, double northing2) const;
    // Grid distance over the ellipsoidal (geodesic) distance between the two points.
    double GeodesicLineScaleFactor(double easting1, double northing1, double easting2, double northing2) const;
    // For inverses whose formulas lose their precision somewhere (next to a pole) or can settle
    // on a position of another grid point: from (phi, lambda), Newton steps on the forward until
    // it gives (easting, northing) back within 0.1 mm (and what a unit in the last place of the
    // position moves the grid there); false where they do not get there, the grid point having
    // no position these formulas can give.
    bool SettleOnGridPoint(double easting, double northing, double *phi, double *lambda) const;

    static constexpr double Pi = 3.141592653589793;
    static constexpr double TwoPi = 2.0 * Pi;
    static constexpr double HalfPi = Pi / 2.0;
    // How far beyond a pole an inverse may land by rounding alone (about 0.6 mm).
    static constexpr double PoleRoundingTolerance = 1e-10;
    // How near a pole a latitude is the pole itself: 90 degrees, through the unit factors of the
    // dataset (pi to 15 digits), lands within 2e-15 rad of pi/2, 1e-8 mm on the ground.
    static constexpr double PoleInputTolerance = 1e-14;

    CoordRefSys *m_CRS = nullptr;
    int m_RequiredParameterCount = 0;
    ParameterMap m_Parameters;
    Ellipsoid *m_Ellipsoid = nullptr;
    int m_Variant = NoVariant;
    int m_MethodCode = 0;
    bool m_Error = false;
    std::string m_ErrorText;

    // Constants of the ellipsoid in metres, copied in SetUp so that the formulas read plain
    // doubles: semi-major axis a, eccentricity e, e squared, second eccentricity squared e'^2,
    // inverse flattening (0 for a sphere) and e1 = (1 - sqrt(1 - e^2)) / (1 + sqrt(1 - e^2)).
    double m_a = 0.0;
    double m_e = 0.0;
    double m_e2 = 0.0;
    double m_ep2 = 0.0;
    double m_invF = 0.0;
    double m_e1 = 0.0;
};

} // namespace Domain::EPSG
