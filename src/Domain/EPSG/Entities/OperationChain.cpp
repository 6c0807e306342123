// The walk of a concatenated operation's steps.
#include "Domain/EPSG/Entities/OperationChain.h"

#include <utility>

#include "Domain/EPSG/Entities/CoordOp.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Entities/EntityTypes.h"

namespace Domain::EPSG {

namespace {

// One end of a step or of the operation: the code as stored and the CRS when it was resolved.
struct End {
    int code = 0;
    const CoordRefSys *crs = nullptr;

    bool Named() const { return code != 0; }
};

std::string Describe(const End &end)
{
    if (end.crs != nullptr)
        return end.crs->name + " (" + std::to_string(end.code) + ")";
    return end.code != 0 ? "CRS " + std::to_string(end.code) : std::string("no CRS");
}

// One CRS, or CRSs of one datum (the geographic 2D, geographic 3D and geocentric CRSs of a datum).
bool OneDatum(const CoordRefSys *x, const CoordRefSys *y)
{
    return x != nullptr && y != nullptr &&
           (x->code == y->code || (x->datumCode != 0 && x->datumCode == y->datumCode));
}

bool Meet(const End &a, const End &b)
{
    if (a.code == b.code)
        return true;
    const CoordRefSys *x = a.crs, *y = b.crs;
    if (x == nullptr || y == nullptr)
        return false;
    if (x->IsCompound() && y->IsCompound())
        // The position and the height both go on.
        return OneDatum(x->horizontalCRS, y->horizontalCRS) && OneDatum(x->verticalCRS, y->verticalCRS);
    if (y->IsCompound())
        std::swap(x, y);
    if (!x->IsCompound())
        return OneDatum(x, y);
    // A compound CRS meets its parts and the CRSs of their datums, except those whose height is
    // one above the ellipsoid: the compound's height is gravity-related, another number.
    if (y->kind == crsGeographic3D || y->IsGeocentric())
        return false;
    return OneDatum(x->horizontalCRS, y) || OneDatum(x->verticalCRS, y);
}

std::string StepName(std::size_t index, const CoordOp &step)
{
    return "step " + std::to_string(index + 1) + " \"" + step.name + "\"";
}

} // namespace

OperationChain WalkOperationChain(const CoordOp &operation)
{
    OperationChain chain;
    const End source{operation.sourceCRSCode, operation.sourceCRS};
    const End target{operation.targetCRSCode, operation.targetCRS};
    const std::string leads =
        "the steps do not lead from " + Describe(source) + " to " + Describe(target) + ": ";
    if (operation.steps.empty()) {
        chain.error = "a concatenated operation needs at least one step";
        return chain;
    }
    End at = source;          // where the chain stands; unnamed after a step without CRSs
    std::string reachedBy;    // the step that brought the chain there; empty at the source
    for (std::size_t i = 0; i < operation.steps.size(); ++i) {
        const CoordOp *step = operation.steps[i];
        if (step == nullptr) {
            chain.error = leads + "step " + std::to_string(i + 1) + " is missing";
            return chain;
        }
        const End from{step->sourceCRSCode, step->sourceCRS};
        const End to{step->targetCRSCode, step->targetCRS};
        bool reversed = false;
        if (!from.Named() && !to.Named()) {
            chain.reversed.push_back(false);
            at = End{};
            reachedBy = StepName(i, *step);
            continue;
        }
        if (!at.Named() || from.code == at.code)
            reversed = false;
        else if (to.code == at.code)
            reversed = true;
        else if (Meet(from, at))
            reversed = false;
        else if (Meet(to, at))
            reversed = true;
        else {
            chain.error = leads + StepName(i, *step) + " runs between " + Describe(from) +
                          " and " + Describe(to) + ", neither of which meets " + Describe(at) +
                          (reachedBy.empty() ? ", the source CRS, where the chain starts"
                                             : ", where " + reachedBy + " ends");
            return chain;
        }
        chain.reversed.push_back(reversed);
        at = reversed ? from : to;
        reachedBy = StepName(i, *step);
    }
    if (at.Named() && !Meet(at, target))
        chain.error = leads + "the last step, " + reachedBy + ", ends at " + Describe(at) +
                      ", not at the target CRS " + Describe(target);
    return chain;
}

} // namespace Domain::EPSG
