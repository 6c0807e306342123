// Tests of the database's nested transactions, rollback, the transaction guard and the change
// notices that observers hear.
#include "Domain/EPSG/Database/EPSG_DB.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "Domain/EPSG/Database/DBTestSupport.h"
#include "Domain/EPSG/Database/Tables/Area_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordAxis_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordOp_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordSys_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Datum_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Ellipsoid_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Scope_EPSG_DAO.h"

using namespace Domain::EPSG;

namespace {

class RecordingObserver : public EPSG_DB_Observer {
public:
    void EntityTypeChanged(int type) override { events.push_back("T" + std::to_string(type)); }
    void AllEntitiesChanged() override { events.push_back("ALL"); }
    void DatabaseClosed() override { events.push_back("CLOSED"); }
    std::vector<std::string> events;
};

using Events = std::vector<std::string>;

class Transactions : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(db.IsNotOpen()) << db.GetErrorMessage();
        db.AddObserver(&observer);
    }
    void TearDown() override { db.RemoveObserver(&observer); }

    // One saved entity of each kind used below; the DAO gives the next user code.
    Datum *SaveDatum(const std::string &name)
    {
        auto datum = std::make_unique<Datum>();
        datum->name = name;
        return db.DatumDAO->SaveNew(std::move(datum));
    }
    CoordRefSys *SaveCRS()
    {
        auto crs = std::make_unique<CoordRefSys>();
        crs->name = "crs";
        crs->kind = crsProjected;
        return db.CoordRefSysDAO->SaveNew(std::move(crs));
    }
    CoordOp *SaveOperation()
    {
        auto op = std::make_unique<CoordOp>();
        op->name = "op";
        return db.CoordOpDAO->SaveNew(std::move(op));
    }
    CoordSys *SaveCoordSys()
    {
        auto cs = std::make_unique<CoordSys>();
        cs->name = "cs";
        cs->dimension = 2;
        return db.CoordSysDAO->SaveNew(std::move(cs));
    }
    // A save that fails: it comes back empty or raises the reason.
    template <class Save> static bool Refused(Save save)
    {
        try {
            return save() == nullptr;
        } catch (const DB::SQLiteException &) {
            return true;
        }
    }
    int Rows(const std::string &table)
    {
        return db.GetSQLite()->ExecuteScalar("select count(*) from " + table);
    }

    EPSG_DB db{EPSG_DB::UserMode, "", "", true, false};
    RecordingObserver observer;
};

} // namespace

TEST_F(Transactions, OutsideATransactionNoticesGoOutAtOnce)
{
    ASSERT_NE(SaveDatum("a"), nullptr);
    EXPECT_EQ(observer.events, Events{"T9"});
    ASSERT_TRUE(db.DatumDAO->DeleteByCode(42000));
    EXPECT_EQ(observer.events, (Events{"T9", "T9"}));
}

TEST_F(Transactions, NoticesAreHeldBackAndSentOncePerTypeAtTheOutermostCommit)
{
    db.BeginTransaction();
    ASSERT_NE(SaveDatum("a"), nullptr);
    ASSERT_NE(SaveCRS(), nullptr);
    db.BeginTransaction(); // a nested call only adds a level
    ASSERT_NE(SaveDatum("b"), nullptr);
    db.CommitTransaction();
    EXPECT_TRUE(observer.events.empty());
    EXPECT_TRUE(db.GetSQLite()->IsInTransaction());
    db.CommitTransaction();
    EXPECT_EQ(observer.events, (Events{"T7", "T9"}));
    EXPECT_FALSE(db.GetSQLite()->IsInTransaction());
    EXPECT_EQ(Rows("epsg_datum"), 2);
}

TEST_F(Transactions, AFifthNoticeAfterFourTypesBecomesOneAllEntitiesChanged)
{
    db.BeginTransaction();
    SaveOperation();
    SaveCRS();
    SaveCoordSys();
    SaveDatum("a");
    SaveOperation();
    db.CommitTransaction();
    EXPECT_EQ(observer.events, Events{"ALL"});
}

TEST_F(Transactions, ForcedCommitClosesEveryLevel)
{
    db.BeginTransaction();
    db.BeginTransaction();
    SaveDatum("a");
    db.CommitTransaction(true);
    EXPECT_EQ(db.GetTransactionDepth(), 0);
    EXPECT_FALSE(db.GetSQLite()->IsInTransaction());
    EXPECT_EQ(observer.events, Events{"T9"});
    db.CommitTransaction(); // unbalanced: nothing happens
    EXPECT_EQ(observer.events, Events{"T9"});
}

TEST_F(Transactions, CacheResetInsideATransactionIsAnnouncedAtTheCommit)
{
    db.BeginTransaction();
    db.ResetCaches();
    EXPECT_TRUE(observer.events.empty());
    db.CommitTransaction();
    EXPECT_EQ(observer.events, Events{"ALL"});
}

// Regression: there was no rollback, so a failure half-way through a grouped save committed the
// part that had succeeded.
TEST_F(Transactions, RollbackUndoesEverythingAndTellsNobody)
{
    Datum *kept = SaveDatum("kept");
    ASSERT_NE(kept, nullptr);
    observer.events.clear();

    db.BeginTransaction();
    db.BeginTransaction();
    Datum *lost = SaveDatum("lost");
    ASSERT_NE(lost, nullptr);
    const int lostCode = lost->code;
    kept->name = "renamed";
    ASSERT_TRUE(db.DatumDAO->Save(kept));
    ASSERT_TRUE(db.DatumDAO->DeleteByCode(lostCode));
    ASSERT_NE(SaveCRS(), nullptr);
    db.Rollback();

    EXPECT_EQ(db.GetTransactionDepth(), 0);
    EXPECT_FALSE(db.GetSQLite()->IsInTransaction());
    EXPECT_TRUE(observer.events.empty());
    EXPECT_EQ(Rows("epsg_coordinatereferencesystem"), 0);
    EXPECT_EQ(Rows("epsg_datum"), 1);
    // Nothing that the rollback undid is served from the caches.
    EXPECT_EQ(db.DatumDAO->GetByCode(lostCode), nullptr);
    Datum *reread = db.DatumDAO->GetByCode(kept->code);
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->name, "kept");
    EXPECT_EQ(kept->name, "renamed"); // the old pointer is still valid

    // The next transaction starts clean.
    db.BeginTransaction();
    SaveDatum("next");
    db.CommitTransaction();
    EXPECT_EQ(observer.events, Events{"T9"});
}

TEST_F(Transactions, RollbackAfterACacheResetStillTellsObserversToReload)
{
    db.BeginTransaction();
    SaveDatum("a");
    db.ResetCaches(); // every pointer handed out is gone, whatever happens next
    db.Rollback();
    EXPECT_EQ(observer.events, Events{"ALL"});
}

TEST_F(Transactions, GuardCommitsOnlyWhenToldAndRollsBackWhenUnwound)
{
    {
        TransactionGuard guard(db);
        SaveDatum("a");
        guard.Commit();
    }
    EXPECT_EQ(Rows("epsg_datum"), 1);
    EXPECT_EQ(observer.events, Events{"T9"});

    EXPECT_THROW(
        {
            TransactionGuard guard(db);
            SaveDatum("b");
            SaveCRS();
            throw std::runtime_error("failed half-way");
        },
        std::runtime_error);
    EXPECT_EQ(Rows("epsg_datum"), 1);
    EXPECT_EQ(Rows("epsg_coordinatereferencesystem"), 0);
    EXPECT_EQ(observer.events, Events{"T9"});
    EXPECT_EQ(db.GetTransactionDepth(), 0);
}

TEST_F(Transactions, SaveThatFailsHalfWayLeavesNoRowBehind)
{
    // A service saves a datum and then a second record, which fails: once refused by the table
    // (an axis whose system and name are taken), once by an error that raises (the area table
    // of the old layout does not exist here). Either way it gives up without committing.
    auto axis = [](int code) {
        auto a = std::make_unique<CoordAxis>();
        a->code = code;
        a->coordSysCode = 4400;
        a->axisNameCode = 9906;
        a->orientation = "east";
        a->abbreviation = "E";
        return a;
    };
    ASSERT_NE(db.CoordAxisDAO->SaveNew(axis(33001)), nullptr);
    observer.events.clear();
    const int axesBefore = Rows("epsg_coordinateaxis");

    auto refused = [&]() -> bool {
        TransactionGuard guard(db);
        if (SaveDatum("datum") == nullptr)
            return false;
        if (db.CoordAxisDAO->SaveNew(axis(33002)) == nullptr)
            return false;
        guard.Commit();
        return true;
    };
    EXPECT_FALSE(refused());

    auto raising = [&]() {
        TransactionGuard guard(db);
        SaveDatum("datum");
        db.AreaDAO->SaveNew(nullptr);
        guard.Commit();
    };
    EXPECT_THROW(raising(), DB::SQLiteException);

    EXPECT_EQ(Rows("epsg_datum"), 0);
    EXPECT_EQ(Rows("epsg_coordinateaxis"), axesBefore);
    EXPECT_TRUE(observer.events.empty());
    EXPECT_EQ(db.GetTransactionDepth(), 0);
}

TEST_F(Transactions, InnerFailureRollsBackTheOuterWorkAndItsCommitFails)
{
    TransactionGuard outer(db);
    SaveDatum("outer");
    {
        TransactionGuard inner(db);
        SaveCRS();
        // inner destroyed without a commit
    }
    // The outer level is still open, and what it goes on to write is refused rather than kept
    // on its own.
    EXPECT_EQ(db.GetTransactionDepth(), 1);
    EXPECT_TRUE(db.IsTransactionLost());
    EXPECT_TRUE(Refused([&] { return SaveDatum("after the failure"); }));
    EXPECT_THROW(outer.Commit(), DB::SQLiteException);
    EXPECT_EQ(db.GetTransactionDepth(), 0);
    EXPECT_EQ(Rows("epsg_datum"), 0);
    EXPECT_TRUE(observer.events.empty());
}

TEST_F(Transactions, AFullDatabaseLosesTheTransactionAndNothingAfterItIsKept)
{
    // SQLite's own limit of pages makes the database full; it answers by rolling the whole
    // transaction back, the connection by refusing every later statement of the work.
    ASSERT_NE(SaveDatum("kept"), nullptr);
    observer.events.clear();
    const int pages = db.GetSQLite()->ExecuteScalar("pragma page_count");
    db.GetSQLite()->ExecuteScalar("pragma max_page_count = " + std::to_string(pages));

    TransactionGuard outer(db);
    std::string lastSaved;
    for (int i = 0; i < 200 && !db.IsTransactionLost(); ++i) {
        lastSaved = "filler " + std::to_string(i) + std::string(300, 'x');
        SaveDatum(lastSaved);
    }
    ASSERT_TRUE(db.IsTransactionLost()) << "the database never became full";
    EXPECT_FALSE(db.GetSQLite()->IsInTransaction());

    // Nothing of the lost work may run any more, neither a save nor an inner level, nor a
    // statement of its own.
    EXPECT_TRUE(Refused([&] { return SaveDatum("after the failure"); }));
    EXPECT_THROW(db.GetSQLite()->ExecuteCommand("delete from epsg_datum"), DB::SQLiteException);
    try {
        TransactionGuard inner(db);
        FAIL() << "a level began inside a lost transaction";
    } catch (const DB::SQLiteException &e) {
        EXPECT_EQ(e.GetReason(), "database or disk is full") << e.what();
    }
    try {
        outer.Commit();
        FAIL() << "the lost transaction committed";
    } catch (const DB::SQLiteException &e) {
        EXPECT_EQ(e.GetReason(), "database or disk is full") << e.what();
    }
    EXPECT_EQ(db.GetTransactionDepth(), 0);
    EXPECT_EQ(Rows("epsg_datum"), 1);
    EXPECT_TRUE(observer.events.empty());

    // The next transaction starts clean, once there is room.
    db.GetSQLite()->ExecuteScalar("pragma max_page_count = 1000000");
    {
        TransactionGuard next(db);
        ASSERT_NE(SaveDatum("next"), nullptr);
        next.Commit();
    }
    EXPECT_EQ(Rows("epsg_datum"), 2);
}

TEST_F(Transactions, RefusedCommitRollsBackAndRaises)
{
    // A deferred constraint is checked only at the commit, which SQLite then refuses.
    DB::SQLite &sql = *db.GetSQLite();
    sql.ExecuteScript("create table parent (id integer primary key);"
                      "create table child (pid integer references parent(id) "
                      "deferrable initially deferred);");
    db.BeginTransaction();
    SaveDatum("a");
    sql.ExecuteCommand("insert into child values (7);");
    try {
        db.CommitTransaction();
        FAIL() << "the commit was accepted";
    } catch (const DB::SQLiteException &e) {
        EXPECT_NE(std::string(e.what()).find("end transaction failed"), std::string::npos)
            << e.what();
    }
    EXPECT_FALSE(sql.IsInTransaction());
    EXPECT_EQ(Rows("epsg_datum"), 0);
    EXPECT_EQ(Rows("child"), 0);
    EXPECT_TRUE(observer.events.empty());
    EXPECT_EQ(db.DatumDAO->GetByCode(42000), nullptr);
}

TEST_F(Transactions, ObserversAreToldInOrderAndMayLeaveWhileTold)
{
    struct Leaving : EPSG_DB_Observer {
        EPSG_DB *db = nullptr;
        std::vector<std::string> *log = nullptr;
        void EntityTypeChanged(int) override
        {
            log->push_back("leaving");
            db->RemoveObserver(this);
        }
        void AllEntitiesChanged() override {}
        void DatabaseClosed() override {}
    } leaving;
    std::vector<std::string> log;
    leaving.db = &db;
    leaving.log = &log;
    db.AddObserver(&leaving);
    RecordingObserver last;
    db.AddObserver(&last);
    SaveDatum("a");
    SaveDatum("b");
    EXPECT_EQ(log, std::vector<std::string>{"leaving"});
    EXPECT_EQ(observer.events, (Events{"T9", "T9"}));
    EXPECT_EQ(last.events, (Events{"T9", "T9"}));
    db.RemoveObserver(&last);
}

TEST_F(Transactions, CachingOffHandsOutFreshCopiesOwnedByTheCaller)
{
    Datum *saved = SaveDatum("a");
    ASSERT_NE(saved, nullptr);
    const int code = saved->code;
    db.ResetCaches();
    db.DisableCaching();
    std::unique_ptr<Datum> first(db.DatumDAO->GetByCode(code));
    std::unique_ptr<Datum> second(db.DatumDAO->GetByCode(code));
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(db.DatumDAO->GetCacheSize(), 0u);
    db.EnableCaching();
    EXPECT_EQ(db.DatumDAO->GetByCode(code), db.DatumDAO->GetByCode(code));
}

TEST_F(Transactions, ClosingTellsObserversAndRollsBackOpenWork)
{
    TestSupport::TempDir dir;
    const std::string path = (dir / "u.db").string();
    {
        auto file = EPSG_DB::CreateUserDB(path, dir.Path().string(), false);
        RecordingObserver watcher;
        file->AddObserver(&watcher);
        file->BeginTransaction();
        auto datum = std::make_unique<Datum>();
        datum->name = "never committed";
        ASSERT_NE(file->DatumDAO->SaveNew(std::move(datum)), nullptr);
        file->Close();
        EXPECT_EQ(watcher.events, Events{"CLOSED"});
    }
    auto again = EPSG_DB::CreateUserDB(path, dir.Path().string(), false);
    EXPECT_EQ(again->GetSQLite()->ExecuteScalar("select count(*) from epsg_datum"), 0);
}
