// The one exception type of the SQLite layer.
//
// Every failure that SQLite reports becomes a DB::SQLiteException. Its text names the database
// file, the operation that failed, SQLite's own message and its error code, so that the layers
// above can show it as it stands.
#pragma once

#include <stdexcept>
#include <string>

struct sqlite3;

namespace DB {

class SQLiteException : public std::runtime_error {
public:
    // Message form: "DB error: " + message, result code 0. Used when no connection is involved.
    explicit SQLiteException(const std::string &message);
    // Connection form: "DB error: " ["\"file\" - "] message " - " SQLite's message "," code.
    // The code is SQLite's error code of the connection at the time of the failure.
    SQLiteException(const std::string &message, sqlite3 *connection);

    // SQLite's result code of the failure, 0 for the message form.
    int GetResultCode() const noexcept { return m_resultCode; }

private:
    SQLiteException(const std::string &text, int resultCode);
    static SQLiteException FromConnection(const std::string &message, sqlite3 *connection);

    int m_resultCode = 0;
};

} // namespace DB
