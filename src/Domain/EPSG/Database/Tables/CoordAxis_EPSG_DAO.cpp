/*
 * Data access for coordinate axes, with a second cache that finds a system's axis by its order.
 * m_axesByOrder holds three maps, for orders 1 to 3, from coordinate system code to a cached axis.
 * OnCached adds entries when the base cache keeps an axis. OnUncached, OnCacheCleared,
 * DeleteByCode and DeleteAxesOfCoordSys remove them, so no map keeps a pointer the base cache has
 * dropped. ResolveReferences fills name and unit through the two DAOs given to the constructor.
 */
#include "Domain/EPSG/Database/Tables/CoordAxis_EPSG_DAO.h"

#include "Domain/EPSG/Database/Tables/CoordAxisName_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordAxis_DBMapper.h"
#include "Domain/EPSG/Database/Tables/UOM_EPSG_DAO.h"

#include <memory>
#include <string>
#include <vector>

#include "DB/SQLite.h"

namespace Domain::EPSG {

CoordAxis_EPSG_DAO::CoordAxis_EPSG_DAO(DB::SQLite *connection, int dataModel,
                                       CoordAxisName_EPSG_DAO *coordAxisNameDAO,
                                       UOM_EPSG_DAO *uomDAO)
    : EPSG_Entity_DAO<CoordAxis>(connection, "epsg_coordinateaxis", "coord_axis_code",
                                 "coord_axis_name_code", "", false, 33000,
                                 std::make_unique<CoordAxis_DBMapper>(connection, dataModel)),
      m_coordAxisNameDAO(coordAxisNameDAO), m_uomDAO(uomDAO)
{
}

CoordAxis_EPSG_DAO::~CoordAxis_EPSG_DAO() = default;

// Orders outside 1 to 3 have no map and give null. For system 4400 and order 2, a miss in
// m_axesByOrder[1] reads the lowest-coded axis selected with 4400 and 2.
CoordAxis *CoordAxis_EPSG_DAO::GetAxisOfCoordSys(int coordSysCode, int order)
{
    if (order < 1 || order > 3)
        return nullptr;
    std::map<int, CoordAxis *> &byCoordSys = m_axesByOrder[order - 1];
    auto found = byCoordSys.find(coordSysCode);
    if (found != byCoordSys.end())
        return found->second;
    std::unique_ptr<DB::SQLiteResult> result = m_connection->ExecuteCachedQuery(
        "select * from epsg_coordinateaxis where coord_sys_code = ? and coord_axis_order = ? "
        "order by coord_axis_code",
        {coordSysCode, order});
    // A missing axis is not remembered, so each later call for it queries again.
    if (!result)
        return nullptr;
    std::unique_ptr<CoordAxis> axis = ReadEntity(*result);
    result.reset();
    // While caching is on, entering the code cache enters the axis-order cache too (OnCached).
    // While it is off the axis belongs to the caller, who may delete it, so no cache keeps it.
    return Adopt(std::move(axis));
}

void CoordAxis_EPSG_DAO::DeleteAxesOfCoordSys(int coordSysCode)
{
    // One where clause serves both the select and the delete, so both touch the same rows.
    const std::string where = " from epsg_coordinateaxis where coord_sys_code = " + std::to_string(coordSysCode);
    std::vector<int> codes;
    // The codes are gathered before the delete, because afterwards the rows are gone and the base
    // cache could not be told which entries to forget.
    if (std::unique_ptr<DB::SQLiteResult> rows = m_connection->ExecuteQuery("select coord_axis_code" + where))
        for (bool more = true; more; more = rows->Next())
            codes.push_back(rows->GetInt(0));
    // A refused delete raises SQLiteException to the caller (whose transaction it ends) and
    // leaves the caches as they were: the rows are still there.
    m_connection->ExecuteCommand("delete" + where);
    for (auto &byCoordSys : m_axesByOrder)
        byCoordSys.erase(coordSysCode);
    for (int code : codes)
        ForgetDeleted(code);
    if (!codes.empty())
        NotifyObservers(GetEntityType());
}

bool CoordAxis_EPSG_DAO::DeleteByCode(int code)
{
    // The cached pointer is taken before the base delete. Map entries are then matched by that
    // pointer or by the code, so an entry under an older order or system is still removed.
    CoordAxis *cached = GetCached(code);
    if (!EPSG_Entity_DAO<CoordAxis>::DeleteByCode(code))
        return false;
    for (auto &byCoordSys : m_axesByOrder) {
        for (auto it = byCoordSys.begin(); it != byCoordSys.end();) {
            if (it->second == cached || (it->second != nullptr && it->second->code == code))
                it = byCoordSys.erase(it);
            else
                ++it;
        }
    }
    return true;
}

// The display text joins abbreviation, axis name, orientation in brackets and unit name. A missing
// name or unit makes display_name NULL, since SQLite's || gives NULL with a NULL operand.
// whereText goes in unchanged before the order by.
std::string CoordAxis_EPSG_DAO::GetSummarySQL(const std::string &whereText) const
{
    return "select ca.coord_axis_code, ca.coord_axis_abbreviation || ' - ' || "
           "can.coord_axis_name || '(' || ca.coord_axis_orientation || ')' || ' - ' || "
           "uom.unit_of_meas_name as 'display_name' from epsg_coordinateaxis ca left join "
           "epsg_coordinateaxisname can on (ca.coord_axis_name_code = can.coord_axis_name_code) "
           "left join epsg_unitofmeasure uom on (ca.uom_code = uom.uom_code) " +
           whereText + " order by ca.coord_axis_code";
}

void CoordAxis_EPSG_DAO::ResolveReferences(CoordAxis *entity)
{
    if (entity == nullptr)
        return;
    entity->axisName = m_coordAxisNameDAO->GetByCode(entity->axisNameCode);
    entity->uom = m_uomDAO->GetByCode(entity->uomCode);
}

// Runs only while caching is on and only for orders 1 to 3. A later axis with the same system and
// order replaces the earlier entry.
void CoordAxis_EPSG_DAO::OnCached(CoordAxis *entity)
{
    if (entity == nullptr || !IsCaching() || entity->order < 1 || entity->order > 3)
        return;
    m_axesByOrder[entity->order - 1][entity->coordSysCode] = entity;
}

void CoordAxis_EPSG_DAO::OnUncached(CoordAxis *entity) noexcept
{
    // Wherever it stands: its order or coordinate system may have been edited since it entered.
    for (auto &byCoordSys : m_axesByOrder) {
        for (auto it = byCoordSys.begin(); it != byCoordSys.end();) {
            if (it->second == entity)
                it = byCoordSys.erase(it);
            else
                ++it;
        }
    }
}

void CoordAxis_EPSG_DAO::OnCacheCleared() noexcept
{
    for (auto &byCoordSys : m_axesByOrder)
        byCoordSys.clear();
}

bool CoordAxis_EPSG_DAO::Update(CoordAxis *entity)
{
    return entity != nullptr && GetMapper()->Update(*entity);
}

bool CoordAxis_EPSG_DAO::Insert(CoordAxis *entity)
{
    return entity != nullptr && GetMapper()->Insert(*entity);
}

} // namespace Domain::EPSG
