// The replaced operator new and delete and pthread_create of FailingAllocations.h. They live in
// the file that holds the functions the tests call, so that an executable which uses those links
// the replacements with them.
//
// Each replacement hands the block on to the definition that the program would use without it,
// found with dlsym(RTLD_NEXT): the sanitizer runtime's under AddressSanitizer, which thus keeps
// checking that a block is freed as it was made (new[] by delete[], the size of a sized delete),
// else the C++ library's. Only an allocation asked to fail goes no further.
//
// Under ThreadSanitizer the run's suppressions (tests/tsan.supp) take what the libraries they
// name with called_from_lib allocate and free out of the sanitizer's sight. The sanitizer tells
// those calls by the caller of its allocator, which here is this file whatever called it: a call
// made from such a library is made as the sanitizer makes it, with the thread's accesses ignored.
#include "FailingAllocations.h"

#include "TestSupport.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <new>
#include <pthread.h>
#include <unistd.h>

namespace {

struct Counting {
    bool on = false;
    bool failed = false;
    std::uint64_t count = 0;
    std::uint64_t fail = 0;
    // Set while a replacement runs the next definition: the C++ library's array and nothrow
    // forms call the plain operator new, which must not count the same allocation twice.
    bool handedOn = false;
    // Every allocation from the `fail`th on fails, not only that one.
    bool onwards = false;
};

// Plain data: it needs no construction, so operator new may use it from the first allocation of
// a thread on.
thread_local Counting t_counting;

// Whether this allocation is the one to fail (and counts it).
bool FailThisOne()
{
    Counting &c = t_counting;
    if (!c.on || c.handedOn)
        return false;
    ++c.count;
    if (c.fail != 0 && (c.count == c.fail || (c.onwards && c.count > c.fail))) {
        c.failed = true;
        return true;
    }
    return false;
}

// The next definition of one of the replaced functions, by its mangled name, looked up at its
// first use: operator new runs before any constructor of this file could. Threads that meet at
// the first use look up the same address, so the race is harmless; dlsym allocates through
// malloc at most, never through operator new, so the look-up cannot come back here.
template <class Function> class Next {
public:
    explicit constexpr Next(const char *name) : m_name(name) {}
    Function Get() noexcept
    {
        void *found = m_address.load(std::memory_order_acquire);
        if (found == nullptr) {
            found = ::dlsym(RTLD_NEXT, m_name);
            if (found == nullptr)
                Missing();
            m_address.store(found, std::memory_order_release);
        }
        return reinterpret_cast<Function>(found);
    }

private:
    // Without the next definition no block could be made or freed as it should: the program
    // stops at once, saying which (with write, which allocates nothing).
    [[noreturn]] void Missing() const noexcept
    {
        static const char text[] = "FailingAllocations: no next definition of ";
        (void)!::write(STDERR_FILENO, text, sizeof text - 1);
        std::size_t length = 0;
        while (m_name[length] != '\0')
            ++length;
        (void)!::write(STDERR_FILENO, m_name, length);
        (void)!::write(STDERR_FILENO, "\n", 1);
        std::abort();
    }

    const char *m_name;
    std::atomic<void *> m_address{nullptr};
};

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();

// The libraries whose calls the run's suppressions take out of sight: the called_from_lib lines
// of the file that TSAN_OPTIONS names. Read once, at the first allocation, with system calls and
// fixed buffers only: this runs inside operator new.
class SuppressedLibraries {
public:
    static const SuppressedLibraries &Get() noexcept
    {
        static const SuppressedLibraries libraries;
        return libraries;
    }

    // Whether `caller` lies in one of them.
    bool Hold(const void *caller) const noexcept
    {
        if (m_count == 0 || caller == nullptr)
            return false;
        Dl_info info{};
        if (::dladdr(caller, &info) == 0 || info.dli_fname == nullptr)
            return false;
        for (int i = 0; i < m_count; ++i)
            if (std::strstr(info.dli_fname, m_names[i]) != nullptr)
                return true;
        return false;
    }

private:
    SuppressedLibraries() noexcept
    {
        char path[4096];
        if (!SuppressionsPath(path, sizeof path))
            return;
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        std::size_t length = 0;
        while (length < sizeof m_text - 1) {
            const ssize_t got = ::read(fd, m_text + length, sizeof m_text - 1 - length);
            if (got <= 0)
                break;
            length += static_cast<std::size_t>(got);
        }
        ::close(fd);
        m_text[length] = '\0';
        static constexpr char key[] = "called_from_lib:";
        for (char *line = m_text; line != nullptr && *line != '\0' && m_count < kMost;) {
            char *end = std::strchr(line, '\n');
            if (end != nullptr)
                *end = '\0';
            while (*line == ' ' || *line == '\t')
                ++line;
            if (std::strncmp(line, key, sizeof key - 1) == 0) {
                char *name = line + sizeof key - 1;
                std::size_t size = std::strlen(name);
                while (size > 0 && (name[size - 1] == ' ' || name[size - 1] == '\t' || name[size - 1] == '\r'))
                    name[--size] = '\0';
                if (size > 0)
                    m_names[m_count++] = name;
            }
            line = end != nullptr ? end + 1 : nullptr;
        }
    }

    // The value of TSAN_OPTIONS' suppressions (an option starts the text or follows a ':' or a
    // blank, so print_suppressions is not it).
    static bool SuppressionsPath(char *path, std::size_t size) noexcept
    {
        const char *options = std::getenv("TSAN_OPTIONS");
        static constexpr char key[] = "suppressions=";
        for (const char *at = options; at != nullptr && (at = std::strstr(at, key)) != nullptr; at += sizeof key - 1) {
            if (at != options && at[-1] != ':' && at[-1] != ' ')
                continue;
            const char *value = at + sizeof key - 1;
            const std::size_t length = std::strcspn(value, ": ");
            if (length == 0 || length >= size)
                return false;
            std::memcpy(path, value, length);
            path[length] = '\0';
            return true;
        }
        return false;
    }

    static constexpr int kMost = 64;
    char m_text[16384]{};
    const char *m_names[kMost]{};
    int m_count = 0;
};

// For the life of a replaced operator: the thread's accesses ignored when its caller is one of
// the libraries above.
class CallerScope {
public:
    explicit CallerScope(const void *caller) noexcept : m_ignored(SuppressedLibraries::Get().Hold(caller))
    {
        if (m_ignored)
            __tsan_ignore_thread_begin();
    }
    ~CallerScope()
    {
        if (m_ignored)
            __tsan_ignore_thread_end();
    }
    CallerScope(const CallerScope &) = delete;
    CallerScope &operator=(const CallerScope &) = delete;

private:
    bool m_ignored;
};
#else
class CallerScope {
public:
    explicit CallerScope(const void *) noexcept {}
};
#endif

using New = void *(*)(std::size_t);
using NewNoThrow = void *(*)(std::size_t, const std::nothrow_t &);
using NewAligned = void *(*)(std::size_t, std::align_val_t);
using NewAlignedNoThrow = void *(*)(std::size_t, std::align_val_t, const std::nothrow_t &);
using Delete = void (*)(void *);
using DeleteSized = void (*)(void *, std::size_t);
using DeleteNoThrow = void (*)(void *, const std::nothrow_t &);
using DeleteAligned = void (*)(void *, std::align_val_t);
using DeleteSizedAligned = void (*)(void *, std::size_t, std::align_val_t);
using DeleteAlignedNoThrow = void (*)(void *, std::align_val_t, const std::nothrow_t &);

// Constant-initialised, so ready before any constructor runs.
constinit Next<New> g_new{"_Znwm"};
constinit Next<New> g_newArray{"_Znam"};
constinit Next<NewNoThrow> g_newNoThrow{"_ZnwmRKSt9nothrow_t"};
constinit Next<NewNoThrow> g_newArrayNoThrow{"_ZnamRKSt9nothrow_t"};
constinit Next<NewAligned> g_newAligned{"_ZnwmSt11align_val_t"};
constinit Next<NewAligned> g_newArrayAligned{"_ZnamSt11align_val_t"};
constinit Next<NewAlignedNoThrow> g_newAlignedNoThrow{"_ZnwmSt11align_val_tRKSt9nothrow_t"};
constinit Next<NewAlignedNoThrow> g_newArrayAlignedNoThrow{"_ZnamSt11align_val_tRKSt9nothrow_t"};
constinit Next<Delete> g_delete{"_ZdlPv"};
constinit Next<Delete> g_deleteArray{"_ZdaPv"};
constinit Next<DeleteSized> g_deleteSized{"_ZdlPvm"};
constinit Next<DeleteSized> g_deleteArraySized{"_ZdaPvm"};
constinit Next<DeleteNoThrow> g_deleteNoThrow{"_ZdlPvRKSt9nothrow_t"};
constinit Next<DeleteNoThrow> g_deleteArrayNoThrow{"_ZdaPvRKSt9nothrow_t"};
constinit Next<DeleteAligned> g_deleteAligned{"_ZdlPvSt11align_val_t"};
constinit Next<DeleteAligned> g_deleteArrayAligned{"_ZdaPvSt11align_val_t"};
constinit Next<DeleteSizedAligned> g_deleteSizedAligned{"_ZdlPvmSt11align_val_t"};
constinit Next<DeleteSizedAligned> g_deleteArraySizedAligned{"_ZdaPvmSt11align_val_t"};
constinit Next<DeleteAlignedNoThrow> g_deleteAlignedNoThrow{"_ZdlPvSt11align_val_tRKSt9nothrow_t"};
constinit Next<DeleteAlignedNoThrow> g_deleteArrayAlignedNoThrow{"_ZdaPvSt11align_val_tRKSt9nothrow_t"};

// Runs the next definition, counted as the one allocation the caller asked for.
template <class Function, class... Arguments> void *HandOn(Function next, Arguments... arguments)
{
    struct HandedOn {
        bool outer = !t_counting.handedOn;
        HandedOn() { t_counting.handedOn = true; }
        ~HandedOn()
        {
            if (outer)
                t_counting.handedOn = false;
        }
    } handedOn;
    return next(arguments...);
}

std::atomic<bool> g_noThreads{false};
std::atomic<std::uint64_t> g_refusedThreads{0};

} // namespace

void *operator new(std::size_t size)
{
    const CallerScope scope(__builtin_return_address(0));
    if (FailThisOne())
        throw std::bad_alloc();
    return HandOn(g_new.Get(), size);
}
void *operator new[](std::size_t size)
{
    const CallerScope scope(__builtin_return_address(0));
    if (FailThisOne())
        throw std::bad_alloc();
    return HandOn(g_newArray.Get(), size);
}
void *operator new(std::size_t size, const std::nothrow_t &tag) noexcept
{
    const CallerScope scope(__builtin_return_address(0));
    return FailThisOne() ? nullptr : HandOn(g_newNoThrow.Get(), size, tag);
}
void *operator new[](std::size_t size, const std::nothrow_t &tag) noexcept
{
    const CallerScope scope(__builtin_return_address(0));
    return FailThisOne() ? nullptr : HandOn(g_newArrayNoThrow.Get(), size, tag);
}
void *operator new(std::size_t size, std::align_val_t alignment)
{
    const CallerScope scope(__builtin_return_address(0));
    if (FailThisOne())
        throw std::bad_alloc();
    return HandOn(g_newAligned.Get(), size, alignment);
}
void *operator new[](std::size_t size, std::align_val_t alignment)
{
    const CallerScope scope(__builtin_return_address(0));
    if (FailThisOne())
        throw std::bad_alloc();
    return HandOn(g_newArrayAligned.Get(), size, alignment);
}
void *operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t &tag) noexcept
{
    const CallerScope scope(__builtin_return_address(0));
    return FailThisOne() ? nullptr : HandOn(g_newAlignedNoThrow.Get(), size, alignment, tag);
}
void *operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t &tag) noexcept
{
    const CallerScope scope(__builtin_return_address(0));
    return FailThisOne() ? nullptr : HandOn(g_newArrayAlignedNoThrow.Get(), size, alignment, tag);
}
void operator delete(void *block) noexcept
{
    const CallerScope scope(__builtin_return_address(0));
    g_delete.Get()(block);
}
void operator delete[](void *block) noexcept
{
    const CallerScope scope(__builtin_return_address(0));
    g_deleteArray.Get()(block);
}
void operator delete(void *block, std::size_t size) noexcept
{
    const CallerScope scope(__builtin_return_address(0));
    g_deleteSized.Get()(block, size);
}
void operator delete[](void *block, std::size_t size) noexcept
{
    const CallerScope scope(__builtin_return_address(0));
    g_deleteArraySized.Get()(block, size);
}
void operator delete(void *block, const std::nothrow_t &tag) noexcept
{
    const CallerScope scope(__builtin_return_address(0));
    g_deleteNoThrow.Get()(block, tag);
}
void operator delete[](void *block, const std::nothrow_t &tag) noexcept
{
    const CallerScope scope(__builtin_return_address(0));
    g_deleteArrayNoThrow.Get()(block, tag);
}
void operator delete(void *block, std::align_val_t alignment) noexcept
{
    const CallerScope scope(__builtin_return_address(0));
    g_deleteAligned.Get()(block, alignment);
}
void operator delete[](void *block, std::align_val_t alignment) noexcept
{
    const CallerScope scope(__builtin_return_address(0));
    g_deleteArrayAligned.Get()(block, alignment);
}
void operator delete(void *block, std::size_t size, std::align_val_t alignment) noexcept
{
    const CallerScope scope(__builtin_return_address(0));
    g_deleteSizedAligned.Get()(block, size, alignment);
}
void operator delete[](void *block, std::size_t size, std::align_val_t alignment) noexcept
{
    const CallerScope scope(__builtin_return_address(0));
    g_deleteArraySizedAligned.Get()(block, size, alignment);
}
void operator delete(void *block, std::align_val_t alignment, const std::nothrow_t &tag) noexcept
{
    const CallerScope scope(__builtin_return_address(0));
    g_deleteAlignedNoThrow.Get()(block, alignment, tag);
}
void operator delete[](void *block, std::align_val_t alignment, const std::nothrow_t &tag) noexcept
{
    const CallerScope scope(__builtin_return_address(0));
    g_deleteArrayAlignedNoThrow.Get()(block, alignment, tag);
}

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

void StartFailingAllocationsFrom(std::uint64_t first)
{
    t_counting = Counting{true, false, 0, first, false, true};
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
