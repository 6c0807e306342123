/*
 * Tests GeoFileReader, which parses a geo text file of numbered lines into a datum_struct and a
 * projection_struct. Most inputs start from the worked example Ed50Utm31Lines, with lines replaced
 * by zero-based index through With. They reach the reader either through a temporary file and Read
 * or as text through ReadText. The checks cover values decoded line by line, the numbering of
 * ellipsoids and projection types, angle parsing, error messages for unreadable lines, line
 * endings and byte-order marks, and what the records hold after a failed or repeated read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "Domain/GeoFiles/GeoFileReader.h"
#include "GeoFileTestSupport.h"
#include "support/TestSupport.h"

using Domain::datum_struct;
using Domain::GeoFileReader;
using Domain::projection_struct;
using GeoFileTest::Ed50Utm31Lines;
using GeoFileTest::With;

namespace {

// Degrees to radians: the tests compare angle fields against degrees times kDeg, so 3 degrees is
// expected as about 0.05236, meaning the reader stores angles in radians.
constexpr double kDeg = std::numbers::pi / 180.0;

// Holds the result of one read together with both records it filled, so a case can check them
// after ReadLines returns.
struct Read {
    bool ok = false;
    datum_struct d;
    projection_struct p;
};

// Goes through Read with a real file path rather than ReadText; the records start
// default-constructed, so an empty line list shows the reader's defaults.
Read ReadLines(const std::vector<std::string> &lines)
{
    TestSupport::TempDir dir;
    const auto path = dir / "test.geo";
    GeoFileTest::WriteFile(path, GeoFileTest::JoinLines(lines));
    Read r;
    GeoFileReader reader;
    r.ok = reader.Read(path.string(), r.d, r.p);
    return r;
}

} // namespace

TEST(GeoFileReader, WorkedExampleFile)
{
    const Read r = ReadLines(Ed50Utm31Lines());
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.d.GetName(), "ED50");
    EXPECT_EQ(r.d.GetEllipsoidName(), "International 1924");
    EXPECT_EQ(r.d.semi_major_axis, 6378388.0);
    EXPECT_EQ(r.d.inverse_flattening, 297.0);
    EXPECT_EQ(r.d.dx, -87.0);
    EXPECT_EQ(r.d.dy, -98.0);
    EXPECT_EQ(r.d.dz, -121.0);
    // Expected as 1.5 times 4.8481368e-06, the radians in one arc second, and compared exactly, so
    // the reader must form that same product.
    EXPECT_EQ(r.d.rx, 1.5 * 4.8481368e-06);
    EXPECT_EQ(r.d.rz, 1.5 * 4.8481368e-06);
    // Only scale is compared within a few units in the last place, which allows rounding in how it
    // is derived.
    EXPECT_DOUBLE_EQ(r.d.scale, 1.0000025);
    EXPECT_EQ(r.d.direction, 0);
    EXPECT_EQ(r.d.shift_kind, 0);
    EXPECT_EQ(r.d.axis_unit_factor, 1.0);
    EXPECT_EQ(r.p.GetName(), "UTM 31N");
    // The file's type and zone lines are stored shifted: the type line gives type 1 here, and a
    // zone line of 30 gives zone 31 with variant 30.
    EXPECT_EQ(r.p.type, 1);
    EXPECT_EQ(r.p.zone, 31);
    EXPECT_EQ(r.p.variant, 30);
    EXPECT_EQ(r.p.grid_unit_factor, 1.0);
    EXPECT_NEAR(r.p.longitude_of_origin, 3.0 * kDeg, 1e-15);
    EXPECT_EQ(r.p.latitude_of_origin, 0.0);
    EXPECT_EQ(r.p.false_easting, 500000.0);
    EXPECT_EQ(r.p.false_northing, 0.0);
    EXPECT_EQ(r.p.scale_factor, 0.9996);
}

// One row per behaviour of the line table: the lines changed from the worked example, and what
// the records hold after reading them.
TEST(GeoFileReader, LineTableCases)
{
    // what labels the row in the trace, lines is the whole input, and check inspects the records
    // after a successful read.
    struct Case {
        const char *what;
        std::vector<std::string> lines;
        std::function<void(const datum_struct &, const projection_struct &)> check;
    };
    const auto base = Ed50Utm31Lines();
    const Case cases[] = {
        {"empty file", {},
         [](auto &d, auto &p) {
             // An empty file still reads successfully; a missing ellipsoid line acts as 0, which
             // names CGCS2000, the first entry of the list.
             EXPECT_EQ(d.GetName(), "");
             EXPECT_EQ(d.GetEllipsoidName(), "CGCS2000");
             EXPECT_EQ(d.scale, 1.0);
             EXPECT_EQ(d.semi_major_axis, 0.0);
             EXPECT_EQ(d.dx, 0.0);
             EXPECT_EQ(p.type, 1);
             EXPECT_EQ(p.zone, 1);
             EXPECT_EQ(p.variant, 0);
             EXPECT_EQ(p.grid_unit_factor, 0.0);
             EXPECT_EQ(p.GetName(), "");
             EXPECT_EQ(p.scale_factor, 0.0); // line 24 read from a missing line
         }},
        {"ellipsoid 54", With(base, {{12, "54"}}),
         [](auto &d, auto &) { EXPECT_EQ(d.GetEllipsoidName(), ""); }},
        {"ellipsoid -1", With(base, {{12, "-1"}}),
         [](auto &d, auto &) { EXPECT_EQ(d.GetEllipsoidName(), ""); }},
        {"ellipsoid 3", With(base, {{12, "3"}}),
         [](auto &d, auto &) { EXPECT_EQ(d.GetEllipsoidName(), "Australian National"); }},
        {"ellipsoid 15", With(base, {{12, "15"}}),
         [](auto &d, auto &) { EXPECT_EQ(std::string(d.ellipsoid), "Everest 1830 (1937 "); }},
        {"ellipsoid 53", With(base, {{12, "53"}}),
         [](auto &d, auto &) { EXPECT_EQ(d.GetEllipsoidName(), "International"); }},
        {"type 0", With(base, {{14, "0"}}), [](auto &, auto &p) { EXPECT_EQ(p.type, 1); }},
        {"type -5", With(base, {{14, "-5"}}), [](auto &, auto &p) { EXPECT_EQ(p.type, 1); }},
        {"type 12", With(base, {{14, "12"}}), [](auto &, auto &p) { EXPECT_EQ(p.type, 13); }},
        {"type largest int", With(base, {{14, "2147483647"}, {16, "2147483647"}}),
         [](auto &, auto &p) {
             // A type or zone line of 2147483647 must not wrap to a negative value, and the scale
             // factor falls back to 1.0.
             EXPECT_GT(p.type, 13);
             EXPECT_GT(p.zone, 0);
             EXPECT_EQ(p.scale_factor, 1.0);
         }},
        {"zone -1", With(base, {{16, "-1"}}),
         [](auto &, auto &p) {
             // Zone lines below zero give zone 0 and variant 0, whether the line holds -1 or -3.
             EXPECT_EQ(p.zone, 0);
             EXPECT_EQ(p.variant, 0);
         }},
        {"zone -3", With(base, {{16, "-3"}}),
         [](auto &, auto &p) {
             EXPECT_EQ(p.zone, 0);
             EXPECT_EQ(p.variant, 0);
         }},
        {"blanks and tabs around numbers", With(base, {{10, "1 "}, {16, "30 \t"}, {1, "\t-87 "},
                                                        {14, " 0"}, {20, "003  00  00.0000E  "}}),
         [](auto &d, auto &p) {
             // Leading and trailing blanks and tabs are ignored, so "1 " reads as direction 1 and
             // "003  00  00.0000E  " still gives 3 degrees.
             EXPECT_EQ(d.direction, 1);
             EXPECT_EQ(p.zone, 31);
             EXPECT_EQ(p.variant, 30);
             EXPECT_EQ(p.type, 1);
             EXPECT_EQ(d.dx, -87.0);
             EXPECT_NEAR(p.longitude_of_origin, 3.0 * kDeg, 1e-15);
         }},
        {"direction 1", With(base, {{10, "1"}}),
         [](auto &d, auto &) { EXPECT_EQ(d.direction, 1); }},
        {"polar stereographic variant from line 25",
         With(base, {{14, "9"}, {16, "1"}, {20, "090  00  00.0000S"}, {21, "0.994"},
                     {22, "000  00  00.0000E"}, {23, "2000000"}, {24, "2000000"}, {25, "7"}}),
         [](auto &, auto &p) {
             EXPECT_EQ(p.type, 10);
             EXPECT_EQ(p.variant, 0);
             EXPECT_NEAR(p.latitude_of_origin, -90.0 * kDeg, 1e-15);
             EXPECT_EQ(p.scale_factor, 0.994);
         }},
        {"Hotine without variant 1 reads nothing", With(base, {{14, "8"}, {16, "0"}}),
         [](auto &, auto &p) {
             EXPECT_EQ(p.type, 9);
             EXPECT_EQ(p.longitude_of_origin, 0.0);
             EXPECT_EQ(p.false_easting, 0.0);
             EXPECT_EQ(p.scale_factor, 1.0);
         }},
        {"Hotine variant 1",
         With(base, {{14, "8"}, {16, "1"}, {20, "004  00  00.0000N"}, {21, "115  00  00.0000E"},
                     {22, "053  07  48.3685E"}, {23, "053  18  56.9158E"}, {29, "5"},
                     {30, "590476.87"}, {31, "442857.65"}, {32, "0.99984"}}),
         [](auto &, auto &p) {
             EXPECT_NEAR(p.standard_parallel_2, 4.0 * kDeg, 1e-15);
             EXPECT_NEAR(p.centre_longitude, 115.0 * kDeg, 1e-15);
             EXPECT_NEAR(p.azimuth, (53 + 18 / 60.0 + 56.9158 / 3600) * kDeg, 1e-15);
             EXPECT_EQ(p.oblique_variant, 0); // 5 is neither 0 nor 1
             EXPECT_EQ(p.false_easting, 590476.87);
             EXPECT_EQ(p.scale_factor, 0.99984);
         }},
        {"Mercator scale factor", With(base, {{14, "6"}, {16, "0"}, {20, "0.997"}, {21, "1"},
                                              {24, "003  00  00.0000E"}}),
         [](auto &, auto &p) {
             // The Mercator zone line picks the meaning of index 21: with 0 the scale factor comes
             // from index 20 and the latitude stays 0; with 1 index 21 is the latitude and the
             // scale factor is 1.0.
             EXPECT_EQ(p.scale_factor, 0.997);
             EXPECT_EQ(p.latitude_of_origin, 0.0);
             EXPECT_EQ(p.false_easting, 500000.0);
         }},
        {"Mercator latitude",
         With(base, {{14, "6"}, {16, "1"}, {20, "0.997"}, {21, "042  00  00.0000N"},
                     {24, "003  00  00.0000E"}}),
         [](auto &, auto &p) {
             EXPECT_EQ(p.scale_factor, 1.0);
             EXPECT_NEAR(p.latitude_of_origin, 42.0 * kDeg, 1e-15);
         }},
        {"hemisphere letter in column 17 only",
         With(base, {{20, "003  30  00.0000w"}, {21, "052  00  00.0000"}}),
         [](auto &, auto &p) {
             // The letter is taken from column 17 and may be lowercase: "003  30  00.0000w" gives
             // -(3 + 30/60) = -3.5 degrees, and a line with no letter is positive.
             EXPECT_NEAR(p.longitude_of_origin, -3.5 * kDeg, 1e-15);
             EXPECT_NEAR(p.latitude_of_origin, 52.0 * kDeg, 1e-15);
         }},
        {"Lambert 2SP lines", With(base, {{14, "5"}, {20, "049  00  00.0000N"},
                                          {21, "044  00  00.0000N"}, {22, "003  00  00.0000E"},
                                          {23, "700000"}, {24, "6600000"},
                                          {25, "046  30  00.0000N"}, {26, "1"}}),
         [](auto &, auto &p) {
             EXPECT_EQ(p.type, 6);
             EXPECT_NEAR(p.standard_parallel_1, 49 * kDeg, 1e-15);
             EXPECT_NEAR(p.standard_parallel_2, 44 * kDeg, 1e-15);
             EXPECT_NEAR(p.latitude_of_origin, 46.5 * kDeg, 1e-15);
             EXPECT_EQ(p.false_easting, 700000.0);
             EXPECT_EQ(p.false_northing, 6600000.0);
             EXPECT_EQ(p.scale_factor, 1.0);
         }},
        {"long Windows-1252 name", With(base, {{11, "Nouvelle Triangulation Fran\xE7\x61ise"}}),
         [](auto &d, auto &) { EXPECT_EQ(d.GetName(), "Nouvelle Triangula"); }},
        {"Windows-1252 name", With(base, {{11, "R\xE9seau 1950"}}),
         [](auto &d, auto &) {
             // A single-byte name is kept byte for byte rather than rewritten, while the long name
             // is cut to its first 18 characters.
             EXPECT_EQ(d.GetName(), "Réseau 1950");
             EXPECT_EQ(static_cast<unsigned char>(d.name[1]), 0xE9);
         }},
        {"Windows-1252 degree sign in an angle line", With(base, {{20, "003\xB0 30  00.0000W"}}),
         [](auto &, auto &p) { EXPECT_NEAR(p.longitude_of_origin, -3.5 * kDeg, 1e-15); }},
        {"UTF-8 name", With(base, {{11, "Réseau 1950"}}),
         [](auto &d, auto &) { EXPECT_EQ(d.GetName(), "Réseau 1950"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Read r = ReadLines(c.lines);
        ASSERT_TRUE(r.ok);
        c.check(r.d, r.p);
    }
}

// A line that is there but holds no whole value fails the read: no record is filled from a
// default, and the error names the line as an editor counts it.
TEST(GeoFileReader, ALineThatIsNoValueFailsTheRead)
{
    struct Case {
        int index;
        const char *text;
        const char *error;
    };
    const auto base = Ed50Utm31Lines();
    const Case cases[] = {
        {1, "abc", "line 2: \"abc\" is not a number"},
        {8, "6378,388", "line 9: \"6378,388\" is not a number (\".\" is the decimal separator)"},
        {8, "6378x388", "line 9: \"6378x388\" is not a number"},
        {9, "--1", "line 10: \"--1\" is not a number"},
        {9, "1e999", "line 10: 1e999 is too large for a number"},
        {10, "99999999999999999999", "line 11: 99999999999999999999 is too large for a whole number"},
        {4, "nan", "line 5: \"nan\" is not a number"},
        {10, "1x", "line 11: \"1x\" is not a whole number"},
        {10, "1 1", "line 11: \"1 1\" is not a whole number"},
        {16, "30.5", "line 17: \"30.5\" is not a whole number"},
        {24, "O.9996", "line 25: \"O.9996\" is not a number"},
        {20, "003  0O  00.0000E",
         "line 21: \"003  0O  00.0000E\" is not an angle in degrees, minutes, seconds and hemisphere"},
        {21, "000  00  00.0000X",
         "line 22: \"000  00  00.0000X\" is not an angle in degrees, minutes, seconds and hemisphere"},
        {21, "000  00",
         "line 22: \"000  00\" is not an angle in degrees, minutes, seconds and hemisphere"},
        // A sign and a hemisphere letter together; signed or too large minutes and seconds.
        {21, "-45  30  00.0000S",
         "line 22: \"-45  30  00.0000S\" is not an angle in degrees, minutes, seconds and hemisphere"},
        {21, "045  -3  00.0000N",
         "line 22: \"045  -3  00.0000N\" is not an angle in degrees, minutes, seconds and hemisphere"},
        {21, "045  30  -0.0001N",
         "line 22: \"045  30  -0.0001N\" is not an angle in degrees, minutes, seconds and hemisphere"},
        {21, "045  60  00.0000N",
         "line 22: \"045  60  00.0000N\" is not an angle in degrees, minutes, seconds and hemisphere"},
        {21, "045  30  60.0000N",
         "line 22: \"045  30  60.0000N\" is not an angle in degrees, minutes, seconds and hemisphere"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.error);
        GeoFileReader reader;
        datum_struct d;
        projection_struct p;
        // The text comes through ReadText; after a failure both records must still hold their
        // defaults, with an empty name and a zero semi-major axis.
        EXPECT_FALSE(reader.ReadText(GeoFileTest::JoinLines(With(base, {{c.index, c.text}})), d, p));
        EXPECT_EQ(reader.GetError(), c.error);
        EXPECT_EQ(d.GetName(), "");
        EXPECT_EQ(d.semi_major_axis, 0.0);
        EXPECT_EQ(p.GetName(), "");
    }

    // Lines the projection does not use are not read; a blank line reads as a missing one.
    GeoFileReader reader;
    datum_struct d;
    projection_struct p;
    EXPECT_TRUE(reader.ReadText(
        GeoFileTest::JoinLines(With(base, {{13, "x"}, {26, "x"}, {23, " \t"}, {21, ""}})), d, p));
    EXPECT_TRUE(reader.GetError().empty());
    EXPECT_EQ(p.false_northing, 0.0);
    EXPECT_EQ(p.latitude_of_origin, 0.0);
    EXPECT_EQ(p.false_easting, 500000.0);
}

// The angle's sign: S or W, or a minus sign before the degrees of a line without a letter, makes
// the whole angle negative, its minutes and seconds too.
TEST(GeoFileReader, AMinusSignNegatesTheWholeAngle)
{
    // "-00  30  00.0000" must give -0.5, so the sign is taken from the text rather than from the
    // degrees value, which is zero.
    const struct {
        const char *text;
        double degrees;
    } cases[] = {
        {"-45  30  00.0000", -45.5},
        {"-45  30  00.0000 ", -45.5},
        {"-00  30  00.0000", -0.5},
        {"045  30  00.0000S", -45.5},
        {"045  30  00.0000", 45.5},
        {"045  59  59.9999N", 45 + 59 / 60.0 + 59.9999 / 3600},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const Read r = ReadLines(With(Ed50Utm31Lines(), {{21, c.text}}));
        ASSERT_TRUE(r.ok);
        EXPECT_NEAR(r.p.latitude_of_origin, c.degrees * kDeg, 1e-15);
    }
}

TEST(GeoFileReader, CrLfLinesAndTextInMemoryReadAlike)
{
    datum_struct d1, d2;
    projection_struct p1, p2;
    GeoFileReader reader;
    // With CRLF endings, GetText(11) must return the name without a trailing carriage return.
    ASSERT_TRUE(reader.ReadText(GeoFileTest::JoinLines(Ed50Utm31Lines(), "\r\n"), d1, p1));
    EXPECT_EQ(reader.GetText(11), "ED50");
    EXPECT_EQ(p1.GetName(), "UTM 31N");
    EXPECT_EQ(p1.scale_factor, 0.9996);
    // The same lines joined with plain newlines must give records equal to the CRLF read.
    ASSERT_TRUE(reader.ReadText(GeoFileTest::JoinLines(Ed50Utm31Lines()), d2, p2));
    EXPECT_EQ(d2.GetName(), d1.GetName());
    EXPECT_EQ(d2.scale, d1.scale);
    EXPECT_EQ(p2.false_easting, p1.false_easting);
    EXPECT_EQ(p2.longitude_of_origin, p1.longitude_of_origin);
    // A byte-order mark is no part of the first line.
    ASSERT_TRUE(reader.ReadText("\xEF\xBB\xBF" + GeoFileTest::JoinLines(Ed50Utm31Lines(), "\r\n"), d2, p2));
    // After the byte-order mark is stripped, the first stored line equals the first line of the
    // worked example.
    EXPECT_EQ(reader.GetLines().front(), Ed50Utm31Lines().front());
    EXPECT_EQ(reader.GetText(11), "ED50");
}

TEST(GeoFileReader, SecondReadSeesOnlyTheSecondFile)
{
    GeoFileReader reader;
    datum_struct d;
    projection_struct p;
    ASSERT_TRUE(reader.ReadText(GeoFileTest::JoinLines(Ed50Utm31Lines()), d, p));
    // The second read replaces all stored lines: "first\n1\n" is two lines, so index 1 sets dx to
    // 1.0. Index 11 is past the end, so GetText returns an empty string and the name is empty.
    ASSERT_TRUE(reader.ReadText("first\n1\n", d, p));
    EXPECT_EQ(reader.GetLines().size(), 2u);
    EXPECT_EQ(reader.GetText(11), "");
    EXPECT_EQ(d.dx, 1.0);
    EXPECT_EQ(d.GetName(), "");
}

TEST(GeoFileReader, MissingFileLeavesTheRecords)
{
    TestSupport::TempDir dir;
    GeoFileReader reader;
    datum_struct d;
    d.SetName("kept");
    projection_struct p;
    p.type = 7;
    // A file that cannot be opened makes Read return false and leaves both records untouched,
    // keeping the name and type set beforehand.
    EXPECT_FALSE(reader.Read((dir / "none.geo").string(), d, p));
    EXPECT_EQ(d.GetName(), "kept");
    EXPECT_EQ(p.type, 7);
}

TEST(GeoFileReader, EllipsoidList)
{
    // Indices 0 through 53 name entries, with 40 and 41 sharing a name; 54 and -1 fall outside the
    // list and give an empty string, matching the ellipsoid cases of the line table.
    EXPECT_EQ(GeoFileReader::GetEllipsoidName(0), "CGCS2000");
    EXPECT_EQ(GeoFileReader::GetEllipsoidName(40), "GRS 1980 Authalic Sphere");
    EXPECT_EQ(GeoFileReader::GetEllipsoidName(41), "GRS 1980 Authalic Sphere");
    EXPECT_EQ(GeoFileReader::GetEllipsoidName(53), "International");
    EXPECT_EQ(GeoFileReader::GetEllipsoidName(54), "");
    EXPECT_EQ(GeoFileReader::GetEllipsoidName(-1), "");
}
