// How the steps of a concatenated operation lead from its source CRS to its target CRS.
//
// The chain is walked from the operation's source CRS. Each step must start where the chain
// stands: a step whose source CRS is that CRS runs as stored, one whose target CRS is that CRS
// runs reversed (as the EPSG dataset's own concatenated operations use their steps), and the
// step's other CRS is where the next one starts. The last step must end at the target CRS.
//
// Two CRSs meet where they are one CRS, or where the EPSG dataset's own concatenated operations
// join them without a step: CRSs of one datum (the geographic 2D, geographic 3D and geocentric
// CRSs of a datum), and a compound CRS with a CRS that is one of its parts or of its parts'
// datums, but not with a geographic 3D or geocentric CRS (whose height is above the ellipsoid,
// the compound's gravity-related). Two compound CRSs meet where their horizontal parts meet and
// their vertical parts meet. Where a step's CRS is the CRS the chain stands on, that decides its direction before a
// CRS that only meets it. A step that names no CRSs (a conversion whose CRSs the dataset leaves to
// the steps around it) joins whatever comes before and after it.
#pragma once

#include <string>
#include <vector>

namespace Domain::EPSG {

class CoordOp;
class CoordRefSys;

struct OperationChain {
    // Per step, in the operation's order: the step runs from its target CRS to its source CRS.
    std::vector<bool> reversed;
    // Why the steps do not lead from the source CRS to the target CRS, naming the step and the
    // CRSs that do not meet; empty when they do.
    std::string error;

    bool Connects() const { return error.empty(); }
};

// The walk of the operation's steps (its own CRSs and step list, whatever its type). A chain
// without steps does not connect.
OperationChain WalkOperationChain(const CoordOp &operation);

} // namespace Domain::EPSG
