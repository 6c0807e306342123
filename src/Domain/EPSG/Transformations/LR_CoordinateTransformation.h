// Longitude rotation, EPSG method 9601 (EPSG Guidance Note 7-2, section 4.3.1): a change of prime
// meridian, lon' = lon + longitude offset. Reverse subtracts the offset (sign-reversed parameter).
#pragma once

#include "Domain/EPSG/Transformations/CoordinateTransformation.h"

namespace Domain::EPSG {

class LR_CoordinateTransformation : public CoordinateTransformation {
public:
    LR_CoordinateTransformation(CoordOp *operation, bool reverse);
    void ReadParameters() override;
    bool Transform(double &lat, double &lon, double &h, double &X, double &Y, double &Z) override;

private:
    double m_longitudeOffset = 0.0; // radians
};

} // namespace Domain::EPSG
