// A small converter between rich text files (.rtf) and paragraphs of styled runs.
//
// Reading keeps the text, the paragraphs and line breaks, tabs, bold, italic and underline, the
// escapes (\\ \{ \} \~ \_ \'hh in code page 1252, \uN with its fallback) and skips every other
// group that is not text: font, colour and style tables, document information, pictures,
// objects, headers and footers, field instructions and every "\*" group. Writing produces a file
// that other programs and this reader open with the same text and styles.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Gui {

struct RtfRun {
    std::string text; // UTF-8; "\t" for a tab
    bool bold = false;
    bool italic = false;
    bool underline = false;
    friend bool operator==(const RtfRun &, const RtfRun &) = default;
};

struct RtfParagraph {
    std::vector<RtfRun> runs;
    friend bool operator==(const RtfParagraph &, const RtfParagraph &) = default;
};

using RtfDocument = std::vector<RtfParagraph>;

// Nesting deeper than this is refused (a damaged or hostile file).
inline constexpr int MaxRtfGroupDepth = 512;

// Whether a text begins like a rich text file ("{\rtf").
bool LooksLikeRtf(const std::string &text);

// Reads a rich text file. False with a reason in `error` for a text that is not rich text or
// nests its groups too deep; a file cut short keeps what was read.
bool ParseRtf(const std::string &rtf, RtfDocument &out, std::string &error);

// Writes the document as rich text (ANSI code page 1252 header, Unicode escapes for other
// characters).
std::string WriteRtf(const RtfDocument &doc, const std::string &fontName = "Courier New");

// The plain text of a document: paragraphs joined by "\n".
std::string RtfPlainText(const RtfDocument &doc);

} // namespace Gui
