// The dependency tree of a CRS as a flat, pre-order list of nodes, each with its depth.
//
// One walker class per entity type that can stand in the tree; each knows the parts of its
// entity and their role labels and walks each part with a walker of the part's type. Walkers
// only read: entities come loaded with their references resolved, and the database is asked
// only for the operations of a CRS. A walk never follows a reference back to an entity that is
// already on the path from the root (a CRS that is its own base, units whose targets lead back,
// a concatenated operation among its own steps): such a part is left out.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "Domain/EPSG/Entities/EntityRecords.h"
#include "Domain/EPSG/Entities/EntityTypes.h"

namespace Domain::EPSG {

class EPSG_DB;
class Entity;
class Area;
class CoordAxis;
class CoordAxisName;
class CoordOp;
class CoordOpMethod;
class CoordRefSys;
class CoordSys;
class Datum;
class Ellipsoid;
class Extent;
class PrimeMeridian;
class UOM;

struct TreeNode {
    int level = 0;
    int code = 0;
    std::string name;
    int entityType = etUOM;
    std::string roleLabel;
    int integrityStatus = 0;
    bool isHeading = false; // the "Transformations" heading, which stands for no entity
};

// The entities on the path from the root to the walker being walked.
using TreePath = std::vector<const Entity *>;

class TreeWalker {
public:
    virtual ~TreeWalker() = default;
    virtual void Walk(std::vector<TreeNode> &nodes, int level) = 0;
};

template <class T> class EntityTreeWalker : public TreeWalker {
public:
    EntityTreeWalker(T *entity, std::string roleLabel, EPSG_DB *db, TreePath *path = nullptr)
        : m_entity(entity), m_roleLabel(std::move(roleLabel)), m_db(db), m_path(path)
    {
    }
    // Nothing for a null entity or one already on the path; else the entity's node, then its
    // parts one level deeper.
    void Walk(std::vector<TreeNode> &nodes, int level) override;

protected:
    virtual void WalkChildren(std::vector<TreeNode> &nodes, int level) = 0;
    // Walks a part with a walker of its type, sharing this walk's path.
    template <class W, class P>
    void WalkPart(P *part, const std::string &label, std::vector<TreeNode> &nodes, int level,
                  EPSG_DB *db = nullptr)
    {
        W walker(part, label, db, m_path);
        walker.Walk(nodes, level);
    }

    T *m_entity;
    std::string m_roleLabel;
    EPSG_DB *m_db;
    TreePath *m_path; // null until the walk starts; then the path of the whole walk

private:
    TreePath m_ownPath;
};

#define ZELQ_TREE_WALKER(Name, Type)                                                          \
    class Name : public EntityTreeWalker<Type> {                                               \
    public:                                                                                    \
        Name(Type *entity, const std::string &roleLabel, EPSG_DB *db = nullptr,                \
             TreePath *path = nullptr)                                                         \
            : EntityTreeWalker<Type>(entity, roleLabel, db, path)                              \
        {                                                                                      \
        }                                                                                      \
                                                                                               \
    protected:                                                                                 \
        void WalkChildren(std::vector<TreeNode> &nodes, int level) override;                   \
    };

ZELQ_TREE_WALKER(AreaTreeWalker, Area)
ZELQ_TREE_WALKER(CoordAxisTreeWalker, CoordAxis)
ZELQ_TREE_WALKER(CoordAxisNameTreeWalker, CoordAxisName)
ZELQ_TREE_WALKER(CoordOpTreeWalker, CoordOp)
ZELQ_TREE_WALKER(CoordOpMethodTreeWalker, CoordOpMethod)
ZELQ_TREE_WALKER(CoordRefSysTreeWalker, CoordRefSys)
ZELQ_TREE_WALKER(CoordSysTreeWalker, CoordSys)
ZELQ_TREE_WALKER(DatumTreeWalker, Datum)
ZELQ_TREE_WALKER(EllipsoidTreeWalker, Ellipsoid)
ZELQ_TREE_WALKER(ExtentTreeWalker, Extent)
ZELQ_TREE_WALKER(PrimeMeridianTreeWalker, PrimeMeridian)
ZELQ_TREE_WALKER(UOMTreeWalker, UOM)

#undef ZELQ_TREE_WALKER

// The operations from or to each CRS of a database, read in one pass. While an index is in use
// (Use, a scope guard), the CRS walkers of its database list a CRS's operations from it instead
// of querying the operation table once per CRS: a window that walks many CRSs builds it once and
// drops it when the database tells of a change.
class OperationSummaryIndex {
public:
    // Reads every operation of the database, or only those in use when deprecated ones are
    // left out (an unreadable table gives an empty index).
    explicit OperationSummaryIndex(EPSG_DB *db, bool includeDeprecated = true);
    EPSG_DB *Database() const { return m_db; }
    // The operations whose source or target is the CRS, by code.
    const std::vector<EntitySummary> &Find(int crsCode) const;

    class Use {
    public:
        explicit Use(const OperationSummaryIndex *index);
        ~Use();
        Use(const Use &) = delete;
        Use &operator=(const Use &) = delete;

    private:
        const OperationSummaryIndex *m_previous;
    };
    // The index in use for the database, null when none.
    static const OperationSummaryIndex *Active(const EPSG_DB *db);

private:
    EPSG_DB *m_db;
    std::unordered_map<int, std::vector<EntitySummary>> m_byCRS;
};

} // namespace Domain::EPSG
