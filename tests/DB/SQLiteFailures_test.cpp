// The SQLite layer with allocations failed at each point in turn: the Nth allocation of operator
// new, and SQLite's own Nth allocation (once, or from there on until the step returns). A read
// of a kept statement and a whole transaction end as done or not done, with no transaction left
// open, no abort, and the failure told as what it is; with memory back the next one works. And
// an undo that fails for another reason is ended before the next statement.
#include "DB/SQLite.h"

#include "support/FailingAllocations.h"
#include "support/FailingSQLiteAllocations.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>

using DB::SQLite;
using DB::SQLiteException;

namespace {

class SQLiteFailures : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestSupport::SQLiteAllocationsCanFail());
        Fresh();
    }

    // A connection to a new file with one row, so that every run starts alike.
    void Fresh()
    {
        db.reset();
        path = (folder / ("t" + std::to_string(++files) + ".db")).string();
        db = std::make_unique<SQLite>(path, SQLite::ReadWrite);
        db->ExecuteScript("pragma synchronous = off;"
                          "create table t (code integer primary key, name text);"
                          "insert into t values (1, 'one');");
    }

    // Runs the step, each time on a fresh file, with each of its allocations failed in turn,
    // for each kind of failure; `check` looks at what each run left, memory back, told whether
    // the step raised (and what).
    void Sweep(const std::function<void()> &step,
               const std::function<void(bool raised, const std::string &what)> &check)
    {
        for (const TestSupport::FailingAllocator allocator : TestSupport::kEveryFailingAllocator) {
            SCOPED_TRACE(TestSupport::NameOf(allocator));
            std::uint64_t total = 0;
            Fresh();
            {
                TestSupport::FailedAllocationIn counting(allocator, 0);
                step();
                total = counting.Stop();
            }
            ASSERT_GT(total, 0u);
            for (const std::uint64_t n : TestSupport::AllocationsToFail(total, 200, 50)) {
                SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(total));
                Fresh();
                bool raised = false;
                std::string what;
                {
                    TestSupport::FailedAllocationIn failure(allocator, n);
                    try {
                        step();
                    } catch (const std::bad_alloc &) {
                        raised = true;
                        what = "not enough memory";
                    } catch (const std::exception &e) {
                        raised = true;
                        what = e.what();
                    }
                    EXPECT_TRUE(failure.Reached());
                }
                check(raised, what);
                if (HasFailure())
                    return; // one N that fails tells what the others would
            }
        }
    }

    // Whether another connection can write the file now: it cannot while this one keeps a
    // transaction open.
    bool AnotherConnectionCanWrite()
    {
        SQLite other(path, SQLite::ReadWrite);
        other.ExecuteScript("pragma busy_timeout = 0;");
        try {
            other.ExecuteCommand("BEGIN IMMEDIATE");
        } catch (const SQLiteException &) {
            return false;
        }
        other.ExecuteCommand("ROLLBACK");
        return true;
    }

    TestSupport::TempDir folder;
    int files = 0;
    std::string path;
    std::unique_ptr<SQLite> db;
};

// The result of a kept statement hands it back when it goes; without memory for that the
// statement is finalized instead, never an abort, and the query answers as before.
TEST_F(SQLiteFailures, AKeptStatementThatCannotGoBackIsFinalized)
{
    const std::string sql = "select name from t where code = ?";
    std::string name;
    Sweep(
        [&] {
            name.clear();
            auto row = db->ExecuteCachedQuery(sql, {1});
            if (row)
                name = row->GetString(0);
        },
        [&](bool raised, const std::string &what) {
            EXPECT_TRUE(raised || name == "one") << what;
            auto again = db->ExecuteCachedQuery(sql, {1});
            ASSERT_NE(again, nullptr);
            EXPECT_EQ(again->GetString(0), "one");
        });
}

// A transaction, ended by its owner as a guard ends it, is committed whole or not at all and
// left open by neither: the file is free for others at once, and the next transaction begins.
// A lack of memory is said as such, not as a refusal of SQLite ("not an error").
TEST_F(SQLiteFailures, ATransactionIsCommittedWholeOrNotAtAllAndNeverLeftOpen)
{
    int next = 1;
    // Whether SQLite still held a transaction when a failed end came back to its owner: seen
    // there, since the owner's own undo below would end it before any later check could.
    bool endLeftOpen = false;
    const auto insert = [&] {
        ++next;
        endLeftOpen = false;
        bool ending = false;
        db->BeginTransaction();
        try {
            db->ExecuteCommand("insert into t values (" + std::to_string(next) + ", 'new')");
            db->ExecuteCommand("insert into t values (" + std::to_string(next + 1000) + ", 'new')");
            ending = true;
            db->EndTransaction();
        } catch (...) {
            if (ending)
                endLeftOpen = db->HoldsTransaction();
            try {
                db->Rollback();
            } catch (const SQLiteException &) {
            }
            throw;
        }
    };
    Sweep(insert, [&](bool raised, const std::string &what) {
        if (raised) {
            EXPECT_EQ(what.find("not an error"), std::string::npos) << what;
            EXPECT_TRUE(what.find("not enough memory") != std::string::npos ||
                        what.find("out of memory") != std::string::npos)
                << what;
        }
        EXPECT_FALSE(endLeftOpen);
        // And what the owner's undo left, seen before any other statement runs on the connection.
        EXPECT_EQ(db->GetTransactionDepth(), 0);
        EXPECT_FALSE(db->HoldsTransaction());
        EXPECT_TRUE(AnotherConnectionCanWrite());
        const int rows = db->ExecuteScalar("select count(*) from t where code in (" +
                                           std::to_string(next) + ", " +
                                           std::to_string(next + 1000) + ")");
        EXPECT_EQ(rows, raised ? 0 : 2) << what;
        // Memory back: the next transaction begins and commits.
        EXPECT_NO_THROW(insert());
        EXPECT_EQ(db->ExecuteScalar("select count(*) from t where code = " + std::to_string(next)), 1);
    });
}

// A ROLLBACK that SQLite cannot run for want of memory (a transaction begun in SQL of its own,
// so without the statement that the connection prepares for its undo at a begin) leaves the
// transaction to be ended before the next statement: it is not the owner's any more, nothing of
// it is committed, and with memory back the next statement ends it and the next transaction
// begins on a clean connection.
TEST_F(SQLiteFailures, AnUndoThatFailsIsEndedBeforeTheNextStatement)
{
    db->ExecuteScript("begin; create table u (n integer); insert into t values (2, 'two');");
    {
        TestSupport::FailedSQLiteAllocation noMemory(1, TestSupport::SQLiteFailure::FromThereOn);
        EXPECT_THROW(db->Rollback(), SQLiteException);
        EXPECT_TRUE(noMemory.Reached());
        EXPECT_EQ(db->GetTransactionDepth(), 0);
        EXPECT_FALSE(db->IsInTransaction());
        EXPECT_TRUE(db->HoldsTransaction());
        // While memory stays short, no other transaction begins inside it.
        EXPECT_THROW(db->BeginTransaction(), SQLiteException);
        EXPECT_EQ(db->GetTransactionDepth(), 0);
    }
    EXPECT_FALSE(AnotherConnectionCanWrite());

    EXPECT_EQ(db->ExecuteScalar("select count(*) from t"), 1);
    EXPECT_FALSE(db->HoldsTransaction());
    EXPECT_EQ(db->ExecuteScalar("select count(*) from sqlite_master where name = 'u'"), 0);
    db->BeginTransaction();
    db->ExecuteCommand("insert into t values (4, 'four')");
    db->EndTransaction();
    EXPECT_EQ(db->ExecuteScalar("select count(*) from t"), 2);
    EXPECT_TRUE(AnotherConnectionCanWrite());
}

} // namespace

// Some steps fail for want of memory under a message of another failure (the temporary database
// that cannot be made is "unable to open a temporary database file"): the lack of memory is said
// all the same, so that nobody looks for a disk or a folder at fault.
TEST_F(SQLiteFailures, ALackOfMemoryIsSaidWhateverStepItStopped)
{
    int next = 0;
    Sweep(
        [&] {
            ++next;
            db->ExecuteCommand("create temp table scratch" + std::to_string(next) + " (x)");
            db->ExecuteCommand("insert into scratch" + std::to_string(next) + " values (1)");
        },
        [&](bool raised, const std::string &what) {
            if (raised)
                EXPECT_TRUE(what.find("not enough memory") != std::string::npos ||
                            what.find("out of memory") != std::string::npos)
                    << what;
            EXPECT_EQ(db->ExecuteScalar("select count(*) from t"), 1);
        });
}
