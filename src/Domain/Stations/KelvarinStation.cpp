#include "Domain/Stations/KelvarinStation.h"

#include <cstring>

namespace {

// Unicode of the Windows-1252 bytes 0x80..0x9F; 0 for the five bytes it leaves undefined (those
// map to the C1 control of the same number, both ways).
constexpr char16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,      // 88-8F
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178, // 98-9F
};

char32_t AnsiToCodePoint(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F && kHighControls[byte - 0x80] != 0)
        return kHighControls[byte - 0x80];
    return byte;
}

// The Windows-1252 byte of a code point, or '?' when it has none.
char CodePointToAnsi(char32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<char>(cp);
    if (cp >= 0x80 && cp <= 0x9F)
        return kHighControls[cp - 0x80] == 0 ? static_cast<char>(cp) : '?';
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] != 0 && kHighControls[i] == cp)
            return static_cast<char>(0x80 + i);
    return '?';
}

void AppendUtf8(std::string &out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// What NextCodePoint gives for bytes that are not UTF-8: no character at all.
constexpr char32_t kMalformed = 0x110000;

// The next code point of UTF-8 text at `i` (advanced past it); a byte that does not start a
// well-formed sequence counts as one character outside every table.
char32_t NextCodePoint(const std::string &text, std::size_t &i)
{
    const auto byte = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t cp = 0;
    if (byte < 0x80) {
        ++i;
        return byte;
    } else if ((byte & 0xE0) == 0xC0) {
        extra = 1;
        cp = byte & 0x1F;
    } else if ((byte & 0xF0) == 0xE0) {
        extra = 2;
        cp = byte & 0x0F;
    } else if ((byte & 0xF8) == 0xF0) {
        extra = 3;
        cp = byte & 0x07;
    } else {
        ++i;
        return kMalformed;
    }
    if (i + extra >= text.size()) {
        ++i;
        return kMalformed;
    }
    for (int k = 1; k <= extra; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) {
            ++i;
            return kMalformed;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    i += extra + 1;
    return cp;
}

std::size_t FieldLength(const char *field, std::size_t width)
{
    const void *nul = std::memchr(field, 0, width);
    return nul == nullptr ? width : static_cast<std::size_t>(static_cast<const char *>(nul) - field);
}

} // namespace

KelvarinStation::KelvarinStation() { std::memset(static_cast<void *>(this), 0, sizeof *this); }

std::string AnsiToUtf8(const std::string &text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        AppendUtf8(out, AnsiToCodePoint(static_cast<unsigned char>(c)));
    return out;
}

std::string AnsiFieldToUtf8(const char *field, std::size_t width)
{
    return AnsiToUtf8(std::string(field, FieldLength(field, width)));
}

std::string Utf8ToAnsi(const std::string &text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();)
        out += CodePointToAnsi(NextCodePoint(text, i));
    return out;
}

std::string FileTextToUtf8(const std::string &text)
{
    for (std::size_t i = 0; i < text.size();)
        if (NextCodePoint(text, i) == kMalformed)
            return AnsiToUtf8(text);
    return text;
}

void Utf8ToAnsiField(char *field, std::size_t width, const std::string &text)
{
    if (width == 0)
        return;
    const std::string ansi = Utf8ToAnsi(text);
    const std::size_t n = ansi.size() < width - 1 ? ansi.size() : width - 1;
    std::memcpy(field, ansi.data(), n);
    std::memset(field + n, 0, width - n);
}

void CopyToStationName(char *field, const std::string &text)
{
    Utf8ToAnsiField(field, KelvarinStation::NameSize, text);
}

void NormaliseStationName(char *field)
{
    constexpr std::size_t width = KelvarinStation::NameSize;
    std::size_t end = FieldLength(field, width - 1);
    std::size_t begin = 0;
    while (begin < end && static_cast<unsigned char>(field[begin]) <= ' ')
        ++begin;
    while (end > begin && static_cast<unsigned char>(field[end - 1]) <= ' ')
        --end;
    const std::size_t n = end - begin;
    if (begin > 0)
        std::memmove(field, field + begin, n);
    std::memset(field + n, 0, width - n);
}

std::string KelvarinStation::GetName() const { return AnsiFieldToUtf8(name, NameSize); }
std::string KelvarinStation::GetRemarks() const { return AnsiFieldToUtf8(remarks, RemarksSize); }
std::string KelvarinStation::GetInformationSource() const
{
    return AnsiFieldToUtf8(information_source, InformationSourceSize);
}
std::string KelvarinStation::GetDataSource() const { return AnsiFieldToUtf8(data_source, DataSourceSize); }
std::string KelvarinStation::GetRevisionDate() const
{
    return AnsiFieldToUtf8(revision_date, RevisionDateSize);
}

void KelvarinStation::SetName(const std::string &text) { CopyToStationName(name, text); }
void KelvarinStation::SetRemarks(const std::string &text) { Utf8ToAnsiField(remarks, RemarksSize, text); }
void KelvarinStation::SetInformationSource(const std::string &text)
{
    Utf8ToAnsiField(information_source, InformationSourceSize, text);
}
void KelvarinStation::SetDataSource(const std::string &text)
{
    Utf8ToAnsiField(data_source, DataSourceSize, text);
}
void KelvarinStation::SetRevisionDate(const std::string &text)
{
    Utf8ToAnsiField(revision_date, RevisionDateSize, text);
}
