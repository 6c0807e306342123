/*
 * Checks the caption suffix for three cases, each after four blanks. A reference database built
 * from a one-row version history is named by its version number, a user database by a fixed label,
 * and no database gets the blanks alone.
 */
#include "Gui/Logic/DBCaptionSuffix.h"

#include <gtest/gtest.h>

#include "DB/SQLite.h"
#include "Domain/EPSG/Database/EPSG_DB.h"
#include "support/TestSupport.h"

using Domain::EPSG::EPSG_DB;

namespace {

TEST(DBCaptionSuffix, NamesTheReferenceVersionOrTheUserDatabaseAfterFourBlanks)
{
    TestSupport::TempDir dir;
    const std::string refPath = (dir / "epsg_v10.db").string();
    {
        DB::SQLite sql(refPath, DB::SQLite::ReadWrite);
        sql.ExecuteScript("create table epsg_versionhistory (version_history_code integer, "
                          "version_date date, version_number text);"
                          "insert into epsg_versionhistory values (7, '2022-08-31', '10.076');");
    }
    auto reference = EPSG_DB::CreateReferenceDB(refPath, dir.Path().string());
    auto user = EPSG_DB::CreateUserDB((dir / "epsg_user_v10.db").string(), dir.Path().string(),
                                      false);
    ASSERT_FALSE(reference->IsNotOpen());
    ASSERT_FALSE(user->IsNotOpen());

    EXPECT_EQ(DBCaptionSuffix(reference.get()), "    (EPSG Ref DB version 10.076)");
    EXPECT_EQ(DBCaptionSuffix(user.get()), "    (USER DB)");
    EXPECT_EQ(DBCaptionSuffix(nullptr), "    ");
}

} // namespace
