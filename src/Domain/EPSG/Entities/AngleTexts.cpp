// Angle texts of the non-decimal EPSG angle units (9107, 9108, 9115 to 9120).
#include "Domain/EPSG/Entities/AngleTexts.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <vector>

#include "App/ApplicationConstants.h"
#include "Utils/Mathutils.h"
#include "Utils/Stringutils.h"

namespace Domain::EPSG {

namespace {

// ---- Writing ------------------------------------------------------------------------------------

// printf's "%0<width>.<decimals>f" without the locale: the fixed text of a non-negative
// magnitude, zero-padded to `width` after an optional minus sign (which also marks a negative
// value whose degrees are 0, as in "-00 30 00.000000").
std::string PaddedFixed(bool negative, double magnitude, int decimals, int width) {
    std::string digits = FloatToFixedText(std::fabs(magnitude), decimals);
    const int room = width - (negative ? 1 : 0);
    if (static_cast<int>(digits.size()) < room)
        digits.insert(0, static_cast<std::size_t>(room) - digits.size(), '0');
    return negative ? "-" + digits : digits;
}

std::string PaddedFixed(double magnitude, int decimals, int width) {
    return PaddedFixed(false, magnitude, decimals, width);
}

char HemisphereLetter(double value, int axis) {
    const bool negative = value < 0.0;
    if (axis == axLatitude)
        return negative ? 'S' : 'N';
    return negative ? 'W' : 'E';
}

bool IsHemisphereAxis(int axis) { return axis == axLatitude || axis == axLongitude; }

// A longitude above 180 degrees is written as its western equivalent (once; values below -180
// and latitudes are written as they are).
double ReduceLongitude(double degrees, int axis) {
    if (axis == axLongitude && degrees > 180.0)
        return degrees - 360.0;
    return degrees;
}

// The signed value that gives the sign of a text: a value whose fields all come out as zero is
// written as zero, without a minus sign and with the north or east letter.
double SignSource(double value, bool fieldsAreZero) { return fieldsAreZero ? 0.0 : value; }

// Moves the hemisphere letter at the end of a hemisphere-last text to the front:
// "52 30 15.000000 N" -> "N 52 30 15.000000". Signed texts (axes other than 1 and 2) end in a
// digit and have no letter to move; they are returned unchanged.
std::string LetterFirst(const std::string &text, int axis) {
    if (!IsHemisphereAxis(axis) || text.empty())
        return text;
    return TrimText(std::string(1, text.back()) + " " + text.substr(0, text.size() - 1));
}

// ---- Reading ------------------------------------------------------------------------------------

struct AngleReading {
    double degrees = 0.0;
    bool ok = true;
    std::string error;

    void Fail(const std::string &reason) {
        if (ok) {
            ok = false;
            error = reason;
        }
    }
};

bool IsHemisphereChar(char c) {
    switch (c) {
    case 'N': case 'S': case 'E': case 'W':
    case 'n': case 's': case 'e': case 'w':
        return true;
    default:
        return false;
    }
}

char ToUpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Degree signs, primes, apostrophes and quotation marks separate fields like blanks. The degree
// sign is taken in UTF-8 and, for texts that come from 8-bit files, as the Latin-1 byte.
std::string BlankOutAngleMarks(const std::string &text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\'' || c == '"') {
            out += ' ';
        } else if (c == 0xC2 && i + 1 < text.size() &&
                   (static_cast<unsigned char>(text[i + 1]) == 0xB0 ||  // U+00B0 degree sign
                    static_cast<unsigned char>(text[i + 1]) == 0xBA)) { // U+00BA (used as one)
            out += ' ';
            ++i;
        } else if (c == 0xE2 && i + 2 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(text[i + 2]) == 0xB2 ||  // U+2032 prime
                    static_cast<unsigned char>(text[i + 2]) == 0xB3)) { // U+2033 double prime
            out += ' ';
            i += 2;
        } else if (c == 0xB0) {
            out += ' '; // a degree sign of an 8-bit (Latin-1) text
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::vector<std::string> SplitFields(const std::string &text) {
    std::vector<std::string> fields;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ')
            ++i;
        const std::size_t start = i;
        while (i < text.size() && static_cast<unsigned char>(text[i]) > ' ')
            ++i;
        if (i > start)
            fields.push_back(text.substr(start, i - start));
    }
    return fields;
}

// One numeric field: an optional sign, then a decimal number (digits, ".", fraction, exponent).
// `value` is what the C library's conversion would read from the front of the field (0 when
// nothing); `complete` tells whether the whole field was that number.
struct NumberField {
    double value = 0.0;
    bool negative = false;
    bool hasSign = false;
    bool complete = false;
    bool hasFraction = false;
};

NumberField ReadNumberField(std::string_view field) {
    NumberField result;
    std::size_t pos = 0;
    if (pos < field.size() && (field[pos] == '-' || field[pos] == '+')) {
        result.hasSign = true;
        result.negative = field[pos] == '-';
        ++pos;
    }
    const char *first = field.data() + pos;
    const char *last = field.data() + field.size();
    // Only a digit or "." may start the number proper: from_chars would also take "inf"/"nan".
    if (first == last || !((*first >= '0' && *first <= '9') || *first == '.'))
        return result;
    double magnitude = 0.0;
    const auto [ptr, ec] = std::from_chars(first, last, magnitude, std::chars_format::general);
    if (ec == std::errc::invalid_argument)
        return result;
    if (ec == std::errc::result_out_of_range)
        return result; // left incomplete: refused by the strict readers
    result.value = result.negative ? -magnitude : magnitude;
    result.complete = ptr == last && std::isfinite(magnitude);
    result.hasFraction = magnitude != std::floor(magnitude);
    return result;
}

// Reads an angle of up to `maxNumbers` numeric fields (degrees, minutes, seconds) with an
// optional hemisphere letter at the front or the back of the text, separate or glued to a
// number. Without a letter, a minus sign on the degrees gives the sign.
AngleReading ReadAngle(const std::string &text, int maxNumbers) {
    AngleReading reading;
    std::vector<std::string> fields = SplitFields(BlankOutAngleMarks(text));
    const std::string quoted = "\"" + TrimText(text) + "\"";
    if (fields.empty()) {
        reading.Fail("empty angle text");
        return reading;
    }

    // The hemisphere letter: first character of the text or last character of the text.
    char letter = 0;
    if (IsHemisphereChar(fields.front().front())) {
        letter = ToUpperAscii(fields.front().front());
        fields.front().erase(0, 1);
        if (fields.front().empty())
            fields.erase(fields.begin());
    }
    if (!fields.empty() && IsHemisphereChar(fields.back().back())) {
        if (letter != 0)
            reading.Fail("two hemisphere letters in angle " + quoted);
        letter = ToUpperAscii(fields.back().back());
        fields.back().pop_back();
        if (fields.back().empty())
            fields.pop_back();
    }

    if (fields.empty()) {
        reading.Fail("no number in angle " + quoted);
        return reading;
    }
    if (static_cast<int>(fields.size()) > maxNumbers) {
        reading.Fail("too many fields in angle " + quoted);
        // Fields beyond the unit's numbers are ignored, but a letter right after them still
        // gives the hemisphere ("52 30 15.12 S 0" is south), so the sign is never lost.
        const std::string &next = fields[static_cast<std::size_t>(maxNumbers)];
        if (letter == 0 && IsHemisphereChar(next.front()))
            letter = ToUpperAscii(next.front());
    }

    const int count = std::min(static_cast<int>(fields.size()), maxNumbers);
    static constexpr double divisors[3] = {1.0, 60.0, 3600.0};
    static constexpr const char *fieldNames[3] = {"degrees", "minutes", "seconds"};
    double magnitude = 0.0;
    bool minus = false;
    for (int i = 0; i < count; ++i) {
        const NumberField number = ReadNumberField(fields[static_cast<std::size_t>(i)]);
        if (!number.complete)
            reading.Fail(std::string(fieldNames[i]) + " of angle " + quoted + " are not a number");
        if (i == 0) {
            minus = number.negative;
        } else {
            if (number.hasSign)
                reading.Fail("signed " + std::string(fieldNames[i]) + " in angle " + quoted);
            if (std::fabs(number.value) >= 60.0)
                reading.Fail(std::string(fieldNames[i]) + " of angle " + quoted +
                             " are 60 or more");
        }
        if (i + 1 < count && number.hasFraction)
            reading.Fail(std::string(fieldNames[i]) + " of angle " + quoted +
                         " have a fraction but are followed by " + fieldNames[i + 1]);
        magnitude += std::fabs(number.value) / divisors[i];
    }

    bool negative = minus;
    if (letter == 'S' || letter == 'W') {
        negative = true;
    } else if (letter == 'N' || letter == 'E') {
        if (minus)
            reading.Fail("minus sign and hemisphere letter " + std::string(1, letter) +
                         " contradict in angle " + quoted);
        negative = false;
    }
    reading.degrees = negative ? -magnitude : magnitude;
    return reading;
}

// Number of numeric fields of each unit. 9115 shares the reading of 9107: a third field of a
// degree-minute text is taken as seconds.
int FieldCount(int uomCode) {
    switch (uomCode) {
    case 9107: case 9108: case 9115: case 9120:
        return 3;
    case 9118: case 9119:
        return 2;
    case 9116: case 9117:
        return 1;
    default:
        return 0;
    }
}

// Fractional part of a non-negative value.
double Frac(double x) { return x - std::floor(x); }

// 9108 fields of |degrees|, carried. The seconds are written with 6 decimals, so the degree's
// fraction (exact) is rounded to whole microseconds of arc and split from there: a rounding of
// the fraction to 1e-9 degree (3.6 microseconds) would write "00.654324" for "00.654321".
void SplitDMS(double absDegrees, double &d, double &m, double &s) {
    d = std::floor(absDegrees);
    const double seconds = RoundToDecimals(Frac(absDegrees) * 3600.0, 6);
    m = std::floor(seconds / 60.0);
    s = RoundToDecimals(seconds - m * 60.0, 6);
    NormalizeDMSFields(d, m, s);
}

// 9118 fields of |degrees|, carried. The minutes are written with 6 decimals, so they are
// rounded to those before the carry: 59.9999999 minutes would otherwise be written "60.000000".
void SplitDM(double absDegrees, double &d, double &m) {
    d = std::floor(absDegrees);
    const double f = RoundToDecimals(Frac(absDegrees), 9);
    m = RoundToDecimals(RoundToDecimals(f * 60.0, 7), 6);
    NormalizeDMFields(d, m);
}

// Smallest field steps that the texts show: a field below half of it prints as zero.
constexpr double HalfMicroSecond = 0.0000005;
constexpr double HalfMicroMinute = 0.0000005;
constexpr double HalfDegreeStep = 0.000000005;

} // namespace

// ---- Carries --------------------------------------------------------------------------------------

void NormalizeDMSFields(double &degrees, double &minutes, double &seconds) {
    if (seconds >= 60.0) {
        seconds -= 60.0;
        minutes += 1.0;
    }
    NormalizeDMFields(degrees, minutes);
}

void NormalizeDMFields(double &degrees, double &minutes) {
    if (minutes >= 60.0) {
        minutes -= 60.0;
        degrees += 1.0;
    }
    NormalizeDegrees(degrees);
}

void NormalizeDegrees(double &degrees) {
    if (degrees >= 360.0)
        degrees -= 360.0;
    else if (degrees <= -360.0)
        degrees += 360.0;
}

// ---- Field writers --------------------------------------------------------------------------------

std::string FormatDMSFields(double value, int axis, double degrees, double minutes,
                            double seconds) {
    const std::string mmss = " " + PaddedFixed(minutes, 0, 2) + " " + PaddedFixed(seconds, 6, 9);
    if (axis == axLatitude)
        return PaddedFixed(degrees, 0, 2) + mmss + " " + HemisphereLetter(value, axis);
    if (axis == axLongitude)
        return PaddedFixed(degrees, 0, 3) + mmss + " " + HemisphereLetter(value, axis);
    // The sign stands on the degrees, also when they are 0 ("-00 30 00.000000").
    return PaddedFixed(value < 0.0, degrees, 0, 3) + mmss;
}

std::string FormatDMFields(double value, int axis, double degrees, double minutes) {
    const std::string mm = " " + PaddedFixed(minutes, 6, 9);
    if (axis == axLatitude)
        return PaddedFixed(degrees, 0, 2) + mm + " " + HemisphereLetter(value, axis);
    if (axis == axLongitude)
        return PaddedFixed(degrees, 0, 3) + mm + " " + HemisphereLetter(value, axis);
    return PaddedFixed(value < 0.0, degrees, 0, 3) + mm;
}

std::string FormatDecimalDegreesFields(double value, int axis, double degrees) {
    if (axis == axLatitude)
        return PaddedFixed(degrees, 8, 11) + " " + HemisphereLetter(value, axis);
    if (axis == axLongitude)
        return PaddedFixed(degrees, 8, 12) + " " + HemisphereLetter(value, axis);
    return PaddedFixed(value < 0.0, degrees, 8, 13);
}

// ---- Writers ---------------------------------------------------------------------------------------

std::string FormatDegreeMinuteSecondHemisphereText(double degrees, int axis) {
    if (!std::isfinite(degrees))
        return FloatToText(degrees);
    const double x = ReduceLongitude(degrees, axis);
    double d, m, s;
    SplitDMS(std::fabs(x), d, m, s);
    const bool zero = d == 0.0 && m == 0.0 && s < HalfMicroSecond;
    return FormatDMSFields(SignSource(x, zero), axis, d, m, s);
}

std::string FormatDegreeMinuteHemisphereText(double degrees, int axis) {
    if (!std::isfinite(degrees))
        return FloatToText(degrees);
    const double x = ReduceLongitude(degrees, axis);
    double d, m;
    SplitDM(std::fabs(x), d, m);
    const bool zero = d == 0.0 && m < HalfMicroMinute;
    return FormatDMFields(SignSource(x, zero), axis, d, m);
}

std::string FormatDegreeHemisphereText(double degrees, int axis) {
    if (!std::isfinite(degrees))
        return FloatToText(degrees);
    const double x = ReduceLongitude(degrees, axis);
    double v = RoundToDecimals(std::fabs(x), 7);
    NormalizeDegrees(v);
    const bool zero = v < HalfDegreeStep;
    return FormatDecimalDegreesFields(SignSource(x, zero), axis, v);
}

std::string FormatDegreeMinuteSecondText(double degrees) {
    return FormatDegreeMinuteSecondHemisphereText(degrees, axNone);
}

std::string FormatDegreeMinuteText(double degrees) {
    return FormatDegreeMinuteHemisphereText(degrees, axNone);
}

std::string FormatHemisphereDegreeText(double degrees, int axis) {
    if (!std::isfinite(degrees))
        return FloatToText(degrees);
    return LetterFirst(FormatDegreeHemisphereText(degrees, axis), axis);
}

std::string FormatHemisphereDegreeMinuteText(double degrees, int axis) {
    if (!std::isfinite(degrees))
        return FloatToText(degrees);
    return LetterFirst(FormatDegreeMinuteHemisphereText(degrees, axis), axis);
}

std::string FormatHemisphereDegreeMinuteSecondText(double degrees, int axis) {
    if (!std::isfinite(degrees))
        return FloatToText(degrees);
    return LetterFirst(FormatDegreeMinuteSecondHemisphereText(degrees, axis), axis);
}

// ---- Readers ---------------------------------------------------------------------------------------

bool IsAngleTextUOM(int uomCode) { return FieldCount(uomCode) > 0; }

double ParseAngleText(int uomCode, const std::string &text) {
    const int count = FieldCount(uomCode);
    if (count == 0)
        return 0.0;
    return ReadAngle(text, count).degrees;
}

bool TryParseAngleText(int uomCode, const std::string &text, double &degrees,
                       std::string *error) {
    const int count = FieldCount(uomCode);
    if (count == 0) {
        if (error)
            *error = "unit " + std::to_string(uomCode) + " has no angle text";
        return false;
    }
    const AngleReading reading = ReadAngle(text, count);
    if (!reading.ok) {
        if (error)
            *error = reading.error;
        return false;
    }
    degrees = reading.degrees;
    return true;
}

std::string FormatAngleText(int uomCode, double degrees, int axis) {
    switch (uomCode) {
    case 9107: return FormatDegreeMinuteSecondText(degrees);
    case 9108: return FormatDegreeMinuteSecondHemisphereText(degrees, axis);
    case 9115: return FormatDegreeMinuteText(degrees);
    case 9116: return FormatDegreeHemisphereText(degrees, axis);
    case 9117: return FormatHemisphereDegreeText(degrees, axis);
    case 9118: return FormatDegreeMinuteHemisphereText(degrees, axis);
    case 9119: return FormatHemisphereDegreeMinuteText(degrees, axis);
    case 9120: return FormatHemisphereDegreeMinuteSecondText(degrees, axis);
    default: return std::string();
    }
}

double ParseDegreeMinuteSecondText(const std::string &text) { return ParseAngleText(9107, text); }
double ParseDegreeMinuteSecondHemisphereText(const std::string &text) {
    return ParseAngleText(9108, text);
}
double ParseDegreeMinuteText(const std::string &text) { return ParseAngleText(9115, text); }
double ParseDegreeHemisphereText(const std::string &text) { return ParseAngleText(9116, text); }
double ParseHemisphereDegreeText(const std::string &text) { return ParseAngleText(9117, text); }
double ParseDegreeMinuteHemisphereText(const std::string &text) {
    return ParseAngleText(9118, text);
}
double ParseHemisphereDegreeMinuteText(const std::string &text) {
    return ParseAngleText(9119, text);
}
double ParseHemisphereDegreeMinuteSecondText(const std::string &text) {
    return ParseAngleText(9120, text);
}

// ---- Radians ---------------------------------------------------------------------------------------

double DMSTextToRadians(const std::string &text) {
    return ParseDegreeMinuteSecondHemisphereText(text) * RadiansPerDegree;
}

bool TryDMSTextToRadians(const std::string &text, double &radians, std::string *error) {
    double degrees = 0.0;
    if (!TryParseAngleText(9108, text, degrees, error))
        return false;
    radians = degrees * RadiansPerDegree;
    return true;
}

std::string RadiansToDMSText(double radians, int axis) {
    return FormatDegreeMinuteSecondHemisphereText(radians * DegreesPerRadian, axis);
}

} // namespace Domain::EPSG
