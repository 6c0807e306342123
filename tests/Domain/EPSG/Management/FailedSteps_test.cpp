// Steps of the CRS Manager's changes that run out of memory on the way: the dataset version that
// a copy is stamped with is read whole or the change fails, a write unit whose undo fails ends
// without raising, and one whose commit fails is undone.
#include <cstdint>
#include <memory>
#include <new>
#include <string>

#include <gtest/gtest.h>

#include "DB/SQLite.h"
#include "DB/SQLiteException.h"
#include "Domain/EPSG/Database/DAOTransaction.h"
#include "Domain/EPSG/Database/DBVersion.h"
#include "Domain/EPSG/Database/EPSG_DB.h"
#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Entities/EntityTypes.h"
#include "Domain/EPSG/Management/CRSManager.h"
#include "ManagementFixture.h"
#include "support/FailingAllocations.h"
#include "support/FailingSQLiteAllocations.h"

namespace {

using namespace Domain::EPSG;
using namespace ManagementTest;

using FailedSteps = RealDatabases;

// The version read with SQLite's Nth allocation failed, for every N of the read: the version
// as it stands, or a failure; never an unknown version, which a copy would be stamped with.
TEST_F(FailedSteps, TheDatasetVersionIsReadWholeOrNotAtAll)
{
    ASSERT_TRUE(TestSupport::SQLiteAllocationsCanFail());
    const Domain::DBVersion clean(Reference());
    ASSERT_FALSE(clean.VersionNumber.empty());
    std::uint64_t total = 0;
    {
        TestSupport::FailedSQLiteAllocation counting(0);
        const Domain::DBVersion version(Reference());
        total = counting.Stop();
    }
    ASSERT_GT(total, 0u);
    int failures = 0;
    for (std::uint64_t n = 1; n <= total; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(total));
        TestSupport::FailedSQLiteAllocation failure(n);
        try {
            const Domain::DBVersion version(Reference());
            failure.Stop();
            EXPECT_EQ(version.VersionNumber, clean.VersionNumber);
            EXPECT_EQ(version.Authority, "EPSG");
        } catch (const DB::SQLiteException &e) {
            failure.Stop();
            ++failures;
            EXPECT_NE(e.GetReason().find("out of memory"), std::string::npos) << e.what();
        }
        EXPECT_TRUE(failure.Reached());
    }
    EXPECT_GT(failures, 0);
}

// A version table that lacks a column reads as an unknown version, as before.
TEST_F(FailedSteps, ADamagedVersionTableReadsAsAnUnknownVersion)
{
    TestSupport::TempDir folder;
    const std::string path = (folder.Path() / "damaged.db").string();
    {
        DB::SQLite file(path, DB::SQLite::ReadWrite);
        file.ExecuteScript("create table epsg_versionhistory (version_history_code integer);"
                           "insert into epsg_versionhistory values (1);");
    }
    DB::SQLite file(path, DB::SQLite::ReadOnly);
    EXPECT_THROW(Domain::NewestReleaseRow(file), DB::SQLiteException);
    try {
        Domain::NewestReleaseRow(file);
    } catch (const DB::SQLiteException &e) {
        EXPECT_TRUE(DB::SQLiteException::IsDamagedDataCode(e.GetResultCode())) << e.what();
    }
}

// A write unit of a data-access object that ends without its commit while SQLite cannot roll
// back (no memory to parse ROLLBACK again after the schema changed) ends quietly: its work is
// not kept, and with memory back the next change of the database works.
TEST_F(FailedSteps, AWriteUnitWhoseUndoFailsEndsQuietlyAndKeepsNothing)
{
    ASSERT_TRUE(TestSupport::SQLiteAllocationsCanFail());
    EPSG_DB &user = User();
    std::unique_ptr<TestSupport::FailedSQLiteAllocation> noMemory;
    {
        DAOTransaction unit(*user.CoordRefSysDAO);
        Exec(user, "create table scratch (n integer); insert into scratch values (1);");
        noMemory = std::make_unique<TestSupport::FailedSQLiteAllocation>(
            1, TestSupport::SQLiteFailure::FromThereOn);
        // Ends here, without its commit.
    }
    EXPECT_TRUE(noMemory->Reached());
    noMemory.reset();
    EXPECT_FALSE(user.IsInTransaction());
    EXPECT_EQ(Count(user, "sqlite_master where name = 'scratch'"), 0);
    EXPECT_FALSE(user.GetSQLite()->HoldsTransaction());
    CRSManager manager;
    EXPECT_EQ(manager.ImportEntity(Reference(), &user, etCoordRefSys, 4326), 4326)
        << manager.GetLastError();
}

// A write unit inside the caller's transaction whose commit runs out of memory before it ends
// the unit is undone by its end: the caller's commit keeps nothing of it.
TEST_F(FailedSteps, AWriteUnitWhoseCommitFailsIsUndone)
{
    EPSG_DB &user = User();
    Exec(user, "create table scratch (n integer); insert into scratch values (1);");
    user.BeginTransaction();
    {
        DAOTransaction unit(*user.CoordRefSysDAO);
        Exec(user, "insert into scratch values (2);");
        TestSupport::FailedAllocation noMemory(1);
        EXPECT_THROW(unit.Commit(), std::bad_alloc);
        EXPECT_TRUE(TestSupport::AllocationWasFailed());
    }
    user.CommitTransaction();
    EXPECT_EQ(Count(user, "scratch"), 1);
}

} // namespace
