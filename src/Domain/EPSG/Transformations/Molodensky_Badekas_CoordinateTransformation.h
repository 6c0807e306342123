// Molodensky-Badekas ten-parameter transformation in geocentric space (EPSG Guidance Note 7-2,
// section 4.4.4): the seven Helmert parameters applied about an evaluation point P instead of the
// geocentre, which decorrelates the translations from the rotations for a local network.
//   coordinate frame: 1034 (geocentric), 1039 (geog3D), 9636 (geog2D)
//   position vector:  1061 (geocentric), 1062 (geog3D), 1063 (geog2D)
//
// Forward: V' = (1 + ds) R (V - P) + P + T. Reverse is the exact inverse,
// V = P + Q (V' - P - T) with Q = R^-1 / (1 + ds), so the parameters keep their signs in
// reverse (this class turns the sign reversal of the parameter loading off).
#pragma once

#include "Domain/EPSG/Transformations/CartesianCoordinateTransformation.h"

namespace Domain::EPSG {

class Molodensky_Badekas_CoordinateTransformation : public CartesianCoordinateTransformation {
public:
    Molodensky_Badekas_CoordinateTransformation(CoordOp *operation, bool reverse);
    void ReadParameters() override;
    void TransformGeocentric(double &X, double &Y, double &Z) const override;

private:
    double m_T[3] = {};    // translations, metres
    double m_R[3][3] = {}; // linearised rotation matrix
    double m_Q[3][3] = {}; // R^-1 / (1 + ds), for the reverse
    double m_P[3] = {};    // evaluation point, geocentric metres
    double m_scaleDifference = 0.0;
};

} // namespace Domain::EPSG
