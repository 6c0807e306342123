// Geographic -> geocentric -> method -> geographic, for the geocentric-space transformations.
#include "Domain/EPSG/Transformations/CartesianCoordinateTransformation.h"

#include "Domain/EPSG/Entities/CoordRefSys.h"

namespace Domain::EPSG {

const CartesianCoordinateTransformation::Side &CartesianCoordinateTransformation::Read(Side &side,
                                                                                     const Datum *datum) const
{
    if (side.datumsSet != m_datumsSet) {
        side.datumsSet = m_datumsSet;
        side.usable = datum != nullptr && side.frame.Read(datum);
    }
    return side;
}

bool CartesianCoordinateTransformation::Transform(double &lat, double &lon, double &h, double &X,
                                                  double &Y, double &Z)
{
    const bool sourceGeocentric = m_sourceCRS != nullptr && m_sourceCRS->IsGeocentric();
    const bool targetGeocentric = m_targetCRS != nullptr && m_targetCRS->IsGeocentric();
    // Work on copies so that a failed conversion leaves the caller's point as it was: a datum
    // that cannot convert must give a failed point, never a point moved from stale X, Y, Z.
    double x = X, y = Y, z = Z;
    if (!sourceGeocentric) {
        const Side &source = Read(m_source, m_sourceDatum);
        if (!source.usable || !source.frame.ToGeocentric(lat, lon, h, &x, &y, &z))
            return false;
    }
    TransformGeocentric(x, y, z);
    if (!targetGeocentric) {
        const Side &target = Read(m_target, m_targetDatum);
        double phi = 0.0, lambda = 0.0, height = 0.0;
        if (!target.usable || !target.frame.ToGeographic(x, y, z, &phi, &lambda, &height))
            return false;
        lat = phi;
        lon = lambda;
        h = height;
    }
    X = x;
    Y = y;
    Z = z;
    return true;
}

} // namespace Domain::EPSG
