#include "DB/SQLiteException.h"

#include <sqlite3.h>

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
    text += message + " - " + sqliteMessage + "," + std::to_string(code);
    return SQLiteException(text, code);
}

} // namespace DB
