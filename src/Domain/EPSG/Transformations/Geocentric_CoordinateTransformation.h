// Geocentric translations, EPSG methods 1031 (geocentric domain), 1035 (geog3D domain) and 9603
// (geog2D domain): X, Y, Z shifted by tx, ty, tz (EPSG Guidance Note 7-2, section 4.4.1).
// The reverse is the same shift with the translations negated.
#pragma once

#include "Domain/EPSG/Transformations/CartesianCoordinateTransformation.h"

namespace Domain::EPSG {

class Geocentric_CoordinateTransformation : public CartesianCoordinateTransformation {
public:
    Geocentric_CoordinateTransformation(CoordOp *operation, bool reverse);
    void ReadParameters() override;
    void TransformGeocentric(double &X, double &Y, double &Z) const override;

private:
    double m_tx = 0.0, m_ty = 0.0, m_tz = 0.0; // metres
};

} // namespace Domain::EPSG
