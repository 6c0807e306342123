// Seismic bin grid, I = J + 90 degrees: the I axis points 90 degrees clockwise from the J axis.
#pragma once

#include "Domain/EPSG/Transformations/SeismicBinGridCoordinateTransformation.h"

namespace Domain::EPSG {

// Method 9666 "P6 I=J+90 seismic bin grid coordinate operation".
class SeismicBinGridJPlus90_CoordinateTransformation : public SeismicBinGridCoordinateTransformation {
public:
    SeismicBinGridJPlus90_CoordinateTransformation(CoordOp *operation, bool reverse);
};

} // namespace Domain::EPSG
