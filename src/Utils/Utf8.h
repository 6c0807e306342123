// UTF-8, the text of every string in the program: reading and writing one character at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Reads the character that starts at `pos` and moves `pos` past it. A byte that does not start a
// well-formed sequence (broken or overlong sequences, surrogates, values above U+10FFFF) gives
// false and moves `pos` past that one byte only.
bool DecodeUtf8(const std::string &text, std::size_t &pos, char32_t &cp);
// Appends the character; a surrogate or a value above U+10FFFF is written as U+FFFD.
void AppendUtf8(std::string &out, char32_t cp);
// True when the text is well-formed UTF-8.
bool IsValidUtf8(const std::string &text);

// Whether bytes can be those of a text file of coordinates: UTF-8 or Windows-1252 text with no
// NUL and no control byte other than tab, line feed, vertical tab, form feed, carriage return and
// the end-of-file mark 0x1A. Fed in blocks of any size (a sequence may be split between blocks);
// the first byte no such file holds decides, so a binary file is told by its first block.
class TextBytesCheck {
public:
    // Takes the next bytes; false, with the reason, once they can no longer be text.
    bool Add(const char *bytes, std::size_t count);
    // After the last block: false when the bytes are no text (also a UTF-8 sequence cut short
    // in a file that is no Windows-1252 text either).
    bool Finish();
    // Why the bytes are no text ("a NUL byte at byte 9"); empty while they can be.
    const std::string &Reason() const { return m_reason; }

private:
    bool Refuse(std::string reason);

    std::uint64_t m_offset = 0;     // bytes taken so far
    bool m_utf8 = true;             // still well-formed UTF-8
    bool m_cp1252 = true;           // no byte that Windows-1252 leaves undefined
    std::string m_undefinedByte;    // the first such byte and where, for the reason
    int m_pending = 0;              // continuation bytes the current UTF-8 sequence still needs
    unsigned char m_low = 0x80, m_high = 0xBF; // range of the next continuation byte
    std::string m_reason;
};

// Why the file cannot be a text file of coordinates (TextBytesCheck over the whole file, or that
// it cannot be read); empty when it can.
std::string NonTextFileReason(const std::string &path);
