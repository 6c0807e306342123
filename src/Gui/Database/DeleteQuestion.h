// The questions put before a delete of EPSG records, the same in every window that deletes: the
// first names everything the delete plan takes (the caller puts the plan's text into it), and
// when the plan offers records that only the deleted ones use, a second asks whether these go as
// well.
#pragma once

#include <string>

namespace Domain::EPSG {
struct DeletePlan;
} // namespace Domain::EPSG

namespace Gui {

// False when the user declined the delete; `withDependents` tells the answer to the second
// question (false when there was none). `buttons` are the first question's (Yes/No or
// OK/Cancel); Yes or OK goes on. No (or Cancel) is the default answer of both.
bool AskDeletePlan(const std::string &question, int buttons, const Domain::EPSG::DeletePlan &plan,
                   bool &withDependents);

} // namespace Gui
