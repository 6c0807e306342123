/*
 * Decodes and encodes single UTF-8 characters, tells whether a whole text is valid UTF-8, and
 * judges whether a file's bytes can be text at all. IsValidUtf8 skips runs of eight ASCII bytes
 * and hands each other byte to DecodeUtf8. TextBytesCheck is fed a file's bytes in order through
 * Add, block after block, and closed with Finish; between calls it keeps the byte offset, the
 * continuation bytes still owed and whether the bytes can still be UTF-8 or Windows-1252.
 * NonTextFileReason drives that check over a file in 64 KiB blocks.
 */
#include "Utils/Utf8.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

// On any malformed sequence `pos` advances by one byte only, so a caller that goes on scanning
// starts again at the next byte; `cp` is set only on success.
bool DecodeUtf8(const std::string &text, std::size_t &pos, char32_t &cp)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(pos);
    int length = 0;
    char32_t value = 0;
    // The smallest value each length may carry: C0 80 decodes to 0, below 0x80, and is refused as
    // an overlong form.
    char32_t minimum = 0;
    if (first < 0x80) {
        cp = first;
        ++pos;
        return true;
    } else if ((first & 0xE0) == 0xC0) {
        length = 2;
        value = first & 0x1F;
        minimum = 0x80;
    } else if ((first & 0xF0) == 0xE0) {
        length = 3;
        value = first & 0x0F;
        minimum = 0x800;
    } else if ((first & 0xF8) == 0xF0) {
        length = 4;
        value = first & 0x07;
        minimum = 0x10000;
    } else {
        ++pos;
        return false;
    }
    // A sequence cut off by the end of the text is refused before any byte past the end is read.
    if (pos + length > text.size()) {
        ++pos;
        return false;
    }
    for (int i = 1; i < length; ++i) {
        const unsigned char next = byte(pos + i);
        if ((next & 0xC0) != 0x80) {
            ++pos;
            return false;
        }
        value = (value << 6) | (next & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        ++pos;
        return false;
    }
    pos += length;
    cp = value;
    return true;
}

void AppendUtf8(std::string &out, char32_t cp)
{
    // Surrogates and values above U+10FFFF are written as U+FFFD, so the output is always valid
    // UTF-8.
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        // For example 0xE9 gives 0xC0 | 3 = C3, then 0x80 | 0x29 = A9.
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

namespace {
// Whether the eight bytes from `bytes` are all ASCII.
bool IsAscii8(const char *bytes)
{
    std::uint64_t eight = 0;
    // memcpy makes the eight-byte load sound at any offset; the mask tests the high bit of each
    // byte.
    std::memcpy(&eight, bytes, sizeof eight);
    return (eight & 0x8080808080808080u) == 0;
}
} // namespace

bool IsValidUtf8(const std::string &text)
{
    std::size_t pos = 0;
    char32_t cp = 0;
    while (pos < text.size()) {
        // The fast step is taken only when eight whole bytes remain.
        if (pos + 8 <= text.size() && IsAscii8(text.data() + pos))
            pos += 8; // most of a text: taken eight bytes at a time, without decoding
        else if (static_cast<unsigned char>(text[pos]) < 0x80)
            ++pos;
        else if (!DecodeUtf8(text, pos, cp))
            return false;
    }
    return true;
}

namespace {

// Where a byte is, for a reason: counted from 1 as a file viewer counts.
std::string Position(std::uint64_t offset)
{
    return "at byte " + std::to_string(offset + 1);
}

std::string ByteAt(unsigned char byte, std::uint64_t offset)
{
    char hex[8];
    // "0x%02X " takes five characters and the terminating zero, well inside the eight.
    std::snprintf(hex, sizeof hex, "0x%02X ", byte);
    return hex + Position(offset);
}

bool IsAllowedControl(unsigned char byte)
{
    // Tab, line feed, vertical tab, form feed, carriage return and 0x1A are the only control bytes
    // that pass.
    return byte == '\t' || byte == '\n' || byte == '\v' || byte == '\f' || byte == '\r' ||
           byte == 0x1A;
}

} // namespace

bool TextBytesCheck::Refuse(std::string reason)
{
    // Only the first reason is kept, so later calls cannot overwrite it.
    if (m_reason.empty())
        m_reason = std::move(reason);
    return false;
}

bool TextBytesCheck::Add(const char *bytes, std::size_t count)
{
    // Once refused, every later block is refused without being looked at.
    if (!m_reason.empty())
        return false;
    for (std::size_t i = 0; i < count; ++i, ++m_offset) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte == 0)
            return Refuse("a NUL byte " + Position(m_offset));
        if (byte < 0x20 && !IsAllowedControl(byte))
            return Refuse("the control byte " + ByteAt(byte, m_offset));
        // These five bytes have no character in Windows-1252; the first one seen names the
        // refusal.
        if (m_cp1252 && (byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D)) {
            m_cp1252 = false;
            m_undefinedByte = ByteAt(byte, m_offset);
        }
        if (m_utf8) {
            if (m_pending > 0) {
                // After the first continuation byte the range returns to 80..BF; only the byte
                // right after the lead has a narrower one.
                if (byte < m_low || byte > m_high) {
                    m_utf8 = false;
                } else {
                    --m_pending;
                    m_low = 0x80;
                    m_high = 0xBF;
                }
            } else if (byte >= 0x80) {
                // The lead byte fixes the length and the range of the next byte, which rules out
                // overlong forms, surrogates and values above U+10FFFF.
                m_low = 0x80;
                m_high = 0xBF;
                // C0, C1 and F5..FF fall through to the refusal; E0 needs A0.., ED ..9F and F4
                // ..8F, so E0 80 80 or ED A0 80 fail here.
                if (byte >= 0xC2 && byte <= 0xDF) {
                    m_pending = 1;
                } else if (byte >= 0xE0 && byte <= 0xEF) {
                    m_pending = 2;
                    if (byte == 0xE0)
                        m_low = 0xA0;
                    else if (byte == 0xED)
                        m_high = 0x9F;
                } else if (byte >= 0xF0 && byte <= 0xF4) {
                    m_pending = 3;
                    if (byte == 0xF0)
                        m_low = 0x90;
                    else if (byte == 0xF4)
                        m_high = 0x8F;
                } else {
                    m_utf8 = false;
                }
            }
        }
        if (!m_utf8 && !m_cp1252)
            return Refuse("neither UTF-8 nor Windows-1252 text (the byte " + m_undefinedByte + ")");
    }
    return true;
}

bool TextBytesCheck::Finish()
{
    if (!m_reason.empty())
        return false;
    // A character still unfinished at the end cannot be UTF-8.
    if (m_pending > 0)
        m_utf8 = false;
    if (!m_utf8 && !m_cp1252)
        return Refuse("neither UTF-8 nor Windows-1252 text (the byte " + m_undefinedByte + ")");
    return true;
}

std::string NonTextFileReason(const std::string &path)
{
    std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
    if (!in)
        return "it cannot be read";
    TextBytesCheck check;
    std::vector<char> block(64 * 1024);
    // The last, short read still counts its bytes in gcount before the stream stops; bad() then
    // tells a read error from the end of the file.
    while (in) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        if (!check.Add(block.data(), static_cast<std::size_t>(in.gcount())))
            return check.Reason();
    }
    if (in.bad())
        return "it cannot be read";
    // An empty reason means the file can be read as text.
    return check.Finish() ? std::string() : check.Reason();
}
