#include "Utils/Angularutils.h"

#include "App/ApplicationConstants.h"
#include "Utils/Mathutils.h"
#include "Utils/Stringutils.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>

namespace {

// An int part of a non-negative whole number of degrees or minutes, kept inside int's range
// (an angle of billions of degrees is nonsense, but must not be undefined behaviour).
int WholePart(double v)
{
    if (!(v >= 0.0))
        return 0;
    if (v >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(std::floor(v));
}

// Where the number of a fixed-column field starts: past its leading blanks and a plus sign
// (which from_chars does not take; a minus sign is left to it).
const char *NumberStart(const std::string &field)
{
    const char *p = field.data();
    const char *end = p + field.size();
    while (p != end && (*p == ' ' || *p == '\t'))
        ++p;
    if (p != end && *p == '+')
        ++p;
    return p;
}

// Leading blanks, optional sign, digits up to the first non-digit; nothing readable gives 0.
int LeadingInt(const std::string &field)
{
    int value = 0;
    std::from_chars(NumberStart(field), field.data() + field.size(), value, 10);
    return value;
}

// The longest leading decimal number after blanks; nothing readable gives 0.
double LeadingFloat(const std::string &field) { return LeadingTextToFloat(field); }

} // namespace

char HemisphereLetter(double angle, int axis)
{
    const bool positive = angle >= 0.0; // NaN compares false: south or west
    switch (axis) {
    case 0:
        return positive ? 'N' : 'S';
    case 1:
        return positive ? 'E' : 'W';
    default:
        return ' ';
    }
}

void RadiansToDMS(double radians, int axis, int &degrees, int &minutes, double &seconds,
                  char &letter)
{
    letter = HemisphereLetter(radians, axis);
    // Rounding the degrees to 9 and the minutes to 7 decimals lets an angle a hair below a whole
    // degree or minute (the usual result of a radian conversion) come out whole, so the seconds
    // never read 59.99999 or 60.
    const double d = RoundToDecimals(std::fabs(radians) * DegreesPerRadian, 9);
    degrees = WholePart(d);
    const double m = RoundToDecimals((d - degrees) * 60.0, 7);
    minutes = WholePart(m);
    seconds = (m - minutes) * 60.0;
    if (!std::isfinite(seconds))
        seconds = 0.0;
}

void RadiansToDMSParts(double radians, int axis, double &degrees, double &minutes, double &seconds,
                       char &letter)
{
    letter = HemisphereLetter(radians, axis);
    const double d = RoundToDecimals(std::fabs(radians) * DegreesPerRadian, 9);
    degrees = std::floor(d);
    const double m = (d - degrees) * 60.0;
    minutes = std::floor(m);
    seconds = (m - minutes) * 60.0;
}

void RoundDMSSeconds(double &degrees, double &minutes, double &seconds, int decimals)
{
    if (!std::isfinite(seconds))
        return;
    const double scale = std::pow(10.0, decimals < 0 ? 0 : (decimals > 15 ? 15 : decimals));
    seconds = std::round(seconds * scale) / scale;
    if (seconds >= 60.0) {
        seconds -= 60.0;
        minutes += 1.0;
    }
    if (minutes >= 60.0) {
        minutes -= 60.0;
        degrees += 1.0;
    }
}

double DMSToDegrees(double degrees, double minutes, double seconds, char letter)
{
    const double value = degrees + minutes / 60.0 + seconds / 3600.0;
    const char upper = (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 'a' + 'A') : letter;
    return (upper == 'S' || upper == 'W') ? -value : value;
}

double DMSToDegrees(int degrees, int minutes, double seconds, char letter)
{
    return DMSToDegrees(static_cast<double>(degrees), static_cast<double>(minutes), seconds, letter);
}

double DMSToRadians(double degrees, double minutes, double seconds, char letter)
{
    return DMSToDegrees(degrees, minutes, seconds, letter) * RadiansPerDegree;
}

double FixedDMSTextToDegrees(const std::string &text)
{
    std::string field;
    SubStringCString(text, 1, 3, field);
    const int degrees = LeadingInt(field);
    SubStringCString(text, 6, 2, field);
    const int minutes = LeadingInt(field);
    SubStringCString(text, 10, 7, field);
    const double seconds = LeadingFloat(field);
    const char letter = text.size() > 16 ? text[16] : ' ';
    return DMSToDegrees(degrees, minutes, seconds, letter);
}

double FixedDMSTextToRadians(const std::string &text)
{
    return FixedDMSTextToDegrees(text) * RadiansPerDegree;
}

namespace {
constexpr double kRangeTolerance = 1e-12; // radians
}

bool LatitudeInRange(double radians)
{
    return std::isfinite(radians) && std::fabs(radians) <= M_PI / 2 + kRangeTolerance;
}

bool LongitudeInRange(double radians)
{
    return std::isfinite(radians) && std::fabs(radians) <= M_PI + kRangeTolerance;
}

double ReduceLongitude(double radians)
{
    if (radians >= -M_PI && radians <= M_PI)
        return radians;
    return std::remainder(radians, 2.0 * M_PI);
}

std::string AngleOutOfRangeReason(double radians, int axis)
{
    char text[96];
    std::snprintf(text, sizeof text, "%s %.7f is outside %s degrees",
                  axis == 0 ? "latitude" : "longitude", radians * 180.0 / M_PI,
                  axis == 0 ? "-90..90" : "-180..180");
    return text;
}
