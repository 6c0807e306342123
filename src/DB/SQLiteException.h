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

    // The message form with the result code of a failure that SQLite reported earlier (the
    // connection's own error state has moved on since): "DB error: " + message.
    static SQLiteException WithCode(const std::string &message, int resultCode,
                                    const std::string &reason);

    // A write that could not get the file in time because another connection (another copy of
    // the program, a backup) holds it: the text and the reason say so in words, name the file,
    // and say that nothing was saved and to try again. `resultCode` is SQLite's busy code.
    static SQLiteException FileInUse(const std::string &path, int resultCode);
    // Whether a result code means that another connection held the file (busy or locked).
    static bool IsFileInUseCode(int resultCode) noexcept;
    // Whether a result code means that what was read is damaged or not as the statement expects
    // it (a column or table missing, a value of another type, a damaged page, not a database),
    // as opposed to a failure of the moment (no memory, an I/O error, a busy file), which says
    // nothing of the data.
    static bool IsDamagedDataCode(int resultCode) noexcept;

    // SQLite's result code of the failure, 0 for the message form.
    int GetResultCode() const noexcept { return m_resultCode; }
    // What failed, in words, without the code: SQLite's message ("database or disk is full"),
    // followed by the system's reason where SQLite had one from a file operation ("unable to
    // open database file: Permission denied"). Empty for the message form.
    const std::string &GetReason() const noexcept { return m_reason; }

private:
    SQLiteException(const std::string &text, int resultCode);
    static SQLiteException FromConnection(const std::string &message, sqlite3 *connection);

    int m_resultCode = 0;
    std::string m_reason;
};

// What an exception says failed, in words: the reason of a DB::SQLiteException when it has one
// (see GetReason), "not enough memory" for an allocation that failed, else the exception's text.
std::string DescribeFailure(const std::exception &failure);

} // namespace DB
