// Checks the CRSs and coordinate operations of a user database against the records of the same
// codes in the reference database, and repairs a user record from its reference record.
//
// The verdict stays on the entities: each one examined gets an integrity status (1 agrees with
// its reference record, 2 complete user record, 3 has messages), its messages, and the checker
// as its reload observer. A text report lists, per CRS or operation with findings, the lines of
// every entity of its tree that has messages.
//
// The checker takes its observer back from every entity it set when it is destroyed, so that a
// reload never reaches a checker that is gone. It watches the user database for that: when the
// caches are emptied or the database closes, the entities it set are gone with them.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "Domain/EPSG/Database/EPSG_DB.h"
#include "Domain/EPSG/Entities/Entity.h"

namespace Domain::EPSG {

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

class EPSG_IntegrityChecker : public EntityObserver, private EPSG_DB_Observer {
public:
    EPSG_IntegrityChecker(EPSG_DB *referenceDB, EPSG_DB *userDB);
    ~EPSG_IntegrityChecker() override;
    EPSG_IntegrityChecker(const EPSG_IntegrityChecker &) = delete;
    EPSG_IntegrityChecker &operator=(const EPSG_IntegrityChecker &) = delete;

    bool BothDatabasesOpen() const;
    // Examines every CRS, then every operation of the user database; rebuilds the report.
    void CheckAll();
    void CheckCRS(CoordRefSys *crs);
    void CheckTransformation(CoordOp *operation);
    // Examines one entity: compared with its reference record (EPSG code) or checked for
    // completeness (user code). The status set, 0 when nothing was done.
    int CheckEntity(Entity *entity, std::vector<std::string> &lines);
    void ClearResults() { m_report.clear(); }
    const std::vector<std::string> &GetReport() const { return m_report; }

    // Replaces the user record by the reference record of its code (and what it refers to),
    // then examines everything again. The user database's entity of that code afterwards.
    Entity *ReloadEntity(Entity *entity) override;

    // ---- Comparisons (reference record, user record): true when they agree; every
    // difference is added to the user record as a message.
    static std::string NormaliseText(const std::string &text);
    static std::string FormatMismatch(const std::string &label, const std::string &expected,
                                      const std::string &found);
    static std::string CodeText(int code);
    bool CompareCoordRefSys(const CoordRefSys &ref, CoordRefSys &user);
    bool CompareDatum(const Datum &ref, Datum &user);
    bool CompareEllipsoid(Ellipsoid &ref, Ellipsoid &user);
    bool CompareUOM(const UOM &ref, UOM &user);
    bool ComparePrimeMeridian(const PrimeMeridian &ref, PrimeMeridian &user);
    bool CompareExtent(const Extent &ref, Extent &user);
    bool CompareCoordSys(const CoordSys &ref, CoordSys &user);
    bool CompareCoordAxis(const CoordAxis &ref, CoordAxis &user);
    bool CompareCoordAxisName(const CoordAxisName &ref, CoordAxisName &user);
    bool CompareCoordOp(const CoordOp &ref, CoordOp &user);
    bool CompareCoordOpMethod(const CoordOpMethod &ref, CoordOpMethod &user);

    static bool CompareText(Entity &user, const std::string &label, const std::string &expected,
                            const std::string &found);
    static bool CompareNumber(Entity &user, const std::string &label, double expected,
                              double found);
    static bool CompareInteger(Entity &user, const std::string &label, int expected, int found);
    static bool CompareCode(Entity &user, const std::string &label, int expected, int found);
    static bool CompareFlag(Entity &user, const std::string &label, bool expected, bool found);
    static bool CompareReference(Entity &user, const std::string &label, const Entity *expected,
                                 const Entity *found);

private:
    // EPSG_DB_Observer of the user database.
    void EntityTypeChanged(int) override {}
    void AllEntitiesChanged() override { m_observed.clear(); }
    void DatabaseClosed() override;

    template <class T, class DAO, class Compare>
    int CheckTyped(DAO *referenceDAO, T *entity, std::vector<std::string> &lines,
                   Compare compare);
    void Examine(CoordRefSys *crs, std::vector<std::string> &lines);

    EPSG_DB *m_referenceDB; // not owned
    EPSG_DB *m_userDB;      // not owned
    bool m_checkExtents = true;
    std::vector<std::string> m_report;
    std::unordered_set<Entity *> m_observed; // entities whose observer this checker set
    bool m_watching = false;
};

} // namespace Domain::EPSG
