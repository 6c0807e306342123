#include "Domain/Stations/StationIdentity.h"

#include <cmath>
#include <cstring>

#include "Utils/Angularutils.h"
#include "Utils/Stringutils.h"

namespace Domain {
namespace {

// Places closer than these are one place: a save that converts a position back and forth may
// change its last digits (1e-9 radians is some 6 mm on the ground).
constexpr double kSameAngle = 1e-9;   // radians
constexpr double kSameLength = 0.001; // in the grid unit

bool Near(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance; }

// A blank record holds zeros where no position was typed or computed.
bool HasGeographicPlace(const KelvarinStation &s) { return s.latitude != 0.0 || s.longitude != 0.0; }
bool HasGridPlace(const KelvarinStation &s) { return s.easting != 0.0 || s.northing != 0.0; }

// The names as the file holds them, each read within its width: the same bytes are the same
// name (nothing is made, so that a merge may ask it of every station).
bool SameName(const KelvarinStation &a, const KelvarinStation &b)
{
    const std::size_t length = ::strnlen(a.name, KelvarinStation::NameSize);
    return length == ::strnlen(b.name, KelvarinStation::NameSize) && std::memcmp(a.name, b.name, length) == 0;
}

// The latitude and longitude decide where either record holds them, in one CRS: a grid position
// may not have been computed again after they changed. Else the easting and northing do. A
// record without any position is at no place: two stations without one are told apart by name
// alone.
bool SamePlace(const KelvarinStation &a, const KelvarinStation &b)
{
    if (a.geog_crs_code != 0 && a.geog_crs_code == b.geog_crs_code && (HasGeographicPlace(a) || HasGeographicPlace(b)))
        return Near(a.latitude, b.latitude, kSameAngle) && Near(a.longitude, b.longitude, kSameAngle);
    if (a.grid_crs_code != 0 && a.grid_crs_code == b.grid_crs_code && (HasGridPlace(a) || HasGridPlace(b)))
        return Near(a.easting, b.easting, kSameLength) && Near(a.northing, b.northing, kSameLength);
    return false;
}

std::string AngleText(double radians, int axis)
{
    if (!std::isfinite(radians))
        return "?";
    double degrees = 0.0, minutes = 0.0, seconds = 0.0;
    char letter = ' ';
    RadiansToDMSParts(radians, axis, degrees, minutes, seconds, letter);
    RoundDMSSeconds(degrees, minutes, seconds, 3);
    const int wholeMinutes = static_cast<int>(minutes);
    return std::to_string(static_cast<int>(degrees)) + "\u00b0" + (wholeMinutes < 10 ? "0" : "") +
           std::to_string(wholeMinutes) + "'" + (seconds < 10.0 ? "0" : "") + FloatToFixedText(seconds, 3) + "\"" +
           letter;
}

} // namespace

bool IsSameStation(const KelvarinStation &was, const KelvarinStation &now)
{
    if (was.code != now.code)
        return false;
    return SameName(was, now) || SamePlace(was, now);
}

std::string StationPlaceText(const KelvarinStation &record)
{
    if (record.geog_crs_code != 0)
        return AngleText(record.latitude, 0) + " " + AngleText(record.longitude, 1);
    if (record.grid_crs_code != 0)
        return "E " + FloatToFixedText(record.easting, 3) + " N " + FloatToFixedText(record.northing, 3);
    return "no position";
}

std::string StationDescription(const KelvarinStation &record)
{
    std::string text = "station " + std::to_string(record.code);
    if (const std::string name = record.GetName(); !name.empty())
        text += " \"" + name + "\"";
    const std::string place = StationPlaceText(record);
    return text + (place == "no position" ? " (no position)" : " at " + place);
}

} // namespace Domain
