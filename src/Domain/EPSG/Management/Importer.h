// Copies one entity, with everything it refers to, from one EPSG database into another.
//
// Referenced entities are copied first, depth-first, and each reference of a copy takes the code
// that the referenced entity has in the target. EPSG codes are kept (an existing target record of
// the code takes the source's values); user codes get a code of the target: the one an earlier
// copy received (from the history handed in), else the target's next free user code. Rows that
// point at other records by code (an axis's coordinate system, a usage's object, extent and
// scope, the members of a datum ensemble) carry the target codes.
//
// One request (Import) copies every entity once: a map from source to target code answers
// every further reference to it, which also ends reference cycles. The request runs in one
// transaction of the target: a record that cannot be saved (or a row that belongs to it: a
// method's parameters and their usage rows, an ensemble's member rows) fails the whole request,
// which is rolled back, and the result is 0. A reference to a record that the source does not hold is
// left at 0, as the source's data stands.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Domain/EPSG/Database/Filters.h"
#include "Domain/EPSG/Entities/EntityRecords.h"
#include "Domain/EPSG/Management/CRSManagerLogEntry.h"

// The usages of one object of a table: the table name is bound, the code is a decimal integer.
class UsageTableFilter : public Domain::EPSG::Filter {
public:
    UsageTableFilter(const std::string &tableName, int objectCode);
};

namespace Domain::EPSG {

class EPSG_DB;
template <class T> class EPSG_Entity_DAO;

class Importer {
public:
    Importer(EPSG_DB *source, EPSG_DB *target);

    // The code of the copy in the target, 0 when nothing was copied (type 5, 6, 10 or outside
    // 0..16, a code the source lacks, or a failed save: then nothing of the request stays, and
    // GetError says why). Raises nothing: a database failure (a full disk) is a failed request.
    int Import(int code, int entityType);
    // As Import, with an earlier log as the history of copies made before.
    int ImportWithHistory(int code, int entityType, const CRSManagerLog &history);
    // The CRSs and operations this request copied, in the order their copies finished.
    CRSManagerLog GetLog() const { return m_log; }
    // A log outside the importer (null: none) that the copies of each request are appended to
    // when it commits. The room is made before the commit, so that nothing fails after it.
    void SetLogToAppendTo(CRSManagerLog *log) { m_appendTo = log; }

    // The per-type imports; each returns the target code, 0 when the source lacks the record
    // or the copy failed (FailedSave then tells which).
    int ImportArea(int code);
    int ImportCoordAxis(int code, int targetCoordSysCode);
    int ImportCoordAxisName(int code);
    int ImportCoordOp(int code);
    int ImportCoordOpMethod(int code);
    int ImportCoordRefSys(int code);
    int ImportCoordSys(int code);
    int ImportDatum(int code);
    int ImportEllipsoid(int code);
    int ImportExtent(int code);
    int ImportPrimeMeridian(int code);
    int ImportScope(int code, int preferredCode = 0);
    int ImportUOM(int code);
    int ImportUsage(int code, int targetObjectCode);

    // The code an earlier copy of a user-coded record received (0 when none, or when the
    // copy was deleted since); an EPSG code comes back unchanged.
    int FindPreviousTargetCode(int code, int entityType) const;
    // Copies the first usage (lowest usage code) that names an extent of a source object onto
    // the target object; a source usage without a scope row gets one reading "Not known.".
    void ImportFirstUsage(const std::string &tableName, int sourceObjectCode,
                          int targetObjectCode);

    bool FailedSave() const { return m_failed; }
    // Why the last request copied nothing, in words ("database or disk is full"); empty after
    // a request that succeeded.
    const std::string &GetError() const { return m_error; }

private:
    // The common steps of a per-type import around the type's copy step; the last step runs
    // right before the save, once nothing can stop the copy short of it.
    template <class T, class CopyStep, class BeforeSave = void (*)(T &)>
    int Copy(int entityType, EPSG_Entity_DAO<T> *sourceDAO, EPSG_Entity_DAO<T> *targetDAO,
             int code, int preferredCode, CopyStep copyStep,
             BeforeSave beforeSave = [](T &) {});
    int Dispatch(int code, int entityType);
    void StampDataSource(EntityMetaData &metadata);
    // A referenced record: imported, or 0 when the reference is empty.
    int Reference(int code, int entityType);
    // The scope row of a copied usage whose source names none (0 when it cannot be saved).
    int UnknownScope(int preferredCode);

    EPSG_DB *m_source; // not owned
    EPSG_DB *m_target; // not owned
    CRSManagerLog m_log;
    const CRSManagerLog *m_history = nullptr; // not owned: set for one request
    CRSManagerLog *m_appendTo = nullptr;      // not owned
    std::map<std::pair<int, int>, int> m_copied; // (type, source code) -> target code
    std::string m_versionText;
    bool m_versionRead = false;
    bool m_failed = false;
    std::string m_error;
};

} // namespace Domain::EPSG
