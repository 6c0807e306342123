/*
 * Compares the user database's CRSs and coordinate operations, and the entities they reference,
 * with the records under the same codes in the reference database. It collects readable mismatch
 * lines into a report and stamps each checked entity with an integrity status. CheckAll walks
 * every user CRS and operation. CheckCRS reaches a CRS's datum, ellipsoid, prime meridian, units,
 * extent, coordinate system and axes through Examine. CheckEntity dispatches by entity type to
 * CheckTyped, which runs a type-specific Compare function, or a completeness check for non-EPSG
 * codes. Every check does nothing unless both databases are open, and the checker observes the
 * user database and each entity it checks until closing or destruction.
 */
#include "Domain/EPSG/Management/EPSG_IntegrityChecker.h"

#include <cmath>
#include <cstdio>

#include "Domain/EPSG/Database/Tables/CoordAxisName_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordAxis_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordOpMethod_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordOp_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordSys_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Datum_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Ellipsoid_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Extent_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/PrimeMeridian_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/UOM_EPSG_DAO.h"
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
#include "Domain/EPSG/Entities/Ellipsoid.h"
#include "Domain/EPSG/Entities/Extent.h"
#include "Domain/EPSG/Entities/PrimeMeridian.h"
#include "Domain/EPSG/Entities/UOM.h"
#include "Domain/EPSG/Management/Importer.h"

namespace Domain::EPSG {

namespace {

// Formats with up to 15 significant digits and no trailing zeros, so 298.257223563 prints in full
// and 6378137 prints as "6378137" in mismatch messages.
std::string NumberText(double value)
{
    char buffer[64];
    // A %.15g double needs at most a couple of dozen characters, so the 64-byte buffer is not
    // filled.
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return buffer;
}

bool StartsWith(const std::string &text, const char *prefix)
{
    // rfind starting at position 0 can only match at the start, so this is a prefix test; "World
    // Geodetic System 1984 (G730)" starts with "World Geodetic System 1984".
    return text.rfind(prefix, 0) == 0;
}

// Datums whose names stand for a family of realisations: names, types and epochs differ by
// release and are not compared.
bool IsFamilyName(const std::string &a, const std::string &b)
{
    // Both names must start with the same family. "World Geodetic System 1984" against "World
    // Geodetic System 1984 (G1150)" gives true, while one family name against the other, or
    // against any other name, gives false, and the names are then compared.
    for (const char *family :
         {"European Terrestrial Reference System 1989", "World Geodetic System 1984"})
        if (StartsWith(a, family) && StartsWith(b, family))
            return true;
    return false;
}

// The user database's entity of a type and code, as its cache holds it (read when missing).
Entity *LoadEntity(EPSG_DB &db, int entityType, int code)
{
    // Types outside this list give nullptr, which ReloadEntity then returns.
    switch (entityType) {
    case etCoordAxis: return db.CoordAxisDAO->GetByCode(code);
    case etCoordAxisName: return db.CoordAxisNameDAO->GetByCode(code);
    case etCoordOp: return db.CoordOpDAO->GetByCode(code);
    case etCoordOpMethod: return db.CoordOpMethodDAO->GetByCode(code);
    case etCoordRefSys: return db.CoordRefSysDAO->GetByCode(code);
    case etCoordSys: return db.CoordSysDAO->GetByCode(code);
    case etDatum: return db.DatumDAO->GetByCode(code);
    case etEllipsoid: return db.EllipsoidDAO->GetByCode(code);
    case etExtent: return db.ExtentDAO->GetByCode(code);
    case etPrimeMeridian: return db.PrimeMeridianDAO->GetByCode(code);
    case etUOM: return db.UOMDAO->GetByCode(code);
    default: return nullptr;
    }
}

} // namespace

EPSG_IntegrityChecker::EPSG_IntegrityChecker(EPSG_DB *referenceDB, EPSG_DB *userDB)
    : m_referenceDB(referenceDB), m_userDB(userDB)
{
    // The registration is recorded in m_watching so the destructor removes only an observer that
    // was actually added.
    if (m_userDB != nullptr) {
        m_userDB->AddObserver(this);
        m_watching = true;
    }
}

EPSG_IntegrityChecker::~EPSG_IntegrityChecker()
{
    // Only entities still pointing at this checker are unhooked; an entity that has taken another
    // observer since it was checked is left alone.
    for (Entity *entity : m_observed)
        if (entity->GetObserver() == this)
            entity->SetObserver(nullptr);
    if (m_watching)
        m_userDB->RemoveObserver(this);
}

void EPSG_IntegrityChecker::DatabaseClosed()
{
    // The entities go with the database, which forgets its observers too; a closed database is
    // not examined again.
    m_observed.clear();
    // Clearing the flag keeps the destructor from calling RemoveObserver on a database that is
    // gone.
    m_watching = false;
    // With the user database null, BothDatabasesOpen fails, and ReloadEntity hands its argument
    // back unchanged.
    m_userDB = nullptr;
}

bool EPSG_IntegrityChecker::BothDatabasesOpen() const
{
    // The null tests come first so IsNotOpen is never called through a null pointer; every check
    // entry point starts with this test.
    return m_referenceDB != nullptr && m_userDB != nullptr && !m_referenceDB->IsNotOpen() &&
           !m_userDB->IsNotOpen();
}

void EPSG_IntegrityChecker::CheckAll()
{
    if (!BothDatabasesOpen())
        return;
    // The report is cleared only after the open test, so a closed database leaves the previous
    // report in place.
    ClearResults();
    std::vector<EntitySummary> summaries;
    // Summaries supply only codes; each entity is then fetched with GetByCode, so statuses and
    // observers land on the objects the user database hands out.
    m_userDB->CoordRefSysDAO->GetSummaries(summaries);
    for (const EntitySummary &summary : summaries)
        CheckCRS(m_userDB->CoordRefSysDAO->GetByCode(summary.code));
    // The vector is reused for operations, so it is emptied first and no CRS code is looked up as
    // an operation.
    summaries.clear();
    m_userDB->CoordOpDAO->GetSummaries(summaries);
    for (const EntitySummary &summary : summaries)
        CheckTransformation(m_userDB->CoordOpDAO->GetByCode(summary.code));
}

// Walks the CRS's graph depth first, and each entity is checked on its own. A unit shared by the
// prime meridian and the axes, for example, is checked and its messages listed once per place it
// appears. Base, projection and compound component CRSs are not walked here; CompareCoordRefSys
// compares them only by code and name.
void EPSG_IntegrityChecker::Examine(CoordRefSys *crs, std::vector<std::string> &lines)
{
    CheckEntity(crs, lines);
    if (Datum *datum = crs->datum) {
        CheckEntity(datum, lines);
        if (Ellipsoid *ellipsoid = datum->ellipsoid) {
            CheckEntity(ellipsoid, lines);
            if (UOM *unit = ellipsoid->uom) {
                CheckEntity(unit, lines);
                // The unit it converts to is checked as well; CheckEntity returns at once when
                // GetTargetUOM gives null.
                CheckEntity(unit->GetTargetUOM(), lines);
            }
        }
        if (PrimeMeridian *meridian = datum->primeMeridian) {
            CheckEntity(meridian, lines);
            if (UOM *unit = meridian->uom) {
                CheckEntity(unit, lines);
                CheckEntity(unit->GetTargetUOM(), lines);
            }
        }
    }
    // Extents are checked only when m_checkExtents is set, matching the extent comparisons below.
    if (m_checkExtents)
        CheckEntity(crs->extent, lines);
    if (CoordSys *cs = crs->coordSys) {
        CheckEntity(cs, lines);
        // Axes are taken from all three slots regardless of the dimension, and empty slots are
        // skipped.
        for (CoordAxis *axis : {cs->axis1, cs->axis2, cs->axis3}) {
            if (axis == nullptr)
                continue;
            CheckEntity(axis, lines);
            CheckEntity(axis->uom, lines);
            CheckEntity(axis->axisName, lines);
            // CheckEntity accepts a null unit, but GetTargetUOM needs a real one, hence this test.
            if (axis->uom != nullptr)
                CheckEntity(axis->uom->GetTargetUOM(), lines);
        }
    }
}

void EPSG_IntegrityChecker::CheckCRS(CoordRefSys *crs)
{
    if (!BothDatabasesOpen() || crs == nullptr)
        return;
    // The header is built from the code and name before any status or message changes.
    const std::string header = "CRS " + crs->GetCodeAndName(" ");
    crs->ClearIntegrityMessages();
    std::vector<std::string> lines;
    Examine(crs, lines);
    // CheckTyped has already given the CRS its own status, but it is overwritten here. Any failing
    // entity in the graph marks the CRS isHasMessages, and a clean graph gives isEPSGAgrees, even
    // for a complete user-defined CRS that CheckTyped marked isUserComplete.
    if (!lines.empty()) {
        m_report.push_back(header + " has the following integrity errors:");
        m_report.insert(m_report.end(), lines.begin(), lines.end());
        crs->SetIntegrityStatus(isHasMessages);
    } else {
        crs->SetIntegrityStatus(isEPSGAgrees);
    }
}

// Only the operation and its method are checked; its CRSs and extent are compared by reference
// inside CompareCoordOp, not examined.
void EPSG_IntegrityChecker::CheckTransformation(CoordOp *operation)
{
    if (!BothDatabasesOpen() || operation == nullptr)
        return;
    const std::string header = "Transformation " + operation->GetCodeAndName(" ");
    operation->ClearIntegrityMessages();
    std::vector<std::string> lines;
    CheckEntity(operation, lines);
    CheckEntity(operation->method, lines);
    // Unlike CheckCRS, a clean operation keeps the status CheckTyped gave it.
    if (!lines.empty()) {
        m_report.push_back(header + " has the following integrity errors:");
        m_report.insert(m_report.end(), lines.begin(), lines.end());
        operation->SetIntegrityStatus(isHasMessages);
    }
}

// Three outcomes. An EPSG-range code found in the reference and matching gives isEPSGAgrees. An
// EPSG-range code missing from the reference, or a mismatch, gives isHasMessages. A user code
// passing CheckCompleteness gives isUserComplete, and one failing it gives isHasMessages. The
// status is returned as well as stored.
template <class T, class DAO, class Compare>
int EPSG_IntegrityChecker::CheckTyped(DAO *referenceDAO, T *entity,
                                      std::vector<std::string> &lines, Compare compare)
{
    entity->ClearIntegrityMessages();
    bool inError = false;
    int status = isNoResult;
    if (IsEPSGCode(entity->GetCode())) {
        // A missing reference table is treated like a missing record.
        T *reference = referenceDAO != nullptr ? referenceDAO->GetByCode(entity->GetCode())
                                               : nullptr;
        if (reference == nullptr) {
            entity->AddIntegrityMessage("Unable to find EPSG record");
            inError = true;
        } else {
            // The compare function clears the entity's messages and adds one per mismatch, so
            // messages that CheckTyped itself added earlier would not survive.
            inError = !compare(*reference, *entity);
            status = isEPSGAgrees;
        }
    } else {
        entity->CheckCompleteness();
        inError = entity->HasIntegrityMessages();
        status = isUserComplete;
    }
    if (inError) {
        status = isHasMessages;
        // Each message becomes a report line such as "<type name> <code and name>: name:" followed
        // by the indented expected and found lines.
        const std::string prefix =
            GetEntityTypeName(entity->GetEntityType()) + " " + entity->GetCodeAndName(" ") + ": ";
        for (const std::string &message : entity->GetIntegrityMessages())
            lines.push_back(prefix + message);
    }
    entity->SetIntegrityStatus(status);
    // The observer is set whatever the outcome. m_observed is a set, so an entity checked many
    // times is recorded once and unhooked once in the destructor.
    entity->SetObserver(this);
    m_observed.insert(entity);
    return status;
}

int EPSG_IntegrityChecker::CheckEntity(Entity *entity, std::vector<std::string> &lines)
{
    // Returns 0 for a closed database, a null entity or an unhandled type; the callers in this
    // file ignore the value.
    if (!BothDatabasesOpen() || entity == nullptr)
        return 0;
    EPSG_DB &ref = *m_referenceDB;
    switch (entity->GetEntityType()) {
    case etCoordRefSys:
        // The static_cast relies on GetEntityType matching the object's real class.
        return CheckTyped(ref.CoordRefSysDAO.get(), static_cast<CoordRefSys *>(entity), lines,
                          [this](auto &r, auto &u) { return CompareCoordRefSys(r, u); });
    case etDatum:
        return CheckTyped(ref.DatumDAO.get(), static_cast<Datum *>(entity), lines,
                          [this](auto &r, auto &u) { return CompareDatum(r, u); });
    case etEllipsoid:
        // The generic lambda deduces non-const references, which CompareEllipsoid needs because it
        // computes constants on the reference object too.
        return CheckTyped(ref.EllipsoidDAO.get(), static_cast<Ellipsoid *>(entity), lines,
                          [this](auto &r, auto &u) { return CompareEllipsoid(r, u); });
    case etUOM:
        return CheckTyped(ref.UOMDAO.get(), static_cast<UOM *>(entity), lines,
                          [this](auto &r, auto &u) { return CompareUOM(r, u); });
    case etPrimeMeridian:
        return CheckTyped(ref.PrimeMeridianDAO.get(), static_cast<PrimeMeridian *>(entity), lines,
                          [this](auto &r, auto &u) { return ComparePrimeMeridian(r, u); });
    case etExtent:
        return CheckTyped(ref.ExtentDAO.get(), static_cast<Extent *>(entity), lines,
                          [this](auto &r, auto &u) { return CompareExtent(r, u); });
    case etCoordSys:
        return CheckTyped(ref.CoordSysDAO.get(), static_cast<CoordSys *>(entity), lines,
                          [this](auto &r, auto &u) { return CompareCoordSys(r, u); });
    case etCoordAxis:
        return CheckTyped(ref.CoordAxisDAO.get(), static_cast<CoordAxis *>(entity), lines,
                          [this](auto &r, auto &u) { return CompareCoordAxis(r, u); });
    case etCoordAxisName:
        return CheckTyped(ref.CoordAxisNameDAO.get(), static_cast<CoordAxisName *>(entity), lines,
                          [this](auto &r, auto &u) { return CompareCoordAxisName(r, u); });
    case etCoordOp:
        return CheckTyped(ref.CoordOpDAO.get(), static_cast<CoordOp *>(entity), lines,
                          [this](auto &r, auto &u) { return CompareCoordOp(r, u); });
    case etCoordOpMethod:
        return CheckTyped(ref.CoordOpMethodDAO.get(), static_cast<CoordOpMethod *>(entity), lines,
                          [this](auto &r, auto &u) { return CompareCoordOpMethod(r, u); });
    default:
        return 0;
    }
}

Entity *EPSG_IntegrityChecker::ReloadEntity(Entity *entity)
{
    // When the user database is unavailable the entity is returned untouched and nothing is
    // imported.
    if (entity == nullptr || m_userDB == nullptr || m_userDB->IsNotOpen())
        return entity;
    const int type = entity->GetEntityType();
    const int code = entity->GetCode();
    // The reference database's open state is not tested here; if it is closed, CheckAll returns at
    // once and the report is left as it was.
    Importer importer(m_referenceDB, m_userDB);
    importer.Import(code, type); // in its own transaction; a failure leaves the record as it was
    // The whole user database is checked again, so the report is rebuilt rather than updated for
    // one entity.
    CheckAll();
    // The entity is looked up again by type and code after the import instead of returning the
    // argument pointer.
    return LoadEntity(*m_userDB, type, code);
}

// ---------------------------------------------------------------------------------------------
// Comparisons

std::string EPSG_IntegrityChecker::NormaliseText(const std::string &text)
{
    // Strips bytes up to 32, which covers the space and control characters, from both ends.
    auto trim = [](const std::string &s) {
        std::size_t begin = 0;
        std::size_t end = s.size();
        while (begin < end && static_cast<unsigned char>(s[begin]) <= 32)
            ++begin;
        while (end > begin && static_cast<unsigned char>(s[end - 1]) <= 32)
            --end;
        return s.substr(begin, end - begin);
    };
    std::string kept;
    // Keeps only ASCII letters, digits and spaces. Punctuation and any byte of 128 or above are
    // dropped, so "(2SP)" becomes "2SP" and accented letters vanish entirely. Runs of inner spaces
    // stay as they are, and case is unchanged.
    for (char c : trim(text)) {
        const unsigned char u = static_cast<unsigned char>(c);
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == ' ')
            kept += c;
    }
    // Trimmed again because dropping punctuation can leave edge spaces: "- Lambert" keeps "
    // Lambert", which becomes "Lambert".
    return trim(kept);
}

std::string EPSG_IntegrityChecker::FormatMismatch(const std::string &label,
                                                  const std::string &expected,
                                                  const std::string &found)
{
    // Builds a three-line message, for example "name:" then "    expected: "WGS 84"" then "
    // found:    "WGS84"", with the found label padded to line up.
    return label + ":\n    expected: \"" + expected + "\"\n    found:    \"" + found + "\"";
}

std::string EPSG_IntegrityChecker::CodeText(int code)
{
    // Every user-range code prints as "non EPSG", so a mismatch between two different user codes
    // shows the same text on both lines.
    return IsEPSGCode(code) ? std::to_string(code) : std::string("non EPSG");
}

bool EPSG_IntegrityChecker::CompareText(Entity &user, const std::string &label,
                                        const std::string &expected, const std::string &found)
{
    // Equality is judged on normalised, lower-cased text, but the message shows the original
    // strings. "Lambert Conic Conformal (2SP)" matches "lambert conic conformal 2SP", while "WGS
    // 84" and "WGS-84" differ, because the hyphen is dropped without leaving a space.
    if (ToLowerAscii(NormaliseText(expected)) == ToLowerAscii(NormaliseText(found)))
        return true;
    user.AddIntegrityMessage(FormatMismatch(label, expected, found));
    return false;
}

bool EPSG_IntegrityChecker::CompareNumber(Entity &user, const std::string &label, double expected,
                                          double found)
{
    // The tolerance is absolute, not scaled by magnitude, so a semi-major axis of 6378137 must
    // agree to within 1e-8. If either value is NaN the test fails, even when both are NaN.
    if (std::fabs(expected - found) < 1e-8)
        return true;
    user.AddIntegrityMessage(FormatMismatch(label, NumberText(expected), NumberText(found)));
    return false;
}

bool EPSG_IntegrityChecker::CompareInteger(Entity &user, const std::string &label, int expected,
                                           int found)
{
    if (expected == found)
        return true;
    user.AddIntegrityMessage(
        FormatMismatch(label, std::to_string(expected), std::to_string(found)));
    return false;
}

bool EPSG_IntegrityChecker::CompareCode(Entity &user, const std::string &label, int expected,
                                        int found)
{
    if (expected == found)
        return true;
    user.AddIntegrityMessage(FormatMismatch(label, CodeText(expected), CodeText(found)));
    return false;
}

bool EPSG_IntegrityChecker::CompareFlag(Entity &user, const std::string &label, bool expected,
                                        bool found)
{
    if (expected == found)
        return true;
    user.AddIntegrityMessage(
        FormatMismatch(label, expected ? "Yes" : "No", found ? "Yes" : "No"));
    return false;
}

bool EPSG_IntegrityChecker::CompareReference(Entity &user, const std::string &label,
                                             const Entity *expected, const Entity *found)
{
    // A reference with no linked entity accepts whatever the user has, including an extra link; a
    // user with no link where the reference has one gets "invalid <label>".
    if (expected == nullptr)
        return true;
    if (found == nullptr) {
        user.AddIntegrityMessage("invalid " + label);
        return false;
    }
    const int expectedCode = expected->GetCode();
    const std::string expectedName = expected->GetName();
    int foundCode = found->GetCode();
    std::string foundName = found->GetName();
    // Degrees held as 9102 stand for the reference's "degree (supplier to define representation)".
    if (expected->GetEntityType() == etUOM && expectedCode == uomDegreeSupplierDefined &&
        foundCode == uomDegree) {
        // The substitution makes the code check pass and the name check compare the reference's
        // name with itself.
        foundCode = expectedCode;
        foundName = expectedName;
    }
    // Codes and names are both evaluated before combining, so a record with a wrong code and a
    // wrong name gets two messages.
    const bool codes = CompareCode(user, label + " code", expectedCode, foundCode);
    bool names = true;
    // Family datums that differ only by realisation skip the name check but still need matching
    // codes.
    if (!IsFamilyName(expectedName, foundName))
        names = CompareText(user, label + " name", expectedName, foundName);
    return codes && names;
}

bool EPSG_IntegrityChecker::CompareCoordRefSys(const CoordRefSys &ref, CoordRefSys &user)
{
    user.ClearIntegrityMessages();
    bool ok = CompareText(user, "name", ref.name, user.name);
    // The call is written before "&& ok" so every comparison runs and records its message after an
    // earlier failure; "ok && ..." would short-circuit and hide later mismatches.
    ok = CompareInteger(user, "type", ref.kind, user.kind) && ok;
    ok = CompareReference(user, "coord sys", ref.coordSys, user.coordSys) && ok;
    ok = CompareReference(user, "datum", ref.datum, user.datum) && ok;
    // A user CRS with no extent is not reported; only one that has an extent is compared.
    if (m_checkExtents && user.extent != nullptr)
        ok = CompareReference(user, "extent", ref.extent, user.extent) && ok;
    // Base CRS and projection are compared only when the reference CRS is projected.
    if (ref.IsProjected()) {
        ok = CompareReference(user, "base geographic CRS", ref.baseCRS, user.baseCRS) && ok;
        ok = CompareReference(user, "projection", ref.projection, user.projection) && ok;
    }
    // Compound components are always compared, and pass whenever the reference has none.
    ok = CompareReference(user, "compound horizontal CRS", ref.horizontalCRS, user.horizontalCRS) &&
         ok;
    ok = CompareReference(user, "compound vertical CRS", ref.verticalCRS, user.verticalCRS) && ok;
    return ok;
}

bool EPSG_IntegrityChecker::CompareDatum(const Datum &ref, Datum &user)
{
    user.ClearIntegrityMessages();
    bool ok = true;
    // For family datums the name, type and realisation epoch are skipped, but the ellipsoid, prime
    // meridian and conventional code still must match.
    if (!IsFamilyName(ref.name, user.name)) {
        ok = CompareText(user, "name", ref.name, user.name) && ok;
        ok = CompareText(user, "type", GetDatumTypeName(ref.type), GetDatumTypeName(user.type)) &&
             ok;
        ok = CompareText(user, "realization epoch", ref.GetEpochText(true),
                         user.GetEpochText(true)) &&
             ok;
    }
    ok = CompareReference(user, "ellipsoid", ref.ellipsoid, user.ellipsoid) && ok;
    ok = CompareReference(user, "prime meridian", ref.primeMeridian, user.primeMeridian) && ok;
    ok = CompareInteger(user, "conventional rs code", ref.conventionalRSCode,
                        user.conventionalRSCode) &&
         ok;
    if (m_checkExtents && user.extent != nullptr)
        ok = CompareReference(user, "extent", ref.extent, user.extent) && ok;
    return ok;
}

bool EPSG_IntegrityChecker::CompareEllipsoid(Ellipsoid &ref, Ellipsoid &user)
{
    user.ClearIntegrityMessages();
    // Both objects get their derived constants filled in first. Only parameters the reference
    // holds as defining are compared, so one defined by semi-major axis and inverse flattening
    // never has its semi-minor axis compared.
    ref.ComputeConstants();
    user.ComputeConstants();
    bool ok = CompareText(user, "name", ref.name, user.name);
    if (!ref.IsSemiMajorAxisDerived())
        ok = CompareNumber(user, "SMA", ref.semiMajorAxis, user.semiMajorAxis) && ok;
    if (!ref.IsInverseFlatteningDerived())
        ok = CompareNumber(user, "inverse flattening", ref.inverseFlattening,
                           user.inverseFlattening) &&
             ok;
    if (!ref.IsSemiMinorAxisDerived())
        ok = CompareNumber(user, "SMinA", ref.semiMinorAxis, user.semiMinorAxis) && ok;
    ok = CompareReference(user, "UOM", ref.uom, user.uom) && ok;
    return ok;
}

bool EPSG_IntegrityChecker::CompareUOM(const UOM &ref, UOM &user)
{
    user.ClearIntegrityMessages();
    bool ok = true;
    // Either side using the supplier-defined degree code lets a user name of exactly "degree", in
    // any case, pass without the name check; other names are still compared.
    const bool supplierDegree = ref.GetCode() == uomDegreeSupplierDefined ||
                                user.GetCode() == uomDegreeSupplierDefined;
    if (!supplierDegree || ToLowerAscii(user.GetName()) != "degree")
        ok = CompareText(user, "name", ref.GetName(), user.GetName()) && ok;
    ok = CompareText(user, "type", GetUOMTypeName(ref.GetType()), GetUOMTypeName(user.GetType())) &&
         ok;
    // A user base unit has no target to compare; otherwise the target unit must match by code and
    // name.
    if (!user.IsBaseUnit())
        ok = CompareReference(user, "target UOM", ref.GetTargetUOM(), user.GetTargetUOM()) && ok;
    ok = CompareNumber(user, "factor b", ref.GetFactorB(), user.GetFactorB()) && ok;
    ok = CompareNumber(user, "factor c", ref.GetFactorC(), user.GetFactorC()) && ok;
    return ok;
}

bool EPSG_IntegrityChecker::ComparePrimeMeridian(const PrimeMeridian &ref, PrimeMeridian &user)
{
    user.ClearIntegrityMessages();
    bool ok = CompareText(user, "name", ref.name, user.name);
    ok = CompareNumber(user, "greenwich longitude", ref.greenwichLongitude,
                       user.greenwichLongitude) &&
         ok;
    ok = CompareReference(user, "UOM", ref.uom, user.uom) && ok;
    return ok;
}

bool EPSG_IntegrityChecker::CompareExtent(const Extent &ref, Extent &user)
{
    user.ClearIntegrityMessages();
    bool ok = CompareText(user, "name", ref.name, user.name);
    ok = CompareText(user, "description", ref.description, user.description) && ok;
    ok = CompareNumber(user, "bbox south bound lat", ref.southBoundLat, user.southBoundLat) && ok;
    ok = CompareNumber(user, "bbox west bound lon", ref.westBoundLon, user.westBoundLon) && ok;
    ok = CompareNumber(user, "bbox north bound lat", ref.northBoundLat, user.northBoundLat) && ok;
    ok = CompareNumber(user, "bbox east bound lon", ref.eastBoundLon, user.eastBoundLon) && ok;
    ok = CompareText(user, "iso a2 code", ref.isoA2Code, user.isoA2Code) && ok;
    ok = CompareText(user, "iso a3 code", ref.isoA3Code, user.isoA3Code) && ok;
    ok = CompareText(user, "iso n code", ref.isoNCode, user.isoNCode) && ok;
    ok = CompareNumber(user, "vertical extent min", ref.verticalMin, user.verticalMin) && ok;
    ok = CompareNumber(user, "vertical extent max", ref.verticalMax, user.verticalMax) && ok;
    ok = CompareInteger(user, "vertical extent crs code", ref.verticalCRSCode,
                        user.verticalCRSCode) &&
         ok;
    ok = CompareText(user, "temporal extent begin", ref.temporalBegin, user.temporalBegin) && ok;
    ok = CompareText(user, "temporal extent end", ref.temporalEnd, user.temporalEnd) && ok;
    return ok;
}

bool EPSG_IntegrityChecker::CompareCoordSys(const CoordSys &ref, CoordSys &user)
{
    user.ClearIntegrityMessages();
    bool ok = CompareText(user, "name", ref.name, user.name);
    ok = CompareText(user, "type", GetCSTypeName(ref.type), GetCSTypeName(user.type)) && ok;
    ok = CompareInteger(user, "dimension", ref.dimension, user.dimension) && ok;
    // Axes are compared up to the user's dimension, even when the dimension itself was just
    // reported as different from the reference's.
    if (user.dimension >= 1)
        ok = CompareReference(user, "axis 1", ref.axis1, user.axis1) && ok;
    if (user.dimension >= 2)
        ok = CompareReference(user, "axis 2", ref.axis2, user.axis2) && ok;
    if (user.dimension >= 3)
        ok = CompareReference(user, "axis 3", ref.axis3, user.axis3) && ok;
    return ok;
}

bool EPSG_IntegrityChecker::CompareCoordAxis(const CoordAxis &ref, CoordAxis &user)
{
    user.ClearIntegrityMessages();
    // The axis name is a linked entity, so it is matched by code and name through
    // CompareReference, not as text.
    bool ok = CompareReference(user, "name", ref.axisName, user.axisName);
    ok = CompareText(user, "orientation", ref.orientation, user.orientation) && ok;
    ok = CompareText(user, "abbreviation", ref.abbreviation, user.abbreviation) && ok;
    ok = CompareReference(user, "UOM", ref.uom, user.uom) && ok;
    ok = CompareInteger(user, "order", ref.order, user.order) && ok;
    return ok;
}

bool EPSG_IntegrityChecker::CompareCoordAxisName(const CoordAxisName &ref, CoordAxisName &user)
{
    user.ClearIntegrityMessages();
    bool ok = CompareText(user, "name", ref.name, user.name);
    ok = CompareText(user, "description", ref.description, user.description) && ok;
    return ok;
}

bool EPSG_IntegrityChecker::CompareCoordOpMethod(const CoordOpMethod &ref, CoordOpMethod &user)
{
    user.ClearIntegrityMessages();
    bool ok = CompareText(user, "name", ref.name, user.name);
    ok = CompareFlag(user, "reverse op", ref.reversible, user.reversible) && ok;
    return ok;
}

bool EPSG_IntegrityChecker::CompareCoordOp(const CoordOp &ref, CoordOp &user)
{
    user.ClearIntegrityMessages();
    bool ok = CompareText(user, "name", ref.name, user.name);
    ok = CompareText(user, "type", GetOperationTypeName(ref.type), GetOperationTypeName(user.type)) &&
         ok;
    ok = CompareReference(user, "source CRS", ref.sourceCRS, user.sourceCRS) && ok;
    ok = CompareReference(user, "target CRS", ref.targetCRS, user.targetCRS) && ok;
    if (m_checkExtents && user.extent != nullptr)
        ok = CompareReference(user, "extent", ref.extent, user.extent) && ok;
    // A concatenated reference operation is judged on shared fields alone; its method and
    // parameters are not compared.
    if (ref.IsConcatenated())
        return ok;
    ok = CompareReference(user, "method", ref.method, user.method) && ok;
    // CompareReference passes when the reference has no method, so this case needs its own message
    // and failure.
    if (ref.method == nullptr) {
        user.AddIntegrityMessage("invalid ref method");
        return false;
    }
    if (user.method == nullptr) {
        user.AddIntegrityMessage("invalid method");
        return false;
    }
    const std::size_t userParms = user.method->parameters.size();
    const std::size_t refParms = ref.method->parameters.size();
    // A method's parameter count that differs stops the check with one message, without
    // per-parameter detail; a differing count of values below does the same.
    if (userParms != refParms) {
        user.AddIntegrityMessage("method has " + std::to_string(userParms) + " parameters, " +
                                 "but reference method has " + std::to_string(refParms));
        return false;
    }
    const std::size_t userValues = user.parameterValues.size();
    const std::size_t refValues = ref.parameterValues.size();
    if (userValues != refValues) {
        user.AddIntegrityMessage("operation has " + std::to_string(userValues) +
                                 " parameter values, " + "but reference operation has " +
                                 std::to_string(refValues));
        return false;
    }
    // Values are paired by position, not by parameter code, so the same parameters in another
    // order are reported as code mismatches.
    for (std::size_t i = 0; i < userValues; ++i) {
        const CoordOpParmVal *r = ref.parameterValues[i];
        const CoordOpParmVal *u = user.parameterValues[i];
        // Empty slots on either side are skipped without a message.
        if (r == nullptr || u == nullptr)
            continue;
        // Past the method's list a parameter is named by its code.
        const CoordOpParm *parm = i < userParms ? user.method->parameters[i] : nullptr;
        const std::string name = parm != nullptr ? parm->name : std::to_string(u->parameterCode);
        if (u->parameterCode != r->parameterCode) {
            user.AddIntegrityMessage("operation has parameter code \"" +
                                     std::to_string(u->parameterCode) + "\" " +
                                     "but reference operation has parameter code \"" +
                                     std::to_string(r->parameterCode) + "\"");
            ok = false;
        }
        // Values are compared as exact text from GetValueText, without the normalisation of
        // CompareText or the tolerance of CompareNumber.
        if (u->GetValueText() != r->GetValueText()) {
            user.AddIntegrityMessage("parameter \"" + name + "\" has value \"" + u->GetValueText() +
                                     "\" but reference parameter has value \"" +
                                     r->GetValueText() + "\"");
            ok = false;
        }
        // Unit codes are printed through CodeText, so two different user-range codes both show
        // "non EPSG".
        if (u->uomCode != r->uomCode) {
            user.AddIntegrityMessage("parameter \"" + name + "\" has uom code \"" +
                                     CodeText(u->uomCode) +
                                     "\" but reference parameter has uom code \"" +
                                     CodeText(r->uomCode) + "\"");
            ok = false;
        }
    }
    return ok;
}

} // namespace Domain::EPSG
