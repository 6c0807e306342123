// Geographic/geocentric conversion (EPSG 9602).
#include "Domain/EPSG/Transformations/GeogGeocen_CoordinateTransformation.h"

#include "Domain/EPSG/Entities/CoordOp.h"
#include "Domain/EPSG/Entities/Datum.h"
#include "Domain/EPSG/Geodesy/Epsg_geo.h"

namespace Domain::EPSG {

GeogGeocen_CoordinateTransformation::GeogGeocen_CoordinateTransformation(CoordOp *operation,
                                                                         bool reverse)
    : CoordinateTransformation(operation, reverse)
{
    m_requiredParameterCount = 0;
}

void GeogGeocen_CoordinateTransformation::ReadParameters()
{
    const Datum *datum = m_reverse ? m_targetDatum : m_sourceDatum;
    if (datum == nullptr || datum->ellipsoid == nullptr)
        SetError(m_operation->name +
                 "\n\nNo ellipsoid: the conversion names no source and target CRS, and none were given");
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
