// Geographic 3D to 2D conversion, EPSG method 9659: the ellipsoidal height is dropped. Both
// directions set h and Z to 0; latitude and longitude pass through.
#pragma once

#include "Domain/EPSG/Transformations/CoordinateTransformation.h"

namespace Domain::EPSG {

class Geographic3Dto2D_CoordinateTransformation : public CoordinateTransformation {
public:
    Geographic3Dto2D_CoordinateTransformation(CoordOp *operation, bool reverse);
    void ReadParameters() override {}
    bool Transform(double &lat, double &lon, double &h, double &X, double &Y, double &Z) override;
};

} // namespace Domain::EPSG
