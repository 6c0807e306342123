/*
 * Tests the CRS and coordinate-operation searches against a small reference database written into
 * a temporary directory for each test. Each search is built from a scope number, the database and
 * a flag that shows deprecated entries. The tests call GetKinds before Find, even where the list
 * is thrown away. Find filters by the current kind, an extent code and a text. RememberCode writes
 * to a recent-codes file kept beside the database, and the RECENTLY USED kind reads it back newest
 * first. SetCandidates replaces the database query with a list held in memory.
 */
#include "Gui/Logic/EntitySearch.h"

#include <gtest/gtest.h>

#include <fstream>

#include "DatabaseFiles.h"
#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Entities/RecentCodes.h"

using Domain::EPSG::EntitySummary;
using Gui::CoordOpEntitySearch;
using Gui::CRSEntitySearch;

namespace {

// Keeps only the codes, so an expectation checks which entries came back and in what order, and
// ignores their other fields.
std::vector<int> Codes(const std::vector<EntitySummary> &list)
{
    std::vector<int> codes;
    for (const auto &s : list)
        codes.push_back(s.code);
    return codes;
}

// Looks a kind up by its label, so the tests do not depend on where it sits in a scope's list;
// gives -1 when the label is absent.
int KindIndex(const std::vector<std::string> &kinds, const std::string &kind)
{
    for (std::size_t i = 0; i < kinds.size(); ++i)
        if (kinds[i] == kind)
            return static_cast<int>(i);
    return -1;
}

// The extra row adds CRS 4998, a deprecated geographic 2D CRS, so the tests can see it hidden or
// shown depending on the search's third constructor argument.
class EntitySearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = DatabaseFiles::OpenReference(DatabaseFiles::WriteReferenceFile(
            dir.Path(),
            // A deprecated geographic CRS, to be hidden unless asked for.
            "INSERT INTO epsg_coordinatereferencesystem VALUES (4998, 'ED50 old', NULL,"
            " 'geographic 2D', 6422, 6230, NULL, NULL, NULL, NULL, '', NULL, 'EPSG', 'EPSG',"
            " '2024-06-01', '', 1, 1);"));
    }
    // dir is declared before db, so db is destroyed first and the database closes before its
    // temporary directory is removed.
    TestSupport::TempDir dir;
    std::unique_ptr<Domain::EPSG::EPSG_DB> db;
};

} // namespace

// Each scope number gives its own subset of CRS kinds, and every list ends with RECENTLY USED and
// ALL.
TEST_F(EntitySearchTest, KindListsFollowTheScope)
{
    struct Case {
        int scope;
        std::vector<std::string> kinds;
    } cases[] = {
        {0, {"GEOGRAPHIC 2D", "GEOGRAPHIC 3D", "PROJECTED", "COMPOUND", "VERTICAL", "ENGINEERING",
             "RECENTLY USED", "ALL"}},
        {1, {"GEOGRAPHIC 2D", "GEOGRAPHIC 3D", "RECENTLY USED", "ALL"}},
        {2, {"PROJECTED", "RECENTLY USED", "ALL"}},
        {3, {"GEOGRAPHIC 2D", "PROJECTED", "RECENTLY USED", "ALL"}},
        {4, {"GEOGRAPHIC 2D", "GEOGRAPHIC 3D", "PROJECTED", "RECENTLY USED", "ALL"}},
        {5, {"RECENTLY USED", "ALL"}},
        {6, {"VERTICAL", "RECENTLY USED", "ALL"}},
        {7, {"ENGINEERING", "RECENTLY USED", "ALL"}},
    };
    for (const Case &c : cases) {
        CRSEntitySearch search(c.scope, db.get(), false);
        search.SetCurrentKind(0);
        EXPECT_EQ(search.GetKinds(), c.kinds) << "scope " << c.scope;
        // Kind 0 was set before GetKinds, yet the current kind ends up as RECENTLY USED, second
        // from last: index 6 of scope 0's eight kinds, or index 0 for scope 5.
        EXPECT_EQ(search.GetCurrentKind(), static_cast<int>(c.kinds.size()) - 2);
    }
    // For operations, scope 0 lists all three kinds, scope 4 leaves out conversions, and scope 1
    // keeps only the two fixed entries.
    CoordOpEntitySearch ops(0, db.get(), false);
    EXPECT_EQ(ops.GetKinds(), (std::vector<std::string>{"CONVERSION", "TRANSFORMATION",
                                                         "CONCATENATED", "RECENTLY USED", "ALL"}));
    CoordOpEntitySearch tfms(4, db.get(), false);
    EXPECT_EQ(tfms.GetKinds(),
              (std::vector<std::string>{"TRANSFORMATION", "CONCATENATED", "RECENTLY USED", "ALL"}));
    CoordOpEntitySearch conversions(1, db.get(), false);
    EXPECT_EQ(conversions.GetKinds(), (std::vector<std::string>{"RECENTLY USED", "ALL"}));
}

TEST_F(EntitySearchTest, QueriesByKindTextExtentAndDeprecation)
{
    CRSEntitySearch search(5, db.get(), false);
    auto kinds = search.GetKinds();
    // A new search starts on the empty recent list.
    EXPECT_TRUE(search.Find(0, "").empty());
    search.SetCurrentKind(KindIndex(kinds, "ALL"));
    // ALL without deprecated entries leaves out 4998 and lists the rest in ascending code order.
    EXPECT_EQ(Codes(search.Find(0, "")),
              (std::vector<int>{4230, 4231, 4277, 4326, 23031, 27700, 32631}));
    // Text matching ignores case: "ed50" finds both ED50 entries.
    EXPECT_EQ(Codes(search.Find(0, "ed50")), (std::vector<int>{4230, 23031}));
    EXPECT_EQ(Codes(search.Find(0, "2303")), (std::vector<int>{23031}));
    // The first argument of Find is an extent code; extent 1634 leaves only 23031.
    EXPECT_EQ(Codes(search.Find(1634, "")), (std::vector<int>{23031}));
    const auto rows = search.Find(0, "23031");
    ASSERT_EQ(rows.size(), 1u);
    // description holds the CRS kind in lower case.
    EXPECT_EQ(rows[0].description, "projected");

    CRSEntitySearch withDeprecated(0, db.get(), true);
    kinds = withDeprecated.GetKinds();
    withDeprecated.SetCurrentKind(KindIndex(kinds, "GEOGRAPHIC 2D"));
    // With deprecated entries shown, 4998 joins the geographic 2D results for "ED".
    EXPECT_EQ(Codes(withDeprecated.Find(0, "ED")), (std::vector<int>{4230, 4231, 4998}));
    withDeprecated.SetCurrentKind(KindIndex(kinds, "PROJECTED"));
    EXPECT_EQ(Codes(withDeprecated.Find(0, "")), (std::vector<int>{23031, 27700, 32631}));

    CoordOpEntitySearch ops(0, db.get(), false);
    kinds = ops.GetKinds();
    ops.SetCurrentKind(KindIndex(kinds, "TRANSFORMATION"));
    EXPECT_EQ(Codes(ops.Find(0, "")), (std::vector<int>{1133, 1146, 1147, 1314}));
    ops.SetCurrentKind(KindIndex(kinds, "CONCATENATED"));
    EXPECT_EQ(Codes(ops.Find(0, "")), (std::vector<int>{8047}));
    ops.SetCurrentKind(KindIndex(kinds, "ALL"));
    // Extent 2420 narrows all operations to transformation 1133.
    EXPECT_EQ(Codes(ops.Find(2420, "")), (std::vector<int>{1133}));
}

TEST_F(EntitySearchTest, RecentListKeepsOrderScopeAndDropsDeletedCodes)
{
    CRSEntitySearch search(5, db.get(), false);
    search.GetKinds();
    // 4998 is deprecated and 99999 has no CRS, so these codes test both kinds of filtering on the
    // recent list.
    for (int code : {4230, 4998, 99999, 23031})
        search.RememberCode(code);
    // Newest first; the deprecated CRS hidden; a code without CRS dropped from the file.
    EXPECT_EQ(Codes(search.Find(0, "")), (std::vector<int>{23031, 4230}));
    // The file keeps the deprecated 4998 but no longer holds 99999, which has no CRS; the order is
    // newest first.
    EXPECT_EQ(Domain::EPSG::RecentCodes(db->GetRecentCodesPath(), 7).GetCodes(),
              (std::vector<int>{23031, 4998, 4230}));
    // Text and extent filters also apply within the recent list.
    EXPECT_EQ(Codes(search.Find(0, "utm")), (std::vector<int>{23031}));
    EXPECT_EQ(Codes(search.Find(1296, "")), (std::vector<int>{4230}));

    // A second search on the same database reads the same recent file; scope 1 drops the projected
    // 23031 and the flag shows 4998.
    CRSEntitySearch geographic(1, db.get(), true);
    geographic.GetKinds();
    EXPECT_EQ(Codes(geographic.Find(0, "")), (std::vector<int>{4998, 4230}));
}

TEST(EntitySearchUser, DeletedCRSLeavesTheRecentCodesFile)
{
    TestSupport::TempDir dir;
    auto db = DatabaseFiles::OpenUser(DatabaseFiles::WriteReferenceFile(dir.Path(), "", "u.db"));
    // The copy's code is set to 0 before SaveNew, and the saved object's code is read back, so the
    // test uses whatever code the store gives it.
    auto copy = std::make_unique<Domain::EPSG::CoordRefSys>(*db->CoordRefSysDAO->GetByCode(4230));
    copy->code = 0;
    copy->name = "My ED50";
    auto *saved = db->CoordRefSysDAO->SaveNew(std::move(copy));
    ASSERT_NE(saved, nullptr);
    const int code = saved->code;
    CRSEntitySearch search(5, db.get(), false);
    search.GetKinds();
    search.RememberCode(4326);
    search.RememberCode(code);
    EXPECT_EQ(Codes(search.Find(0, "")), (std::vector<int>{code, 4326}));
    ASSERT_TRUE(db->CoordRefSysDAO->DeleteByCode(code));
    // After the CRS is deleted, the next Find both hides the code and removes it from the file.
    EXPECT_EQ(Codes(search.Find(0, "")), (std::vector<int>{4326}));
    std::ifstream file(db->GetRecentCodesPath());
    std::string text((std::istreambuf_iterator<char>(file)), {});
    // A substring check on the raw file text: the deleted code must not appear anywhere in it.
    EXPECT_EQ(text.find(std::to_string(code)), std::string::npos) << text;
    EXPECT_NE(text.find("4326"), std::string::npos);
}

TEST_F(EntitySearchTest, CandidatesAreFilteredInMemoryOnly)
{
    std::vector<EntitySummary> candidates(3);
    candidates[0].code = 1314;
    candidates[0].name = "OSGB36 to WGS 84 (6)";
    candidates[1].code = 1133;
    candidates[1].name = "ED50 to WGS 84 (1)";
    candidates[2].code = 8047;
    candidates[2].name = "ED50 to WGS 84 (15)";
    CoordOpEntitySearch search(2, db.get(), true);
    auto kinds = search.GetKinds();
    search.SetCandidates(candidates);
    search.SetCurrentKind(KindIndex(kinds, "ALL"));
    // The scope (transformations) is not applied to candidates: 8047 stays.
    EXPECT_EQ(Codes(search.Find(0, "")), (std::vector<int>{1314, 1133, 8047}));
    EXPECT_EQ(Codes(search.Find(0, "ed50")), (std::vector<int>{1133, 8047}));
    // Extent 2332 keeps only 8047 among the candidates.
    EXPECT_EQ(Codes(search.Find(2332, "")), (std::vector<int>{8047}));
    search.RememberCode(8047);
    search.RememberCode(1314);
    search.SetCurrentKind(KindIndex(kinds, "RECENTLY USED"));
    // The recent list still holds 8047 while it is among the candidates.
    EXPECT_EQ(Codes(search.Find(0, "")), (std::vector<int>{1314, 8047}));
    search.SetCandidates({});
    // With the candidates cleared, the transformations scope applies again and drops the
    // concatenated 8047 from the recent list.
    EXPECT_EQ(Codes(search.Find(0, "")), (std::vector<int>{1314}));
}

// A user database upgraded from the version 9 layout: its own CRSs and operations are found by
// the extent that was their area of use.
TEST(EntitySearchUser, AnUpgradedDatabaseIsSearchedByTheOldAreasOfUse)
{
    TestSupport::TempDir dir;
    auto db = DatabaseFiles::OpenUser(DatabaseFiles::WriteV9File(dir.Path()));
    CRSEntitySearch search(0, db.get(), false);
    const auto kinds = search.GetKinds();
    search.SetCurrentKind(KindIndex(kinds, "ALL"));
    // Extent 46001 finds CRS 40001 and operation 35001 in the file that WriteV9File writes; extent
    // 46002 finds no CRS.
    EXPECT_EQ(Codes(search.Find(46001, "")), (std::vector<int>{40001}));
    EXPECT_TRUE(search.Find(46002, "").empty());
    CoordOpEntitySearch ops(0, db.get(), false);
    ops.SetCurrentKind(KindIndex(ops.GetKinds(), "ALL"));
    EXPECT_EQ(Codes(ops.Find(46001, "")), (std::vector<int>{35001}));
}
