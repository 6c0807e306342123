// Angle texts of the non-decimal EPSG angle units: degrees, minutes and seconds, with or without
// a hemisphere letter in front or behind.
//
//   9107 degree minute second              "052 30 15.120000"   (signed, no letter)
//   9108 degree minute second hemisphere   "52 30 15.120000 N"
//   9115 degree minute                     "052 30.252000"      (signed, no letter)
//   9116 degree hemisphere                 "52.50420000 N"
//   9117 hemisphere degree                 "N 52.50420000"
//   9118 degree minute hemisphere          "52 30.252000 N"
//   9119 hemisphere degree minute          "N 52 30.252000"
//   9120 hemisphere degree minute second   "N 52 30 15.120000"
//
// Values are decimal degrees, positive north and east. The axis selects the hemisphere letters:
// 1 latitude (N/S), 2 longitude (E/W), any other value (0 as a rule) a signed text without a
// letter. Zero counts as north or east.
//
// Reading is lenient about the form and strict about the value. Degree signs, apostrophes and
// quotation marks separate fields like blanks; the hemisphere letter may stand first or last,
// separate or glued to a number ("30S"); without a letter a leading minus makes the angle
// negative, in every unit. The sign is never lost: a text that gives a sign twice in
// contradiction ("-52 30 N") or that is not a complete angle is refused by the Try readers.
#pragma once

#include <string>

namespace Domain::EPSG {

// Axis kinds of the angle texts.
inline constexpr int axNone = 0;
inline constexpr int axLatitude = 1;
inline constexpr int axLongitude = 2;

// Readers: text -> decimal degrees. They never fail: a text that cannot be read gives the value
// that could be made of it (0 for an empty text or one without any number). Use
// TryParseAngleText where a wrong value must not be stored.
double ParseDegreeMinuteSecondText(const std::string &text);           // 9107
double ParseDegreeMinuteSecondHemisphereText(const std::string &text); // 9108
double ParseDegreeMinuteText(const std::string &text);                 // 9115
double ParseDegreeHemisphereText(const std::string &text);             // 9116
double ParseHemisphereDegreeText(const std::string &text);             // 9117
double ParseDegreeMinuteHemisphereText(const std::string &text);       // 9118
double ParseHemisphereDegreeMinuteText(const std::string &text);       // 9119
double ParseHemisphereDegreeMinuteSecondText(const std::string &text); // 9120

// Writers: decimal degrees -> text. A value that is not finite is written as "NAN", "INF" or
// "-INF", which no reader takes for an angle.
std::string FormatDegreeMinuteSecondText(double degrees);                                // 9107
std::string FormatDegreeMinuteSecondHemisphereText(double degrees, int axis);            // 9108
std::string FormatDegreeMinuteText(double degrees);                                      // 9115
std::string FormatDegreeHemisphereText(double degrees, int axis);                        // 9116
std::string FormatHemisphereDegreeText(double degrees, int axis);                        // 9117
std::string FormatDegreeMinuteHemisphereText(double degrees, int axis);                  // 9118
std::string FormatHemisphereDegreeMinuteText(double degrees, int axis);                  // 9119
std::string FormatHemisphereDegreeMinuteSecondText(double degrees, int axis);            // 9120

// True for the unit codes above (9107, 9108, 9115 to 9120).
bool IsAngleTextUOM(int uomCode);
// The reader of the unit; 0 for a code that is not an angle-text unit.
double ParseAngleText(int uomCode, const std::string &text);
// The reader of the unit, strict: false (and `degrees` untouched) for an empty text, a field
// that is not a number, more fields than the unit has, minutes or seconds outside 0 to below 60,
// a fraction on a field that is followed by a smaller one, a sign on minutes or seconds, two
// hemisphere letters, or a minus together with N or E. `error`, when given, receives a
// lower-case reason naming the text.
bool TryParseAngleText(int uomCode, const std::string &text, double &degrees,
                       std::string *error = nullptr);
// The writer of the unit; the empty text for a code that is not an angle-text unit.
std::string FormatAngleText(int uomCode, double degrees, int axis);

// Field writers: `value` gives only the sign; the fields are non-negative.
std::string FormatDMSFields(double value, int axis, double degrees, double minutes,
                            double seconds);
std::string FormatDMFields(double value, int axis, double degrees, double minutes);
std::string FormatDecimalDegreesFields(double value, int axis, double degrees);

// Carries: seconds of 60 or more go into the minutes, minutes of 60 or more into the degrees,
// and a full turn of degrees is taken off (each step at most once).
void NormalizeDMSFields(double &degrees, double &minutes, double &seconds);
void NormalizeDMFields(double &degrees, double &minutes);
void NormalizeDegrees(double &degrees);

// The 9108 text in radians, and back.
double DMSTextToRadians(const std::string &text);
bool TryDMSTextToRadians(const std::string &text, double &radians, std::string *error = nullptr);
std::string RadiansToDMSText(double radians, int axis);

} // namespace Domain::EPSG
