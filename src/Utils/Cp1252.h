// Conversion between UTF-8 and the Windows-1252 code page, the 8-bit code page of the station
// record's text fields, the geodetic definition records, older *.geo and coordinate files and RTF.
#pragma once

#include <string>

#include "Utils/Utf8.h" // IsValidUtf8, for readers that take either encoding

// The character of a Windows-1252 byte (the five undefined bytes stand for the C1 control of the
// same number).
char32_t Cp1252ToCodePoint(unsigned char byte);

// Every character as its Windows-1252 byte; a character the code page lacks, and every byte of
// a broken UTF-8 sequence, becomes "?".
std::string Utf8ToCp1252(const std::string &utf8);
// Every Windows-1252 byte as its UTF-8 character. The five bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the control characters of the same number, so that a
// text goes back to the same bytes.
std::string Cp1252ToUtf8(const std::string &cp1252);
// A text from a file written in either encoding: as it stands when it is UTF-8, else read as
// Windows-1252.
std::string TextToUtf8(const std::string &text);
