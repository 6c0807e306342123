// The changes of a user database that the CRS Manager window makes, with the Nth allocation of
// the change failed for each N in turn: of operator new (support/FailingAllocations.h), and of
// SQLite's own allocator once or from there on until the change returns
// (support/FailingSQLiteAllocations.h), each allocator a test of its own. The reference database
// copied from starts each run with empty caches, so that its reads fail too. Each run ends with
// the change made whole or not at all, no transaction left open, the data-access caches agreeing
// with the file, nothing raised by a function that promises not to raise, the lack of memory
// named, and the same change run again with memory back ending as a clean run ends. The
// sanitized build tries every N.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DB/SQLite.h"
#include "Domain/EPSG/Database/EPSG_DB.h"
#include "Domain/EPSG/Database/Tables/CoordOp_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Entities/CoordOp.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Entities/EntityTypes.h"
#include "Domain/EPSG/Management/CRSManager.h"
#include "Domain/GeoFiles/GeoFileTestSupport.h"
#include "ManagementFixture.h"
#include "support/FailingAllocations.h"
#include "support/FailingSQLiteAllocations.h"

namespace {

using namespace Domain::EPSG;
using namespace ManagementTest;
namespace fs = std::filesystem;

// One change as the window makes it: true when made, else the reason in `error`.
using Change = std::function<bool(CRSManager &manager, EPSG_DB &user, std::string &error)>;

struct Outcome {
    bool made = false;
    std::string error;
    bool raised = false;
};

Outcome RunChange(const Change &change, CRSManager &manager, EPSG_DB &user)
{
    Outcome outcome;
    try {
        outcome.made = change(manager, user, outcome.error);
    } catch (const std::exception &e) {
        outcome.raised = true;
        outcome.error = e.what();
    }
    return outcome;
}

// The codes of a table's records.
std::set<int> Codes(EPSG_DB &db, const std::string &table, const std::string &column)
{
    std::set<int> codes;
    auto row = db.GetSQLite()->ExecuteQuery("select " + column + " from " + table);
    for (bool more = row != nullptr; more; more = row->Next())
        codes.insert(row->GetInt(0));
    return codes;
}

std::string FileBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What a run leaves: the file, its rows, the CRS and operation codes, and the manager's log.
struct State {
    std::string bytes;
    TableContents rows;
    std::set<int> crsCodes;
    std::set<int> operationCodes;
    std::size_t logSize = 0;
};

State StateOf(EPSG_DB &user, const CRSManager &manager)
{
    return State{FileBytes(user.GetPath()), ContentsOfEveryTable(user),
                 Codes(user, "epsg_coordinatereferencesystem", "coord_ref_sys_code"),
                 Codes(user, "epsg_coordoperation", "coord_op_code"), manager.GetLog().size()};
}

// The database holds the rows of the state: the same file (what a rollback or the same change
// leaves), else the same rows, read only then since reading them all is slow.
void ExpectRowsOf(const State &state, EPSG_DB &user)
{
    if (FileBytes(user.GetPath()) != state.bytes) {
        EXPECT_EQ(ChangedTables(state.rows, ContentsOfEveryTable(user)), std::vector<std::string>{});
    }
}

// Every CRS and operation that the change adds or removes, as the data-access objects serve it
// now, is what the file holds: present with the file's name (an operation with as many values as
// the file has), or absent.
void ExpectCachesAgreeWithTheFile(EPSG_DB &user, const State &before, const State &clean)
{
    std::set<int> crsCodes = before.crsCodes;
    crsCodes.insert(clean.crsCodes.begin(), clean.crsCodes.end());
    for (int code : crsCodes) {
        const std::string where = " where coord_ref_sys_code = " + std::to_string(code);
        const bool inFile = Count(user, "epsg_coordinatereferencesystem" + where) == 1;
        const CoordRefSys *crs = user.CoordRefSysDAO->GetByCode(code);
        EXPECT_EQ(crs != nullptr, inFile) << "CRS " << code;
        if (crs != nullptr && inFile) {
            EXPECT_EQ(crs->name, Text(user, "select coord_ref_sys_name from "
                                            "epsg_coordinatereferencesystem" + where))
                << "CRS " << code;
        }
    }
    std::set<int> operationCodes = before.operationCodes;
    operationCodes.insert(clean.operationCodes.begin(), clean.operationCodes.end());
    for (int code : operationCodes) {
        const bool inFile =
            Count(user, "epsg_coordoperation where coord_op_code = " + std::to_string(code)) == 1;
        const CoordOp *operation = user.CoordOpDAO->GetByCode(code);
        EXPECT_EQ(operation != nullptr, inFile) << "operation " << code;
        if (operation != nullptr && inFile) {
            EXPECT_EQ(static_cast<int>(operation->parameterValues.size()),
                      Count(user, "epsg_coordoperationparamvalue where coord_op_code = " +
                                      std::to_string(code)))
                << "operation " << code;
        }
    }
}

// One test of each change for each allocator (a parameter), so that the sweeps, long in the
// sanitized build, run side by side.
class AllocationFailures : public RealDatabases,
                           public ::testing::WithParamInterface<TestSupport::FailingAllocator> {
protected:
    // The user database of the fixture, with `prepare` done on it, is the start of every run:
    // each run has a copy of its own.
    void Prepare(const std::function<void(CRSManager &, EPSG_DB &)> &prepare)
    {
        CRSManager manager;
        prepare(manager, User());
        m_template = fs::path(User().GetPath());
        m_user.reset();
    }

    std::unique_ptr<EPSG_DB> FreshCopy(const std::string &name)
    {
        const fs::path path = m_folder->Path() / "EPSG" / ("epsg_user_" + name + ".db");
        fs::remove(path);
        fs::copy_file(m_template, path);
        auto user = EPSG_DB::CreateUserDB(path.string(), m_folder->Path().string(), false);
        EXPECT_FALSE(user->IsNotOpen()) << user->GetErrorMessage();
        // No waiting for the disk at each commit: what a change leaves is the same.
        user->GetSQLite()->ExecuteCommand("pragma synchronous = off");
        return user;
    }

    // The sweep, for the test's allocator: a clean run counts the change's allocations and gives
    // the state it leaves; then, for each N, a run on a fresh copy with the Nth allocation
    // failed, checked, and the change run again.
    void Sweep(const Change &change, std::uint64_t every, std::uint64_t spread)
    {
        ASSERT_TRUE(TestSupport::SQLiteAllocationsCanFail());
        SCOPED_TRACE(TestSupport::NameOf(GetParam()));
        SweepOf(GetParam(), change, every, spread);
    }

    void SweepOf(TestSupport::FailingAllocator allocator, const Change &change,
                 std::uint64_t every, std::uint64_t spread)
    {
        State before;
        State clean;
        std::uint64_t total = 0;
        {
            auto user = FreshCopy("before");
            before = StateOf(*user, CRSManager());
        }
        // What is made once per program (the reference's kept statements, a first use) is made
        // before the count, so that every run after it asks for the same allocations.
        {
            auto user = FreshCopy("first");
            CRSManager manager;
            Reference()->ResetCaches();
            ASSERT_TRUE(RunChange(change, manager, *user).made);
        }
        {
            auto user = FreshCopy("clean");
            CRSManager manager;
            Outcome outcome;
            Reference()->ResetCaches();
            {
                TestSupport::FailedAllocationIn counting(allocator, 0);
                outcome = RunChange(change, manager, *user);
                total = counting.Stop();
            }
            ASSERT_TRUE(outcome.made) << outcome.error;
            ASSERT_FALSE(outcome.raised) << outcome.error;
            clean = StateOf(*user, manager);
            ASSERT_NE(clean.rows, before.rows);
        }
        ASSERT_GT(total, 0u);
        int failures = 0;
        for (const std::uint64_t n : TestSupport::AllocationsToFail(total, every, spread)) {
            SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(total));
            auto user = FreshCopy("run");
            CRSManager manager;
            Outcome outcome;
            bool failed = false;
            // The reference's reads and caching fail too, as in a run of the window.
            Reference()->ResetCaches();
            {
                TestSupport::FailedAllocationIn failure(allocator, n);
                outcome = RunChange(change, manager, *user);
                failed = failure.Reached();
            }
            EXPECT_TRUE(failed) << "the allocation was not reached";
            EXPECT_FALSE(outcome.raised) << outcome.error;
            // Seen before any other statement runs on the connection: no level is open. SQLite
            // may still hold the transaction only when its undo failed too, for want of memory
            // to parse ROLLBACK again after the change altered the schema; the next statement
            // ends it, memory back.
            EXPECT_FALSE(user->IsInTransaction());
            EXPECT_FALSE(user->GetSQLite()->IsInTransaction());
            if (user->GetSQLite()->HoldsTransaction()) {
                EXPECT_EQ(allocator, TestSupport::FailingAllocator::SQLiteFromThereOn);
            }
            Count(*user, "sqlite_master");
            EXPECT_FALSE(user->GetSQLite()->HoldsTransaction());
            ExpectRowsOf(outcome.made ? clean : before, *user);
            EXPECT_EQ(manager.GetLog().size(), outcome.made ? clean.logSize : before.logSize);
            if (!outcome.made) {
                ++failures;
                EXPECT_TRUE(outcome.error.find("not enough memory") != std::string::npos ||
                            outcome.error.find("out of memory") != std::string::npos)
                    << outcome.error;
            }
            ExpectCachesAgreeWithTheFile(*user, before, clean);
            if (!outcome.made) {
                const Outcome again = RunChange(change, manager, *user);
                EXPECT_TRUE(again.made) << again.error;
                ExpectRowsOf(clean, *user);
                ExpectCachesAgreeWithTheFile(*user, before, clean);
            }
            if (HasFailure())
                return; // one N that fails tells what the others would
        }
        EXPECT_GT(failures, 0);
    }

    fs::path m_template;
};

Change CopyCRS(int code)
{
    return [code](CRSManager &manager, EPSG_DB &user, std::string &error) {
        const int copied = manager.ImportEntity(Reference(), &user, etCoordRefSys, code);
        error = manager.GetLastError();
        return copied == code;
    };
}

TEST_P(AllocationFailures, ACopyOfACRSIntoAnEmptyUserDatabase)
{
    Prepare([](CRSManager &, EPSG_DB &) {});
    Sweep(CopyCRS(2154), 60, 30);
}

TEST_P(AllocationFailures, ACopyOfAProjectedCRSBesideItsBase)
{
    Prepare([](CRSManager &manager, EPSG_DB &user) {
        ASSERT_EQ(manager.ImportEntity(Reference(), &user, etCoordRefSys, 4326), 4326)
            << manager.GetLastError();
    });
    Sweep(CopyCRS(32631), 60, 30);
}

TEST_P(AllocationFailures, ThePlanAndDeleteOfACopiedCRS)
{
    Prepare([](CRSManager &manager, EPSG_DB &user) {
        ASSERT_EQ(manager.ImportEntity(Reference(), &user, etCoordRefSys, 2154), 2154)
            << manager.GetLastError();
    });
    // The arguments are the caller's, made before the change begins.
    const std::vector<int> codes{2154};
    Sweep(
        [&codes](CRSManager &manager, EPSG_DB &user, std::string &error) {
            const DeletePlan plan = manager.PlanDelete(&user, etCoordRefSys, codes);
            if (plan.Refused()) {
                error = plan.error;
                return false;
            }
            const bool deleted = manager.ExecuteDelete(&user, plan, true);
            error = manager.GetLastError();
            return deleted;
        },
        60, 30);
}

TEST_P(AllocationFailures, AGeoFileImport)
{
    const std::string path = (m_folder->Path() / "ed50_utm31.geo").string();
    GeoFileTest::WriteFile(path, GeoFileTest::JoinLines(GeoFileTest::Ed50Utm31Lines()));
    Prepare([](CRSManager &, EPSG_DB &) {});
    // The arguments are the caller's, made before the change begins.
    const std::vector<std::string> names{"ED50", "UTM 31N", "From ED50 to WGS 84",
                                         "International 1924"};
    Sweep(
        [&path, &names](CRSManager &manager, EPSG_DB &user, std::string &error) {
            const bool imported = manager.ImportGeoFile(&user, path, names[0], names[1], names[2],
                                                        names[3], Reference());
            error = manager.GetLastError();
            return imported;
        },
        60, 30);
}

INSTANTIATE_TEST_SUITE_P(
    EveryAllocator, AllocationFailures, ::testing::ValuesIn(TestSupport::kEveryFailingAllocator),
    [](const ::testing::TestParamInfo<TestSupport::FailingAllocator> &info) -> std::string {
        switch (info.param) {
        case TestSupport::FailingAllocator::OperatorNew: return "OperatorNew";
        case TestSupport::FailingAllocator::SQLiteOnce: return "SQLiteOnce";
        case TestSupport::FailingAllocator::SQLiteFromThereOn: return "SQLiteFromThereOn";
        }
        return "Unknown";
    });

} // namespace
