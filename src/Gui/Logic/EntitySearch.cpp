/*
 * Lists the entity summaries that a search dialog offers for CRSs or coordinate operations, split
 * into kinds. A subclass's GetKinds builds the kind list between StartKinds and EndKinds; EndKinds
 * appends "RECENTLY USED" and "ALL" and selects the recent kind. Search compares the recorded kind
 * indices with m_currentKind to choose a database filter. Find filters a preset candidate list
 * when SetCandidates gave one, and otherwise asks Search. Recently used codes are kept per entity
 * type in a store found through the database's recent-codes path, and codes that no longer load
 * are removed from it.
 */
#include "Gui/Logic/EntitySearch.h"

#include <algorithm>

#include "DB/SQLiteException.h"
#include "Domain/EPSG/Database/EPSG_DB.h"
#include "Domain/EPSG/Database/Filters.h"
#include "Domain/EPSG/Database/Tables/CoordOp_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Entities/Area.h"
#include "Domain/EPSG/Entities/CoordOp.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Entities/EntityTypes.h"
#include "Domain/EPSG/Entities/Extent.h"
#include "Domain/EPSG/Entities/RecentCodes.h"
#include "Utils/Stringutils.h"

using namespace Domain::EPSG;

namespace Gui {

namespace {
const char *const RecentlyUsed = "RECENTLY USED";
const char *const All = "ALL";

// Summaries of a filter; a query that fails lists nothing.
std::vector<EntitySummary> Summaries(EPSG_DAO *dao, const Filter &filter)
{
    // A null DAO and a database error both give an empty list, so no exception from the query
    // reaches the caller.
    std::vector<EntitySummary> list;
    if (!dao)
        return list;
    try {
        dao->GetSummaries(list, filter);
    } catch (const DB::SQLiteException &) {
        list.clear();
    }
    return list;
}
} // namespace

// ---- EntitySearch -------------------------------------------------------------------------------

EntitySearch::EntitySearch(EPSG_DB *db, bool includeDeprecated, std::string caption,
                           int entityType)
    : m_db(db), m_includeDeprecated(includeDeprecated), m_caption(std::move(caption)),
      m_entityType(entityType)
{
}

int EntitySearch::AddKind(std::vector<std::string> &kinds, const std::string &text)
{
    kinds.push_back(text);
    // Returns the index of the text just appended, which the caller stores in order to recognise
    // that kind later.
    return static_cast<int>(kinds.size()) - 1;
}

void EntitySearch::StartKinds(std::vector<std::string> &kinds)
{
    kinds.clear();
    // With both indices reset, a kind list that is never finished matches neither the recent kind
    // nor the all kind.
    m_recentIndex = -1;
    m_allIndex = -1;
}

void EntitySearch::EndKinds(std::vector<std::string> &kinds)
{
    m_recentIndex = AddKind(kinds, RecentlyUsed);
    m_allIndex = AddKind(kinds, All);
    // The two shared kinds come after the subclass's own kinds, and the recent kind starts out
    // selected.
    m_currentKind = m_recentIndex;
}

void EntitySearch::SetCandidates(const std::vector<EntitySummary> &candidates)
{
    m_candidates = candidates;
}

std::vector<int> EntitySearch::RecentCodes() const
{
    if (!m_db)
        return {};
    return Domain::EPSG::RecentCodes(m_db->GetRecentCodesPath(), m_entityType).GetCodes();
}

void EntitySearch::ForgetRecentCode(int code) const
{
    if (m_db)
        Domain::EPSG::RecentCodes(m_db->GetRecentCodesPath(), m_entityType).RemoveCode(code);
}

void EntitySearch::RememberCode(int code)
{
    if (m_db)
        Domain::EPSG::RecentCodes(m_db->GetRecentCodesPath(), m_entityType).AddCode(code);
}

bool EntitySearch::MatchesText(int code, const std::string &name, const std::string &lowered)
{
    // Empty search text matches everything. Otherwise the text must occur in the code's digits or
    // in the lower-cased name, and lowered must already be lower case. For example, "432" matches
    // code 4326 and "wgs" matches "WGS 84".
    if (lowered.empty())
        return true;
    return std::to_string(code).find(lowered) != std::string::npos ||
           ToLowerText(name).find(lowered) != std::string::npos;
}

std::vector<EntitySummary>
EntitySearch::SearchRecent(int extentCode, const std::string &lowered,
                           const std::function<Entity *(int)> &load,
                           const std::function<bool(const Entity &)> &admits,
                           const std::function<std::string(const Entity &)> &kindText)
{
    std::vector<EntitySummary> found;
    for (int code : RecentCodes()) {
        Entity *entity = nullptr;
        try {
            // A database error skips the code but keeps it on the list; only a code that loads as
            // nothing is removed from the recent list.
            entity = load(code);
        } catch (const DB::SQLiteException &) {
            continue;
        }
        if (!entity) {
            ForgetRecentCode(code);
            continue;
        }
        // Results keep the order of the recent list. Each entry must pass the scope test, the
        // deprecation choice, the extent and the text.
        if (!admits(*entity) || (entity->metadata.deprecated && !m_includeDeprecated))
            continue;
        // GetExtentCode looks the entity up again. A lookup that fails gives 0, which excludes the
        // entry whenever an extent is asked for.
        if (extentCode != 0 && GetExtentCode(code) != extentCode)
            continue;
        if (!MatchesText(code, entity->GetName(), lowered))
            continue;
        EntitySummary summary;
        summary.code = entity->GetCode();
        summary.name = entity->GetName();
        summary.description = kindText(*entity);
        summary.deprecated = entity->metadata.deprecated;
        found.push_back(summary);
    }
    return found;
}

std::vector<EntitySummary> EntitySearch::Find(int extentCode, const std::string &text)
{
    // Without candidates the search goes to the database; with candidates, no query is made apart
    // from the extent lookups.
    if (m_candidates.empty())
        return Search(extentCode, text);
    // Under the recent kind only candidates on the recent list pass; under any other kind, the
    // kind itself is not checked here.
    const bool recent = m_currentKind == m_recentIndex;
    std::vector<int> recentCodes;
    if (recent)
        recentCodes = RecentCodes();
    const std::string lowered = ToLowerText(text);
    std::vector<EntitySummary> found;
    for (const EntitySummary &candidate : m_candidates) {
        if (extentCode != 0 && GetExtentCode(candidate.code) != extentCode)
            continue;
        if (!MatchesText(candidate.code, candidate.name, lowered))
            continue;
        if (recent && std::find(recentCodes.begin(), recentCodes.end(), candidate.code) ==
                          recentCodes.end())
            continue;
        found.push_back(candidate);
    }
    return found;
}

// ---- CRSEntitySearch ----------------------------------------------------------------------------

CRSEntitySearch::CRSEntitySearch(int scope, EPSG_DB *db, bool includeDeprecated)
    : EntitySearch(db, includeDeprecated, "Coordinate Reference System", etCoordRefSys),
      m_scope(scope)
{
}

std::vector<std::string> CRSEntitySearch::GetKinds()
{
    std::vector<std::string> kinds;
    StartKinds(kinds);
    // All kind indices are reset first, so a kind that this scope does not offer stays at -1.
    m_geographic2DIndex = m_geographic3DIndex = m_projectedIndex = -1;
    m_verticalIndex = m_compoundIndex = m_engineeringIndex = -1;
    // Scope 5 and any value outside 0 to 7 reach the default and offer only the recent and all
    // kinds.
    switch (m_scope) {
    case 0:
        m_geographic2DIndex = AddKind(kinds, "GEOGRAPHIC 2D");
        m_geographic3DIndex = AddKind(kinds, "GEOGRAPHIC 3D");
        m_projectedIndex = AddKind(kinds, "PROJECTED");
        m_compoundIndex = AddKind(kinds, "COMPOUND");
        m_verticalIndex = AddKind(kinds, "VERTICAL");
        m_engineeringIndex = AddKind(kinds, "ENGINEERING");
        break;
    case 1:
        m_geographic2DIndex = AddKind(kinds, "GEOGRAPHIC 2D");
        m_geographic3DIndex = AddKind(kinds, "GEOGRAPHIC 3D");
        break;
    case 2: m_projectedIndex = AddKind(kinds, "PROJECTED"); break;
    case 3:
        m_geographic2DIndex = AddKind(kinds, "GEOGRAPHIC 2D");
        m_projectedIndex = AddKind(kinds, "PROJECTED");
        break;
    case 4:
        m_geographic2DIndex = AddKind(kinds, "GEOGRAPHIC 2D");
        m_geographic3DIndex = AddKind(kinds, "GEOGRAPHIC 3D");
        m_projectedIndex = AddKind(kinds, "PROJECTED");
        break;
    case 6: m_verticalIndex = AddKind(kinds, "VERTICAL"); break;
    case 7: m_engineeringIndex = AddKind(kinds, "ENGINEERING"); break;
    default: break;
    }
    EndKinds(kinds);
    return kinds;
}

int CRSEntitySearch::GetExtentCode(int code)
{
    // Any failure to find the CRS gives 0, meaning no extent.
    if (!m_db || !m_db->CoordRefSysDAO)
        return 0;
    CoordRefSys *crs = nullptr;
    try {
        crs = m_db->CoordRefSysDAO->GetByCode(code);
    } catch (const DB::SQLiteException &) {
        return 0;
    }
    if (!crs)
        return 0;
    // The version 10 data model gives the code of the CRS's extent object, and an older model
    // gives the area-of-use code. The same split chooses the extent filter in Search.
    if (m_db->IsV10DataModel())
        return crs->extent ? crs->extent->code : 0;
    return crs->areaOfUseCode;
}

std::vector<EntitySummary> CRSEntitySearch::Search(int extentCode, const std::string &text)
{
    if (!m_db || !m_db->CoordRefSysDAO)
        return {};
    const std::string lowered = ToLowerText(text);
    // The recent kind is served from the recent list, loading each code one at a time, rather than
    // by a filtered query.
    if (m_currentKind == m_recentIndex)
        return SearchRecent(
            extentCode, lowered,
            [this](int code) -> Entity * { return m_db->CoordRefSysDAO->GetByCode(code); },
            [this](const Entity &e) {
                // The scope decides which CRS kinds count, so a recent CRS outside this dialog's
                // scope is skipped.
                return static_cast<const CoordRefSys &>(e).MatchesKindFilter(
                    static_cast<unsigned>(m_scope));
            },
            [](const Entity &e) {
                return GetCRSKindName(static_cast<const CoordRefSys &>(e).kind);
            });
    // The all kind uses the scope's own filter and each single kind a filter of its own. A current
    // kind that matches no index leaves the kind filter default-constructed.
    Filter kind;
    if (m_currentKind == m_allIndex)
        kind = FilterCRS(m_scope);
    else if (m_currentKind == m_projectedIndex)
        kind = SimpleFilter(4);
    else if (m_currentKind == m_geographic2DIndex)
        kind = SimpleFilter(2);
    else if (m_currentKind == m_geographic3DIndex)
        kind = SimpleFilter(3);
    else if (m_currentKind == m_compoundIndex)
        kind = SimpleFilter(9);
    else if (m_currentKind == m_verticalIndex)
        kind = SimpleFilter(5);
    else if (m_currentKind == m_engineeringIndex)
        kind = SimpleFilter(6);
    // Each of the four filters stays default-constructed unless its condition is asked for, and
    // all four are always passed to CombinedFilter in this order.
    Filter extent;
    if (extentCode != 0) {
        if (m_db->IsV10DataModel())
            extent = FilterCRSByExtent(extentCode);
        else
            extent = FilterCRSByArea(extentCode);
    }
    Filter deprecated;
    if (!m_includeDeprecated)
        deprecated = SimpleFilter(30);
    Filter byText;
    // The text is lower-cased before it goes into the name-or-code filter.
    if (!lowered.empty())
        byText = FilterByPartialCRSNameOrCode(lowered);
    return Summaries(m_db->CoordRefSysDAO.get(), CombinedFilter(extent, kind, deprecated, byText));
}

// ---- CoordOpEntitySearch ------------------------------------------------------------------------

CoordOpEntitySearch::CoordOpEntitySearch(int scope, EPSG_DB *db, bool includeDeprecated)
    : EntitySearch(db, includeDeprecated, "Coordinate Operation", etCoordOp), m_scope(scope)
{
}

std::vector<std::string> CoordOpEntitySearch::GetKinds()
{
    std::vector<std::string> kinds;
    StartKinds(kinds);
    m_conversionIndex = m_transformationIndex = m_concatenatedIndex = -1;
    // Scope 0 offers all three operation kinds and scope 4 leaves out conversions. Any other scope
    // offers only the recent and all kinds.
    if (m_scope == 0)
        m_conversionIndex = AddKind(kinds, "CONVERSION");
    if (m_scope == 0 || m_scope == 4) {
        m_transformationIndex = AddKind(kinds, "TRANSFORMATION");
        m_concatenatedIndex = AddKind(kinds, "CONCATENATED");
    }
    EndKinds(kinds);
    return kinds;
}

int CoordOpEntitySearch::GetExtentCode(int code)
{
    if (!m_db || !m_db->CoordOpDAO)
        return 0;
    CoordOp *op = nullptr;
    try {
        op = m_db->CoordOpDAO->GetByCode(code);
    } catch (const DB::SQLiteException &) {
        return 0;
    }
    if (!op)
        return 0;
    // This is the same split as for CRSs: the extent object in the version 10 model, the
    // area-of-use code otherwise.
    if (m_db->IsV10DataModel())
        return op->extent ? op->extent->code : 0;
    return op->areaOfUseCode;
}

std::vector<EntitySummary> CoordOpEntitySearch::Search(int extentCode, const std::string &text)
{
    if (!m_db || !m_db->CoordOpDAO)
        return {};
    const std::string lowered = ToLowerText(text);
    if (m_currentKind == m_recentIndex)
        return SearchRecent(
            extentCode, lowered,
            [this](int code) -> Entity * { return m_db->CoordOpDAO->GetByCode(code); },
            [this](const Entity &e) {
                // A recent operation must pass the scope's type test to be listed.
                return static_cast<const CoordOp &>(e).MatchesTypeFilter(
                    static_cast<unsigned>(m_scope));
            },
            [](const Entity &) { return std::string(); });
    // The all kind takes the scope's filter, and each single kind takes FilterCoordOp with its own
    // fixed argument.
    Filter kind;
    if (m_currentKind == m_allIndex)
        kind = FilterCoordOp(m_scope);
    else if (m_currentKind == m_conversionIndex)
        kind = FilterCoordOp(1);
    else if (m_currentKind == m_transformationIndex)
        kind = FilterCoordOp(2);
    else if (m_currentKind == m_concatenatedIndex)
        kind = FilterCoordOp(3);
    Filter extent;
    if (extentCode != 0) {
        if (m_db->IsV10DataModel())
            extent = FilterCoordOpByExtent(extentCode);
        else
            extent = FilterCoordOpByArea(extentCode);
    }
    Filter deprecated;
    if (!m_includeDeprecated)
        deprecated = SimpleFilter(30);
    Filter byText;
    if (!lowered.empty())
        byText = FilterByPartialCoordOpNameOrCode(lowered);
    return Summaries(m_db->CoordOpDAO.get(), CombinedFilter(extent, kind, deprecated, byText));
}

} // namespace Gui
