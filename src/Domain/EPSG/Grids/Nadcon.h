// NADCON grids (US National Geodetic Survey, NAD 27 to NAD 83 and the island datums).
//
// A NADCON area is a pair of grid files named after it: ".las" holds latitude shifts and ".los"
// longitude shifts, both in arc-seconds (longitude positive west), on the same regular grid.
// A point is shifted by interpolating both files bilinearly in the cell that holds it. The grid
// set reads the two rows of a cell from the files when it needs them and keeps the last cell's
// coefficients, so that consecutive points in one cell cost no reading.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace Domain::EPSG {

// The header of one NADCON grid file, read for display (the CRS database windows list the grid
// files with their extents).
struct NadconGridHeader {
    bool valid = false;       // true when the whole 96-byte header was read
    char ident[57] = {};      // identification text (56 characters)
    char pgm[9] = {};         // program text (8 characters)
    std::int32_t columns = 0; // nodes west to east
    std::int32_t rows = 0;    // nodes south to north
    std::int32_t zCount = 0;
    float minLongitude = 0;     // degrees, positive east
    float longitudeSpacing = 0; // degrees
    float minLatitude = 0;      // degrees
    float latitudeSpacing = 0;  // degrees
    float angle = 0;

    // Limits in degrees, rounded to 2 decimals. The maxima lie one spacing beyond the last row
    // and column of nodes (rows x spacing, not (rows - 1) x spacing), as the data windows list
    // them.
    double MinLatitude() const;
    double MaxLatitude() const;
    double MinLongitude() const;
    double MaxLongitude() const;
};

// Reads the header of a ".las" or ".los" file. `header.valid` is set only when the file exists
// and its whole header could be read; fields that could not be read keep the caller's values.
void ReadNadconGridHeader(NadconGridHeader &header, const std::string &path);

// The NADCON grids of one folder: every standard area ("conus", "hawaii", "prvi", "stlrnc",
// "stgeorge", "stpaul", "alaska") whose two files are present and agree.
class NadCon {
  public:
    // Loads the areas found in `folder`; ok is true when at least one area was loaded.
    NadCon(const std::string &folder, bool &ok);
    // Loads the one pair a coordinate operation names, whatever the files are called; ok is true
    // when both files were opened and agree, else GetErrorText names the file and its fault. The
    // area takes the latitude file's stem as its name.
    NadCon(const std::string &latitudeFile, const std::string &longitudeFile, bool &ok);
    ~NadCon();
    NadCon(const NadCon &) = delete;
    NadCon &operator=(const NadCon &) = delete;

    // Shifts a point in place: latitude and longitude in radians, longitude positive east;
    // direction +1 forwards (NAD 27 to NAD 83), -1 in reverse. Returns false, leaving both values
    // unchanged, when the point lies in no area, a row cannot be read or the reverse shift does
    // not converge. A longitude is taken however it is written: an area whose nodes run past 180
    // degrees (Alaska's) serves 172 degrees east as -188; the shifted one comes back within -pi..pi.
    bool Shift(double &latitude, double &longitude, int direction);

    // Whether a loaded area holds the point (radians, longitude positive east) inside its nodes.
    bool Covers(double latitude, double longitude) const;

    // Names of the loaded areas, in load order.
    std::vector<std::string> AreaNames() const;

    // Why the pair could not be loaded ("grid file hawaii.las is shorter than a NADCON header
    // (96 bytes): ..."); empty when it was.
    const std::string &GetErrorText() const { return m_errorText; }

  private:
    struct Area {
        std::string name;
        std::FILE *las = nullptr; // latitude shifts; owned
        std::FILE *los = nullptr; // longitude shifts; owned
        std::int64_t recordLength = 0;
        double lonSpacing = 0, latSpacing = 0; // degrees, absolute
        double minLon = 0, minLat = 0, maxLon = 0, maxLat = 0;
        int columns = 0;
        int rows = 0;
    };

    void LoadAreas(const std::string &folder);
    // Opens one ".las"/".los" pair and appends it as an area; the fault naming the file when it
    // is unusable, else empty.
    std::string LoadArea(const std::string &name, const std::string &lasPath, const std::string &losPath);
    // The first loaded area holding the point (degrees, longitude positive east), or -1.
    int AreaOf(double lonDeg, double latDeg) const;
    // The point's longitude (degrees) as an area counts it, or as given where none holds it.
    double InGridRange(double lonDeg, double latDeg) const;
    // Forward shift of a point in degrees (longitude positive east).
    bool FindAndInterpolate(double &lonDeg, double &latDeg);
    bool ShiftDegrees(double &lonDeg, double &latDeg, int direction);
    bool ReadRow(std::FILE *file, const Area &area, int row, std::vector<float> &values);

    std::vector<Area> m_areas;
    std::string m_errorText;

    // The last cell interpolated: its row, column and area, and its coefficients a0..a3 for the
    // latitude (".las") and the longitude (".los") file.
    int m_cacheRow = -1;
    int m_cacheColumn = -1;
    int m_cacheArea = -1;
    double m_latCoef[4] = {};
    double m_lonCoef[4] = {};
    std::vector<float> m_rowBuffer[2];
    std::vector<unsigned char> m_byteBuffer;
};

} // namespace Domain::EPSG
