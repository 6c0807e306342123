// UTF-8, the text of every string in the program: reading and writing one character at a time.
#pragma once

#include <cstddef>
#include <string>

// Reads the character that starts at `pos` and moves `pos` past it. A byte that does not start a
// well-formed sequence (broken or overlong sequences, surrogates, values above U+10FFFF) gives
// false and moves `pos` past that one byte only.
bool DecodeUtf8(const std::string &text, std::size_t &pos, char32_t &cp);
// Appends the character; a surrogate or a value above U+10FFFF is written as U+FFFD.
void AppendUtf8(std::string &out, char32_t cp);
// True when the text is well-formed UTF-8.
bool IsValidUtf8(const std::string &text);
