// Data access to table epsg_unitofmeasure.
//
// Units of measure.
#pragma once

#include "Domain/EPSG/Entities/UOM.h"
#include "Domain/EPSG/Database/EPSG_Entity_DAO.h"

namespace Domain::EPSG {

// Reads and writes units of measure and links each unit to its target unit.
class UOM_EPSG_DAO : public EPSG_Entity_DAO<UOM> {
public:
    UOM_EPSG_DAO(DB::SQLite *connection, int dataModel);
    ~UOM_EPSG_DAO() override;

    int GetDataModel() const { return GetMapper()->GetDataModel(); }

    // A unit whose target code is its own code becomes its own target.
    void ResolveReferences(UOM *entity) override;
    bool Update(UOM *entity) override;
    bool Insert(UOM *entity) override;
};

} // namespace Domain::EPSG
