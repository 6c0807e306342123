/*
 * Validates, creates and deletes records in an EPSG database for the editing windows, and imports
 * geodetic parameter files. Each public save, import or delete runs its AtOnce body through
 * Reported, which turns a thrown exception into m_lastError and a failure value. The bodies
 * validate first, then clear earlier SQLite failures, mark the log and open a TransactionGuard;
 * the mark is kept only after guard.Commit(). Parts held in another database are copied in through
 * TakePart before the new record takes its code. Deletes are planned by PlanDelete, re-planned
 * when executed, and carried out by DeleteInOrder.
 */
#include "Domain/EPSG/Management/CRSManager.h"

#include "DB/SQLite.h"
#include "DB/SQLiteException.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <utility>

#include "Domain/EPSG/Database/EPSG_DB.h"
#include "Domain/EPSG/Database/Filters.h"
#include "Domain/EPSG/Database/RecordUsage.h"
#include "Domain/EPSG/Database/Tables/Area_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordOpMethod_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordOpParmVal_EPSG_DAO.h"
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
#include "Domain/EPSG/Entities/CodeRanges.h"
#include "Domain/EPSG/Entities/CoordOp.h"
#include "Domain/EPSG/Entities/CoordOpMethod.h"
#include "Domain/EPSG/Entities/CoordOpParm.h"
#include "Domain/EPSG/Entities/CoordOpParmVal.h"
#include "Domain/EPSG/Entities/ParameterUnits.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Entities/CoordSys.h"
#include "Domain/EPSG/Entities/Datum.h"
#include "Domain/EPSG/Entities/DatumEnsembleMember.h"
#include "Domain/EPSG/Entities/Ellipsoid.h"
#include "Domain/EPSG/Entities/MethodCodes.h"
#include "Domain/EPSG/Entities/OperationChain.h"
#include "Domain/EPSG/Entities/PrimeMeridian.h"
#include "Domain/EPSG/Entities/Scope.h"
#include "Domain/EPSG/Entities/UOM.h"
#include "Domain/EPSG/Entities/Usage.h"
#include "Domain/EPSG/Management/Importer.h"
#include "Domain/GeoFiles/GeoFileReader.h"
#include "Domain/GeoFiles/GeodeticRecords.h"
#include "Domain/GeoFiles/UkooaToEPSGMapper.h"
#include "Utils/Stringutils.h"

namespace Domain::EPSG {

namespace {

// Drops the log entries of a request that did not commit: its copies were rolled back.
class LogMark {
public:
    // Records the log length when a request starts. Unless Keep was called, the destructor cuts
    // the log back to that length: 5 entries before a rolled-back import and 8 after go back to 5.
    // The min stops resize from growing the log if something shortened it in between.
    explicit LogMark(CRSManagerLog &log) : m_log(log), m_size(log.size()) {}
    ~LogMark()
    {
        if (!m_kept)
            m_log.resize(std::min(m_size, m_log.size()));
    }
    // Each call in this file comes right after guard.Commit(), so the entries that are kept belong
    // to committed rows.
    void Keep() { m_kept = true; }

private:
    CRSManagerLog &m_log;
    std::size_t m_size;
    bool m_kept = false;
};

// The text of a failed write with the reason the database gave for it (a full disk, a refused
// row), when it gave one: the data-access objects report a failed write by result.
std::string WithDatabaseReason(EPSG_DB *db, const std::string &text)
{
    // With no database or no SQLite connection the reason is empty and the text stands alone.
    // Otherwise a reason is appended after ": ", as in "unable to save usage to database:
    // <reason>".
    const std::string reason =
        db != nullptr && db->GetSQLite() != nullptr ? db->GetSQLite()->GetLastFailure() : "";
    return reason.empty() ? text : text + ": " + reason;
}

// A request's failed writes are told by the reasons of its own statements.
void ForgetEarlierFailures(EPSG_DB *db)
{
    // Called before each request opens its transaction, so a reason left by an earlier, unrelated
    // statement is not appended to this request's failure text.
    if (db != nullptr && db->GetSQLite() != nullptr)
        db->GetSQLite()->ClearLastFailure();
}

std::string TableOfType(int entityType)
{
    // Maps the three entity types that have usage rows to their object table names. Any other type
    // gives an empty name; the helpers below only ask for it after HasUsages has admitted the
    // type.
    switch (entityType) {
    case etCoordOp: return Usage_EPSG_DAO::CoordOpTable;
    case etCoordRefSys: return Usage_EPSG_DAO::CRSTable;
    case etDatum: return Usage_EPSG_DAO::DatumTable;
    default: return std::string();
    }
}

// What a delete names: "<type> code <code>" for one record, else the type.
std::string DeleteSubject(int entityType, const std::vector<int> &codes)
{
    // Exactly one code gives "<type name> code 4326". Two or more codes, or none, give only the
    // type name, because a list cannot be named by a single code.
    return codes.size() == 1 ? GetEntityTypeName(entityType) + " code " + std::to_string(codes.front())
                             : GetEntityTypeName(entityType);
}

// "Unable to delete <subject> from database": a delete that cannot be planned or made.
std::string CannotDeleteText(int entityType, const std::vector<int> &codes)
{
    return "Unable to delete " + DeleteSubject(entityType, codes) + " from database";
}

// An engineering CRS is a local grid (Cartesian) or a seismic bin grid (affine: the user
// database holds 1051 and 1052), both of two axes; the CRS page lists the same systems
// (SimpleFilter 31).
const std::vector<int> EngineeringCoordSysTypes = {0, 11};

// "a", "a or b", "a, b or c".
std::string OneOf(const std::vector<int> &types, std::string (*name)(int))
{
    // The separator depends on position: none before the first entry, " or " before the last, ", "
    // elsewhere. For three types the result is "A, B or C", a single type gives just its name, and
    // an empty list gives "".
    std::string text;
    for (std::size_t i = 0; i < types.size(); ++i)
        text += (i == 0 ? "" : i + 1 == types.size() ? " or " : ", ") + name(types[i]);
    return text;
}

} // namespace

// The listener may be null. It is told only of new CRSs and transformations, and only after their
// transaction has committed.
CRSManager::CRSManager(CRSManagerListener *listener) : m_listener(listener) {}

template <class Result, class Failure, class Work>
Result CRSManager::Reported(Failure failure, Result failed, Work work) noexcept
{
    // Returns the work's result. If the work throws, `failed` is returned and m_lastError gets the
    // failure text, extended by the exception's description for a std::exception. Because of
    // noexcept, callers of the public methods only ever see a result.
    try {
        return work();
    } catch (const std::exception &e) {
        // The transaction guards of the work have rolled it back on the way out.
        SetFailureText(m_lastError, [&] { return failure() + ": " + DB::DescribeFailure(e); });
        return failed;
    } catch (...) {
        SetFailureText(m_lastError, failure);
        return failed;
    }
}

// ---------------------------------------------------------------------------------------------
// Validation

bool CRSManager::CheckDatabase(const EntitySource &source)
{
    // Only the database pointer is checked here, not whether the database is open. The source's
    // label names the part in the message.
    if (source.database != nullptr)
        return true;
    m_lastError = "invalid database for " + source.label;
    return false;
}

bool CRSManager::CheckCodeExists(int code, EPSG_DAO *dao, const std::string &partName)
{
    // A missing data-access object gets its own message, so it is not mistaken for a missing
    // record.
    if (dao == nullptr) {
        m_lastError = "unable to access database for " + partName;
        return false;
    }
    if (dao->Exists(code))
        return true;
    // Exists is asked first, so code 0 reaches this branch only when the table holds no record 0.
    // An unset code then reads as "not given" rather than "not found".
    if (code == 0)
        m_lastError = "code not given for " + partName;
    else
        m_lastError =
            "unable to find " + partName + " with code " + std::to_string(code) + " in database";
    return false;
}

bool CRSManager::CheckCoordSysDimension(const EntitySource &source, int type, int dimension)
{
    // Wraps the one allowed type in a list so that both overloads share the same checks and
    // messages.
    return CheckCoordSysDimension(source, std::vector<int>{type}, dimension);
}

bool CRSManager::CheckCoordSysDimension(const EntitySource &source, const std::vector<int> &types,
                                        int dimension)
{
    // The type is checked before the dimension. A system of the wrong type is therefore reported
    // by its type even when its dimension differs too; for example, a 1-dimensional vertical
    // system offered where types {0, 11} with 2 dimensions are wanted is refused for its type.
    CoordSys *cs = source.database && source.database->CoordSysDAO
                       ? source.database->CoordSysDAO->GetByCode(source.code)
                       : nullptr;
    const std::string code = std::to_string(source.code);
    if (cs == nullptr) {
        m_lastError = "unable to find coordinate system with code " + code;
        return false;
    }
    if (std::find(types.begin(), types.end(), cs->type) == types.end()) {
        m_lastError = "coordinate system " + code + " is type " + GetCSTypeName(cs->type) +
                      " but expected " + OneOf(types, GetCSTypeName);
        return false;
    }
    if (cs->dimension != dimension) {
        m_lastError = "coordinate system " + code + " has " + std::to_string(cs->dimension) +
                      " dimensions but expected " + std::to_string(dimension);
        return false;
    }
    return true;
}

ParameterFault CRSManager::CheckParameterValue(const CoordOpParm &parameter,
                                               const ParmOptions &given, EPSG_DB *units,
                                               int methodCode, std::string *range)
{
    // Checks run from general to specific: blank value, file parameter, unit present, unit kind,
    // number syntax, range. The first failing check decides the fault, so a blank value with no
    // unit is reported as NoValue.
    if (TrimText(given.value).empty())
        return ParameterFault::NoValue;
    // A file parameter passes on any text that is not blank; its text is never parsed as a number
    // and needs no unit.
    if (parameter.IsFileParameter())
        return ParameterFault::None;
    // A number without its unit would be taken in base units whatever it was meant in (a rate
    // per year as one per second): it is not stored.
    const UOM *unit = units != nullptr && units->UOMDAO && given.uomCode != 0
                          ? units->UOMDAO->GetByCode(given.uomCode)
                          : nullptr;
    if (unit == nullptr)
        return ParameterFault::NoUnit;
    // As set-up refuses it: a latitude in metres would be computed as radians.
    if (!UnitFitsParameter(*unit, parameter.code))
        return ParameterFault::WrongKind;
    // The value is parsed in the unit it was typed in. Positive-only parameters are range-checked
    // as typed, because the sign does not change with the unit. All others are checked after
    // conversion to base units, so 45 degrees and its equivalent in grads meet the same limit.
    double value = 0.0;
    if (!unit->TryParseValueText(given.value, value))
        return ParameterFault::NotANumber;
    // As set-up refuses it: a bin width of 0 puts every bin onto the origin, a latitude of 91
    // degrees is no place, and Lambert's standard parallel at the pole divides by zero.
    const ParameterRangeFault fault = CheckParameterRange(
        parameter.code, methodCode, IsPositiveParameterCode(parameter.code) ? value : unit->ConvertToBase(value));
    if (fault == ParameterRangeFault::None)
        return ParameterFault::None;
    if (fault == ParameterRangeFault::NotPositive)
        return ParameterFault::NotPositive;
    // The range text is built only for an out-of-range value, and only when the caller asked for
    // it. NotPositive needs none, because its message already says "not greater than 0".
    if (range)
        *range = ParameterRangeText(fault, unit);
    return ParameterFault::OutOfRange;
}

// Checks the two parameter pairs that set-up refuses in combination: the standard parallels
// 8823/8824 first, then 8811/8813, the latter only when the parallels gave no refusal. A pair is
// judged only when both values are present, have a unit the database knows, and parse. A missing
// or unreadable value skips the pair instead of refusing it, because ValidateMethodParameters
// reports such values one by one.
std::string CRSManager::DefinitionRefusal(int methodCode, const ParmOptionsMap &parameters, EPSG_DB *units,
                                         int *parameterCode)
{
    // The values of `codes` in base units; false where one is missing or does not read.
    auto read = [&](std::initializer_list<int> codes, double *values) {
        // Values are written in the order of `codes`. The lambda can return false after writing
        // earlier values; they are only used after a true result and are overwritten by the next
        // pair.
        for (const int code : codes) {
            const auto entry = parameters.find(code);
            const UOM *unit = entry != parameters.end() && units != nullptr && units->UOMDAO &&
                                      entry->second.uomCode != 0
                                  ? units->UOMDAO->GetByCode(entry->second.uomCode)
                                  : nullptr;
            double value = 0.0;
            if (unit == nullptr || !unit->TryParseValueText(entry->second.value, value))
                return false;
            *values++ = unit->ConvertToBase(value);
        }
        return true;
    };
    double values[2] = {0.0, 0.0};
    std::string refusal;
    if (read({8823, 8824}, values)) {
        refusal = SymmetricParallelsRefusal(methodCode, values[0], values[1]);
        if (!refusal.empty() && parameterCode)
            *parameterCode = 8824;
    }
    // Since this runs only when the parallels passed, at most one refusal and one pointed code
    // come back.
    if (refusal.empty() && read({8811, 8813}, values)) {
        refusal = EquatorialInitialLineRefusal(methodCode, values[0], values[1]);
        if (!refusal.empty() && parameterCode)
            *parameterCode = 8813;
    }
    return refusal;
}

// Walks the method's own parameter list, not the given map. Extra entries in the map are ignored,
// and a parameter missing from the map is judged as a blank value. The first faulty parameter sets
// m_lastError and ends the check, so the message names one parameter as "<code>: <short name>".
bool CRSManager::ValidateMethodParameters(const EntitySource &source,
                                          const ParmOptionsMap &parameters)
{
    EPSG_DB *db = source.database;
    CoordOpMethod *method =
        db && db->CoordOpMethodDAO ? db->CoordOpMethodDAO->GetByCode(source.code) : nullptr;
    if (method == nullptr) {
        m_lastError = "unable to find method with code " + std::to_string(source.code);
        return false;
    }
    // Null entries in the method's parameter list are skipped rather than judged.
    for (const CoordOpParm *parm : method->parameters) {
        if (parm == nullptr)
            continue;
        const auto entry = parameters.find(parm->code);
        // An absent parameter is judged with default options, so it fails as NoValue when their
        // value trims to blank.
        const ParmOptions given = entry != parameters.end() ? entry->second : ParmOptions();
        const std::string which =
            std::to_string(parm->code) + ": " + GetParameterShortName(parm->code);
        std::string range;
        switch (CheckParameterValue(*parm, given, db, method->GetCode(), &range)) {
        case ParameterFault::None: continue;
        case ParameterFault::NoValue: m_lastError = "no value for method parm " + which; break;
        case ParameterFault::NoUnit:
            m_lastError = "no unit of measure for method parm " + which;
            break;
        case ParameterFault::WrongKind:
            m_lastError = ParameterUnitKindText(parm->code) + " is required for method parm " + which;
            break;
        case ParameterFault::NotANumber:
            m_lastError = "invalid value for method parm " + which;
            break;
        case ParameterFault::NotPositive:
            m_lastError = "value not greater than 0 for method parm " + which;
            break;
        case ParameterFault::OutOfRange:
            m_lastError = "value " + TrimText(given.value) + " not " + range + " for method parm " + which;
            break;
        }
        return false;
    }
    // As set-up refuses them: a cone of constant 0, an initial line along the equator.
    int pointed = 0;
    if (!DefinitionRefusal(method->GetCode(), parameters, db, &pointed).empty()) {
        m_lastError = pointed == 8824 ? "standard parallels symmetric about the equator for method parms 8823 and 8824"
                                      : "initial line along the equator for method parms 8811 and 8813";
        return false;
    }
    return true;
}

namespace {

// One part of a CRS: where it comes from, the table it is looked up in (0: only its database is
// checked) and its name in messages. An optional part is checked only when it is given.
struct CRSPart {
    // Points into the options given to PartsOfKind, so a CRSKindParts must not outlive those
    // options.
    const EntitySource *source;
    int entityType;
    std::string name;
    bool optional = false;
};

// What a CRS of the options' kind is made of, in the order the parts are checked, and the type
// and dimension its coordinate system must have and the types its datum may have.
struct CRSKindParts {
    std::vector<CRSPart> parts;
    // Set by PartsOfKind only when coordSysTypes is not empty. A null value means the system's
    // type and dimension are not checked.
    const EntitySource *coordSys = nullptr;
    std::vector<int> coordSysTypes;
    int dimension = 0;
    // Null for compound and projected kinds, whose datum type is not checked here.
    const EntitySource *datum = nullptr;
    std::vector<int> datumTypes;
};

// A geodetic datum realised over time serves a geographic or geocentric CRS as a geodetic datum
// does. An ensemble counts as a datum of its members' type (CheckDatumType).
const std::vector<int> GeodeticDatumTypes = {dtGeodetic, dtDynamicGeodetic};

// Builds the parts table for one kind. A kind with no case gets an empty table with no system or
// datum, and CheckCRSParts then checks nothing and returns true.
CRSKindParts PartsOfKind(const CRSOptions &o)
{
    CRSKindParts k;
    switch (o.kind) {
    case crsCompound:
        k.parts = {{&o.horizontalCRS, etCoordRefSys, "horizontal CRS"},
                   {&o.verticalCRS, etCoordRefSys, "vertical CRS"}};
        break;
    case crsEngineering:
        k.parts = {{&o.engineeringDatum, etDatum, "engineering datum"},
                   {&o.coordinateSystem, etCoordSys, "engineering coordinate system"}};
        k.coordSysTypes = EngineeringCoordSysTypes;
        k.dimension = 2;
        k.datum = &o.engineeringDatum;
        k.datumTypes = {dtEngineering};
        break;
    case crsGeographic2D:
    case crsGeographic3D: {
        const bool is3D = o.kind == crsGeographic3D;
        // Both geographic kinds take an ellipsoidal system (type 3) and differ only in the
        // required dimension, 2 or 3.
        k.parts = {{&o.geodeticDatum, etDatum, "geographic datum"},
                   {&o.coordinateSystem, etCoordSys,
                    is3D ? "ellipsoidal 3D coordinate system" : "ellipsoidal 2D coordinate system"}};
        k.coordSysTypes = {3};
        k.dimension = is3D ? 3 : 2;
        k.datum = &o.geodeticDatum;
        k.datumTypes = GeodeticDatumTypes;
        break;
    }
    case crsGeocentric:
        k.parts = {{&o.geodeticDatum, etDatum, "geodetic datum"},
                   {&o.coordinateSystem, etCoordSys, "cartesian 3D coordinate system"}};
        k.coordSysTypes = {0};
        k.dimension = 3;
        k.datum = &o.geodeticDatum;
        k.datumTypes = GeodeticDatumTypes;
        break;
    case crsProjected:
        // A new projection brings its method and an optional extent instead of an existing
        // projection record. The extent has entity type 0, so only its database is checked, and
        // only when a code is given. Either way the projected system must be Cartesian 2D.
        if (o.newProjection)
            k.parts = {{&o.baseCRS, etCoordRefSys, "base geographic CRS"},
                       {&o.projectionOptions.method, etCoordOpMethod, "projection method"},
                       {&o.projectionOptions.extent, 0, "", true},
                       {&o.coordinateSystem, etCoordSys, "cartesian 2D coordinate system"}};
        else
            k.parts = {{&o.baseCRS, etCoordRefSys, "base geographic CRS"},
                       {&o.projection, etCoordOp, "projection"},
                       {&o.coordinateSystem, etCoordSys, "cartesian 2D coordinate system"}};
        k.coordSysTypes = {0};
        k.dimension = 2;
        break;
    case crsVertical:
        k.parts = {{&o.verticalDatum, etDatum, "vertical datum"},
                   {&o.coordinateSystem, etCoordSys, "vertical coordinate system"}};
        k.coordSysTypes = {9};
        k.dimension = 1;
        k.datum = &o.verticalDatum;
        k.datumTypes = {dtVertical};
        break;
    default: break; // image, derived: nothing to check
    }
    // Only kinds that have required system types get a system to check, so compound CRSs skip the
    // system check.
    if (!k.coordSysTypes.empty())
        k.coordSys = &o.coordinateSystem;
    return k;
}

} // namespace

bool CRSManager::ValidateCRSOptions(const CRSOptions &o)
{
    // PartsOfKind describes the parts of a geocentric CRS, but this switch refuses that kind
    // first. A refused kind leaves m_lastError as it was.
    switch (o.kind) {
    case crsCompound:
    case crsEngineering:
    case crsGeographic2D:
    case crsGeographic3D:
    case crsProjected:
    case crsVertical: break;
    default: return false; // geocentric, image, derived: not made here
    }
    // Parts are checked with blanks refused, then the CRS's own extent and scope pair is checked.
    if (!CheckCRSParts(o, false) || !CheckUsage(o.extent, o.scope, "Scope"))
        return false;
    // The method parameters of a new projection, and its separate extent and scope, are checked
    // only for a projected CRS that defines one. For any other CRS the short-circuit returns true.
    return o.kind != crsProjected || !o.newProjection ||
           (ValidateMethodParameters(o.projectionOptions.method,
                                     o.projectionOptions.parameterValues) &&
            CheckUsage(o.projectionOptions.extent, o.projectionOptions.scope, "Projection scope"));
}

bool CRSManager::CheckUsage(const EntitySource &extent, const std::string &scope,
                            const std::string &field)
{
    // The refusal text comes from ScopeWithoutExtentRefusal, with `field` naming the input. An
    // empty text means the extent and scope go together.
    const std::string refusal = ScopeWithoutExtentRefusal(extent.code, scope, field);
    if (refusal.empty())
        return true;
    m_lastError = refusal;
    return false;
}

// Three passes in order: the database of each given part, then the code of each typed part, then
// the system's type and dimension and the datum's type. With blanksAllowed, a part whose code is 0
// is skipped in every pass. Without it, only optional parts with code 0 are skipped. The database
// pass comes first because the code pass dereferences part.source->database.
bool CRSManager::CheckCRSParts(const CRSOptions &o, bool blanksAllowed)
{
    const CRSKindParts k = PartsOfKind(o);
    const auto given = [blanksAllowed](const CRSPart &part) {
        return part.source->code != 0 || (!blanksAllowed && !part.optional);
    };
    for (const CRSPart &part : k.parts)
        if (given(part) && !CheckDatabase(*part.source))
            return false;
    for (const CRSPart &part : k.parts)
        if (part.entityType != 0 && given(part) &&
            !CheckCodeExists(part.source->code, part.source->database->GetDAO(part.entityType),
                             part.name))
            return false;
    if (k.coordSys && (k.coordSys->code != 0 || !blanksAllowed) &&
        !CheckCoordSysDimension(*k.coordSys, k.coordSysTypes, k.dimension))
        return false;
    return !k.datum || (k.datum->code == 0 && blanksAllowed) || CheckDatumType(*k.datum, k.datumTypes);
}

bool CRSManager::CheckDatumType(const EntitySource &source, const std::vector<int> &types)
{
    Datum *datum = source.database && source.database->DatumDAO
                       ? source.database->DatumDAO->GetByCode(source.code)
                       : nullptr;
    const std::string code = std::to_string(source.code);
    if (datum == nullptr) {
        m_lastError = "unable to find datum with code " + code;
        return false;
    }
    // An ensemble is of the type of its members (WGS 84 of dynamic geodetic realisations, a
    // height ensemble of vertical ones); one without members is not judged.
    int type = datum->type;
    std::string typeText = GetDatumTypeName(type);
    if (type == dtEnsemble) {
        const auto members = source.database->DatumEnsembleMemberDAO
                                 ? source.database->DatumEnsembleMemberDAO->GetMembersOfEnsemble(source.code)
                                 : std::vector<DatumEnsembleMember *>();
        // Only the first member decides the type. A null first member, or one whose datum is not
        // found, also leaves the ensemble unjudged.
        const Datum *member = members.empty() || members.front() == nullptr
                                  ? nullptr
                                  : source.database->DatumDAO->GetByCode(members.front()->datumCode);
        if (member == nullptr)
            return true;
        type = member->type;
        typeText += " of " + GetDatumTypeName(type);
    }
    if (std::find(types.begin(), types.end(), type) != types.end())
        return true;
    // An empty type name reads as "unknown". An ensemble of vertical members offered as a
    // geographic datum gives "datum <code> is type <ensemble> of <vertical> but expected
    // <geodetic> or <dynamic geodetic>".
    m_lastError = "datum " + code + " is type " + (typeText.empty() ? "unknown" : typeText) +
                  " but expected " + OneOf(types, GetDatumTypeName);
    return false;
}

bool CRSManager::ValidateTransformationOptions(const TransformationOptions &o)
{
    // Passes a null data-access object when the source has no database, so CheckCodeExists reports
    // "unable to access database".
    auto exists = [&](const EntitySource &s, int type, const std::string &part) {
        return CheckCodeExists(s.code, s.database ? s.database->GetDAO(type) : nullptr, part);
    };
    if (!CheckDatabase(o.sourceCRS) || !exists(o.sourceCRS, etCoordRefSys, "source CRS"))
        return false;
    if (!CheckDatabase(o.targetCRS) || !exists(o.targetCRS, etCoordRefSys, "target CRS"))
        return false;
    if (!CheckUsage(o.extent, o.scope, "Scope"))
        return false;
    // A concatenated operation checks its steps and the chain they form, and its method is not
    // checked. Any other operation checks its method and the method's parameters instead.
    if (o.operationType == otConcatenated) {
        for (const EntitySource &step : o.steps)
            if (!CheckDatabase(step) || !exists(step, etCoordOp, "concat step"))
                return false;
        // The steps must lead from the source CRS to the target CRS, each from where the one
        // before ends: a chain that does not would give coordinates of another CRS.
        CoordOp chain;
        chain.name = o.name;
        chain.type = otConcatenated;
        chain.sourceCRSCode = o.sourceCRS.code;
        chain.sourceCRS = o.sourceCRS.database->CoordRefSysDAO->GetByCode(o.sourceCRS.code);
        chain.targetCRSCode = o.targetCRS.code;
        chain.targetCRS = o.targetCRS.database->CoordRefSysDAO->GetByCode(o.targetCRS.code);
        for (const EntitySource &step : o.steps)
            chain.steps.push_back(step.database->CoordOpDAO->GetByCode(step.code));
        // The chain is built in memory only, from records read in each step's own database, and
        // nothing is saved. When it does not connect, the walk's error becomes m_lastError.
        const OperationChain walk = WalkOperationChain(chain);
        if (!walk.Connects())
            m_lastError = walk.error;
        return walk.Connects();
    }
    return CheckDatabase(o.method) && exists(o.method, etCoordOpMethod, "method") &&
           ValidateMethodParameters(o.method, o.parameterValues);
}

// ---------------------------------------------------------------------------------------------
// Copies and usages

std::string CRSManager::ImportFailure(int entityType, int code, const std::string &reason)
{
    // An empty reason leaves out the colon: "unable to import <type> 4326" or "unable to import
    // <type> 4326: <reason>".
    const std::string text = "unable to import " + GetEntityTypeName(entityType) + " " +
                             std::to_string(code);
    return reason.empty() ? text : text + ": " + reason;
}

bool CRSManager::ImportFromReference(EPSG_DB *target, int code, EPSG_DB *source,
                                     const std::string & /*label*/, int entityType,
                                     int &targetCode)
{
    // Copies only when the source is another database. Otherwise targetCode is the given code and
    // the result is false; TakePart never gets here in that case, because it tests the same
    // condition first.
    if (source == nullptr || !source->IsOtherDatabase(target)) {
        targetCode = code;
        return false;
    }
    // The importer appends its log entries to m_log, so the LogMark of the surrounding request
    // drops them again if it rolls back.
    Importer importer(source, target);
    importer.SetLogToAppendTo(&m_log);
    const int copied = importer.Import(code, entityType);
    if (copied != 0)
        targetCode = copied;
    else
        m_lastError = ImportFailure(entityType, code, importer.GetError());
    return copied != 0;
}

bool CRSManager::TakePart(EPSG_DB *target, const EntitySource &source, int entityType, int &code)
{
    // The result is the code under which the target holds the part. It is the given code when the
    // part has no database, is already in the target, or is 0; otherwise it is the code of its
    // copy. The result is false only when a copy fails, with m_lastError set.
    code = source.code;
    if (source.database == nullptr || !source.database->IsOtherDatabase(target) ||
        source.code == 0)
        return true;
    return ImportFromReference(target, source.code, source.database, source.label, entityType,
                               code);
}

bool CRSManager::SaveUsage(EPSG_DB *target, const std::string &objectTable, int objectCode,
                           const EntitySource &extent, const std::string &scopeText)
{
    // A usage ties the record to an extent: without one none is written, and a scope given
    // without one is refused rather than lost.
    if (!CheckUsage(extent, scopeText, "Scope"))
        return false;
    if (extent.code == 0)
        return true;
    // The extent may itself come from another database. It is copied in first, so the usage points
    // at the target's code for it.
    int extentCode = 0;
    if (!TakePart(target, extent, etExtent, extentCode))
        return false;
    auto scope = std::make_unique<Scope>();
    // A new scope row is written for every usage, even when a scope with the same text already
    // exists.
    scope->code = target->ScopeDAO->GetNewCode();
    scope->scope = scopeText;
    Scope *savedScope = target->ScopeDAO->SaveNew(std::move(scope));
    if (savedScope == nullptr) {
        m_lastError = WithDatabaseReason(target, "unable to save scope to database");
        return false;
    }
    auto usage = std::make_unique<Usage>();
    // objectCode must already be the code the record will be saved under; this is why callers take
    // the record's code before calling here.
    usage->code = target->UsageDAO->GetNewCode();
    usage->objectTableName = objectTable;
    usage->objectCode = objectCode;
    usage->extentCode = extentCode;
    usage->scopeCode = savedScope->code;
    if (target->UsageDAO->SaveNew(std::move(usage)) == nullptr) {
        m_lastError = WithDatabaseReason(target, "unable to save usage to database");
        return false;
    }
    return true;
}

int CRSManager::ImportEntity(EPSG_DB *source, EPSG_DB *target, int entityType, int code)
{
    // Unlike TakePart, copies whether or not the databases differ. The result is the code of the
    // copy in the target, or 0 with m_lastError set.
    return Reported<int>([&] { return ImportFailure(entityType, code, std::string()); }, 0, [&] {
        if (source == nullptr || target == nullptr) {
            m_lastError = ImportFailure(entityType, code, std::string());
            return 0;
        }
        // The copies enter the log at the commit, in room made for them before it.
        Importer importer(source, target);
        importer.SetLogToAppendTo(&m_log);
        const int copied = importer.ImportWithHistory(code, entityType, m_log);
        if (copied == 0)
            m_lastError = ImportFailure(entityType, code, importer.GetError());
        return copied;
    });
}

// ---------------------------------------------------------------------------------------------
// New records

std::vector<std::unique_ptr<CoordOpParmVal>>
CRSManager::BuildParameterValues(EPSG_DB *target, const CoordOp &operation,
                                 const ParmOptionsMap &parameters)
{
    // Builds one value row for each parameter of the method as the target holds it, in the
    // method's order. A parameter missing from the map still gets a row, built from default
    // options. A method the target does not hold gives no rows.
    std::vector<std::unique_ptr<CoordOpParmVal>> values;
    CoordOpMethod *method = target->CoordOpMethodDAO->GetByCode(operation.methodCode);
    if (method == nullptr)
        return values;
    for (const CoordOpParm *parm : method->parameters) {
        if (parm == nullptr)
            continue;
        const auto entry = parameters.find(parm->code);
        const ParmOptions given = entry != parameters.end() ? entry->second : ParmOptions();
        auto value = std::make_unique<CoordOpParmVal>();
        value->parameterCode = parm->code;
        value->uomCode = given.uomCode;
        value->uom = target->UOMDAO->GetByCode(given.uomCode);
        // File parameters keep their text as a file name. Numbers are parsed in their unit,
        // falling back to 0 when the text does not parse. When the target has no such unit, the
        // trimmed text is read as a plain number.
        if (parm->IsFileParameter()) {
            value->fileName = given.value;
        } else if (value->uom != nullptr) {
            double parsed = 0.0;
            value->value = value->uom->TryParseValueText(given.value, parsed) ? parsed : 0.0;
        } else {
            value->value = TextToFloat(TrimText(given.value), 0.0);
        }
        values.push_back(std::move(value));
    }
    return values;
}

CoordOp *CRSManager::SaveOperation(EPSG_DB *target, std::unique_ptr<CoordOp> operation,
                                   EPSG_DB *unitSource, const ParmOptionsMap &parameters,
                                   const EntitySource &extent, const std::string &scope,
                                   const std::string &failure)
{
    // A value is read in the unit it was typed in: a unit that the target lacks comes along
    // from the method's database, as the validation read it there.
    for (const auto &[parameter, given] : parameters) {
        int unit = 0;
        if (given.uomCode != 0 && !target->UOMDAO->Exists(given.uomCode) &&
            !TakePart(target, EntitySource(given.uomCode, unitSource), etUOM, unit))
            return nullptr;
    }
    // The values are built only after the missing units have been copied in, so
    // BuildParameterValues finds each unit in the target.
    std::vector<std::unique_ptr<CoordOpParmVal>> values =
        BuildParameterValues(target, *operation, parameters);

    // The code is taken once every part is in place, so no part can have taken it meanwhile.
    operation->code = target->CoordOpDAO->GetNewCode();
    // The usage is written before the operation itself, under the code just taken. If the
    // operation then fails to save, the caller's transaction guard rolls the usage back with it.
    if (!SaveUsage(target, Usage_EPSG_DAO::CoordOpTable, operation->code, extent, scope))
        return nullptr;
    target->CoordOpParmValDAO->HandOverValues(*operation, std::move(values));
    CoordOp *saved = target->CoordOpDAO->SaveNew(std::move(operation));
    // The database's reason is attached to the caller's text, such as "unable to save new
    // Transformation to database: <reason>".
    if (saved == nullptr)
        m_lastError = WithDatabaseReason(target, failure);
    return saved;
}

CoordOp *CRSManager::SaveProjection(EPSG_DB *target, const ProjectionOptions &options)
{
    // Takes the method into the target and confirms the target holds it, then saves a conversion
    // through SaveOperation. It opens no transaction of its own: it runs inside
    // SaveNewProjectionAtOnce's transaction or inside a new projected CRS's.
    int methodCode = 0;
    if (!TakePart(target, options.method, etCoordOpMethod, methodCode))
        return nullptr;
    // TakePart returns true without copying when the method's code is 0 or the method is already
    // local. This lookup catches a code the target does not hold.
    if (target->CoordOpMethodDAO->GetByCode(methodCode) == nullptr) {
        m_lastError = "unable to find method with code " + std::to_string(methodCode);
        return nullptr;
    }
    auto operation = std::make_unique<CoordOp>();
    operation->name = options.name;
    operation->type = otConversion;
    operation->methodCode = methodCode;
    operation->metadata = options.metadata;
    return SaveOperation(target, std::move(operation), options.method.database,
                         options.parameterValues, options.extent,
                         options.scope, "unable to save new Projection to database");
}

CoordOp *CRSManager::SaveNewProjection(EPSG_DB *target, const ProjectionOptions &options)
{
    return Reported<CoordOp *>([] { return std::string("unable to save new Projection to database"); },
                               nullptr,
                               [&] { return SaveNewProjectionAtOnce(target, options); });
}

CoordOp *CRSManager::SaveNewProjectionAtOnce(EPSG_DB *target, const ProjectionOptions &options)
{
    if (target == nullptr || target->IsNotOpen()) {
        m_lastError = "unable to save new Projection to database";
        return nullptr;
    }
    // What set-up would refuse is not stored, from whichever caller.
    if (!CheckDatabase(options.method) || !ValidateMethodParameters(options.method, options.parameterValues))
        return nullptr;
    ForgetEarlierFailures(target);
    // The mark is declared before the guard, so the guard is destroyed first. On an early return
    // the rows are rolled back first and the log entries are dropped after.
    LogMark mark(m_log);
    TransactionGuard guard(*target);
    CoordOp *saved = SaveProjection(target, options);
    if (saved == nullptr)
        return nullptr;
    guard.Commit();
    mark.Keep();
    return saved;
}

bool CRSManager::SaveNewCRS(EPSG_DB *target, CRSOptions &options)
{
    return Reported<bool>([] { return std::string("unable to save new CRS to database"); }, false,
                          [&] { return SaveNewCRSAtOnce(target, options); });
}

bool CRSManager::SaveNewCRSAtOnce(EPSG_DB *target, CRSOptions &options)
{
    // Cleared first, because a kind refused by ValidateCRSOptions sets no message of its own.
    m_lastError.clear();
    // Cleared so that a failed save leaves no pointer from an earlier call.
    options.result = nullptr;
    // Validation comes before the target is checked, so an invalid request reports its own fault
    // even when the database is closed.
    if (!ValidateCRSOptions(options))
        return false;
    if (target == nullptr || target->IsNotOpen()) {
        m_lastError = "unable to save new CRS to database";
        return false;
    }
    ForgetEarlierFailures(target);
    LogMark mark(m_log);
    TransactionGuard guard(*target);

    auto crs = std::make_unique<CoordRefSys>();
    crs->name = options.name;
    crs->kind = options.kind;
    crs->metadata = options.metadata;
    bool ok = true;
    // Each kind takes its parts into the target, copying those held in other databases, and writes
    // the resulting codes straight into the new record's fields.
    switch (options.kind) {
    case crsCompound:
        ok = TakePart(target, options.horizontalCRS, etCoordRefSys, crs->horizontalCRSCode) &&
             TakePart(target, options.verticalCRS, etCoordRefSys, crs->verticalCRSCode);
        break;
    case crsEngineering:
        ok = TakePart(target, options.coordinateSystem, etCoordSys, crs->coordSysCode) &&
             TakePart(target, options.engineeringDatum, etDatum, crs->datumCode);
        break;
    case crsGeographic2D:
    case crsGeographic3D:
        ok = TakePart(target, options.coordinateSystem, etCoordSys, crs->coordSysCode) &&
             TakePart(target, options.geodeticDatum, etDatum, crs->datumCode);
        break;
    case crsProjected:
        ok = TakePart(target, options.coordinateSystem, etCoordSys, crs->coordSysCode) &&
             TakePart(target, options.baseCRS, etCoordRefSys, crs->baseCRSCode);
        // A new projection is saved inside this same transaction, so it is rolled back if the CRS
        // fails later.
        if (ok && options.newProjection) {
            CoordOp *projection = SaveProjection(target, options.projectionOptions);
            ok = projection != nullptr;
            if (ok)
                crs->projectionCode = projection->code;
        } else if (ok) {
            ok = TakePart(target, options.projection, etCoordOp, crs->projectionCode);
        }
        break;
    case crsVertical:
        ok = TakePart(target, options.coordinateSystem, etCoordSys, crs->coordSysCode) &&
             TakePart(target, options.verticalDatum, etDatum, crs->datumCode);
        break;
    // Kinds refused by ValidateCRSOptions land here and save nothing.
    default:
        ok = false;
    }
    if (!ok)
        return false;

    // The code is taken once every part is in place, so no part can have taken it meanwhile.
    crs->code = target->CoordRefSysDAO->GetNewCode();
    if (!SaveUsage(target, Usage_EPSG_DAO::CRSTable, crs->code, options.extent, options.scope))
        return false;
    CoordRefSys *saved = target->CoordRefSysDAO->SaveNew(std::move(crs));
    if (saved == nullptr) {
        m_lastError = WithDatabaseReason(target, "unable to save new CRS to database");
        return false;
    }
    guard.Commit();
    mark.Keep();
    options.result = saved;
    // The listener hears of the CRS only after the commit, with the target's mode and the saved
    // code.
    if (m_listener != nullptr)
        m_listener->OnNewCRS(target->GetMode(), saved->code);
    return true;
}

bool CRSManager::SaveNewTransformation(EPSG_DB *target, TransformationOptions &options)
{
    return Reported<bool>([] { return std::string("unable to save new Transformation to database"); },
                          false,
                          [&] { return SaveNewTransformationAtOnce(target, options); });
}

bool CRSManager::SaveNewTransformationAtOnce(EPSG_DB *target, TransformationOptions &options)
{
    m_lastError.clear();
    options.result = nullptr;
    if (!ValidateTransformationOptions(options))
        return false;
    if (target == nullptr || target->IsNotOpen()) {
        m_lastError = "unable to save new Transformation to database";
        return false;
    }
    ForgetEarlierFailures(target);
    LogMark mark(m_log);
    TransactionGuard guard(*target);

    auto operation = std::make_unique<CoordOp>();
    operation->name = options.name;
    operation->type = options.operationType;
    // The source and target CRS, and the method, are each copied into the target when they come
    // from another database. Their local codes go into the new operation.
    if (!TakePart(target, options.sourceCRS, etCoordRefSys, operation->sourceCRSCode) ||
        !TakePart(target, options.targetCRS, etCoordRefSys, operation->targetCRSCode) ||
        !TakePart(target, options.method, etCoordOpMethod, operation->methodCode))
        return false;
    // A concatenated operation takes each step into the target in the given order and keeps the
    // step records read back from the target. Any other operation needs its method to be present
    // in the target.
    if (operation->IsConcatenated()) {
        for (const EntitySource &step : options.steps) {
            int stepCode = 0;
            if (!TakePart(target, step, etCoordOp, stepCode))
                return false;
            operation->steps.push_back(target->CoordOpDAO->GetByCode(stepCode));
        }
    } else if (target->CoordOpMethodDAO->GetByCode(operation->methodCode) == nullptr) {
        m_lastError = "unable to find method with code " + std::to_string(operation->methodCode);
        return false;
    }
    operation->metadata = options.metadata;
    CoordOp *saved =
        SaveOperation(target, std::move(operation), options.method.database,
                      options.parameterValues, options.extent,
                      options.scope, "unable to save new Transformation to database");
    if (saved == nullptr)
        return false;
    guard.Commit();
    mark.Keep();
    options.result = saved;
    if (m_listener != nullptr)
        m_listener->OnNewTransformation(target->GetMode(), saved->code);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Where used and delete

std::string CRSManager::FormatUsage(const UsageSummary &row)
{
    // Gives "<type name>: 4326 - <name>", one line of a used-by list.
    return GetEntityTypeName(row.entityType) + ": " + std::to_string(row.summary.code) + " - " +
           row.summary.name;
}

void CRSManager::FindColumnUsages(EPSG_DAO *dao, int userType, const std::string &column,
                                  int code, std::vector<UsageSummary> &users)
{
    // Appends to `users` and never clears it, so callers can gather several columns into one list.
    // A missing data-access object adds nothing.
    if (dao == nullptr)
        return;
    std::vector<EntitySummary> rows;
    dao->GetSummaries(rows, FilterFieldByCode(column, code));
    for (const EntitySummary &row : rows)
        users.push_back(UsageSummary{userType, row});
}

void CRSManager::FindConcatenatedUsages(EPSG_DB *db, int code, std::vector<UsageSummary> &users)
{
    std::vector<CoordOp *> concatenated;
    // Scans each operation the filter returns and its steps. The break lists an operation at most
    // once, even when it uses the step more than once.
    db->CoordOpDAO->GetByFilter(concatenated, SimpleFilter(12));
    for (const CoordOp *operation : concatenated) {
        for (const CoordOp *step : operation->steps) {
            if (step != nullptr && step->code == code) {
                UsageSummary row;
                row.entityType = etCoordOp;
                row.summary.code = operation->code;
                row.summary.name = operation->name;
                users.push_back(row);
                break;
            }
        }
    }
}

bool CRSManager::FindUsages(EPSG_DB *db, int entityType, int code,
                            std::vector<UsageSummary> &users)
{
    // `users` is cleared first and then filled per type. The result is true when any user was
    // found. A type with no case finds nothing and so counts as unused.
    users.clear();
    if (db == nullptr || db->IsNotOpen())
        return false;
    // Any of these may be null; FindColumnUsages then adds nothing for that table.
    EPSG_DAO *operations = db->CoordOpDAO.get();
    EPSG_DAO *crss = db->CoordRefSysDAO.get();
    EPSG_DAO *datums = db->DatumDAO.get();
    switch (entityType) {
    case etArea:
        FindColumnUsages(operations, etCoordOp, "area_of_use_code", code, users);
        FindColumnUsages(crss, etCoordRefSys, "area_of_use_code", code, users);
        FindColumnUsages(datums, etDatum, "area_of_use_code", code, users);
        break;
    case etCoordOp:
        FindColumnUsages(crss, etCoordRefSys, "projection_conv_code", code, users);
        FindConcatenatedUsages(db, code, users);
        break;
    case etCoordRefSys:
        FindColumnUsages(crss, etCoordRefSys, "base_crs_code", code, users);
        FindColumnUsages(crss, etCoordRefSys, "cmpd_horizcrs_code", code, users);
        FindColumnUsages(crss, etCoordRefSys, "cmpd_vertcrs_code", code, users);
        break;
    case etDatum:
        FindColumnUsages(crss, etCoordRefSys, "datum_code", code, users);
        // In databases not of DataModelV9, each ensemble holding the datum is listed as a user,
        // found by its own code.
        if (db->GetDataModel() != EPSG_DB::DataModelV9 && db->DatumEnsembleMemberDAO)
            for (int ensemble : db->DatumEnsembleMemberDAO->GetEnsemblesOfMember(code))
                FindColumnUsages(datums, etDatum, "datum_code", ensemble, users);
        break;
    case etEllipsoid:
        FindColumnUsages(datums, etDatum, "ellipsoid_code", code, users);
        break;
    case etExtent: {
        // Extents are tied to records only through usage rows. The DataModelV9 layout has none, so
        // there an extent has no users. Each usage names its record by table and code.
        if (db->GetDataModel() == EPSG_DB::DataModelV9 || !db->UsageDAO)
            break;
        std::vector<Usage *> usages;
        db->UsageDAO->GetByFilter(usages, FilterFieldByCode("extent_code", code));
        for (const Usage *usage : usages) {
            if (usage->objectTableName == Usage_EPSG_DAO::CoordOpTable)
                FindColumnUsages(operations, etCoordOp, "coord_op_code", usage->objectCode, users);
            else if (usage->objectTableName == Usage_EPSG_DAO::CRSTable)
                FindColumnUsages(crss, etCoordRefSys, "coord_ref_sys_code", usage->objectCode,
                                 users);
            else if (usage->objectTableName == Usage_EPSG_DAO::DatumTable)
                FindColumnUsages(datums, etDatum, "datum_code", usage->objectCode, users);
        }
        break;
    }
    case etPrimeMeridian:
        FindColumnUsages(datums, etDatum, "prime_meridian_code", code, users);
        break;
    default:
        break;
    }
    return !users.empty();
}

std::string CRSManager::UsedByText(const std::string &subject,
                                   const std::vector<UsageSummary> &users)
{
    // Each user takes its own line, followed by a blank line.
    std::string text = subject + " cannot be deleted because it is still used by the following:\n\n";
    for (const UsageSummary &user : users)
        text += FormatUsage(user) + "\n\n";
    return text;
}

namespace {

// The typed delete of a record of one of the types that the manager deletes.
bool DeleteRow(EPSG_DB &db, int entityType, int code)
{
    switch (entityType) {
    // Only the area table's data-access object is checked for null before use. Types this manager
    // does not delete give false.
    case etArea: return db.AreaDAO && db.AreaDAO->DeleteByCode(code);
    case etCoordOp: return db.CoordOpDAO->DeleteByCode(code);
    case etCoordRefSys: return db.CoordRefSysDAO->DeleteByCode(code);
    case etDatum: return db.DatumDAO->DeleteByCode(code);
    case etEllipsoid: return db.EllipsoidDAO->DeleteByCode(code);
    case etExtent: return db.ExtentDAO->DeleteByCode(code);
    case etPrimeMeridian: return db.PrimeMeridianDAO->DeleteByCode(code);
    default: return false;
    }
}

bool HasUsages(const EPSG_DB &db, int entityType)
{
    // Usage rows exist only for operations, CRSs and datums, and only in databases not of
    // DataModelV9 that have a usage data-access object.
    return (entityType == etCoordRefSys || entityType == etDatum || entityType == etCoordOp) &&
           db.UsageDAO && db.GetDataModel() != EPSG_DB::DataModelV9;
}

// A CRS or datum takes its usage rows along (an operation's data-access object does that).
bool DeleteUsagesOf(EPSG_DB &db, int entityType, int code)
{
    if (entityType == etCoordOp || !HasUsages(db, entityType))
        return true;
    // Stops at the first usage row that cannot be deleted. The rows already deleted are left for
    // the caller's transaction guard to roll back.
    for (int usage : db.UsageDAO->GetUsageCodesOfObject(TableOfType(entityType), code))
        if (!db.UsageDAO->DeleteByCode(usage))
            return false;
    return true;
}

// The scope rows that the usages of a record point at, each once.
std::vector<int> ScopesOf(EPSG_DB &db, int entityType, int code)
{
    std::vector<int> scopes;
    if (!HasUsages(db, entityType))
        return scopes;
    // Usages with no scope (code 0) and usage rows that cannot be read are skipped.
    for (int usage : db.UsageDAO->GetUsageCodesOfObject(TableOfType(entityType), code))
        if (const Usage *row = db.UsageDAO->GetByCode(usage))
            if (row->scopeCode != 0 &&
                std::find(scopes.begin(), scopes.end(), row->scopeCode) == scopes.end())
                scopes.push_back(row->scopeCode);
    return scopes;
}

bool IsDeletableType(int entityType)
{
    switch (entityType) {
    case etArea:
    case etCoordOp:
    case etCoordRefSys:
    case etDatum:
    case etEllipsoid:
    case etExtent:
    case etPrimeMeridian: return true;
    default: return false;
    }
}

bool Names(const UsageSummary &row, int entityType, int code)
{
    // A record is identified by its type and code together; the same code under another type is a
    // different record.
    return row.entityType == entityType && row.summary.code == code;
}

template <typename Rows>
bool Holds(const Rows &rows, int entityType, int code)
{
    // Works on lists of UsageSummary and of DeletePlanEntry; a plan entry is compared through its
    // record.
    return std::any_of(rows.begin(), rows.end(), [&](const auto &row) {
        if constexpr (std::is_same_v<std::decay_t<decltype(row)>, DeletePlanEntry>)
            return Names(row.record, entityType, code);
        else
            return Names(row, entityType, code);
    });
}

// The records a plan deletes (when its dependents go too).
std::vector<UsageSummary> RecordsOf(const DeletePlan &plan, bool withDependents)
{
    std::vector<UsageSummary> rows;
    // The order is operations, chosen records, then dependents. The break leaves out the
    // dependents unless withDependents is set.
    for (const auto *list : {&plan.operations, &plan.records, &plan.dependents}) {
        if (list == &plan.dependents && !withDependents)
            break;
        for (const DeletePlanEntry &entry : *list)
            rows.push_back(entry.record);
    }
    return rows;
}

// The record's summary row; false when the database does not hold it.
bool ReadSummary(EPSG_DB &db, int entityType, int code, UsageSummary &row)
{
    EPSG_DAO *dao = db.GetDAO(entityType);
    if (dao == nullptr)
        return false;
    std::vector<EntitySummary> rows;
    // Filters on the data-access object's own code column, so every deletable type is read the
    // same way.
    dao->GetSummaries(rows, FilterFieldByCode(dao->GetCodeColumn(), code));
    if (rows.empty())
        return false;
    row.entityType = entityType;
    row.summary = rows.front();
    return true;
}

std::vector<int> UsageCodesOf(EPSG_DB &db, int entityType, int code)
{
    if (!HasUsages(db, entityType))
        return {};
    return db.UsageDAO->GetUsageCodesOfObject(TableOfType(entityType), code);
}

DeletePlanEntry EntryOf(EPSG_DB &db, const UsageSummary &row)
{
    // Counts what goes with a record: its usage rows and, for an operation, its non-null parameter
    // values. Scopes are counted later by NameScopes, once the plan's lists are final.
    DeletePlanEntry entry;
    entry.record = row;
    entry.usages = static_cast<int>(UsageCodesOf(db, row.entityType, row.summary.code).size());
    if (row.entityType == etCoordOp)
        if (const CoordOp *operation = db.CoordOpDAO->GetByCode(row.summary.code))
            entry.parameterValues = static_cast<int>(std::count_if(
                operation->parameterValues.begin(), operation->parameterValues.end(),
                [](const CoordOpParmVal *value) { return value != nullptr; }));
    return entry;
}

// The records that a record refers to and that could be used by it alone.
std::vector<std::pair<int, int>> PartsOf(EPSG_DB &db, int entityType, int code)
{
    std::vector<std::pair<int, int>> parts;
    const auto add = [&parts](int type, int partCode) {
        if (partCode != 0)
            parts.emplace_back(type, partCode);
    };
    switch (entityType) {
    case etCoordRefSys:
        if (const CoordRefSys *crs = db.CoordRefSysDAO->GetByCode(code)) {
            add(etCoordRefSys, crs->baseCRSCode);
            add(etCoordOp, crs->projectionCode);
            add(etDatum, crs->datumCode);
            add(etCoordRefSys, crs->horizontalCRSCode);
            add(etCoordRefSys, crs->verticalCRSCode);
        }
        break;
    case etDatum:
        if (const Datum *datum = db.DatumDAO->GetByCode(code)) {
            add(etEllipsoid, datum->ellipsoidCode);
            add(etPrimeMeridian, datum->primeMeridianCode);
        }
        if (db.GetDataModel() != EPSG_DB::DataModelV9 && db.DatumEnsembleMemberDAO)
            for (const DatumEnsembleMember *member :
                 db.DatumEnsembleMemberDAO->GetMembersOfEnsemble(code))
                if (member != nullptr)
                    add(etDatum, member->datumCode);
        break;
    case etCoordOp:
        // A transformation (or chain) that is a step is a record of its own, which conversions
        // as steps are not.
        if (const CoordOp *operation = db.CoordOpDAO->GetByCode(code))
            for (const CoordOp *step : operation->steps)
                if (step != nullptr && step->IsConversion())
                    add(etCoordOp, step->code);
        break;
    default: break;
    }
    // The extents of the record's usages count as parts, so an extent that nothing else uses can
    // go with the record.
    for (int usage : UsageCodesOf(db, entityType, code))
        if (const Usage *row = db.UsageDAO->GetByCode(usage))
            add(etExtent, row->extentCode);
    return parts;
}

// The entity type whose records a usage row's object table holds.
int TypeOfTable(const std::string &table)
{
    // A table no type uses gives 0.
    for (int type : {etCoordOp, etCoordRefSys, etDatum})
        if (TableOfType(type) == table)
            return type;
    return 0;
}

// Names each scope that goes with the plan's usages at the first entry that uses it: a scope
// whose every usage belongs to the chosen records and their operations goes with them; one that
// the dependents' usages share as well goes with the dependents (when they are deleted too).
void NameScopes(EPSG_DB &db, DeletePlan &plan)
{
    if (!db.UsageDAO || !db.ScopeDAO || db.GetDataModel() == EPSG_DB::DataModelV9)
        return;
    std::vector<int> named;
    const auto going = [&plan](int type, int code, bool withDependents) {
        return Holds(plan.records, type, code) || Holds(plan.operations, type, code) ||
               (withDependents && Holds(plan.dependents, type, code));
    };
    // Two rounds. First the chosen records and operations are examined with only the chosen
    // records and operations counted as going. Then the dependents are examined with the
    // dependents counted as well. A scope is therefore charged to the chosen records whenever
    // their deletion alone frees it.
    for (const bool withDependents : {false, true})
        for (auto *list : {&plan.records, &plan.operations, &plan.dependents}) {
            if ((list == &plan.dependents) != withDependents)
                continue;
            for (DeletePlanEntry &entry : *list)
                for (int scope :
                     ScopesOf(db, entry.record.entityType, entry.record.summary.code)) {
                    // A scope already charged is not counted again. A scope with a usage outside
                    // the records counted as going is not counted at all.
                    if (std::find(named.begin(), named.end(), scope) != named.end())
                        continue;
                    std::vector<Usage *> usages;
                    db.UsageDAO->GetByFilter(usages, FilterFieldByCode("scope_code", scope));
                    if (std::all_of(usages.begin(), usages.end(), [&](const Usage *usage) {
                            return going(TypeOfTable(usage->objectTableName), usage->objectCode,
                                         withDependents);
                        })) {
                        ++entry.scopes;
                        named.push_back(scope);
                    }
                }
        }
}

} // namespace

std::vector<UsageSummary> DeletePlan::NamedUsers() const
{
    // The users outside the plan, followed by the CRS's operations; the refusal text names both.
    std::vector<UsageSummary> named = users;
    for (const DeletePlanEntry &operation : operations)
        named.push_back(operation.record);
    return named;
}

void CRSManager::FindAllUsers(EPSG_DB *db, int entityType, int code,
                              std::vector<UsageSummary> &users)
{
    // For a CRS, the operations the operation data-access object lists for it count as users too,
    // besides records that point at it through a column. Operations already listed are not added
    // again.
    FindUsages(db, entityType, code, users);
    if (entityType != etCoordRefSys)
        return;
    std::vector<EntitySummary> operations;
    db->CoordOpDAO->GetOperationSummariesOfCRS(code, operations, true);
    for (const EntitySummary &operation : operations)
        if (!Holds(users, etCoordOp, operation.code))
            users.push_back(UsageSummary{etCoordOp, operation});
}

DeletePlan CRSManager::PlanDelete(EPSG_DB *db, int entityType, const std::vector<int> &codes)
{
    // Never lets an exception out. A plan that cannot be made is returned as a failed plan, whose
    // error names the delete and the reason.
    try {
        return PlanDeleteAtOnce(db, entityType, codes);
    } catch (const std::exception &e) {
        // A plan that could not be made refuses the delete and says why.
        DeletePlan refused;
        refused.entityType = entityType;
        refused.failed = true;
        SetFailureText(refused.error, [&] {
            return CannotDeleteText(entityType, codes) + ": " + DB::DescribeFailure(e);
        });
        return refused;
    }
}

DeletePlan CRSManager::PlanDeleteAtOnce(EPSG_DB *db, int entityType, const std::vector<int> &codes)
{
    // Builds the plan in four steps: the chosen records, then a CRS's operations, then the users
    // outside the plan that keep it, then the dependents that only planned records use. An unknown
    // code fails the whole plan. Nothing is written, so ExecuteDeleteAtOnce can run the same call
    // again to confirm the plan.
    DeletePlan plan;
    plan.entityType = entityType;
    plan.codes = codes;
    // Areas exist only in databases of the old model, which have no extents.
    const bool noSuchTable = entityType == etArea && db != nullptr &&
                             db->GetDataModel() != EPSG_DB::DataModelV9;
    if (db == nullptr || db->IsNotOpen() || !IsDeletableType(entityType) || noSuchTable ||
        db->GetDAO(entityType) == nullptr) {
        plan.failed = true;
        plan.error = CannotDeleteText(entityType, codes);
        return plan;
    }
    for (int code : codes) {
        UsageSummary row;
        if (!ReadSummary(*db, entityType, code, row)) {
            plan.failed = true;
            plan.error = CannotDeleteText(entityType, {code});
            return plan;
        }
        // A code given twice is planned once.
        if (!Holds(plan.records, entityType, code))
            plan.records.push_back(EntryOf(*db, row));
    }
    // A CRS's operations go with it; concatenated ones first, as they use the others.
    if (entityType == etCoordRefSys) {
        for (int code : codes) {
            std::vector<EntitySummary> operations;
            db->CoordOpDAO->GetOperationSummariesOfCRS(code, operations, true);
            for (const EntitySummary &operation : operations)
                if (!Holds(plan.operations, etCoordOp, operation.code))
                    plan.operations.push_back(EntryOf(*db, UsageSummary{etCoordOp, operation}));
        }
        // stable_partition keeps the order within each group; operations [A, chain B, C] become
        // [B, A, C].
        std::stable_partition(plan.operations.begin(), plan.operations.end(),
                              [db](const DeletePlanEntry &entry) {
                                  const CoordOp *op = db->CoordOpDAO->GetByCode(entry.record.summary.code);
                                  return op != nullptr && op->IsConcatenated();
                              });
    }
    // Reads the plan as it grows, so dependents added in one pass count as going for the parts
    // examined after them.
    const auto inPlan = [&plan](int type, int code) {
        return Holds(plan.records, type, code) || Holds(plan.operations, type, code) ||
               Holds(plan.dependents, type, code);
    };
    // Users outside the plan keep its records.
    std::vector<UsageSummary> users;
    for (const auto *list : {&plan.records, &plan.operations})
        for (const DeletePlanEntry &entry : *list) {
            // FindUsages clears `users` on each call, so the list holds only the current entry's
            // users.
            FindUsages(db, entry.record.entityType, entry.record.summary.code, users);
            for (const UsageSummary &user : users)
                if (!inPlan(user.entityType, user.summary.code) &&
                    !Holds(plan.users, user.entityType, user.summary.code))
                    plan.users.push_back(user);
        }
    // The dependents: parts whose every user goes. A part is listed only once all its users are,
    // so the list runs from users to what they use. Repeated until no part is added.
    for (bool added = true; added;) {
        added = false;
        std::vector<UsageSummary> going;
        for (const auto *list : {&plan.records, &plan.operations, &plan.dependents})
            for (const DeletePlanEntry &entry : *list)
                going.push_back(entry.record);
        // `going` is taken before the pass begins. Dependents added during the pass have their own
        // parts examined in the next pass.
        for (const UsageSummary &item : going) {
            for (const auto &[type, code] : PartsOf(*db, item.entityType, item.summary.code)) {
                if (inPlan(type, code) || !db->GetDAO(type)->Exists(code))
                    continue;
                FindAllUsers(db, type, code, users);
                // all_of is true for an empty list, so a part that nothing uses also becomes a
                // dependent. For example, a datum used only by the CRS being deleted is added in
                // the first pass, and its ellipsoid is examined in the next.
                const bool onlyGoing = std::all_of(users.begin(), users.end(), [&](const UsageSummary &user) {
                    return inPlan(user.entityType, user.summary.code);
                });
                UsageSummary row;
                if (!onlyGoing || !ReadSummary(*db, type, code, row))
                    continue;
                plan.dependents.push_back(EntryOf(*db, row));
                added = true;
            }
        }
    }
    // Scopes are named only now, because which records go decides which scopes go.
    NameScopes(*db, plan);
    return plan;
}

std::string CRSManager::FormatPlanEntry(const DeletePlanEntry &entry)
{
    // Two values, one usage and no scopes give "<row> (with 2 parameter values, 1 usage)"; with
    // nothing to count, only the row remains.
    std::string text = FormatUsage(entry.record);
    std::string rows;
    if (entry.parameterValues > 0)
        rows = std::to_string(entry.parameterValues) +
               (entry.parameterValues == 1 ? " parameter value" : " parameter values");
    if (entry.usages > 0)
        rows += (rows.empty() ? "" : ", ") + std::to_string(entry.usages) +
                (entry.usages == 1 ? " usage" : " usages");
    if (entry.scopes > 0)
        rows += (rows.empty() ? "" : ", ") + std::to_string(entry.scopes) +
                (entry.scopes == 1 ? " scope" : " scopes");
    return rows.empty() ? text : text + " (with " + rows + ")";
}

std::string CRSManager::GoesWithText(const DeletePlan &plan)
{
    std::string text;
    // A chosen record is listed only when it has usages or parameter values. Operations are always
    // listed, since each is a record of its own.
    for (const DeletePlanEntry &record : plan.records)
        if (record.usages > 0 || record.parameterValues > 0)
            text += "\n    " + FormatPlanEntry(record);
    for (const DeletePlanEntry &operation : plan.operations)
        text += "\n    " + FormatPlanEntry(operation);
    return text.empty() ? text : "\n\nThese go with it:" + text;
}

std::string CRSManager::DependentsQuestion(const DeletePlan &plan)
{
    // No dependents means no question, and the caller deletes without asking.
    if (plan.dependents.empty())
        return std::string();
    std::string text =
        "The following items are used only by this " + GetEntityTypeName(plan.entityType) + ":\n\n";
    for (const DeletePlanEntry &dependent : plan.dependents)
        text += FormatPlanEntry(dependent) + "\n";
    return text + "\nDo you wish to delete these as well?";
}

bool CRSManager::DeleteInOrder(EPSG_DB *db, const std::vector<UsageSummary> &entries)
{
    // Users before what they use: each pass deletes what nothing left uses any more.
    std::vector<UsageSummary> left = entries;
    std::vector<UsageSummary> users;
    while (!left.empty()) {
        std::vector<UsageSummary> later;
        for (const UsageSummary &entry : left) {
            const int type = entry.entityType;
            const int code = entry.summary.code;
            // A record that anything still uses waits for a later pass, including uses by records
            // further down this list.
            FindAllUsers(db, type, code, users);
            if (!users.empty()) {
                later.push_back(entry);
                continue;
            }
            // The scopes are read before the usages are deleted, because afterwards no usage leads
            // to them. The three deletes stop at the first failure.
            const std::vector<int> scopes = ScopesOf(*db, type, code);
            if (!DeleteUsagesOf(*db, type, code) || !DeleteRow(*db, type, code) ||
                !DeleteUnusedScopes(*db, scopes)) {
                m_lastError = WithDatabaseReason(db, CannotDeleteText(type, {code}));
                return false;
            }
            // Only CRSs and operations are logged. The entry goes to m_log, which LogMark trims
            // again if the transaction does not commit.
            if (type == etCoordRefSys || type == etCoordOp) {
                CRSManagerLogEntry logged;
                logged.targetMode = db->GetMode();
                logged.targetCode = code;
                logged.entityType = type;
                logged.action = CRSManagerLogEntry::Deleted;
                m_log.push_back(logged);
            }
        }
        // A pass that deletes nothing means every remaining record is still used. For example,
        // with left = [datum D] used by a CRS that is not in the list, later = [D], the sizes
        // match, and the message names D's users.
        if (later.size() == left.size()) {
            const UsageSummary &kept = later.front();
            FindAllUsers(db, kept.entityType, kept.summary.code, users);
            m_lastError = UsedByText(GetEntityTypeName(kept.entityType) + " code " +
                                         std::to_string(kept.summary.code),
                                     users);
            return false;
        }
        left = std::move(later);
    }
    return true;
}

bool CRSManager::ExecuteDelete(EPSG_DB *db, const DeletePlan &plan, bool withDependents)
{
    return Reported<bool>([&] { return "unable to delete " + DeleteSubject(plan.entityType, plan.codes); },
                          false,
                          [&] { return ExecuteDeleteAtOnce(db, plan, withDependents); });
}

bool CRSManager::ExecuteDeleteAtOnce(EPSG_DB *db, const DeletePlan &plan, bool withDependents)
{
    const std::string subject = DeleteSubject(plan.entityType, plan.codes);
    // The plan as the database gives it now: a change since the question deletes nothing.
    const DeletePlan now = PlanDelete(db, plan.entityType, plan.codes);
    if (now.failed) {
        m_lastError = now.error;
        return false;
    }
    if (now.Refused()) {
        m_lastError = UsedByText(subject, now.NamedUsers());
        return false;
    }
    // Compares the two sets of records by type and code after sorting, so differences of order do
    // not matter; names and counts are not compared.
    const auto keys = [](std::vector<UsageSummary> rows) {
        std::vector<std::pair<int, int>> sorted;
        for (const UsageSummary &row : rows)
            sorted.emplace_back(row.entityType, row.summary.code);
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    };
    // Without dependents, both sides leave them out, so new dependents alone do not stop a plain
    // delete.
    if (keys(RecordsOf(now, withDependents)) != keys(RecordsOf(plan, withDependents))) {
        m_lastError = "The records to delete with " + subject +
                      " changed since the question was asked; nothing was deleted";
        return false;
    }
    ForgetEarlierFailures(db);
    LogMark mark(m_log);
    TransactionGuard guard(*db);
    if (!DeleteInOrder(db, RecordsOf(now, withDependents)))
        return false; // the guard rolls every deletion back
    guard.Commit();
    mark.Keep();
    return true;
}

bool CRSManager::DeleteEntity(EPSG_DB *db, int entityType, int code)
{
    // Deletes without dependents. The plan is made here, and made again inside ExecuteDelete
    // before anything is deleted.
    const DeletePlan plan = PlanDelete(db, entityType, {code});
    if (plan.failed) {
        m_lastError = plan.error;
        return false;
    }
    if (plan.Refused()) {
        m_lastError = UsedByText(GetEntityTypeName(entityType) + " code " + std::to_string(code),
                                 plan.NamedUsers());
        return false;
    }
    return ExecuteDelete(db, plan, false);
}

void CRSManager::CollectExclusiveDependents(EPSG_DB *db, int entityType, int code,
                                            std::vector<UsageSummary> &dependents)
{
    // A failed plan has no dependents, so it adds nothing. Records already in `dependents` are not
    // added twice.
    const DeletePlan plan = PlanDelete(db, entityType, {code});
    for (const DeletePlanEntry &dependent : plan.dependents)
        if (!Holds(dependents, dependent.record.entityType, dependent.record.summary.code))
            dependents.push_back(dependent.record);
}

bool CRSManager::DeleteDependents(EPSG_DB *db, const std::vector<UsageSummary> &dependents)
{
    // Deletes the given list without planning again. DeleteInOrder refuses the request when an
    // entry is still used by something outside the list.
    if (db == nullptr || db->IsNotOpen())
        return false;
    ForgetEarlierFailures(db);
    LogMark mark(m_log);
    TransactionGuard guard(*db);
    if (!DeleteInOrder(db, dependents))
        return false;
    guard.Commit();
    mark.Keep();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Geodetic parameter files

namespace {

// The reader's reason names the line that is not a value.
std::string GeoFileReadError(const std::string &path, const Domain::GeoFileReader &reader)
{
    return "unable to read geo file " + path + ": " + reader.GetError();
}

} // namespace

bool CRSManager::ReadGeoFileNames(const std::string &path, std::string &geographicCRSName,
                                  std::string &projectedCRSName, std::string &transformationName,
                                  std::string &ellipsoidName, std::string *error)
{
    // The names are cleared first, so they are empty when the file cannot be read.
    geographicCRSName.clear();
    projectedCRSName.clear();
    transformationName.clear();
    ellipsoidName.clear();
    Domain::datum_struct datum;
    Domain::projection_struct projection;
    Domain::GeoFileReader reader;
    if (!reader.Read(path, datum, projection)) {
        if (error != nullptr)
            *error = GeoFileReadError(path, reader);
        return false;
    }
    geographicCRSName = datum.GetName();
    projectedCRSName = projection.GetName();
    ellipsoidName = datum.GetEllipsoidName();
    // A transformation name is given only for a named datum other than WGS 84. Its wording follows
    // the datum's direction: "ED50" with direction 0 gives "From ED50 to WGS 84", any other
    // direction "From WGS 84 to ED50".
    if (!geographicCRSName.empty() && !datum.IsWGS84())
        transformationName = datum.direction == 0 ? "From " + geographicCRSName + " to WGS 84"
                                                  : "From WGS 84 to " + geographicCRSName;
    return true;
}

namespace {

// Known CRSs of a geodetic parameter file come from the reference database where it holds them.
class ReferenceCRSSource : public Domain::KnownCRSSource {
public:
    explicit ReferenceCRSSource(EPSG_DB *reference) : m_reference(reference) {}
    bool Holds(int crsCode) override { return m_reference->CoordRefSysDAO->Exists(crsCode); }
    int CopyInto(EPSG_DB *target, int crsCode, std::string &error) override
    {
        // Unlike ImportFromReference, this importer is given no log to append to.
        Importer importer(m_reference, target);
        const int copied = importer.Import(crsCode, etCoordRefSys);
        if (copied == 0)
            error = importer.GetError();
        return copied;
    }

private:
    EPSG_DB *m_reference; // not owned
};

} // namespace

bool CRSManager::ImportGeoFile(EPSG_DB *db, const std::string &path,
                               const std::string &geographicCRSName,
                               const std::string &projectedCRSName,
                               const std::string &transformationName,
                               const std::string &ellipsoidName, EPSG_DB *reference)
{
    return Reported<bool>([&] { return "unable to import geo file " + path; }, false, [&] {
        return ImportGeoFileAtOnce(db, path, geographicCRSName, projectedCRSName,
                                   transformationName, ellipsoidName, reference);
    });
}

bool CRSManager::ImportGeoFileAtOnce(EPSG_DB *db, const std::string &path,
                                     const std::string &geographicCRSName,
                                     const std::string &projectedCRSName,
                                     const std::string &transformationName,
                                     const std::string &ellipsoidName, EPSG_DB *reference)
{
    Domain::datum_struct datum;
    Domain::projection_struct projection;
    Domain::GeoFileReader reader;
    // The file is read before the database is checked, so a read error is reported first. No
    // transaction or LogMark is opened here.
    if (!reader.Read(path, datum, projection)) {
        m_lastError = GeoFileReadError(path, reader);
        return false;
    }
    if (db == nullptr || db->IsNotOpen()) {
        m_lastError = "no database to import the geo file into";
        return false;
    }
    Domain::UkooaToEPSGMapper mapper(db);
    ReferenceCRSSource source(reference);
    // The mapper gets the reference as a source of known CRSs only when the reference is open and
    // is not the target itself; otherwise it works with the target alone.
    if (reference != nullptr && reference != db && !reference->IsNotOpen())
        mapper.SetKnownCRSSource(&source);
    mapper.SetNames(geographicCRSName, projectedCRSName, transformationName, ellipsoidName);
    if (!mapper.MapGeoDefinition(datum, projection, false)) {
        m_lastError = mapper.GetLastError();
        return false;
    }
    return true;
}

} // namespace Domain::EPSG
