// Data access to table epsg_extent.
//
// Extents. In databases with usages an object (CRS, datum, operation) has its extent and its
// scope through its usage rows; the one usage that counts is the one with the lowest usage code,
// the same that Usage_EPSG_DAO::GetUsageOf* returns, so extent and scope always come from the
// same usage.
#pragma once

#include "Domain/EPSG/Entities/Extent.h"
#include "Domain/EPSG/Database/EPSG_Entity_DAO.h"

namespace Domain::EPSG {

class Extent_EPSG_DAO : public EPSG_Entity_DAO<Extent> {
public:
    Extent_EPSG_DAO(DB::SQLite *connection, int dataModel);
    ~Extent_EPSG_DAO() override;

    int GetDataModel() const { return GetMapper()->GetDataModel(); }

    // The extent of the object's first usage (lowest usage code), or null when it has none. A
    // cached extent is returned as it is.
    Extent *GetExtentOfObject(const std::string &objectTableName, int objectCode);

    void ResolveReferences(Extent *entity) override;
    bool Update(Extent *entity) override;
    bool Insert(Extent *entity) override;
};

} // namespace Domain::EPSG
