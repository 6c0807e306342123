#include "Domain/Computations/SharedWork.h"

#include <atomic>
#include <new>
#include <stdexcept>

#include <gtest/gtest.h>

namespace Domain {
namespace {

// Every piece is taken once, whichever thread takes it; a piece that fails on any thread comes
// back to the caller as its exception once every thread has returned, and the program goes on.
TEST(SharedWork, PiecesAreSharedAndAFailureOnAnyThreadReachesTheCaller)
{
    constexpr int Pieces = 64;
    for (const int failing : {-1, 0, 37}) {
        SCOPED_TRACE(failing);
        std::atomic<int> next{0};
        std::atomic<int> done{0};
        auto work = [&] {
            for (int piece = next++; piece < Pieces; piece = next++) {
                if (piece == failing)
                    throw std::bad_alloc();
                ++done;
            }
        };
        if (failing < 0) {
            RunOnThreads(4, work);
            EXPECT_EQ(done, Pieces);
        } else {
            EXPECT_THROW(RunOnThreads(4, work), std::bad_alloc);
            EXPECT_EQ(done, Pieces - 1); // the others went on to the end
        }
    }
}

} // namespace
} // namespace Domain
