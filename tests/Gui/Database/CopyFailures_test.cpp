// A copy made by a database window's Copy, with the Nth allocation of the copy failed for each N
// in turn (support/FailingAllocations.h): a copy that is in the file is reported made, and one
// reported not made (null, or the lack of memory raised to the event handler) is not in the file.
#include <cstdint>
#include <new>
#include <string>

#include <gtest/gtest.h>

#include "WindowFixture.h"
#include "Domain/EPSG/Database/EPSG_DB.h"
#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Entities/EntityTypes.h"
#include "Gui/Database/CRSForms.h"
#include "support/FailingAllocations.h"

namespace {

using Domain::EPSG::etCoordRefSys;

class CopyFailures : public WindowTest {
protected:
    // A copy of CRS 4230 as the form's Copy saves it: the entity, or null.
    struct Outcome {
        Domain::EPSG::Entity *copy = nullptr;
        bool raised = false;
    };
    Outcome Copy(Gui::DBForm &form, std::uint64_t fail)
    {
        Outcome outcome;
        Domain::EPSG::Entity *source = user->CoordRefSysDAO->GetByCode(4230);
        TestSupport::FailedAllocation failure(fail);
        try {
            outcome.copy = form.SaveCopy(etCoordRefSys, source);
        } catch (const std::bad_alloc &) {
            outcome.raised = true;
        }
        return outcome;
    }
    int Copies() { return Count("from epsg_coordinatereferencesystem"); }
};

TEST_F(CopyFailures, ACommittedCopyIsNeverReportedFailed)
{
    // The form copies after it was closed: it then no longer redraws when the copy is told to
    // the database's observers, and the sweep fails the copy's own work, not Qt's widgets
    // (which are not written to survive an allocation that fails inside them).
    auto *closed = new Gui::TCRSDetails(nullptr, user.get(), 0, 0, 4230);
    closed->close();
    Gui::DBForm &form = *closed;
    std::uint64_t total = 0;
    {
        const int before = Copies();
        TestSupport::FailedAllocation counting(0);
        Domain::EPSG::Entity *copy =
            form.SaveCopy(etCoordRefSys, user->CoordRefSysDAO->GetByCode(4230));
        total = counting.Stop();
        ASSERT_NE(copy, nullptr);
        ASSERT_EQ(Copies(), before + 1);
    }
    ASSERT_GT(total, 0u);
    // Each of the first allocations, then as many again spread over the rest.
    for (const std::uint64_t n : TestSupport::AllocationsToFail(total, 200, 400)) {
        SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(total));
        const int before = Copies();
        const Outcome outcome = Copy(form, n);
        EXPECT_FALSE(user->GetSQLite()->IsInTransaction());
        if (outcome.copy != nullptr) {
            EXPECT_FALSE(outcome.raised);
            EXPECT_EQ(Copies(), before + 1);
            EXPECT_EQ(Count("from epsg_coordinatereferencesystem where coord_ref_sys_code = " +
                            std::to_string(outcome.copy->GetCode())),
                      1);
        } else {
            EXPECT_EQ(Copies(), before);
        }
        if (HasFailure())
            return; // one N that fails tells what the others would
    }
}

} // namespace
