/*
 * Turns rich text into paragraphs of styled runs and back again. ParseRtf checks the header and
 * hands the text from "{\rtf" onward to Reader. Reader keeps a stack of group states, opens a new
 * paragraph for each break and merges characters into the last run while the style stays the same.
 * WriteRtf does the reverse: each run goes in a group of its own, escaped by AppendEscaped.
 * RtfPlainText flattens a document to plain text.
 */
#include "Gui/Logic/RtfConverter.h"

#include <cstdlib>

#include "Gui/Logic/Utf8Text.h"
#include "Utils/Cp1252.h"

namespace Gui {
namespace {

// A Windows-1252 byte as a character; the five bytes the code page leaves undefined show as the
// replacement character, not as invisible controls.
char32_t FromCp1252(unsigned char c)
{
    const char32_t cp = Cp1252ToCodePoint(c);
    // Any byte that Cp1252ToCodePoint maps into 0x80–0x9F is taken as undefined here.
    return cp >= 0x80 && cp < 0xA0 ? 0xFFFD : cp;
}

// Destinations whose text is not part of the document.
bool IsSkippedDestination(const std::string &word)
{
    // A match sets skip on the current group's state, and it lasts until that group's "}" restores
    // the state saved at its "{".
    static const char *const skipped[] = {
        "fonttbl", "colortbl", "stylesheet", "info", "pict", "object", "header", "headerl",
        "headerr", "headerf", "footer", "footerl", "footerr", "footerf", "fldinst", "listtable",
        "listoverridetable", "rsidtbl", "generator", "xmlnstbl", "themedata", "datastore",
        "colorschememapping", "latentstyles", "filetbl", "revtbl", "footnote", "bkmkstart",
        "bkmkend", "nonshppict", "shp", "template", "pgdsctbl", "mmathPr", "userprops"};
    for (const char *s : skipped)
        if (word == s)
            return true;
    return false;
}

struct State {
    bool bold = false, italic = false, underline = false;
    bool skip = false;
    int uc = 1; // characters that follow \uN as its fallback
};

// Holds references to the text and the document, so both must outlive the reader.
class Reader {
public:
    Reader(const std::string &text, RtfDocument &doc) : s_(text), doc_(doc) {}

    bool Run(std::string &error)
    {
        // The document always holds at least one paragraph, so EmitChar can append to doc_.back()
        // without checking.
        doc_.assign(1, RtfParagraph());
        std::vector<State> stack;
        State st;
        std::size_t i = 0;
        int depth = 0;
        char16_t pendingHigh = 0;
        int fallbackToSkip = 0;
        while (i < s_.size()) {
            const char c = s_[i];
            if (c == '{') {
                // Depth is checked before the push, so the stack never grows past MaxRtfGroupDepth
                // states.
                if (++depth > MaxRtfGroupDepth) {
                    error = "the rich text nests its groups too deep";
                    return false;
                }
                // The state is saved before "\*" can set skip, so the "}" restores the skipping
                // that applied outside the group.
                stack.push_back(st);
                ++i;
                // "{\*\dest ...}": a destination that a reader may skip.
                if (s_.compare(i, 2, "\\*") == 0) {
                    st.skip = true;
                    i += 2;
                }
                fallbackToSkip = 0;
                continue;
            }
            if (c == '}') {
                if (stack.empty())
                    break; // the end of the document
                st = stack.back();
                stack.pop_back();
                --depth;
                ++i;
                fallbackToSkip = 0;
                // When the stack is empty again, the outermost group has closed; anything after it
                // is ignored.
                if (stack.empty())
                    break;
                continue;
            }
            // Raw line breaks in the file are not text in rich text; only \par and the like break
            // paragraphs.
            if (c == '\r' || c == '\n') {
                ++i;
                continue;
            }
            if (c != '\\') {
                ++i;
                if (fallbackToSkip > 0) {
                    --fallbackToSkip;
                    continue;
                }
                Emit(st, static_cast<unsigned char>(c), /*raw=*/true);
                continue;
            }
            // A control word or symbol.
            ++i;
            if (i >= s_.size())
                break;
            const char n = s_[i];
            if (!IsLetter(n)) {
                ++i;
                if (n == '\'') {
                    // Hex takes two hex digits. When they are missing or invalid, nothing more is
                    // consumed and nothing is emitted, but the escape still counts as one fallback
                    // character.
                    const int hex = Hex(i);
                    if (hex >= 0)
                        i += 2;
                    if (fallbackToSkip > 0) {
                        --fallbackToSkip;
                        continue;
                    }
                    if (hex >= 0)
                        EmitChar(st, FromCp1252(static_cast<unsigned char>(hex)));
                } else if (n == '\\' || n == '{' || n == '}') {
                    if (fallbackToSkip > 0) {
                        --fallbackToSkip;
                        continue;
                    }
                    EmitChar(st, static_cast<unsigned char>(n));
                } else if (n == '~') {
                    EmitChar(st, 0x00A0);
                } else if (n == '_') {
                    EmitChar(st, 0x2011);
                } else if (n == '\n' || n == '\r') {
                    NewParagraph(st);
                } else if (n == '*') {
                    st.skip = true;
                }
                continue;
            }
            // Only the first 32 letters are kept and the rest are skipped, so an overlong word
            // matches no known control word.
            std::string word;
            while (i < s_.size() && IsLetter(s_[i]) && word.size() < 32)
                word.push_back(s_[i++]);
            while (i < s_.size() && IsLetter(s_[i]))
                ++i;
            bool hasParam = false;
            long param = 0;
            bool negative = false;
            if (i < s_.size() && s_[i] == '-') {
                negative = true;
                ++i;
            }
            // Digits after the tenth are consumed but ignored, which keeps the parameter within
            // range of a long.
            int digits = 0;
            while (i < s_.size() && s_[i] >= '0' && s_[i] <= '9') {
                if (digits < 10)
                    param = param * 10 + (s_[i] - '0');
                ++digits;
                ++i;
                hasParam = true;
            }
            if (negative)
                param = -param;
            // One space after a control word is its delimiter and is not text.
            if (i < s_.size() && s_[i] == ' ')
                ++i;
            fallbackToSkip = 0;

            if (IsSkippedDestination(word)) {
                st.skip = true;
            } else if (word == "b") {
                st.bold = !hasParam || param != 0;
            } else if (word == "i") {
                st.italic = !hasParam || param != 0;
            } else if (word == "ul") {
                st.underline = !hasParam || param != 0;
            } else if (word == "ulnone") {
                st.underline = false;
            } else if (word == "plain") {
                st.bold = st.italic = st.underline = false;
            } else if (word == "par" || word == "line" || word == "sect" || word == "page") {
                NewParagraph(st);
            } else if (word == "tab") {
                EmitChar(st, U'\t');
            } else if (word == "emdash") {
                EmitChar(st, 0x2014);
            } else if (word == "endash") {
                EmitChar(st, 0x2013);
            } else if (word == "bullet") {
                EmitChar(st, 0x2022);
            } else if (word == "lquote") {
                EmitChar(st, 0x2018);
            } else if (word == "rquote") {
                EmitChar(st, 0x2019);
            } else if (word == "ldblquote") {
                EmitChar(st, 0x201C);
            } else if (word == "rdblquote") {
                EmitChar(st, 0x201D);
            } else if (word == "uc" && hasParam) {
                st.uc = param < 0 ? 0 : (param > 8 ? 8 : static_cast<int>(param));
            } else if (word == "u" && hasParam) {
                const char16_t unit = static_cast<char16_t>(param < 0 ? param + 65536 : param);
                if (unit >= 0xD800 && unit <= 0xDBFF) {
                    pendingHigh = unit;
                } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
                    if (pendingHigh)
                        EmitChar(st, 0x10000 + ((pendingHigh - 0xD800) << 10) + (unit - 0xDC00));
                    pendingHigh = 0;
                } else {
                    pendingHigh = 0;
                    EmitChar(st, unit);
                }
                fallbackToSkip = st.uc;
            }
        }
        // Drop the empty paragraph after a final \par.
        if (doc_.size() > 1 && doc_.back().runs.empty())
            doc_.pop_back();
        return true;
    }

private:
    static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

    int Hex(std::size_t i) const
    {
        // Returns -1 when fewer than two characters are left or when either character is not a hex
        // digit.
        if (i + 1 >= s_.size())
            return -1;
        auto v = [](char c) {
            if (c >= '0' && c <= '9')
                return c - '0';
            if (c >= 'a' && c <= 'f')
                return c - 'a' + 10;
            if (c >= 'A' && c <= 'F')
                return c - 'A' + 10;
            return -1;
        };
        const int hi = v(s_[i]), lo = v(s_[i + 1]);
        return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
    }

    void NewParagraph(const State &st)
    {
        // Breaks inside a skipped group, such as a footnote, open no paragraph.
        if (!st.skip)
            doc_.emplace_back();
    }

    // A character of the file itself: bytes above 127 are code page 1252.
    void Emit(const State &st, unsigned char c, bool)
    {
        EmitChar(st, c >= 0x80 ? FromCp1252(c) : c);
    }

    void EmitChar(const State &st, char32_t c)
    {
        if (st.skip || c == 0)
            return;
        std::vector<RtfRun> &runs = doc_.back().runs;
        // A character joins the last run while bold, italic and underline are unchanged, and
        // starts a new run as soon as any of them differs.
        if (runs.empty() || runs.back().bold != st.bold || runs.back().italic != st.italic ||
            runs.back().underline != st.underline) {
            RtfRun run;
            run.bold = st.bold;
            run.italic = st.italic;
            run.underline = st.underline;
            runs.push_back(run);
        }
        runs.back().text += CharsToUtf8(std::u32string(1, c));
    }

    const std::string &s_;
    RtfDocument &doc_;
};

void AppendEscaped(std::string &out, const std::string &text)
{
    for (char32_t c : Utf8ToChars(text)) {
        if (c == U'\\' || c == U'{' || c == U'}') {
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
        } else if (c == U'\t') {
            out += "\\tab ";
        } else if (c == U'\n') {
            out += "\\line ";
        } else if (c < 0x20) {
            // other control characters are not text
        } else if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x10000) {
            out += "\\u" + std::to_string(c < 0x8000 ? static_cast<int>(c) : static_cast<int>(c) - 65536) + "?";
        } else {
            const char32_t v = c - 0x10000;
            const int hi = 0xD800 + static_cast<int>(v >> 10), lo = 0xDC00 + static_cast<int>(v & 0x3FF);
            out += "\\u" + std::to_string(hi - 65536) + "?\\u" + std::to_string(lo - 65536) + "?";
        }
    }
}

} // namespace

bool LooksLikeRtf(const std::string &text)
{
    std::size_t i = 0;
    // A UTF-8 byte-order mark and leading whitespace are allowed before "{\rtf".
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        i = 3;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\r' || text[i] == '\n' || text[i] == '\t'))
        ++i;
    return text.compare(i, 5, "{\\rtf") == 0;
}

bool ParseRtf(const std::string &rtf, RtfDocument &out, std::string &error)
{
    // out is cleared first, so on failure it is left empty.
    out.clear();
    if (!LooksLikeRtf(rtf)) {
        error = "the file is not a rich text file";
        return false;
    }
    // LooksLikeRtf has confirmed that only a mark and whitespace come before the first "{\rtf", so
    // this find lands on that header.
    const std::size_t start = rtf.find("{\\rtf");
    const std::string body = rtf.substr(start);
    // The reader fills a local document, and out receives it only when reading succeeds.
    RtfDocument doc;
    Reader reader(body, doc);
    if (!reader.Run(error))
        return false;
    out = std::move(doc);
    return true;
}

std::string WriteRtf(const RtfDocument &doc, const std::string &fontName)
{
    std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fmodern ";
    AppendEscaped(out, fontName);
    out += ";}}\n";
    for (std::size_t p = 0; p < doc.size(); ++p) {
        for (const RtfRun &run : doc[p].runs) {
            if (run.text.empty())
                continue;
            // Each run sits in its own group, so its styles end at the "}" and never leak into the
            // next run.
            out += "{";
            if (run.bold)
                out += "\\b";
            if (run.italic)
                out += "\\i";
            if (run.underline)
                out += "\\ul";
            // The space ends the last control word so that text starting with a letter is not read
            // as part of it.
            if (run.bold || run.italic || run.underline)
                out += " ";
            AppendEscaped(out, run.text);
            out += "}";
        }
        // "\par" goes only between paragraphs. A reader that drops a trailing empty paragraph then
        // gets the same count back.
        if (p + 1 < doc.size())
            out += "\\par\n";
    }
    out += "}\n";
    return out;
}

std::string RtfPlainText(const RtfDocument &doc)
{
    std::string out;
    // An empty document gives an empty string; an empty paragraph still adds its "\n".
    for (std::size_t p = 0; p < doc.size(); ++p) {
        if (p)
            out += "\n";
        for (const RtfRun &run : doc[p].runs)
            out += run.text;
    }
    return out;
}

} // namespace Gui
