// Seismic bin grid, I = J - 90 degrees: the I axis points 90 degrees anticlockwise from the J axis.
#pragma once

#include "Domain/EPSG/Transformations/SeismicBinGridCoordinateTransformation.h"

namespace Domain::EPSG {

// Method 1049 "P6 I=J-90 seismic bin grid coordinate operation".
class SeismicBinGridJMinus90_CoordinateTransformation
    : public SeismicBinGridCoordinateTransformation {
public:
    SeismicBinGridJMinus90_CoordinateTransformation(CoordOp *operation, bool reverse);
};

} // namespace Domain::EPSG
