// The failing allocator of FailingSQLiteAllocations.h, put in place before SQLite starts.
#include "FailingSQLiteAllocations.h"

#include <sqlite3.h>

namespace {

struct Counting {
    bool on = false;
    bool fromThereOn = false;
    bool failed = false;
    std::uint64_t count = 0;
    std::uint64_t fail = 0;
};

// Plain data, as SQLite may allocate on a thread from its first statement on.
thread_local Counting t_counting;

// SQLite's default allocator, which the wrapper hands every allocation on to.
sqlite3_mem_methods g_default;

// Whether this allocation fails (and counts it).
bool FailThisOne()
{
    Counting &c = t_counting;
    if (!c.on)
        return false;
    ++c.count;
    if (c.fail != 0 && (c.count == c.fail || (c.fromThereOn && c.count > c.fail))) {
        c.failed = true;
        return true;
    }
    return false;
}

void *Malloc(int size) { return FailThisOne() ? nullptr : g_default.xMalloc(size); }
void Free(void *block) { g_default.xFree(block); }
void *Realloc(void *block, int size) { return FailThisOne() ? nullptr : g_default.xRealloc(block, size); }
int Size(void *block) { return g_default.xSize(block); }
int Roundup(int size) { return g_default.xRoundup(size); }
int Init(void *) { return g_default.xInit(g_default.pAppData); }
void Shutdown(void *) { g_default.xShutdown(g_default.pAppData); }

// Puts the wrapper in place; false when SQLite refuses (it has started already).
bool Install()
{
    if (sqlite3_config(SQLITE_CONFIG_GETMALLOC, &g_default) != SQLITE_OK)
        return false;
    static sqlite3_mem_methods wrapper{Malloc, Free, Realloc, Size, Roundup, Init, Shutdown, nullptr};
    return sqlite3_config(SQLITE_CONFIG_MALLOC, &wrapper) == SQLITE_OK;
}

// As the executable starts: no test has opened a database yet.
const bool g_installed = Install();

} // namespace

namespace TestSupport {

bool SQLiteAllocationsCanFail() { return g_installed; }

FailedSQLiteAllocation::FailedSQLiteAllocation(std::uint64_t fail, SQLiteFailure how)
{
    t_counting = Counting{true, how == SQLiteFailure::FromThereOn, false, 0, fail};
}

std::uint64_t FailedSQLiteAllocation::Stop()
{
    if (!m_stopped) {
        t_counting.on = false;
        m_counted = t_counting.count;
        m_reached = t_counting.failed;
        m_stopped = true;
    }
    return m_counted;
}

bool FailedSQLiteAllocation::Reached() const { return m_stopped ? m_reached : t_counting.failed; }

const char *NameOf(FailingAllocator allocator)
{
    switch (allocator) {
    case FailingAllocator::OperatorNew: return "operator new";
    case FailingAllocator::SQLiteOnce: return "SQLite's allocator, once";
    case FailingAllocator::SQLiteFromThereOn: return "SQLite's allocator, from there on";
    }
    return "";
}

FailedAllocationIn::FailedAllocationIn(FailingAllocator allocator, std::uint64_t fail)
{
    // Made before the counting starts, so that its own allocation is not counted.
    if (allocator == FailingAllocator::OperatorNew)
        m_new = std::make_unique<FailedAllocation>(fail);
    else
        m_sqlite = std::make_unique<FailedSQLiteAllocation>(
            fail, allocator == FailingAllocator::SQLiteOnce ? SQLiteFailure::Once
                                                            : SQLiteFailure::FromThereOn);
}

FailedAllocationIn::~FailedAllocationIn() { Stop(); }

std::uint64_t FailedAllocationIn::Stop()
{
    return m_new ? m_new->Stop() : m_sqlite->Stop();
}

bool FailedAllocationIn::Reached()
{
    Stop();
    return m_new ? AllocationWasFailed() : m_sqlite->Reached();
}

} // namespace TestSupport
