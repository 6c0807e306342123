#include "Domain/EPSG/Database/Tables/UOM_EPSG_DAO.h"

#include "Domain/EPSG/Database/Tables/UOM_DBMapper.h"

namespace Domain::EPSG {

UOM_EPSG_DAO::UOM_EPSG_DAO(DB::SQLite *connection, int dataModel)
    : EPSG_Entity_DAO<UOM>(connection, "epsg_unitofmeasure", "uom_code", "unit_of_meas_name", "",
                           true, 45000, std::make_unique<UOM_DBMapper>(connection, dataModel))
{
}

UOM_EPSG_DAO::~UOM_EPSG_DAO() = default;

void UOM_EPSG_DAO::ResolveReferences(UOM *entity)
{
    if (entity == nullptr)
        return;
    // A base unit (metre, radian, unity) is its own target. It is not in the cache while it is
    // being resolved, so a lookup of its own code would read it again without end.
    if (entity->GetTargetUOMCode() == entity->GetCode())
        entity->SetTargetUOM(entity);
    else
        entity->SetTargetUOM(GetByCode(entity->GetTargetUOMCode()));
}

bool UOM_EPSG_DAO::Update(UOM *entity)
{
    return entity != nullptr && GetMapper()->Update(*entity);
}

bool UOM_EPSG_DAO::Insert(UOM *entity)
{
    return entity != nullptr && GetMapper()->Insert(*entity);
}

} // namespace Domain::EPSG
