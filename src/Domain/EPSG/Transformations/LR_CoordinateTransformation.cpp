// Longitude rotation (EPSG 9601).
#include "Domain/EPSG/Transformations/LR_CoordinateTransformation.h"

namespace Domain::EPSG {

LR_CoordinateTransformation::LR_CoordinateTransformation(CoordOp *operation, bool reverse)
    : CoordinateTransformation(operation, reverse)
{
    // The method has a single parameter, the longitude offset.
    m_requiredParameterCount = 1;
}

void LR_CoordinateTransformation::ReadParameters()
{
    m_longitudeOffset = Parameter(PC::LongitudeOffset);
}

bool LR_CoordinateTransformation::Transform(double &, double &lon, double &, double &, double &,
                                            double &)
{
    // With an offset of 0.04 rad, lon 0.10 becomes 0.14; in reverse the sign-reversed offset takes
    // 0.14 back to 0.10.
    lon += m_longitudeOffset;
    return true;
}

} // namespace Domain::EPSG
