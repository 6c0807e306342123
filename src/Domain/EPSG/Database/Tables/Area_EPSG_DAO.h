// Data access to table epsg_area.
//
// Areas of use of the version 9 layout. Never written: Insert and Update answer false.
#pragma once

#include "Domain/EPSG/Entities/Area.h"
#include "Domain/EPSG/Database/EPSG_Entity_DAO.h"

namespace Domain::EPSG {

class Area_EPSG_DAO : public EPSG_Entity_DAO<Area> {
public:
    Area_EPSG_DAO(DB::SQLite *connection, int dataModel);
    ~Area_EPSG_DAO() override;

    int GetDataModel() const { return GetMapper()->GetDataModel(); }

    void ResolveReferences(Area *entity) override;
    bool Update(Area *entity) override;
    bool Insert(Area *entity) override;
};

} // namespace Domain::EPSG
