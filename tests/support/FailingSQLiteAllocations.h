// SQLite's own allocations failed on demand, the way SQLite's own tests fail them: SQLite takes
// its memory through a wrapper of its default allocator (sqlite3_config(SQLITE_CONFIG_MALLOC)),
// put in place as the test executable starts, before SQLite does. The wrapper counts the
// allocations (malloc and realloc) that a thread asks of SQLite, and fails the Nth of them, or
// every one from the Nth on, until the object that asked ends. An executable that includes this
// header links zelq_test_failures.
//
// A sweep as with FailingAllocations.h: count the allocations of a change, then run it once for
// each N (AllocationsToFail) on a fresh fixture, and check what every run left.
#pragma once

#include "FailingAllocations.h"

#include <cstdint>
#include <memory>

namespace TestSupport {

// Whether SQLite's allocations can be failed: the wrapper is SQLite's allocator. False only when
// SQLite had started before the executable's own initialisation.
bool SQLiteAllocationsCanFail();

// How the allocations of SQLite fail from the Nth on.
enum class SQLiteFailure {
    Once,        // the Nth only, as a passing shortage
    FromThereOn, // the Nth and every later one, as a heap that stays full
};

// Counts the allocations this thread asks of SQLite for the life of the object, and fails the
// `fail`th (1 for the next one; 0 only counts), and with FromThereOn every later one. The
// allocations of other threads are neither counted nor failed.
class FailedSQLiteAllocation {
public:
    explicit FailedSQLiteAllocation(std::uint64_t fail, SQLiteFailure how = SQLiteFailure::Once);
    ~FailedSQLiteAllocation() { Stop(); }
    FailedSQLiteAllocation(const FailedSQLiteAllocation &) = delete;
    FailedSQLiteAllocation &operator=(const FailedSQLiteAllocation &) = delete;
    // Stops early (memory is back); the allocations counted (the same on later calls).
    std::uint64_t Stop();
    // Whether the allocation to fail was reached (and failed) so far.
    bool Reached() const;

private:
    bool m_stopped = false;
    bool m_reached = false;
    std::uint64_t m_counted = 0;
};

// The allocator that a sweep fails: operator new (FailingAllocations.h) or SQLite's.
enum class FailingAllocator { OperatorNew, SQLiteOnce, SQLiteFromThereOn };
// Its name, for a test's trace.
const char *NameOf(FailingAllocator allocator);
// Every allocator, for a sweep over each in turn.
inline constexpr FailingAllocator kEveryFailingAllocator[] = {
    FailingAllocator::OperatorNew, FailingAllocator::SQLiteOnce, FailingAllocator::SQLiteFromThereOn};

// FailedAllocation or FailedSQLiteAllocation, by the allocator named.
class FailedAllocationIn {
public:
    FailedAllocationIn(FailingAllocator allocator, std::uint64_t fail);
    ~FailedAllocationIn();
    FailedAllocationIn(const FailedAllocationIn &) = delete;
    FailedAllocationIn &operator=(const FailedAllocationIn &) = delete;
    // Stops early (memory is back); the allocations counted.
    std::uint64_t Stop();
    // Whether the allocation to fail was reached.
    bool Reached();

private:
    std::unique_ptr<FailedAllocation> m_new;
    std::unique_ptr<FailedSQLiteAllocation> m_sqlite;
};

} // namespace TestSupport
