// The grid handle of one NTv2 grid file.

#include "Domain/EPSG/Grids/NTv2.h"

#include "Domain/EPSG/Grids/NTv2GridFile.h"

#include <cmath>

#include "Utils/Angularutils.h"

namespace Domain::EPSG {

namespace {
// Radians to degrees: the library works in degrees and takes a scale from the caller's unit.
constexpr double kDegreesPerRadian = 57.29577951308232;

// What a refused open means for the file, in words for whoever has to replace it.
const char *FaultOf(int code)
{
    switch (code) {
    case NTV2_ERR_CANNOT_OPEN_FILE:
        return "it cannot be opened for reading";
    case NTV2_ERR_IOERR:
        return "it cannot be read";
    case NTV2_ERR_NO_MEMORY:
        return "there is not enough memory to load it";
    case NTV2_ERR_UNKNOWN_FILE_TYPE:
        return "its name ends neither in .gsb (binary grid) nor in .gsa (text grid)";
    case NTV2_ERR_TRUNCATED_FILE:
    case NTV2_ERR_UNEXPECTED_EOF:
        return "it ends before the data its header announces: the file is incomplete";
    case NTV2_ERR_INVALID_NUM_OREC:
        return "it does not begin with an NTv2 overview header: it is not an NTv2 grid file";
    case NTV2_ERR_INVALID_NUM_SREC:
    case NTV2_ERR_INVALID_NUM_FILE:
    case NTV2_ERR_INVALID_GS_TYPE:
        return "its overview header is damaged";
    case NTV2_ERR_INVALID_GS_COUNT:
    case NTV2_ERR_INVALID_DELTA:
    case NTV2_ERR_START_GE_STOP_LAT:
    case NTV2_ERR_START_GE_STOP_LON:
        return "the header of one of its sub-grids is damaged";
    case NTV2_ERR_INVALID_PARENT_NAME:
    case NTV2_ERR_PARENT_NOT_FOUND:
    case NTV2_ERR_NO_TOP_LEVEL_PARENT:
    case NTV2_ERR_PARENT_LOOP:
        return "its sub-grids do not form a tree of grids";
    case NTV2_ERR_INVALID_LINE:
        return "one of its lines is neither a header record nor a shift record";
    default:
        return "it is not a usable NTv2 grid file";
    }
}
// The longitude (radians) under which the grid file serves the point: a file counts longitudes
// in its own range (a grid whose eastern edge is 180 degrees serves -179.94 as 180.06, in its
// margin), so the point's meridian is tried in -pi..pi and one turn to either side, and the
// best-placed wins (inside a cell, then on an edge, then in a margin; the smaller value on a tie).
// The point's own longitude, brought into -pi..pi, where no grid serves it.
double InGridRange(const NTv2GridFile *file, double latitude, double longitude)
{
    const double reduced = ReduceLongitude(longitude);
    const double turn = 2.0 * M_PI;
    double best = reduced;
    int bestClass = NTV2_CLASS_NONE;
    for (const double candidate : {reduced - turn, reduced, reduced + turn}) {
        int cls = NTV2_CLASS_NONE;
        if (NTv2FindSubGrid(file, candidate * kDegreesPerRadian, latitude * kDegreesPerRadian, &cls) == nullptr)
            continue;
        if (bestClass == NTV2_CLASS_NONE || cls < bestClass) {
            best = candidate;
            bestClass = cls;
        }
    }
    return best;
}
} // namespace

NTv2::NTv2(const std::string &path, bool &ok)
{
    int code = NTV2_OK;
    m_gridFile = NTv2Open(path, 1, 1, &code);
    ok = m_gridFile != nullptr;
    if (!ok) {
        m_errorCode = code;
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
    // Most points are served as written, within -pi..pi: the other turns of the meridian are
    // looked at only for a point that is not.
    const double written = ReduceLongitude(longitude);
    NTv2Point point{written, latitude};
    if (NTv2Transform(m_gridFile, kDegreesPerRadian, 1, &point, reverse ? 0 : 1) != 1) {
        const double inRange = InGridRange(m_gridFile, latitude, written);
        point = {inRange, latitude};
        if (inRange == written || NTv2Transform(m_gridFile, kDegreesPerRadian, 1, &point, reverse ? 0 : 1) != 1)
            return false;
    }
    latitude = point.latitude;
    longitude = ReduceLongitude(point.longitude);
    return true;
}

bool NTv2::Covers(double latitude, double longitude) const
{
    return NTv2FindSubGrid(m_gridFile, InGridRange(m_gridFile, latitude, longitude) * kDegreesPerRadian,
                           latitude * kDegreesPerRadian, nullptr) != nullptr;
}

NTv2::Systems NTv2::GetSystems() const
{
    Systems systems;
    if (!m_gridFile)
        return systems;
    systems.source = NTv2Trim(m_gridFile->systemF);
    systems.target = NTv2Trim(m_gridFile->systemT);
    systems.sourceMajor = m_gridFile->majorF;
    systems.sourceMinor = m_gridFile->minorF;
    systems.targetMajor = m_gridFile->majorT;
    systems.targetMinor = m_gridFile->minorT;
    return systems;
}

std::string NTv2::GetFaultText() const
{
    if (m_gridFile)
        return std::string();
    return std::string(FaultOf(m_errorCode)) + " (" + m_errorText + ")";
}

} // namespace Domain::EPSG
