// NADCON grids: the grid set of one folder and the header reader.
//
// File layout: fixed-length records of 4 x (columns + 1) bytes, little-endian. Record 0 holds
// the 96-byte header; record r + 1 holds grid row r (rows counted northwards from the minimum
// latitude): 4 unused bytes, then one 32-bit float per node from the minimum longitude eastwards.
// Every size the header implies is checked against the file's length before an area is used.

#include "Domain/EPSG/Grids/Nadcon.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "Utils/Angularutils.h"
#include "Utils/Mathutils.h"

namespace Domain::EPSG {

namespace {

// Header fields (byte offsets in record 0).
constexpr std::size_t HDR_IDENT = 0; // 56 characters
constexpr std::size_t HDR_IDENT_LEN = 56;
constexpr std::size_t HDR_PGM = 56; // 8 characters
constexpr std::size_t HDR_PGM_LEN = 8;
constexpr std::size_t HDR_COLUMNS = 64; // 32-bit integer
constexpr std::size_t HDR_ROWS = 68;    // 32-bit integer
constexpr std::size_t HDR_ZCOUNT = 72;  // 32-bit integer
constexpr std::size_t HDR_MIN_LON = 76; // 32-bit float, degrees east
constexpr std::size_t HDR_LON_SPACING = 80;
constexpr std::size_t HDR_MIN_LAT = 84;
constexpr std::size_t HDR_LAT_SPACING = 88;
constexpr std::size_t HDR_ANGLE = 92;
constexpr std::size_t HDR_LEN = 96;

// Smallest grid whose header fits in its first record: 4 x (23 + 1) = 96 bytes. With fewer
// columns the header would run into the first row of nodes, so the file cannot be consistent.
constexpr int kMinColumns = 23;

constexpr const char *kStandardAreas[] = {"conus",    "hawaii", "prvi",   "stlrnc",
                                          "stgeorge", "stpaul", "alaska", " "};

constexpr double kReverseTolerance = 1e-9; // degrees
constexpr int kMaxReverseIterations = 10;
constexpr double kPi = 3.14159265358979323846;

std::uint32_t LoadLE32(const unsigned char *p)
{
    return (std::uint32_t(p[3]) << 24) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) |
           std::uint32_t(p[0]);
}
std::int32_t LoadInt(const unsigned char *p)
{
    return static_cast<std::int32_t>(LoadLE32(p));
}
float LoadFloat(const unsigned char *p)
{
    return std::bit_cast<float>(LoadLE32(p));
}

std::string Trim(const std::string &text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Decodes the header fields that lie within the `n` bytes read.
void DecodeHeader(NadconGridHeader &h, const unsigned char *b, std::size_t n)
{
    if (n >= HDR_IDENT + HDR_IDENT_LEN) {
        std::memcpy(h.ident, b + HDR_IDENT, HDR_IDENT_LEN);
        h.ident[HDR_IDENT_LEN] = 0;
    }
    if (n >= HDR_PGM + HDR_PGM_LEN) {
        std::memcpy(h.pgm, b + HDR_PGM, HDR_PGM_LEN);
        h.pgm[HDR_PGM_LEN] = 0;
    }
    if (n >= HDR_COLUMNS + 4)
        h.columns = LoadInt(b + HDR_COLUMNS);
    if (n >= HDR_ROWS + 4)
        h.rows = LoadInt(b + HDR_ROWS);
    if (n >= HDR_ZCOUNT + 4)
        h.zCount = LoadInt(b + HDR_ZCOUNT);
    if (n >= HDR_MIN_LON + 4)
        h.minLongitude = LoadFloat(b + HDR_MIN_LON);
    if (n >= HDR_LON_SPACING + 4)
        h.longitudeSpacing = LoadFloat(b + HDR_LON_SPACING);
    if (n >= HDR_MIN_LAT + 4)
        h.minLatitude = LoadFloat(b + HDR_MIN_LAT);
    if (n >= HDR_LAT_SPACING + 4)
        h.latitudeSpacing = LoadFloat(b + HDR_LAT_SPACING);
    if (n >= HDR_ANGLE + 4)
        h.angle = LoadFloat(b + HDR_ANGLE);
}

// Reads the header of an open file; false when it could not be read whole.
bool ReadHeader(std::FILE *f, NadconGridHeader &h)
{
    unsigned char bytes[HDR_LEN];
    if (std::fseek(f, 0, SEEK_SET) != 0)
        return false;
    const std::size_t n = std::fread(bytes, 1, HDR_LEN, f);
    DecodeHeader(h, bytes, n);
    return n == HDR_LEN;
}

bool SameGrid(const NadconGridHeader &a, const NadconGridHeader &b)
{
    return a.columns == b.columns && a.rows == b.rows && a.zCount == b.zCount &&
           a.minLongitude == b.minLongitude && a.longitudeSpacing == b.longitudeSpacing &&
           a.minLatitude == b.minLatitude && a.latitudeSpacing == b.latitudeSpacing &&
           a.angle == b.angle;
}

// What keeps a header from describing a grid the file can hold (enough columns for the header to
// fit in record 0, at least one cell, finite limits and spacings, every row within the file);
// empty when nothing does.
std::string GridFault(const NadconGridHeader &h, std::int64_t fileSize)
{
    if (h.columns < kMinColumns || h.rows < 2)
        return "its header gives " + std::to_string(h.columns) + " columns and " +
               std::to_string(h.rows) + " rows, which is no NADCON grid";
    if (!std::isfinite(h.minLongitude) || !std::isfinite(h.minLatitude) ||
        !std::isfinite(h.longitudeSpacing) || !std::isfinite(h.latitudeSpacing) ||
        h.longitudeSpacing == 0 || h.latitudeSpacing == 0)
        return "its header gives limits or spacings that are no numbers or zero";
    // Divided, not multiplied: (rows + 1) * 4 * (columns + 1) overflows 64 bits for the largest
    // counts a header can give (2^31 - 1 each) and would pass the check.
    const std::int64_t recordLength = 4 * (static_cast<std::int64_t>(h.columns) + 1);
    if (fileSize < 0 || static_cast<std::int64_t>(h.rows) + 1 > fileSize / recordLength)
        return "it ends before the rows its header announces: the file is incomplete";
    return std::string();
}

std::string HeaderFault(const std::string &fileName)
{
    return "grid file " + fileName + " is shorter than a NADCON header (96 bytes): it is not a "
           "NADCON grid file";
}

std::int64_t FileSize(const std::string &path)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    return ec ? -1 : static_cast<std::int64_t>(size);
}

} // namespace

double NadconGridHeader::MinLatitude() const
{
    return RoundToDecimals(minLatitude, 2);
}

double NadconGridHeader::MaxLatitude() const
{
    return RoundToDecimals(static_cast<double>(minLatitude) +
                            static_cast<double>(rows) * latitudeSpacing,
                           2);
}

double NadconGridHeader::MinLongitude() const
{
    return RoundToDecimals(minLongitude, 2);
}

double NadconGridHeader::MaxLongitude() const
{
    return RoundToDecimals(static_cast<double>(minLongitude) +
                            static_cast<double>(columns) * longitudeSpacing,
                           2);
}

void ReadNadconGridHeader(NadconGridHeader &header, const std::string &path)
{
    header.valid = false;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return;
    std::FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return;
    // Valid only when the whole header was there: a shorter file is not a NADCON grid.
    header.valid = ReadHeader(f, header);
    std::fclose(f);
}

NadCon::NadCon(const std::string &folder, bool &ok)
{
    LoadAreas(folder);
    ok = !m_areas.empty();
}

NadCon::NadCon(const std::string &latitudeFile, const std::string &longitudeFile, bool &ok)
{
    m_errorText = LoadArea(std::filesystem::path(latitudeFile).stem().string(), latitudeFile,
                           longitudeFile);
    // Known by the area it holds; the text says why when it holds none.
    ok = !m_areas.empty();
}

NadCon::~NadCon()
{
    for (Area &a : m_areas) {
        if (a.las)
            std::fclose(a.las);
        if (a.los)
            std::fclose(a.los);
    }
}

std::vector<std::string> NadCon::AreaNames() const
{
    std::vector<std::string> names;
    for (const Area &a : m_areas)
        names.push_back(a.name);
    return names;
}

void NadCon::LoadAreas(const std::string &folder)
{
    const std::filesystem::path dir(folder);
    for (const char *standardName : kStandardAreas) {
        const std::string name = Trim(standardName);
        if (name.empty())
            continue;
        LoadArea(name, (dir / (name + ".las")).string(), (dir / (name + ".los")).string());
    }
}

std::string NadCon::LoadArea(const std::string &name, const std::string &lasPath,
                             const std::string &losPath)
{
    const auto fileName = [](const std::string &path) {
        return std::filesystem::path(path).filename().string();
    };
    std::error_code ec;
    for (const std::string &path : {lasPath, losPath})
        if (!std::filesystem::is_regular_file(path, ec))
            return "grid file " + fileName(path) + " not found";
    std::FILE *las = std::fopen(lasPath.c_str(), "rb");
    if (!las)
        return "grid file " + fileName(lasPath) + " cannot be opened for reading";
    std::FILE *los = std::fopen(losPath.c_str(), "rb");
    if (!los) {
        std::fclose(las);
        return "grid file " + fileName(losPath) + " cannot be opened for reading";
    }
    // Rows are read whole when a cell needs them; a stdio buffer would only hold on to parts of
    // the file read long before.
    std::setvbuf(las, nullptr, _IONBF, 0);
    std::setvbuf(los, nullptr, _IONBF, 0);
    NadconGridHeader lasHeader, losHeader;
    std::string fault;
    if (!ReadHeader(las, lasHeader))
        fault = HeaderFault(fileName(lasPath));
    else if (!ReadHeader(los, losHeader))
        fault = HeaderFault(fileName(losPath));
    else if (!SameGrid(lasHeader, losHeader))
        fault = "grid files " + fileName(lasPath) + " and " + fileName(losPath) +
                " do not describe the same grid: their headers differ";
    else if (const std::string lasFault = GridFault(lasHeader, FileSize(lasPath)); !lasFault.empty())
        fault = "grid file " + fileName(lasPath) + ": " + lasFault;
    else if (const std::string losFault = GridFault(losHeader, FileSize(losPath)); !losFault.empty())
        fault = "grid file " + fileName(losPath) + ": " + losFault;
    if (!fault.empty()) {
        std::fclose(las);
        std::fclose(los);
        return fault;
    }
    Area area;
    area.name = name;
    area.las = las;
    area.los = los;
    area.columns = lasHeader.columns;
    area.rows = lasHeader.rows;
    area.recordLength = 4 * (static_cast<std::int64_t>(area.columns) + 1);
    area.lonSpacing = std::fabs(static_cast<double>(lasHeader.longitudeSpacing));
    area.latSpacing = std::fabs(static_cast<double>(lasHeader.latitudeSpacing));
    area.minLon = lasHeader.minLongitude;
    area.minLat = lasHeader.minLatitude;
    area.maxLon = area.minLon + (area.columns - 1) * static_cast<double>(lasHeader.longitudeSpacing);
    area.maxLat = area.minLat + (area.rows - 1) * static_cast<double>(lasHeader.latitudeSpacing);
    m_areas.push_back(area);
    return std::string();
}

bool NadCon::ReadRow(std::FILE *file, const Area &area, int row, std::vector<float> &values)
{
    const std::int64_t offset = (static_cast<std::int64_t>(row) + 1) * area.recordLength + 4;
    if (::fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0)
        return false;
    const std::size_t n = static_cast<std::size_t>(area.columns);
    m_byteBuffer.resize(4 * n);
    if (std::fread(m_byteBuffer.data(), 1, m_byteBuffer.size(), file) != m_byteBuffer.size())
        return false;
    values.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        values[i] = LoadFloat(m_byteBuffer.data() + 4 * i);
    return true;
}

int NadCon::AreaOf(double lonDeg, double latDeg) const
{
    for (std::size_t i = 0; i < m_areas.size(); ++i) {
        const Area &a = m_areas[i];
        if (a.minLon < lonDeg && lonDeg < a.maxLon && a.minLat < latDeg && latDeg < a.maxLat)
            return static_cast<int>(i);
    }
    return -1;
}

bool NadCon::FindAndInterpolate(double &lonDeg, double &latDeg)
{
    const double lon = lonDeg, lat = latDeg;
    const int index = AreaOf(lon, lat);
    if (index < 0)
        return false;
    const Area &a = m_areas[static_cast<std::size_t>(index)];

    const double x = (lon - a.minLon) / a.lonSpacing;
    const double y = (lat - a.minLat) / a.latSpacing;
    int c = static_cast<int>(x);
    int r = static_cast<int>(y);
    // A point just inside the last node can round onto it: keep the cell inside the grid.
    if (c > a.columns - 2)
        c = a.columns - 2;
    if (r > a.rows - 2)
        r = a.rows - 2;
    const double fx = x - c;
    const double fy = y - r;

    if (r != m_cacheRow || c != m_cacheColumn || index != m_cacheArea) {
        double coef[2][4];
        std::FILE *files[2] = {a.las, a.los};
        for (int k = 0; k < 2; ++k) {
            if (!ReadRow(files[k], a, r, m_rowBuffer[0]) ||
                !ReadRow(files[k], a, r + 1, m_rowBuffer[1]))
                return false;
            const double A = m_rowBuffer[0][static_cast<std::size_t>(c)];
            const double B = m_rowBuffer[0][static_cast<std::size_t>(c) + 1];
            const double C = m_rowBuffer[1][static_cast<std::size_t>(c)];
            const double D = m_rowBuffer[1][static_cast<std::size_t>(c) + 1];
            coef[k][0] = A;
            coef[k][1] = B - A;
            coef[k][2] = C - A;
            coef[k][3] = A + D - B - C;
        }
        std::memcpy(m_latCoef, coef[0], sizeof m_latCoef);
        std::memcpy(m_lonCoef, coef[1], sizeof m_lonCoef);
        m_cacheRow = r;
        m_cacheColumn = c;
        m_cacheArea = index;
    }

    const double dLat =
        m_latCoef[0] + m_latCoef[1] * fx + m_latCoef[2] * fy + m_latCoef[3] * fx * fy;
    const double dLon =
        m_lonCoef[0] + m_lonCoef[1] * fx + m_lonCoef[2] * fy + m_lonCoef[3] * fx * fy;
    // Arc-seconds; the longitude shift is positive west.
    latDeg = lat + dLat / 3600.0;
    lonDeg = lon - dLon / 3600.0;
    return true;
}

bool NadCon::ShiftDegrees(double &lonDeg, double &latDeg, int direction)
{
    if (direction != -1)
        return FindAndInterpolate(lonDeg, latDeg);

    // Reverse: iterate on the forward shift until it lands on the given point.
    const double lon0 = lonDeg, lat0 = latDeg;
    double lonE = lon0, latE = lat0;
    for (int it = 0; it < kMaxReverseIterations; ++it) {
        double lonF = lonE, latF = latE;
        if (!FindAndInterpolate(lonF, latF))
            return false;
        const double dLon = lon0 - lonF;
        const double dLat = lat0 - latF;
        if (std::fabs(dLon) <= kReverseTolerance && std::fabs(dLat) <= kReverseTolerance) {
            lonDeg = lonE;
            latDeg = latE;
            return true;
        }
        if (std::fabs(dLon) > kReverseTolerance)
            lonE += dLon;
        if (std::fabs(dLat) > kReverseTolerance)
            latE += dLat;
    }
    return false;
}

double NadCon::InGridRange(double lonDeg, double latDeg) const
{
    // An area counts longitudes in its own range (Alaska's runs from -194 to -128 degrees): a
    // meridian no area holds as written is tried one turn to either side.
    if (AreaOf(lonDeg, latDeg) >= 0)
        return lonDeg;
    for (const double turned : {lonDeg - 360.0, lonDeg + 360.0})
        if (AreaOf(turned, latDeg) >= 0)
            return turned;
    return lonDeg;
}

bool NadCon::Covers(double latitude, double longitude) const
{
    const double lat = latitude * 180.0 / kPi;
    return AreaOf(InGridRange(ReduceLongitude(longitude) * 180.0 / kPi, lat), lat) >= 0;
}

bool NadCon::Shift(double &latitude, double &longitude, int direction)
{
    double lat = latitude * 180.0 / kPi;
    double lon = InGridRange(ReduceLongitude(longitude) * 180.0 / kPi, lat);
    if (!ShiftDegrees(lon, lat, direction))
        return false;
    latitude = lat * kPi / 180.0;
    longitude = ReduceLongitude(lon * kPi / 180.0);
    return true;
}

} // namespace Domain::EPSG
