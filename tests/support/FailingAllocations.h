// Failures made on demand, for the tests of what a change leaves when something inside it fails:
// the Nth allocation through operator new that a thread makes throws std::bad_alloc, and new
// threads cannot be started. A test executable that includes this header links
// zelq_test_failures, which replaces the global operator new and delete and pthread_create. Each
// replacement hands on to the definition the program would have without it (AddressSanitizer's
// own operator new and delete in the sanitized build, so that its checks of how a block is freed
// stay on in every test of the executable); only an allocation asked to fail goes no further.
//
// A sweep, the way SQLite's allocation failures are tested: run the change once to count its
// allocations, then once for each N with the Nth failed, each time on a fresh fixture, and check
// after every run that the change was made whole or not at all.
#pragma once

#include <cstdint>
#include <vector>

namespace TestSupport {

// From now on the allocations this thread makes through operator new are counted, and the
// `fail`th of them (1 for the next one) throws std::bad_alloc; 0 only counts. The allocations of
// other threads are neither counted nor failed.
void StartCountingAllocations(std::uint64_t fail = 0);
// Stops the counting and failing on this thread; the allocations it counted.
std::uint64_t StopCountingAllocations();
// Whether the allocation to fail was reached since StartCountingAllocations.
bool AllocationWasFailed();

// The same, but every allocation from the `first`th on fails, as when memory has run out: also
// those a handler makes to say why its work failed. StopCountingAllocations gives memory back.
void StartFailingAllocationsFrom(std::uint64_t first);

// Counts (and fails the `fail`th) allocation of this thread for the life of the object.
class FailedAllocation {
public:
    explicit FailedAllocation(std::uint64_t fail) { StartCountingAllocations(fail); }
    ~FailedAllocation() { Stop(); }
    FailedAllocation(const FailedAllocation &) = delete;
    FailedAllocation &operator=(const FailedAllocation &) = delete;
    // Stops early; the allocations counted (the same on later calls).
    std::uint64_t Stop()
    {
        if (!m_stopped) {
            m_counted = StopCountingAllocations();
            m_stopped = true;
        }
        return m_counted;
    }

private:
    bool m_stopped = false;
    std::uint64_t m_counted = 0;
};

// Fails every allocation of this thread from the `first`th on, until Stop or the object's end.
class FailedAllocationsFrom {
public:
    explicit FailedAllocationsFrom(std::uint64_t first) { StartFailingAllocationsFrom(first); }
    ~FailedAllocationsFrom() { Stop(); }
    FailedAllocationsFrom(const FailedAllocationsFrom &) = delete;
    FailedAllocationsFrom &operator=(const FailedAllocationsFrom &) = delete;
    // Gives memory back; the allocations counted, failed ones included (the same on later calls).
    std::uint64_t Stop()
    {
        if (!m_stopped) {
            m_counted = StopCountingAllocations();
            m_stopped = true;
        }
        return m_counted;
    }

private:
    bool m_stopped = false;
    std::uint64_t m_counted = 0;
};

// The numbers of the allocations a sweep of a change that makes `total` of them fails: each from
// 1 to `every`, then `spread` more spread evenly over the rest up to `total`. The sanitized build
// sweeps every number (`every` and `spread` are then ignored): it runs before each release, and
// the ordinary run stays short.
std::vector<std::uint64_t> AllocationsToFail(std::uint64_t total, std::uint64_t every, std::uint64_t spread);

// While set, every thread start (pthread_create, and so std::thread) fails with EAGAIN, as at a
// user's process limit, on every thread. Cleared by the object's end.
class NoThreads {
public:
    NoThreads();
    ~NoThreads();
    NoThreads(const NoThreads &) = delete;
    NoThreads &operator=(const NoThreads &) = delete;
};
// The thread starts refused since the program began.
std::uint64_t RefusedThreadStarts();

} // namespace TestSupport
