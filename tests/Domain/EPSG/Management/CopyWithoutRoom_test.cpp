// Copies into a user database that runs out of room half-way, on a small file system that fills
// and under SQLite's own page limit: a failed copy leaves every table as it was and says why,
// nothing is raised to the caller, and the same copy succeeds once there is room. A delete on a
// full file system fails the same way.
#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DB/SQLite.h"
#include "Domain/EPSG/Database/EPSG_DB.h"
#include "Domain/EPSG/Database/Tables/CoordOp_EPSG_DAO.h"
#include "Domain/EPSG/Entities/EntityTypes.h"
#include "Domain/EPSG/Management/CRSManager.h"
#include "Domain/GeoFiles/GeoFileTestSupport.h"
#include "ManagementFixture.h"
#include "support/Volumes.h"

namespace {

using namespace Domain::EPSG;
using namespace ManagementTest;
namespace fs = std::filesystem;

// The user database of the fixture, moved onto a small file system of `room` bytes beyond its
// size (with small pages, so that a transaction's journal grows page by page), and opened there.
struct UserOnSmallVolume {
    std::unique_ptr<TestSupport::SmallVolume> volume;
    std::unique_ptr<EPSG_DB> user;
    std::size_t size = 0;

    UserOnSmallVolume(std::unique_ptr<EPSG_DB> &fixtureUser, std::size_t room)
    {
        Exec(*fixtureUser, "pragma page_size = 512; vacuum;");
        const fs::path original = fs::path(fixtureUser->GetPath());
        size = static_cast<std::size_t>(fs::file_size(original)) + room;
        fixtureUser.reset();
        volume = std::make_unique<TestSupport::SmallVolume>(size);
        if (!volume->IsMounted())
            return;
        fs::create_directories(volume->Path() / "EPSG");
        const fs::path path = volume->Path() / "EPSG" / "epsg_user_v10.db";
        fs::copy_file(original, path);
        user = EPSG_DB::CreateUserDB(path.string(), volume->Path().string(), false);
    }
    ~UserOnSmallVolume()
    {
        user.reset(); // before the volume goes
    }
    // Leaves `bytes` free beyond what the files take now.
    bool LeaveFree(std::size_t bytes)
    {
        const std::size_t used = size - volume->FreeBytes();
        size = used + bytes;
        return volume->Remount(size);
    }
};

// One copy through the service, as the CRS Manager's Copy page makes it; `nested` runs it inside
// a transaction of the caller, as the pages that save new records do.
struct Copy {
    int code = 0;
    std::string error;
    bool raised = false;
};

Copy CopyCRS(CRSManager &manager, EPSG_DB &source, EPSG_DB &target, int code, bool nested)
{
    Copy copy;
    try {
        if (nested)
            target.BeginTransaction();
        copy.code = manager.ImportEntity(&source, &target, etCoordRefSys, code);
        copy.error = manager.GetLastError();
        if (nested && copy.code != 0)
            target.CommitTransaction(true);
        else if (nested)
            target.Rollback();
    } catch (const std::exception &e) {
        copy.raised = true;
        copy.error = e.what();
    }
    return copy;
}

// Tries the copy with more and more room, from none, until it succeeds. Every failure must
// leave the database as it was, name the full disk and raise nothing; returns the number of
// failed tries.
template <class GiveRoom>
int CopyUntilThereIsRoom(EPSG_DB &user, int code, bool nested, int maxSteps, GiveRoom giveRoom)
{
    CRSManager manager;
    const TableCounts before = CountEveryTable(user);
    int failures = 0;
    for (int step = 0; step < maxSteps; ++step) {
        giveRoom(step);
        const Copy copy = CopyCRS(manager, *Reference(), user, code, nested);
        SCOPED_TRACE("EPSG " + std::to_string(code) + ", room step " + std::to_string(step));
        EXPECT_FALSE(copy.raised) << copy.error;
        EXPECT_FALSE(user.IsInTransaction());
        if (copy.code != 0) {
            EXPECT_EQ(copy.code, code);
            EXPECT_EQ(Count(user, "epsg_coordinatereferencesystem where coord_ref_sys_code = " +
                                      std::to_string(code)),
                      1);
            return failures;
        }
        ++failures;
        EXPECT_NE(copy.error.find("unable to import Coordinate Reference System " +
                                  std::to_string(code) + ": database or disk is full"),
                  std::string::npos)
            << copy.error;
        EXPECT_EQ(CountEveryTable(user), before);
    }
    ADD_FAILURE() << "the copy of " << code << " never succeeded";
    return failures;
}

class CopyWithoutRoom : public RealDatabases {};

TEST_F(CopyWithoutRoom, AtEveryPageLimitBelowTheNeedNothingStaysAndTheCopyLaterSucceeds)
{
    // SQLite's page limit makes the file full at a chosen size, through the same failure a full
    // disk gives.
    for (const bool nested : {false, true}) {
        for (const int code : {5514, 3857}) {
            SetUp();
            // Small pages and none free: a copy needs several new pages, so that the limit
            // falls at several points of it.
            Exec(User(), "pragma page_size = 512; vacuum;");
            const int pages = User().GetSQLite()->ExecuteScalar("pragma page_count");
            const int failures =
                CopyUntilThereIsRoom(User(), code, nested, 200, [&](int step) {
                    User().GetSQLite()->ExecuteScalar("pragma max_page_count = " +
                                                      std::to_string(pages + step));
                });
            EXPECT_GE(failures, 2) << code << (nested ? " nested" : "");
            TearDown();
        }
    }
}

TEST_F(CopyWithoutRoom, AGeoFileImportIntoAFullDatabaseChangesNothingAndSaysWhy)
{
    const std::string path = (m_folder->Path() / "ed50.geo").string();
    GeoFileTest::WriteFile(path, GeoFileTest::JoinLines(GeoFileTest::Ed50Utm31Lines()));
    Exec(User(), "pragma page_size = 512; vacuum; pragma max_page_count = 1;");
    const TableCounts before = CountEveryTable(User());
    CRSManager manager;
    bool imported = true;
    EXPECT_NO_THROW(imported = manager.ImportGeoFile(&User(), path, "ED50", "UTM 31N",
                                                     "From ED50 to WGS 84",
                                                     "International 1924", &Ref()));
    EXPECT_FALSE(imported);
    EXPECT_NE(manager.GetLastError().find("database or disk is full"), std::string::npos)
        << manager.GetLastError();
    EXPECT_FALSE(User().IsInTransaction());
    EXPECT_EQ(CountEveryTable(User()), before);

    Exec(User(), "pragma max_page_count = 1000000;");
    EXPECT_TRUE(manager.ImportGeoFile(&User(), path, "ED50", "UTM 31N", "From ED50 to WGS 84",
                                      "International 1924", &Ref()))
        << manager.GetLastError();
}

// A geo file import writes the database's reference rows in its own transaction: an import
// that the disk stops at any point leaves every row as it was, those the reference rows would
// have refreshed included, and says why; so does one that the disk stops among its parameter
// values, which their store frees once whatever the stop.
TEST_F(CopyWithoutRoom, AGeoImportOnAFileSystemThatFillsLeavesEveryRowAsItWasAndSaysWhy)
{
    const struct {
        const char *what;
        // A user database of an older program lacks the reference rows the import puts in: the
        // parameter usages of the methods, units and axes.
        const char *older;
        bool fromReference;
    } cases[] = {
        {"an older user database, known CRSs from the reference",
         "delete from epsg_coordoperationparamusage; delete from epsg_unitofmeasure; "
         "delete from epsg_coordinateaxis;",
         true},
        {"the user database as made, nothing from the reference", "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        const std::string file = (m_folder->Path() / "ed50.geo").string();
        GeoFileTest::WriteFile(file, GeoFileTest::JoinLines(GeoFileTest::Ed50Utm31Lines()));
        Exec(User(), c.older);
        UserOnSmallVolume disk(m_user, 4u << 20);
        if (!disk.volume->IsMounted())
            GTEST_SKIP() << disk.volume->Why();
        ASSERT_FALSE(disk.user->IsNotOpen()) << disk.user->GetErrorMessage();
        EPSG_DB &user = *disk.user;
        const TableContents before = ContentsOfEveryTable(user);
        CRSManager manager;
        int failures = 0;
        bool imported = false;
        for (int step = 0; step < 400 && !imported; ++step) {
            SCOPED_TRACE("room step " + std::to_string(step));
            ASSERT_TRUE(disk.LeaveFree(4096u * static_cast<std::size_t>(step)));
            EXPECT_NO_THROW(imported = manager.ImportGeoFile(
                                &user, file, "ED50", "UTM 31N", "From ED50 to WGS 84",
                                "International 1924", c.fromReference ? &Ref() : nullptr));
            EXPECT_FALSE(user.IsInTransaction());
            if (imported)
                break;
            ++failures;
            EXPECT_NE(manager.GetLastError().find("database or disk is full"), std::string::npos)
                << manager.GetLastError();
            ASSERT_EQ(ChangedTables(before, ContentsOfEveryTable(user)), std::vector<std::string>{});
        }
        ASSERT_TRUE(imported) << manager.GetLastError();
        EXPECT_GE(failures, 2);
        EXPECT_EQ(Count(user, "epsg_coordoperationparamusage where coord_op_method_code = 9807"), 5);
        EXPECT_EQ(Count(user, "epsg_coordinatereferencesystem where coord_ref_sys_name = 'UTM 31N'"),
                  1);
        TearDown();
    }
}

// A delete that the disk stops, wherever it stops (among the parameter values of the CRS's
// operations too), names the record the user chose and the reason, and deletes nothing.
TEST_F(CopyWithoutRoom, ADeleteOnAFileSystemThatFillsNamesTheChosenRecordAndTheFullDisk)
{
    CRSManager manager;
    std::vector<EntitySummary> operations;
    Ref().CoordOpDAO->GetOperationSummariesOfCRS(4230, operations, false);
    int copied = 0;
    for (const EntitySummary &operation : operations)
        if (manager.ImportEntity(&Ref(), &User(), etCoordOp, operation.code) != 0)
            ++copied;
    ASSERT_GE(copied, 10) << manager.GetLastError();
    UserOnSmallVolume disk(m_user, 4u << 20);
    if (!disk.volume->IsMounted())
        GTEST_SKIP() << disk.volume->Why();
    ASSERT_FALSE(disk.user->IsNotOpen()) << disk.user->GetErrorMessage();
    EPSG_DB &user = *disk.user;
    const DeletePlan plan = manager.PlanDelete(&user, etCoordRefSys, {4230});
    ASSERT_FALSE(plan.Refused()) << plan.error;
    ASSERT_GE(plan.operations.size(), 10u);
    const TableContents before = ContentsOfEveryTable(user);
    int failures = 0;
    bool deleted = false;
    for (int step = 0; step < 400 && !deleted; ++step) {
        SCOPED_TRACE("room step " + std::to_string(step));
        ASSERT_TRUE(disk.LeaveFree(4096u * static_cast<std::size_t>(step)));
        EXPECT_NO_THROW(deleted = manager.ExecuteDelete(&user, plan, true));
        EXPECT_FALSE(user.IsInTransaction());
        if (deleted)
            break;
        ++failures;
        EXPECT_EQ(manager.GetLastError(), "unable to delete Coordinate Reference System code "
                                          "4230: database or disk is full");
        ASSERT_EQ(ChangedTables(before, ContentsOfEveryTable(user)), std::vector<std::string>{});
    }
    ASSERT_TRUE(deleted) << manager.GetLastError();
    EXPECT_GE(failures, 2);
    EXPECT_EQ(Count(user, "epsg_coordoperation where source_crs_code = 4230 or "
                          "target_crs_code = 4230"),
              0);
    EXPECT_EQ(Count(user, "epsg_coordinatereferencesystem where coord_ref_sys_code = 4230"), 0);
}

TEST_F(CopyWithoutRoom, OnAFileSystemThatFillsNothingStaysAndTheCopyLaterSucceeds)
{
    const fs::path original = fs::path(User().GetPath());
    const auto fileSize = static_cast<std::size_t>(fs::file_size(original));
    m_user.reset();
    TestSupport::SmallVolume volume(fileSize + (4u << 20));
    if (!volume.IsMounted())
        GTEST_SKIP() << volume.Why();
    fs::create_directories(volume.Path() / "EPSG");
    const fs::path path = volume.Path() / "EPSG" / "epsg_user_v10.db";
    fs::copy_file(original, path);

    for (const int code : {5514, 3857}) {
        const std::size_t used = fileSize + (4u << 20) - volume.FreeBytes();
        auto user = EPSG_DB::CreateUserDB(path.string(), volume.Path().string(), false);
        ASSERT_FALSE(user->IsNotOpen()) << user->GetErrorMessage();
        // 4096 bytes more room at each try, from none; 53,248 bytes among them.
        const int failures = CopyUntilThereIsRoom(*user, code, false, 400, [&](int step) {
            ASSERT_TRUE(volume.Remount(used + 4096u * static_cast<std::size_t>(step)));
        });
        EXPECT_GE(failures, 2) << code;
        user.reset();
        ASSERT_TRUE(volume.Remount(fileSize + (4u << 20)));
    }
}

TEST_F(CopyWithoutRoom, ADeleteOnAFullFileSystemKeepsTheRecordAndSaysWhy)
{
    const fs::path original = fs::path(User().GetPath());
    const auto fileSize = static_cast<std::size_t>(fs::file_size(original));
    m_user.reset();
    const std::size_t size = fileSize + (4u << 20);
    TestSupport::SmallVolume volume(size);
    if (!volume.IsMounted())
        GTEST_SKIP() << volume.Why();
    fs::create_directories(volume.Path() / "EPSG");
    const fs::path path = volume.Path() / "EPSG" / "epsg_user_v10.db";
    fs::copy_file(original, path);
    auto user = EPSG_DB::CreateUserDB(path.string(), volume.Path().string(), false);
    ASSERT_FALSE(user->IsNotOpen()) << user->GetErrorMessage();
    CRSManager manager;
    ASSERT_EQ(manager.ImportEntity(Reference(), user.get(), etCoordRefSys, 23031), 23031)
        << manager.GetLastError();
    const DeletePlan plan = manager.PlanDelete(user.get(), etCoordRefSys, {23031});
    ASSERT_TRUE(plan.error.empty()) << plan.error;
    const TableCounts before = CountEveryTable(*user);

    // No room left: the delete cannot write its journal.
    ASSERT_TRUE(volume.Remount(size - volume.FreeBytes()));
    bool deleted = true;
    EXPECT_NO_THROW(deleted = manager.ExecuteDelete(user.get(), plan, true));
    EXPECT_FALSE(deleted);
    EXPECT_NE(manager.GetLastError().find(
                  "unable to delete Coordinate Reference System code 23031: database or disk is full"),
              std::string::npos)
        << manager.GetLastError();
    EXPECT_FALSE(user->IsInTransaction());
    EXPECT_EQ(CountEveryTable(*user), before);

    ASSERT_TRUE(volume.Remount(size));
    EXPECT_TRUE(manager.ExecuteDelete(user.get(), plan, true)) << manager.GetLastError();
    EXPECT_EQ(Count(*user, "epsg_coordinatereferencesystem where coord_ref_sys_code = 23031"), 0);
    user.reset();
}

} // namespace
