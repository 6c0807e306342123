/*
 * Ties the epsg_usage table, keyed by usage_code, to the generic entity access, with a
 * Usage_DBMapper on the same connection and data model doing the row reads and writes.
 */
#include "Domain/EPSG/Usage_EPSG_DAO.h"

#include "Domain/EPSG/Usage_DBMapper.h"

namespace Domain::EPSG {

Usage_EPSG_DAO::Usage_EPSG_DAO(DB::SQLite *connection, int dataModel)
    : EPSG_Entity_DAO<Usage>(connection, "epsg_usage", "usage_code", "object_table_name", "", false,
                             49000, std::make_unique<Usage_DBMapper>(connection, dataModel))
{
}

Usage_EPSG_DAO::~Usage_EPSG_DAO() = default;

void Usage_EPSG_DAO::ResolveReferences(Usage * /*entity*/) {}

bool Usage_EPSG_DAO::Update(Usage *entity)
{
    // A null entity gives false without reaching the mapper; otherwise the mapper's own result is
    // returned.
    return entity != nullptr && GetMapper()->Update(*entity);
}

bool Usage_EPSG_DAO::Insert(Usage *entity)
{
    return entity != nullptr && GetMapper()->Insert(*entity);
}

} // namespace Domain::EPSG
