/*
 * Checks the fixed-size datum and projection records on their own. It covers what Reset and the
 * constructors leave, and how the setters cut text to the byte fields and convert it between UTF-8
 * and code page 1252. It also covers how the rotation and scale setters turn file units into
 * stored values, and which names and figures the datum's WGS 84, NAD83 and ellipsoid tests accept.
 * Each test builds fresh records, so no state passes from one test to the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "Utils/Cp1252.h"
#include "Domain/GeoFiles/GeodeticRecords.h"

using Domain::datum_struct;
using Domain::projection_struct;

TEST(GeodeticRecords, ResetValues)
{
    datum_struct d;
    d.SetName("x");
    d.dx = 5;
    d.scale = 3;
    d.Reset();
    // Both text fields are compared byte for byte over their whole size, so any leftover of "x"
    // past the terminator would fail the test.
    EXPECT_EQ(std::string(d.name, sizeof d.name), std::string(sizeof d.name, '\0'));
    EXPECT_EQ(std::string(d.ellipsoid, sizeof d.ellipsoid), std::string(sizeof d.ellipsoid, '\0'));
    EXPECT_EQ(d.axis_unit_factor, 1.0);
    EXPECT_EQ(d.scale, 1.0);
    EXPECT_EQ(d.dx, 0.0);
    EXPECT_EQ(d.direction, 0);
    EXPECT_EQ(d.shift_kind, 0);
    // An empty ellipsoid name still counts as having an ellipsoid, while an empty datum name is
    // neither WGS 84 nor NAD83.
    EXPECT_TRUE(d.HasEllipsoid());
    EXPECT_FALSE(d.IsWGS84());
    EXPECT_FALSE(d.IsNAD83());

    projection_struct p;
    // A fresh projection record starts with grid_unit_factor 0 rather than 1, so the mapper tests
    // that build one by hand set it to 1.0 before calling Map.
    EXPECT_EQ(p.type, 1);
    EXPECT_EQ(p.scale_factor, 1.0);
    EXPECT_EQ(p.grid_unit_factor, 0.0);
    EXPECT_EQ(p.GetName(), "");
}

TEST(GeodeticRecords, TextsAreCutToTheFieldAndKeptAsCp1252)
{
    datum_struct d;
    // The 25 letters become 18: the name field keeps 18 characters plus its terminator.
    d.SetName("ABCDEFGHIJKLMNOPQRSTUVWXY");
    EXPECT_EQ(d.GetName(), "ABCDEFGHIJKLMNOPQR");
    // The ellipsoid field keeps 19 characters, exactly "Australian National", and byte 19 holds
    // the terminator.
    d.SetEllipsoidName("Australian National Spheroid");
    EXPECT_EQ(d.GetEllipsoidName(), "Australian National");
    EXPECT_EQ(d.ellipsoid[19], '\0');

    // One byte per character in the record, UTF-8 outside; a character the code page lacks
    // becomes "?".
    d.SetName("Reseau Géodésique €");
    // The text is 19 single bytes ("é" as 0xE9, "€" as 0x80). The cut to 18 drops "€" but keeps
    // the blank before it in the field, and strlen counts that blank.
    EXPECT_EQ(std::strlen(d.name), 18u);
    EXPECT_EQ(static_cast<unsigned char>(d.name[8]), 0xE9);
    EXPECT_EQ(d.GetName(), "Reseau Géodésique"); // cut after the blank, then trimmed
    // None of the ten Cyrillic letters has a code-page byte, so each becomes one "?".
    d.SetName("Московский");
    EXPECT_EQ(d.GetName(), "??????????");
    d.SetName("Amersfoort €");
    // Here "€" fits within the 18 bytes, is stored as 0x80 and reads back as UTF-8.
    EXPECT_EQ(static_cast<unsigned char>(d.name[11]), 0x80);
    EXPECT_EQ(d.GetName(), "Amersfoort €");

    projection_struct p;
    p.SetName(std::string(70, 'x'));
    EXPECT_EQ(p.GetName(), std::string(59, 'x'));
    // Leading and trailing blanks, the tab and the carriage return are all gone from the name that
    // is read back.
    p.SetName("  \tUTM 31N \r");
    EXPECT_EQ(p.GetName(), "UTM 31N");
}

TEST(GeodeticRecords, Cp1252RoundTrip)
{
    // Every byte but 0 goes to UTF-8 and back unchanged, so each of the 255 values has a UTF-8
    // form that maps back to it.
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    const std::string utf8 = Cp1252ToUtf8(all);
    EXPECT_TRUE(IsValidUtf8(utf8));
    EXPECT_EQ(Utf8ToCp1252(utf8), all);
    EXPECT_FALSE(IsValidUtf8("\xE9t\xE9"));
    EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));     // overlong "/"
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80")); // surrogate
    // A lead byte without its continuation becomes one "?" instead of being dropped.
    EXPECT_EQ(Utf8ToCp1252("a\xC3"), "a?");    // cut sequence
}

TEST(GeodeticRecords, SettersConvertFileUnits)
{
    datum_struct d;
    d.SetRotationX(1.0);
    // Rotations are given in arc-seconds and stored in radians. The exact comparisons show that
    // the stored value is the input times 4.8481368e-06, one arc-second.
    EXPECT_EQ(d.rx, 4.8481368e-06);
    d.SetRotationY(1.5);
    EXPECT_EQ(d.ry, 1.5 * 4.8481368e-06);
    d.SetRotationZ(-2.0);
    EXPECT_EQ(d.rz, -2.0 * 4.8481368e-06);
    // The scale is 1 + ppm × 1e-6 rounded to ten decimals. For example, 1.234567891234 ppm gives
    // 1.000001234567891 before rounding and 1.0000012346 after, and only the rounded value passes
    // EXPECT_DOUBLE_EQ.
    struct { double ppm, scale; } cases[] = {
        {-0.5, 0.9999995}, {1.234567891234, 1.0000012346}, {0, 1.0}, {2.5, 1.0000025}};
    for (auto c : cases) {
        d.SetScalePPM(c.ppm);
        EXPECT_DOUBLE_EQ(d.scale, c.scale) << c.ppm;
    }
}

TEST(GeodeticRecords, DatumTests)
{
    struct Case {
        const char *name;
        double a, invf;
        const char *ellipsoid;
        bool hasEllipsoid, wgs84, nad83;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // WGS 84 is accepted with padding blanks, a backslash or an underscore in the name, and with
    // 298.257224 as inverse flattening. It is refused for lowercase, "WGS 1984", a 298.257222101
    // flattening, a 1 mm longer axis or a NaN. NAD83 passes with either flattening, but "NAD/83"
    // with 298.2572 does not. Upper-case GEOCENTRIC, COMPOUND, VERTICAL and ENGINEERING clear
    // HasEllipsoid; lowercase or a leading blank does not, and GEOCENTRIC leaves IsNAD83
    // untouched.
    const Case cases[] = {
        {"WGS 84", 6378137.0, 298.257223563, "WGS 84", true, true, false},
        {"  WGS 84 ", 6378137.0, 298.257223563, "", true, true, false},
        {"WGS\\84", 6378137.0, 298.257223563, "", true, true, false},
        {"WGS_84", 6378137.0, 298.257224, "", true, true, false},
        {"wgs 84", 6378137.0, 298.257223563, "", true, false, false},
        {"WGS 1984", 6378137.0, 298.257223563, "", true, false, false},
        {"WGS84", 6378137.0, 298.257222101, "", true, false, false},
        {"WGS84", 6378137.001, 298.257223563, "", true, false, false},
        {"WGS84", 6378137.0, nan, "", true, false, false},
        {"NAD83", 6378137.0, 298.257222101, "", true, false, true},
        {"NAD 83", 6378137.0, 298.257223563, "", true, false, true},
        {"NAD/83", 6378137.0, 298.2572, "", true, false, false},
        {"NAD83", 6378137.0, 298.257222101, "GEOCENTRIC", false, false, true},
        {"X", 0, 0, "COMPOUND", false, false, false},
        {"X", 0, 0, "VERTICAL", false, false, false},
        {"X", 0, 0, "ENGINEERING", false, false, false},
        {"X", 0, 0, "geocentric", true, false, false},
        {"X", 0, 0, " GEOCENTRIC", true, false, false},
    };
    for (const Case &c : cases) {
        datum_struct d;
        d.SetName(c.name);
        d.semi_major_axis = c.a;
        d.inverse_flattening = c.invf;
        // Written as stored: the setter would not keep a leading blank either way.
        std::strncpy(d.ellipsoid, c.ellipsoid, sizeof d.ellipsoid - 1);
        SCOPED_TRACE(std::string(c.name) + " / " + c.ellipsoid);
        EXPECT_EQ(d.HasEllipsoid(), c.hasEllipsoid);
        EXPECT_EQ(d.IsWGS84(), c.wgs84);
        EXPECT_EQ(d.IsNAD83(), c.nad83);
    }
}
