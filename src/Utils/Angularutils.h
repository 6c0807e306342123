// Angles in radians to and from degrees, minutes, seconds and a hemisphere letter, and angles
// read from fixed-column degree-minute-second texts.
//
// Axis selector: 0 latitude (N/S), 1 longitude (E/W), any other value no hemisphere (blank).
// Degree, minute and second parts are magnitudes; the sign lives in the hemisphere letter.
#pragma once

#include <string>

// "N"/"S" for axis 0, "E"/"W" for axis 1 (zero counts north/east, NaN south/west), else ' '.
char HemisphereLetter(double angle, int axis);

// Whole degrees and minutes and the seconds of |angle|, rounded so that a value a hair below a
// whole degree or minute comes out whole (30, 0, 0 rather than 29, 59, 59.99999); seconds < 60.
void RadiansToDMS(double radians, int axis, int &degrees, int &minutes, double &seconds,
                  char &letter);
// The same parts without rounding the minutes (degrees and minutes as whole doubles).
void RadiansToDMSParts(double radians, int axis, double &degrees, double &minutes, double &seconds,
                       char &letter);

// Rounds the seconds to `decimals` places and carries a rounded 60 seconds into the minutes and
// then 60 minutes into the degrees, so that the parts printed with that many decimals never show
// 60 (59.99999" at 4 decimals gives the next whole minute and 00.0000"). Parts are magnitudes.
void RoundDMSSeconds(double &degrees, double &minutes, double &seconds, int decimals);

// Decimal degrees of the parts: negative when the letter is "S" or "W" (either case), otherwise
// positive. The sign of `degrees` is not spread to the other parts.
double DMSToDegrees(int degrees, int minutes, double seconds, char letter);
double DMSToDegrees(double degrees, double minutes, double seconds, char letter);
double DMSToRadians(double degrees, double minutes, double seconds, char letter);

// Reads columns 1-3 degrees, 6-7 minutes, 10-16 seconds ("." separator) and, when the text is
// longer than 16 characters, column 17 as the hemisphere letter. Unreadable fields count 0.
double FixedDMSTextToDegrees(const std::string &text);
double FixedDMSTextToRadians(const std::string &text);

// The one rule for a geographic position that is read from a file or typed: a latitude lies within
// -90..90 degrees and a longitude within -180..180 degrees, both ends included, whatever unit or
// prime meridian the text was written in (the angle is given here in radians). A value outside is
// refused by whoever read it, naming the field or record; it is never brought into range, since a
// longitude of 190 is as likely a slip as a latitude of 95. The tolerance (1e-12 rad, about 6
// micrometres) only absorbs the rounding of a unit conversion, so that 100 grads is still 90
// degrees while 90.0000001 degrees is refused.
bool LatitudeInRange(double radians);
bool LongitudeInRange(double radians);
// The one rule for a longitude a computation gives back: brought into -pi..pi (any number of
// turns; the same meridian), a value already in range returned unchanged to the last digit.
// +-pi both stay as they are. A value that is not finite stays so.
double ReduceLongitude(double radians);

// "latitude 95.0000000 is outside -90..90 degrees" (axis 0) or "longitude ... outside -180..180
// degrees" (axis 1): the reason for a refusal, with the value in decimal degrees.
std::string AngleOutOfRangeReason(double radians, int axis);
