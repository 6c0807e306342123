// What the program does when memory runs out inside a command: the event handler tells it, and
// nothing leaves the handler for Qt's event loop, also when telling it needs memory that is not
// there (support/FailingAllocations.h fails the Nth allocation made from the first failure on).
#include <cstdint>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GuiTestApp.h"
#include "Gui/Main/Application.h"
#include "Gui/MessageBoxes.h"
#include "support/FailingAllocations.h"

namespace {

constexpr const char *NoMemory = "Not enough memory to finish the command";

// The handler runs out of memory, and the Nth allocation made after that (while the failure
// is told) fails too. Every run tells the user: by the box when it can be shown, else on standard
// error, which the test reads back.
TEST(EventHandlerFailures, ALackOfMemoryIsToldWithoutNeedingMemory)
{
    GuiTest::EnsureApplication();
    int toldOnStandardError = 0;
    for (std::uint64_t n = 1;; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n) + " after the first failure");
        Gui::ClearNextMessageBoxAnswer();
        Gui::TakeMessageBoxRecords();
        Gui::SetNextMessageBoxAnswer(Gui::MsgResult::Ok);
        std::optional<TestSupport::FailedAllocation> failing;
        bool result = true;
        testing::internal::CaptureStderr();
        EXPECT_NO_THROW(result = Gui::RunEventHandler([&]() -> bool {
                            failing.emplace(n);
                            throw std::bad_alloc();
                        }));
        const bool reached = TestSupport::AllocationWasFailed();
        failing.reset();
        const std::string written = testing::internal::GetCapturedStderr();
        const std::vector<Gui::MessageBoxRecord> boxes = Gui::TakeMessageBoxRecords();
        EXPECT_FALSE(result);
        const bool toldByBox = !boxes.empty() && boxes.back().text == NoMemory;
        const bool toldOnStderr = written.find(NoMemory) != std::string::npos;
        EXPECT_TRUE(toldByBox || toldOnStderr) << "standard error: " << written;
        if (toldOnStderr)
            ++toldOnStandardError;
        if (!reached) {
            // Memory enough to tell it: the box says so.
            EXPECT_TRUE(toldByBox);
            EXPECT_EQ(Gui::LastMessageBox().text, NoMemory);
            EXPECT_EQ(Gui::LastMessageBox().kind, Gui::mkError);
            break;
        }
    }
    // Some run could not show the box, so the last resort was tried.
    EXPECT_GT(toldOnStandardError, 0);
    Gui::ClearNextMessageBoxAnswer();
}

// Any other exception is told by its text, or as unknown; the handler's own answer otherwise.
TEST(EventHandlerFailures, OtherExceptionsAreToldByTheirText)
{
    GuiTest::EnsureApplication();
    struct Case {
        const char *name;
        bool (*handler)();
        const char *told;
    } cases[] = {
        {"runtime error", []() -> bool { throw std::runtime_error("disk full"); }, "disk full"},
        {"empty text", []() -> bool { throw std::runtime_error(""); }, "Unknown error"},
        {"not an exception class", []() -> bool { throw 7; }, "Unknown error"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Gui::SetNextMessageBoxAnswer(Gui::MsgResult::Ok);
        EXPECT_FALSE(Gui::RunEventHandler(c.handler));
        EXPECT_EQ(Gui::LastMessageBox().text, c.told);
    }
    Gui::ClearNextMessageBoxAnswer();
    EXPECT_TRUE(Gui::RunEventHandler([] { return true; }));
}

} // namespace
