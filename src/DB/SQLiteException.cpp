#include "DB/SQLiteException.h"

#include <sqlite3.h>

#include <cstring>

#include "Utils/Stringutils.h"

namespace DB {

SQLiteException::SQLiteException(const std::string &message)
    : SQLiteException("DB error: " + message, 0)
{
}

SQLiteException::SQLiteException(const std::string &message, sqlite3 *connection)
    : SQLiteException(FromConnection(message, connection))
{
}

SQLiteException::SQLiteException(const std::string &text, int resultCode)
    : std::runtime_error(text), m_resultCode(resultCode)
{
}

SQLiteException SQLiteException::WithCode(const std::string &message, int resultCode,
                                          const std::string &reason)
{
    SQLiteException failure("DB error: " + message, resultCode);
    failure.m_reason = reason;
    return failure;
}

SQLiteException SQLiteException::FileInUse(const std::string &path, int resultCode)
{
    const std::string text = "Another program is using the database file \"" + path +
                             "\" (another copy of the program saving, or a backup), and it did "
                             "not become free in time. Nothing was saved; try again in a moment.";
    SQLiteException failure(text, resultCode);
    failure.m_reason = text;
    return failure;
}

bool SQLiteException::IsFileInUseCode(int resultCode) noexcept
{
    const int primary = resultCode & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

bool SQLiteException::IsDamagedDataCode(int resultCode) noexcept
{
    switch (resultCode & 0xff) {
    case SQLITE_ERROR: // "no such column", "no such table"
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_MISMATCH:
    case SQLITE_FORMAT:
        return true;
    default:
        return false;
    }
}

SQLiteException SQLiteException::FromConnection(const std::string &message, sqlite3 *connection)
{
    std::string text = "DB error: ";
    int code = 0;
    std::string sqliteMessage;
    if (connection != nullptr) {
        // An in-memory or temporary database has no file name: the part is left out.
        const char *file = sqlite3_db_filename(connection, "main");
        if (file != nullptr && *file != '\0')
            text += "\"" + std::string(file) + "\" - ";
        code = sqlite3_errcode(connection);
        const char *msg = sqlite3_errmsg(connection);
        sqliteMessage = msg != nullptr ? msg : "";
    }
    // Where a lack of memory stopped another step (the temporary database that could not be
    // made), SQLite's message names that step only: the lack of memory is said too.
    if ((code & 0xff) == SQLITE_NOMEM && sqliteMessage.find("out of memory") == std::string::npos)
        sqliteMessage += std::string(sqliteMessage.empty() ? "" : ": ") + sqlite3_errstr(code);
    text += message + " - " + sqliteMessage + "," + std::to_string(code);
    SQLiteException failure(text, code);
    failure.m_reason = sqliteMessage;
    // A file that cannot be opened, read or written: the system's own reason says why.
    const int primary = code & 0xff;
    if (connection != nullptr &&
        (primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR || primary == SQLITE_FULL ||
         primary == SQLITE_READONLY || primary == SQLITE_PERM)) {
        const int systemError = sqlite3_system_errno(connection);
        if (systemError != 0)
            failure.m_reason += std::string(": ") + std::strerror(systemError);
    }
    return failure;
}

std::string DescribeFailure(const std::exception &failure)
{
    const auto *database = dynamic_cast<const SQLiteException *>(&failure);
    if (database != nullptr && !database->GetReason().empty())
        return database->GetReason();
    return ExceptionText(failure);
}

} // namespace DB
