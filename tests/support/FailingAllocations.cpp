// The replaced operator new and delete and pthread_create of FailingAllocations.h. They live in
// the file that holds the functions the tests call, so that an executable which uses those links
// the replacements with them.
#include "FailingAllocations.h"

#include "TestSupport.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <dlfcn.h>
#include <new>
#include <pthread.h>

namespace {

struct Counting {
    bool on = false;
    bool failed = false;
    std::uint64_t count = 0;
    std::uint64_t fail = 0;
};

// Plain data: it needs no construction, so operator new may use it from the first allocation of
// a thread on.
thread_local Counting t_counting;

// Whether this allocation is the one to fail (and counts it).
bool FailThisOne()
{
    Counting &c = t_counting;
    if (!c.on)
        return false;
    ++c.count;
    if (c.fail != 0 && c.count == c.fail) {
        c.failed = true;
        return true;
    }
    return false;
}

void *Allocate(std::size_t size) noexcept
{
    if (FailThisOne())
        return nullptr;
    return std::malloc(size == 0 ? 1 : size);
}

void *AllocateAligned(std::size_t size, std::align_val_t alignment) noexcept
{
    if (FailThisOne())
        return nullptr;
    const auto align = static_cast<std::size_t>(alignment);
    void *block = nullptr;
    if (::posix_memalign(&block, align < sizeof(void *) ? sizeof(void *) : align, size == 0 ? 1 : size) != 0)
        return nullptr;
    return block;
}

std::atomic<bool> g_noThreads{false};
std::atomic<std::uint64_t> g_refusedThreads{0};

} // namespace

void *operator new(std::size_t size)
{
    if (void *block = Allocate(size))
        return block;
    throw std::bad_alloc();
}
void *operator new[](std::size_t size)
{
    if (void *block = Allocate(size))
        return block;
    throw std::bad_alloc();
}
void *operator new(std::size_t size, const std::nothrow_t &) noexcept { return Allocate(size); }
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept { return Allocate(size); }
void *operator new(std::size_t size, std::align_val_t alignment)
{
    if (void *block = AllocateAligned(size, alignment))
        return block;
    throw std::bad_alloc();
}
void *operator new[](std::size_t size, std::align_val_t alignment)
{
    if (void *block = AllocateAligned(size, alignment))
        return block;
    throw std::bad_alloc();
}
void *operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t &) noexcept
{
    return AllocateAligned(size, alignment);
}
void *operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t &) noexcept
{
    return AllocateAligned(size, alignment);
}
void operator delete(void *block) noexcept { std::free(block); }
void operator delete[](void *block) noexcept { std::free(block); }
void operator delete(void *block, std::size_t) noexcept { std::free(block); }
void operator delete[](void *block, std::size_t) noexcept { std::free(block); }
void operator delete(void *block, const std::nothrow_t &) noexcept { std::free(block); }
void operator delete[](void *block, const std::nothrow_t &) noexcept { std::free(block); }
void operator delete(void *block, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void *block, std::align_val_t) noexcept { std::free(block); }
void operator delete(void *block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void *block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete(void *block, std::align_val_t, const std::nothrow_t &) noexcept { std::free(block); }
void operator delete[](void *block, std::align_val_t, const std::nothrow_t &) noexcept { std::free(block); }

// Every thread start of the program, Qt's and the C++ library's included, comes here first.
extern "C" int pthread_create(pthread_t *thread, const pthread_attr_t *attributes, void *(*run)(void *),
                              void *argument) noexcept
{
    if (g_noThreads.load()) {
        ++g_refusedThreads;
        return EAGAIN;
    }
    using Create = int (*)(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *);
    static const auto real = reinterpret_cast<Create>(::dlsym(RTLD_NEXT, "pthread_create"));
    if (real == nullptr)
        return EAGAIN;
    return real(thread, attributes, run, argument);
}

namespace TestSupport {

void StartCountingAllocations(std::uint64_t fail)
{
    t_counting = Counting{true, false, 0, fail};
}

std::uint64_t StopCountingAllocations()
{
    t_counting.on = false;
    return t_counting.count;
}

bool AllocationWasFailed() { return t_counting.failed; }

std::vector<std::uint64_t> AllocationsToFail(std::uint64_t total, std::uint64_t every, std::uint64_t spread)
{
    std::vector<std::uint64_t> numbers;
    if (UnderAddressSanitizer()) {
        every = total;
        spread = 0;
    }
    for (std::uint64_t n = 1; n <= total && n <= every; ++n)
        numbers.push_back(n);
    if (total > every && spread > 0) {
        const std::uint64_t rest = total - every;
        for (std::uint64_t i = 1; i <= spread; ++i) {
            const std::uint64_t n = every + (rest * i + spread - 1) / spread;
            if (n > numbers.back())
                numbers.push_back(n);
        }
    }
    return numbers;
}

NoThreads::NoThreads() { g_noThreads = true; }
NoThreads::~NoThreads() { g_noThreads = false; }

std::uint64_t RefusedThreadStarts() { return g_refusedThreads.load(); }

} // namespace TestSupport
