/*
 * Builds the dependency tree of an entity as a flat, pre-order list of nodes. Walk adds the
 * entity's node and then calls the type's WalkChildren, which passes each part to a walker of that
 * part's type through WalkPart. All of these walkers share one path, a stack of the entities from
 * the root to the current one, which is how a reference back to an ancestor gets skipped. An
 * entity reached along two separate branches is still listed under both. A CRS's operations come
 * from the active OperationSummaryIndex of its database when one is in use, and otherwise from one
 * query per CRS.
 */
#include "Domain/EPSG/Management/TreeWalkers.h"

#include <algorithm>

#include "DB/SQLite.h"
#include "DB/SQLiteException.h"
#include "Domain/EPSG/Database/EPSG_DB.h"
#include "Domain/EPSG/Database/Tables/CoordOp_EPSG_DAO.h"
#include "Domain/EPSG/Entities/Area.h"
#include "Domain/EPSG/Entities/CoordAxis.h"
#include "Domain/EPSG/Entities/CoordAxisName.h"
#include "Domain/EPSG/Entities/CoordOp.h"
#include "Domain/EPSG/Entities/CoordOpMethod.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Entities/CoordSys.h"
#include "Domain/EPSG/Entities/Datum.h"
#include "Domain/EPSG/Entities/Ellipsoid.h"
#include "Domain/EPSG/Entities/Extent.h"
#include "Domain/EPSG/Entities/PrimeMeridian.h"
#include "Domain/EPSG/Entities/UOM.h"

namespace Domain::EPSG {

template <class T> void EntityTreeWalker<T>::Walk(std::vector<TreeNode> &nodes, int level)
{
    if (m_entity == nullptr)
        return;
    // Only the root walker starts with no path, and it uses its own. Each part walker is handed
    // this pointer, so every level checks against the same stack.
    if (m_path == nullptr)
        m_path = &m_ownPath;
    if (std::find(m_path->begin(), m_path->end(), m_entity) != m_path->end())
        return;
    TreeNode node;
    node.level = level;
    node.code = m_entity->GetCode();
    node.name = m_entity->GetName();
    node.entityType = m_entity->GetEntityType();
    node.roleLabel = m_roleLabel;
    node.integrityStatus = m_entity->GetIntegrityStatus();
    nodes.push_back(std::move(node));
    // The push comes after the node is added and the pop after the children, so the path holds
    // exactly the ancestors of whatever WalkChildren visits.
    m_path->push_back(m_entity);
    WalkChildren(nodes, level + 1);
    m_path->pop_back();
}

// Walk is defined only in this file, so each entity type needs an instantiation here, or a walker
// of that type fails to link.
template class EntityTreeWalker<Area>;
template class EntityTreeWalker<CoordAxis>;
template class EntityTreeWalker<CoordAxisName>;
template class EntityTreeWalker<CoordOp>;
template class EntityTreeWalker<CoordOpMethod>;
template class EntityTreeWalker<CoordRefSys>;
template class EntityTreeWalker<CoordSys>;
template class EntityTreeWalker<Datum>;
template class EntityTreeWalker<Ellipsoid>;
template class EntityTreeWalker<Extent>;
template class EntityTreeWalker<PrimeMeridian>;
template class EntityTreeWalker<UOM>;

// These are leaf types: they add only their own node.
void AreaTreeWalker::WalkChildren(std::vector<TreeNode> &, int) {}
void CoordAxisNameTreeWalker::WalkChildren(std::vector<TreeNode> &, int) {}
void CoordOpMethodTreeWalker::WalkChildren(std::vector<TreeNode> &, int) {}
void ExtentTreeWalker::WalkChildren(std::vector<TreeNode> &, int) {}

void CoordAxisTreeWalker::WalkChildren(std::vector<TreeNode> &nodes, int level)
{
    WalkPart<CoordAxisNameTreeWalker>(m_entity->axisName, "Coord Axis Name", nodes, level);
    WalkPart<UOMTreeWalker>(m_entity->uom, "UOM", nodes, level);
}

void CoordOpTreeWalker::WalkChildren(std::vector<TreeNode> &nodes, int level)
{
    WalkPart<CoordOpMethodTreeWalker>(m_entity->method, "Method", nodes, level);
    // Steps are numbered from 1 in list order, so the first step is labelled "Concatenated Step
    // 1".
    int position = 0;
    for (CoordOp *step : m_entity->steps) {
        ++position;
        WalkPart<CoordOpTreeWalker>(step, "Concatenated Step " + std::to_string(position), nodes,
                                    level);
    }
}

void CoordSysTreeWalker::WalkChildren(std::vector<TreeNode> &nodes, int level)
{
    WalkPart<CoordAxisTreeWalker>(m_entity->axis1, "Axis 1", nodes, level);
    WalkPart<CoordAxisTreeWalker>(m_entity->axis2, "Axis 2", nodes, level);
    WalkPart<CoordAxisTreeWalker>(m_entity->axis3, "Axis 3", nodes, level);
}

void DatumTreeWalker::WalkChildren(std::vector<TreeNode> &nodes, int level)
{
    WalkPart<EllipsoidTreeWalker>(m_entity->ellipsoid, "Ellipsoid", nodes, level);
    WalkPart<PrimeMeridianTreeWalker>(m_entity->primeMeridian, "Prime Meridian", nodes, level);
}

void EllipsoidTreeWalker::WalkChildren(std::vector<TreeNode> &nodes, int level)
{
    WalkPart<UOMTreeWalker>(m_entity->uom, "UOM", nodes, level);
}

void PrimeMeridianTreeWalker::WalkChildren(std::vector<TreeNode> &nodes, int level)
{
    WalkPart<UOMTreeWalker>(m_entity->uom, "UOM", nodes, level);
}

void UOMTreeWalker::WalkChildren(std::vector<TreeNode> &nodes, int level)
{
    // A unit whose target is itself gets no child. A chain of units leading back to an earlier one
    // is ended by the path check in Walk.
    if (m_entity->GetCode() != m_entity->GetTargetUOMCode())
        WalkPart<UOMTreeWalker>(m_entity->GetTargetUOM(), "Target UOM", nodes, level);
}

void CoordRefSysTreeWalker::WalkChildren(std::vector<TreeNode> &nodes, int level)
{
    CoordRefSys &crs = *m_entity;
    WalkPart<AreaTreeWalker>(crs.areaOfUse, "Area", nodes, level);
    WalkPart<ExtentTreeWalker>(crs.extent, "Extent", nodes, level);
    WalkPart<CoordSysTreeWalker>(crs.coordSys, "Coordinate System", nodes, level);
    WalkPart<DatumTreeWalker>(crs.datum, "Datum", nodes, level);

    // Part walkers get a database only where one is passed (base and compound CRSs). A CRS reached
    // without one lists no operations and gets no heading.
    CoordOp_EPSG_DAO *operations = m_db != nullptr ? m_db->CoordOpDAO.get() : nullptr;
    std::vector<EntitySummary> queried;
    const std::vector<EntitySummary> *listed = &queried;
    // The index's list is used by reference. A query fills the local vector only when no index is
    // active for this database.
    if (const OperationSummaryIndex *index = OperationSummaryIndex::Active(m_db))
        listed = &index->Find(crs.code);
    else if (operations != nullptr)
        operations->GetOperationSummariesOfCRS(crs.code, queried, true);
    const std::vector<EntitySummary> &summaries = *listed;

    // Seismic bin grid operations pair a projected CRS with an engineering CRS. The other end of
    // each such operation is walked at this level, with the operation one level beneath it.
    // Because the engineering CRS walker gets no database, it lists no operations of its own.
    if (crs.IsProjected()) {
        WalkPart<CoordOpTreeWalker>(crs.projection, "Projection", nodes, level);
        WalkPart<CoordRefSysTreeWalker>(crs.baseCRS, "Base Geographic CRS", nodes, level, m_db);
        if (operations != nullptr) {
            for (const EntitySummary &summary : summaries) {
                CoordOp *operation = operations->GetByCode(summary.code);
                if (operation == nullptr || operation->method == nullptr ||
                    !operation->method->IsSeismicBinGridMethod())
                    continue;
                CoordRefSys *other = nullptr;
                if (operation->sourceCRSCode == crs.code)
                    other = operation->targetCRS;
                else if (operation->targetCRSCode == crs.code)
                    other = operation->sourceCRS;
                if (other == nullptr)
                    continue;
                WalkPart<CoordRefSysTreeWalker>(other, "Engineering CRS", nodes, level);
                WalkPart<CoordOpTreeWalker>(operation, "Transformation", nodes, level + 1);
            }
        }
    }

    // A projected CRS gets the heading only when it has operations, while any other CRS with a
    // database always gets it, even with none. The seismic operations walked above appear again
    // under it.
    if (operations != nullptr && (!crs.IsProjected() || !summaries.empty())) {
        TreeNode heading;
        heading.level = level;
        heading.name = "Transformations";
        heading.isHeading = true;
        nodes.push_back(std::move(heading));
        // An operation that GetByCode cannot load comes back null, and Walk then adds nothing for
        // it.
        for (const EntitySummary &summary : summaries)
            WalkPart<CoordOpTreeWalker>(operations->GetByCode(summary.code), "Transformation",
                                        nodes, level + 1);
    }

    WalkPart<CoordRefSysTreeWalker>(crs.horizontalCRS, "Compound Horizontal CRS", nodes, level,
                                    m_db);
    WalkPart<CoordRefSysTreeWalker>(crs.verticalCRS, "Compound Vertical CRS", nodes, level, m_db);
}

// ---- Operation index ------------------------------------------------------------------------------

namespace {
// One index at a time for the whole program. It is a plain global with no locking.
const OperationSummaryIndex *g_activeIndex = nullptr; // the GUI thread's walks only
}

OperationSummaryIndex::OperationSummaryIndex(EPSG_DB *db, bool includeDeprecated) : m_db(db)
{
    // An unopened database leaves the index empty, so Find returns an empty list for every CRS.
    if (!db || db->IsNotOpen())
        return;
    try {
        auto rows = db->GetSQLite()->ExecuteQuery(
            std::string("select coord_op_code, coord_op_name, deprecated, source_crs_code, "
                        "target_crs_code from epsg_coordoperation ") +
            (includeDeprecated ? "" : "where deprecated = 0 ") + "order by coord_op_code");
        if (!rows)
            return;
        // The loop reads a row before calling Next, so a non-null result is taken to stand on its
        // first row.
        do {
            EntitySummary summary;
            summary.code = rows->GetInt(0);
            summary.name = rows->GetString(1);
            summary.deprecated = rows->GetInt(2) > 0;
            const int source = rows->GetInt(3);
            const int target = rows->GetInt(4);
            // A code of 0 means no CRS. An operation whose source and target are the same CRS is
            // listed once. Each list keeps the ascending code order of the query.
            if (source != 0)
                m_byCRS[source].push_back(summary);
            if (target != 0 && target != source)
                m_byCRS[target].push_back(summary);
        } while (rows->Next());
    } catch (const DB::SQLiteException &) {
        // A failure partway through drops every list rather than keeping a partial index.
        m_byCRS.clear();
    }
}

const std::vector<EntitySummary> &OperationSummaryIndex::Find(int crsCode) const
{
    // The static empty list lets an unknown CRS return a reference that stays valid.
    static const std::vector<EntitySummary> none;
    const auto found = m_byCRS.find(crsCode);
    return found == m_byCRS.end() ? none : found->second;
}

// Each guard remembers the index it replaced, so nested guards restore in reverse order.
OperationSummaryIndex::Use::Use(const OperationSummaryIndex *index) : m_previous(g_activeIndex)
{
    g_activeIndex = index;
}

OperationSummaryIndex::Use::~Use()
{
    g_activeIndex = m_previous;
}

const OperationSummaryIndex *OperationSummaryIndex::Active(const EPSG_DB *db)
{
    // An index built for another database is ignored, as is a null database.
    return g_activeIndex && db && g_activeIndex->Database() == db ? g_activeIndex : nullptr;
}

} // namespace Domain::EPSG
