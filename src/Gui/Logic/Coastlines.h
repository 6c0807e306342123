// Coastlines for the world map of the extent window, read from a text file of "longitude
// latitude" pairs in degrees, one point a line, a blank line ending a line of coast ("#" starts
// a comment). Debian's gnuplot-doc ships one (world.dat).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Gui {

struct GeoPoint {
    double longitude;
    double latitude;
};
using Coastline = std::vector<GeoPoint>;

// Where the program looks for the coastlines.
inline constexpr const char *CoastlinesPath = "/usr/share/doc/gnuplot/examples/world.dat";

// The lines of coast of a text; lines that are not two numbers in range are skipped.
std::vector<Coastline> ParseCoastlines(std::string_view text);
// The lines of coast of a file; empty when it cannot be read.
std::vector<Coastline> ReadCoastlines(const std::string &path);

} // namespace Gui
