/*
 * Tests for the angle text functions. FormatAngleText turns a value in degrees into the text of
 * the unit named by its code, and the axis chooses hemisphere letters and degree width.
 * ParseAngleText and TryParseAngleText read such texts back, and the named per-unit writers and
 * readers are checked against that dispatch. Table-driven cases cover carries and wraps, lenient
 * input, refused input, and write-then-read round trips in every unit. The carry helpers and the
 * radian shortcuts are called directly, and the last test writes the unit texts into a seed folder
 * when one is configured.
 */
#include "Domain/EPSG/Entities/AngleTexts.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "App/ApplicationConstants.h"
#include "support/TestSupport.h"

using namespace Domain::EPSG;

namespace {

// One writing case: the unit code, the value in degrees, the axis that decides hemisphere letters,
// and the exact text expected.
struct FormatCase {
    const char *name;
    int uomCode;
    double degrees;
    int axis;
    const char *text;
};

// Worked examples of the unit texts, with their carries and hemisphere letters.
const FormatCase FormatCases[] = {
    {"dmsh latitude", 9108, 52.5042, axLatitude, "52 30 15.120000 N"},
    {"dmsh longitude", 9108, 52.5042, axLongitude, "052 30 15.120000 E"},
    {"dmsh no axis", 9108, 52.5042, axNone, "052 30 15.120000"},
    {"dmsh negative no axis", 9108, -52.5042, axNone, "-52 30 15.120000"},
    {"dmsh south", 9108, -52.5042, axLatitude, "52 30 15.120000 S"},
    {"dmsh carry to whole degree", 9108, 10.99999999999, axLatitude, "11 00 00.000000 N"},
    {"dmsh longitude above 180 goes west", 9108, 200.0, axLongitude, "160 00 00.000000 W"},
    {"dmsh longitude below -180 kept", 9108, -200.0, axLongitude, "200 00 00.000000 W"},
    {"dmsh latitude not reduced", 9108, 100.0, axLatitude, "100 00 00.000000 N"},
    {"dmsh full turn wraps", 9108, 359.9999999999, axNone, "000 00 00.000000"},
    {"dmsh zero is north", 9108, 0.0, axLatitude, "00 00 00.000000 N"},
    {"dmsh tiny negative is zero", 9108, -1e-13, axLatitude, "00 00 00.000000 N"},
    {"dms ignores axis", 9107, -0.5, axLatitude, "-00 30 00.000000"},
    {"dm negative zero degrees", 9115, -0.5, axNone, "-00 30.000000"},
    {"dmh latitude", 9118, 52.5042, axLatitude, "52 30.252000 N"},
    {"dmh minutes carry at their printed precision", 9118, 10.999999999, axLatitude,
     "11 00.000000 N"},
    {"dm minutes carry below zero", 9115, -10.999999999, axNone, "-11 00.000000"},
    {"dh latitude", 9116, 52.5, axLatitude, "52.50000000 N"},
    {"dh longitude", 9116, -7.25, axLongitude, "007.25000000 W"},
    {"dh negative zero degrees", 9116, -0.5, axNone, "-000.50000000"},
    {"hd latitude", 9117, 52.5, axLatitude, "N 52.50000000"},
    {"hdm longitude", 9119, -52.5, axLongitude, "W 052 30.000000"},
    {"hdms latitude", 9120, 52.50416666666667, axLatitude, "N 52 30 15.000000"},
    {"hdms no axis stays signed", 9120, -52.50416666666667, axNone, "-52 30 15.000000"},
};

// Worked example: 52.5042 degrees is 52 and 0.5042 × 60 = 30.252 minutes, that is 30 minutes and
// 0.252 × 60 = 15.12 seconds. Latitude prints two degree digits, while longitude and no axis print
// three.
TEST(AngleTexts, FormatsUnitTexts) {
    for (const FormatCase &c : FormatCases) {
        SCOPED_TRACE(c.name);
        // Every case goes through the code dispatch. SCOPED_TRACE names the case that failed.
        EXPECT_EQ(FormatAngleText(c.uomCode, c.degrees, c.axis), c.text);
    }
}

TEST(AngleTexts, NamedFormattersMatchDispatch) {
    EXPECT_EQ(FormatDegreeMinuteSecondHemisphereText(52.5042, axLatitude), "52 30 15.120000 N");
    EXPECT_EQ(FormatHemisphereDegreeText(52.5, axLatitude), "N 52.50000000");
    EXPECT_EQ(FormatDegreeMinuteSecondText(-52.5042), "-52 30 15.120000");
    // 9102 has no angle text in the dispatch, so the result is an empty string rather than a
    // number.
    EXPECT_EQ(FormatAngleText(9102, 1.0, axNone), "");
}

TEST(AngleTexts, NonFiniteValuesAreNotWrittenAsAngles) {
    for (const int unit : {9107, 9108, 9115, 9116, 9117, 9118, 9119, 9120}) {
        SCOPED_TRACE(unit);
        // NaN becomes "NAN" in every unit, and reading it back is refused, so a missing value
        // never comes back as an angle.
        const std::string text = FormatAngleText(unit, std::nan(""), axLatitude);
        EXPECT_EQ(text, "NAN");
        double degrees = 0.0;
        EXPECT_FALSE(TryParseAngleText(unit, text, degrees));
        // Negative infinity gets the sign-prefixed text "-INF" instead of an angle with fields.
        EXPECT_EQ(FormatAngleText(unit, -INFINITY, axNone), "-INF");
    }
}

struct ParseCase {
    const char *name;
    int uomCode;
    const char *text;
    double degrees;
};

// Texts that are complete angles of their unit: the lenient and the strict readers agree.
const ParseCase GoodTexts[] = {
    {"dmsh with marks and S", 9108, "52\xC2\xB0" "30'15.12\" S", -52.5042},
    {"dmsh without letter", 9108, "52 30 15.12", 52.5042},
    {"dmsh lower-case letter", 9108, "52 30 15.12 s", -52.5042},
    {"dmsh west", 9108, "52 30 15.12 W", -52.5042},
    {"dmsh glued letter keeps sign", 9108, "52 30 15.12S", -52.5042},
    {"dmsh glued letter on degrees", 9116, "30S", -30.0},
    {"dmsh leading minus without letter", 9108, "-52 30 15.12", -52.5042},
    {"dmsh minus with S stays south", 9108, "-52 30 15.12 S", -52.5042},
    {"dmsh letter in front", 9108, "S 52 30 15.12", -52.5042},
    {"dmsh tabs and blanks", 9108, " \t52\t30  15.12 N ", 52.5042},
    {"dmsh Latin-1 degree sign", 9108, "52\xB0" "30'15.12\"N", 52.5042},
    {"dmsh primes", 9108, "52\xC2\xB0" "30\xE2\x80\xB2" "15.12\xE2\x80\xB3" "N", 52.5042},
    {"dms minus", 9107, "-52 30 15.12", -52.5042},
    {"dms minus zero degrees", 9107, "-00 30 00", -0.5},
    {"dm", 9115, "52 30.252", 52.5042},
    {"dmh", 9118, "52 30.252 N", 52.5042},
    {"dmh minus without letter", 9118, "-52 30", -52.5},
    {"dh", 9116, "52.5 S", -52.5},
    {"hd", 9117, "W 7.25", -7.25},
    {"hd glued", 9117, "W7.25", -7.25},
    {"hdm", 9119, "S 52 30", -52.5},
    {"hdm minus without letter", 9119, "-52 30", -52.5},
    {"hdms glued", 9120, "N52 30 15", 52.50416666666667},
    {"hdms letter at the end", 9120, "52 30 15 S", -52.50416666666667},
    {"degrees only", 9108, "45", 45.0},
};

// Worked example: "52 30 15.12 S" is -(52 + 30/60 + 15.12/3600) = -52.5042.
TEST(AngleTexts, ReadsCompleteTextsWithTheirSign) {
    for (const ParseCase &c : GoodTexts) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(ParseAngleText(c.uomCode, c.text), c.degrees, 1e-12);
        // Starting at 999 means a pass shows that the success wrote the value, not that it
        // happened to equal an earlier one.
        double degrees = 999.0;
        std::string error;
        EXPECT_TRUE(TryParseAngleText(c.uomCode, c.text, degrees, &error)) << error;
        EXPECT_NEAR(degrees, c.degrees, 1e-12);
    }
}

TEST(AngleTexts, NamedReadersMatchTheirUnits) {
    EXPECT_NEAR(ParseDegreeMinuteSecondHemisphereText("52 30 15.12 S"), -52.5042, 1e-12);
    EXPECT_NEAR(ParseHemisphereDegreeMinuteText("S 52 30"), -52.5, 1e-12);
    EXPECT_NEAR(ParseDegreeMinuteSecondText("-00 30 00"), -0.5, 1e-12);
    EXPECT_NEAR(ParseDegreeHemisphereText("52.5 S"), -52.5, 1e-12);
    // Fields beyond the unit's are ignored, but a letter right after its numbers still counts.
    EXPECT_NEAR(ParseDegreeMinuteSecondHemisphereText("52 30 15.12 S 0"), -52.5042, 1e-12);
    EXPECT_NEAR(ParseDegreeMinuteHemisphereText("52 30 W 7"), -52.5, 1e-12);
    // Each named reader returns 0.0 for an empty text. TryParseAngleText refuses the same input
    // (the "empty" bad case).
    for (auto reader : {ParseDegreeMinuteSecondText, ParseDegreeMinuteSecondHemisphereText,
                        ParseDegreeMinuteText, ParseDegreeHemisphereText,
                        ParseDegreeMinuteHemisphereText, ParseHemisphereDegreeText,
                        ParseHemisphereDegreeMinuteText, ParseHemisphereDegreeMinuteSecondText})
        EXPECT_EQ(reader(""), 0.0);
}

struct BadCase {
    const char *name;
    int uomCode;
    const char *text;
};

// Texts that are not an angle of their unit: refused, never taken as 0 or with a lost sign.
const BadCase BadTexts[] = {
    {"empty", 9108, ""},
    {"blanks", 9107, "   "},
    {"letter only", 9108, "N"},
    {"words", 9107, "abc"},
    {"junk after number", 9108, "52x 30 15"},
    {"comma decimal", 9108, "52 30 15,12 N"},
    {"minutes of 60", 9108, "52 60 00 N"},
    {"seconds of 60", 9107, "52 30 60"},
    {"too many fields for dm", 9118, "52 30 15 N"},
    {"too many fields for dms", 9108, "52 30 15 1 N"},
    {"signed minutes", 9108, "52 -30 15"},
    {"fractional degrees before minutes", 9107, "52.5 30 00"},
    {"two letters", 9120, "N 52 30 15 S"},
    {"minus contradicts north", 9108, "-52 30 15 N"},
    {"letter in the middle", 9108, "52 N 30"},
    {"not a hemisphere letter", 9116, "52.5 X"},
    {"infinity", 9116, "inf"},
    {"not an angle unit", 9102, "52.5"},
};

TEST(AngleTexts, RefusesTextsThatAreNoAngle) {
    for (const BadCase &c : BadTexts) {
        SCOPED_TRACE(c.name);
        // The value starts at 123 so the check below can show that a refusal leaves the caller's
        // variable alone.
        double degrees = 123.0;
        std::string error;
        EXPECT_FALSE(TryParseAngleText(c.uomCode, c.text, degrees, &error));
        EXPECT_EQ(degrees, 123.0) << "value touched on failure";
        // Every refusal must also explain itself through the error text.
        EXPECT_FALSE(error.empty());
    }
}

TEST(AngleTexts, EveryUnitReadsBackWhatItWrites) {
    const int units[] = {9107, 9108, 9115, 9116, 9117, 9118, 9119, 9120};
    // The values include zero, both signs, a pure minute value (-0.5) and one just under 180,
    // which catch sign loss and carries.
    const double values[] = {0.0, 52.5042, -52.5042, -0.5, 0.25, 179.9999999, -89.123456789};
    for (const int unit : units) {
        for (const int axis : {axNone, axLatitude, axLongitude}) {
            for (const double value : values) {
                SCOPED_TRACE(std::to_string(unit) + " axis " + std::to_string(axis) + " " +
                             std::to_string(value));
                const std::string text = FormatAngleText(unit, value, axis);
                double back = 999.0;
                // ASSERT ends the whole test at the first text that does not read back, and shows
                // that text.
                ASSERT_TRUE(TryParseAngleText(unit, text, back)) << text;
                // Degree texts are rounded to 7 decimals; minutes and seconds to finer steps.
                EXPECT_NEAR(back, value, 1e-7) << text;
            }
        }
    }
}

// A text typed to the last decimal the unit writes is written back digit for digit: every
// microsecond of arc shown is the value's, at every size of angle.
TEST(AngleTexts, SecondsTextsReadAndWrittenAgainAreTheSameText) {
    const struct {
        int unit;
        int axis;
        const char *text;
    } cases[] = {
        {9108, axLongitude, "122 10 00.654321 W"},
        {9108, axLatitude, "37 30 00.123456 N"},
        {9108, axLongitude, "179 59 59.999999 E"},
        {9108, axLatitude, "00 00 00.000001 S"},
        {9108, axLatitude, "89 59 59.999997 N"},
        {9107, axNone, "-359 59 59.999999"},
        {9107, axNone, "036 52 11.631528"},
        {9120, axLongitude, "W 005 07 48.765437"},
        {9120, axLatitude, "S 45 00 00.000007"},
    };
    // Each text is read in its unit and written again with the same axis, and must match exactly,
    // so no microsecond digit is lost in either direction.
    for (const auto &c : cases) {
        double degrees = 0.0;
        ASSERT_TRUE(TryParseAngleText(c.unit, c.text, degrees)) << c.text;
        EXPECT_EQ(FormatAngleText(c.unit, degrees, c.axis), c.text);
    }
}

TEST(AngleTexts, CarriesRunOnceEach) {
    // 60 seconds carry into 59 minutes, which then carry into the degrees: 10 59 60 becomes 11 00
    // 00.
    double d = 10, m = 59, s = 60.0;
    NormalizeDMSFields(d, m, s);
    EXPECT_EQ(d, 11.0);
    EXPECT_EQ(m, 0.0);
    EXPECT_EQ(s, 0.0);

    // 60 minutes carry to 360 degrees, which then wraps to 0.
    d = 359;
    m = 60.0;
    NormalizeDMFields(d, m);
    EXPECT_EQ(d, 0.0);
    EXPECT_EQ(m, 0.0);

    double v = -360.0;
    NormalizeDegrees(v);
    EXPECT_EQ(v, 0.0);
    // One wrap per call: 720 comes down only to 360, and -360 goes up to 0.
    v = 720.0;
    NormalizeDegrees(v);
    EXPECT_EQ(v, 360.0);
}

TEST(AngleTexts, RadiansShortcutsUseTheHemisphereText) {
    const double radians = -52.5042 * RadiansPerDegree;
    // The radian shortcuts use the hemisphere-letter seconds text, so a negative latitude prints
    // with S.
    EXPECT_EQ(RadiansToDMSText(radians, axLatitude), "52 30 15.120000 S");
    EXPECT_NEAR(DMSTextToRadians("52 30 15.12 S"), radians, 1e-15);
    double back = 0.0;
    EXPECT_TRUE(TryDMSTextToRadians("52 30 15.12 S", back));
    EXPECT_NEAR(back, radians, 1e-15);
    // A text that is no angle is refused here as well.
    EXPECT_FALSE(TryDMSTextToRadians("NOT COMPUTED", back));
}

} // namespace

// Seeds for the angle- and value-text fuzz target: what the units' writers write, one file each.
TEST(FuzzSeeds, AngleAndValueTexts) {
    // An empty path means no seed folder is configured, so the test is skipped and writes nothing.
    const std::filesystem::path folder = TestSupport::FuzzSeedFolder("AngleTexts_fuzzer");
    if (folder.empty())
        GTEST_SKIP() << "ZELQ_FUZZ_SEED_DIR is not set";
    int n = 0;
    // Every code from 9101 to 9125 is tried. Codes with no angle text give empty strings, which
    // are skipped, so only real unit texts become seeds.
    for (int code = 9101; code <= 9125; ++code)
        for (double degrees : {52.508333333, -0.016666667, 179.999999, 0.0})
            for (int axis = 0; axis <= 2; ++axis) {
                const std::string text = FormatAngleText(code, degrees, axis);
                if (text.empty())
                    continue;
                // n numbers the files text0, text1 and so on in order. The same counter continues
                // for the hand-written seeds below.
                std::ofstream(folder / ("text" + std::to_string(n++))) << text;
            }
    // Hand-written seeds add forms the writers never produce: a glued letter, exponent notation
    // and plain decimals.
    for (const char *text : {"52 30 15.12 S", "-10.01", "N52", "30S", "1.5e3", "123.456789"})
        std::ofstream(folder / ("text" + std::to_string(n++))) << text;
}
