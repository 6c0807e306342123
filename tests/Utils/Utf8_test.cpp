#include <gtest/gtest.h>

#include <string>

#include "Utils/Utf8.h"

namespace {

struct DecodeCase {
    const char *what;
    std::string text;
    bool ok;
    char32_t cp;
    std::size_t next; // position after the call
};

TEST(Utf8, DecodesOneCharacterOrStepsOverOneBadByte)
{
    const DecodeCase cases[] = {
        {"ASCII", "A", true, U'A', 1},
        {"two bytes", "\xC3\xA9", true, 0xE9, 2},
        {"three bytes", "\xE2\x82\xAC", true, 0x20AC, 3},
        {"four bytes", "\xF0\x9F\x98\x80", true, 0x1F600, 4},
        {"overlong", "\xC0\xAF", false, 0, 1},
        {"surrogate", "\xED\xA0\x80", false, 0, 1},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false, 0, 1},
        {"cut short", "\xE2\x82", false, 0, 1},
        {"lone continuation", "\x80", false, 0, 1},
    };
    for (const DecodeCase &c : cases) {
        SCOPED_TRACE(c.what);
        std::size_t pos = 0;
        char32_t cp = 0;
        EXPECT_EQ(DecodeUtf8(c.text, pos, cp), c.ok);
        EXPECT_EQ(pos, c.next);
        if (c.ok)
            EXPECT_EQ(cp, c.cp);
        EXPECT_EQ(IsValidUtf8(c.text), c.ok);
    }
}

TEST(Utf8, WritesEveryCharacterAndReplacesWhatIsNoCharacter)
{
    std::string out;
    for (char32_t cp : {char32_t(U'A'), char32_t(0xE9), char32_t(0x20AC), char32_t(0x1F600)})
        AppendUtf8(out, cp);
    EXPECT_EQ(out, "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    std::string bad;
    AppendUtf8(bad, 0xD800);
    AppendUtf8(bad, 0x110000);
    EXPECT_EQ(bad, "\xEF\xBF\xBD\xEF\xBF\xBD");
}

} // namespace
