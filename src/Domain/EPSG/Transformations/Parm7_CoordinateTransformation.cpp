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

Parm7_CoordinateTransformation::Parm7_CoordinateTransformation(CoordOp *operation, bool reverse,
                                                               int convention)
    : CartesianCoordinateTransformation(operation, reverse), m_convention(convention)
{
    m_requiredParameterCount = 7;
}

void Parm7_CoordinateTransformation::ReadParameters()
{
    m_p = ReadHelmertParameters(HelmertParameterCodes, [this](PC code) { return Parameter(code); });
}

void Parm7_CoordinateTransformation::TransformGeocentric(double &X, double &Y, double &Z) const
{
    ApplyHelmert(m_p, m_convention, X, Y, Z);
}

} // namespace Domain::EPSG
