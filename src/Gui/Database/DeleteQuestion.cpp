/*
 * Asks the delete question and, only when the user agrees, a second question about dependent
 * records if the plan yields any text for them. withDependents ends up true only on a Yes to that
 * second question.
 */
#include "Gui/Database/DeleteQuestion.h"

#include "Domain/EPSG/Management/CRSManager.h"
#include "Gui/MessageBoxes.h"

namespace Gui {

bool AskDeletePlan(const std::string &question, int buttons, const Domain::EPSG::DeletePlan &plan,
                   bool &withDependents)
{
    withDependents = false;
    const int answer = DestructiveQuestion(question, buttons);
    if (answer != MsgResult::Yes && answer != MsgResult::Ok)
        return false;
    const std::string dependents = Domain::EPSG::CRSManager::DependentsQuestion(plan);
    if (!dependents.empty())
        withDependents = DestructiveQuestion(dependents, MsgButtons::YesNo) == MsgResult::Yes;
    return true;
}

} // namespace Gui
