// UTF-8 text as a sequence of characters (code points), for the rules that count characters:
// a mask's "?" is one character, a replace template is as long as the cell in characters.
#pragma once

#include <string>

namespace Gui {

// The code points of a UTF-8 text; a byte that does not start a valid sequence counts as one
// character of its own value (so nothing is lost and every text has a length).
std::u32string Utf8ToChars(const std::string &text);
std::string CharsToUtf8(const std::u32string &chars);

// ASCII letters folded to lower case; every other character as it is.
char32_t FoldAsciiCase(char32_t c);

} // namespace Gui
