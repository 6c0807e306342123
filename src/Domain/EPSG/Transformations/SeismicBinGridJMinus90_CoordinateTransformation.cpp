// P6 I=J-90 seismic bin grid coordinate operation (EPSG 1049).
#include "Domain/EPSG/Transformations/SeismicBinGridJMinus90_CoordinateTransformation.h"

namespace Domain::EPSG {

SeismicBinGridJMinus90_CoordinateTransformation::SeismicBinGridJMinus90_CoordinateTransformation(CoordOp *operation, bool reverse)
    : SeismicBinGridCoordinateTransformation(operation, reverse, -1.0)
{
}

} // namespace Domain::EPSG
