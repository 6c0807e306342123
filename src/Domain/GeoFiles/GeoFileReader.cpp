/*
 * Reads a *.geo definition in stages: Read loads the whole file into memory, ReadText splits it
 * into the lines kept in m_lines, and TakeValues parses fixed line indexes into the datum and
 * projection records, ending with the type-specific projection lines. The strict readers
 * (ReadNumber, ReadInteger, ReadAngle) give 0 for a missing or blank line and throw, naming the
 * line, for any other line that is not one whole value. TakeValues turns any such exception into a
 * reset of both records and a text in m_error. The Get* accessors read the kept lines afterwards
 * and never report a refusal.
 */
#include "Domain/GeoFiles/GeoFileReader.h"

#include <array>
#include <climits>
#include <cmath>
#include <exception>
#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string_view>

#include "Utils/Cp1252.h"
#include "Utils/Angularutils.h"
#include "Utils/MathError.h"
#include "Utils/Stringutils.h"

namespace Domain {

namespace {

constexpr std::array<const char *, 54> kEllipsoidNames = {
    "CGCS2000",
    "Airy 1830",
    "Airy Modified 1849",
    "Australian National Spheroid",
    "Bessel 1841",
    "Bessel Modified",
    "Bessel Namibia",
    "Clarke 1858",
    "Clarke 1866",
    "Clarke 1866 Michigan",
    "Clarke 1880 (Benoit)",
    "Clarke 1880 (IGN)",
    "Clarke 1880 (RGS)",
    "Clarke 1880 (Arc)",
    "Clarke 1880 (SGA 1922)",
    "Everest 1830 (1937 Adjustment)",
    "Everest 1830 (1967 Definition)",
    "Everest 1830 Modified",
    "GRS 1980",
    "Helmert 1906",
    "Indonesian National Spheroid",
    "International 1924",
    "Krassowsky 1940",
    "NWL 9D",
    "Plessis 1817",
    "Struve 1860",
    "War Office",
    "WGS 84",
    "GEM 10C",
    "OSU86F",
    "OSU91A",
    "Clarke 1880",
    "Sphere",
    "GRS 1967",
    "Average Terrestrial System 1977",
    "Everest (1830 Definition)",
    "WGS 72",
    "Everest 1830 (1962 Definition)",
    "Everest 1830 (1975 Definition)",
    "Bessel Namibia (GLM)",
    "GRS 1980 Authalic Sphere",
    "GRS 1980 Authalic Sphere",
    "IAG 1975",
    "GRS 1967 Modified",
    "Danish 1876",
    "Clarke 1866 Authalic Sphere",
    "Hough 1960",
    "PZ-90",
    "Clarke 1880 (international foot)",
    "Everest 1830 (RSO 1969)",
    "International 1924 Authalic Sphere",
    "Hughes 1980",
    "Popular Visualisation Sphere",
    "International",
};

// Line indexes.
enum : int {
    kDx = 1, kDy, kDz, kRx, kRy, kRz, kScalePPM,
    kSemiMajorAxis = 8, kInverseFlattening, kDirection, kDatumName, kEllipsoidNumber,
    kProjectionType = 14, kGridUnit, kZone,
    kProjectionName = 19,
};

// Splits at each line feed and drops one carriage return before it; a final line feed adds no
// empty last line, because the loop stops once start reaches the end. For example, "a\r\nb\n"
// gives {"a", "b"}, "\n\n" gives two empty lines, and empty content gives none.
std::vector<std::string> SplitLines(const std::string &content)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos)
            end = content.size();
        std::string line = content.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

} // namespace

bool GeoFileReader::Read(const std::string &path, datum_struct &datum,
                         projection_struct &projection)
{
    // Cleared first, so a failed read leaves neither lines nor an error from an earlier file.
    m_lines.clear();
    m_error.clear();
    std::string content;
    try {
        // Binary mode keeps every byte as stored, so carriage returns reach SplitLines and are
        // dropped there.
        std::ifstream in(path, std::ios::binary);
        if (in)
            content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // A file that cannot be opened leaves content empty and fails here with the same text as a
        // failed read; on this path the records are not touched.
        if (!in || in.bad()) {
            m_error = "the file cannot be read";
            return false;
        }
    } catch (const std::exception &error) {
        // No memory for its bytes: said so, not taken for a file that cannot be read.
        SetFailureText(m_error, [&] { return ExceptionText(error); });
        return false;
    }
    // Parsing starts only after the stream has gone out of scope and been closed.
    return ReadText(content, datum, projection);
}

bool GeoFileReader::ReadText(const std::string &content, datum_struct &datum,
                             projection_struct &projection)
{
    m_error.clear();
    try {
        // If SplitLines throws, the assignment never happens; the clear in the handler then makes
        // sure no lines from an earlier read remain, and the records are left untouched.
        m_lines = SplitLines(content);
    } catch (const std::exception &error) {
        m_lines.clear();
        SetFailureText(m_error, [&] { return ExceptionText(error); });
        return false;
    }
    return TakeValues(datum, projection);
}

// Any throw part way through leaves the fields before the failing line already written, which is
// why both handlers reset both records.
bool GeoFileReader::TakeValues(datum_struct &datum, projection_struct &projection)
{
    // A UTF-8 byte-order mark says how the file is written; it is no part of its first line.
    if (!m_lines.empty() && m_lines[0].compare(0, 3, "\xEF\xBB\xBF") == 0)
        m_lines[0].erase(0, 3);
    try {
        datum.SetName(GetText(kDatumName));
        // An ellipsoid number outside 0-53 gives an empty ellipsoid name, not a failure; a line
        // that is not an integer still throws.
        datum.SetEllipsoidName(GetEllipsoidName(ReadInteger(kEllipsoidNumber)));
        datum.semi_major_axis = ReadNumber(kSemiMajorAxis);
        datum.inverse_flattening = ReadNumber(kInverseFlattening);
        datum.dx = ReadNumber(kDx);
        datum.dy = ReadNumber(kDy);
        datum.dz = ReadNumber(kDz);
        datum.SetRotationX(ReadNumber(kRx));
        datum.SetRotationY(ReadNumber(kRy));
        datum.SetRotationZ(ReadNumber(kRz));
        datum.SetScalePPM(ReadNumber(kScalePPM));
        datum.direction = ReadInteger(kDirection);

        projection.SetName(GetText(kProjectionName));
        projection.grid_unit_factor = ReadNumber(kGridUnit);
        // Counted from 0 in the file; a type below 1 counts as 1. Computed in 64 bits: the
        // file's largest integer must stay a type above 13 (none), not wrap to a negative one.
        const long long type = static_cast<long long>(ReadInteger(kProjectionType)) + 1;
        // For example, a file type of 5 gives 6 (gptLambert2SP), -7 gives 1, and INT_MAX stays
        // INT_MAX, which no case of ReadProjectionParameters matches.
        projection.type = type < 1 ? 1 : static_cast<std::int32_t>(type > INT_MAX ? INT_MAX : type);
        // One line gives both values: zone is one-based, and variant is the raw index. A line of
        // 30 gives zone 31 and variant 30, and -1 gives zone 0 and variant 0; the 64-bit n keeps n
        // + 1 from overflowing.
        const long long n = ReadInteger(kZone);
        projection.zone = n + 1 < 0 ? 0 : static_cast<std::int32_t>(n + 1 > INT_MAX ? INT_MAX : n + 1);
        projection.variant = n < 0 ? 0 : static_cast<std::int32_t>(n);

        // Must come after type and variant are set, since they choose which lines are read.
        ReadProjectionParameters(projection);
    } catch (const X_EMathError &) {
        datum.Reset();
        projection.Reset();
        SetFailureText(m_error, [] { return std::string("a value is out of range"); });
        return false;
    } catch (const std::exception &error) {
        datum.Reset();
        projection.Reset();
        SetFailureText(m_error, [&] { return ExceptionText(error); });
        return false;
    }
    return true;
}

// A reference is returned, so a missing index gets a function-static empty string that outlives
// the call rather than a temporary.
const std::string &GeoFileReader::GetLine(int index) const
{
    static const std::string empty;
    if (index < 0 || index >= static_cast<int>(m_lines.size()))
        return empty;
    return m_lines[index];
}

std::string GeoFileReader::GetText(int index) const
{
    const std::string &line = GetLine(index);
    return TextToUtf8(line);
}

double GeoFileReader::GetDouble(int index) const { return TextToFloat(GetLine(index), 0.0); }

int GeoFileReader::GetInteger(int index) const { return TextToInt(GetLine(index), 0); }

double GeoFileReader::GetAngle(int index) const
{
    // Columns count the file's bytes, whatever the code page.
    if (index < 0 || index >= static_cast<int>(m_lines.size()))
        return 0.0;
    // Reads the raw bytes rather than GetText's UTF-8, because converting a non-ASCII byte changes
    // its length and would shift the fixed columns.
    return FixedDMSTextToRadians(m_lines[index]);
}

void GeoFileReader::RefuseLine(int index, const char *expected) const
{
    throw std::runtime_error(FieldRefusal("line " + std::to_string(index + 1), GetText(index), expected));
}

// Shared by the strict readers. A line that is missing or empty after trimming gives T();
// otherwise `read` parses the UTF-8 text, and a non-empty refusal text it returns is thrown as
// std::runtime_error.
template <class T>
T GeoFileReader::ReadWhole(int index,
                           std::string (*read)(const std::string &field, const std::string &text, T &value)) const
{
    if (index < 0 || index >= static_cast<int>(m_lines.size()) || TrimText(m_lines[index]).empty())
        return T();
    T value = T();
    if (const std::string refusal = read("line " + std::to_string(index + 1), GetText(index), value); !refusal.empty())
        throw std::runtime_error(refusal);
    return value;
}

double GeoFileReader::ReadNumber(int index) const
{
    // Captures nothing, so it converts to the plain function pointer that ReadWhole takes.
    return ReadWhole<double>(index, [](const std::string &field, const std::string &text, double &value) {
        return NumberRefusal(field, text, "a number", value);
    });
}

int GeoFileReader::ReadInteger(int index) const
{
    return ReadWhole<int>(index, [](const std::string &field, const std::string &text, int &value) {
        // Accepts the whole int range; callers clamp afterwards, as TakeValues does for the type
        // and zone lines.
        return WholeNumberRefusal(field, text, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), value);
    });
}

double GeoFileReader::ReadAngle(int index) const
{
    constexpr const char *kExpected = "an angle in degrees, minutes, seconds and hemisphere";
    if (index < 0 || index >= static_cast<int>(m_lines.size()) || TrimText(m_lines[index]).empty())
        return 0.0;
    // Columns count the file's bytes, whatever the code page: 1-3 degrees, 6-7 minutes, 10-16
    // seconds, 17 the hemisphere letter; each field whole. The angle is negative by an S or W,
    // or by a minus sign before the degrees when there is no letter; minutes and seconds are
    // unsigned and below 60.
    const std::string &line = m_lines[index];
    std::string degreesField, minutesField, secondsField;
    // Positions and lengths follow the columns described above.
    SubStringCString(line, 1, 3, degreesField);
    SubStringCString(line, 6, 2, minutesField);
    SubStringCString(line, 10, 7, secondsField);
    int degrees = 0, minutes = 0;
    double seconds = 0.0;
    // Index 16 is column 17; a line shorter than 17 bytes counts as having a blank there.
    const char letter = line.size() > 16 ? line[16] : ' ';
    const bool hemisphere = std::string_view("NnSsEeWw").find(letter) != std::string_view::npos;
    // Anything other than blanks and tabs after column 17 refuses the line.
    const bool restBlank = line.size() <= 17 || line.find_first_not_of(" \t", 17) == std::string::npos;
    const auto unsignedField = [](const std::string &field) {
        const std::string trimmed = TrimText(field);
        return !trimmed.empty() && trimmed[0] != '-' && trimmed[0] != '+';
    };
    // unsignedField also requires a non-empty field after trimming, so blank minutes or seconds
    // refuse the line.
    const bool read = TryFieldToInt(degreesField, degrees) && TryFieldToInt(minutesField, minutes) &&
                      TryFieldToFloat(secondsField, seconds) && unsignedField(minutesField) &&
                      unsignedField(secondsField) && minutes < 60 && seconds < 60.0;
    const bool negative = TrimText(degreesField).starts_with('-');
    // A letter column holding neither a hemisphere letter nor a blank or tab is refused, and so is
    // a minus sign together with a letter, so the sign is never applied twice.
    if (!read || !restBlank || (!hemisphere && letter != ' ' && letter != '\t') || (negative && hemisphere))
        RefuseLine(index, kExpected);
    // Degrees go in unsigned with the letter, and the minus sign is applied here only when there
    // is no letter. For example, degrees "-12", minutes 30, seconds 0 and a blank letter give
    // -(12.5 degrees), about -0.21817 radians.
    const double angle = DMSToRadians(std::abs(degrees), minutes, seconds, letter);
    return negative ? -angle : angle;
}

// Static: the number is only a position in kEllipsoidNames, and no file is read.
std::string GeoFileReader::GetEllipsoidName(int number)
{
    if (number < 0 || number >= static_cast<int>(kEllipsoidNames.size()))
        return {};
    return kEllipsoidNames[number];
}

// Each type has its own line layout. Fields a case does not read keep their earlier values (the
// reset values when the caller reset the record), and refusals from the strict readers pass
// through to the caller.
void GeoFileReader::ReadProjectionParameters(projection_struct &p) const
{
    // Any value other than 1, including 0 and negatives, becomes 0.
    const auto zeroOrOne = [](int value) { return value == 1 ? 1 : 0; };
    switch (p.type) {
    case gptUTMNorth:
    case gptUTMSouth:
    case gptTransverseMercator:
        p.longitude_of_origin = ReadAngle(20);
        p.latitude_of_origin = ReadAngle(21);
        p.false_easting = ReadNumber(22);
        p.false_northing = ReadNumber(23);
        p.scale_factor = ReadNumber(24);
        break;
    case gptLambert1SP:
        p.standard_parallel_1 = ReadAngle(20);
        p.longitude_of_origin = ReadAngle(22);
        p.false_easting = ReadNumber(23);
        p.false_northing = ReadNumber(24);
        p.scale_factor = ReadNumber(26);
        break;
    case gptLambert2SP:
        p.standard_parallel_1 = ReadAngle(20);
        p.standard_parallel_2 = ReadAngle(21);
        p.longitude_of_origin = ReadAngle(22);
        p.false_easting = ReadNumber(23);
        p.false_northing = ReadNumber(24);
        p.latitude_of_origin = ReadAngle(25);
        p.scale_factor = ReadNumber(26);
        break;
    case gptMercator:
        if (p.variant == 0)
            p.scale_factor = ReadNumber(20);
        else if (p.variant == 1)
            p.latitude_of_origin = ReadAngle(21);
        else
            break;
        p.false_easting = ReadNumber(22);
        p.false_northing = ReadNumber(23);
        p.longitude_of_origin = ReadAngle(24);
        break;
    case gptHotine:
        if (p.variant != 1)
            break;
        p.standard_parallel_2 = ReadAngle(20);
        p.centre_longitude = ReadAngle(21);
        p.skew_angle = ReadAngle(22);
        p.azimuth = ReadAngle(23);
        p.oblique_variant = zeroOrOne(ReadInteger(29));
        p.false_easting = ReadNumber(30);
        p.false_northing = ReadNumber(31);
        p.scale_factor = ReadNumber(32);
        break;
    case gptPolarStereographic:
        p.latitude_of_origin = ReadAngle(20);
        p.scale_factor = ReadNumber(21);
        p.longitude_of_origin = ReadAngle(22);
        p.false_easting = ReadNumber(23);
        p.false_northing = ReadNumber(24);
        // Overwrites the variant that TakeValues took from the zone line.
        p.variant = zeroOrOne(ReadInteger(25));
        break;
    case gptNewZealand:
        p.longitude_of_origin = ReadAngle(20);
        p.latitude_of_origin = ReadAngle(21);
        p.false_easting = ReadNumber(22);
        p.false_northing = ReadNumber(23);
        break;
    case gptPolyconic:
        p.latitude_of_origin = ReadAngle(20);
        p.longitude_of_origin = ReadAngle(21);
        p.false_easting = ReadNumber(22);
        p.false_northing = ReadNumber(23);
        break;
    default: // 4, 8, 12 and above 13: the file holds no parameters for them
        break;
    }
}

} // namespace Domain
