// Geocentric translations (EPSG 1031, 1035, 9603).
#include "Domain/EPSG/Transformations/Geocentric_CoordinateTransformation.h"

namespace Domain::EPSG {

Geocentric_CoordinateTransformation::Geocentric_CoordinateTransformation(CoordOp *operation,
                                                                         bool reverse)
    : CartesianCoordinateTransformation(operation, reverse)
{
    // Three translations: SetUp's count check holds the operation to this many values before
    // ReadParameters runs.
    m_requiredParameterCount = 3;
}

void Geocentric_CoordinateTransformation::ReadParameters()
{
    // The values are already in metres, and for reverse SetUp has negated them, so
    // TransformGeocentric adds them the same way in both directions.
    m_tx = Parameter(PC::XAxisTranslation);
    m_ty = Parameter(PC::YAxisTranslation);
    m_tz = Parameter(PC::ZAxisTranslation);
}

void Geocentric_CoordinateTransformation::TransformGeocentric(double &X, double &Y, double &Z) const
{
    X += m_tx;
    Y += m_ty;
    Z += m_tz;
}

} // namespace Domain::EPSG
