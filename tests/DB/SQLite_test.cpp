// Tests of the SQLite layer: opening, the execute operations, binding, reading, the exception
// texts, transactions with rollback and closing.
#include "DB/SQLite.h"

#include "support/FileSystemWithoutLocks.h"
#include "support/HeldDatabaseFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

using DB::SQLite;
using DB::SQLiteException;
using DB::SQLiteQuery;
using DB::SQLiteResult;

namespace {

std::string ReadBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An in-memory database with one small table.
class SQLiteMemory : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = std::make_unique<SQLite>(":memory:", SQLite::ReadWrite);
        db->ExecuteScript("create table t (code integer primary key, name text, value real, "
                          "flag integer, day text);");
    }
    int Count(const std::string &where = "")
    {
        return db->ExecuteScalar("select count(*) from t" + where);
    }

    std::unique_ptr<SQLite> db;
};

std::string MessageOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const SQLiteException &e) {
        return e.what();
    }
    return "<no exception>";
}

} // namespace

TEST(SQLiteOpen, InvalidModeRaisesMessageFormWithCodeZero)
{
    TestSupport::TempDir dir;
    const std::string path = (dir / "x.db").string();
    try {
        SQLite db(path, 3);
        FAIL() << "mode 3 was accepted";
    } catch (const SQLiteException &e) {
        EXPECT_EQ(std::string(e.what()),
                  "DB error: invalid DB mode when accessing \"" + path + "\"");
        EXPECT_EQ(e.GetResultCode(), 0);
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(SQLiteOpen, MissingFileFailsReadOnlyAndIsCreatedReadWrite)
{
    TestSupport::TempDir dir;
    const std::string path = (dir / "new.db").string();
    try {
        SQLite db(path, SQLite::ReadOnly);
        FAIL() << "a missing file opened read-only";
    } catch (const SQLiteException &e) {
        EXPECT_NE(std::string(e.what()).find("Unable to open database file \"" + path + "\""),
                  std::string::npos)
            << e.what();
        EXPECT_NE(e.GetResultCode(), 0);
    }
    EXPECT_FALSE(std::filesystem::exists(path));

    { SQLite db(path, SQLite::ReadWrite); }
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST(SQLiteOpen, ReadOnlyConnectionRefusesWrites)
{
    TestSupport::TempDir dir;
    const std::string path = (dir / "ro.db").string();
    {
        SQLite rw(path, SQLite::ReadWrite);
        rw.ExecuteScript("create table t (a integer); insert into t values (1);");
    }
    SQLite ro(path, SQLite::ReadOnly);
    EXPECT_EQ(ro.ExecuteScalar("select a from t"), 1);
    EXPECT_THROW(ro.ExecuteCommand("insert into t values (2);"), SQLiteException);
}

// A file that nobody writes in place opens without locks: on a file system that refuses them,
// where a read-only open is refused as "database is locked" (the refusal seen through SQLite's own
// code), it is read, and it still cannot be written through.
TEST(SQLiteOpen, AnImmutableFileIsReadWhereTheFileSystemRefusesLocks)
{
    TestSupport::TempDir dir;
    const std::string path = (dir / "ref.db").string();
    {
        SQLite rw(path, SQLite::ReadWrite);
        rw.ExecuteScript("create table t (a integer); insert into t values (7);");
    }
    const std::string bytes = ReadBytes(path);
    TestSupport::FileSystemWithoutLocks share(dir.Path());
    {
        SQLite locked(path, SQLite::ReadOnly);
        try {
            locked.ExecuteScalar("select a from t");
            FAIL() << "the simulated file system granted a lock";
        } catch (const SQLiteException &e) {
            EXPECT_TRUE(SQLiteException::IsFileInUseCode(e.GetResultCode())) << e.what();
        }
    }
    SQLite immutable(path, SQLite::Immutable);
    EXPECT_EQ(immutable.ExecuteScalar("pragma busy_timeout = 5000;"), 5000);
    EXPECT_EQ(immutable.ExecuteScalar("select a from t"), 7);
    EXPECT_TRUE(immutable.IsReadOnlyFile());
    EXPECT_EQ(immutable.GetPath(), path);
    EXPECT_THROW(immutable.ExecuteCommand("insert into t values (8);"), SQLiteException);
    EXPECT_EQ(immutable.ExecuteScalar("select count(*) from t"), 1);
    EXPECT_EQ(ReadBytes(path), bytes);
}

// The file is named to SQLite as a URI: every name opens as the file it names, whatever signs of
// a URI it holds, and a missing file is refused by its name.
TEST(SQLiteOpen, AnImmutableFileOpensUnderEveryName)
{
    TestSupport::TempDir dir;
    const std::string names[] = {"plain.db", "a?mode=rwc&immutable=0.db", "hash#part.db",
                                 "per%41cent.db", "spaces and +plus.db", "gr\xc3\xbc\xc3\x9f.db"};
    int value = 0;
    for (const std::string &name : names) {
        SCOPED_TRACE(name);
        const std::string path = (dir / name).string();
        {
            SQLite rw(path, SQLite::ReadWrite);
            rw.ExecuteScript("create table t (a integer); insert into t values (" +
                             std::to_string(++value) + ");");
        }
        SQLite immutable(path, SQLite::Immutable);
        EXPECT_EQ(immutable.ExecuteScalar("select a from t"), value);
    }
    // A path that begins with "//" is a path, not a host.
    const std::string doubled = "/" + (dir / "plain.db").string();
    EXPECT_EQ(SQLite(doubled, SQLite::Immutable).ExecuteScalar("select a from t"), 1);

    const std::string missing = (dir / "missing?.db").string();
    try {
        SQLite none(missing, SQLite::Immutable);
        FAIL() << "a missing file opened";
    } catch (const SQLiteException &e) {
        EXPECT_NE(std::string(e.what()).find("Unable to open database file \"" + missing + "\""),
                  std::string::npos)
            << e.what();
    }
    EXPECT_FALSE(std::filesystem::exists(missing));
}

// The reference database is replaced by a rename, never written in place: a connection opened
// before the rename reads on, whole and sound, the file it opened.
TEST(SQLiteOpen, AnImmutableFileReplacedByARenameIsReadOnAsItWas)
{
    TestSupport::TempDir dir;
    const std::string path = (dir / "ref.db").string();
    const std::string next = (dir / "ref.db.new").string();
    const auto make = [](const std::string &file, const std::string &fill, int rows) {
        SQLite rw(file, SQLite::ReadWrite);
        rw.ExecuteScript("create table t (n integer primary key, text text);");
        rw.BeginTransaction();
        for (int n = 0; n < rows; ++n)
            rw.ExecuteCommand("insert into t values (" + std::to_string(n) + ", '" +
                              std::string(300, fill[0]) + "');");
        rw.EndTransaction();
    };
    make(path, "a", 2000); // hundreds of pages, read as they are asked for
    make(next, "b", 50);
    SQLite reading(path, SQLite::Immutable);
    reading.ExecuteCommand("pragma cache_size = 10;");
    EXPECT_EQ(reading.ExecuteScalar("select n from t where n = 3"), 3);
    std::filesystem::rename(next, path);
    EXPECT_EQ(reading.ExecuteScalar("select count(*) from t where text = '" + std::string(300, 'a') +
                                    "'"),
              2000);
    auto check = reading.ExecuteQuery("pragma integrity_check");
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->GetString(0), "ok");
    EXPECT_EQ(SQLite(path, SQLite::Immutable).ExecuteScalar("select count(*) from t"), 50);
}

TEST_F(SQLiteMemory, ConnectionFormNamesOperationMessageAndCode)
{
    TestSupport::TempDir dir;
    const std::string path = (dir / "f.db").string();
    SQLite file(path, SQLite::ReadWrite);
    try {
        file.ExecuteCommand("select * from missing_table;");
        FAIL();
    } catch (const SQLiteException &e) {
        // The file name SQLite reports is the full path of the file.
        const std::string full = std::filesystem::canonical(path).string();
        EXPECT_EQ(std::string(e.what()), "DB error: \"" + full +
                                             "\" - SQL command failed - no such table: "
                                             "missing_table,1");
        EXPECT_EQ(e.GetResultCode(), 1);
    }
    // An in-memory database has no file name, so that part is left out.
    EXPECT_EQ(MessageOf([&] { db->ExecuteCommand("select * from nothere;"); }),
              "DB error: SQL command failed - no such table: nothere,1");
}

TEST_F(SQLiteMemory, ExecuteCommandRunsOnlyTheFirstStatementAndMustFinish)
{
    db->ExecuteCommand("insert into t (code) values (1); insert into t (code) values (2);");
    EXPECT_EQ(Count(), 1);
    // A statement that answers with a row does not finish in one step.
    EXPECT_NE(MessageOf([&] { db->ExecuteCommand("select code from t;"); })
                  .find("SQL command failed"),
              std::string::npos);
}

TEST_F(SQLiteMemory, ExecuteScriptRunsAllAndKeepsWhatRanBeforeAFailure)
{
    db->ExecuteScript("insert into t (code) values (1); insert into t (code) values (2);");
    EXPECT_EQ(Count(), 2);
    EXPECT_THROW(db->ExecuteScript("insert into t (code) values (3); insert into t (code) "
                                   "values (3);"),
                 SQLiteException);
    EXPECT_EQ(Count(), 3);
}

TEST_F(SQLiteMemory, EmptyQueryGivesNullAndScalarRaises)
{
    EXPECT_EQ(db->ExecuteQuery("select * from t"), nullptr);
    EXPECT_EQ(MessageOf([&] { db->ExecuteScalar("select code from t"); }),
              "DB error: execute scalar sql \"select code from t\" failed - not an error,0");
}

TEST_F(SQLiteMemory, QueryWalksRowsInOrder)
{
    db->ExecuteScript("insert into t (code, name) values (2, 'b'), (1, 'a'), (3, 'c');");
    auto result = db->ExecuteQuery("select code, name from t order by code");
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetColumnCount(), 2);
    std::string seen;
    do {
        seen += std::to_string(result->GetInt(0)) + result->GetString(1);
    } while (result->Next());
    EXPECT_EQ(seen, "1a2b3c");
    // The end stays the end: another step does not start the query over.
    EXPECT_FALSE(result->Next());
}

// Regression: a step error in the middle of the rows used to read as the end of the rows, which
// cut lists short without a word.
TEST_F(SQLiteMemory, NextRaisesOnAStepError)
{
    db->ExecuteScript("insert into t (code, name) values (1, 'a'), (2, 'b');");
    // abs() of the smallest 64-bit integer overflows when the second row is computed.
    auto result =
        db->ExecuteQuery("select abs(case code when 1 then 1 else -9223372036854775807 - 1 end) "
                         "from t order by code");
    ASSERT_NE(result, nullptr);
    try {
        result->Next();
        FAIL() << "the step error was taken for the end of the rows";
    } catch (const SQLiteException &e) {
        EXPECT_NE(std::string(e.what()).find("execute query sql \"select abs("),
                  std::string::npos)
            << e.what();
    }
}

TEST_F(SQLiteMemory, BoundValuesRoundTripAndQuotesAreData)
{
    const std::string hostile = "O'Brien'); drop table t; --";
    auto insert = db->GetQuery("insert into t values (?,?,?,?,?);");
    insert->BindInt(7);
    insert->BindText(hostile);
    insert->BindDouble(-1.25e-7);
    insert->BindBool(true);
    insert->BindText("");
    db->ExecutePrepared(*insert);

    auto result = db->ExecuteQuery("select code, name, value, flag, day from t");
    ASSERT_NE(result, nullptr);
    int code = 0;
    std::string name;
    double value = 0;
    bool flag = false;
    result->ReadInt(0, code);
    result->ReadString(1, name);
    result->ReadDouble(2, value);
    result->ReadBool(3, flag);
    EXPECT_EQ(code, 7);
    EXPECT_EQ(name, hostile);
    EXPECT_EQ(value, -1.25e-7);
    EXPECT_TRUE(flag);
    EXPECT_EQ(result->GetInt(3), 1);
    // An empty text is stored as an empty string, not NULL.
    EXPECT_FALSE(result->IsNull(4));
    result.reset();
    EXPECT_EQ(Count(" where day is null"), 0);
    EXPECT_EQ(Count(" where day = ''"), 1);
}

TEST_F(SQLiteMemory, BindBeyondTheParametersRaises)
{
    auto query = db->GetQuery("insert into t (code) values (?);");
    query->BindInt(1);
    EXPECT_THROW(query->BindInt(2), SQLiteException);
}

TEST_F(SQLiteMemory, NullAndNegativeColumnsReadAsDefaults)
{
    db->ExecuteScript("insert into t values (1, null, null, -1, null);");
    auto result = db->ExecuteQuery("select code, name, value, flag, day from t");
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetString(1), "");
    EXPECT_EQ(result->GetDouble(2), 0.0);
    bool flag = true;
    result->ReadBool(3, flag);
    EXPECT_FALSE(flag); // negative values read as false
    EXPECT_EQ(result->GetInt(4), 0);
    EXPECT_EQ(result->GetDate(4), 0.0);
}

TEST_F(SQLiteMemory, DatesReadFromYearMonthDayTexts)
{
    struct Row {
        const char *text;
        int year, month, day; // 0 = zero date expected
    };
    const Row rows[] = {
        {"2019-3-7", 2019, 3, 7},   {"2019-03-07", 2019, 3, 7}, {"1999-12-31", 1999, 12, 31},
        {"", 0, 0, 0},              {"2019", 0, 0, 0},          {"2019-13-01", 0, 0, 0},
        {"2019-02-30", 0, 0, 0},    {"abc", 0, 0, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        auto query = db->GetQuery("select ?;");
        query->BindText(row.text);
        auto result = db->ExecuteQuery(*query);
        ASSERT_NE(result, nullptr);
        DateTime expected = 0.0;
        if (row.year != 0) {
            ASSERT_TRUE(TryEncodeDate(row.year, row.month, row.day, expected));
        }
        EXPECT_EQ(result->GetDate(0), expected);
    }
}

TEST_F(SQLiteMemory, PreparedQueryResultBorrowsTheStatement)
{
    db->ExecuteScript("insert into t (code) values (1), (2);");
    auto query = db->GetQuery("select code from t where code > ? order by code");
    query->BindInt(0);
    auto result = db->ExecuteQuery(*query);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetInt(0), 1);
    result.reset(); // leaves the statement to the query
    EXPECT_EQ(query->GetSQL(), "select code from t where code > ? order by code");
    query.reset();
    db->Close(); // closes: nothing is left open
    EXPECT_FALSE(db->IsOpen());
}

// A kept query runs again with new values, also while an earlier result of the same text is
// still being read (a lookup that leads to another lookup of the same table).
TEST_F(SQLiteMemory, CachedQueryRebindsAndNestsWithoutDisturbingAnEarlierResult)
{
    db->ExecuteScript("insert into t (code, name) values (1, 'a'), (2, 'b'), (3, 'c'), (4, 'd');");
    const std::string sql = "select code, name from t where code >= ? and name <> ? order by code";
    auto outer = db->ExecuteCachedQuery(sql, {2, std::string("c")});
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->GetInt(0), 2);
    {
        auto inner = db->ExecuteCachedQuery(sql, {1, std::string("a")});
        ASSERT_NE(inner, nullptr);
        EXPECT_EQ(inner->GetString(1), "b");
    }
    ASSERT_TRUE(outer->Next());
    EXPECT_EQ(outer->GetInt(0), 4); // 3 is left out by the outer binding, not the inner one
    EXPECT_FALSE(outer->Next());
    outer.reset();
    EXPECT_EQ(db->ExecuteCachedQuery(sql, {5, std::string()}), nullptr);
    // The statement kept after a run without rows starts over with the next values.
    auto again = db->ExecuteCachedQuery(sql, {0, std::string("b")});
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetInt(0), 1);
    EXPECT_NE(MessageOf([&] { db->Close(); }).find("SQL command failed"), std::string::npos);
    again.reset();
    db->Close(); // the kept statements do not hold the connection open
    EXPECT_FALSE(db->IsOpen());
}

TEST_F(SQLiteMemory, CachedQueryResultOutlivesItsConnection)
{
    db->ExecuteScript("insert into t (code) values (1), (2);");
    auto result = db->ExecuteCachedQuery("select code from t order by code", {});
    ASSERT_NE(result, nullptr);
    db.reset();
    EXPECT_TRUE(result->Next());
    EXPECT_EQ(result->GetInt(0), 2);
    result.reset(); // finalizes its statement itself
}

TEST_F(SQLiteMemory, NestedTransactionsIssueOneBeginAndOneEnd)
{
    db->BeginTransaction();
    db->BeginTransaction();
    EXPECT_TRUE(db->IsInTransaction());
    db->ExecuteCommand("insert into t (code) values (1);");
    db->EndTransaction();
    EXPECT_TRUE(db->IsInTransaction()); // an inner end issues nothing
    db->EndTransaction();
    EXPECT_FALSE(db->IsInTransaction());
    db->EndTransaction(); // surplus: ignored
    EXPECT_EQ(db->GetTransactionDepth(), 0);
    EXPECT_EQ(Count(), 1);
}

TEST_F(SQLiteMemory, RollbackUndoesTheWholeNestedTransaction)
{
    db->ExecuteCommand("insert into t (code) values (1);");
    db->BeginTransaction();
    db->ExecuteCommand("insert into t (code) values (2);");
    db->BeginTransaction();
    db->ExecuteCommand("insert into t (code) values (3);");
    db->Rollback();
    EXPECT_EQ(db->GetTransactionDepth(), 0);
    EXPECT_FALSE(db->IsInTransaction());
    EXPECT_EQ(Count(), 1);
    db->Rollback(); // outside a transaction: nothing happens
    // The connection is usable for the next transaction.
    db->BeginTransaction();
    db->ExecuteCommand("insert into t (code) values (4);");
    db->EndTransaction();
    EXPECT_EQ(Count(), 2);
}

TEST_F(SQLiteMemory, FailedBeginLeavesTheDepthAlone)
{
    db->ExecuteCommand("BEGIN TRANSACTION;"); // somebody else's transaction
    EXPECT_EQ(MessageOf([&] { db->BeginTransaction(); }).find("begin transaction failed"),
              std::string("DB error: ").size());
    EXPECT_EQ(db->GetTransactionDepth(), 0);
}

// Two connections on one file, as two copies of the program on a shared user database. The work
// reads before it writes, as a save does (a new code, the stored record): a transaction begun
// deferred would hold a read lock when it asks for the write lock, which SQLite refuses at once.
class SQLiteSharedFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = (dir / "shared.db").string();
        SQLite setup(path, SQLite::ReadWrite);
        setup.ExecuteScript("create table t (code integer primary key, name text);"
                            "insert into t values (1, 'kept');");
        setup.Close();
        db = std::make_unique<SQLite>(path, SQLite::ReadWrite);
        db->ExecuteScalar("pragma busy_timeout = 5000;");
    }
    void ReadThenWrite()
    {
        db->BeginTransaction();
        const int next = db->ExecuteScalar("select max(code) + 1 from t");
        db->ExecuteCommand("insert into t values (" + std::to_string(next) + ", 'mine');");
        db->EndTransaction();
    }
    int Count(const std::string &where)
    {
        return db->ExecuteScalar("select count(*) from t where " + where);
    }

    TestSupport::TempDir dir;
    std::string path;
    std::unique_ptr<SQLite> db;
};

TEST_F(SQLiteSharedFile, AWriteWaitsForAnotherConnectionsWriteToEnd)
{
    // A wait far longer than the hold: the result does not hang on how busy the machine is.
    db->ExecuteScalar("pragma busy_timeout = 60000;");
    TestSupport::HeldDatabaseFile other(path, "insert into t values (10, 'theirs');",
                                        std::chrono::milliseconds(1500));
    ASSERT_TRUE(other.IsHolding()) << other.Failure();
    EXPECT_NO_THROW(ReadThenWrite());
    EXPECT_TRUE(other.Finish()) << other.Failure();
    EXPECT_EQ(Count("name = 'theirs'"), 1);
    // Taken after the other's write: its code follows the other's.
    EXPECT_EQ(Count("code = 11 and name = 'mine'"), 1);
}

TEST_F(SQLiteSharedFile, AFileHeldPastTheWaitIsNamedAndNothingIsWritten)
{
    db->ExecuteScalar("pragma busy_timeout = 100;");
    TestSupport::HeldDatabaseFile other(path, "insert into t values (10, 'theirs');");
    ASSERT_TRUE(other.IsHolding()) << other.Failure();
    std::string text, reason;
    try {
        ReadThenWrite();
    } catch (const SQLiteException &e) {
        text = e.what();
        reason = e.GetReason();
    }
    for (const std::string &said : {text, reason, db->GetLastFailure()}) {
        EXPECT_NE(said.find("Another program is using the database file \"" + path + "\""),
                  std::string::npos)
            << said;
        EXPECT_NE(said.find("Nothing was saved; try again"), std::string::npos) << said;
        EXPECT_EQ(said.find("locked"), std::string::npos) << said;
    }
    EXPECT_EQ(db->GetTransactionDepth(), 0);
    EXPECT_FALSE(db->IsInTransaction());
    EXPECT_TRUE(other.Finish()) << other.Failure();
    EXPECT_EQ(Count("name = 'mine'"), 0);
    // Free again: the next save goes through.
    EXPECT_NO_THROW(ReadThenWrite());
    EXPECT_EQ(Count("name = 'mine'"), 1);
}

// A commit that cannot get the file from a reader in time is undone and said in the same words.
TEST_F(SQLiteSharedFile, ACommitKeptFromTheFileByAReaderIsUndoneAndNamed)
{
    db->ExecuteScalar("pragma busy_timeout = 100;");
    SQLite reader(path, SQLite::ReadOnly);
    reader.ExecuteCommand("BEGIN TRANSACTION;");
    ASSERT_EQ(reader.ExecuteScalar("select count(*) from t"), 1); // holds its read lock
    db->BeginTransaction();
    db->ExecuteCommand("insert into t values (2, 'mine');");
    const std::string text = MessageOf([&] { db->EndTransaction(); });
    EXPECT_NE(text.find("Another program is using the database file"), std::string::npos) << text;
    EXPECT_FALSE(db->IsInTransaction());
    reader.ExecuteCommand("END TRANSACTION;");
    EXPECT_EQ(Count("name = 'mine'"), 0);
}

TEST(SQLiteClose, CloseWithALiveResultRaisesAndDestructionStaysQuiet)
{
    TestSupport::TempDir dir;
    auto db = std::make_unique<SQLite>((dir / "c.db").string(), SQLite::ReadWrite);
    db->ExecuteScript("create table t (a integer); insert into t values (1), (2);");
    auto result = db->ExecuteQuery("select a from t");
    ASSERT_NE(result, nullptr);
    EXPECT_NE(MessageOf([&] { db->Close(); }).find("SQL command failed"), std::string::npos);
    EXPECT_TRUE(db->IsOpen());
    // Deleting the connection first and the result afterwards neither throws nor crashes.
    db.reset();
    EXPECT_TRUE(result->Next());
    result.reset();
}
