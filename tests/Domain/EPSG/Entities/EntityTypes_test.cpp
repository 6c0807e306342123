// Name tables of the EPSG enumerations, entity records and the revision-date texts.
#include "Domain/EPSG/Entities/EntityRecords.h"
#include "Domain/EPSG/Entities/EntityTypes.h"

#include <cmath>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace Domain::EPSG;

namespace {

// A date that TryEncodeDate rejects fails the current test and returns 0.0.
DateTime Date(int year, int month, int day) {
    DateTime value = 0.0;
    EXPECT_TRUE(TryEncodeDate(year, month, day, value));
    return value;
}

} // namespace

// Type numbers 0 to 16 index two separate tables, one of display names and one of short names. Any
// number outside that range gives the empty string.
TEST(EntityTypeNames, DisplayAndShortNamesByNumber) {
    EXPECT_EQ(GetEntityTypeName(0), "Area");
    EXPECT_EQ(GetEntityTypeName(etCoordRefSys), "Coordinate Reference System");
    EXPECT_EQ(GetEntityTypeName(10), "DatumEnsembleMember");
    EXPECT_EQ(GetEntityTypeName(16), "Usage");
    EXPECT_EQ(GetEntityShortName(7), "CRS");
    EXPECT_EQ(GetEntityShortName(13), "PM");
    EXPECT_EQ(GetEntityShortName(15), "UOM");
    for (int outside : {-1, 17, 1000}) {
        EXPECT_EQ(GetEntityTypeName(outside), "") << outside;
        EXPECT_EQ(GetEntityShortName(outside), "") << outside;
    }
}

// A text must match a table entry as a whole, ignoring letter case. Blanks count exactly, so a
// leading, trailing or doubled blank gives -1. So do the empty text and a name from another table.
TEST(EntityTypeNames, TextToNumberIgnoresCaseButNotBlanks) {
    struct Case {
        int (*lookup)(std::string_view);
        const char *text;
        int expected;
    };
    const Case cases[] = {
        {GetCRSKindIndex, "derived", 8},
        {GetCRSKindIndex, "Geographic 2d", 3},
        {GetCRSKindIndex, "GEOGRAPHIC 2D", 3},
        {GetCRSKindIndex, "geographic 3D", 4},
        {GetCRSKindIndex, "projected", 6},
        {GetCRSKindIndex, "ellipsoidal", -1}, // a CS type, not a CRS kind
        {GetCSTypeIndex, "Gravity-Related", 5},
        {GetCSTypeIndex, "projected", 2},
        {GetCSTypeIndex, "cartesian ", -1},
        {GetCSTypeIndex, " cartesian", -1},
        {GetCSTypeIndex, "oblique  cartesian", -1},
        {GetCSTypeIndex, "affine", 11},
        {GetOperationTypeIndex, "", -1},
        {GetOperationTypeIndex, "Concatenated Operation", 2},
        {GetDatumTypeIndex, "vertical", 1},
        {GetDatumTypeIndex, "dynamic geodetic", 4},
        {GetUOMTypeIndex, "TIME", 3},
        {GetUOMTypeIndex, "vertical", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.lookup(c.text), c.expected);
    }
}

TEST(EntityTypeNames, NumberToTextGivesTableCase) {
    // A number gives the table's own spelling: "Geographic 2d" maps to 3, which gives back
    // "geographic 2D". One past the last entry, or -1, gives "".
    EXPECT_EQ(GetCRSKindName(GetCRSKindIndex("Geographic 2d")), "geographic 2D");
    EXPECT_EQ(GetCRSKindName(8), "derived");
    EXPECT_EQ(GetCRSKindName(9), "");
    EXPECT_EQ(GetCRSKindName(-1), "");
    EXPECT_EQ(GetOperationTypeName(2), "concatenated operation");
    EXPECT_EQ(GetOperationTypeName(3), "");
    EXPECT_EQ(GetCSTypeName(0), "cartesian");
    EXPECT_EQ(GetDatumTypeName(4), "dynamic geodetic");
    EXPECT_EQ(GetUOMTypeName(4), "other");
    EXPECT_EQ(GetUOMTypeName(5), "");
}

TEST(EntityTypeNames, NameListsHoldWholeTablesInOrder) {
    // Each list is a full table in table order, returned by value.
    const std::vector<std::string> kinds = GetCRSKindNames();
    ASSERT_EQ(kinds.size(), 9u);
    EXPECT_EQ(kinds.front(), "compound");
    EXPECT_EQ(kinds.back(), "derived");
    EXPECT_EQ(GetUOMTypeNames(),
              (std::vector<std::string>{"length", "angle", "scale", "time", "other"}));
    EXPECT_EQ(GetCSTypeNames().size(), 12u);
    EXPECT_EQ(GetDatumTypeNames().size(), 5u);
    // Each call gives a list of its own.
    std::vector<std::string> first = GetUOMTypeNames();
    first.clear();
    EXPECT_EQ(GetUOMTypeNames().size(), 5u);
}

TEST(EntityTypeNames, SharedLookupsRejectOutOfRange) {
    // The shared helpers take a table and a count. A null table gives "" or -1, and a count of
    // zero gives an empty list.
    EXPECT_EQ(GetNameByIndex(0, nullptr, 3), "");
    EXPECT_EQ(GetIndexByName("x", nullptr, 3), -1);
    EXPECT_TRUE(GetNameList(CRSKindNames, 0).empty());
}

TEST(DateText, ParseReadsYearMonthDayElseFixedPositions) {
    struct Case {
        const char *text;
        int year, month, day;
    };
    // Missing month and day default to 1, so "2019" is 1 January 2019, and the empty text is 1
    // January of year 1. Unpadded fields and other separator characters read the same way.
    const Case cases[] = {
        {"2019-05-07", 2019, 5, 7},
        {"2019", 2019, 1, 1},
        {"", 1, 1, 1},
        {"2019-5-7", 2019, 5, 7}, // unpadded, as the row mappers read it (was 1 January)
        {"2019-12-7", 2019, 12, 7},
        {"1998-11-30", 1998, 11, 30},
        {"2000/02/29", 2000, 2, 29}, // separators are not looked at
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseDateText(c.text), Date(c.year, c.month, c.day));
    }
}

TEST(DateText, ParseRejectsDatesThatDoNotExist) {
    // Each date is impossible: the day is past the month's end, the month is 0, 13 or negative, or
    // the year is 0.
    for (const char *text : {"2019-02-30", "2019-13-01", "2019-04-31", "0000-01-01", "2019-00-10",
                             "2019--1-01"}) {
        SCOPED_TRACE(text);
        // ParseDateText throws std::invalid_argument. TryParseDateText instead returns false and
        // leaves out unchanged.
        EXPECT_THROW(ParseDateText(text), std::invalid_argument);
        DateTime out = 42.0;
        EXPECT_FALSE(TryParseDateText(text, out));
        EXPECT_EQ(out, 42.0);
    }
}

TEST(DateText, FormatPadsYearMonthAndDay) {
    // Year is padded to four digits, month and day to two, so year 33 gives "0033". Any fraction
    // of a day is dropped.
    EXPECT_EQ(FormatDateText(Date(2019, 5, 7)), "2019-05-07");
    EXPECT_EQ(FormatDateText(Date(33, 2, 3)), "0033-02-03");
    EXPECT_EQ(FormatDateText(Date(2019, 5, 7) + 0.75), "2019-05-07"); // time part not shown
    EXPECT_EQ(FormatDateText(ParseDateText("1899-12-30")), "1899-12-30");
    EXPECT_EQ(FormatDateText(ParseDateText("0001-01-01")), "0001-01-01");
    EXPECT_EQ(FormatDateText(ParseDateText("9999-12-31") + 0.5), "9999-12-31");
    // No calendar day: the empty text, never a garbled or undefined one.
    for (const double bad : {std::nan(""), 1e300, -1e300, ParseDateText("9999-12-31") + 1.0,
                             ParseDateText("0001-01-01") - 1.0})
        EXPECT_EQ(FormatDateText(bad), "") << bad;
}

TEST(EntityRecords, NewMetadataIsAUserRecordOfToday) {
    const EntityMetaData metadata;
    EXPECT_EQ(metadata.dataSource, "USER");
    // The revision date is compared as date text, so the time of day cannot make the check fail. A
    // new record is also not deprecated, has status 0 and has empty texts.
    EXPECT_EQ(FormatDateText(metadata.revisionDate), FormatDateText(TodayDate()));
    EXPECT_FALSE(metadata.deprecated);
    EXPECT_EQ(metadata.integrityStatus, 0);
    EXPECT_TRUE(metadata.messages.empty());
    EXPECT_TRUE(metadata.remarks.empty());
    EXPECT_TRUE(metadata.changeId.empty());
}

TEST(EntityRecords, CRSKindAbbreviation) {
    struct Case {
        const char *description;
        const char *label;
    };
    // A description that matches a known kind as a whole, ignoring case, gets its short label.
    // Other texts, including one with a trailing blank or the empty text, come back unchanged.
    const Case cases[] = {
        {"projected", "proj"},   {"Geographic 2D", "2D"}, {"geographic 3D", "3D"},
        {"geocentric", "geoc"},  {"Vertical", "vert"},    {"compound", "comp"},
        {"ENGINEERING", "eng"},  {"image", "image"},      {"Derived", "Derived"},
        {"", ""},                {"projected ", "projected "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.description);
        EntitySummary summary;
        summary.description = c.description;
        EXPECT_EQ(GetCRSKindAbbreviation(summary), c.label);
    }
}

TEST(EntityRecords, IntegrityErrorCopiesCodeNameMessagesAndDepth) {
    // The constructor puts code and name into summary, leaving description empty and deprecated
    // false. It copies the messages and the depth; an empty message list is allowed.
    const IntegrityError error(4326, "WGS 84", {"datum is missing"}, 2);
    EXPECT_EQ(error.summary.code, 4326);
    EXPECT_EQ(error.summary.name, "WGS 84");
    EXPECT_EQ(error.summary.description, "");
    EXPECT_FALSE(error.summary.deprecated);
    EXPECT_EQ(error.messages, std::vector<std::string>{"datum is missing"});
    EXPECT_EQ(error.depth, 2);
    const IntegrityError empty(1, "x", {}, 0);
    EXPECT_TRUE(empty.messages.empty());
}
