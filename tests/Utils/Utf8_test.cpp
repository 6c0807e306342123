/*
 * Tests the UTF-8 helpers. DecodeUtf8 reads one character at a position and moves the position
 * past it. IsValidUtf8 judges a whole string, and AppendUtf8 writes a code point. TextBytesCheck
 * takes bytes in any split through Add, then Finish, and keeps a reason when it refuses them.
 * NonTextFileReason runs the same check on a file.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "Utils/Utf8.h"
#include "support/TestSupport.h"

namespace {

struct DecodeCase {
    const char *what;
    std::string text;
    bool ok;
    char32_t cp;
    // On failure the position moves by exactly one byte, so a caller can step over the bad byte
    // and go on.
    std::size_t next; // position after the call
};

TEST(Utf8, DecodesOneCharacterOrStepsOverOneBadByte)
{
    // Each text holds a single sequence, so IsValidUtf8 on the whole text must agree with the one
    // DecodeUtf8 call. Every refused case leaves the position at 1.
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
        if (c.ok) {
            EXPECT_EQ(cp, c.cp);
        }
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
    // Neither value is a character: the surrogate and the value past the Unicode range each become
    // the same three-byte replacement sequence.
    AppendUtf8(bad, 0xD800);
    AppendUtf8(bad, 0x110000);
    EXPECT_EQ(bad, "\xEF\xBF\xBD\xEF\xBF\xBD");
}

struct TextCase {
    const char *what;
    std::string bytes;
    std::string reason; // empty: text
};

// Whether bytes are a coordinate file's text, fed whole and one byte at a time (a sequence split
// between blocks is still one character).
TEST(TextBytesCheck, TakesUtf8AndWindows1252TextAndRefusesWhatNoTextHolds)
{
    // A UTF-8 sequence cut short at the end is read as Windows-1252 rather than refused. A byte
    // Windows-1252 lacks is refused only outside valid UTF-8.
    const TextCase cases[] = {
        {"ASCII with CR LF and tabs", "P1,50.5\t2.25\r\nP2,51,3\r\n", ""},
        {"UTF-8", "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\n", ""},
        {"Windows-1252", "Caf\xE9,\x80,\x9F\n", ""},
        {"form feed and the end-of-file mark", "P1\f\r\n\x1A", ""},
        {"UTF-8 cut short at the end, read as Windows-1252", "A\xE2\x82", ""},
        {"a picture", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "a NUL byte at byte 9"},
        {"a control byte", "P1,\x01,2\n", "the control byte 0x01 at byte 4"},
        {"broken UTF-8 with a byte Windows-1252 lacks", "A\xC3\x28 \x81",
         "neither UTF-8 nor Windows-1252 text (the byte 0x81 at byte 5)"},
        {"a byte Windows-1252 lacks, no UTF-8 lead either", "\x8D\xC3\xA9\xE9",
         "neither UTF-8 nor Windows-1252 text (the byte 0x8D at byte 1)"},
        {"UTF-8 of a byte Windows-1252 lacks is UTF-8", "\xC2\x81\n", ""},
    };
    for (const TextCase &c : cases) {
        SCOPED_TRACE(c.what);
        TextBytesCheck whole;
        const bool wholeOk = whole.Add(c.bytes.data(), c.bytes.size()) && whole.Finish();
        EXPECT_EQ(wholeOk, c.reason.empty());
        EXPECT_EQ(whole.Reason(), c.reason);
        TextBytesCheck bytewise;
        bool ok = true;
        // Add comes before `&& ok`, so every byte is still fed after a failure. The reason must
        // match the whole-feed reason, so a sequence split across calls is judged as one.
        for (char byte : c.bytes)
            ok = bytewise.Add(&byte, 1) && ok;
        ok = bytewise.Finish() && ok;
        EXPECT_EQ(ok, c.reason.empty());
        EXPECT_EQ(bytewise.Reason(), c.reason);
    }
}

TEST(TextBytesCheck, TellsAFileByItsBytes)
{
    TestSupport::TempDir dir;
    const auto path = [&](const char *name) { return (dir.Path() / name).string(); };
    std::ofstream(path("points.csv"), std::ios::binary) << "P1,50.5,2.25,100\r\n";
    std::string picture(200000, 'x'); // the NUL beyond the first block
    picture[150000] = '\0';
    std::ofstream(path("map.png"), std::ios::binary) << picture;
    EXPECT_EQ(NonTextFileReason(path("points.csv")), "");
    // Offsets in a reason count from 1, so the NUL at index 150000 reads "byte 150001". An
    // unreadable file gets a reason, never an empty string.
    EXPECT_EQ(NonTextFileReason(path("map.png")), "a NUL byte at byte 150001");
    EXPECT_EQ(NonTextFileReason(path("missing.csv")), "it cannot be read");
}

} // namespace
