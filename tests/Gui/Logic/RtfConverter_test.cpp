/*
 * Tests the RTF reader and writer. ParseRtf fills an RtfDocument, a list of paragraphs made of
 * runs carrying bold, italic and underline flags. RtfPlainText joins paragraphs with newlines, and
 * WriteRtf output must parse back into an equal document. Input that is not RTF and nesting beyond
 * MaxRtfGroupDepth are refused, while a file cut short keeps the text read so far.
 */
#include "Gui/Logic/RtfConverter.h"

#include <gtest/gtest.h>

namespace {

using namespace Gui;

RtfRun R(const std::string &text, bool b = false, bool i = false, bool u = false)
{
    return RtfRun{text, b, i, u};
}

TEST(RtfConverter, ReadsTextParagraphsStylesAndEscapes)
{
    const std::string rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1 Courier;}}"
        "{\\colortbl;\\red255\\green0\\blue0;}{\\*\\generator Writer 5.0;}"
        "{\\info{\\title Report}}\\viewkind4\\pard\\f0\\fs20 Station {\\b A1}: "
        "\\i caf\\'e9\\i0  \\ul 10\\u8364?\\ulnone\\par\n"
        "Braces \\{ \\} and \\\\ with\\tab tab\\par\n"
        "{\\b bold {\\i both} \\b0 plain}\\par\n"
        "{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}}\\par\n}";
    RtfDocument doc;
    std::string error;
    ASSERT_TRUE(ParseRtf(rtf, doc, error)) << error;
    ASSERT_EQ(doc.size(), 4u);
    EXPECT_EQ(doc[0].runs, (std::vector<RtfRun>{R("Station "), R("A1", true), R(": "),
                                                R("caf\xC3\xA9", false, true), R(" "),
                                                R("10\xE2\x82\xAC", false, false, true)}));
    EXPECT_EQ(RtfPlainText({doc[1]}), "Braces { } and \\ with\ttab");
    // A nested group adds italic to the inherited bold; closing it restores bold, and \b0 then
    // ends bold for "plain".
    EXPECT_EQ(doc[2].runs, (std::vector<RtfRun>{R("bold ", true), R("both", true, true),
                                                R(" ", true), R("plain")}));
    // For a field, only the result text is kept.
    EXPECT_EQ(RtfPlainText({doc[3]}), "link");
}

TEST(RtfConverter, WrittenFilesReadBackTheSame)
{
    // Braces, a backslash, an empty paragraph, a four-byte character and a tab must all survive
    // the round trip.
    const RtfDocument doc = {
        RtfParagraph{{R("Report {1}\\ "), R("bold", true), R("all", true, true, true)}},
        RtfParagraph{},
        RtfParagraph{{R("\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9D\x84\x9E\tend", false, false, true)}},
    };
    const std::string rtf = WriteRtf(doc);
    EXPECT_TRUE(LooksLikeRtf(rtf));
    RtfDocument back;
    std::string error;
    ASSERT_TRUE(ParseRtf(rtf, back, error)) << error;
    EXPECT_EQ(back, doc);
}

TEST(RtfConverter, RefusesWhatIsNotRichTextAndDeepNesting)
{
    RtfDocument doc;
    std::string error;
    EXPECT_FALSE(ParseRtf("plain text", doc, error));
    // Opens MaxRtfGroupDepth + 5 groups after the header; the error must mention the depth.
    EXPECT_FALSE(ParseRtf(std::string("{\\rtf1 ") + std::string(MaxRtfGroupDepth + 5, '{'), doc, error));
    EXPECT_NE(error.find("deep"), std::string::npos);

    // A file cut short keeps what was read.
    ASSERT_TRUE(ParseRtf("{\\rtf1 first\\par second {\\b bo", doc, error));
    EXPECT_EQ(RtfPlainText(doc), "first\nsecond bo");
}

} // namespace

namespace Gui {
// Readable failure output.
void PrintTo(const RtfRun &r, std::ostream *os)
{
    *os << '"' << r.text << '"' << (r.bold ? " b" : "") << (r.italic ? " i" : "") << (r.underline ? " u" : "");
}
} // namespace Gui
