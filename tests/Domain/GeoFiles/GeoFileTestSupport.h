// The lines of a *.geo file for the tests: the ED50 / UTM zone 31N definition of the worked
// example, which each test changes where it needs to.
#pragma once

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace GeoFileTest {

inline std::vector<std::string> Ed50Utm31Lines()
{
    return {
        "ED50 to WGS 84, North Sea", // 0 free text
        "-87",                       // 1 dx
        "-98",                       // 2 dy
        "-121",                      // 3 dz
        "1.5",                       // 4 rx (arc-seconds)
        "1.5",                       // 5 ry
        "1.5",                       // 6 rz
        "2.5",                       // 7 scale difference (ppm)
        "6378388",                   // 8 semi-major axis
        "297",                       // 9 inverse flattening
        "0",                         // 10 direction: to WGS 84
        "ED50",                      // 11 datum name
        "21",                        // 12 ellipsoid number: International 1924
        "",                          // 13
        "0",                         // 14 projection type 0: UTM north
        "1",                         // 15 metres per grid unit
        "30",                        // 16 zone index: zone 31
        "",                          // 17
        "",                          // 18
        "UTM 31N",                   // 19 projection name
        "003  00  00.0000E",         // 20 longitude of origin
        "000  00  00.0000N",         // 21 latitude of origin
        "500000",                    // 22 false easting
        "0",                         // 23 false northing
        "0.9996",                    // 24 scale factor
    };
}

// The lines with some of them replaced (index, text); lines past the end are added.
inline std::vector<std::string> With(std::vector<std::string> lines,
                                     std::initializer_list<std::pair<int, std::string>> changes)
{
    for (const auto &[index, text] : changes) {
        if (index >= static_cast<int>(lines.size()))
            lines.resize(index + 1);
        lines[index] = text;
    }
    return lines;
}

inline std::string JoinLines(const std::vector<std::string> &lines, const char *end = "\n")
{
    std::string text;
    for (const std::string &line : lines)
        text += line + end;
    return text;
}

inline void WriteFile(const std::filesystem::path &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

} // namespace GeoFileTest
