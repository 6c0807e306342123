/*
 * Turns a text of longitude and latitude pairs into lines of coast. ReadCoastlines loads a whole
 * file and passes it to ParseCoastlines, which walks it line by line. Each line is trimmed with
 * Trim and must hold exactly two numbers read by ReadNumber. Points collect into the current line
 * of coast until a blank line or the end of the text closes it.
 */
#include "Gui/Logic/Coastlines.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace Gui {

namespace {

// Strips blanks, tabs and carriage returns at both ends, so CR LF text reads like LF text; an
// all-blank text gives an empty view.
std::string_view Trim(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Takes one number off the front of `text` and leaves `text` just past it, so two calls read a
// pair. A leading '+' is skipped by hand because from_chars rejects it, and "inf" or "nan" count
// as failure.
bool ReadNumber(std::string_view &text, double &value)
{
    text = Trim(text);
    const char *begin = text.data();
    const char *end = begin + text.size();
    if (begin != end && *begin == '+')
        ++begin;
    auto [next, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || !std::isfinite(value))
        return false;
    text = std::string_view(next, static_cast<std::size_t>(end - next));
    return true;
}

} // namespace

std::vector<Coastline> ParseCoastlines(std::string_view text)
{
    std::vector<Coastline> lines;
    Coastline current;
    // A line of coast is kept only with at least two points, so single points and runs of blank
    // lines add nothing; `current` is cleared in both cases.
    auto finish = [&] {
        if (current.size() >= 2)
            lines.push_back(std::move(current));
        current.clear();
    };
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = Trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty()) {
            finish();
            continue;
        }
        // A comment line neither adds a point nor closes the current line of coast.
        if (line.front() == '#')
            continue;
        GeoPoint point{};
        // "12.5 41.9" gives a point, while "12.5" or "12.5 41.9 3" is skipped without ending the
        // line of coast.
        if (!ReadNumber(line, point.longitude) || !ReadNumber(line, point.latitude) ||
            !Trim(line).empty())
            continue;
        if (std::fabs(point.longitude) > 180 || std::fabs(point.latitude) > 90)
            continue;
        current.push_back(point);
    }
    // The last line of coast needs no blank line after it.
    finish();
    return lines;
}

std::vector<Coastline> ReadCoastlines(const std::string &path)
{
    // Binary mode passes carriage returns through unchanged; Trim removes them later.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::ostringstream text;
    text << in.rdbuf();
    return ParseCoastlines(text.str());
}

} // namespace Gui
