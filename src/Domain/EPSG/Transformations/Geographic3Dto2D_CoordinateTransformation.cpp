// Geographic 3D to 2D conversion (EPSG 9659).
#include "Domain/EPSG/Transformations/Geographic3Dto2D_CoordinateTransformation.h"

namespace Domain::EPSG {

Geographic3Dto2D_CoordinateTransformation::Geographic3Dto2D_CoordinateTransformation(
    CoordOp *operation, bool reverse)
    : CoordinateTransformation(operation, reverse)
{
    // The method has no parameters, so the count check expects none and ReadParameters is empty.
    m_requiredParameterCount = 0;
}

// Both directions zero h and Z, so a reverse step does not restore the height a forward step
// dropped.
bool Geographic3Dto2D_CoordinateTransformation::Transform(double &, double &, double &h,
                                                          double &, double &, double &Z)
{
    h = 0.0;
    Z = 0.0;
    return true;
}

} // namespace Domain::EPSG
