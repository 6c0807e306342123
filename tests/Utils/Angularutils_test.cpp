#include "Utils/Angularutils.h"

#include "App/ApplicationConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

TEST(RadiansToDMS, SplitsIntoPartsWithTheHemisphereLetter)
{
    struct Case {
        int axis;
        char letter;
    } cases[] = {{0, 'S'}, {1, 'W'}, {5, ' '}};
    for (const auto &c : cases) {
        int d = -1, m = -1;
        double s = -1;
        char letter = '?';
        RadiansToDMS(-0.5, c.axis, d, m, s, letter);
        EXPECT_EQ(28, d);
        EXPECT_EQ(38, m);
        EXPECT_NEAR(52.403124, s, 1e-6);
        EXPECT_EQ(c.letter, letter) << "axis " << c.axis;
    }
    EXPECT_EQ('N', HemisphereLetter(0.0, 0));
    EXPECT_EQ('E', HemisphereLetter(0.0, 1));
    EXPECT_EQ('S', HemisphereLetter(std::nan(""), 0));
}

// An angle a hair below a whole degree or minute must read as the whole value.
TEST(RadiansToDMS, CarriesNearWholeValues)
{
    struct Case {
        double radians;
        int d, m;
        double s;
    } cases[] = {
        {0.5235987755982988, 30, 0, 0.0},         // exactly 30 degrees
        {0.17627825445142728, 10, 6, 0.0},        // 10.1 degrees
        {29.99999999997 * RadiansPerDegree, 30, 0, 0.0},
        {(45 + 59.0 / 60 + 59.99999999 / 3600) * RadiansPerDegree, 46, 0, 0.0},
    };
    for (const auto &c : cases) {
        int d, m;
        double s;
        char letter;
        RadiansToDMS(c.radians, 0, d, m, s, letter);
        EXPECT_EQ(c.d, d) << c.radians;
        EXPECT_EQ(c.m, m) << c.radians;
        EXPECT_NEAR(c.s, s, 1e-9) << c.radians;
        EXPECT_LT(s, 60.0);
    }
    // Without rounding the minutes, 10.1 degrees stays 10, 5, a hair below 60 seconds.
    double d, m, s;
    char letter;
    RadiansToDMSParts(0.17627825445142728, 1, d, m, s, letter);
    EXPECT_EQ(10.0, d);
    EXPECT_EQ(5.0, m);
    EXPECT_NEAR(59.9999999999987, s, 1e-9);
    EXPECT_LT(s, 60.0);
    EXPECT_EQ('E', letter);
}

TEST(RadiansToDMS, SurvivesNonsenseAngles)
{
    int d = -1, m = -1;
    double s = -1;
    char letter;
    RadiansToDMS(std::nan(""), 0, d, m, s, letter);
    EXPECT_EQ('S', letter);
    EXPECT_EQ(0, d);
    RadiansToDMS(1e300, 1, d, m, s, letter);
    EXPECT_GE(d, 0);
}

TEST(DMSToDegrees, TheLetterCarriesTheSign)
{
    EXPECT_EQ(-10.5, DMSToDegrees(10, 30, 0.0, 's'));
    EXPECT_EQ(-10.5, DMSToDegrees(10, 30, 0.0, 'W'));
    EXPECT_EQ(10.5, DMSToDegrees(10, 30, 0.0, 'X'));
    EXPECT_EQ(10.5, DMSToDegrees(10, 30, 0.0, ' '));
    EXPECT_EQ(-9.5, DMSToDegrees(-10, 30, 0.0, 'N'));
    EXPECT_EQ(-9.5, DMSToDegrees(-10.0, 30.0, 0.0, 'n'));
    EXPECT_DOUBLE_EQ(-10.5 * RadiansPerDegree, DMSToRadians(10, 30, 0, 'S'));

    // Round trip through the parts.
    int d, m;
    double s;
    char letter;
    RadiansToDMS(-1.2345, 1, d, m, s, letter);
    // The minutes are rounded to 7 decimals: 6e-6 arc-seconds, 3e-11 radians.
    EXPECT_NEAR(-1.2345, DMSToRadians(d, m, s, letter), 5e-11);
}

TEST(FixedDMSText, ReadsFixedColumns)
{
    const double value = 52 + 30.0 / 60 + 15.1234 / 3600;
    EXPECT_NEAR(value, FixedDMSTextToDegrees("052  30  15.1234N"), 1e-12);
    EXPECT_NEAR(-value, FixedDMSTextToDegrees("052  30  15.1234S"), 1e-12);
    EXPECT_NEAR(-value, FixedDMSTextToDegrees("052  30  15.1234Sxyz"), 1e-12);
    // Sixteen characters: no letter, positive.
    EXPECT_NEAR(value, FixedDMSTextToDegrees("052  30  15.1234"), 1e-12);
    EXPECT_EQ(0.0, FixedDMSTextToDegrees(""));
    // Unreadable fields count 0; a short text is clipped.
    EXPECT_NEAR(7.5, FixedDMSTextToDegrees("  7  30  abc    "), 1e-12);
    EXPECT_EQ(12.0, FixedDMSTextToDegrees("12"));
    EXPECT_NEAR(-value * RadiansPerDegree, FixedDMSTextToRadians("052  30  15.1234W"), 1e-14);
}

// Each field is read up to the first character that cannot continue its number; words that a
// number parser might take ("inf", "nan") are no numbers in a coordinate file.
TEST(FixedDMSText, ReadsEachFieldAsFarAsItIsANumber)
{
    struct Case {
        const char *text;
        double degrees;
    } cases[] = {
        {"+10  00  00.0000", 10.0},
        {"-10  30  00.0000", -9.5}, // the sign of the degrees is not spread to the other parts
        {" 10  00  36.0abc", 10.01},
        {" 10  00  3.6E1  ", 10.01},
        {" 10  00  36.0E+ ", 10.01},
        {" 10  00  -36.   ", 9.99},
        {" 10  00  .36E2  ", 10.01},
        {" 10  00  inf    ", 10.0},
        {" 10  00  nan    ", 10.0},
        {" 10  00  +.     ", 10.0},
        {" 1x  3x  ", 1.05},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(c.degrees, FixedDMSTextToDegrees(c.text), 1e-12) << '"' << c.text << '"';
}

// Seconds rounded to the printed decimals carry into minutes and degrees, never reading 60.
TEST(RoundDMSSeconds, CarriesARounded60)
{
    struct Case {
        double d, m, s;
        int decimals;
        double wantD, wantM, wantS;
    };
    const Case cases[] = {
        {10, 20, 59.99999, 4, 10, 21, 0.0},
        {10, 59, 59.99999, 4, 11, 0, 0.0},
        {10, 59, 59.996, 2, 11, 0, 0.0},
        {10, 59, 59.994, 2, 10, 59, 59.99},
        {0, 0, 5.12344, 4, 0, 0, 5.1234},
    };
    for (const Case &c : cases) {
        double d = c.d, m = c.m, s = c.s;
        RoundDMSSeconds(d, m, s, c.decimals);
        EXPECT_EQ(d, c.wantD) << c.s;
        EXPECT_EQ(m, c.wantM) << c.s;
        EXPECT_NEAR(s, c.wantS, 1e-12) << c.s;
    }
}

TEST(GeographicRange, EndsAreInsideAndAHairBeyondIsOutside)
{
    constexpr double deg = M_PI / 180.0;
    struct Case { double radians; bool latitude, longitude; };
    const Case cases[] = {
        {90 * deg, true, true},           {-90 * deg, true, true},
        {100 * M_PI / 200, true, true},   // 100 grads through the grad's factor
        {90.0000001 * deg, false, true},  {95 * deg, false, true},
        {-95 * deg, false, true},         {180 * deg, false, true},
        {-180 * deg, false, true},        {180.0000001 * deg, false, false},
        {190 * deg, false, false},        {std::nan(""), false, false},
        {HUGE_VAL, false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(LatitudeInRange(c.radians), c.latitude) << c.radians / deg;
        EXPECT_EQ(LongitudeInRange(c.radians), c.longitude) << c.radians / deg;
    }
    EXPECT_EQ(AngleOutOfRangeReason(95 * deg, 0), "latitude 95.0000000 is outside -90..90 degrees");
    EXPECT_EQ(AngleOutOfRangeReason(-190 * deg, 1),
              "longitude -190.0000000 is outside -180..180 degrees");
}

// A computed longitude comes back on the same meridian within -pi..pi; one in range is returned to
// the last digit, both ends included.
TEST(GeographicRange, ReduceLongitudeKeepsTheMeridianAndValuesInRange)
{
    constexpr double deg = M_PI / 180.0;
    for (const double in : {0.0, -0.0, 1e-300, 179.9999999 * deg, M_PI, -M_PI, -2.5})
        EXPECT_EQ(ReduceLongitude(in), in) << in;
    struct Case { double in, out; }; // degrees
    for (const Case c : {Case{188.5350695, -171.4649305}, Case{-182.33722917, 177.66277083}, Case{541.0, -179.0},
                         Case{-900.5, 179.5}, Case{360.0, 0.0}, Case{180.0000001, -179.9999999}}) {
        const double out = ReduceLongitude(c.in * deg);
        EXPECT_NEAR(out / deg, c.out, 1e-9) << c.in;
        EXPECT_LE(std::fabs(out), M_PI) << c.in;
    }
    EXPECT_TRUE(std::isnan(ReduceLongitude(std::nan(""))));
}
