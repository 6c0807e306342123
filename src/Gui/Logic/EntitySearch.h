// What the entity search dialog lists: the kinds it offers for a CRS or operation search, and
// the entities of the chosen kind, optionally restricted to an extent (an area of use on a
// version 9 database) and to a name-or-code text; or, when the caller hands over candidates,
// those candidates filtered in memory. Chosen codes are remembered as recently used.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Domain/EPSG/Entities/EntityRecords.h"

namespace Domain::EPSG {
class EPSG_DB;
class Entity;
} // namespace Domain::EPSG

namespace Gui {

class EntitySearch {
public:
    EntitySearch(Domain::EPSG::EPSG_DB *db, bool includeDeprecated, std::string caption,
                 int entityType);
    virtual ~EntitySearch() = default;
    EntitySearch(const EntitySearch &) = delete;
    EntitySearch &operator=(const EntitySearch &) = delete;

    // The kind entries, ending with "RECENTLY USED" and "ALL"; makes "RECENTLY USED" current.
    virtual std::vector<std::string> GetKinds() = 0;
    // The entities of the current kind (database or recent list).
    virtual std::vector<Domain::EPSG::EntitySummary> Search(int extentCode,
                                                            const std::string &text) = 0;
    // The extent code of an entity (its area-of-use code on a version 9 database); 0 when none.
    virtual int GetExtentCode(int code) = 0;

    const std::string &GetCaption() const { return m_caption; }
    int GetEntityType() const { return m_entityType; }
    int GetCurrentKind() const { return m_currentKind; }
    void SetCurrentKind(int index) { m_currentKind = index; }
    int GetRecentIndex() const { return m_recentIndex; }
    int GetAllIndex() const { return m_allIndex; }
    static int AddKind(std::vector<std::string> &kinds, const std::string &text);
    // A copy of the candidates; an empty list counts as none.
    void SetCandidates(const std::vector<Domain::EPSG::EntitySummary> &candidates);
    // What the dialog lists: the candidates filtered, or Search.
    std::vector<Domain::EPSG::EntitySummary> Find(int extentCode, const std::string &text);
    // Puts the code at the front of the recent list of the entity type.
    void RememberCode(int code);

protected:
    // The recent codes of the entity type, most recent first.
    std::vector<int> RecentCodes() const;
    void ForgetRecentCode(int code) const;
    // Whether the lower-cased text occurs in the code's decimal text or the lower-cased name.
    static bool MatchesText(int code, const std::string &name, const std::string &lowered);
    // The recent list: each code loaded (a code without entity leaves the file), kept when the
    // kind test admits it, it is not a hidden deprecated one and it passes the extent and text.
    std::vector<Domain::EPSG::EntitySummary>
    SearchRecent(int extentCode, const std::string &lowered,
                 const std::function<Domain::EPSG::Entity *(int)> &load,
                 const std::function<bool(const Domain::EPSG::Entity &)> &admits,
                 const std::function<std::string(const Domain::EPSG::Entity &)> &kindText);
    void StartKinds(std::vector<std::string> &kinds);
    void EndKinds(std::vector<std::string> &kinds);

    Domain::EPSG::EPSG_DB *m_db;
    bool m_includeDeprecated;
    int m_currentKind = 0;
    int m_recentIndex = -1;
    int m_allIndex = -1;

private:
    std::string m_caption;
    int m_entityType;
    std::vector<Domain::EPSG::EntitySummary> m_candidates;
};

class CRSEntitySearch : public EntitySearch {
public:
    // Scope: 0 any kind, 1 geographic, 2 projected, 3 projected or geographic 2D, 4 geographic
    // or projected, 5 as 4 and geocentric, 6 vertical, 7 engineering.
    CRSEntitySearch(int scope, Domain::EPSG::EPSG_DB *db, bool includeDeprecated);
    std::vector<std::string> GetKinds() override;
    std::vector<Domain::EPSG::EntitySummary> Search(int extentCode,
                                                    const std::string &text) override;
    int GetExtentCode(int code) override;

private:
    int m_scope;
    int m_geographic3DIndex = -1;
    int m_geographic2DIndex = -1;
    int m_projectedIndex = -1;
    int m_verticalIndex = -1;
    int m_compoundIndex = -1;
    int m_engineeringIndex = -1;
};

class CoordOpEntitySearch : public EntitySearch {
public:
    // Scope: 0 any, 1 conversion, 2 transformation, 3 concatenated, 4 transformation or
    // concatenated.
    CoordOpEntitySearch(int scope, Domain::EPSG::EPSG_DB *db, bool includeDeprecated);
    std::vector<std::string> GetKinds() override;
    std::vector<Domain::EPSG::EntitySummary> Search(int extentCode,
                                                    const std::string &text) override;
    int GetExtentCode(int code) override;

private:
    int m_scope;
    int m_conversionIndex = -1;
    int m_transformationIndex = -1;
    int m_concatenatedIndex = -1;
};

} // namespace Gui
