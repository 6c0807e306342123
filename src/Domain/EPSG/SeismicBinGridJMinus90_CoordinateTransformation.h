// Seismic bin grid, I = J - 90 degrees: the I axis points 90 degrees anticlockwise from the J axis.
#pragma once

#include "Domain/EPSG/SeismicBinGridCoordinateTransformation.h"

namespace Domain::EPSG {

// Method 1049 "P6 I=J-90 seismic bin grid coordinate operation".
class SeismicBinGridJMinus90_CoordinateTransformation
    : public SeismicBinGridCoordinateTransformation {
public:
    using SeismicBinGridCoordinateTransformation::SeismicBinGridCoordinateTransformation;
    void ProjectedToBin(double E, double N, double &I, double &J) const override;
    void BinToProjected(double I, double J, double &E, double &N) const override;
};

} // namespace Domain::EPSG
