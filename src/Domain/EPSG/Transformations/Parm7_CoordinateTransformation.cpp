// Seven-parameter Helmert transformation, position vector and coordinate frame conventions
// (EPSG 1037, 1038, 9606, 9607).
#include "Domain/EPSG/Transformations/Parm7_CoordinateTransformation.h"

namespace Domain::EPSG {

void ApplyHelmert(const HelmertParameters &p, int convention, double &X, double &Y, double &Z)
{
    const double s = convention == CoordinateFrame ? -1.0 : 1.0;
    const double M = 1.0 + p.ds;
    const double rx = s * p.rx, ry = s * p.ry, rz = s * p.rz;
    const double x = X, y = Y, z = Z;
    X = M * (x - rz * y + ry * z) + p.tx;
    Y = M * (rz * x + y - rx * z) + p.ty;
    Z = M * (-ry * x + rx * y + z) + p.tz;
}

void ApplyHelmertInverse(const HelmertParameters &p, int convention, double &X, double &Y, double &Z)
{
    // Solve M R v = (X, Y, Z) - T for v, R the linearised rotation matrix of ApplyHelmert.
    const double s = convention == CoordinateFrame ? -1.0 : 1.0;
    const double M = 1.0 + p.ds;
    const double rx = s * p.rx, ry = s * p.ry, rz = s * p.rz;
    const double a = (X - p.tx) / M, b = (Y - p.ty) / M, c = (Z - p.tz) / M;
    // R = [[1, -rz, ry], [rz, 1, -rx], [-ry, rx, 1]]; its inverse is adj(R) / det(R).
    const double det = 1.0 + rx * rx + ry * ry + rz * rz;
    X = ((1.0 + rx * rx) * a + (rz + rx * ry) * b + (rx * rz - ry) * c) / det;
    Y = ((rx * ry - rz) * a + (1.0 + ry * ry) * b + (rx + ry * rz) * c) / det;
    Z = ((ry + rx * rz) * a + (ry * rz - rx) * b + (1.0 + rz * rz) * c) / det;
}

Parm7_CoordinateTransformation::Parm7_CoordinateTransformation(CoordOp *operation, bool reverse,
                                                               int convention)
    : CartesianCoordinateTransformation(operation, reverse), m_convention(convention)
{
    m_requiredParameterCount = 7;
    // The reverse solves the forward formula exactly (ApplyHelmertInverse) rather than applying
    // it with the signs changed, which misses by up to centimetres where translations and
    // rotations or scale are large (so a point taken there and back would not come back).
    m_negateReversibleParameters = false;
}

void Parm7_CoordinateTransformation::ReadParameters()
{
    m_p = ReadHelmertParameters(HelmertParameterCodes, [this](PC code) { return Parameter(code); });
}

void Parm7_CoordinateTransformation::TransformGeocentric(double &X, double &Y, double &Z) const
{
    if (m_reverse)
        ApplyHelmertInverse(m_p, m_convention, X, Y, Z);
    else
        ApplyHelmert(m_p, m_convention, X, Y, Z);
}

} // namespace Domain::EPSG
