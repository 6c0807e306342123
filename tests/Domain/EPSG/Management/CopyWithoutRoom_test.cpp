// Copies into a user database that runs out of room half-way, on a small file system that fills
// and under SQLite's own page limit: a failed copy leaves every table as it was and says why,
// nothing is raised to the caller, and the same copy succeeds once there is room. A delete on a
// full file system fails the same way.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DB/SQLite.h"
#include "Domain/EPSG/Database/EPSG_DB.h"
#include "Domain/EPSG/Entities/EntityTypes.h"
#include "Domain/EPSG/Management/CRSManager.h"
#include "Domain/GeoFiles/GeoFileTestSupport.h"
#include "ManagementFixture.h"
#include "support/Volumes.h"

namespace {

using namespace Domain::EPSG;
using namespace ManagementTest;
namespace fs = std::filesystem;

using TableCounts = std::map<std::string, int>;

TableCounts CountEveryTable(EPSG_DB &db)
{
    std::vector<std::string> tables;
    {
        auto row = db.GetSQLite()->ExecuteQuery(
            "select name from sqlite_master where type = 'table' order by name");
        for (bool more = row != nullptr; more; more = row->Next())
            tables.push_back(row->GetString(0));
    }
    TableCounts counts;
    for (const std::string &table : tables)
        counts[table] = Count(db, table);
    return counts;
}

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
