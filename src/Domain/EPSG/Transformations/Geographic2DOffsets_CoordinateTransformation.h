// Geographic offsets (EPSG Guidance Note 7-2, section 4.3.2): EPSG method 9619 "Geographic2D
// offsets" adds latitude and longitude offsets; 9618 "Geographic2D with Height Offsets" also adds
// a height offset (parameter 8604). Reverse applies the negated offsets.
#pragma once

#include "Domain/EPSG/Transformations/CoordinateTransformation.h"

namespace Domain::EPSG {

class Geographic2DOffsets_CoordinateTransformation : public CoordinateTransformation {
public:
    // The height variant is chosen from the operation's method code (9618).
    Geographic2DOffsets_CoordinateTransformation(CoordOp *operation, bool reverse);
    void ReadParameters() override;
    bool Transform(double &lat, double &lon, double &h, double &X, double &Y, double &Z) override;
    bool WithHeight() const { return m_withHeight; }

private:
    bool m_withHeight = false;
    double m_latitudeOffset = 0.0;  // radians
    double m_longitudeOffset = 0.0; // radians
    double m_heightOffset = 0.0;    // metres
};

} // namespace Domain::EPSG
