// The SQLite layer with the Nth allocation of a step failed, for each N: a read of a kept
// statement and a whole transaction end as done or not done, with nothing left open, no abort,
// and the failure told as what it is.
#include "DB/SQLite.h"

#include "support/FailingAllocations.h"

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
        db = std::make_unique<SQLite>(":memory:", SQLite::ReadWrite);
        db->ExecuteScript("create table t (code integer primary key, name text);"
                          "insert into t values (1, 'one');");
    }

    // Runs the step with each of its allocations failed in turn; `check` looks at what each run
    // left, told whether the step raised (and what).
    void Sweep(const std::function<void()> &step,
               const std::function<void(bool raised, const std::string &what)> &check)
    {
        std::uint64_t total = 0;
        {
            TestSupport::FailedAllocation counting(0);
            step();
            total = counting.Stop();
        }
        ASSERT_GT(total, 0u);
        for (const std::uint64_t n : TestSupport::AllocationsToFail(total, 200, 50)) {
            SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(total));
            bool raised = false;
            std::string what;
            {
                TestSupport::FailedAllocation failure(n);
                try {
                    step();
                } catch (const std::bad_alloc &) {
                    raised = true;
                    what = "not enough memory";
                } catch (const std::exception &e) {
                    raised = true;
                    what = e.what();
                }
            }
            check(raised, what);
        }
    }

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

// A transaction is committed whole or not at all and never left open; a lack of memory is said
// as such, not as a refusal of SQLite ("not an error").
TEST_F(SQLiteFailures, ATransactionIsCommittedWholeOrNotAtAllAndNeverLeftOpen)
{
    int next = 1;
    Sweep(
        [&] {
            ++next;
            db->BeginTransaction();
            db->ExecuteCommand("insert into t values (" + std::to_string(next) + ", 'new')");
            db->EndTransaction();
        },
        [&](bool raised, const std::string &what) {
            if (raised) {
                EXPECT_EQ(what.find("not an error"), std::string::npos) << what;
                db->Rollback(); // the owner's undo on the way out, as a guard does
            }
            EXPECT_FALSE(db->IsInTransaction());
            EXPECT_EQ(db->GetTransactionDepth(), 0);
            const int rows = db->ExecuteScalar("select count(*) from t where code = " +
                                               std::to_string(next));
            EXPECT_EQ(rows, raised ? 0 : 1) << what;
        });
}

} // namespace
