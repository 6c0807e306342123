// Coordinate text files: the format string of letters that describes a fixed-width or delimited
// record, the UKOOA P1/90 80-column cards and the SPS source and receiver records, read into the
// import engine's working state; and the lines of a converted file (delimited line, P1/90 and SPS
// cards, header lines), written back out with "." as decimal separator and CR LF line ends.
//
// Records come from CoordinateFileReader: text lines read whole (LF or CR LF; a last line without
// a line end counts), or cards of at most 80 characters for the card formats; a UTF-8 byte-order
// mark at the start of a file is not part of its first record. Text is UTF-8, or Windows-1252 in
// older files: names are read into UTF-8, and the columns of a fixed-width record count
// characters.
#pragma once

#include <array>
#include <optional>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Domain/Stations/StationDefinitions.h"

class StationImportParms;

// The format letters in the order of the field-range table.
inline constexpr char FormatLetters[] = "nDMSHdmshzENvXYZe";
enum FormatLetter : int {
    flName, flLatDeg, flLatMin, flLatSec, flLatHem, flLonDeg, flLonMin, flLonSec, flLonHem,
    flHeight, flEasting, flNorthing, flElevation, flX, flY, flZ, flEpoch,
    FormatLetterCount
};
using FieldRanges = std::array<FormatFieldRange, FormatLetterCount>;

// Input formats (the dialog's "Input File Format" index) and output formats.
enum InputFileType : int { ifFixedWidth = 0, ifDelimited = 1, ifP190 = 2, ifSPS = 3 };
enum OutputFileFormat : int { ofSpace = 0, ofComma = 1, ofTab = 2, ofP190 = 3, ofSPS = 4 };

// What the dialog's Format button shows.
extern const char *const StationFormatDescription;

// The line end of every written line.
inline constexpr std::string_view CoordinateLineEnd = "\r\n";
// Width of a P1/90 or SPS card.
inline constexpr std::size_t CardWidth = 80;

// The delimiter of an output format (" ,\t  " by index); a blank for an index outside them.
char OutputDelimiterOf(int outputFormat);

// Field ranges of the letters: fixed width, 1-based columns of first and last occurrence;
// otherwise the 0-based position of the first occurrence as field number.
FieldRanges ComputeFieldRanges(const std::string &format, bool fixedWidth);

// A record beginning with "/" is a comment: never imported, copied unchanged when converting.
inline bool IsCommentRecord(std::string_view record) { return !record.empty() && record[0] == '/'; }
// A record of blanks only (or none) holds no point: skipped, never refused.
inline bool IsBlankRecord(std::string_view record)
{
    for (const char c : record)
        if (static_cast<unsigned char>(c) > ' ')
            return false;
    return true;
}

// ---- Readers: fill the working state from one record -------------------------------------------
// Every number and angle field of a record must hold a whole finite number, a hemisphere field
// its letter (N or S, E or W, either case) and a name no control character. A reader that meets a
// field that does not returns false with `refusal` naming the field and quoting its text
// (`Easting: "2.1x" is not a number`); the record is then not to be used.

// The field names of the format letters, as the refusals name them.
extern const char *const FormatLetterNames[FormatLetterCount];

// Latitude and longitude of the working state in degrees. Degrees, minutes and seconds are read as
// separate fields: a minus sign on the degrees makes the whole angle negative, as an S or W does
// (-33 30 is -33.5). The readers refuse minutes or seconds outside 0 to below 60, a minus sign
// together with S or W, and an angle that cannot exist: a latitude outside -90..90 or a longitude
// outside -180..180 degrees, however it is written ("latitude 95.0000000 is outside -90..90
// degrees"); such a value is never brought into range.
double LatitudeDegrees(const ImportOperation &op);
double LongitudeDegrees(const ImportOperation &op);

bool ReadFixedWidthRecord(std::string_view record, const FieldRanges &ranges, ImportOperation &op,
                          std::string &refusal);
// False when the record has not as many fields as the format has letters (`fieldCount` tells how
// many it has; the working state is then untouched and `refusal` empty), or when a field is refused.
// An empty height, elevation or epoch field is no value (`no_height`, `no_elevation`, `no_epoch`),
// as the delimited-line writer writes a value a point does not have.
bool ReadDelimitedRecord(std::string_view record, const std::string &delimiter, const std::string &format,
                         const FieldRanges &ranges, ImportOperation &op, int &fieldCount, std::string &refusal);

// Card fields (P1/90 and SPS) are read whole: a card that ends inside a field, or before a field it
// needs, is refused naming that field as cut ("Easting: the field is cut (columns 47-55, the card
// ends at column 52)"). An elevation (or water depth) may be blank, or lie past the end of the
// card: the point then has none (`no_elevation`); one that holds text is refused.

// A P1/90 main card (column 1 one of S G O A T C V E Z Q), a receiver card (R).
bool IsP190MainCard(std::string_view card);
bool IsP190ReceiverCard(std::string_view card);
// Name, point number (into `pointNumber`), geographic and grid values and elevation of a main card.
bool ReadP190MainCard(std::string_view card, ImportOperation &op, std::string &pointNumber, std::string &refusal);
// Receiver group 0, 1 or 2 of an R card: false with an empty refusal when the group is blank (its
// 26 columns, or the card ends before it), which holds no point and ends nothing: the groups after
// it are read on their own. A group with values but no receiver number is refused. Name "SP  " +
// point number + " R" + receiver number; grid and elevation.
bool ReadP190ReceiverGroup(std::string_view card, int group, const std::string &pointNumber, ImportOperation &op,
                           std::string &refusal);

// An SPS source (S) or receiver (R) record.
bool IsSPSDataRecord(std::string_view record);
// A header "H00" record without "2.1" in it: the rest of the file has the older layout.
bool SwitchesToOlderSPSLayout(std::string_view record);
// Name (26 columns in the 2.1 layout, 28 in the older one), grid values and elevation.
bool ReadSPSRecord(std::string_view record, bool layout21, ImportOperation &op, std::string &refusal);

// Header records tell the two card formats apart: a P1/90 header card is "H" with a four-digit
// record type and modifier from "H0100" to "H2699"; an SPS header record is "H" with a two-digit
// type and a modifier that is no digit ("H00 ", "H26 ", or "H26" alone). A card file holding the
// other format's headers is a file of that format.
bool IsP190HeaderCard(std::string_view card);
bool IsSPSHeaderRecord(std::string_view record);

// ---- Writers: append one line with its line end ------------------------------------------------

// Which groups the delimited line holds: the output flags, or with `use_mask_for_output` the
// letters of the format string.
struct DelimitedOutputFields {
    bool name = false, geographic = false, height = false, grid = false, elevation = false,
         geocentric = false, epoch = false;
};
DelimitedOutputFields OutputFieldsOf(const StationImportParms &parms, const FieldRanges &ranges);

struct DelimitedLineFormat {
    DelimitedOutputFields fields;
    char delimiter = ',';
    bool dmsh = true; // degrees, minutes, seconds and hemisphere, else decimal degrees
    int ndpDeg = 8;   // decimals of decimal degrees
};
// The values of one line: degrees, minutes and seconds as magnitudes with the hemisphere letter,
// the same angles in signed decimal degrees, lengths in the unit to be written.
struct DelimitedLineValues {
    std::string_view name;
    double lat_deg = 0, lat_min = 0, lat_sec = 0;
    char lat_hem = 'N';
    double lon_deg = 0, lon_min = 0, lon_sec = 0;
    char lon_hem = 'E';
    double latitude = 0, longitude = 0; // decimal degrees
    double height = 0, easting = 0, northing = 0, elevation = 0, X = 0, Y = 0, Z = 0, epoch = 0;
    // Values the point does not have: their group is written as empty fields.
    bool no_geographic = false, no_grid = false, no_geocentric = false, no_epoch = false;
    // An elevation is held apart from the grid coordinates: a geographic file's elevation has
    // no grid CRS with it.
    bool no_elevation = false;
    // A height that cannot be given (its unit is not known): an empty field.
    bool no_height = false;
};
// The groups of the format, one delimiter between groups and between the values of a group (an
// absent value an empty field, the delimiters kept, so every line has its columns); the
// name with every delimiter character replaced by "_"; seconds rounded to their 4 decimals and
// carried, so they never read 60.
void AppendDelimitedLine(std::string &out, const DelimitedLineValues &values, const DelimitedLineFormat &format);
// The line of the working state (decimal degrees from its converted parts).
void AppendDelimitedLine(std::string &out, const ImportOperation &op, const DelimitedLineFormat &format);

// The line of a converted card file's header that says where its coordinates are now: the code
// and name of the output CRS and of the operation that converted them, and whether the operation
// was applied forward or in reverse ("EPSG:32631 WGS 84 / UTM zone 31N by EPSG:1311 ED50 to WGS 84
// (18) forward"; "..., no transformation" without an operation; "user:" before a code of the
// user's own). At most `width` characters: names that do not fit are cut, marked by a final "~",
// the codes never.
std::string ConvertedCRSText(int crsCode, std::string_view crsName, int operationCode,
                             std::string_view operationName, bool reversed, std::size_t width = CardWidth - 6);
// The lines that head a converted card file ("H2600" for P1/90, "H26" for SPS), each the tag in 6
// columns and a text in 74: the two warnings and then `crsText`, the CRS of its coordinates.
void AppendHeaderLines(std::string &out, const char *tag, std::string_view crsText);
// A record copied unchanged.
void AppendCopiedRecord(std::string &out, std::string_view record);
// A main card with the converted geographic and grid values.
void AppendP190MainCard(std::string &out, std::string_view card, const ImportOperation &op);
// The converted easting and northing of each receiver group of an R card; none for a group that
// was refused, could not be converted or is not there.
using P190ReceiverValues = std::array<std::optional<std::array<double, 2>>, 3>;
// An R card with the grid values of its converted groups; a group without values is blank, so
// every other group keeps its place on the card.
void AppendP190ReceiverCard(std::string &out, std::string_view card, const P190ReceiverValues &converted);
// An SPS record with the converted easting and northing.
void AppendSPSRecord(std::string &out, std::string_view record, const ImportOperation &op);

// `value` in fixed notation with `decimals` decimals, at least `width` characters, padded with
// zeros after the sign (zeroPad) or blanks in front: printf's "%0W.Df" and "%W.Df".
void AppendFixed(std::string &out, double value, int decimals, int width = 0, bool zeroPad = false);

// ---- Reading files -----------------------------------------------------------------------------

// Reads a coordinate file as text lines or as cards, counting the bytes taken for the progress.
class CoordinateFileReader {
public:
    CoordinateFileReader() = default;
    ~CoordinateFileReader();
    CoordinateFileReader(const CoordinateFileReader &) = delete;
    CoordinateFileReader &operator=(const CoordinateFileReader &) = delete;

    // False (errno set) when the file cannot be opened.
    bool Open(const std::string &path);
    void Close();
    bool Rewind();
    // The next line without its line end (LF, or CR LF); a last line without a line end counts.
    // False at the end of the file or on a read error (HadError tells).
    bool ReadLine(std::string &line);
    // The next card: up to a line end or `width` characters; a line end right after a full card is
    // skipped. False at the end of the file.
    bool ReadCard(std::string &card, std::size_t width = CardWidth);
    std::int64_t Position() const { return m_BufferStart + static_cast<std::int64_t>(m_Pos); }
    std::int64_t Size() const { return m_Size; }
    bool HadError() const { return m_Error; }
    // Why the last read failed, in words; empty without an error.
    std::string GetErrorText() const;

private:
    // Makes at least `n` bytes available from m_Pos when the file has them; the number available.
    std::size_t Available(std::size_t n);
    // A UTF-8 byte-order mark at the start says how the file is written; it is no part of the
    // first record.
    void SkipByteOrderMark();

    int m_Fd = -1;
    std::vector<char> m_Buffer;
    std::size_t m_Pos = 0, m_Len = 0;
    std::int64_t m_BufferStart = 0;
    std::int64_t m_Size = 0;
    bool m_Error = false;
    int m_ErrorNumber = 0;
};
