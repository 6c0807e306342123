// Seven-parameter Helmert transformation in geocentric space (EPSG Guidance Note 7-2, section
// 4.4.3): EPSG methods 1037 and 9606 "Position Vector transformation" and 1038 and 9607
// "Coordinate Frame rotation". The two conventions differ only in the sense of the rotations.
//
// Small-angle form: the rotation matrix is linearised (ones on the diagonal, the rotations in
// radians off it), as the EPSG defines these methods. The reverse is the exact inverse of that
// formula (not the approximate reversal by negated parameters, which misses by centimetres
// where translations are large), so a point taken there and back comes back.
#pragma once

#include "Domain/EPSG/Transformations/CartesianCoordinateTransformation.h"

namespace Domain::EPSG {

// Sense of the rotations of a Helmert transformation.
enum HelmertConvention : int {
    PositionVector = 0,  // rotations of the position vector
    CoordinateFrame = 1, // rotations of the coordinate frame: the opposite sign
};

// The seven-parameter formula, shared with the time-dependent form: s = +1 position vector,
// -1 coordinate frame; M = 1 + scale difference.
//   X' = M (X - s rz Y + s ry Z) + tx
//   Y' = M (s rz X + Y - s rx Z) + ty
//   Z' = M (-s ry X + s rx Y + Z) + tz
struct HelmertParameters {
    double tx = 0.0, ty = 0.0, tz = 0.0; // metres
    double rx = 0.0, ry = 0.0, rz = 0.0; // radians
    double ds = 0.0;                     // scale difference, unity (1 ppm = 0.000001)
};
void ApplyHelmert(const HelmertParameters &p, int convention, double &X, double &Y, double &Z);
// The exact inverse of ApplyHelmert: the point whose ApplyHelmert is (X, Y, Z).
void ApplyHelmertInverse(const HelmertParameters &p, int convention, double &X, double &Y, double &Z);

// The parameters of the seven values, in the order tx, ty, tz, rx, ry, rz, ds; and those of their
// rates of change in the time-dependent form.
inline constexpr PC HelmertParameterCodes[7] = {
    PC::XAxisTranslation, PC::YAxisTranslation, PC::ZAxisTranslation, PC::XAxisRotation,
    PC::YAxisRotation,    PC::ZAxisRotation,    PC::ScaleDifference};
inline constexpr PC HelmertRateCodes[7] = {
    PC::RateXAxisTranslation, PC::RateYAxisTranslation, PC::RateZAxisTranslation, PC::RateXAxisRotation,
    PC::RateYAxisRotation,    PC::RateZAxisRotation,    PC::RateScaleDifference};

// The seven values of `codes`, each taken through `value` (the transformation's Parameter).
template <class Value>
HelmertParameters ReadHelmertParameters(const PC (&codes)[7], Value &&value)
{
    HelmertParameters p;
    p.tx = value(codes[0]);
    p.ty = value(codes[1]);
    p.tz = value(codes[2]);
    p.rx = value(codes[3]);
    p.ry = value(codes[4]);
    p.rz = value(codes[5]);
    p.ds = value(codes[6]);
    return p;
}

class Parm7_CoordinateTransformation : public CartesianCoordinateTransformation {
public:
    // `convention`: PositionVector or CoordinateFrame.
    Parm7_CoordinateTransformation(CoordOp *operation, bool reverse, int convention);
    void ReadParameters() override;
    void TransformGeocentric(double &X, double &Y, double &Z) const override;
    int GetConvention() const { return m_convention; }

private:
    int m_convention = PositionVector;
    HelmertParameters m_p;
};

} // namespace Domain::EPSG
