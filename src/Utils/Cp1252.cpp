/*
 * Converts text between UTF-8 and Windows-1252. Bytes below 0x80 and from 0xA0 to 0xFF map to the
 * code point with the same number. The 32-entry table covers the bytes 0x80 to 0x9F in both
 * directions. UTF-8 is decoded one character at a time with DecodeUtf8 and written back with
 * AppendUtf8.
 */
#include "Utils/Cp1252.h"

#include "Utils/Utf8.h"

#include <cstdint>

namespace {

// Code points of the bytes 0x80 to 0x9F; the undefined ones keep their own number.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

std::string Utf8ToCp1252(const std::string &utf8)
{
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t cp = 0;
        if (!DecodeUtf8(utf8, pos, cp)) {
            out += '?';
            continue;
        }
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out += static_cast<char>(cp);
            continue;
        }
        char mapped = '?';
        // Any other code point is found by a linear search of the table, where index i stands for
        // byte 0x80 + i. A code point found nowhere stays '?'.
        for (int i = 0; i < 32; ++i) {
            if (kHighControls[i] == cp) {
                mapped = static_cast<char>(0x80 + i);
                break;
            }
        }
        out += mapped;
    }
    return out;
}

char32_t Cp1252ToCodePoint(unsigned char byte)
{
    return byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : byte;
}

std::string Cp1252ToUtf8(const std::string &cp1252)
{
    std::string out;
    // Twice the input is only a first guess, since a table character can take three UTF-8 bytes.
    out.reserve(cp1252.size() * 2);
    for (char c : cp1252)
        AppendUtf8(out, Cp1252ToCodePoint(static_cast<unsigned char>(c)));
    return out;
}

std::string TextToUtf8(const std::string &text)
{
    // Pure ASCII passes the UTF-8 check, so it is returned unchanged.
    return IsValidUtf8(text) ? text : Cp1252ToUtf8(text);
}
