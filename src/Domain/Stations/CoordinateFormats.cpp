/*
 * Reads station records into an ImportOperation and writes converted records back out. It handles
 * four layouts: fixed-width and delimited records described by a format of field letters, and P190
 * cards and SPS records at fixed columns. ComputeFieldRanges turns a format into per-letter ranges
 * that ReadFixedWidthRecord and ReadDelimitedRecord use. Each reader stores every present field
 * through StoreLetter, stops at the first refusal with its reason, and then checks the angle
 * parts. The Append functions write the same layouts, copying the input columns they do not
 * convert. CoordinateFileReader feeds the readers from one buffer, as lines or as cards of a fixed
 * width that may lack line ends.
 */
#include "Domain/Stations/CoordinateFormats.h"

#include "App/ApplicationConstants.h"
#include "App/KelvarinProject.h"
#include "Utils/Angularutils.h"
#include "Utils/Cp1252.h"
#include "Utils/Stringutils.h"
#include "Utils/Utf8.h"
#include "Domain/EPSG/Entities/CodeRanges.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Help text for the field letters, covering both the fixed-width and the delimited kind of format,
// with examples of each.
const char *const StationFormatDescription =
    "NAME:\nn = station name\n\nGEOGRAPHIC:\nD = degrees latitude       M = minutes latitude       S = seconds "
    "latitude       H = hemisphere latitude\nd = degrees longitude      m = minutes longitude      s = seconds "
    "longitude      h = hemisphere longitude\nz = height above ellipsoid\n\nOR GRID:\nE = easting                "
    "N = northing\nv = elevation\n\nOR GEOCENTRIC:\nX = geocentric X           Y = geocentric Y           Z = "
    "geocentric Z\n\nOTHER:\ne = epoch\n\nany other character = do not import field\n\nFile records beginning "
    "with a forward slash (/) will not be imported\n\nFile records must be terminated with cr/lf\n\nFIXED "
    "WIDTH:\nformat characters must match exact file positions\n\nExamples:\ndata:   station1 45 00 00.000 N "
    "001 00 00.00 E 10.0\nformat: nnnnnnnn DD MM SSSSSS H ddd mm sssss h zzzz\n\ndata:   0010000.00e "
    "450000.000n 10.0 station1\nformat: dddmmsssssh DDMMSSSSSSH zzzz nnnnnnnn\n\ndata:   station1 45.00000N "
    "001.00000E 10.0\nformat: nnnnnnnn DDDDDDDDH dddddddddh zzzz\n\ndata:   station1 -45.00000 -001.00000 "
    "10.0\nformat: nnnnnnnn DDDDDDDDD dddddddddd zzzz\n\ndata:   station1 123456.7 23456789.0 10.0\nformat: "
    "nnnnnnnn EEEEEEEE NNNNNNNNNN vvvv\n\nOR DELIMITED:\nonly one character is used to represent a "
    "field,\nfield delimiter character(s) must be provided\n\nExamples:\ndata:   "
    "station1,45,00,00.000,n,001,00,00.000,e,10.00\nformat: nDMSHdmshz\nfield delimiter: ,\n\ndata:   "
    "station1##1234567.8##23456789.0##10.00\nformat: nENv\nfield delimiter: ##\n";

// Indexed by letter, like the targets table in StoreLetter, so both must keep the same order.
// CheckAngleParts also relies on minutes and seconds following their degrees in this order.
const char *const FormatLetterNames[FormatLetterCount] = {
    "Name",      "Latitude degrees",  "Latitude minutes",  "Latitude seconds",  "Latitude hemisphere",
    "Longitude degrees", "Longitude minutes", "Longitude seconds", "Longitude hemisphere", "Height",
    "Easting",   "Northing",          "Elevation",         "X",                 "Y",
    "Z",         "Epoch"};

namespace {

// Columns first..last (1-based) of a record, fewer when it is shorter.
std::string_view Columns(std::string_view record, int first, int last)
{
    // Empty when the range starts before column 1, is reversed, or starts past the end. substr
    // clamps the length, so for "ABCDE" columns 4..8 give "DE".
    if (first < 1 || last < first || static_cast<std::size_t>(first) > record.size())
        return {};
    return record.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1));
}

// Every byte up to the blank (control characters and the blank itself) counts as space. The
// unsigned cast keeps bytes of 0x80 and above, so non-ASCII text is never trimmed away.
std::string_view Trimmed(std::string_view text)
{
    std::size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ')
        --e;
    return text.substr(b, e - b);
}

// The text of a field as a refusal may quote it: control characters shown as "?".
std::string Quotable(std::string_view field)
{
    // Trimmed first, so the quoted text shows the value without its padding.
    std::string text(Trimmed(field));
    for (char &c : text)
        if (static_cast<unsigned char>(c) < ' ' || c == '\x7f')
            c = '?';
    return text;
}

bool ReadNumber(std::string_view field, int letter, double &out, std::string &refusal)
{
    // NumberRefusal writes the value into `out` and returns an empty text on success, so success
    // is an empty refusal.
    refusal = NumberRefusal(FormatLetterNames[letter], Quotable(field), "a number", out);
    return refusal.empty();
}

bool ReadName(std::string_view field, std::string &out, std::string &refusal)
{
    const std::string_view name = Trimmed(field);
    bool ascii = true;
    for (const char c : name) {
        // A single control character or DEL refuses the whole name rather than being dropped.
        if (static_cast<unsigned char>(c) < ' ' || c == '\x7f') {
            refusal = TextRefusal(FormatLetterNames[flName], Quotable(name), "a name without control characters");
            return false;
        }
        // Tracks whether every byte is ASCII, so a plain ASCII name is never passed to TextToUtf8.
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    }
    // Names are UTF-8 from here on: a name that is not UTF-8 is Windows-1252, as older files
    // were written.
    out.assign(name);
    if (!ascii)
        out = TextToUtf8(out);
    return true;
}

// A hemisphere letter: N or S for the latitude, E or W for the longitude, either case.
bool ReadHemisphere(std::string_view field, int letter, char &out, std::string &refusal)
{
    const std::string_view t = Trimmed(field);
    const char *letters = letter == flLatHem ? "NnSs" : "EeWw";
    // Exactly one character must remain after trimming. "N " is read as N, while "NO", an empty
    // field and an E for a latitude are refused.
    if (t.size() != 1 || std::strchr(letters, t[0]) == nullptr) {
        refusal = TextRefusal(FormatLetterNames[letter], Quotable(t), letter == flLatHem ? "N or S" : "E or W");
        return false;
    }
    out = t[0];
    return true;
}

// The value a letter feeds, by its place in the table.
bool StoreLetter(ImportOperation &op, int letter, std::string_view field, std::string &refusal)
{
    // Name and hemispheres are text and are handled before the number table, so that table's null
    // slots at those indices are never reached. `letter` must be below FormatLetterCount.
    switch (letter) {
    case flName: return ReadName(field, op.name, refusal);
    case flLatHem: return ReadHemisphere(field, letter, op.lat_hem, refusal);
    case flLonHem: return ReadHemisphere(field, letter, op.lon_hem, refusal);
    default: break;
    }
    double *const targets[FormatLetterCount] = {
        nullptr,    &op.lat_deg,  &op.lat_min,   &op.lat_sec,   nullptr, &op.lon_deg, &op.lon_min, &op.lon_sec,
        nullptr,    &op.height,   &op.easting,   &op.northing,  &op.elevation, &op.X, &op.Y, &op.Z, &op.epoch};
    return targets[letter] == nullptr || ReadNumber(field, letter, *targets[letter], refusal);
}

// Degrees, minutes and seconds with their hemisphere letter in degrees: the sign of the degrees is
// the sign of the whole angle.
double PartsToDegrees(double degrees, double minutes, double seconds, char letter)
{
    // The degrees are made positive before DMSToDegrees, and the minus sign is put back
    // afterwards. signbit also catches -0, so "-00 30 00" with N gives -0.5 rather than 0.5.
    const double value = DMSToDegrees(std::fabs(degrees), minutes, seconds, letter);
    return std::signbit(degrees) ? -std::fabs(value) : value;
}

// The angle parts of the record: minutes and seconds from 0 to below 60, no minus sign on the
// degrees together with an S or W (which would say south twice), and an angle that exists: a
// latitude within -90..90 and a longitude within -180..180 degrees, never brought into range.
bool CheckAngleParts(const ImportOperation &op, std::string &refusal)
{
    // degreeLetter + 1 and + 2 name the minutes and seconds letters in refusals, which depends on
    // the order of FormatLetterNames.
    const auto check = [&](double degrees, double minutes, double seconds, char letter, int degreeLetter) {
        const auto inRange = [&](double value, int which) {
            if (value >= 0 && value < 60)
                return true;
            refusal = std::string(FormatLetterNames[which]) + ": " + FloatToText(value) + " is not from 0 to below 60";
            return false;
        };
        if (!inRange(minutes, degreeLetter + 1) || !inRange(seconds, degreeLetter + 2))
            return false;
        const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
        // signbit also flags -0, so "-00" with S is refused like "-45" with S.
        if (std::signbit(degrees) && (upper == 'S' || upper == 'W')) {
            refusal = std::string(FormatLetterNames[degreeLetter]) + ": a minus sign and " + upper +
                      " together";
            return false;
        }
        return true;
    };
    if (!check(op.lat_deg, op.lat_min, op.lat_sec, op.lat_hem, flLatDeg) ||
        !check(op.lon_deg, op.lon_min, op.lon_sec, op.lon_hem, flLonDeg))
        return false;
    // The range checks take radians; the message helper gets 0 for a latitude and 1 for a
    // longitude.
    const double latitude = LatitudeDegrees(op) * RadiansPerDegree;
    const double longitude = LongitudeDegrees(op) * RadiansPerDegree;
    if (!LatitudeInRange(latitude)) {
        refusal = AngleOutOfRangeReason(latitude, 0);
        return false;
    }
    if (!LongitudeInRange(longitude)) {
        refusal = AngleOutOfRangeReason(longitude, 1);
        return false;
    }
    return true;
}

// A card field is read whole or not at all: a card that ends inside a field (or before one it
// needs) is refused, naming the field as cut, instead of being read from what is left of it.
bool CardFieldWhole(std::string_view card, int first, int last, const char *name, std::string &refusal)
{
    // Only the end matters here, because a card long enough to reach `last` also holds `first`.
    // For a 30-column card and a field at columns 30-34, the refusal reads "columns 30-34, the
    // card ends at column 30".
    if (card.size() >= static_cast<std::size_t>(last))
        return true;
    refusal = std::string(name) + ": the field is cut (columns " + std::to_string(first) + "-" +
              std::to_string(last) + ", the card ends at column " + std::to_string(card.size()) + ")";
    return false;
}

// The numbers of a card at their 1-based columns; false at the first one refused. A field with a
// `blank` flag may be left blank (or lie past the end of the card): the flag is then set and the
// value 0; any other field must hold a whole number.
struct CardField {
    int first, last, letter;
    double *value;
    bool *blank = nullptr;
};
bool ReadCardFields(std::string_view card, std::initializer_list<CardField> fields, std::string &refusal)
{
    for (const CardField &f : fields) {
        // A field counts as blank only when the card ends before its first column, or when the
        // card holds the whole field and it is all blank. An elevation at 65-70 on a 67-column
        // card is neither, so CardFieldWhole refuses it as cut.
        const bool blank = f.blank != nullptr &&
                           (card.size() < static_cast<std::size_t>(f.first) ||
                            (card.size() >= static_cast<std::size_t>(f.last) &&
                             Trimmed(Columns(card, f.first, f.last)).empty()));
        // The flag is only ever set here, never cleared, so callers reset it before reading a
        // card.
        if (blank) {
            *f.blank = true;
            *f.value = 0.0;
            continue;
        }
        if (!CardFieldWhole(card, f.first, f.last, FormatLetterNames[f.letter], refusal) ||
            !ReadNumber(Columns(card, f.first, f.last), f.letter, *f.value, refusal))
            return false;
    }
    return true;
}

void AppendDelimiter(std::string &out, bool &written, char delimiter)
{
    // Puts the delimiter before every field but the first one written on the line.
    if (written)
        out += delimiter;
    written = true;
}

// The converted latitude or longitude as printed parts, the seconds rounded and carried.
struct PrintedDMS {
    double d, m, s;
};
PrintedDMS Printed(double d, double m, double s, int decimals)
{
    // RoundDMSSeconds rounds the seconds to `decimals` and carries the overflow. At 2 decimals, 10
    // 59 59.996 prints as 11 00 00.00 rather than 10 59 60.00.
    RoundDMSSeconds(d, m, s, decimals);
    return {d, m, s};
}

// Zero-padded degrees (degreeWidth digits), minutes (2) and seconds (2 digits before the point and
// `secondDecimals` after it), then the hemisphere letter; `delimiter` between them unless 0.
void AppendDMS(std::string &out, const PrintedDMS &dms, char hemisphere, int degreeWidth, int secondDecimals,
               char delimiter)
{
    // The widths are minimums, so a value needing more digits is written whole. A seconds width of
    // 3 + decimals means two digits, the point and the decimals: 4 decimals give "05.1234".
    AppendFixed(out, dms.d, 0, degreeWidth, true);
    if (delimiter != 0)
        out += delimiter;
    AppendFixed(out, dms.m, 0, 2, true);
    if (delimiter != 0)
        out += delimiter;
    AppendFixed(out, dms.s, secondDecimals, 3 + secondDecimals, true);
    if (delimiter != 0)
        out += delimiter;
    out += hemisphere;
}

// Columns first..last as read, padded with blanks to their width when the record is shorter.
void AppendColumnsPadded(std::string &out, std::string_view record, int first, int last)
{
    const std::string_view part = Columns(record, first, last);
    out.append(part);
    // Keeps the following output columns in place. A 20-character record copied as columns 1-25
    // gets 5 blanks added.
    out.append(static_cast<std::size_t>(last - first + 1) - part.size(), ' ');
}

} // namespace

// The parts are taken as stored; CheckAngleParts is what guarantees they form a valid angle after
// reading.
double LatitudeDegrees(const ImportOperation &op) { return PartsToDegrees(op.lat_deg, op.lat_min, op.lat_sec, op.lat_hem); }

double LongitudeDegrees(const ImportOperation &op) { return PartsToDegrees(op.lon_deg, op.lon_min, op.lon_sec, op.lon_hem); }

char OutputDelimiterOf(int outputFormat)
{
    // Formats 0 to 4 give a blank, a comma, a tab, a blank and a blank; any other value gives a
    // blank.
    static constexpr char table[] = " ,\t  ";
    return outputFormat >= 0 && outputFormat < 5 ? table[outputFormat] : ' ';
}

FieldRanges ComputeFieldRanges(const std::string &format, bool fixedWidth)
{
    FieldRanges ranges{};
    for (int letter = 0; letter < FormatLetterCount; ++letter) {
        const char c = FormatLetters[letter];
        // A letter missing from the format keeps the value-initialised range of `ranges`.
        const std::size_t first = format.find(c);
        if (first == std::string::npos)
            continue;
        if (fixedWidth) {
            // Fixed width uses 1-based columns spanning the first to the last occurrence, gaps
            // included. For "nnnn DD", the name is 1..4 and the latitude degrees 6..7.
            ranges[letter].first = static_cast<int>(first) + 1;
            ranges[letter].last = static_cast<int>(format.rfind(c)) + 1;
        } else {
            // Delimited formats use the 0-based place of the letter's first occurrence as the
            // field index: in "nDMSHdmshz", D is field 1.
            ranges[letter].first = static_cast<int>(first);
        }
    }
    return ranges;
}

bool ReadFixedWidthRecord(std::string_view record, const FieldRanges &ranges, ImportOperation &op,
                          std::string &refusal)
{
    // Columns count characters: in a UTF-8 record a name with "ü" takes one column, as it does on
    // the screen, so the fields after it stay where the format puts them. A record in
    // Windows-1252 has one byte per character.
    std::vector<std::size_t> starts; // byte offset of each character, then the record's length
    // Character columns are used only when the record has a non-ASCII byte and is valid UTF-8.
    // Otherwise each byte is a column, as in Windows-1252.
    if (std::any_of(record.begin(), record.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }) &&
        IsValidUtf8(std::string(record))) {
        // Continuation bytes (10xxxxxx) are skipped, so `starts` holds one entry per character,
        // followed by the byte length.
        for (std::size_t i = 0; i < record.size(); ++i)
            if ((static_cast<unsigned char>(record[i]) & 0xC0) != 0x80)
                starts.push_back(i);
        starts.push_back(record.size());
    }
    const auto columns = [&](int first, int last) {
        if (starts.empty())
            return Columns(record, first, last);
        const std::size_t count = starts.size() - 1;
        if (first < 1 || last < first || static_cast<std::size_t>(first) > count)
            return std::string_view();
        const std::size_t begin = starts[static_cast<std::size_t>(first - 1)];
        // Clamping `last` to the character count gives a shorter field for a short record. For
        // "Müller", starts is 0,1,3,4,5,6,7, so columns 2..3 are bytes 1..3, "ül".
        const std::size_t end = starts[std::min(static_cast<std::size_t>(last), count)];
        return record.substr(begin, end - begin);
    };
    // Letters are stored in table order, so a refused field leaves the letters before it already
    // written into `op`.
    for (int letter = 0; letter < FormatLetterCount; ++letter) {
        const FormatFieldRange &r = ranges[letter];
        if (!r.IsPresent())
            continue;
        // A hemisphere is the one character of its first column.
        const int last = letter == flLatHem || letter == flLonHem ? r.first : r.last;
        if (!StoreLetter(op, letter, columns(r.first, last), refusal))
            return false;
    }
    return CheckAngleParts(op, refusal);
}

bool ReadDelimitedRecord(std::string_view record, const std::string &delimiter, const std::string &format,
                         const FieldRanges &ranges, ImportOperation &op, int &fieldCount, std::string &refusal)
{
    // Field boundaries first, so that a record of the wrong shape leaves the state alone.
    std::vector<std::string_view> fields;
    fields.reserve(format.size() + 1);
    // Without a delimiter the whole record is one field, so only a one-character format can match
    // it.
    if (delimiter.empty()) {
        fields.push_back(record);
    } else {
        std::size_t start = 0;
        for (;;) {
            // A delimiter at the very end yields a final empty field. With "##", the record
            // "a##1##2##" gives four fields.
            const std::size_t at = record.find(delimiter, start);
            if (at == std::string_view::npos) {
                fields.push_back(record.substr(start));
                break;
            }
            fields.push_back(record.substr(start, at - start));
            start = at + delimiter.size();
        }
    }
    // Set even when the shape is wrong, so the caller can report the count. In that case the
    // refusal is left untouched.
    fieldCount = static_cast<int>(fields.size());
    // Every format character is one field, including characters that name no letter and are not
    // imported.
    if (fields.size() != format.size())
        return false;
    for (int letter = 0; letter < FormatLetterCount; ++letter) {
        const FormatFieldRange &r = ranges[letter];
        if (!r.IsPresent())
            continue;
        const std::string_view field = fields[static_cast<std::size_t>(r.first)];
        // A height, elevation or epoch the point does not have is written as an empty field, and
        // reads back as none, so that a written file reads with the format it was written in.
        bool *const none = letter == flHeight ? &op.no_height
                           : letter == flElevation ? &op.no_elevation
                           : letter == flEpoch ? &op.no_epoch
                                               : nullptr;
        if (none != nullptr && Trimmed(field).empty()) {
            *none = true;
            continue;
        }
        if (!StoreLetter(op, letter, field, refusal))
            return false;
    }
    return CheckAngleParts(op, refusal);
}

bool IsP190MainCard(std::string_view card)
{
    // The card's first character must be one of the listed type letters; an empty card never
    // matches.
    return !card.empty() && std::string_view("SGOATCVEZQ").find(card[0]) != std::string_view::npos;
}

bool IsP190ReceiverCard(std::string_view card) { return !card.empty() && card[0] == 'R'; }

bool ReadP190MainCard(std::string_view card, ImportOperation &op, std::string &pointNumber, std::string &refusal)
{
    // The card's point number first: R cards after a refused main card are not named after the
    // point before it.
    pointNumber.assign(Trimmed(Columns(card, 20, 25)));
    // Reset so that a blank elevation on an earlier card does not carry over to this one.
    op.no_elevation = false;
    // The name needs all 25 columns, so a shorter card is refused before any number is read.
    if (!CardFieldWhole(card, 1, 25, FormatLetterNames[flName], refusal) ||
        !ReadName(Columns(card, 1, 25), op.name, refusal))
        return false;
    // Columns: latitude 26-35 (DD MM SS.SS H), longitude 36-46 (DDD MM SS.SS H), easting 47-55,
    // northing 56-64, and elevation 65-70, which alone may be blank.
    return ReadCardFields(card,
                          {{26, 27, flLatDeg, &op.lat_deg},
                           {28, 29, flLatMin, &op.lat_min},
                           {30, 34, flLatSec, &op.lat_sec}},
                          refusal) &&
           CardFieldWhole(card, 35, 35, FormatLetterNames[flLatHem], refusal) &&
           ReadHemisphere(Columns(card, 35, 35), flLatHem, op.lat_hem, refusal) &&
           ReadCardFields(card,
                          {{36, 38, flLonDeg, &op.lon_deg},
                           {39, 40, flLonMin, &op.lon_min},
                           {41, 45, flLonSec, &op.lon_sec}},
                          refusal) &&
           CardFieldWhole(card, 46, 46, FormatLetterNames[flLonHem], refusal) &&
           ReadHemisphere(Columns(card, 46, 46), flLonHem, op.lon_hem, refusal) &&
           ReadCardFields(card,
                          {{47, 55, flEasting, &op.easting},
                           {56, 64, flNorthing, &op.northing},
                           {65, 70, flElevation, &op.elevation, &op.no_elevation}},
                          refusal) &&
           CheckAngleParts(op, refusal);
}

bool ReadP190ReceiverGroup(std::string_view card, int group, const std::string &pointNumber, ImportOperation &op,
                           std::string &refusal)
{
    // Groups 0 to 2 are 26 columns wide, starting at columns 2, 28 and 54. Group 1 has its
    // receiver at 28-31, easting 32-40, northing 41-49 and elevation 50-53.
    const int c = 2 + 26 * group;
    // A blank group (or one past the end of the card) holds no point. It ends nothing: a card
    // whose middle group was refused is written with blanks there and its third group kept.
    if (Trimmed(Columns(card, c, c + 25)).empty())
        return false;
    const std::string_view receiver = Trimmed(Columns(card, c, c + 3));
    if (receiver.empty()) {
        refusal = "Receiver number: the field is blank in a group that holds values";
        return false;
    }
    op.no_elevation = false;
    if (!CardFieldWhole(card, c, c + 3, "Receiver number", refusal) ||
        !ReadName("SP  " + pointNumber + " R" + std::string(receiver), op.name, refusal))
        return false;
    return ReadCardFields(card,
                          {{c + 4, c + 12, flEasting, &op.easting},
                           {c + 13, c + 21, flNorthing, &op.northing},
                           {c + 22, c + 25, flElevation, &op.elevation, &op.no_elevation}},
                          refusal);
}

bool IsSPSDataRecord(std::string_view record)
{
    return !record.empty() && (record[0] == 'S' || record[0] == 'R');
}

bool SwitchesToOlderSPSLayout(std::string_view record)
{
    // Any H00 record without "2.1" anywhere in it selects the older layout.
    return record.substr(0, 3) == "H00" && record.find("2.1") == std::string_view::npos;
}

bool ReadSPSRecord(std::string_view record, bool layout21, ImportOperation &op, std::string &refusal)
{
    // The name runs to column 26 in the 2.1 layout and to 28 in the older one. The fields at 47-71
    // are the same in both.
    const int nameLast = layout21 ? 26 : 28;
    op.no_elevation = false;
    return CardFieldWhole(record, 1, nameLast, FormatLetterNames[flName], refusal) &&
           ReadName(Columns(record, 1, nameLast), op.name, refusal) &&
           ReadCardFields(record,
                          {{47, 55, flEasting, &op.easting},
                           {56, 65, flNorthing, &op.northing},
                           {66, 71, flElevation, &op.elevation, &op.no_elevation}},
                          refusal);
}

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
} // namespace

bool IsP190HeaderCard(std::string_view card)
{
    // An H followed by four digits. Only the first two digits give the type, so "H0100" is type 1
    // and "H2700", type 27, is not a header.
    if (card.size() < 5 || card[0] != 'H' || !IsDigit(card[1]) || !IsDigit(card[2]) || !IsDigit(card[3]) ||
        !IsDigit(card[4]))
        return false;
    const int type = (card[1] - '0') * 10 + (card[2] - '0');
    return type >= 1 && type <= 26;
}

bool IsSPSHeaderRecord(std::string_view record)
{
    // An H and two digits, then the end or a non-digit. "H00 ..." matches, while "H000" does not.
    return record.size() >= 3 && record[0] == 'H' && IsDigit(record[1]) && IsDigit(record[2]) &&
           (record.size() == 3 || !IsDigit(record[3]));
}

DelimitedOutputFields OutputFieldsOf(const StationImportParms &parms, const FieldRanges &ranges)
{
    DelimitedOutputFields f;
    // With the mask, a group is written when any of its letters appears in the format, e.g. a
    // format with only E still writes easting and northing.
    if (parms.use_mask_for_output) {
        f.name = ranges[flName].IsPresent();
        f.geographic = ranges[flLatDeg].IsPresent() || ranges[flLonDeg].IsPresent();
        f.height = ranges[flHeight].IsPresent();
        f.grid = ranges[flEasting].IsPresent() || ranges[flNorthing].IsPresent();
        f.elevation = ranges[flElevation].IsPresent();
        f.geocentric = ranges[flX].IsPresent() || ranges[flY].IsPresent() || ranges[flZ].IsPresent();
        f.epoch = ranges[flEpoch].IsPresent();
    } else {
        f.name = parms.output_name;
        f.geographic = parms.output_geog;
        f.height = parms.output_geog_height;
        f.grid = parms.output_grid;
        f.elevation = parms.output_grid_elev;
        f.geocentric = parms.output_geocen;
        f.epoch = parms.output_epoch;
    }
    return f;
}

void AppendFixed(std::string &out, double value, int decimals, int width, bool zeroPad)
{
    char buf[400];
    const char *end = buf;
    if (std::isfinite(value)) {
        // Decimals are clamped to 0..17; the 400-byte buffer leaves room for the largest finite
        // doubles at that precision.
        end = FixedToChars(buf, buf + sizeof buf, value, decimals < 0 ? 0 : (decimals > 17 ? 17 : decimals)).ptr;
    } else {
        const char *word = std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
        end = buf + std::strlen(std::strcpy(buf, word));
        // The words are never zero padded, so they are padded with blanks.
        zeroPad = false;
    }
    const std::size_t length = static_cast<std::size_t>(end - buf);
    const std::size_t pad = width > 0 && static_cast<std::size_t>(width) > length ? width - length : 0;
    if (pad == 0) {
        out.append(buf, length);
    } else if (zeroPad) {
        // The zeros go after the minus sign: -1.5 at width 6 with 1 decimal becomes "-001.5". The
        // width counts the sign, and a longer text is never cut.
        const bool sign = buf[0] == '-';
        if (sign)
            out += '-';
        out.append(pad, '0');
        out.append(buf + (sign ? 1 : 0), length - (sign ? 1 : 0));
    } else {
        out.append(pad, ' ');
        out.append(buf, length);
    }
}

void AppendDelimitedLine(std::string &out, const DelimitedLineValues &v, const DelimitedLineFormat &format)
{
    const DelimitedOutputFields &f = format.fields;
    const char d = format.delimiter;
    bool written = false;
    if (f.name) {
        AppendDelimiter(out, written, d);
        for (char c : v.name)
            out += c == d ? '_' : c;
    }
    // An absent group: its empty fields.
    const auto empty = [&](int values) {
        AppendDelimiter(out, written, d);
        out.append(static_cast<std::size_t>(values - 1), d);
    };
    if (f.geographic && v.no_geographic) {
        // The DMS form has 8 fields (D M S H d m s h), while decimal degrees have 2.
        empty(format.dmsh ? 8 : 2);
    } else if (f.geographic) {
        AppendDelimiter(out, written, d);
        if (format.dmsh) {
            // Seconds are rounded to 4 decimals, with 2-digit latitude and 3-digit longitude
            // degrees. The hemisphere letters are written as stored.
            AppendDMS(out, Printed(v.lat_deg, v.lat_min, v.lat_sec, 4), v.lat_hem, 2, 4, d);
            out += d;
            AppendDMS(out, Printed(v.lon_deg, v.lon_min, v.lon_sec, 4), v.lon_hem, 3, 4, d);
        } else {
            AppendFixed(out, v.latitude, format.ndpDeg);
            out += d;
            AppendFixed(out, v.longitude, format.ndpDeg);
        }
    }
    const auto group = [&](std::initializer_list<double> values, int decimals) {
        AppendDelimiter(out, written, d);
        bool first = true;
        for (double value : values) {
            if (!first)
                out += d;
            first = false;
            AppendFixed(out, value, decimals);
        }
    };
    if (f.height)
        v.no_geographic || v.no_height ? empty(1) : group({v.height}, 3);
    if (f.grid)
        v.no_grid ? empty(2) : group({v.easting, v.northing}, 3);
    if (f.elevation)
        v.no_elevation ? empty(1) : group({v.elevation}, 3);
    if (f.geocentric)
        v.no_geocentric ? empty(3) : group({v.X, v.Y, v.Z}, 3);
    if (f.epoch)
        v.no_epoch ? empty(1) : group({v.epoch}, 2);
    out += CoordinateLineEnd;
}

void AppendDelimitedLine(std::string &out, const ImportOperation &op, const DelimitedLineFormat &format)
{
    // Copies the operation's values and derives decimal degrees from its parts.
    DelimitedLineValues v;
    v.name = op.name;
    v.lat_deg = op.lat_deg;
    v.lat_min = op.lat_min;
    v.lat_sec = op.lat_sec;
    v.lat_hem = op.lat_hem;
    v.lon_deg = op.lon_deg;
    v.lon_min = op.lon_min;
    v.lon_sec = op.lon_sec;
    v.lon_hem = op.lon_hem;
    v.latitude = LatitudeDegrees(op);
    v.longitude = LongitudeDegrees(op);
    v.height = op.height;
    v.easting = op.easting;
    v.northing = op.northing;
    v.elevation = op.elevation;
    v.X = op.X;
    v.Y = op.Y;
    v.Z = op.Z;
    v.epoch = op.epoch;
    v.no_grid = op.no_grid;
    v.no_elevation = op.no_elevation;
    v.no_height = op.no_height;
    v.no_geocentric = op.no_geocentric;
    v.no_epoch = op.no_epoch;
    AppendDelimitedLine(out, v, format);
}

namespace {

// The characters of a UTF-8 text (a byte that is none stands for itself).
std::u32string Characters(std::string_view text)
{
    const std::string bytes(text);
    std::u32string characters;
    for (std::size_t pos = 0; pos < bytes.size();) {
        const std::size_t at = pos;
        char32_t c = 0;
        // A byte that does not decode stands for the character of the same number, so a lone 0xFC
        // becomes U+00FC.
        if (!DecodeUtf8(bytes, pos, c))
            c = static_cast<unsigned char>(bytes[at]);
        characters += c;
    }
    return characters;
}

std::string Utf8Of(const std::u32string &characters)
{
    std::string text;
    for (const char32_t c : characters)
        AppendUtf8(text, c);
    return text;
}

// A name cut to at most `width` characters, the cut marked by a final "~" (no blank before it).
std::u32string CutName(std::u32string name, std::size_t width)
{
    // Sizes count characters, not bytes.
    if (name.size() <= width)
        return name;
    if (width == 0)
        return {};
    // The kept part loses its trailing blanks before the "~", so the result can be shorter than
    // `width`. "Long name" cut to 6 becomes "Long~", and a width of 1 gives just "~".
    name.resize(width - 1);
    while (!name.empty() && name.back() == U' ')
        name.pop_back();
    return name + U'~';
}

std::u32string CodeLabel(int code)
{
    // IsEPSGCode chooses the prefix, giving e.g. "user:10" for a code outside the EPSG range.
    const std::string text = (Domain::EPSG::IsEPSGCode(code) ? "EPSG:" : "user:") + std::to_string(code);
    return Characters(text);
}

} // namespace

std::string ConvertedCRSText(int crsCode, std::string_view crsName, int operationCode,
                             std::string_view operationName, bool reversed, std::size_t width)
{
    std::u32string crs = Characters(crsName), operation = Characters(operationName);
    const bool withOperation = operationCode != 0;
    // Everything but the two names, with the blank after each code.
    const std::u32string crsLabel = CodeLabel(crsCode) + U' ';
    const std::u32string operationLabel = withOperation ? U" by " + CodeLabel(operationCode) + U' ' : U"";
    const std::u32string tail = withOperation ? (reversed ? U" reverse" : U" forward") : U", no transformation";
    if (!withOperation)
        operation.clear();
    // Only the two names are ever cut. With labels "user:10 " (8), " by user:20 " (12) and "
    // forward" (8), fixed is 28, so a width of 40 leaves 12 for both names.
    const std::size_t fixed = crsLabel.size() + operationLabel.size() + tail.size();
    const std::size_t room = width > fixed ? width - fixed : 0;
    if (crs.size() + operation.size() > room) {
        // Each name keeps at least half the room, or the whole of it when the other is short.
        const std::size_t half = room / 2;
        // Continuing the example with two 10-character names: half is 6, and neither name fits in
        // its half, so each is cut to 6, giving 5 characters and a "~". A width at or below the
        // fixed part leaves room 0, and both names become empty.
        if (operation.size() <= half)
            crs = CutName(crs, room - operation.size());
        else if (crs.size() <= room - half)
            operation = CutName(operation, room - crs.size());
        else {
            crs = CutName(crs, room - half);
            operation = CutName(operation, half);
        }
    }
    std::u32string text = crsLabel + crs;
    // An empty name also drops the blank that follows its code.
    if (crs.empty())
        text.pop_back();
    if (withOperation) {
        text += operationLabel + operation;
        if (operation.empty())
            text.pop_back();
    }
    return Utf8Of(text + tail);
}

void AppendHeaderLines(std::string &out, const char *tag, std::string_view crsText)
{
    // Three lines: two fixed warnings, then the CRS text.
    const std::string texts[] = {"WARNING: File converted using ZELQ Kelvarin.",
                                 "WARNING: Coordinates may not be in the CRS given in the header.",
                                 std::string(crsText)};
    for (const std::string &text : texts) {
        std::u32string line = Characters(tag);
        // The tag is padded to 6 characters and the line to CardWidth characters. Longer text is
        // never cut.
        line.resize(std::max<std::size_t>(line.size(), 6), U' ');
        line += Characters(text);
        line.resize(std::max<std::size_t>(line.size(), CardWidth), U' ');
        out += Utf8Of(line);
        out += CoordinateLineEnd;
    }
}

void AppendCopiedRecord(std::string &out, std::string_view record)
{
    out.append(record);
    out += CoordinateLineEnd;
}

void AppendP190MainCard(std::string &out, std::string_view card, const ImportOperation &op)
{
    AppendColumnsPadded(out, card, 1, 25);
    // The latitude takes 10 columns (2+2+5+1), filling 26-35, and the longitude 11, filling 36-46,
    // with seconds at 2 decimals. This matches ReadP190MainCard's layout.
    AppendDMS(out, Printed(op.lat_deg, op.lat_min, op.lat_sec, 2), op.lat_hem, 2, 2, 0);
    AppendDMS(out, Printed(op.lon_deg, op.lon_min, op.lon_sec, 2), op.lon_hem, 3, 2, 0);
    AppendFixed(out, op.easting, 1, 9);
    AppendFixed(out, op.northing, 1, 9);
    // Columns 65-80 are copied as read, elevation included.
    out.append(Columns(card, 65, 80));
    out += CoordinateLineEnd;
}

void AppendP190ReceiverCard(std::string &out, std::string_view card, const P190ReceiverValues &converted)
{
    out += 'R';
    for (std::size_t g = 0; g < 3; ++g) {
        const int c = 2 + 26 * static_cast<int>(g);
        // A converted group keeps its receiver and elevation columns as read and gets new easting
        // and northing. Any other group is written as 26 blanks, so the card stays 80 columns
        // wide.
        if (converted[g]) {
            AppendColumnsPadded(out, card, c, c + 3);
            AppendFixed(out, (*converted[g])[0], 1, 9);
            AppendFixed(out, (*converted[g])[1], 1, 9);
            AppendColumnsPadded(out, card, c + 22, c + 25);
        } else {
            out.append(26, ' ');
        }
    }
    out.append(Columns(card, 80, 80));
    out += CoordinateLineEnd;
}

void AppendSPSRecord(std::string &out, std::string_view record, const ImportOperation &op)
{
    // Columns 1-46 are copied, then easting 47-55 and northing 56-65, then 66-80 as read. This
    // matches the columns ReadSPSRecord uses.
    AppendColumnsPadded(out, record, 1, 46);
    AppendFixed(out, op.easting, 1, 9);
    AppendFixed(out, op.northing, 1, 10);
    out.append(Columns(record, 66, 80));
    out += CoordinateLineEnd;
}

// ---- CoordinateFileReader ----------------------------------------------------------------------

namespace {
// 256 KiB; Available never asks for more than 3 bytes, so the buffer always has room to fill.
constexpr std::size_t kReadBufferSize = 1 << 18;
}

CoordinateFileReader::~CoordinateFileReader() { Close(); }

bool CoordinateFileReader::Open(const std::string &path)
{
    Close();
    // O_CLOEXEC keeps the descriptor from passing to child processes.
    m_Fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_Fd < 0)
        return false;
    struct stat info {};
    // info is zero-initialised, so after an fstat failure S_ISDIR is false and fstat's errno is
    // kept.
    if (::fstat(m_Fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        // The code is saved before Close, which could change errno, and then restored so the
        // caller sees it.
        const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
        Close();
        errno = error;
        return false;
    }
    // m_Size is taken at open; nothing in this file changes it afterwards.
    m_Size = static_cast<std::int64_t>(info.st_size);
    m_Buffer.resize(kReadBufferSize);
    m_Pos = m_Len = 0;
    m_BufferStart = 0;
    m_Error = false;
    SkipByteOrderMark();
    return true;
}

void CoordinateFileReader::SkipByteOrderMark()
{
    // Checked only right after Open and Rewind, so the mark is skipped only at the start of the
    // file.
    if (Available(3) >= 3 && std::memcmp(m_Buffer.data() + m_Pos, "\xEF\xBB\xBF", 3) == 0)
        m_Pos += 3;
}

std::string CoordinateFileReader::GetErrorText() const
{
    // The text is produced from the errno saved at the failed read.
    return m_Error ? std::string(std::strerror(m_ErrorNumber)) : std::string();
}

void CoordinateFileReader::Close()
{
    if (m_Fd >= 0)
        ::close(m_Fd);
    m_Fd = -1;
    m_Pos = m_Len = 0;
}

bool CoordinateFileReader::Rewind()
{
    // The file offset must come back as 0; any other result fails without touching the buffer.
    if (m_Fd < 0 || ::lseek(m_Fd, 0, SEEK_SET) != 0)
        return false;
    m_Pos = m_Len = 0;
    m_BufferStart = 0;
    m_Error = false;
    SkipByteOrderMark();
    return true;
}

std::size_t CoordinateFileReader::Available(std::size_t n)
{
    // Returns the buffered count, reading only when fewer than `n` bytes are held. At the end of
    // the file or after an error, it can return fewer than `n`.
    if (m_Len - m_Pos >= n || m_Fd < 0 || m_Error)
        return m_Len - m_Pos;
    // Move what is left to the front and fill the rest.
    if (m_Pos > 0) {
        std::memmove(m_Buffer.data(), m_Buffer.data() + m_Pos, m_Len - m_Pos);
        // m_BufferStart keeps the file offset of the buffer's first byte as bytes are dropped from
        // the front.
        m_BufferStart += static_cast<std::int64_t>(m_Pos);
        m_Len -= m_Pos;
        m_Pos = 0;
    }
    while (m_Len < n) {
        const ssize_t got = ::read(m_Fd, m_Buffer.data() + m_Len, m_Buffer.size() - m_Len);
        if (got < 0) {
            // An interrupted read is retried. Any other failure stops reading for good, until
            // Rewind or Open clears the error.
            if (errno == EINTR)
                continue;
            m_Error = true;
            m_ErrorNumber = errno;
            break;
        }
        if (got == 0)
            break;
        m_Len += static_cast<std::size_t>(got);
    }
    return m_Len - m_Pos;
}

bool CoordinateFileReader::ReadLine(std::string &line)
{
    line.clear();
    bool any = false;
    for (;;) {
        // At the end, true only if bytes were read, so a last line without a line end is still
        // returned. An empty file, or a read error, gives false.
        if (Available(1) == 0)
            return any && !m_Error;
        any = true;
        const char *begin = m_Buffer.data() + m_Pos;
        const std::size_t left = m_Len - m_Pos;
        const void *nl = std::memchr(begin, '\n', left);
        if (nl != nullptr) {
            const std::size_t n = static_cast<std::size_t>(static_cast<const char *>(nl) - begin);
            line.append(begin, n);
            m_Pos += n + 1;
            // Only a CR directly before the LF is dropped; a lone CR stays in the line.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            return true;
        }
        // No line end in the buffer, so the part is kept and the buffer refilled. A line may be
        // longer than the buffer.
        line.append(begin, left);
        m_Pos = m_Len;
    }
}

bool CoordinateFileReader::ReadCard(std::string &card, std::size_t width)
{
    card.clear();
    bool any = false;
    while (card.size() < width) {
        // Two bytes are requested so that a CR can be checked against the byte after it, even at
        // the edge of the buffer.
        if (Available(2) == 0)
            return any && !m_Error;
        any = true;
        const char c = m_Buffer[m_Pos++];
        if (c == '\n') {
            if (!card.empty() && card.back() == '\r')
                card.pop_back();
            return true;
        }
        // CR LF ends a card early, like a bare LF, while a lone CR is kept as a character of the
        // card.
        if (c == '\r' && Available(1) > 0 && m_Buffer[m_Pos] == '\n') {
            ++m_Pos;
            return true;
        }
        card += c;
    }
    // A full card: the line end right after it belongs to it.
    if (Available(2) > 0) {
        if (m_Buffer[m_Pos] == '\n')
            ++m_Pos;
        else if (m_Buffer[m_Pos] == '\r' && m_Len - m_Pos >= 2 && m_Buffer[m_Pos + 1] == '\n')
            m_Pos += 2;
    }
    return true;
}
