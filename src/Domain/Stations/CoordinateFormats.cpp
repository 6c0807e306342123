#include "Domain/Stations/CoordinateFormats.h"

#include "App/KelvarinProject.h"
#include "Utils/Angularutils.h"
#include "Utils/Stringutils.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

namespace {

// Columns first..last (1-based) of a record, fewer when it is shorter.
std::string_view Columns(std::string_view record, int first, int last)
{
    if (first < 1 || last < first || static_cast<std::size_t>(first) > record.size())
        return {};
    return record.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1));
}

std::string_view Trimmed(std::string_view text)
{
    std::size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ')
        --e;
    return text.substr(b, e - b);
}

// A number field of a text record: the trimmed text read with "." (0.0 when not a number).
double FieldNumber(std::string_view field)
{
    const std::string_view t = Trimmed(field);
    if (t.empty())
        return 0.0;
    return TextToFloat(std::string(t), 0.0);
}

// The value a letter feeds, by its place in the table (name and numbers; the hemisphere letters
// are taken by the callers, which know where their one character sits).
void StoreLetter(ImportOperation &op, int letter, std::string_view field)
{
    if (letter == flName) {
        op.name.assign(Trimmed(field));
        return;
    }
    const double value = FieldNumber(field);
    switch (letter) {
    case flLatDeg: op.lat_deg = value; break;
    case flLatMin: op.lat_min = value; break;
    case flLatSec: op.lat_sec = value; break;
    case flLonDeg: op.lon_deg = value; break;
    case flLonMin: op.lon_min = value; break;
    case flLonSec: op.lon_sec = value; break;
    case flHeight: op.height = value; break;
    case flEasting: op.easting = value; break;
    case flNorthing: op.northing = value; break;
    case flElevation: op.elevation = value; break;
    case flX: op.X = value; break;
    case flY: op.Y = value; break;
    case flZ: op.Z = value; break;
    case flEpoch: op.epoch = value; break;
    default: break;
    }
}

void AppendDelimiter(std::string &out, bool &written, char delimiter)
{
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
    RoundDMSSeconds(d, m, s, decimals);
    return {d, m, s};
}

// Zero-padded degrees (degreeWidth digits), minutes (2) and seconds (2 digits before the point and
// `secondDecimals` after it), then the hemisphere letter; `delimiter` between them unless 0.
void AppendDMS(std::string &out, const PrintedDMS &dms, char hemisphere, int degreeWidth, int secondDecimals,
               char delimiter)
{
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
    out.append(static_cast<std::size_t>(last - first + 1) - part.size(), ' ');
}

} // namespace

char OutputDelimiterOf(int outputFormat)
{
    static constexpr char table[] = " ,\t  ";
    return outputFormat >= 0 && outputFormat < 5 ? table[outputFormat] : ' ';
}

FieldRanges ComputeFieldRanges(const std::string &format, bool fixedWidth)
{
    FieldRanges ranges{};
    for (int letter = 0; letter < FormatLetterCount; ++letter) {
        const char c = FormatLetters[letter];
        const std::size_t first = format.find(c);
        if (first == std::string::npos)
            continue;
        if (fixedWidth) {
            ranges[letter].first = static_cast<int>(first) + 1;
            ranges[letter].last = static_cast<int>(format.rfind(c)) + 1;
        } else {
            ranges[letter].first = static_cast<int>(first);
        }
    }
    return ranges;
}

void ReadFixedWidthRecord(std::string_view record, const FieldRanges &ranges, ImportOperation &op)
{
    for (int letter = 0; letter < FormatLetterCount; ++letter) {
        const FormatFieldRange &r = ranges[letter];
        if (!r.IsPresent())
            continue;
        if (letter == flLatHem || letter == flLonHem) {
            const char c = static_cast<std::size_t>(r.first) <= record.size() ? record[r.first - 1] : ' ';
            (letter == flLatHem ? op.lat_hem : op.lon_hem) = c;
            continue;
        }
        StoreLetter(op, letter, Columns(record, r.first, r.last));
    }
}

bool ReadDelimitedRecord(std::string_view record, const std::string &delimiter, const std::string &format,
                         const FieldRanges &ranges, ImportOperation &op, int &fieldCount)
{
    // Field boundaries first, so that a record of the wrong shape leaves the state alone.
    std::vector<std::string_view> fields;
    if (delimiter.empty()) {
        fields.push_back(record);
    } else {
        std::size_t start = 0;
        for (;;) {
            const std::size_t at = record.find(delimiter, start);
            if (at == std::string_view::npos) {
                fields.push_back(record.substr(start));
                break;
            }
            fields.push_back(record.substr(start, at - start));
            start = at + delimiter.size();
        }
    }
    fieldCount = static_cast<int>(fields.size());
    if (fields.size() != format.size())
        return false;
    for (int letter = 0; letter < FormatLetterCount; ++letter) {
        const FormatFieldRange &r = ranges[letter];
        if (!r.IsPresent())
            continue;
        const std::string_view field = Trimmed(fields[static_cast<std::size_t>(r.first)]);
        if (letter == flLatHem || letter == flLonHem)
            (letter == flLatHem ? op.lat_hem : op.lon_hem) = field.empty() ? ' ' : field[0];
        else
            StoreLetter(op, letter, field);
    }
    return true;
}

bool IsP190MainCard(std::string_view card)
{
    return !card.empty() && std::string_view("SGOATCVEZQ").find(card[0]) != std::string_view::npos;
}

bool IsP190ReceiverCard(std::string_view card) { return !card.empty() && card[0] == 'R'; }

void ReadP190MainCard(std::string_view card, ImportOperation &op, std::string &pointNumber)
{
    op.name.assign(Trimmed(Columns(card, 1, 25)));
    pointNumber.assign(Trimmed(Columns(card, 20, 25)));
    op.lat_deg = LeadingTextToFloat(Columns(card, 26, 27));
    op.lat_min = LeadingTextToFloat(Columns(card, 28, 29));
    op.lat_sec = LeadingTextToFloat(Columns(card, 30, 34));
    op.lat_hem = card.size() >= 35 ? card[34] : ' ';
    op.lon_deg = LeadingTextToFloat(Columns(card, 36, 38));
    op.lon_min = LeadingTextToFloat(Columns(card, 39, 40));
    op.lon_sec = LeadingTextToFloat(Columns(card, 41, 45));
    op.lon_hem = card.size() >= 46 ? card[45] : ' ';
    op.easting = LeadingTextToFloat(Columns(card, 47, 55));
    op.northing = LeadingTextToFloat(Columns(card, 56, 64));
    op.elevation = LeadingTextToFloat(Columns(card, 65, 70));
}

bool ReadP190ReceiverGroup(std::string_view card, int group, const std::string &pointNumber, ImportOperation &op)
{
    const int c = 2 + 26 * group;
    const std::string_view receiver = Trimmed(Columns(card, c, c + 3));
    if (receiver.empty())
        return false;
    op.name = "SP  " + pointNumber + " R" + std::string(receiver);
    op.easting = LeadingTextToFloat(Columns(card, c + 4, c + 12));
    op.northing = LeadingTextToFloat(Columns(card, c + 13, c + 21));
    op.elevation = LeadingTextToFloat(Columns(card, c + 22, c + 25));
    return true;
}

bool IsSPSDataRecord(std::string_view record)
{
    return !record.empty() && (record[0] == 'S' || record[0] == 'R');
}

bool SwitchesToOlderSPSLayout(std::string_view record)
{
    return record.substr(0, 3) == "H00" && record.find("2.1") == std::string_view::npos;
}

void ReadSPSRecord(std::string_view record, bool layout21, ImportOperation &op)
{
    op.name.assign(Trimmed(Columns(record, 1, layout21 ? 26 : 28)));
    op.easting = LeadingTextToFloat(Columns(record, 47, 55));
    op.northing = LeadingTextToFloat(Columns(record, 56, 65));
    op.elevation = LeadingTextToFloat(Columns(record, 66, 71));
}

DelimitedOutputFields OutputFieldsOf(const StationImportParms &parms, const FieldRanges &ranges)
{
    DelimitedOutputFields f;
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
        end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed,
                            decimals < 0 ? 0 : (decimals > 17 ? 17 : decimals)).ptr;
    } else {
        const char *word = std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
        end = buf + std::strlen(std::strcpy(buf, word));
        zeroPad = false;
    }
    const std::size_t length = static_cast<std::size_t>(end - buf);
    const std::size_t pad = width > 0 && static_cast<std::size_t>(width) > length ? width - length : 0;
    if (pad == 0) {
        out.append(buf, length);
    } else if (zeroPad) {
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
    if (f.geographic) {
        AppendDelimiter(out, written, d);
        if (format.dmsh) {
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
        group({v.height}, 3);
    if (f.grid)
        group({v.easting, v.northing}, 3);
    if (f.elevation)
        group({v.elevation}, 3);
    if (f.geocentric)
        group({v.X, v.Y, v.Z}, 3);
    if (f.epoch)
        group({v.epoch}, 2);
    out += CoordinateLineEnd;
}

void AppendDelimitedLine(std::string &out, const ImportOperation &op, const DelimitedLineFormat &format)
{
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
    v.latitude = DMSToDegrees(op.lat_deg, op.lat_min, op.lat_sec, op.lat_hem);
    v.longitude = DMSToDegrees(op.lon_deg, op.lon_min, op.lon_sec, op.lon_hem);
    v.height = op.height;
    v.easting = op.easting;
    v.northing = op.northing;
    v.elevation = op.elevation;
    v.X = op.X;
    v.Y = op.Y;
    v.Z = op.Z;
    v.epoch = op.epoch;
    AppendDelimitedLine(out, v, format);
}

void AppendHeaderLines(std::string &out, const char *tag)
{
    for (const char *text : {"WARNING: File converted using ZELQ Kelvarin.",
                             "WARNING: Coordinates may not be in the CRS given in the header."}) {
        std::string line = tag;
        line.resize(6 > line.size() ? 6 : line.size(), ' ');
        line += text;
        line.resize(line.size() < 80 ? 80 : line.size(), ' ');
        out += line;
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
    AppendDMS(out, Printed(op.lat_deg, op.lat_min, op.lat_sec, 2), op.lat_hem, 2, 2, 0);
    AppendDMS(out, Printed(op.lon_deg, op.lon_min, op.lon_sec, 2), op.lon_hem, 3, 2, 0);
    AppendFixed(out, op.easting, 1, 9);
    AppendFixed(out, op.northing, 1, 9);
    out.append(Columns(card, 65, 80));
    out += CoordinateLineEnd;
}

void AppendP190ReceiverCard(std::string &out, std::string_view card,
                            const std::vector<std::array<double, 2>> &converted)
{
    out += 'R';
    for (std::size_t g = 0; g < 3; ++g) {
        const int c = 2 + 26 * static_cast<int>(g);
        if (g < converted.size()) {
            AppendColumnsPadded(out, card, c, c + 3);
            AppendFixed(out, converted[g][0], 1, 9);
            AppendFixed(out, converted[g][1], 1, 9);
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
    AppendColumnsPadded(out, record, 1, 46);
    AppendFixed(out, op.easting, 1, 9);
    AppendFixed(out, op.northing, 1, 10);
    out.append(Columns(record, 66, 80));
    out += CoordinateLineEnd;
}

// ---- CoordinateFileReader ----------------------------------------------------------------------

namespace {
constexpr std::size_t kReadBufferSize = 1 << 18;
}

CoordinateFileReader::~CoordinateFileReader() { Close(); }

bool CoordinateFileReader::Open(const std::string &path)
{
    Close();
    m_Fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_Fd < 0)
        return false;
    struct stat info {};
    if (::fstat(m_Fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
        Close();
        errno = error;
        return false;
    }
    m_Size = static_cast<std::int64_t>(info.st_size);
    m_Buffer.resize(kReadBufferSize);
    m_Pos = m_Len = 0;
    m_BufferStart = 0;
    m_Error = false;
    return true;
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
    if (m_Fd < 0 || ::lseek(m_Fd, 0, SEEK_SET) != 0)
        return false;
    m_Pos = m_Len = 0;
    m_BufferStart = 0;
    m_Error = false;
    return true;
}

std::size_t CoordinateFileReader::Available(std::size_t n)
{
    if (m_Len - m_Pos >= n || m_Fd < 0 || m_Error)
        return m_Len - m_Pos;
    // Move what is left to the front and fill the rest.
    if (m_Pos > 0) {
        std::memmove(m_Buffer.data(), m_Buffer.data() + m_Pos, m_Len - m_Pos);
        m_BufferStart += static_cast<std::int64_t>(m_Pos);
        m_Len -= m_Pos;
        m_Pos = 0;
    }
    while (m_Len < n) {
        const ssize_t got = ::read(m_Fd, m_Buffer.data() + m_Len, m_Buffer.size() - m_Len);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            m_Error = true;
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
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            return true;
        }
        line.append(begin, left);
        m_Pos = m_Len;
    }
}

bool CoordinateFileReader::ReadCard(std::string &card, std::size_t width)
{
    card.clear();
    bool any = false;
    while (card.size() < width) {
        if (Available(2) == 0)
            return any && !m_Error;
        any = true;
        const char c = m_Buffer[m_Pos++];
        if (c == '\n') {
            if (!card.empty() && card.back() == '\r')
                card.pop_back();
            return true;
        }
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
