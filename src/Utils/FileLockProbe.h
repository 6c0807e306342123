// Whether the file system of a folder grants record locks (fcntl), as SQLite takes them on every
// database file it reads or writes.
//
// A network share without its lock service (NFS without its lock manager) refuses every such
// lock with ENOLCK, and SQLite reports the refusal as it reports a lock held by another program:
// "database is locked". The only way to tell the two apart is to try a lock where nobody else
// can hold one: on a file of that folder made for the purpose.
#pragma once

#include <string>

enum class FileLockSupport {
    Granted, // a lock was taken
    Refused, // the file system refused the lock (ENOLCK)
    Unknown, // no file could be made there to try, or the lock failed for another reason
};

// Tries a write lock on a new file in `folder` (made, locked, closed and removed at once).
FileLockSupport ProbeFileLocks(const std::string &folder);

// The call through which the probe locks, in place of fcntl (the tests' simulated file system
// that refuses locks); null brings back fcntl. Returns the call it replaces (null for fcntl).
using FileLockCall = int (*)(int fd, int command, ...);
FileLockCall ReplaceFileLockCall(FileLockCall call);
