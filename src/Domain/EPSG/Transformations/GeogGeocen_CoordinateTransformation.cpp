// Geographic/geocentric conversion (EPSG 9602).
#include "Domain/EPSG/Transformations/GeogGeocen_CoordinateTransformation.h"

#include "Domain/EPSG/Geodesy/Epsg_geo.h"

namespace Domain::EPSG {

GeogGeocen_CoordinateTransformation::GeogGeocen_CoordinateTransformation(CoordOp *operation,
                                                                         bool reverse)
    : CoordinateTransformation(operation, reverse)
{
    m_requiredParameterCount = 0;
}

bool GeogGeocen_CoordinateTransformation::Transform(double &lat, double &lon, double &h,
                                                    double &X, double &Y, double &Z)
{
    // The datum the point comes from forwards and goes to in reverse: in both cases that of the
    // operation's source CRS, since the base swapped the CRSs for reverse.
    if (!m_reverse)
        return DatumGeographicToGeocentric(m_sourceDatum, lat, lon, h, &X, &Y, &Z);
    return DatumGeocentricToGeographic(m_targetDatum, X, Y, Z, &lat, &lon, &h);
}

} // namespace Domain::EPSG
