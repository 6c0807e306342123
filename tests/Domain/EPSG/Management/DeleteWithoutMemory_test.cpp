// The plan and the delete of a record when memory runs out inside them: every allocation of
// operator new from the Nth on fails, N taken in turn, until the call returns. A plan that could
// not be made is refused by its flag and says why, even when its words had no memory; a delete
// that failed says why and leaves the record.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "Domain/EPSG/Database/EPSG_DB.h"
#include "Domain/EPSG/Entities/EntityTypes.h"
#include "Domain/EPSG/Management/CRSManager.h"
#include "ManagementFixture.h"
#include "support/FailingAllocations.h"

namespace {

using namespace Domain::EPSG;
using namespace ManagementTest;

using DeleteWithoutMemory = RealDatabases;

int CRSRows(EPSG_DB &db, int code)
{
    return Count(db, "epsg_coordinatereferencesystem where coord_ref_sys_code = " + std::to_string(code));
}

TEST_F(DeleteWithoutMemory, APlanThatRanOutOfMemoryIsRefusedAndADeleteThatDidSaysWhy)
{
    {
        CRSManager manager;
        ASSERT_EQ(manager.ImportEntity(Reference(), &User(), etCoordRefSys, 2154), 2154) << manager.GetLastError();
    }
    const std::vector<int> codes{2154}; // the caller's, made before the count
    std::uint64_t allocations = 0;
    DeletePlan clean;
    {
        CRSManager manager;
        User().ResetCaches();
        TestSupport::FailedAllocationsFrom counting(0);
        clean = manager.PlanDelete(&User(), etCoordRefSys, codes);
        allocations = counting.Stop();
    }
    ASSERT_FALSE(clean.Refused()) << clean.error;
    ASSERT_GT(allocations, 0u);
    for (std::uint64_t n = 1; n <= allocations; ++n) {
        SCOPED_TRACE("every allocation from " + std::to_string(n) + " of " + std::to_string(allocations) +
                     " failed");
        CRSManager manager;
        User().ResetCaches();
        DeletePlan plan;
        {
            TestSupport::FailedAllocationsFrom failing(n);
            plan = manager.PlanDelete(&User(), etCoordRefSys, codes);
        }
        if (plan.failed) {
            EXPECT_TRUE(plan.Refused());
            EXPECT_FALSE(plan.error.empty()) << "a plan that failed says why";
        } else {
            EXPECT_EQ(plan.records.size(), clean.records.size());
            EXPECT_EQ(plan.operations.size(), clean.operations.size());
        }
        if (HasFailure())
            return;
    }
    // The delete of the plan, with memory running out inside it: refused with a reason and the
    // record kept, or made.
    for (std::uint64_t n = 1;; ++n) {
        SCOPED_TRACE("delete, every allocation from " + std::to_string(n) + " failed");
        CRSManager manager;
        User().ResetCaches();
        bool deleted = false;
        bool reached = false;
        {
            TestSupport::FailedAllocationsFrom failing(n);
            deleted = manager.ExecuteDelete(&User(), clean, true);
            failing.Stop();
            reached = TestSupport::AllocationWasFailed();
        }
        User().ResetCaches();
        if (!deleted) {
            EXPECT_FALSE(manager.GetLastError().empty()) << "a delete that failed says why";
            EXPECT_EQ(CRSRows(User(), 2154), 1) << "a delete that failed took the record";
        } else {
            EXPECT_EQ(CRSRows(User(), 2154), 0);
        }
        if (HasFailure() || deleted || !reached)
            return;
    }
}

} // namespace
