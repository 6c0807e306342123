// Data access to table epsg_usage.
//
// Usages: which extent and scope apply to an object of another table.
#pragma once

#include "Domain/EPSG/Entities/Usage.h"
#include "Domain/EPSG/Database/EPSG_Entity_DAO.h"

#include <vector>

namespace Domain::EPSG {

class Usage_EPSG_DAO : public EPSG_Entity_DAO<Usage> {
public:
    Usage_EPSG_DAO(DB::SQLite *connection, int dataModel);
    ~Usage_EPSG_DAO() override;

    int GetDataModel() const { return GetMapper()->GetDataModel(); }

    // Table names of the objects that have usages.
    static constexpr const char *CRSTable = "epsg_coordinatereferencesystem";
    static constexpr const char *DatumTable = "epsg_datum";
    static constexpr const char *CoordOpTable = "epsg_coordoperation";

    // The object's first usage (lowest usage code; every usage of the object is cached on the
    // way), or, when it has none, a new usage for it with the next user usage code, neither
    // saved nor cached: it belongs to the caller until saved. Never null.
    Usage *GetUsageOfCRS(int crsCode);
    Usage *GetUsageOfDatum(int datumCode);
    Usage *GetUsageOfCoordOp(int coordOpCode);
    Usage *GetUsageOfObject(const std::string &objectTableName, int objectCode);

    // The usage codes of an object, ascending.
    std::vector<int> GetUsageCodesOfObject(const std::string &objectTableName, int objectCode);

    void ResolveReferences(Usage *entity) override;
    bool Update(Usage *entity) override;
    bool Insert(Usage *entity) override;
};

} // namespace Domain::EPSG
