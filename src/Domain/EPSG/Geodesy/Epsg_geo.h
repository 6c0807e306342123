// Geodetic computations on one ellipsoid: geographic <-> geocentric conversion (EPSG method 9602),
// the direct and inverse geodesic problems (on GeographicLib) and the fixed coefficients of one degree-4 reversible polynomial (method 9651).
//
// Units throughout: angles in radians, lengths in metres, azimuths in radians clockwise from north.
// Geographic longitudes are counted from the datum's prime meridian; the geocentric X axis lies in
// the plane of the Greenwich meridian.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Domain::EPSG {

class CoordRefSys;
class Datum;
class Ellipsoid;
class CoordOpParmVal;

// CRS layer: checks the CRS, its datum, ellipsoid and prime meridian and computes the ellipsoid's
// constants; a failed check writes one lower-case phrase into `error` and returns false. On
// success `error` is left as it was and the datum layer's result is returned.
bool GeographicToGeocentric(CoordRefSys *crs, double latitude, double longitude, double height,
                            double *X, double *Y, double *Z, std::string &error);
bool GeocentricToGeographic(CoordRefSys *crs, double X, double Y, double Z, double *latitude,
                            double *longitude, double *height, std::string &error);

// Datum layer: false without a text when the datum, its ellipsoid, its prime meridian or the
// prime meridian's unit is missing. Reads the ellipsoid's derived constants as they stand: the
// caller makes sure Ellipsoid::ComputeConstants has succeeded.
bool DatumGeographicToGeocentric(Datum *datum, double latitude, double longitude, double height,
                                 double *X, double *Y, double *Z);
bool DatumGeocentricToGeographic(Datum *datum, double X, double Y, double Z, double *latitude,
                                 double *longitude, double *height);

// The datum layer's conversions for many points of one datum: the datum is read and checked once
// (Read, false under the conditions above), and each point costs only the arithmetic. The values
// are those the datum holds when it is read.
struct DatumFrame {
    double a = 0.0, f = 0.0, e2 = 0.0;    // semi-major axis (m), flattening, eccentricity squared
    double greenwichLongitude = 0.0;       // of the prime meridian, radians
    bool Read(const Datum *datum);
    // False when the arithmetic fails (X_EMathError): an ellipsoid without usable axes.
    bool ToGeocentric(double latitude, double longitude, double height, double *X, double *Y, double *Z) const;
    bool ToGeographic(double X, double Y, double Z, double *latitude, double *longitude, double *height) const;
};

// The CRS layer's conversions for many points of one CRS: the checks run once, when the object is
// made, and each point then gives what the CRS-layer function would (false, with the check's text
// in `error` where one failed).
class CRSFrame {
public:
    explicit CRSFrame(CoordRefSys *crs);
    bool ToGeocentric(double latitude, double longitude, double height, double *X, double *Y, double *Z,
                      std::string &error) const;
    bool ToGeographic(double X, double Y, double Z, double *latitude, double *longitude, double *height,
                      std::string &error) const;

private:
    bool Usable(std::string &error) const;

    DatumFrame m_frame;
    bool m_read = false;
    std::string m_checkError; // the failed check's text; empty when the checks passed
};

// The Greenwich longitude (radians) of the datum's prime meridian; false when the datum, its prime
// meridian or the meridian's unit is missing, or the meridian is no angle within -180..180 degrees.
bool DatumPrimeMeridian(const Datum *datum, double *greenwichLongitude);

// Direct problem: from point 1, a distance (m) along the azimuth at point 1, to point 2 and the
// back azimuth at point 2 (pointing to point 1, in (0, 2*pi]). The longitude of point 2 lies in
// -pi..pi. False when the ellipsoid's constants cannot be computed or the point, distance or
// azimuth is not finite or the latitude lies beyond a pole.
bool GeodesicDirect(Ellipsoid *ellipsoid, double latitude1, double longitude1, double distance,
                    double azimuth1, double *latitude2, double *longitude2, double *backAzimuth);

// Inverse problem: distance (m), azimuth from 1 to 2 in (-pi, pi] and back azimuth in (0, 2*pi].
// Every pair of points has an answer, antipodal ones included (for exactly antipodal points one
// of the shortest geodesics). False when the constants cannot be computed or a point is not
// finite or beyond a pole.
bool GeodesicInverse(Ellipsoid *ellipsoid, double latitude1, double longitude1, double latitude2,
                     double longitude2, double *distance, double *azimuth12, double *backAzimuth);

// Appends 30 new parameter values (codes 8623 ... 8653, unit 9203 "coefficient") holding the
// coefficients of one reversible polynomial of degree 4, negated when `negate` is true.
void MakePoly4ParameterValues(std::vector<std::unique_ptr<CoordOpParmVal>> &values, bool negate);

// The same computations on plain ellipsoid constants, without entities: used by the entity-level
// functions above and by the projections' line-scale rule. `a` semi-major axis (m), `f` flattening,
// `e2` first eccentricity squared, `b` semi-minor axis (m), `ep2` second eccentricity squared.
namespace Geodesy {

void GeographicToGeocentric(double a, double e2, double latitude, double longitude, double height,
                            double *X, double *Y, double *Z);
// Exact for every finite point (see Epsg_geo.cpp); `f` flattening. May raise X_EMathError for an
// ellipsoid without usable axes.
void GeocentricToGeographic(double a, double f, double X, double Y, double Z, double *latitude,
                            double *longitude, double *height);

// These two may raise X_EMathError; the entity-level functions turn that into false.
bool Direct(double a, double f, double latitude1, double longitude1, double distance,
            double azimuth1, double *latitude2, double *longitude2, double *backAzimuth);
bool Inverse(double a, double f, double latitude1, double longitude1, double latitude2,
             double longitude2, double *distance, double *azimuth12, double *backAzimuth);

// One row of the degree-4 polynomial coefficients: EPSG parameter code and value.
struct Poly4Coefficient {
    int code;
    double value;
};
constexpr int Poly4CoefficientCount = 30;
extern const Poly4Coefficient Poly4Coefficients[Poly4CoefficientCount];

} // namespace Geodesy

} // namespace Domain::EPSG
