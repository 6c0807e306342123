// The grid handle of one NTv2 grid file.

#include "Domain/EPSG/Grids/NTv2.h"

#include "Domain/EPSG/Grids/NTv2GridFile.h"

namespace Domain::EPSG {

namespace {
// Radians to degrees: the library works in degrees and takes a scale from the caller's unit.
constexpr double kDegreesPerRadian = 57.29577951308232;
} // namespace

NTv2::NTv2(const std::string &path, bool &ok)
{
    int code = NTV2_OK;
    m_gridFile = NTv2Open(path, 1, 1, &code);
    ok = m_gridFile != nullptr;
    if (!ok) {
        char buffer[64];
        m_errorText = NTv2ErrorText(code, buffer);
    }
}

NTv2::~NTv2()
{
    NTv2Close(m_gridFile);
}

bool NTv2::Shift(double &latitude, double &longitude, bool reverse) const
{
    if (!m_gridFile)
        return false;
    NTv2Point point;
    point.longitude = longitude;
    point.latitude = latitude;
    if (NTv2Transform(m_gridFile, kDegreesPerRadian, 1, &point, reverse ? 0 : 1) != 1)
        return false;
    latitude = point.latitude;
    longitude = point.longitude;
    return true;
}

} // namespace Domain::EPSG
