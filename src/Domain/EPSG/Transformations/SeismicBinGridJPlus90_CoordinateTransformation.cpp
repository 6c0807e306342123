// P6 I=J+90 seismic bin grid coordinate operation (EPSG 9666).
#include "Domain/EPSG/Transformations/SeismicBinGridJPlus90_CoordinateTransformation.h"

namespace Domain::EPSG {

SeismicBinGridJPlus90_CoordinateTransformation::SeismicBinGridJPlus90_CoordinateTransformation(CoordOp *operation, bool reverse)
    : SeismicBinGridCoordinateTransformation(operation, reverse, 1.0)
{
}

} // namespace Domain::EPSG
