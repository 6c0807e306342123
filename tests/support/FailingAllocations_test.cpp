// The failing operator new and delete of FailingAllocations.h: the allocation asked for fails and
// only that one, and every other block is made and freed by the definition the program has
// without them, so that AddressSanitizer still reports a block freed otherwise than it was made.
#include "support/FailingAllocations.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

// The pointer as the compiler cannot follow it: a pair of new and delete through it is neither
// removed nor warned about.
template <class T> T *Opaque(T *pointer)
{
    asm volatile("" : "+r"(pointer));
    return pointer;
}

struct Variant {
    const char *name;
    // Allocates one block through the variant; null when it failed without raising.
    std::function<void *()> allocate;
    std::function<void(void *)> free;
};

const Variant kVariants[] = {
    {"new", [] { return static_cast<void *>(new int(1)); },
     [](void *p) { delete static_cast<int *>(p); }},
    {"new[]", [] { return static_cast<void *>(new int[3]); },
     [](void *p) { delete[] static_cast<int *>(p); }},
    {"nothrow new", [] { return static_cast<void *>(new (std::nothrow) int(1)); },
     [](void *p) { delete static_cast<int *>(p); }},
    {"nothrow new[]", [] { return static_cast<void *>(new (std::nothrow) int[3]); },
     [](void *p) { delete[] static_cast<int *>(p); }},
    {"aligned new", [] { return ::operator new(24, std::align_val_t{64}); },
     [](void *p) { ::operator delete(p, 24, std::align_val_t{64}); }},
    {"aligned new[]", [] { return ::operator new[](24, std::align_val_t{64}); },
     [](void *p) { ::operator delete[](p, std::align_val_t{64}); }},
    {"aligned nothrow new", [] { return ::operator new(24, std::align_val_t{64}, std::nothrow); },
     [](void *p) { ::operator delete(p, std::align_val_t{64}, std::nothrow); }},
};

// Each variant: the second allocation of the thread fails (raising, or null for nothrow), the
// first and third are made, aligned as asked, and freed as they were made.
TEST(FailingAllocations, OnlyTheAllocationAskedForFailsThroughEveryOperatorNew)
{
    for (const Variant &variant : kVariants) {
        SCOPED_TRACE(variant.name);
        void *first = nullptr;
        void *second = nullptr;
        void *third = nullptr;
        bool raised = false;
        {
            TestSupport::FailedAllocation failure(2);
            first = variant.allocate();
            try {
                second = variant.allocate();
            } catch (const std::bad_alloc &) {
                raised = true;
            }
            third = variant.allocate();
            EXPECT_EQ(failure.Stop(), 3u);
        }
        EXPECT_TRUE(TestSupport::AllocationWasFailed());
        EXPECT_NE(first, nullptr);
        EXPECT_EQ(second, nullptr);
        EXPECT_EQ(raised, std::string(variant.name).find("nothrow") == std::string::npos);
        EXPECT_NE(third, nullptr);
        if (std::string(variant.name).find("aligned") != std::string::npos) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(first) % 64, 0u);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(third) % 64, 0u);
        }
        variant.free(first);
        variant.free(third);
    }
}

struct Small {
    int value = 0;
};
struct Large : Small {
    char more[60] = {};
};

// AddressSanitizer's checks of how a block is freed stay on in a program with the failing
// operator new and delete: each mistake ends the program with its report.
TEST(FailingAllocations, AddressSanitizerStillReportsABlockFreedOtherwiseThanMade)
{
    if (!TestSupport::UnderAddressSanitizer())
        GTEST_SKIP() << "only AddressSanitizer sees how a block is freed";
#if defined(__SANITIZE_ADDRESS__)
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Mistake {
        const char *name;
        void (*make)();
        const char *report;
    };
    const Mistake mistakes[] = {
        {"new[] freed by delete", [] { delete Opaque(new int[4]); }, "alloc-dealloc-mismatch"},
        {"new freed by delete[]", [] { delete[] Opaque(new int(4)); }, "alloc-dealloc-mismatch"},
        {"malloc freed by delete",
         [] { delete Opaque(static_cast<int *>(std::malloc(sizeof(int)))); },
         "alloc-dealloc-mismatch"},
        {"a larger object freed as a smaller one",
         [] { delete Opaque(static_cast<Small *>(new Large)); }, "new-delete-type-mismatch"},
    };
    for (const Mistake &mistake : mistakes) {
        SCOPED_TRACE(mistake.name);
        // The dying copy reports on its standard error, where the death test reads, and not
        // into the report folder of the run.
        EXPECT_DEATH(
            {
                __sanitizer_set_report_path("stderr");
                mistake.make();
            },
            mistake.report);
    }
#endif
}

} // namespace
