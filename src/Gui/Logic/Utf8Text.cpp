/*
 * Converts UTF-8 text to a sequence of code points and back, and folds ASCII letters to lower case
 * for character-wise comparisons.
 */
#include "Gui/Logic/Utf8Text.h"

#include "Utils/Utf8.h"

namespace Gui {

std::u32string Utf8ToChars(const std::string &text)
{
    std::u32string out;
    // The byte count is an upper bound on the character count, since every character takes at
    // least one byte.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        char32_t cp = 0;
        out.push_back(DecodeUtf8(text, i, cp) ? cp : static_cast<unsigned char>(text[start]));
    }
    return out;
}

std::string CharsToUtf8(const std::u32string &chars)
{
    std::string out;
    out.reserve(chars.size());
    for (char32_t c : chars)
        AppendUtf8(out, c);
    return out;
}

char32_t FoldAsciiCase(char32_t c)
{
    // Upper and lower case ASCII letters differ by 32: 'A' (65) becomes 'a' (97).
    return (c >= U'A' && c <= U'Z') ? c + 32 : c;
}

} // namespace Gui
