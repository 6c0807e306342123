/*
 * Copies one record, with every record it refers to, from a source EPSG database into a target one
 * inside a single transaction. Import resets the request state, opens a TransactionGuard and calls
 * Dispatch, which routes by entity type to an Import method; most of these go through Copy, which
 * memoises each (type, code) pair in m_copied, reuses an EPSG-coded target record or creates one,
 * runs a per-type copy step and saves. Copy steps call Reference, which re-enters Dispatch, so the
 * tree of dependencies is copied depth first. Any failing step sets m_failed, which stops every
 * later Copy; Import then rolls back, drops the request's log entries and resets the target
 * caches. Copied CRSs and operations are logged, and with a history given, user codes are mapped
 * to the target codes an earlier copy gave them.
 */
#include "Domain/EPSG/Management/Importer.h"

#include <memory>

#include "DB/SQLite.h"
#include "DB/SQLiteException.h"
#include "Utils/Stringutils.h"

#include "Domain/EPSG/Database/DBVersion.h"
#include "Domain/EPSG/Database/EPSG_DB.h"
#include "Domain/EPSG/Database/RecordUsage.h"
#include "Domain/EPSG/Database/Tables/Area_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordAxisName_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordAxis_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordOpMethod_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordOpParmVal_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordOpParm_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordOp_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordSys_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/DatumEnsembleMember_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Datum_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Ellipsoid_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Extent_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/PrimeMeridian_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Scope_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/UOM_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Usage_EPSG_DAO.h"
#include "Domain/EPSG/Entities/Area.h"
#include "Domain/EPSG/Entities/CodeRanges.h"
#include "Domain/EPSG/Entities/CoordAxis.h"
#include "Domain/EPSG/Entities/CoordAxisName.h"
#include "Domain/EPSG/Entities/CoordOp.h"
#include "Domain/EPSG/Entities/CoordOpMethod.h"
#include "Domain/EPSG/Entities/CoordOpParm.h"
#include "Domain/EPSG/Entities/CoordOpParmVal.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Entities/CoordSys.h"
#include "Domain/EPSG/Entities/Datum.h"
#include "Domain/EPSG/Entities/DatumEnsembleMember.h"
#include "Domain/EPSG/Entities/Ellipsoid.h"
#include "Domain/EPSG/Entities/Extent.h"
#include "Domain/EPSG/Entities/PrimeMeridian.h"
#include "Domain/EPSG/Entities/Scope.h"
#include "Domain/EPSG/Entities/UOM.h"
#include "Domain/EPSG/Entities/Usage.h"

// Selects the usage rows of one object: the table name is bound as a parameter, while the object
// code is written into the condition as a decimal integer, so code 42 gives a condition ending in
// object_code = 42.
UsageTableFilter::UsageTableFilter(const std::string &tableName, int objectCode)
{
    SetCondition("object_table_name = ? and object_code = " + std::to_string(objectCode));
    AddValue(tableName);
}

namespace Domain::EPSG {

// Neither database is opened or checked here; Import answers 0 with an error text when either is
// null or the target is not open.
Importer::Importer(EPSG_DB *source, EPSG_DB *target) : m_source(source), m_target(target) {}

// m_history is set only for the length of this call so that FindPreviousTargetCode can consult it;
// a plain Import runs with it null and never maps a user code from history.
int Importer::ImportWithHistory(int code, int entityType, const CRSManagerLog &history)
{
    m_history = &history;
    const int copied = Import(code, entityType);
    m_history = nullptr;
    return copied;
}

// Returns the target code of the requested record, or 0 with m_error saying why. Each call clears
// m_failed and starts an empty m_copied memo, so a failure of an earlier request does not block
// this one.
int Importer::Import(int code, int entityType)
{
    m_error.clear();
    m_failed = false;
    if (m_source == nullptr || m_target == nullptr || m_target->IsNotOpen()) {
        SetFailureText(m_error, [] { return std::string("the database is not open"); });
        return 0;
    }
    m_copied.clear();
    // Entries logged by this request are those past logSize; they stay on success and are cut off
    // again on every failure path.
    const std::size_t logSize = m_log.size();
    try {
        // The reason of a failed save is that of one of this request's own statements, of the
        // target or of a read of the source.
        m_target->GetSQLite()->ClearLastFailure();
        if (m_source->GetSQLite() != nullptr)
            m_source->GetSQLite()->ClearLastFailure();
        // Everything Dispatch writes, including the records reached through references, lies
        // inside this one transaction.
        TransactionGuard guard(*m_target);
        const int result = Dispatch(code, entityType);
        // Committed only when a code came back and no step anywhere in the copied tree set
        // m_failed.
        if (result != 0 && !m_failed) {
            // Room is reserved before the commit so that an allocation failure throws while the
            // transaction can still be rolled back.
            if (m_appendTo != nullptr)
                m_appendTo->reserve(m_appendTo->size() + (m_log.size() - logSize));
            guard.Commit();
            // Committed: the entries go into the room made for them, which cannot fail.
            if (m_appendTo != nullptr)
                m_appendTo->insert(m_appendTo->end(), m_log.begin() + logSize, m_log.end());
            return result;
        }
        // Why a save failed: a lost transaction (a full disk, say) keeps its reason, a row the
        // database refused its own.
        if (m_failed)
            m_error = m_target->GetSQLite()->GetLostTransactionReason();
        if (m_failed && m_error.empty())
            m_error = m_target->GetSQLite()->GetLastFailure();
        // The source's last failure is tried last, after the lost-transaction reason and the
        // target's last failure, each later one only when the earlier text is empty; the source's
        // SQLite handle may be null.
        if (m_failed && m_error.empty() && m_source->GetSQLite() != nullptr)
            m_error = m_source->GetSQLite()->GetLastFailure();
        // With m_failed clear no save failed, so a zero result means the requested record, or a
        // DAO for it, was not found.
        if (m_error.empty())
            m_error = m_failed ? "a record could not be saved" : "the record was not found";
        // Nothing of a failed request stays; cached target records that it changed in place
        // are dropped with the rest.
        guard.Rollback();
    } catch (const std::exception &e) {
        // The guard has rolled the request back.
        m_failed = true;
        SetFailureText(m_error, [&] { return DB::DescribeFailure(e); });
    }
    // Only a failed request resets the target caches; a request that found nothing wrote nothing.
    if (m_failed)
        m_target->ResetCaches();
    // Cutting the log back here means m_log only holds entries of requests that were committed.
    m_log.resize(logSize);
    return 0;
}

// Returns the target code for the source record of that code and type, or 0 when the type has no
// importer here, the record is missing or the request has already failed.
int Importer::Dispatch(int code, int entityType)
{
    switch (entityType) {
    case etArea: return ImportArea(code);
    case etCoordAxis: {
        // A lone axis keeps the coordinate system it has in the source, as its code stands.
        CoordAxis *axis = m_source->CoordAxisDAO ? m_source->CoordAxisDAO->GetByCode(code) : nullptr;
        // The coordinate system code is passed on unchanged and is not imported; a code with no
        // source axis copies nothing.
        return axis ? ImportCoordAxis(code, axis->coordSysCode) : 0;
    }
    case etCoordAxisName: return ImportCoordAxisName(code);
    case etCoordOp: return ImportCoordOp(code);
    case etCoordOpMethod: return ImportCoordOpMethod(code);
    case etCoordRefSys: return ImportCoordRefSys(code);
    case etCoordSys: return ImportCoordSys(code);
    case etDatum: return ImportDatum(code);
    case etEllipsoid: return ImportEllipsoid(code);
    case etExtent: return ImportExtent(code);
    case etPrimeMeridian: return ImportPrimeMeridian(code);
    case etScope: return ImportScope(code);
    case etUOM: return ImportUOM(code);
    case etUsage: {
        Usage *usage = m_source->UsageDAO ? m_source->UsageDAO->GetByCode(code) : nullptr;
        // The usage stays on the object code it has in the source; ImportFirstUsage instead passes
        // the target object's code.
        return usage ? ImportUsage(code, usage->objectCode) : 0;
    }
    default: return 0; // parameters, values and members travel with their owners
    }
}

// Maps a source code to the code a new target record should get: an EPSG code keeps itself, a user
// code gets the target code of its newest logged copy, and 0 means none is known.
int Importer::FindPreviousTargetCode(int code, int entityType) const
{
    if (IsEPSGCode(code))
        return code;
    const int sourceMode = m_source->GetMode();
    const int targetMode = m_target->GetMode();
    if (m_history == nullptr)
        return 0;
    const CRSManagerLog &history = *m_history;
    // Walks from the newest entry back; the post-decrement test also ends the loop at once on an
    // empty history.
    for (std::size_t i = history.size(); i-- > 0;) {
        const CRSManagerLogEntry &entry = history[i];
        if (entry.entityType != entityType || entry.sourceMode != sourceMode ||
            entry.sourceCode != code || entry.action != CRSManagerLogEntry::Copied ||
            entry.targetMode != targetMode)
            continue;
        // Only the newest matching Copied entry is examined, since both paths below return. With
        // entries Copied 100 to 200 and later Deleted 200 of the same type and target mode, code
        // 100 maps to 0, not 200.
        const int candidate = entry.targetCode;
        for (std::size_t j = i + 1; j < history.size(); ++j) {
            const CRSManagerLogEntry &later = history[j];
            if (later.entityType == entityType && later.targetMode == targetMode &&
                later.targetCode == candidate && later.action == CRSManagerLogEntry::Deleted)
                return 0;
        }
        return candidate;
    }
    return 0;
}

// A record whose data source is empty or exactly EPSG gets EPSG followed by the source's version
// text; any other data source is kept as it stands.
void Importer::StampDataSource(EntityMetaData &metadata)
{
    if (!metadata.dataSource.empty() && metadata.dataSource != "EPSG")
        return;
    // The version is read from the source once per Importer and reused by every later record and
    // request.
    if (!m_versionRead) {
        m_versionText = DBVersion(m_source).VersionNumber;
        m_versionRead = true;
    }
    metadata.dataSource = "EPSG " + m_versionText;
}

// Shared copy of one record: returns its target code, or 0 when nothing was copied or m_failed is
// set. copyStep fills the target from the source and beforeSave runs just before the final save.
template <class T, class CopyStep, class BeforeSave>
int Importer::Copy(int entityType, EPSG_Entity_DAO<T> *sourceDAO, EPSG_Entity_DAO<T> *targetDAO,
                   int code, int preferredCode, CopyStep copyStep, BeforeSave beforeSave)
{
    if (m_failed || sourceDAO == nullptr || targetDAO == nullptr || code == 0)
        return 0;
    const auto key = std::make_pair(entityType, code);
    // A record reached again in the same request, through several references or a cycle, is copied
    // once; later calls only return its target code.
    if (auto done = m_copied.find(key); done != m_copied.end())
        return done->second;
    T *source = sourceDAO->GetByCode(code);
    if (source == nullptr)
        return 0;

    T *target = nullptr;
    // An EPSG code updates the target record of the same code in place when there is one; a user
    // code always gets a new target record.
    if (IsEPSGCode(code)) {
        target = targetDAO->GetByCode(code);
    }
    if (target == nullptr) {
        auto fresh = std::make_unique<T>();
        // A user-coded record takes the caller's preferred code, else the one from history; with
        // neither, SaveNew is given code 0.
        if (IsEPSGCode(code))
            fresh->SetCode(code);
        else
            fresh->SetCode(preferredCode != 0 ? preferredCode
                                              : FindPreviousTargetCode(code, entityType));
        // Saved once here so the record has its final code before the copy step runs, then saved
        // again below with the copied fields.
        target = targetDAO->SaveNew(std::move(fresh));
        if (target == nullptr) {
            m_failed = true;
            return 0;
        }
    }
    const int targetCode = target->GetCode();
    // Known before the copy step, so that a reference back to this record ends there.
    m_copied[key] = targetCode;

    // copyStep may recurse through Reference and set m_failed anywhere below; the check after it
    // keeps this record from being saved over a broken tree.
    copyStep(*source, *target);
    if (m_failed)
        return 0;

    target->metadata = source->metadata;
    StampDataSource(target->metadata);
    beforeSave(*target);
    if (!targetDAO->Save(target)) {
        m_failed = true;
        return 0;
    }
    // Only CRSs and operations are logged; entries of this kind are what FindPreviousTargetCode
    // searches when a log is later passed in as history.
    if (entityType == etCoordRefSys || entityType == etCoordOp) {
        CRSManagerLogEntry entry;
        entry.sourceMode = m_source->GetMode();
        entry.targetMode = m_target->GetMode();
        entry.sourceCode = code;
        entry.targetCode = targetCode;
        entry.entityType = entityType;
        entry.action = CRSManagerLogEntry::Copied;
        m_log.push_back(entry);
    }
    return targetCode;
}

// A zero code means no reference and is returned as 0 without any lookup; otherwise the referenced
// record is imported and its target code returned.
int Importer::Reference(int code, int entityType) { return code == 0 ? 0 : Dispatch(code, entityType); }

// ---------------------------------------------------------------------------------------------
// Per-type copy steps

int Importer::ImportArea(int code)
{
    // Turns a source area into a target extent of the same code, memoised under etArea apart from
    // etExtent. It bypasses Copy: the code is kept as it is even when it is a user code, and an
    // existing extent of that code is overwritten.
    if (m_failed || !m_source->AreaDAO || !m_target->ExtentDAO || code == 0)
        return 0;
    const auto key = std::make_pair(static_cast<int>(etArea), code);
    if (auto done = m_copied.find(key); done != m_copied.end())
        return done->second;
    Area *area = m_source->AreaDAO->GetByCode(code);
    if (area == nullptr)
        return 0;
    Extent *extent = m_target->ExtentDAO->GetByCode(code);
    if (extent == nullptr) {
        auto fresh = std::make_unique<Extent>();
        fresh->code = code;
        extent = m_target->ExtentDAO->SaveNew(std::move(fresh));
        if (extent == nullptr) {
            m_failed = true;
            return 0;
        }
    }
    // Memoised before the fields are written, as in Copy, so a second reference in this request
    // returns the code at once.
    m_copied[key] = code;
    // Only horizontal bounds, names and country codes come from the area; the extent's vertical
    // and temporal fields keep the values they had.
    extent->name = area->name;
    extent->description = area->areaOfUse;
    extent->southBoundLat = area->southBoundLat;
    extent->northBoundLat = area->northBoundLat;
    extent->westBoundLon = area->westBoundLon;
    extent->eastBoundLon = area->eastBoundLon;
    extent->isoA2Code = area->isoA2Code;
    extent->isoA3Code = area->isoA3Code;
    extent->isoNCode = area->isoNCode;
    extent->metadata = area->metadata;
    extent->metadata.dataSource.clear(); // areas always take the source's version
    StampDataSource(extent->metadata);
    if (!m_target->ExtentDAO->Save(extent)) {
        m_failed = true;
        return 0;
    }
    return code;
}

int Importer::ImportCoordAxis(int code, int targetCoordSysCode)
{
    // The axis is written under the coordinate system code the caller gives, which from
    // ImportCoordSys is the system's target code.
    return Copy<CoordAxis>(etCoordAxis, m_source->CoordAxisDAO.get(), m_target->CoordAxisDAO.get(),
                           code, 0, [&](const CoordAxis &from, CoordAxis &to) {
                               to.coordSysCode = targetCoordSysCode;
                               to.axisNameCode = Reference(from.axisNameCode, etCoordAxisName);
                               to.orientation = from.orientation;
                               to.abbreviation = from.abbreviation;
                               to.uomCode = Reference(from.uomCode, etUOM);
                               to.order = from.order;
                           });
}

int Importer::ImportCoordAxisName(int code)
{
    return Copy<CoordAxisName>(etCoordAxisName, m_source->CoordAxisNameDAO.get(),
                               m_target->CoordAxisNameDAO.get(), code, 0,
                               [](const CoordAxisName &from, CoordAxisName &to) {
                                   to.name = from.name;
                                   to.description = from.description;
                               });
}

int Importer::ImportCoordOp(int code)
{
    // A V9 source carries the area of use on the operation itself; later models carry it as a
    // usage row, imported after the fields.
    const bool oldModel = m_source->GetDataModel() == EPSG_DB::DataModelV9;
    // Holds the copied parameter values of this operation only; each recursive ImportCoordOp for a
    // step has its own vector.
    std::vector<std::unique_ptr<CoordOpParmVal>> values;
    return Copy<CoordOp>(
        etCoordOp, m_source->CoordOpDAO.get(), m_target->CoordOpDAO.get(), code, 0,
        [&](const CoordOp &from, CoordOp &to) {
            to.name = from.name;
            to.type = from.type;
            // A CRS that refers back to this operation as its projection meets the memo entry Copy
            // already made, so the cycle stops there.
            to.sourceCRSCode = Reference(from.sourceCRSCode, etCoordRefSys);
            to.targetCRSCode = Reference(from.targetCRSCode, etCoordRefSys);
            to.version = from.version;
            to.variant = from.variant;
            if (oldModel)
                to.areaOfUseCode = ImportArea(from.areaOfUseCode);
            to.scopeText = from.scopeText;
            to.accuracy = from.accuracy;
            to.methodCode = Reference(from.methodCode, etCoordOpMethod);
            to.sourceDiffUOMCode = Reference(from.sourceDiffUOMCode, etUOM);
            to.targetDiffUOMCode = Reference(from.targetDiffUOMCode, etUOM);
            to.showOperation = from.showOperation;

            // The values are written with the operation when it is saved; until then they are
            // ours, and a copy that stops before the save frees them.
            for (const CoordOpParmVal *value : from.parameterValues) {
                if (value == nullptr)
                    continue;
                auto copy = std::make_unique<CoordOpParmVal>();
                copy->parameterCode = value->parameterCode;
                copy->value = value->value;
                copy->fileName = value->fileName;
                copy->signReversal = value->signReversal;
                // Only the unit is imported; the parameter code is copied as it stands.
                copy->uomCode = Reference(value->uomCode, etUOM);
                values.push_back(std::move(copy));
            }

            std::vector<CoordOp *> steps;
            for (const CoordOp *step : from.steps) {
                // A step naming the operation itself is skipped rather than copied into its own
                // list.
                if (step == nullptr || step->code == from.code)
                    continue;
                const int stepCode = ImportCoordOp(step->code);
                // A step that yields no target code is dropped; the others keep their source
                // order.
                if (CoordOp *copied = stepCode ? m_target->CoordOpDAO->GetByCode(stepCode) : nullptr)
                    steps.push_back(copied);
            }
            to.steps = std::move(steps);
            if (!oldModel)
                ImportFirstUsage(Usage_EPSG_DAO::CoordOpTable, from.code, to.code);
        },
        [&](CoordOp &to) { m_target->CoordOpParmValDAO->HandOverValues(to, std::move(values)); });
}

int Importer::ImportCoordOpMethod(int code)
{
    return Copy<CoordOpMethod>(
        etCoordOpMethod, m_source->CoordOpMethodDAO.get(), m_target->CoordOpMethodDAO.get(), code,
        0, [&](const CoordOpMethod &from, CoordOpMethod &to) {
            to.name = from.name;
            to.reversible = from.reversible;
            to.formula = from.formula;
            to.example = from.example;
            // Without a target parameter DAO the method is copied with no parameters or usage
            // rows.
            CoordOpParm_EPSG_DAO *parms = m_target->CoordOpParmDAO.get();
            if (parms == nullptr)
                return;
            // The parameters and their usage rows are part of the method: a row that cannot be
            // written fails the copy like the method's own row.
            parms->DeleteParameterUsages(to.code);
            // Parameters keep their source codes; every parameter row and its default unit is
            // written before the first usage row.
            for (const CoordOpParm *parm : from.parameters) {
                if (parm == nullptr)
                    continue;
                auto copy = std::make_unique<CoordOpParm>();
                copy->code = parm->code;
                copy->name = parm->name;
                copy->description = parm->description;
                if (parms->SaveNew(std::move(copy)) == nullptr) {
                    m_failed = true;
                    return;
                }
                Reference(parm->GetDefaultUOMCode(from.code), etUOM);
                if (m_failed)
                    return;
            }
            // The sort order counts only listed parameters, so null entries leave no gap: three
            // entries with the second null get 0 and 1.
            int sortOrder = 0;
            for (const CoordOpParm *parm : from.parameters) {
                if (parm == nullptr)
                    continue;
                if (!parms->InsertParameterUsage(to.code, parm->code, sortOrder++,
                                                 parm->signReversal)) {
                    m_failed = true;
                    return;
                }
            }
        });
}

int Importer::ImportCoordRefSys(int code)
{
    const bool oldModel = m_source->GetDataModel() == EPSG_DB::DataModelV9;
    return Copy<CoordRefSys>(
        etCoordRefSys, m_source->CoordRefSysDAO.get(), m_target->CoordRefSysDAO.get(), code, 0,
        [&](const CoordRefSys &from, CoordRefSys &to) {
            to.name = from.name;
            if (oldModel)
                to.areaOfUseCode = ImportArea(from.areaOfUseCode);
            to.kind = from.kind;
            to.coordSysCode = Reference(from.coordSysCode, etCoordSys);
            to.datumCode = Reference(from.datumCode, etDatum);
            // Base CRS and projection are copied only for projected CRSs, horizontal and vertical
            // parts only for compound ones; a field naming the CRS itself is skipped and keeps the
            // target's value.
            if (from.kind == crsProjected) {
                if (from.baseCRSCode != from.code)
                    to.baseCRSCode = Reference(from.baseCRSCode, etCoordRefSys);
                to.projectionCode = Reference(from.projectionCode, etCoordOp);
            }
            if (from.kind == crsCompound) {
                if (from.horizontalCRSCode != from.code)
                    to.horizontalCRSCode = Reference(from.horizontalCRSCode, etCoordRefSys);
                if (from.verticalCRSCode != from.code)
                    to.verticalCRSCode = Reference(from.verticalCRSCode, etCoordRefSys);
            }
            to.scopeText = from.scopeText;
            to.showCRS = from.showCRS;
            if (!oldModel)
                ImportFirstUsage(Usage_EPSG_DAO::CRSTable, from.code, to.code);
        });
}

int Importer::ImportCoordSys(int code)
{
    return Copy<CoordSys>(etCoordSys, m_source->CoordSysDAO.get(), m_target->CoordSysDAO.get(),
                          code, 0, [&](const CoordSys &from, CoordSys &to) {
                              to.name = from.name;
                              to.type = from.type;
                              to.dimension = from.dimension;
                              if (!m_target->CoordAxisDAO)
                                  return;
                              // The system's axes are replaced: the target's axes of this code are
                              // deleted, then each of the three source axes is imported under the
                              // target code.
                              m_target->CoordAxisDAO->DeleteAxesOfCoordSys(to.code);
                              for (const CoordAxis *axis : {from.axis1, from.axis2, from.axis3})
                                  if (axis != nullptr)
                                      ImportCoordAxis(axis->code, to.code);
                          });
}

int Importer::ImportDatum(int code)
{
    const bool oldModel = m_source->GetDataModel() == EPSG_DB::DataModelV9;
    return Copy<Datum>(
        etDatum, m_source->DatumDAO.get(), m_target->DatumDAO.get(), code, 0,
        [&](const Datum &from, Datum &to) {
            // For an ensemble, when both member DAOs exist, each member datum is imported and
            // linked by a new member row holding the target codes and the source sequence.
            if (from.IsEnsemble() && m_source->DatumEnsembleMemberDAO &&
                m_target->DatumEnsembleMemberDAO) {
                bool first = true;
                for (DatumEnsembleMember *member :
                     m_source->DatumEnsembleMemberDAO->GetMembersOfEnsemble(from.code)) {
                    const int memberCode = ImportDatum(member->datumCode);
                    if (m_failed)
                        return;
                    // The ensemble takes the ellipsoid and prime meridian of its first listed
                    // member as copied; the flag is spent even when that member yielded no code.
                    if (first) {
                        first = false;
                        if (Datum *copied = memberCode ? m_target->DatumDAO->GetByCode(memberCode)
                                                       : nullptr) {
                            to.ellipsoidCode = copied->ellipsoidCode;
                            to.primeMeridianCode = copied->primeMeridianCode;
                        }
                    }
                    if (memberCode == 0)
                        continue;
                    auto row = std::make_unique<DatumEnsembleMember>();
                    row->ensembleCode = to.code;
                    row->datumCode = memberCode;
                    row->sequence = member->sequence;
                    if (m_target->DatumEnsembleMemberDAO->SaveNew(std::move(row)) == nullptr) {
                        m_failed = true;
                        return;
                    }
                }
            }
            to.name = from.name;
            to.type = from.type;
            to.originDescription = from.originDescription;
            to.realizationEpoch = from.realizationEpoch;
            if (oldModel)
                to.areaOfUseCode = ImportArea(from.areaOfUseCode);
            to.scopeText = from.scopeText;
            // These codes are copied as they stand; the records they name are not imported.
            to.conventionalRSCode = from.conventionalRSCode;
            to.publicationDate = from.publicationDate;
            to.frameReferenceEpoch = from.frameReferenceEpoch;
            to.realizationMethodCode = from.realizationMethodCode;
            // An ensemble imports its own ellipsoid and prime meridian only when its first member
            // supplied none: a first member copied with ellipsoid code 0 leaves the ensemble to
            // reference from.ellipsoidCode.
            if (!from.IsEnsemble() || to.ellipsoidCode == 0) {
                to.ellipsoidCode = Reference(from.ellipsoidCode, etEllipsoid);
                to.primeMeridianCode = Reference(from.primeMeridianCode, etPrimeMeridian);
            }
            if (!oldModel)
                ImportFirstUsage(Usage_EPSG_DAO::DatumTable, from.code, to.code);
        });
}

int Importer::ImportEllipsoid(int code)
{
    return Copy<Ellipsoid>(etEllipsoid, m_source->EllipsoidDAO.get(), m_target->EllipsoidDAO.get(),
                           code, 0, [&](const Ellipsoid &from, Ellipsoid &to) {
                               // The defining values as stored: a value the ellipsoid derived
                               // when it was computed (for a conversion earlier in the run)
                               // is not part of the record.
                               to.name = from.name;
                               // For example, a source ellipsoid whose semi-minor axis was derived
                               // from the other two values is copied with semiMinorAxis 0.
                               to.semiMajorAxis = from.IsSemiMajorAxisDerived() ? 0.0 : from.semiMajorAxis;
                               to.uomCode = Reference(from.uomCode, etUOM);
                               to.inverseFlattening =
                                   from.IsInverseFlatteningDerived() ? 0.0 : from.inverseFlattening;
                               to.semiMinorAxis = from.IsSemiMinorAxisDerived() ? 0.0 : from.semiMinorAxis;
                               to.shape = from.shape;
                               to.ResetConstants();
                           });
}

int Importer::ImportExtent(int code)
{
    return Copy<Extent>(etExtent, m_source->ExtentDAO.get(), m_target->ExtentDAO.get(), code, 0,
                        [](const Extent &from, Extent &to) {
                            to.name = from.name;
                            to.description = from.description;
                            to.southBoundLat = from.southBoundLat;
                            to.westBoundLon = from.westBoundLon;
                            to.northBoundLat = from.northBoundLat;
                            to.eastBoundLon = from.eastBoundLon;
                            to.isoA2Code = from.isoA2Code;
                            to.isoA3Code = from.isoA3Code;
                            to.isoNCode = from.isoNCode;
                            to.verticalMin = from.verticalMin;
                            to.verticalMax = from.verticalMax;
                            // The vertical CRS code is copied as it stands; the CRS it names is
                            // not imported.
                            to.verticalCRSCode = from.verticalCRSCode;
                            to.temporalBegin = from.temporalBegin;
                            to.temporalEnd = from.temporalEnd;
                        });
}

int Importer::ImportPrimeMeridian(int code)
{
    return Copy<PrimeMeridian>(etPrimeMeridian, m_source->PrimeMeridianDAO.get(),
                               m_target->PrimeMeridianDAO.get(), code, 0,
                               [&](const PrimeMeridian &from, PrimeMeridian &to) {
                                   to.name = from.name;
                                   to.greenwichLongitude = from.greenwichLongitude;
                                   to.uomCode = Reference(from.uomCode, etUOM);
                               });
}

// preferredCode counts only for a user-coded scope, which never has a target record of its own
// code; an EPSG scope keeps its code.
int Importer::ImportScope(int code, int preferredCode)
{
    return Copy<Scope>(etScope, m_source->ScopeDAO.get(), m_target->ScopeDAO.get(), code,
                       preferredCode,
                       [](const Scope &from, Scope &to) { to.scope = from.scope; });
}

int Importer::ImportUOM(int code)
{
    return Copy<UOM>(etUOM, m_source->UOMDAO.get(), m_target->UOMDAO.get(), code, 0,
                     [&](const UOM &from, UOM &to) {
                         to.SetName(from.GetName());
                         to.SetType(from.GetType());
                         to.SetFactorB(from.GetFactorB());
                         to.SetFactorC(from.GetFactorC());
                         // A base unit points at itself, so it gets its own target code, which for
                         // a user code can differ from the source code; any other unit imports the
                         // unit it refers to.
                         to.SetTargetUOMCode(from.IsBaseUnit()
                                                 ? to.GetCode()
                                                 : Reference(from.GetTargetUOMCode(), etUOM));
                     });
}

int Importer::ImportUsage(int code, int targetObjectCode)
{
    // Returns the usage's target code, or 0 when it could not be copied.
    if (m_failed || !m_source->UsageDAO || !m_target->UsageDAO)
        return 0;
    Usage *source = m_source->UsageDAO->GetByCode(code);
    if (source == nullptr)
        return 0;
    // A user-coded usage lands on the first usage the target object already has, so that a
    // record copied again keeps one usage.
    int preferred = 0;
    int preferredScope = 0;
    // For example, a target object with usages 31 and 32 gives preferred 31; if usage 31 has a
    // user-coded scope, that scope code is offered for the scope too.
    if (!IsEPSGCode(code)) {
        const std::vector<int> present =
            m_target->UsageDAO->GetUsageCodesOfObject(source->objectTableName, targetObjectCode);
        if (!present.empty()) {
            preferred = present.front();
            if (Usage *existing = m_target->UsageDAO->GetByCode(preferred))
                if (!IsEPSGCode(existing->scopeCode))
                    preferredScope = existing->scopeCode;
        }
    }
    return Copy<Usage>(etUsage, m_source->UsageDAO.get(), m_target->UsageDAO.get(), code,
                       preferred, [&](const Usage &from, Usage &to) {
                           to.objectTableName = from.objectTableName;
                           to.objectCode = targetObjectCode;
                           to.extentCode = Reference(from.extentCode, etExtent);
                           // A usage naming no scope gets the unknown-scope row from UnknownScope;
                           // otherwise its scope is imported, with the kept user scope code
                           // offered.
                           to.scopeCode = from.scopeCode == 0
                                              ? UnknownScope(preferredScope)
                                              : ImportScope(from.scopeCode, preferredScope);
                       });
}

int Importer::UnknownScope(int preferredCode)
{
    // A usage that names no scope row gets one of its own: the one it has in the target, or a
    // new one.
    if (m_failed || !m_target->ScopeDAO)
        return 0;
    // The kept scope is reused only while its text is still UnknownScopeText; otherwise a new row
    // is saved under preferredCode, which may be 0.
    if (Scope *kept = preferredCode != 0 ? m_target->ScopeDAO->GetByCode(preferredCode) : nullptr;
        kept != nullptr && kept->scope == UnknownScopeText)
        return kept->code;
    auto scope = std::make_unique<Scope>();
    scope->code = preferredCode;
    scope->scope = UnknownScopeText;
    Scope *saved = m_target->ScopeDAO->SaveNew(std::move(scope));
    if (saved == nullptr) {
        m_failed = true;
        return 0;
    }
    return saved->code;
}

// Imports at most one usage of a source record: the first, in the order the filter returns, that
// names an extent.
void Importer::ImportFirstUsage(const std::string &tableName, int sourceObjectCode,
                                int targetObjectCode)
{
    // The V9 model has no usage rows, so nothing is done for it.
    if (m_failed || m_source->GetDataModel() == EPSG_DB::DataModelV9 || !m_source->UsageDAO)
        return;
    std::vector<Usage *> usages;
    m_source->UsageDAO->GetByFilter(usages, UsageTableFilter(tableName, sourceObjectCode));
    // A usage ties the record to an extent: one that names none is not carried over.
    for (const Usage *usage : usages)
        if (usage != nullptr && usage->extentCode != 0) {
            ImportUsage(usage->code, targetObjectCode);
            return;
        }
}

} // namespace Domain::EPSG
