/*
 * Tests the text helpers. They read numbers by several rules: leniently with a default,
 * whole-field with a success flag, as a field reading that says why it failed, and by the C
 * library's leading-number rule. They write numbers as general, shortest and fixed text with "."
 * whatever the locale, split and join texts, edit C strings inside fixed buffers, and word
 * refusals and failure messages. The fixed-text output is compared character for character with
 * std::to_chars. The failure-text tests use TestSupport's allocation helpers to make chosen
 * allocations fail or to count them.
 */
#include "Utils/Stringutils.h"

#include "support/FailingAllocations.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <charconv>
#include <cmath>
#include <random>
#include <string>
#include <string_view>
#include <vector>

using Fields = std::vector<std::string>;

TEST(TextToFloat, ReadsDecimalNumbersAndRefusesEverythingElse)
{
    // A default no row could parse to, so a row expecting d means the text was refused.
    const double d = -77.0;
    struct Case {
        const char *text;
        double expected;
    } cases[] = {
        {" 12.5 ", 12.5},  {"-1.5E3", -1500.0}, {"+2", 2.0},     {".5", 0.5},
        {"5.", 5.0},       {"1e-3", 0.001},     {"12,5", d},     {"1,000.5", d},
        {"", d},           {"   ", d},           {"abc", d},      {"1.2.3", d},
        {"1e", d},         {"e5", d},            {"0x10", d},     {"12.5abc", d},
        {"1e999", d},      {".", d},             {"-", d},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.expected, TextToFloat(c.text, d)) << '"' << c.text << '"';

    // "nan" and "inf" are accepted in any letter case, but the spelled-out "infinity" is not.
    EXPECT_TRUE(std::isnan(TextToFloat("nan", d)));
    EXPECT_EQ(HUGE_VAL, TextToFloat("Inf", d));
    EXPECT_EQ(HUGE_VAL, TextToFloat("+INF", d));
    EXPECT_EQ(-HUGE_VAL, TextToFloat(" -inf ", d));
    EXPECT_EQ(d, TextToFloat("infinity", d));
}

// The files of the system are written with "." on every machine; a user locale with a decimal
// comma must change nothing in reading or writing them.
TEST(TextToFloat, IgnoresTheLocaleDecimalSeparator)
{
    // Copied because the text setlocale returns may change with the next call, which this test
    // makes.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    const char *commaLocales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8",
                                  "nl_NL.UTF-8", "ru_RU.UTF-8"};
    const char *found = nullptr;
    // Tries common names of locales with a decimal comma; which of them exist depends on the
    // machine, hence the skip.
    for (const char *name : commaLocales)
        if (std::setlocale(LC_ALL, name)) {
            found = name;
            break;
        }
    if (!found)
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    EXPECT_EQ(-1500.0, TextToFloat("-1.5E3", 0.0));
    // Even in a comma locale, "12,5" is refused and gives the default 0, and the writers below
    // still use ".".
    EXPECT_EQ(0.0, TextToFloat("12,5", 0.0));
    EXPECT_EQ("1234.5678", FloatToText(1234.5678));
    EXPECT_EQ("2.50", FloatToFixedText(2.5, 2));
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(TextToInt, ReadsWholeDecimalIntegersOnly)
{
    EXPECT_EQ(42, TextToInt("42", -1));
    EXPECT_EQ(-7, TextToInt("-7", 0));
    EXPECT_EQ(7, TextToInt("+7", 0));
    EXPECT_EQ(5, TextToInt("  5", 0));
    // A decimal point, trailing letters, an empty text or a value beyond the int range all give
    // the default.
    EXPECT_EQ(-1, TextToInt("4.2", -1));
    EXPECT_EQ(-1, TextToInt("", -1));
    EXPECT_EQ(-1, TextToInt("12a", -1));
    EXPECT_EQ(-1, TextToInt("99999999999", -1));
    EXPECT_EQ(-1, TextToInt("+-5", -1)); // one sign at most
    EXPECT_EQ(-1, TextToInt("++5", -1));
    EXPECT_EQ(-1, TextToInt("+", -1));
    // Trailing blanks and tabs are accepted, but any other trailing character refuses the whole
    // text.
    EXPECT_EQ(1, TextToInt("1 ", -1)); // a geo file's direction line with a trailing blank
    EXPECT_EQ(30, TextToInt("30\t", -1));
    EXPECT_EQ(-1, TextToInt("1x ", -1));
    EXPECT_EQ(-1, TextToInt(" ", -1));
    // The trimmed variants also strip tabs and CR/LF at both ends.
    EXPECT_EQ(3, TrimmedTextToInt("\t3 \r\n", 0));
    EXPECT_EQ(2.5, TrimmedTextToFloat("\t2.5\r\n", 0.0));
}

TEST(TrailingNumber, ReadsTheDigitsAtTheEnd)
{
    // Reads the digits that end the text, leading zeros included. It gives -1 when the text does
    // not end in a digit or when the digits overflow.
    EXPECT_EQ(12, TrailingNumber("run12"));
    EXPECT_EQ(-1, TrailingNumber("12a"));
    EXPECT_EQ(7, TrailingNumber("007"));
    EXPECT_EQ(-1, TrailingNumber(""));
    EXPECT_EQ(-1, TrailingNumber("x99999999999"));
}

TEST(FloatToText, WritesTheGeneralForm)
{
    struct Case {
        double value;
        const char *expected;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {12.5, "12.5"},
        {-1500.0, "-1500"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3.0, "0.333333333333333"},
        {123456789012345.0, "123456789012345"},
        {1234567890123456.0, "1.23456789012346E15"},
        {1e20, "1E20"},
        {0.00001, "0.00001"},
        {0.0000012, "1.2E-6"},
        {1.2e-9, "1.2E-9"},
        {-3.0, "-3"},
        {6378137.0, "6378137"},
        {298.257223563, "298.257223563"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.expected, FloatToText(c.value)) << c.value;
    // Values that are not finite are written in upper case.
    EXPECT_EQ("NAN", FloatToText(std::nan("")));
    EXPECT_EQ("-INF", FloatToText(-HUGE_VAL));
}

TEST(FloatToShortestText, WritesEveryDigitTheDoubleNeedsAndNoMore)
{
    struct Case {
        double value;
        const char *general, *fixed;
    } cases[] = {
        {0.9999079, "0.9999079", "0.9999079"},
        {1.0 / 3.0, "0.3333333333333333", "0.3333333333333333"},
        {0.1 + 0.2, "0.30000000000000004", "0.30000000000000004"},
        {155000.0005, "155000.0005", "155000.0005"},
        {6378137.0, "6378137", "6378137"},
        {1e20, "1E20", "100000000000000000000"},
        {1.2e-9, "1.2E-9", "0.0000000012"},
        {-2.5, "-2.5", "-2.5"},
        {0.0, "0", "0"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.general, FloatToShortestText(c.value)) << c.value;
        EXPECT_EQ(c.fixed, FloatToShortestFixedText(c.value)) << c.value;
        double back = 0.0;
        // Reading the shortest text back must give exactly the same double, not just a near one.
        ASSERT_TRUE(TryFieldToFloat(FloatToShortestText(c.value), back));
        EXPECT_EQ(back, c.value);
    }
}

TEST(FloatToText, ReadsBackThroughTextToFloat)
{
    // With at most 15 significant digits the round trip is not exact, so the tolerance is relative
    // to |v|.
    for (double v : {0.1, -2.5e-7, 6378137.0, 1.0 / 3.0, 9.87654321e21})
        EXPECT_NEAR(v, TextToFloat(FloatToText(v), 0.0), std::fabs(v) * 1e-14) << v;
}

TEST(SplitText, GivesOneMoreFieldThanDelimiters)
{
    struct Case {
        const char *text;
        bool trim;
        Fields expected;
    } cases[] = {
        {"a,b,,c", false, {"a", "b", "", "c"}},
        {",x,", false, {"", "x", ""}},
        {"", false, {""}},
        {" a , b ", true, {"a", "b"}},
        {" a , b ", false, {" a ", " b "}},
        {"  ,x", true, {"", "x"}},
        {"abc", true, {"abc"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.expected, SplitText(c.text, ',', c.trim)) << '"' << c.text << '"';
}

TEST(SplitTextAtString, SplitsAtNonOverlappingSeparators)
{
    EXPECT_EQ((Fields{"a", "b", ""}), SplitTextAtString("a::b::", "::", false));
    // Matches do not overlap: the first "aa" is taken, and the search resumes after it, leaving ""
    // and "a".
    EXPECT_EQ((Fields{"", "a"}), SplitTextAtString("aaa", "aa", false));
    EXPECT_EQ((Fields{"a", "b"}), SplitTextAtString(" a -- b ", "--", true));
    // An empty separator never matches, so the text stays whole.
    EXPECT_EQ((Fields{"abc"}), SplitTextAtString("abc", "", false));
}

// Joining undoes a split, empty fields included.
TEST(JoinTexts, PutsTheSeparatorBetweenEachTwo)
{
    EXPECT_EQ("", JoinTexts({}, ", "));
    EXPECT_EQ("a", JoinTexts({"a"}, ", "));
    EXPECT_EQ("a, , b", JoinTexts({"a", "", "b"}, ", "));
    // Splitting and joining with the same separator gives the text back, trailing empty field
    // included.
    EXPECT_EQ("a::b::", JoinTexts(SplitTextAtString("a::b::", "::", false), "::"));
}

TEST(TextEditing, TruncatesReplacesAndCounts)
{
    // With dots on, the last three places of the width become "..." when the text is too long; at
    // width 3, the text is simply cut.
    EXPECT_EQ("ab...", TruncateText("abcdefgh", 5, true));
    EXPECT_EQ("abc", TruncateText("abcdefgh", 3, true));
    EXPECT_EQ("abcde", TruncateText("abcdefgh", 5, false));
    EXPECT_EQ("abc", TruncateText("abc", 5, true));
    // "Zürich": the cut moves back rather than leave half of the two-byte "ü".
    EXPECT_EQ("Z", TruncateText("Z\xC3\xBCrich", 2, false));

    EXPECT_EQ("a b c", ReplaceCharacters("a-b_c", "-_", " "));
    // Each listed character becomes the whole replacement text, which may be longer than one
    // character.
    EXPECT_EQ("a<>b", ReplaceCharacters("a/b", "/", "<>"));
    EXPECT_EQ("x.y.z", ReplaceText("x::y::z", "::", "."));

    // Any count other than 1 takes the plural, which is the noun plus "s" unless a plural is
    // given; an empty noun leaves only the number.
    EXPECT_EQ("1 station", CountText(1, "station", ""));
    EXPECT_EQ("0 stations", CountText(0, "station", ""));
    EXPECT_EQ("-1 stations", CountText(-1, "station", ""));
    EXPECT_EQ("2 axes", CountText(2, "axis", "axes"));
    EXPECT_EQ("5", CountText(5, "", ""));

    EXPECT_EQ("a b", TrimText("\t a b \r\n"));
    std::string out = "old";
    // Formats printf-style into out and also returns the same text.
    EXPECT_EQ("7-x", FormatAnsiString(out, "%d-%s", 7, "x"));
    EXPECT_EQ("7-x", out);
}

TEST(CStrings, TrimAndChangeCaseInPlace)
{
    char text[] = "  Hello \t";
    // Trims in place and returns the same pointer; empty or null input gives nullptr.
    EXPECT_EQ(text, TrimCString(text));
    EXPECT_STREQ("Hello", text);
    char empty[] = "";
    EXPECT_EQ(nullptr, TrimCString(empty));
    EXPECT_EQ(nullptr, TrimCString(nullptr));
    char mixed[] = "AbC";
    ToLowerCString(mixed);
    EXPECT_STREQ("abc", mixed);
    ToUpperCString(mixed);
    EXPECT_STREQ("ABC", mixed);
}

TEST(SubStringCString, CopiesFixedColumnsWithinTheBuffer)
{
    struct Case {
        const char *source;
        int start, count;
        bool ok;
        const char *expected;
    } cases[] = {
        {"ABCDEFG", 3, 2, true, "CD"}, {"ABC", 2, 10, true, "BC"}, {"ABC", 4, 2, true, ""},
        {"ABC", 5, 2, false, ""},      {"ABC", 0, 2, false, ""},   {"ABC", 1, -1, false, ""},
    };
    for (const auto &c : cases) {
        char dest[8] = "junk";
        EXPECT_EQ(c.ok, SubStringCString(c.source, c.start, c.count, dest, sizeof dest))
            << c.source << " " << c.start << " " << c.count;
        EXPECT_STREQ(c.expected, dest);
        std::string s = "junk";
        EXPECT_EQ(c.ok, SubStringCString(std::string(c.source), c.start, c.count, s));
        EXPECT_EQ(c.expected, s);
    }
    // A destination too small for the part is refused, never overrun.
    char small[4] = {'x', 'x', 'x', 'x'};
    EXPECT_FALSE(SubStringCString("ABCDEFG", 1, 5, small, sizeof small));
    // On refusal, the destination is left as an empty string, so it is terminated even though the
    // part did not fit.
    EXPECT_STREQ("", small);
    char dest[4];
    // A null source is refused.
    EXPECT_FALSE(SubStringCString(nullptr, 1, 1, dest, sizeof dest));
}

TEST(ReplaceInCString, ReplacesInGridCells)
{
    // With empty find text, the replacement is a pattern of the cell's length in which '?' keeps
    // the cell's character, so "?X?" turns "ABC" into "AXC". A pattern of another length is
    // refused, and the cell is kept.
    std::string cell = "ABC";
    EXPECT_TRUE(ReplaceInCString(cell, "", "?X?", true, true));
    EXPECT_EQ("AXC", cell);
    EXPECT_FALSE(ReplaceInCString(cell, "", "ABCD", true, true));
    EXPECT_EQ("AXC", cell);
    // Without match case a letter that differs only in case is left alone.
    EXPECT_FALSE(ReplaceInCString(cell, "", "axc", false, true));
    EXPECT_TRUE(ReplaceInCString(cell, "", "axc", true, true));
    EXPECT_EQ("axc", cell);

    cell = "Foo foo";
    // Only the first match is replaced; with match case on, that is the lower-case "foo".
    EXPECT_TRUE(ReplaceInCString(cell, "foo", "bar", true, false));
    EXPECT_EQ("Foo bar", cell);
    cell = "Foo foo";
    EXPECT_TRUE(ReplaceInCString(cell, "FOO", "bar", false, false));
    EXPECT_EQ("bar foo", cell);
    EXPECT_FALSE(ReplaceInCString(cell, "zzz", "q", false, false));
}

TEST(ReplaceInCString, RefusesAResultLongerThanTheBuffer)
{
    char cell[8] = "abc";
    // The size counts the terminator: "a1234c" needs 7 of the 8 bytes, while replacing "1" with
    // "xyz" would need 9, so it is refused and the cell is left untouched.
    EXPECT_TRUE(ReplaceInCString(cell, sizeof cell, "b", "1234", true, false));
    EXPECT_STREQ("a1234c", cell);
    EXPECT_FALSE(ReplaceInCString(cell, sizeof cell, "1", "xyz", true, false));
    EXPECT_STREQ("a1234c", cell);
    char unterminated[3] = {'a', 'b', 'c'};
    // A buffer with no terminator within its size is refused.
    EXPECT_FALSE(ReplaceInCString(unterminated, sizeof unterminated, "a", "b", true, false));
}

// Numbers on fixed-column cards: the C library's leading-number rule, never the locale's.
TEST(LeadingTextToFloat, FollowsTheCLibraryRule)
{
    struct Case {
        const char *text;
        double value;
    };
    // Reads the number at the start, stops at the first character that cannot continue it, and
    // gives 0 when there is none; "inf" gives 0 here.
    const Case cases[] = {{"  12.5", 12.5}, {"+3", 3}, {"-0.5abc", -0.5}, {"", 0}, {"   ", 0}, {"x1", 0},
                          {".5", 0.5},      {"1e3", 1000}, {"inf", 0}, {"12 34", 12}};
    for (const Case &c : cases)
        EXPECT_EQ(LeadingTextToFloat(c.text), c.value) << c.text;
}

// What a person typed or a file holds is a whole finite number or nothing: no default, no
// leading digits, no "nan" or "inf".
TEST(FieldValues, ParseWholeOrAreRefused)
{
    struct Case {
        const char *text;
        bool ok;
        double value;
    } cases[] = {
        {" 12.5\t", true, 12.5}, {"\r-3E2\n", true, -300.0}, {"4x8 abc", false, 0},
        {"1o000", false, 0},    {"--1", false, 0},          {"+-1", false, 0},
        {"", false, 0},         {"  ", false, 0},          {"1e999", false, 0},
        {"nan", false, 0},      {"INF", false, 0},         {"12,5", false, 0},
        {"6378x388", false, 0},
    };
    for (const auto &c : cases) {
        // A value no text gives, so the check can see that a refused field leaves v untouched.
        double v = -1.0;
        EXPECT_EQ(c.ok, TryFieldToFloat(c.text, v)) << '"' << c.text << '"';
        EXPECT_EQ(c.ok ? c.value : -1.0, v) << '"' << c.text << '"';
    }
    int i = -1;
    // Surrounding blanks and a CR are allowed, while a decimal point or empty text is refused and
    // leaves i at its last value, 30.
    EXPECT_TRUE(TryFieldToInt(" 30 \r", i));
    EXPECT_EQ(30, i);
    EXPECT_FALSE(TryFieldToInt("3.0", i));
    EXPECT_FALSE(TryFieldToInt("", i));
    EXPECT_EQ(30, i);

    // The refusal names the field, quotes the trimmed text and says what was expected; blank text
    // instead says that a value is required.
    EXPECT_EQ("Latitude: \"4x8 abc\" is not an angle in degree minute second hemisphere",
              FieldRefusal("Latitude", " 4x8 abc ",
                           "an angle in degree minute second hemisphere"));
    EXPECT_EQ("Height: a number is required", FieldRefusal("Height", " \t"));
}

// A number written whole but beyond what its type holds is told from a text that is no number,
// at the very edges of the types, and the refusal says which it is and what the field takes.
TEST(FieldValues, ANumberBeyondItsTypeIsTooLargeOrTooSmallNotNoNumber)
{
    using R = FieldReading;
    struct Case {
        const char *text;
        R whole;
        R number;
    } cases[] = {
        {"2147483647", R::Read, R::Read},
        {"-2147483648", R::Read, R::Read},
        {"2147483648", R::TooLarge, R::Read},
        {" +99999999999999999999 ", R::TooLarge, R::Read},
        {"-2147483649", R::TooSmall, R::Read},
        {"1.7976931348623157e308", R::NotANumber, R::Read},
        {"1.8e308", R::NotANumber, R::TooLarge},
        {"180e306", R::NotANumber, R::TooLarge},
        {"0.0018e311", R::NotANumber, R::TooLarge},
        {"-1e309", R::NotANumber, R::TooSmall},
        {"1e-999", R::NotANumber, R::TooNearZero},
        {"0.0001e-400", R::NotANumber, R::TooNearZero},
        {"-0.000e-999", R::NotANumber, R::Read}, // zero written small is zero
        {"1e99999999999999999999", R::NotANumber, R::TooLarge},
        {"1e-99999999999999999999", R::NotANumber, R::TooNearZero},
        {"99999999999999999999x", R::NotANumber, R::NotANumber},
        {"1e", R::NotANumber, R::NotANumber},
        {"inf", R::NotANumber, R::NotANumber},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        int whole = -1;
        double number = -1.0;
        EXPECT_EQ(ReadFieldInt(c.text, whole), c.whole);
        EXPECT_EQ(ReadFieldFloat(c.text, number), c.number);
        // The outputs are written only on Read; every other result leaves the -1 in place.
        EXPECT_EQ(whole == -1, c.whole != R::Read);
        EXPECT_EQ(number == -1.0, c.number != R::Read);
    }

    int value = -1;
    const std::pair<const char *, std::string> refusals[] = {
        {"99999999999999999999", "Code: 99999999999999999999 is too large for a whole number"},
        {"abc", "Code: \"abc\" is not a whole number"},
        {"", "Code: a whole number is required"},
    };
    for (const auto &[text, refusal] : refusals)
        EXPECT_EQ(WholeNumberRefusal("Code", text, INT_MIN, INT_MAX, value), refusal) << text;
    // The bounds shape the wording: a minimum of 1 with INT_MAX gives "from 1 up", and both the
    // range and the not-a-number refusals leave value unchanged.
    EXPECT_EQ(WholeNumberRefusal("Start", "0", 1, INT_MAX, value), "Start: 0 is not from 1 up");
    EXPECT_EQ(WholeNumberRefusal("Start", "1,5", 1, INT_MAX, value), "Start: \"1,5\" is not a whole number from 1 up");
    EXPECT_EQ(value, -1);
    // An empty refusal means success, and only then is value written.
    EXPECT_EQ(WholeNumberRefusal("Start", " 7 ", 1, INT_MAX, value), "");
    EXPECT_EQ(value, 7);
    double number = -1.0;
    EXPECT_EQ(NumberRefusal("Height", "1e400", "a number", number), "Height: 1e400 is too large for a number");
    // The note about the decimal separator is added to a general-number refusal when the text uses
    // a comma.
    EXPECT_EQ(NumberRefusal("Height", "2,5", "a number from 0 m up", number),
              "Height: \"2,5\" is not a number from 0 m up (\".\" is the decimal separator)");
    EXPECT_EQ(number, -1.0);
}

// A text written with "," as the decimal separator is refused saying which separator is read;
// a whole-number field says only that it takes whole numbers.
TEST(FieldValues, ACommaDecimalIsRefusedSayingThatThePointIsTheSeparator)
{
    const std::string note = " (\".\" is the decimal separator)";
    struct Case {
        const char *text;
        const char *expected;
        std::string refusal;
    } cases[] = {
        {"52,5", "a number", "Height: \"52,5\" is not a number" + note},
        {" -0,25 ", "a number in metre", "Height: \"-0,25\" is not a number in metre" + note},
        {"52 30 15,5 N", "an angle in degree minute second hemisphere",
         "Height: \"52 30 15,5 N\" is not an angle in degree minute second hemisphere" + note},
        {"1,5", WholeNumberKind, "Height: \"1,5\" is not a whole number"},
        {"8,5", WholeNumberKind, "Height: \"8,5\" is not a whole number"},
        {"1.000,5", "a number", "Height: \"1.000,5\" is not a number"},
        {"52,", "a number", "Height: \"52,\" is not a number"},
        {",5", "a number", "Height: \",5\" is not a number"},
        {"4x8", "a number", "Height: \"4x8\" is not a number"},
    };
    for (const Case &c : cases) {
        const std::string refusal = FieldRefusal("Height", c.text, c.expected);
        EXPECT_EQ(refusal, c.refusal) << c.text;
        // HasDecimalSeparatorNote must find the note exactly in the refusals that end with it.
        EXPECT_EQ(HasDecimalSeparatorNote(refusal), c.refusal.ends_with(note)) << c.text;
    }
    double value = -1.0;
    int whole = -1;
    EXPECT_FALSE(TryFieldToFloat("52,5", value));
    EXPECT_FALSE(TryFieldToInt("1,5", whole));
    EXPECT_EQ(value, -1.0);
    EXPECT_EQ(whole, -1);
}

// Coordinates are written through FixedToChars, which must give to_chars's characters exactly:
// the correctly rounded digits, the sign of a value that rounds to 0, halves and the values
// beside them (where a product's rounding could tip the digit), and what it hands to to_chars.
TEST(FixedToChars, GivesToCharsCharacterForCharacter)
{
    // The two results must agree in error code and in every character. 400 bytes hold 1e300
    // written in full with 17 decimals.
    const auto expectSame = [](double value, int decimals) {
        char ours[400], theirs[400];
        const auto a = FixedToChars(ours, ours + sizeof ours, value, decimals);
        const auto b = std::to_chars(theirs, theirs + sizeof theirs, value, std::chars_format::fixed, decimals);
        ASSERT_EQ(a.ec, b.ec);
        ASSERT_EQ(std::string(ours, a.ptr), std::string(theirs, b.ptr)) << value << " to " << decimals;
    };
    // Values include zeros of both signs, exact halves, the doubles on either side of 0.5, and
    // values beside 4503599627370496.0, where the gap between doubles reaches 1. Each is written
    // with 0 to 17 decimals.
    for (const double value : {0.0, -0.0, 0.5, -0.5, 1.5, 2.5, 0.125, -0.0004, 0.0005, 0.00049999999999999999,
                               999999.9999995, 4503599627370495.5, 4503599627370496.0, 1e300, -1e-300,
                               123456789.123456789, std::nextafter(0.5, 0.0), std::nextafter(0.5, 1.0)})
        for (int decimals = 0; decimals <= 17; ++decimals)
            expectSame(value, decimals);
    // A fixed seed makes every run test the same values.
    std::mt19937_64 random(20261216);
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-12, 17), places(0, 9);
    for (int i = 0; i < 300000; ++i) {
        const int decimals = places(random);
        // The magnitudes span 1e-12 to 1e17, with 0 to 9 decimals.
        const double value = mantissa(random) * std::pow(10.0, exponent(random));
        expectSame(value, decimals);
        // A half in the last place written, and its neighbours.
        const double half = (std::round(value * std::pow(10.0, decimals)) + 0.5) / std::pow(10.0, decimals);
        for (const double v : {half, std::nextafter(half, 0.0), std::nextafter(half, 1e300)})
            expectSame(v, decimals);
    }
}

// The words of a failure are never empty: when neither the description nor "not enough memory"
// can be had, the fallback fits the room the string has and takes no memory. The rows fail the
// description's allocation alone, or every allocation from it on, into a string that held nothing
// or a long text.
TEST(SetFailureText, SaysWhyWhateverMemoryIsLeft)
{
    const std::string longText(100, 'x');
    const std::string described = "unable to write station file " + longText;
    struct Case {
        const char *name;
        bool failOne;   // the description's allocation only
        bool failAll;   // every allocation from the description's on
        bool holdsLong; // `out` held a long text
        std::string expected;
    } cases[] = {
        {"memory enough", false, false, false, described},
        {"no memory for the description", true, false, false, "not enough memory"},
        {"no memory at all", false, true, false, NoMemoryText},
        {"no memory at all, a long text held", false, true, true, "not enough memory"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The string starts empty or holding 100 characters. With the long text held, "not enough
        // memory" fits in the room already there, and with nothing held only NoMemoryText can be
        // written without memory.
        std::string out = c.holdsLong ? longText : std::string();
        const auto describe = [&] { return "unable to write station file " + longText; };
        if (c.failOne) {
            // The failing object makes allocations fail only while it is in scope, as the row's
            // flags describe.
            TestSupport::FailedAllocation failing(1);
            SetFailureText(out, describe);
        } else if (c.failAll) {
            TestSupport::FailedAllocationsFrom failing(1);
            SetFailureText(out, describe);
        } else {
            SetFailureText(out, describe);
        }
        EXPECT_EQ(out, c.expected);
    }
    // A description that says nothing still gives words.
    std::string out;
    // An empty description is replaced by UnknownFailureText, so the words are never empty.
    SetFailureText(out, [] { return std::string(); });
    EXPECT_EQ(out, UnknownFailureText);
}

// The last words fit the room that an empty string of this library holds, as the library builds it
// at run time: written into one, they ask for no memory. Where the header knows that room at
// compile time, it is the room an empty string has.
TEST(SetFailureText, LastWordsFitTheRoomOfAnEmptyString)
{
    for (const std::string_view words :
         {std::string_view(NoMemoryText), std::string_view(UnknownFailureText)}) {
        SCOPED_TRACE(words);
        std::string out;
        EXPECT_GE(out.capacity(), words.size());
        // Counts allocations from here on; Stop must report none, which shows the assign used the
        // string's own room.
        TestSupport::FailedAllocation counting(0);
        out.assign(words);
        EXPECT_EQ(counting.Stop(), 0u);
        EXPECT_EQ(out, words);
    }
#if defined(__GLIBCXX__) && _GLIBCXX_USE_CXX11_ABI
    // With this library's string layout, the header's EmptyStringRoom must match the capacity of a
    // default-built string.
    EXPECT_EQ(std::string().capacity(), EmptyStringRoom);
#endif
}
