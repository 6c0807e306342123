/*
 * Hands the generic DAO the table "epsg_area", the columns "area_code" and "area_name" and an
 * Area_DBMapper. An area names no other records, so ResolveReferences does nothing.
 */
#include "Domain/EPSG/Database/Tables/Area_EPSG_DAO.h"

#include "Domain/EPSG/Database/Tables/Area_DBMapper.h"

namespace Domain::EPSG {

Area_EPSG_DAO::Area_EPSG_DAO(DB::SQLite *connection, int dataModel)
    : EPSG_Entity_DAO<Area>(connection, "epsg_area", "area_code", "area_name", "", true, 46000,
                            std::make_unique<Area_DBMapper>(connection, dataModel))
{
}

Area_EPSG_DAO::~Area_EPSG_DAO() = default;

void Area_EPSG_DAO::ResolveReferences(Area * /*entity*/) {}

bool Area_EPSG_DAO::Update(Area * /*entity*/)
{
    // The version 9 area table is only read.
    return false;
}

bool Area_EPSG_DAO::Insert(Area * /*entity*/)
{
    return false;
}

} // namespace Domain::EPSG
