// Coordinate file formats: the format string's examples, P1/90 cards, SPS records, the written
// lines, and reading lines and cards from real files.
#include "Domain/Stations/CoordinateFormats.h"

#include "App/KelvarinProject.h"
#include "StationTestSupport.h"
#include "support/TestSupport.h"
#include "Utils/Angularutils.h"
#include "Utils/Stringutils.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using StationTest::Card;

// Exercises the coordinate record readers and writers: a format string becomes FieldRanges through
// ComputeFieldRanges, which ReadFixedWidthRecord and ReadDelimitedRecord use to fill an
// ImportOperation or to give back a refusal text. P1/90 main and receiver cards and SPS records
// are read, then written again with converted values in their own columns. Header, CRS and
// delimited lines are checked for their exact text and width. CoordinateFileReader is checked on
// real files for lines and 80-column cards. Most checks compare whole refusal strings, so any
// change to a reader's wording must be made here too.
double Latitude(const ImportOperation &op) { return LatitudeDegrees(op); }
double Longitude(const ImportOperation &op) { return LongitudeDegrees(op); }

// Each row is read whole and compared field by field; the rows show that fields may come in any
// order, that lowercase hemisphere letters are taken, and that blanks around delimited fields are
// trimmed (" station1 ; -45.5").
TEST(CoordinateFormats, TheDescribedExamplesReadAsDescribed)
{
    // fixed picks the reader: in fixed mode each letter's span of the format gives the field's
    // columns, while in delimited mode each letter is one field. lat and lon are the expected
    // signed decimal degrees, and the zeros stand for fields the format does not hold.
    struct Case {
        bool fixed;
        const char *format;
        const char *delimiter;
        const char *record;
        double lat, lon, height, easting, northing, elevation;
    };
    // Worked row: "45,30,00.000,s" gives 45 + 30/60 = 45.5, and s makes it -45.5;
    // "001,15,00.000,w" gives 1 + 15/60 = 1.25, and w makes it -1.25.
    const Case cases[] = {
        {true, "nnnnnnnn DD MM SSSSSS H ddd mm sssss h zzzz", "", "station1 45 00 00.000 N 001 00 00.00 E 10.0",
         45, 1, 10, 0, 0, 0},
        {true, "dddmmsssssh DDMMSSSSSSH zzzz nnnnnnnn", "", "0010000.00e 450000.000n 10.0 station1", 45, 1, 10, 0, 0,
         0},
        {true, "nnnnnnnn DDDDDDDDH dddddddddh zzzz", "", "station1 45.00000N 001.00000E 10.0", 45, 1, 10, 0, 0, 0},
        {true, "nnnnnnnn DDDDDDDDD dddddddddd zzzz", "", "station1 -45.00000 -001.00000 10.0", -45, -1, 10, 0, 0, 0},
        {true, "nnnnnnnn EEEEEEEE NNNNNNNNNN vvvv", "", "station1 123456.7 23456789.0 10.0", 0, 0, 0, 123456.7,
         23456789.0, 10},
        {false, "nDMSHdmshz", ",", "station1,45,00,00.000,n,001,00,00.000,e,10.00", 45, 1, 10, 0, 0, 0},
        {false, "nDMSHdmshz", ",", "station1,45,30,00.000,s,001,15,00.000,w,10.00", -45.5, -1.25, 10, 0, 0, 0},
        {false, "nENv", "##", "station1##1234567.8##23456789.0##10.00", 0, 0, 0, 1234567.8, 23456789.0, 10},
        {false, "nDdz", ";", " station1 ; -45.5 ; 2.25 ; 3", -45.5, 2.25, 3, 0, 0, 0},
        // A minus sign on the degrees negates minutes and seconds too.
        {false, "nDMSdmsz", ",", "station1,-33,30,00,-0,15,00,3", -33.5, -0.25, 3, 0, 0, 0},
    };
    for (const Case &c : cases) {
        const FieldRanges ranges = ComputeFieldRanges(c.format, c.fixed);
        ImportOperation op;
        // Both hemispheres are preset, so formats without an H or h field start from a known
        // letter and take their sign only from a minus on the degrees, as in the "nDdz" and
        // "nDMSdmsz" rows.
        op.lat_hem = op.lon_hem = 'N';
        std::string refusal;
        if (c.fixed) {
            // ASSERT stops at the first refused row and prints its refusal, because the field
            // checks after it would mean nothing for an unread record.
            ASSERT_TRUE(ReadFixedWidthRecord(c.record, ranges, op, refusal)) << c.record << ": " << refusal;
        } else {
            // The delimited reader reports how many fields it split out of the record; that count
            // is not checked here.
            int fields = 0;
            ASSERT_TRUE(ReadDelimitedRecord(c.record, c.delimiter, c.format, ranges, op, fields, refusal))
                << c.record << ": " << refusal;
        }
        EXPECT_EQ(op.name, "station1") << c.record;
        EXPECT_NEAR(Latitude(op), c.lat, 1e-12) << c.record;
        EXPECT_NEAR(Longitude(op), c.lon, 1e-12) << c.record;
        EXPECT_EQ(op.height, c.height) << c.record;
        EXPECT_EQ(op.easting, c.easting) << c.record;
        EXPECT_EQ(op.northing, c.northing) << c.record;
        EXPECT_EQ(op.elevation, c.elevation) << c.record;
    }
}

// Fixed ranges are 1-based inclusive columns taken from the letter spans: "nnnn" is 1-4, "DDDDDDD"
// is 6-12, H is 13 and "zzzz" is 15-18. A record shorter than a field's columns leaves that field
// empty rather than cut.
TEST(CoordinateFormats, FixedWidthFieldsStopAtTheEndOfAShortRecord)
{
    const FieldRanges ranges = ComputeFieldRanges("nnnn DDDDDDDH zzzz", true);
    EXPECT_EQ(ranges[flName].first, 1);
    EXPECT_EQ(ranges[flName].last, 4);
    EXPECT_EQ(ranges[flLatHem].first, 13);
    // A letter that the format does not hold gives a range that is not present, and the reader
    // skips that field.
    EXPECT_FALSE(ranges[flEasting].IsPresent());
    ImportOperation op;
    std::string refusal;
    EXPECT_FALSE(ReadFixedWidthRecord("AB   12.5", ranges, op, refusal)); // no hemisphere, no height
    // The nine-character record ends before column 13, so the hemisphere field is empty and is
    // refused as required, not as cut.
    EXPECT_EQ(refusal, "Latitude hemisphere: N or S is required");
    // "AB   12.5   s 7.25" puts "12.5" in columns 6-9, 's' in 13 and "7.25" in 15-18. The name is
    // trimmed to "AB" and the hemisphere is kept as the lowercase letter read.
    EXPECT_TRUE(ReadFixedWidthRecord("AB   12.5   s 7.25", ranges, op, refusal)) << refusal;
    EXPECT_EQ(op.name, "AB");
    EXPECT_EQ(op.lat_deg, 12.5);
    EXPECT_EQ(op.lat_hem, 's');
    EXPECT_EQ(op.height, 7.25);
}

// A record with more or fewer fields than the format has letters is refused with an empty refusal,
// so a caller can tell a record of the wrong shape from a bad field, which always names the field.
TEST(CoordinateFormats, ADelimitedRecordOfTheWrongShapeIsRefusedUntouched)
{
    const std::string format = "nENv";
    const FieldRanges ranges = ComputeFieldRanges(format, false);
    ImportOperation op;
    op.name = "before";
    int fields = 0;
    std::string refusal;
    EXPECT_FALSE(ReadDelimitedRecord("a,1,2,3,4", ",", format, ranges, op, fields, refusal));
    // fields still reports the count split out of the refused record, here five against the four
    // letters of "nENv".
    EXPECT_EQ(fields, 5);
    EXPECT_EQ(op.name, "before");
    EXPECT_TRUE(refusal.empty());
    // The trailing delimiter opens a fourth, empty field, so "a,1,2," has four fields against the
    // three letters of "nEN".
    EXPECT_FALSE(ReadDelimitedRecord("a,1,2,", ",", "nEN", ranges, op, fields, refusal)); // a last, empty field
    EXPECT_EQ(fields, 4);
    EXPECT_TRUE(refusal.empty());
    // Empty fields count as fields, and an empty number is refused.
    EXPECT_FALSE(ReadDelimitedRecord("a,,2,", ",", format, ranges, op, fields, refusal));
    // Here the shape matches (four fields), so the empty second field is checked and refused under
    // its label.
    EXPECT_EQ(refusal, "Easting: a number is required");
}

// Every field of every format reads whole or refuses the record, naming the field and quoting it.
TEST(CoordinateFormats, FieldsThatDoNotReadWholeRefuseTheRecord)
{
    struct Case {
        const char *format, *record, *refusal;
    };
    const Case delimited[] = {
        {"nDdz", "Q2,2.1x,48.1,10", "Latitude degrees: \"2.1x\" is not a number"},
        {"nDdz", "Q3,48.05,abc,20.5", "Longitude degrees: \"abc\" is not a number"},
        {"nDdz", "Q4,48,2,1e999", "Height: 1e999 is too large for a number"},
        {"nDdz", "Q5,48,2,nan", "Height: \"nan\" is not a number"},
        {"nDdz", "Q6,48,2,--1", "Height: \"--1\" is not a number"},
        {"nENv", "Q7,450000, ,12.5", "Northing: a number is required"},
        {"nDMSHdmsh", "Q8,48,10,5,X,2,0,0,E", "Latitude hemisphere: \"X\" is not N or S"},
        {"nDMSHdmsh", "Q9,48,10,5,N,2,0,0,Ea", "Longitude hemisphere: \"Ea\" is not E or W"},
        {"nDdz", "B\x01M\x7f,48,2,0", "Name: \"B?M?\" is not a name without control characters"},
        {"nXYZe", "Q10,1,2,3,2020.5.1", "Epoch: \"2020.5.1\" is not a number"},
        {"nDMSHdmsh", "Q11,48,60,5,N,2,0,0,E", "Latitude minutes: 60 is not from 0 to below 60"},
        {"nDMSHdmsh", "Q12,48,10,5,N,2,0,-1,E", "Longitude seconds: -1 is not from 0 to below 60"},
        {"nDMSHdmsh", "Q13,-48,10,5,S,2,0,0,E", "Latitude degrees: a minus sign and S together"},
    };
    for (const Case &c : delimited) {
        ImportOperation op;
        int fields = 0;
        std::string refusal;
        EXPECT_FALSE(ReadDelimitedRecord(c.record, ",", c.format, ComputeFieldRanges(c.format, false), op, fields,
                                         refusal))
            << c.record;
        EXPECT_EQ(refusal, c.refusal) << c.record;
    }
    // A comma decimal in a blank-delimited record.
    ImportOperation op;
    std::string refusal;
    // A comma decimal in a number field adds a hint naming '.' as the separator, so a user with
    // comma decimals can see why "450000,5" is refused.
    EXPECT_FALSE(ReadFixedWidthRecord("P1 450000,5 5800000.0", ComputeFieldRanges("nn EEEEEEEE NNNNNNNNN", true), op,
                                      refusal));
    EXPECT_EQ(refusal, "Easting: \"450000,5\" is not a number (\".\" is the decimal separator)");
    // A field that takes no number says nothing of the decimal separator.
    int fields = 0;
    // The same comma in a hemisphere field gets no hint, because that field never holds a number.
    EXPECT_FALSE(ReadDelimitedRecord("Q8;48;10;5;1,5;2;0;0;E", ";", "nDMSHdmsh",
                                     ComputeFieldRanges("nDMSHdmsh", false), op, fields, refusal));
    EXPECT_EQ(refusal, "Latitude hemisphere: \"1,5\" is not N or S");

    // Card places each text at its 1-based column. The easting "6123x5.6" at columns 47-55 shows
    // that P1/90 fields are refused by the same number rules as the other formats.
    const std::string main = Card({{1, "SLINE1"}, {20, "  1234"}, {26, "5230"}, {30, "15.25N"}, {36, "00415"},
                                   {41, "30.50E"}, {47, " 6123x5.6"}, {56, "5817654.3"}, {65, "  12.5"}});
    std::string point;
    refusal.clear();
    EXPECT_FALSE(ReadP190MainCard(main, op, point, refusal));
    EXPECT_EQ(refusal, "Easting: \"6123x5.6\" is not a number");
    // The elevation "1o" ends in the letter o, not the digit zero.
    const std::string receivers = Card({{1, "R"}, {2, "  12"}, {6, " 612400.0"}, {15, "5817700.0"}, {24, "  1o"}});
    refusal.clear();
    EXPECT_FALSE(ReadP190ReceiverGroup(receivers, 0, point, op, refusal));
    EXPECT_EQ(refusal, "Elevation: \"1o\" is not a number");
    // An SPS northing of ten blanks is refused as required, unlike a blank elevation, which means
    // no elevation.
    const std::string sps = Card({{1, "S"}, {2, "LINE0001"}, {47, " 612345.6"}, {56, "          "}, {66, "  12.5"}});
    refusal.clear();
    EXPECT_FALSE(ReadSPSRecord(sps, true, op, refusal));
    EXPECT_EQ(refusal, "Northing: a number is required");
}

// A card that ends inside a field is refused naming that field as cut, never read from what is
// left of it ("  8" of "  80.0"); an elevation past the end of the card is no elevation.
TEST(CoordinateFormats, CardsCutInsideAFieldAreRefusedNamingTheField)
{
    const std::string main = Card({{1, "SLINE1"}, {20, "  1234"}, {26, "5230"}, {30, "15.25N"}, {36, "00415"},
                                   {41, "30.50E"}, {47, " 492500.0"}, {56, "6195046.7"}, {65, "  80.0"}});
    struct Case {
        int length;
        const char *field; // empty: read whole
        int first, last;
    };
    const Case mainCases[] = {
        {22, "Name", 1, 25},          {26, "Latitude degrees", 26, 27}, {28, "Latitude minutes", 28, 29},
        {33, "Latitude seconds", 30, 34}, {34, "Latitude hemisphere", 35, 35}, {37, "Longitude degrees", 36, 38},
        {39, "Longitude minutes", 39, 40}, {44, "Longitude seconds", 41, 45}, {45, "Longitude hemisphere", 46, 46},
        {46, "Easting", 47, 55},      {52, "Easting", 47, 55},          {55, "Northing", 56, 64},
        {60, "Northing", 56, 64},     {65, "Elevation", 65, 70},        {67, "Elevation", 65, 70},
        {69, "Elevation", 65, 70},    {64, "", 0, 0},                   {70, "", 0, 0},
    };
    for (const Case &c : mainCases) {
        SCOPED_TRACE(c.length);
        ImportOperation op;
        std::string point, refusal;
        const bool read = ReadP190MainCard(main.substr(0, static_cast<std::size_t>(c.length)), op, point, refusal);
        // An empty field name marks a length at which the card must read whole, with an elevation
        // only when the card reaches column 65.
        if (*c.field == '\0') {
            EXPECT_TRUE(read) << refusal;
            EXPECT_EQ(op.northing, 6195046.7);
            EXPECT_EQ(op.no_elevation, c.length < 65);
            EXPECT_EQ(op.elevation, c.length < 65 ? 0.0 : 80.0);
            continue;
        }
        EXPECT_FALSE(read);
        EXPECT_EQ(refusal, std::string(c.field) + ": the field is cut (columns " + std::to_string(c.first) + "-" +
                               std::to_string(c.last) + ", the card ends at column " + std::to_string(c.length) +
                               ")");
    }

    // Receiver group 2 (columns 28-53) and an SPS record.
    const std::string receivers = Card({{1, "R"}, {2, "  12"}, {6, " 612400.0"}, {15, "5817700.0"}, {24, "  10"},
                                        {28, "  13"}, {32, " 612500.0"}, {41, "5817800.0"}, {50, "  11"}});
    // Group index 1 covers receiver number 28-31, easting 32-40, northing 41-49 and elevation
    // 50-53. Length 49 ends exactly after the northing and reads whole with no elevation.
    const Case receiverCases[] = {{30, "Receiver number", 28, 31}, {36, "Easting", 32, 40}, {45, "Northing", 41, 49},
                                  {52, "Elevation", 50, 53},     {49, "", 0, 0},            {53, "", 0, 0}};
    for (const Case &c : receiverCases) {
        SCOPED_TRACE(c.length);
        ImportOperation op;
        std::string refusal;
        // The point text "7" only goes into the built name; this test looks at the values and the
        // cut message.
        const bool read = ReadP190ReceiverGroup(receivers.substr(0, static_cast<std::size_t>(c.length)), 1, "7", op,
                                                refusal);
        if (*c.field == '\0') {
            EXPECT_TRUE(read) << refusal;
            EXPECT_EQ(op.easting, 612500.0);
            EXPECT_EQ(op.no_elevation, c.length < 50);
            continue;
        }
        EXPECT_FALSE(read);
        EXPECT_EQ(refusal, std::string(c.field) + ": the field is cut (columns " + std::to_string(c.first) + "-" +
                               std::to_string(c.last) + ", the card ends at column " + std::to_string(c.length) +
                               ")");
    }
    const std::string sps = Card({{1, "S"}, {2, "LINE0001"}, {47, " 612345.6"}, {56, " 5817654.3"}, {66, "  12.5"}});
    // The SPS fields are easting 47-55, northing 56-65 and elevation 66-71. Length 65 ends after
    // the northing and reads, and length 68 ends inside the elevation and is refused.
    const Case spsCases[] = {{50, "Easting", 47, 55}, {60, "Northing", 56, 65}, {68, "Elevation", 66, 71},
                             {65, "", 0, 0}};
    for (const Case &c : spsCases) {
        SCOPED_TRACE(c.length);
        ImportOperation op;
        std::string refusal;
        const bool read = ReadSPSRecord(sps.substr(0, static_cast<std::size_t>(c.length)), true, op, refusal);
        // A length must read exactly when its row names no field; only refused rows compare the
        // message.
        EXPECT_EQ(read, *c.field == '\0') << refusal;
        if (!read) {
            EXPECT_EQ(refusal, std::string(c.field) + ": the field is cut (columns " + std::to_string(c.first) +
                                   "-" + std::to_string(c.last) + ", the card ends at column " +
                                   std::to_string(c.length) + ")");
        }
    }
}

// A blank elevation or water depth is no elevation and the card is taken; text is still refused.
TEST(CoordinateFormats, ABlankCardElevationIsNoElevation)
{
    const std::string main = Card({{1, "SLINE1"}, {20, "  1234"}, {26, "5230"}, {30, "15.25N"}, {36, "00415"},
                                   {41, "30.50E"}, {47, " 492500.0"}, {56, "6195046.7"}, {71, "DAY 1"}});
    ImportOperation op;
    // The preset 5.0 shows that a blank elevation resets the value to 0 as well as setting
    // no_elevation, so no earlier card's value is left behind.
    op.elevation = 5.0;
    std::string point, refusal;
    ASSERT_TRUE(ReadP190MainCard(main, op, point, refusal)) << refusal;
    EXPECT_TRUE(op.no_elevation);
    EXPECT_EQ(op.elevation, 0.0);
    // The next card with an elevation has one.
    ASSERT_TRUE(ReadP190MainCard(Card({{1, "SLINE1"}, {20, "  1235"}, {26, "5230"}, {30, "15.25N"}, {36, "00415"},
                                       {41, "30.50E"}, {47, " 492500.0"}, {56, "6195046.7"}, {65, "   0.0"}}),
                                 op, point, refusal))
        << refusal;
    // no_elevation is set on each card from that card alone, so an elevation of 0.0 clears it
    // again.
    EXPECT_FALSE(op.no_elevation);

    const std::string receivers = Card({{1, "R"}, {2, "  12"}, {6, " 612400.0"}, {15, "5817700.0"}});
    ASSERT_TRUE(ReadP190ReceiverGroup(receivers, 0, point, op, refusal)) << refusal;
    EXPECT_TRUE(op.no_elevation);
    ASSERT_TRUE(ReadSPSRecord(Card({{1, "S"}, {2, "LINE0001"}, {47, " 612345.6"}, {56, " 5817654.3"}}), true, op,
                              refusal))
        << refusal;
    EXPECT_TRUE(op.no_elevation);

    std::string withText = main;
    // Offset 64 with length 6 is the 0-based form of elevation columns 65-70, so the text lands in
    // the elevation field.
    withText.replace(64, 6, "  8x.0");
    EXPECT_FALSE(ReadP190MainCard(withText, op, point, refusal));
    EXPECT_EQ(refusal, "Elevation: \"8x.0\" is not a number");

    // Written as a delimited line, the elevation is an empty field.
    op.no_elevation = true;
    std::string line;
    DelimitedLineFormat format;
    // Only the name and elevation are written. The expected "P," shows that the default format
    // uses a comma and that the no_elevation flag set above leaves the elevation field empty.
    format.fields.name = format.fields.elevation = true;
    op.name = "P";
    AppendDelimitedLine(line, op, format);
    EXPECT_EQ(line, "P,\r\n");
}

TEST(CoordinateFormats, P190MainAndReceiverCards)
{
    const std::string main = Card({{1, "SLINE1"}, {20, "  1234"}, {26, "5230"}, {30, "15.25N"},
                                   {36, "00415"}, {41, "30.50E"}, {47, " 612345.6"}, {56, "5817654.3"},
                                   {65, "  12.5"}, {71, "DAY 1"}});
    ASSERT_TRUE(IsP190MainCard(main));
    ImportOperation op;
    std::string point, refusal;
    ASSERT_TRUE(ReadP190MainCard(main, op, point, refusal)) << refusal;
    // The name is columns 1-25 as they stand: "SLINE1" (columns 1-6), the blank columns 7-19 and "
    // 1234" (columns 20-25) give 6 + 15 + 4 characters.
    EXPECT_EQ(op.name, "SLINE1" + std::string(15, ' ') + "1234");
    EXPECT_EQ(point, "1234");
    // Columns 26-35 "5230" and "15.25N" read as 52 degrees, 30 minutes, 15.25 seconds north.
    EXPECT_NEAR(Latitude(op), 52 + 30 / 60.0 + 15.25 / 3600, 1e-12);
    EXPECT_NEAR(Longitude(op), 4 + 15 / 60.0 + 30.5 / 3600, 1e-12);
    EXPECT_EQ(op.easting, 612345.6);
    EXPECT_EQ(op.northing, 5817654.3);
    EXPECT_EQ(op.elevation, 12.5);

    const std::string receivers = Card({{1, "R"}, {2, "  12"}, {6, " 612400.0"}, {15, "5817700.0"},
                                        {24, "  10"}, {28, "  13"}, {32, " 612425.0"}, {41, "5817725.0"},
                                        {50, "  11"}, {80, "1"}});
    ASSERT_TRUE(IsP190ReceiverCard(receivers));
    ASSERT_TRUE(ReadP190ReceiverGroup(receivers, 0, point, op, refusal)) << refusal;
    // A receiver's name is built as "SP  ", the point text, " R" and the receiver number without
    // its leading blanks.
    EXPECT_EQ(op.name, "SP  1234 R12");
    EXPECT_EQ(op.easting, 612400.0);
    EXPECT_EQ(op.northing, 5817700.0);
    EXPECT_EQ(op.elevation, 10.0);
    ASSERT_TRUE(ReadP190ReceiverGroup(receivers, 1, point, op, refusal)) << refusal;
    EXPECT_EQ(op.name, "SP  1234 R13");
    // A third group made only of blanks is not read, yet the refusal stays empty, because a blank
    // group is no point rather than an error.
    EXPECT_FALSE(ReadP190ReceiverGroup(receivers, 2, point, op, refusal)); // blanks in columns 54-57
    EXPECT_TRUE(refusal.empty());

    std::string out;
    P190ReceiverValues converted;
    // Converted values are written with one decimal in their 9-column fields: 700000.04 becomes
    // "700000.0" and 5800000.06 becomes "5800000.1". Receiver numbers, elevations and column 80
    // are copied from the input card.
    converted[0] = std::array<double, 2>{700000.04, 5800000.06};
    converted[1] = std::array<double, 2>{1.0, 2.0};
    AppendP190ReceiverCard(out, receivers, converted);
    // 80 columns plus CR LF.
    ASSERT_EQ(out.size(), 82u);
    EXPECT_EQ(out.substr(0, 27), "R  12 700000.05800000.1  10");
    EXPECT_EQ(out.substr(27, 26), "  13      1.0      2.0  11");
    EXPECT_EQ(out.substr(53, 26), std::string(26, ' '));
    EXPECT_EQ(out.substr(79), "1\r\n");

    // A group without values (refused) is blank in its own place; the next keeps its receiver.
    converted[0].reset();
    out.clear();
    AppendP190ReceiverCard(out, receivers, converted);
    EXPECT_EQ(out.substr(1, 26), std::string(26, ' '));
    EXPECT_EQ(out.substr(27, 26), "  13      1.0      2.0  11");
}

// A blank receiver group holds no point and ends nothing: the groups after it are read, as the
// card writer leaves a refused group blank in its place and keeps the next. A group with values
// but no receiver number is refused, not taken for a blank one.
TEST(CoordinateFormats, ABlankReceiverGroupEndsNothing)
{
    // Each group is 26 columns: receiver number (4), easting (9), northing (9) and elevation (4).
    const std::string group1 = "  12 450100.05800100.0  10", group3 = "  14 450200.05800200.0   9";
    const std::string blank(26, ' ');
    const std::string noNumber = "     450150.05800150.0  10";
    const std::string missing = "Receiver number: the field is blank in a group that holds values";
    struct Case {
        const char *what;
        std::string card;
        std::array<std::string, 3> read; // the name read, "" for a blank group, or the refusal
    };
    const Case cases[] = {
        {"middle group blank", "R" + group1 + blank + group3 + "1", {"SP  7 R12", "", "SP  7 R14"}},
        {"first group blank", "R" + blank + group1 + blank + " ", {"", "SP  7 R12", ""}},
        {"card ends after the first group", "R" + group1, {"SP  7 R12", "", ""}},
        {"values without a receiver number", "R" + group1 + noNumber + group3, {"SP  7 R12", missing, "SP  7 R14"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (int g = 0; g < 3; ++g) {
            ImportOperation op;
            std::string refusal;
            const bool read = ReadP190ReceiverGroup(c.card, g, "7", op, refusal);
            const std::string &expected = c.read[static_cast<std::size_t>(g)];
            // An expected text starting with "SP" is a name that must be read; anything else is
            // the expected refusal, where "" means a blank or absent group.
            if (expected.rfind("SP", 0) == 0) {
                EXPECT_TRUE(read) << g << ": " << refusal;
                EXPECT_EQ(op.name, expected) << g;
            } else {
                EXPECT_FALSE(read) << g;
                EXPECT_EQ(refusal, expected) << g;
            }
        }
    }

    // The writer's card with its middle group refused reads back with the other two receivers.
    P190ReceiverValues converted;
    converted[0] = std::array<double, 2>{450008.4, 5799889.8};
    converted[2] = std::array<double, 2>{450108.4, 5799989.8};
    std::string out;
    // The middle group's easting holds the letter O, and converted[1] is left empty as for a
    // refused group, so the writer blanks that group and keeps the third one in place.
    AppendP190ReceiverCard(out, "R" + group1 + "  13 45O200.05800200.0  11" + group3 + "1", converted);
    // The line end is removed so the reader sees the card as a file reader would hand it over.
    const std::string written = out.substr(0, out.size() - CoordinateLineEnd.size());
    ImportOperation op;
    std::string refusal;
    ASSERT_TRUE(ReadP190ReceiverGroup(written, 0, "7", op, refusal)) << refusal;
    EXPECT_EQ(op.easting, 450008.4);
    EXPECT_FALSE(ReadP190ReceiverGroup(written, 1, "7", op, refusal));
    EXPECT_EQ(refusal, "");
    ASSERT_TRUE(ReadP190ReceiverGroup(written, 2, "7", op, refusal)) << refusal;
    EXPECT_EQ(op.name, "SP  7 R14");
    EXPECT_EQ(op.easting, 450108.4);
    EXPECT_EQ(op.northing, 5799989.8);
    EXPECT_EQ(op.elevation, 9.0);
}

TEST(CoordinateFormats, P190MainCardIsWrittenWithTheConvertedValuesInItsColumns)
{
    const std::string main = Card({{1, "SLINE1"}, {20, "  1234"}, {65, "  12.5"}, {71, "DAY 1"}});
    ImportOperation op;
    op.lat_deg = 52;
    op.lat_min = 59;
    // 59.996 seconds rounds to 60.00 at two decimals and carries into 53 degrees 00 minutes 00.00
    // seconds, as the expected text shows.
    op.lat_sec = 59.996; // rounds up to the next degree
    op.lat_hem = 'N';
    op.lon_deg = 4;
    op.lon_min = 5;
    op.lon_sec = 6.5;
    op.lon_hem = 'W';
    op.easting = 612345.64;
    op.northing = 5817654.36;
    std::string out;
    AppendP190MainCard(out, main, op);
    // Only columns 26-64 are rewritten. The easting 612345.64 becomes " 612345.6" and the northing
    // 5817654.36 becomes "5817654.4"; columns 1-25 and 65 onward are copied from the input card.
    EXPECT_EQ(out, main.substr(0, 25) + "530000.00N0040506.50W 612345.65817654.4" + main.substr(64) + "\r\n");
}

TEST(CoordinateFormats, SPSLayoutAndColumns)
{
    // Only an H00 version record naming "SPS001" switches layouts; a later version text and other
    // header types do not.
    EXPECT_FALSE(SwitchesToOlderSPSLayout("H00 SPS format version num.     SPS V2.1 revised Jan, 2006"));
    EXPECT_TRUE(SwitchesToOlderSPSLayout("H00 SPS format version num.     SPS001"));
    EXPECT_FALSE(SwitchesToOlderSPSLayout("H01 Description of survey area"));

    const std::string record = Card({{1, "S"}, {2, "LINE0001"}, {12, "  101.0"}, {24, "1A"}, {27, "XY"},
                                     {47, " 612345.6"}, {56, " 5817654.3"}, {66, "  12.5"}, {72, "123456789"}});
    ASSERT_TRUE(IsSPSDataRecord(record));
    ImportOperation op;
    std::string refusal;
    // With true the name ends at "1A"; with false it reaches on through the "XY" at column 27.
    ASSERT_TRUE(ReadSPSRecord(record, true, op, refusal)) << refusal;
    EXPECT_EQ(op.name, "SLINE0001    101.0     1A");
    ASSERT_TRUE(ReadSPSRecord(record, false, op, refusal)) << refusal;
    EXPECT_EQ(op.name, "SLINE0001    101.0     1A XY");
    EXPECT_EQ(op.easting, 612345.6);
    EXPECT_EQ(op.northing, 5817654.3);
    EXPECT_EQ(op.elevation, 12.5);

    op.easting = 1.25;
    op.northing = -2.5;
    std::string out;
    AppendSPSRecord(out, record, op);
    // The easting is written in 9 columns (1.25 as "1.2") and the northing in 10 columns ("-2.5");
    // columns 1-46 and 66 onward are copied from the record.
    EXPECT_EQ(out, record.substr(0, 46) + "      1.2      -2.5" + record.substr(65) + "\r\n");
}

TEST(CoordinateFormats, HeaderLinesAreEightyColumns)
{
    const std::string crs = "EPSG:32631 WGS 84 / UTM zone 31N by EPSG:1311 ED50 to WGS 84 (18) forward";
    std::string out;
    AppendHeaderLines(out, "H2600", crs);
    // Each header line is padded with blanks to 80 columns before CR LF: the first text is 50
    // characters, so 30 blanks follow.
    EXPECT_EQ(out, "H2600 WARNING: File converted using ZELQ Kelvarin." + std::string(30, ' ') + "\r\n" +
                       "H2600 WARNING: Coordinates may not be in the CRS given in the header." +
                       std::string(11, ' ') + "\r\n" + "H2600 " + crs + " \r\n");
    // SPS's tag is padded to the same columns; a name beyond ASCII counts its characters.
    out.clear();
    // The tag "H26" is padded to "H26   ", so the text starts at column 7 as after "H2600 ", and
    // each accented letter counts as one column when padding.
    AppendHeaderLines(out, "H26", "user:33001 R\u00e9seau g\u00e9od\u00e9sique local, no transformation");
    const std::vector<std::string> lines = SplitText(out, '\n', false);
    // Three lines each ending in "\n" split into four pieces, the last one empty, and each line
    // keeps its '\r'.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].substr(0, 6), "H26   ");
    EXPECT_EQ(lines[2], "H26   user:33001 R\u00e9seau g\u00e9od\u00e9sique local, no transformation" +
                            std::string(21, ' ') + "\r");
}

// The CRS line of a converted card file: the codes always whole, the names cut to the 74 columns
// the header text has, the longer one first, each cut marked.
TEST(CoordinateFormats, TheCRSLineNamesTheCodesAndCutsOnlyTheNames)
{
    struct Case {
        int crs;
        const char *crsName;
        int op;
        const char *opName;
        bool reversed;
        const char *text;
    };
    const Case cases[] = {
        {32631, "WGS 84 / UTM zone 31N", 1311, "ED50 to WGS 84 (18)", false,
         "EPSG:32631 WGS 84 / UTM zone 31N by EPSG:1311 ED50 to WGS 84 (18) forward"},
        {23031, "ED50 / UTM zone 31N", 1311, "ED50 to WGS 84 (18)", true,
         "EPSG:23031 ED50 / UTM zone 31N by EPSG:1311 ED50 to WGS 84 (18) reverse"},
        {23032, "ED50 / UTM zone 32N", 0, "", false, "EPSG:23032 ED50 / UTM zone 32N, no transformation"},
        // A short name is kept whole and the other one cut; two long names keep half the room each.
        {4326, "WGS 84", 33005, "My own polynomial from the old site grid to WGS 84, refit 2026", true,
         "EPSG:4326 WGS 84 by user:33005 My own polynomial from the old sit~ reverse"},
        {33001, "Site grid of the north quay, second issue, after the 2026 resurvey", 1133, "ED50 to WGS 84 (1)",
         false, "user:33001 Site grid of the north~ by EPSG:1133 ED50 to WGS 84 (1) forward"},
        {2227, "NAD83 / California zone 3 (ftUS)", 1515, "NAD83 to NAD83(HARN) (1) through the long way round", false,
         "EPSG:2227 NAD83 / California z~ by EPSG:1515 NAD83 to NAD83(HARN)~ forward"},
        {33001, "Site grid of the north quay, second issue, after the 2026 resurvey", 33005,
         "My own polynomial from the old site grid to WGS 84, refit 2026", false,
         "user:33001 Site grid of the no~ by user:33005 My own polynomial f~ forward"},
        {33001, "Site grid of the north quay", 0, "", false, "user:33001 Site grid of the north quay, no transformation"},
    };
    for (const Case &c : cases) {
        const std::string text = ConvertedCRSText(c.crs, c.crsName, c.op, c.opName, c.reversed);
        EXPECT_EQ(text, c.text);
        EXPECT_LE(text.size(), 74u) << text;
    }
    // Characters, not bytes, count, and a cut never splits one.
    std::string accents;
    for (int i = 0; i < 60; ++i)
        accents += "\u00e9";
    // The fixed parts take 52 characters, leaving 22 for the name: 21 accented letters (42 bytes)
    // and '~', so the cut falls between characters.
    EXPECT_EQ(ConvertedCRSText(32631, accents, 1311, "ED50 to WGS 84 (18)", false),
              "EPSG:32631 " + accents.substr(0, 42) + "~ by EPSG:1311 ED50 to WGS 84 (18) forward");
}

// The rows pin the edges: H0100 and H2699 are P1/90 headers while H0000 and H2700 are not. In this
// table a digit in column 4 keeps a record out of SPS headers, a lowercase h or a letter in column
// 2 is neither, and the empty record is neither.
TEST(CoordinateFormats, HeaderRecordsTellTheCardFormatsApart)
{
    struct Case {
        const char *record;
        bool p190, sps;
    };
    const Case cases[] = {
        {"H0100SURVEY AREA", true, false},     {"H1400GEODETIC DATUM", true, false},
        {"H2600 comment", true, false},        {"H2699", true, false},
        {"H2700 not a P1/90 type", false, false}, {"H0000", false, false},
        {"H00 SPS format version num.", false, true}, {"H26 comment", false, true},
        {"H26", false, true},                  {"H13aGeodetic datum", false, true},
        {"H400 Type 1, model", false, false},  {"H2", false, false},
        {"S0100", false, false},               {"h0100", false, false},
        {"HX00", false, false},                {"", false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(IsP190HeaderCard(c.record), c.p190) << c.record;
        EXPECT_EQ(IsSPSHeaderRecord(c.record), c.sps) << c.record;
    }
}

TEST(CoordinateFormats, DelimitedLines)
{
    ImportOperation op;
    op.name = "PT 1";
    // -33.5 degrees converted from radians gives 33 degrees 30 minutes 0 seconds with hemisphere
    // S.
    RadiansToDMSParts(-33.5 * 3.14159265358979323846 / 180, 0, op.lat_deg, op.lat_min, op.lat_sec, op.lat_hem);
    op.lon_deg = 151;
    op.lon_min = 12;
    op.lon_sec = 59.99999;
    op.lon_hem = 'E';
    op.height = 12.3456;
    op.easting = 500000;
    op.northing = 1e7;
    op.elevation = 10;
    op.X = -1;
    op.Y = 2;
    op.Z = 3.0006;
    op.epoch = 2010.125;

    struct Case {
        DelimitedOutputFields fields;
        char delimiter;
        bool dmsh;
        int ndp;
        std::string line;
    };
    // The seven flags go in this order: name, latitude and longitude, height, easting and
    // northing, elevation, X Y Z, and epoch, as the rows' outputs show.
    const DelimitedOutputFields all{true, true, true, true, true, true, true};
    // In DMS output the seconds have four decimals, so 59.99999 carries to 151 13 00.0000. Height
    // and grid values get three decimals and the epoch two. With a blank delimiter the name's
    // blank becomes '_', and ndp sets the decimals of the decimal degrees: 0 gives "-34", 3 gives
    // "-33.500".
    const Case cases[] = {
        {all, ',', true, 8,
         "PT 1,33,30,00.0000,S,151,13,00.0000,E,12.346,500000.000,10000000.000,10.000,-1.000,2.000,3.001,2010.12"},
        {{true, true, false, false, false, false, false}, ' ', false, 0, "PT_1 -34 151"},
        {{true, true, false, false, false, false, false}, '\t', false, 3, "PT 1\t-33.500\t151.217"},
        {{false, false, false, false, true, false, true}, ',', true, 8, "10.000,2010.12"},
        {{false, false, false, false, false, true, false}, ',', true, 8, "-1.000,2.000,3.001"},
    };
    for (const Case &c : cases) {
        std::string out;
        AppendDelimitedLine(out, op, DelimitedLineFormat{c.fields, c.delimiter, c.dmsh, c.ndp});
        EXPECT_EQ(out, c.line + "\r\n");
    }

    op.name = "";
    std::string out;
    AppendDelimitedLine(out, op, DelimitedLineFormat{{true, false, true}, ',', true, 8});
    EXPECT_EQ(out, ",12.346\r\n"); // an empty name still counts as written
    // The name is written as it stands, with no formatting applied to "%s" or "%n".
    op.name = "100%s %n";
    out.clear();
    AppendDelimitedLine(out, op, DelimitedLineFormat{{true}, ',', true, 8});
    EXPECT_EQ(out, "100%s %n\r\n");
}

// A line written with a height, elevation or epoch that the point does not have (empty fields, two
// delimiters in a row, a delimiter at the end) reads back with the format it was written in, for
// every output delimiter: the same values, and the absent ones absent.
TEST(CoordinateFormats, ALineWrittenWithEmptyFieldsReadsBackWithItsFormat)
{
    const DelimitedOutputFields all{true, true, true, true, true, true, true};
    // The letters match the written order of the fields with decimal degrees (dmsh is false), so
    // the line can be read back with this format.
    const std::string format = "nDdzENvXYZe";
    const FieldRanges ranges = ComputeFieldRanges(format, false);
    struct Absent {
        bool height, elevation, epoch;
    } const absents[] = {{true, false, false}, {false, true, false}, {false, false, true}, {true, true, true},
                         {false, false, false}};
    for (const char delimiter : {' ', ',', '\t'}) {
        for (const Absent &a : absents) {
            ImportOperation written;
            written.name = "PT1";
            written.lat_deg = 33.5;
            written.lat_hem = 'S';
            written.lon_deg = 151.25;
            written.lon_hem = 'E';
            written.height = 12.345;
            written.easting = 334567.891;
            written.northing = 6291234.5;
            written.elevation = 80.25;
            written.X = -4646000.123;
            written.Y = 2553000.5;
            written.Z = -3500000.0;
            written.epoch = 2010.5;
            written.no_height = a.height;
            written.no_elevation = a.elevation;
            written.no_epoch = a.epoch;
            std::string line;
            AppendDelimitedLine(line, written, DelimitedLineFormat{all, delimiter, false, 8});
            // Dropping the line end leaves what a line reader would return.
            line.resize(line.size() - CoordinateLineEnd.size());
            SCOPED_TRACE("\"" + line + "\"");

            ImportOperation read;
            int fields = 0;
            std::string refusal;
            // With ' ' as the delimiter an absent field shows as two blanks in a row or a trailing
            // blank, so the reader must still count the empty fields to match the eleven letters.
            ASSERT_TRUE(ReadDelimitedRecord(line, std::string(1, delimiter), format, ranges, read, fields, refusal))
                << fields << " fields; " << refusal;
            EXPECT_EQ(read.name, "PT1");
            EXPECT_DOUBLE_EQ(Latitude(read), -33.5);
            EXPECT_DOUBLE_EQ(Longitude(read), 151.25);
            EXPECT_EQ(read.no_height, a.height);
            EXPECT_EQ(read.no_elevation, a.elevation);
            EXPECT_EQ(read.no_epoch, a.epoch);
            // Values are checked only when present; an absent field only sets its no_ flag.
            if (!a.height)
                EXPECT_DOUBLE_EQ(read.height, 12.345);
            if (!a.elevation)
                EXPECT_DOUBLE_EQ(read.elevation, 80.25);
            if (!a.epoch)
                EXPECT_DOUBLE_EQ(read.epoch, 2010.5);
            EXPECT_DOUBLE_EQ(read.easting, 334567.891);
            EXPECT_DOUBLE_EQ(read.northing, 6291234.5);
            EXPECT_DOUBLE_EQ(read.X, -4646000.123);
            EXPECT_DOUBLE_EQ(read.Z, -3500000.0);
        }
    }
    // A position field left empty is still refused: the point has no position to read.
    ImportOperation op;
    int fields = 0;
    std::string refusal;
    // Two blanks make the latitude field empty, and a position cannot be absent, so it is refused
    // as required.
    EXPECT_FALSE(ReadDelimitedRecord("PT1  151.25 12.3", " ", "nDdz", ComputeFieldRanges("nDdz", false), op, fields,
                                     refusal));
    EXPECT_EQ(refusal, "Latitude degrees: a number is required");
}

TEST(CoordinateFileReader, ReadsWholeLinesOfAnyLengthAndALastLineWithoutLineEnd)
{
    TestSupport::TempDir dir;
    const std::string path = (dir / "in.txt").string();
    const std::string longLine(70000, 'x');
    // The lines end in CR LF, LF, LF and nothing, and the 70000-character line shows that a line
    // is read whole whatever its length.
    StationTest::WriteBytes(path, "a\r\n" + longLine + "\n\nlast");
    CoordinateFileReader reader;
    ASSERT_TRUE(reader.Open(path));
    std::vector<std::string> lines;
    for (std::string line; reader.ReadLine(line);)
        lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"a", longLine, "", "last"}));
    // After the last line the reader stands at the end of the file, and Rewind starts the reading
    // again from the first line.
    EXPECT_EQ(reader.Position(), reader.Size());
    ASSERT_TRUE(reader.Rewind());
    std::string first;
    ASSERT_TRUE(reader.ReadLine(first));
    EXPECT_EQ(first, "a");

    CoordinateFileReader missing;
    // Open reports failure for a file that does not exist.
    EXPECT_FALSE(missing.Open((dir / "missing.txt").string()));
}

TEST(CoordinateFileReader, CardsAreEightyColumnsWithOrWithoutLineEnds)
{
    TestSupport::TempDir dir;
    const std::string path = (dir / "cards.p190").string();
    const std::string a(80, 'a'), b(80, 'b'), c(80, 'c');
    // Two cards without a line end between them, one with CR LF, a short card, a last full card.
    StationTest::WriteBytes(path, a + b + "\r\n" + "short\n" + c);
    CoordinateFileReader reader;
    ASSERT_TRUE(reader.Open(path));
    std::vector<std::string> cards;
    for (std::string card; reader.ReadCard(card);)
        cards.push_back(card);
    EXPECT_EQ(cards, (std::vector<std::string>{a, b, "short", c}));
}

} // namespace
