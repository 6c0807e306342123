// Geographic offsets with and without height offset (EPSG 9618, 9619).
#include "Domain/EPSG/Transformations/Geographic2DOffsets_CoordinateTransformation.h"

#include "Domain/EPSG/Entities/CoordOp.h"

namespace Domain::EPSG {

namespace {
// The method code of the variant that also shifts the height; 9619 is the variant without it.
constexpr int WithHeightOffsetsMethodCode = 9618;
} // namespace

// The variant is fixed here from the method code, so the required count and ReadParameters agree;
// a null operation gives the variant without height.
Geographic2DOffsets_CoordinateTransformation::Geographic2DOffsets_CoordinateTransformation(
    CoordOp *operation, bool reverse)
    : CoordinateTransformation(operation, reverse),
      m_withHeight(operation != nullptr && operation->methodCode == WithHeightOffsetsMethodCode)
{
    m_requiredParameterCount = m_withHeight ? 3 : 2;
}

void Geographic2DOffsets_CoordinateTransformation::ReadParameters()
{
    m_latitudeOffset = Parameter(PC::LatitudeOffset);
    m_longitudeOffset = Parameter(PC::LongitudeOffset);
    // The height offset is the geoid height parameter; without height it stays 0 and is never
    // applied.
    if (m_withHeight)
        m_heightOffset = Parameter(PC::GeoidHeight);
}

bool Geographic2DOffsets_CoordinateTransformation::Transform(double &lat, double &lon, double &h,
                                                             double &, double &, double &)
{
    // Plain addition in radians with no wrapping; in reverse the offsets arrive negated, so
    // +0.0001 forwards becomes -0.0001.
    lat += m_latitudeOffset;
    lon += m_longitudeOffset;
    if (m_withHeight)
        h += m_heightOffset;
    return true;
}

} // namespace Domain::EPSG
