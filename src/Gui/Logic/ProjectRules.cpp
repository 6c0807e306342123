/*
 * Sorts a picked CRS into one of three outcomes for the project's default. A geographic CRS gives
 * its own code. A projected CRS over a geographic base gives the base's code together with a
 * question. Anything else gives a reason for refusing.
 */
#include "Gui/Logic/ProjectRules.h"

#include "Domain/EPSG/Entities/CoordRefSys.h"

namespace Gui {

DefaultCRSChoice ChooseDefaultGeographicCRS(const Domain::EPSG::CoordRefSys *picked)
{
    DefaultCRSChoice choice;
    if (picked == nullptr) {
        choice.message = "The chosen coordinate reference system was not found.";
        return choice;
    }
    if (picked->IsGeographic()) {
        choice.outcome = DefaultCRSChoice::Take;
        choice.code = picked->GetCode();
        return choice;
    }
    if (picked->IsProjected()) {
        // A projected CRS whose base is missing or is not geographic falls through to the refusal
        // below.
        const Domain::EPSG::CoordRefSys *base = picked->GetProjectedBaseCRS();
        if (base != nullptr && base->IsGeographic()) {
            choice.outcome = DefaultCRSChoice::AskBase;
            choice.code = base->GetCode();
            choice.message = picked->GetName() + " is projected; use its geographic CRS " + base->GetName() + "?";
            return choice;
        }
        // The outcome stays Refuse, the default, on this path and on every other path that only
        // sets a message.
        choice.message = picked->GetDisplayText() +
                         " has no geographic base CRS; the project's default CRS must be geographic.";
        return choice;
    }
    choice.message = picked->GetDisplayText() + " is not geographic; the project's default CRS must be geographic.";
    return choice;
}

} // namespace Gui
