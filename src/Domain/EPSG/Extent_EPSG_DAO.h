// Data access to table epsg_extent.
//
// Extents.
#pragma once

#include "Domain/EPSG/Extent.h"
#include "Domain/EPSG/EPSG_Entity_DAO.h"

namespace Domain::EPSG {

class Extent_EPSG_DAO : public EPSG_Entity_DAO<Extent> {
public:
    Extent_EPSG_DAO(DB::SQLite *connection, int dataModel);
    ~Extent_EPSG_DAO() override;

    // Asks the mapper, which the constructor builds with the data model it is given.
    int GetDataModel() const { return GetMapper()->GetDataModel(); }

    // Does nothing, since an extent refers to no other entity.
    void ResolveReferences(Extent *entity) override;
    bool Update(Extent *entity) override;
    bool Insert(Extent *entity) override;
};

} // namespace Domain::EPSG
