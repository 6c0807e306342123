// Work shared among threads: the adjustment's external reliability and the report's tables.
#pragma once

#include <algorithm>
#include <exception>
#include <functional>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif

namespace Domain {

// The processors this program may run on (fewer than the machine has when it is bound to some).
inline int ProcessorsAvailable()
{
#ifdef __linux__
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
#endif
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

// The threads worth starting for work of `pieces` pieces: one per processor, at most `most`.
inline int WorkerThreads(int pieces, int most)
{
    return std::clamp(ProcessorsAvailable(), 1, std::max(1, std::min(most, pieces)));
}

// Runs `work` on the calling thread and on `threads - 1` more at once, and returns when all have
// returned; `work` takes its pieces itself (from an atomic counter) until none are left. When no
// more threads can be had, those that started share the pieces. An exception thrown by `work` on
// any thread (out of memory) is thrown again here once every thread has returned, rather than
// ending the program.
inline void RunOnThreads(int threads, const std::function<void()> &work)
{
    std::mutex mutex;
    std::exception_ptr failure;
    auto guarded = [&] {
        try {
            work();
        } catch (...) {
            const std::lock_guard<std::mutex> lock(mutex);
            if (!failure)
                failure = std::current_exception();
        }
    };
    std::vector<std::thread> pool;
    try {
        for (int t = 1; t < threads; ++t)
            pool.emplace_back(guarded);
    } catch (const std::system_error &) {
    } catch (const std::bad_alloc &) {
    }
    guarded();
    for (std::thread &thread : pool)
        thread.join();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace Domain
