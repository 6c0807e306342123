/*
 * Tests the per-entity-type lists of recently used codes kept in an INI file. Each RecentCodes
 * reads and writes one section, named "RECENT_" plus the type's short name. AddCode moves a code
 * to the front, drops only its first earlier copy, and keeps at most 100 codes; RemoveCode drops a
 * code without trimming. Every change is written to the file at once, so a second RecentCodes on
 * the same path sees it. The fixture gives each test a fresh temporary directory, so the file
 * starts out absent.
 */
#include "Domain/EPSG/Entities/RecentCodes.h"

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "App/IniSettings.h"
#include "Domain/EPSG/Entities/EntityTypes.h"
#include "support/TestSupport.h"

using namespace Domain::EPSG;

namespace {

class RecentCodesTest : public ::testing::Test {
protected:
    std::string Path() const { return (dir / "recent_codes.ini").string(); }

    // Stores a list as a hand-edited file could hold it.
    void Store(const std::string &section, const std::vector<int> &codes) {
        // Writes with the same key layout that RecentCodes reads, which lets a test seed lists
        // that AddCode would never produce, such as 150 entries or repeated codes.
        App::IniSettings ini(Path(), 1000);
        ini.WriteIntegerList(section, "Codes", codes);
    }

    TestSupport::TempDir dir;
};

// For example, Range(1, 3) gives {1, 2, 3}.
std::vector<int> Range(int first, int count) {
    std::vector<int> codes;
    for (int i = 0; i < count; ++i)
        codes.push_back(first + i);
    return codes;
}

// The short names are not always the class names, as "CRS" and "PM" show.
TEST_F(RecentCodesTest, SectionNamesComeFromTheShortNames) {
    EXPECT_EQ(RecentCodes(Path(), etCoordRefSys).GetSectionName(), "RECENT_CRS");
    EXPECT_EQ(RecentCodes(Path(), etCoordOp).GetSectionName(), "RECENT_CoordOp");
    EXPECT_EQ(RecentCodes(Path(), etPrimeMeridian).GetSectionName(), "RECENT_PM");
}

TEST_F(RecentCodesTest, FirstCodeIsStoredAtIndexZero) {
    RecentCodes(Path(), etCoordRefSys).AddCode(4326);
    App::IniSettings ini(Path());
    // The list is stored as a Codes_Count key plus Codes_0, Codes_1 and so on, with the newest
    // code at index zero.
    EXPECT_EQ(ini.ReadInteger("RECENT_CRS", "Codes_Count", -1), 1);
    EXPECT_EQ(ini.ReadInteger("RECENT_CRS", "Codes_0", -1), 4326);
}

TEST_F(RecentCodesTest, AddingMovesToTheFrontNewestFirst) {
    RecentCodes recent(Path(), etCoordRefSys);
    for (const int code : {1, 2, 3, 4, 5})
        recent.AddCode(code);
    EXPECT_EQ(recent.GetCodes(), (std::vector<int>{5, 4, 3, 2, 1}));
    // 1 was the oldest entry; it moves to the front and no entry is lost.
    recent.AddCode(1); // fifth moves to the front, same length
    EXPECT_EQ(recent.GetCodes(), (std::vector<int>{1, 5, 4, 3, 2}));
    // The file is written at once: a second store on it sees the list.
    EXPECT_EQ(RecentCodes(Path(), etCoordRefSys).GetCodes(), (std::vector<int>{1, 5, 4, 3, 2}));
}

TEST_F(RecentCodesTest, KeepsAtMostOneHundred) {
    Store("RECENT_CRS", Range(1, 100));
    RecentCodes recent(Path(), etCoordRefSys);
    recent.AddCode(999);
    const std::vector<int> codes = recent.GetCodes();
    ASSERT_EQ(codes.size(), 100u);
    EXPECT_EQ(codes.front(), 999);
    // Starting from 1 to 100, adding 999 gives 999, 1 … 99, so 100 drops off the end.
    EXPECT_EQ(codes.back(), 99); // the oldest (100) is gone

    // A hand-edited list of more than 100 is cut by the next AddCode only.
    Store("RECENT_Datum", Range(1, 150));
    RecentCodes datums(Path(), etDatum);
    datums.RemoveCode(7);
    // RemoveCode does not trim the list: 150 minus one leaves 149.
    EXPECT_EQ(datums.GetCodes().size(), 149u);
    datums.AddCode(5000);
    // AddCode trims the list to 100 after putting the new code at the front.
    EXPECT_EQ(datums.GetCodes().size(), 100u);
    EXPECT_EQ(datums.GetCodes().front(), 5000);
}

TEST_F(RecentCodesTest, OnlyTheFirstEqualEntryGoes) {
    Store("RECENT_CRS", {1, 2, 3, 2, 4});
    RecentCodes recent(Path(), etCoordRefSys);
    recent.AddCode(2);
    // Only the first 2 (at index 1) moves to the front; the later 2 stays where it is.
    EXPECT_EQ(recent.GetCodes(), (std::vector<int>{2, 1, 3, 2, 4}));
    recent.RemoveCode(2);
    EXPECT_EQ(recent.GetCodes(), (std::vector<int>{1, 3, 2, 4}));
    // Removing a code that is not in the list leaves the list unchanged.
    recent.RemoveCode(77); // not stored: the same list is written
    EXPECT_EQ(recent.GetCodes(), (std::vector<int>{1, 3, 2, 4}));
}

TEST_F(RecentCodesTest, ListsOfEntityTypesAreIndependent) {
    RecentCodes(Path(), etEllipsoid).AddCode(7030);
    RecentCodes(Path(), etCoordRefSys).AddCode(4326);
    RecentCodes(Path(), etCoordRefSys).AddCode(27700);
    EXPECT_EQ(RecentCodes(Path(), etEllipsoid).GetCodes(), std::vector<int>{7030});
    EXPECT_EQ(RecentCodes(Path(), etCoordRefSys).GetCodes(), (std::vector<int>{27700, 4326}));
    EXPECT_TRUE(RecentCodes(Path(), etUOM).GetCodes().empty());
}

TEST_F(RecentCodesTest, MissingFileReadsEmpty) {
    // The parent directory does not exist, yet LoadCodes clears the vector passed in instead of
    // keeping its old contents.
    RecentCodes recent((dir / "sub" / "recent_codes.ini").string(), etCoordRefSys);
    std::vector<int> codes{1, 2};
    recent.LoadCodes(codes);
    EXPECT_TRUE(codes.empty());
}

} // namespace
