// Tests of the data-access base and the entity template: codes, navigation, summaries, the
// entity cache, saving, deleting, filters with bound values and the observers of a table.
#include <gtest/gtest.h>

#include "Domain/EPSG/Database/DBTestSupport.h"
#include "Domain/EPSG/Database/Tables/Area_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordAxis_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/DatumEnsembleMember_EPSG_DAO.h"
#include "Domain/EPSG/Database/EPSG_DB.h"
#include "Domain/EPSG/Database/Tables/Extent_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Scope_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Usage_EPSG_DAO.h"

using namespace Domain::EPSG;

namespace {

struct CountingObserver : EPSG_DAO_Observer {
    std::vector<std::string> *log = nullptr;
    std::string name;
    void EntityTypeChanged(int type) override
    {
        log->push_back(name + ":" + std::to_string(type));
    }
};

// A filter on a text column, its value carried beside the condition and bound.
class ScopeTextFilter : public Filter {
public:
    explicit ScopeTextFilter(const std::string &text)
    {
        SetCondition("scope = ?");
        AddValue(text);
    }
};

class DAOs : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(db.IsNotOpen()) << db.GetErrorMessage(); }
    void Exec(const std::string &sql) { db.GetSQLite()->ExecuteScript(sql); }
    void AddScopes(std::initializer_list<int> codes)
    {
        for (int code : codes)
            Exec("insert into epsg_scope (scope_code, scope, deprecated) values (" +
                 std::to_string(code) + ", 'scope " + std::to_string(code) + "', 0);");
    }
    void AddCRS(int code, const std::string &name, const std::string &kind, int deprecated)
    {
        Exec("insert into epsg_coordinatereferencesystem (coord_ref_sys_code, "
             "coord_ref_sys_name, coord_ref_sys_kind, data_source, revision_date, deprecated, "
             "show_crs) values (" +
             std::to_string(code) + ", '" + name + "', '" + kind + "', 'EPSG', '2020-01-01', " +
             std::to_string(deprecated) + ", 1);");
    }
    std::string Codes(const std::vector<EntitySummary> &list)
    {
        std::string text;
        for (const EntitySummary &s : list)
            text += std::to_string(s.code) + " ";
        return text;
    }

    EPSG_DB db{EPSG_DB::UserMode, "", "", true, false};
};

} // namespace

TEST(Filters, WhereClauses)
{
    struct Case {
        Filter filter;
        const char *clause;
    };
    const Case cases[] = {
        {NoFilter(), ""},
        {Filter(), ""},
        {FilterFieldByCode("datum_code", 6326), " where datum_code = 6326"},
        // A condition that begins with a join carries its own where.
        {Filter("join epsg_usage u on u.object_code = x where u.extent_code = 1262", false),
         " join epsg_usage u on u.object_code = x where u.extent_code = 1262"},
        {Filter("", false), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.clause);
        EXPECT_EQ(c.filter.GetWhereClause(), c.clause);
        // Copied as a plain Filter, a derived filter keeps its condition and values.
        Filter copy = c.filter;
        EXPECT_EQ(copy.GetWhereClause(), c.clause);
    }
    Filter copy = ScopeTextFilter("a'b");
    ASSERT_EQ(copy.GetValues().size(), 1u);
    EXPECT_EQ(std::get<std::string>(copy.GetValues()[0]), "a'b");
    EXPECT_EQ(copy.GetWhereClause(), " where scope = ?");
}

TEST_F(DAOs, NewCodesCountOnlyUserRecords)
{
    Scope_EPSG_DAO &scopes = *db.ScopeDAO;
    EXPECT_EQ(scopes.GetNewCode(), 48000); // start code of an empty table
    AddScopes({1024, 60000001, 69999999});
    EXPECT_EQ(scopes.GetNewCode(), 48000); // EPSG and extension codes do not count
    AddScopes({33000});
    EXPECT_EQ(scopes.GetNewCode(), 33001); // above 32999 counts, whatever the start code
    AddScopes({59999998});
    EXPECT_EQ(scopes.GetNewCode(), 59999999);
    EXPECT_EQ(scopes.GetNewCode(), 59999999); // nothing is reserved
}

TEST_F(DAOs, NavigationAcrossCodes)
{
    Scope_EPSG_DAO &scopes = *db.ScopeDAO;
    // Empty table: first and last only for code 0, no neighbours.
    EXPECT_TRUE(scopes.IsFirstCode(0));
    EXPECT_TRUE(scopes.IsLastCode(0));
    EXPECT_FALSE(scopes.IsFirstCode(1));
    EXPECT_EQ(scopes.GetNextCode(0), 0);

    AddScopes({20, 10, 30});
    EXPECT_TRUE(scopes.IsFirstCode(10));
    EXPECT_TRUE(scopes.IsLastCode(30));
    EXPECT_FALSE(scopes.IsLastCode(20));
    EXPECT_EQ(scopes.GetNextCode(10), 20);
    EXPECT_EQ(scopes.GetPreviousCode(20), 10);
    EXPECT_EQ(scopes.GetNextCode(30), 0);
    EXPECT_EQ(scopes.GetPreviousCode(10), 0);
    EXPECT_TRUE(scopes.Exists(20));
    EXPECT_FALSE(scopes.Exists(25));

    // In the CRS table the extension codes 60000000..70000000 are not the last record.
    AddCRS(4326, "WGS 84", "geographic 2D", 0);
    AddCRS(61234567, "extension", "geographic 2D", 0);
    EXPECT_TRUE(db.CoordRefSysDAO->IsLastCode(4326));
    EXPECT_FALSE(db.CoordRefSysDAO->IsLastCode(61234567));
    AddCRS(70000001, "beyond", "geographic 2D", 0);
    EXPECT_TRUE(db.CoordRefSysDAO->IsLastCode(70000001));
}

TEST_F(DAOs, SummariesReadCodeNameDeprecatedAndDescription)
{
    AddCRS(4326, "WGS 84", "geographic 2D", 0);
    AddCRS(27700, "OSGB36 / British National Grid", "projected", 2);
    AddCRS(4277, "OSGB36", "geographic 2D", 1);
    std::vector<EntitySummary> list;
    db.CoordRefSysDAO->GetSummaries(list);
    EXPECT_EQ(list.size(), 3u);
    // Only a filtered list asks for code order; the whole table comes as stored.
    EXPECT_EQ(db.CoordRefSysDAO->GetSummarySQL("").find("order by"), std::string::npos);
    db.CoordRefSysDAO->GetSummaries(list, Filter("coord_ref_sys_code > 4000"));
    ASSERT_EQ(Codes(list), "4277 4326 27700 "); // filtered: code order
    EXPECT_EQ(list[0].name, "OSGB36");
    EXPECT_TRUE(list[0].deprecated);
    EXPECT_FALSE(list[1].deprecated);
    EXPECT_TRUE(list[2].deprecated); // any value above 0
    EXPECT_EQ(list[2].description, "projected");

    // A table without a deprecated or description column.
    Exec("insert into epsg_usage values (49001, 'epsg_datum', 1, 2, 3);");
    db.UsageDAO->GetSummaries(list, FilterFieldByCode("usage_code", 49001));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "epsg_datum");
    EXPECT_FALSE(list[0].deprecated);
    EXPECT_EQ(list[0].description, "");

    db.CoordRefSysDAO->GetSummaries(list, FilterFieldByCode("coord_ref_sys_code", 1));
    EXPECT_TRUE(list.empty());
}

TEST_F(DAOs, FilterTextsAreBoundNotSpliced)
{
    const std::string hostile = "it's'; drop table epsg_scope; --";
    auto scope = std::make_unique<Scope>();
    scope->scope = hostile;
    ASSERT_NE(db.ScopeDAO->SaveNew(std::move(scope)), nullptr);
    AddScopes({1});

    std::vector<Scope *> found;
    db.ScopeDAO->GetByFilter(found, ScopeTextFilter(hostile));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->scope, hostile);
    std::vector<EntitySummary> summaries;
    db.ScopeDAO->GetSummaries(summaries, ScopeTextFilter(hostile));
    EXPECT_EQ(summaries.size(), 1u);
    EXPECT_EQ(db.GetSQLite()->ExecuteScalar("select count(*) from epsg_scope"), 2);
}

TEST_F(DAOs, GetByCodeReadsOnceAndCaches)
{
    AddScopes({10});
    Scope_EPSG_DAO &scopes = *db.ScopeDAO;
    EXPECT_EQ(scopes.GetByCode(0), nullptr);
    EXPECT_EQ(scopes.GetByCode(11), nullptr);
    EXPECT_EQ(scopes.GetCacheSize(), 0u);
    Scope *first = scopes.GetByCode(10);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->scope, "scope 10");
    // Answered from the cache: a change made behind its back is not seen.
    Exec("update epsg_scope set scope = 'changed' where scope_code = 10;");
    EXPECT_EQ(scopes.GetByCode(10), first);
    EXPECT_EQ(first->scope, "scope 10");
}

TEST_F(DAOs, GetByFilterReadsAfreshAndKeepsOlderCopiesAlive)
{
    AddScopes({30, 10, 20});
    Scope_EPSG_DAO &scopes = *db.ScopeDAO;
    std::vector<Scope *> first, second;
    scopes.GetAll(first);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0]->code, 10); // order column: the code
    scopes.GetAll(second);
    EXPECT_NE(first[0], second[0]);
    EXPECT_EQ(scopes.GetByCode(10), second[0]);
    EXPECT_EQ(first[0]->scope, "scope 10"); // the older copy is still valid

    scopes.GetByFilter(second, FilterFieldByCode("scope_code", 99));
    EXPECT_TRUE(second.empty());
}

TEST_F(DAOs, EnsembleMembersListInSequenceOrder)
{
    Exec("insert into epsg_datumensemblemember values (6326, 1166, 3), (6326, 1152, 1), "
         "(6326, 1153, 2);");
    std::vector<DatumEnsembleMember *> members;
    db.DatumEnsembleMemberDAO->GetByFilter(members,
                                           FilterFieldByCode("datum_ensemble_code", 6326));
    ASSERT_EQ(members.size(), 3u);
    EXPECT_EQ(members[0]->datumCode, 1152);
    EXPECT_EQ(members[1]->datumCode, 1153);
    EXPECT_EQ(members[2]->datumCode, 1166);
}

// A datum may belong to several ensembles: saving it as a member of a second ensemble adds a row
// there and leaves it in the first (it was once moved out); saving it again in the first updates
// that row only.
TEST_F(DAOs, EnsembleMembersAreKeyedByEnsembleAndMember)
{
    Exec("insert into epsg_datumensemblemember values (6326, 1166, 1), (6326, 1152, 2);");
    auto saveMember = [&](int ensemble, int datum, int sequence) {
        auto *member = new DatumEnsembleMember();
        member->ensembleCode = ensemble;
        member->datumCode = datum;
        member->sequence = sequence;
        return db.DatumEnsembleMemberDAO->Save(member);
    };
    ASSERT_TRUE(saveMember(6258, 1166, 4));
    auto codes = [&](int ensemble) {
        std::vector<std::pair<int, int>> found;
        for (DatumEnsembleMember *m : db.DatumEnsembleMemberDAO->GetMembersOfEnsemble(ensemble))
            found.emplace_back(m->datumCode, m->sequence);
        return found;
    };
    EXPECT_EQ(codes(6326), (std::vector<std::pair<int, int>>{{1166, 1}, {1152, 2}}));
    EXPECT_EQ(codes(6258), (std::vector<std::pair<int, int>>{{1166, 4}}));
    ASSERT_TRUE(saveMember(6326, 1166, 3));
    EXPECT_EQ(codes(6326), (std::vector<std::pair<int, int>>{{1152, 2}, {1166, 3}}));
    EXPECT_EQ(codes(6258), (std::vector<std::pair<int, int>>{{1166, 4}}));
}

TEST_F(DAOs, SaveInsertsNewCodesUpdatesOldOnesAndNotifiesOnce)
{
    std::vector<std::string> log;
    CountingObserver observer;
    observer.log = &log;
    observer.name = "o";
    db.ExtentDAO->AddObserver(&observer);
    Extent_EPSG_DAO &extents = *db.ExtentDAO;

    EXPECT_FALSE(extents.Save(nullptr));
    auto *extent = new Extent;
    extent->code = 47005;
    extent->name = "new";
    ASSERT_TRUE(extents.Save(extent)); // the cache takes it
    EXPECT_EQ(extents.GetCached(47005), extent);
    EXPECT_EQ(log, std::vector<std::string>{"o:12"});

    // An update of an existing row leaves the cache as it was.
    Extent copy;
    copy.code = 47005;
    copy.name = "renamed";
    ASSERT_TRUE(extents.Save(&copy));
    EXPECT_EQ(extents.GetCached(47005), extent);
    EXPECT_EQ(db.GetSQLite()->ExecuteScalar(
                  "select count(*) from epsg_extent where extent_name = 'renamed'"),
              1);
    EXPECT_EQ(log.size(), 2u);
}

// SaveRow writes a record that its caller keeps (here on the stack) with caching on: the cache
// never takes it, so nothing is freed twice when the object is cleared, and a cached older copy
// of its code makes way for the row written while staying alive for those who hold it.
TEST_F(DAOs, SaveRowWritesTheRowAndLeavesTheEntityWithItsOwner)
{
    std::vector<std::string> log;
    CountingObserver observer;
    observer.log = &log;
    observer.name = "o";
    Extent_EPSG_DAO &extents = *db.ExtentDAO;
    extents.AddObserver(&observer);
    ASSERT_TRUE(extents.IsCaching());

    Extent fresh;
    fresh.code = 47005;
    fresh.name = "new";
    ASSERT_TRUE(extents.SaveRow(fresh));
    EXPECT_EQ(extents.GetCached(47005), nullptr);
    EXPECT_FALSE(extents.Owns(&fresh));
    EXPECT_EQ(log, std::vector<std::string>{"o:12"});
    Extent *read = extents.GetByCode(47005);
    ASSERT_NE(read, nullptr);
    EXPECT_NE(read, &fresh);
    EXPECT_TRUE(extents.Owns(read));
    EXPECT_EQ(read->name, "new");

    // Over a cached copy: the copy leaves the cache, alive, and the next read has the new row.
    Extent renamed;
    renamed.code = 47005;
    renamed.name = "renamed";
    ASSERT_TRUE(extents.SaveRow(renamed));
    EXPECT_EQ(extents.GetCached(47005), nullptr);
    EXPECT_TRUE(extents.Owns(read));
    EXPECT_EQ(read->name, "new");
    Extent *reread = extents.GetByCode(47005);
    ASSERT_NE(reread, nullptr);
    EXPECT_NE(reread, &renamed);
    EXPECT_EQ(reread->name, "renamed");

    // A refused write gives false and tells nobody.
    Exec("create trigger refuse before insert on epsg_extent when new.extent_code = 47006 "
         "begin select raise(abort, 'refused'); end;");
    Extent refused;
    refused.code = 47006;
    EXPECT_FALSE(extents.SaveRow(refused));
    EXPECT_EQ(log.size(), 2u);

    // Written inside a change that is undone: what was read of it meanwhile leaves the cache.
    db.BeginTransaction();
    Extent undone;
    undone.code = 47007;
    ASSERT_TRUE(extents.SaveRow(undone));
    ASSERT_NE(extents.GetByCode(47007), nullptr);
    db.Rollback();
    EXPECT_EQ(extents.GetCached(47007), nullptr);
    EXPECT_EQ(extents.GetByCode(47007), nullptr);
}

TEST_F(DAOs, SaveNewGivesCodesAndDropsWhatFails)
{
    Extent *a = db.ExtentDAO->SaveNew();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->code, 47000);
    EXPECT_EQ(db.ExtentDAO->GetByCode(47000), a);
    Extent *b = db.ExtentDAO->SaveNew(std::make_unique<Extent>());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->code, 47001);

    // A usage row that the table refuses (its key taken by a raw insert): null comes back and
    // the entity handed over is gone.
    auto usage = std::make_unique<Usage>();
    usage->code = 49001;
    usage->objectTableName = "epsg_datum";
    db.GetSQLite()->ExecuteScript("create unique index one_object on epsg_usage(object_code);"
                                  "insert into epsg_usage values (49000, 'epsg_datum', 0, 0, 0);");
    EXPECT_EQ(db.UsageDAO->SaveNew(std::move(usage)), nullptr);
    EXPECT_EQ(db.UsageDAO->GetCached(49001), nullptr);
}

// A save that fails after the entity entered the cache frees it; whatever entered an index of
// the table beside the code cache goes with it. Regression: a coordinate axis stayed in the
// axis-order index, and the next lookup of its coordinate system handed out freed memory.
TEST_F(DAOs, AnAxisWhoseSaveFailedLeavesTheAxisOrderIndex)
{
    struct FailingObserver : EPSG_DAO_Observer {
        bool armed = false;
        void EntityTypeChanged(int) override
        {
            if (armed)
                throw std::runtime_error("observer failed");
        }
    } observer;
    CoordAxis_EPSG_DAO &axes = *db.CoordAxisDAO;
    axes.AddObserver(&observer);
    Exec("insert into epsg_coordinateaxisname (coord_axis_name_code, coord_axis_name, "
         "data_source, revision_date, deprecated) values (9906, 'Easting', 'EPSG', "
         "'2020-01-01', 0);");
    const auto newAxis = [](int coordSys) {
        auto axis = std::make_unique<CoordAxis>();
        axis->coordSysCode = coordSys;
        axis->axisNameCode = 9906;
        axis->orientation = "east";
        axis->abbreviation = "E";
        axis->order = 1;
        return axis;
    };
    // Told to the observers when the axis is cached and resolved: the row is written.
    observer.armed = true;
    EXPECT_THROW(axes.SaveNew(newAxis(44000)), std::runtime_error);
    observer.armed = false;
    CoordAxis *found = axes.GetAxisOfCoordSys(44000, 1);
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(axes.Owns(found));
    EXPECT_EQ(found->coordSysCode, 44000);
    EXPECT_EQ(found->abbreviation, "E");

    // Saved inside a change that is then undone (a later write of it refused): the axis leaves
    // the code cache, and the index no longer gives an axis whose row is gone.
    db.BeginTransaction();
    ASSERT_NE(axes.SaveNew(newAxis(44001)), nullptr);
    ASSERT_NE(axes.GetAxisOfCoordSys(44001, 1), nullptr);
    db.Rollback();
    EXPECT_EQ(axes.GetAxisOfCoordSys(44001, 1), nullptr);
}

TEST_F(DAOs, DeleteByCodeRemovesRowAndCacheEntry)
{
    std::vector<std::string> log;
    CountingObserver observer;
    observer.log = &log;
    observer.name = "o";
    db.ScopeDAO->AddObserver(&observer);
    EXPECT_FALSE(db.ScopeDAO->DeleteByCode(48000));
    EXPECT_TRUE(log.empty());

    AddScopes({48000});
    ASSERT_NE(db.ScopeDAO->GetByCode(48000), nullptr);
    EXPECT_TRUE(db.ScopeDAO->DeleteByCode(48000));
    EXPECT_EQ(log, std::vector<std::string>{"o:14"});
    EXPECT_EQ(db.ScopeDAO->GetCached(48000), nullptr);
    EXPECT_EQ(db.ScopeDAO->GetByCode(48000), nullptr);
}

TEST_F(DAOs, ObserversHearChangesInRegistrationOrderDuplicatesIncluded)
{
    std::vector<std::string> log;
    CountingObserver a, b;
    a.log = b.log = &log;
    a.name = "a";
    b.name = "b";
    Scope_EPSG_DAO &scopes = *db.ScopeDAO;
    scopes.AddObserver(&a);
    scopes.AddObserver(&b);
    scopes.AddObserver(&a);
    scopes.NotifyObservers(14);
    EXPECT_EQ(log, (std::vector<std::string>{"a:14", "b:14", "a:14"}));
}

TEST_F(DAOs, AreaTableIsNeverWritten)
{
    TestSupport::TempDir dir;
    DBTest::MakeDatabaseFromFixture(dir / "v9.db", "user_v9.sql");
    auto old = EPSG_DB::CreateUserDB((dir / "v9.db").string(), dir.Path().string(), true);
    ASSERT_FALSE(old->IsNotOpen()) << old->GetErrorMessage();
    Area *area = old->AreaDAO->GetByCode(46001);
    ASSERT_NE(area, nullptr);
    // Every column of the version 9 row reaches the area.
    EXPECT_EQ(area->name, "Survey block K");
    EXPECT_EQ(area->areaOfUse, "Kelvarin survey block, onshore.");
    EXPECT_EQ(area->southBoundLat, 51.25);
    EXPECT_EQ(area->northBoundLat, 52.5);
    EXPECT_EQ(area->westBoundLon, -1.75);
    EXPECT_EQ(area->eastBoundLon, 0.5);
    EXPECT_EQ(area->polygonFileRef, "block_k.shp");
    EXPECT_EQ(area->isoA2Code, "GB");
    EXPECT_EQ(area->isoA3Code, "GBR");
    EXPECT_EQ(area->isoNCode, "826");
    EXPECT_EQ(area->metadata.remarks, "old remark");
    EXPECT_EQ(area->metadata.informationSource, "site survey");
    DateTime revised = 0;
    ASSERT_TRUE(TryEncodeDate(2012, 4, 17, revised));
    EXPECT_EQ(area->metadata.revisionDate, revised);
    EXPECT_FALSE(area->metadata.deprecated);
    EXPECT_FALSE(old->AreaDAO->Insert(area));
    EXPECT_FALSE(old->AreaDAO->Update(area));
    std::vector<EntitySummary> list;
    old->AreaDAO->GetSummaries(list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "Survey block K");
}
