// One copy or deletion of a CRS or coordinate operation, as the CRS manager's log keeps it.
#pragma once

#include <vector>

#include "Domain/EPSG/Entities/EntityTypes.h"

namespace Domain::EPSG {

struct CRSManagerLogEntry {
    static constexpr int Copied = 1;
    static constexpr int Deleted = 2;

    int sourceMode = 1;          // mode of the database copied from (0 reference, 1 user, 2 working)
    int targetMode = 2;          // mode of the database copied into, or deleted from
    int sourceCode = 0;          // code in the source database
    int targetCode = 0;          // code in the target database
    int entityType = etCoordRefSys; // etCoordRefSys or etCoordOp
    int action = 0;              // Copied or Deleted
};

using CRSManagerLog = std::vector<CRSManagerLogEntry>;

} // namespace Domain::EPSG
