/*
 * Maps a datum and projection definition read from a geodetic file into new or reused rows of an
 * EPSG-style database. The rows cover units, the prime meridian, ellipsoids, datums, coordinate
 * systems, CRSs, a projection conversion and transformations with their parameter values. The
 * entries of the datum vector are read from index 1 on, and each entry's direction names the entry
 * it is shifted from, with 0 meaning a shift to WGS 84. Map checks the input, opens a transaction,
 * populates reference rows and identifies known CRSs, then runs MapSteps in a fixed order. Each
 * step reads the codes and entities that the earlier steps left in member state. A step that
 * cannot go on throws through Fail, and Map turns that into m_lastError without committing.
 */
#include "Domain/GeoFiles/UkooaToEPSGMapper.h"

#include "DB/SQLite.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>

#include "DB/SQLiteException.h"
#include "Domain/EPSG/Database/EPSG_DB.h"
#include "Domain/EPSG/Database/Epsg_db_utils.h"
#include "Domain/EPSG/Database/Epsg_entityfactory.h"
#include "Domain/EPSG/Database/Tables/CoordOpParmVal_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordOp_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Datum_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Ellipsoid_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/PrimeMeridian_EPSG_DAO.h"
#include "Domain/EPSG/Entities/CoordOp.h"
#include "Domain/EPSG/Entities/CoordOpParmVal.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Entities/CoordSys.h"
#include "Domain/EPSG/Entities/Datum.h"
#include "Domain/EPSG/Entities/Ellipsoid.h"
#include "Domain/EPSG/Entities/PrimeMeridian.h"
#include "Domain/EPSG/Entities/EntityTypes.h"
#include "Domain/EPSG/Entities/UOM.h"
#include "Domain/EPSG/Geodesy/Epsg_geo.h"
#include "Domain/EPSG/Identification/CRSIdentifier.h"
#include "Domain/EPSG/Population/EPSG_DB_Populator.h"
#include "Utils/Mathutils.h"
#include "Utils/Stringutils.h"

namespace Domain {

using namespace Domain::EPSG;

namespace {

// Raised by a step that cannot go on; the mapping rolls back and reports the text.
struct MappingFailure {
    // Full message text, already joined with any database reason by Fail.
    std::string reason;
};

// 180 divided by pi: projection angles arrive in radians and are stored in degrees.
constexpr double kDegreesPerRadian = 57.29577951308232;
// The reciprocal of the reader's 4.8481368e-06 radians per arc-second: values come back as read.
constexpr double kArcSecondsPerRadian = 206264.8067191503;

// Codes of reference rows that the steps expect to exist or create, used as the dataset numbers
// them.
constexpr int kGreenwich = 8901;
constexpr int kCartesian2DMetres = 4400;
constexpr int kCartesianCSType = 0;
constexpr int kEllipsoidal2D = 6422;
constexpr int kAxisEasting = 9906;
constexpr int kAxisNorthing = 9907;
constexpr int kArcSecond = 9104;
constexpr int kPartsPerMillion = 9202;

// Method codes that change how a step behaves: the 3D-to-2D method carries no parameter values,
// and the two Mercator variants take different parameter sets.
constexpr int kMethodGeographic3DTo2D = 9659;
constexpr int kMethodMercatorA = 9804;
constexpr int kMethodMercatorB = 9805;

// Datums that the dataset holds as ensembles.
bool IsEnsembleDatum(int code) { return code == 6258 || code == 6326 || code == 1421; }

// Rejects NaN and both infinities as well as zero and negatives, so a field the reader left unset
// cannot pass as a size or factor.
bool IsPositiveNumber(double value) { return std::isfinite(value) && value > 0.0; }

// Formats numbers in failure messages the same way as other numeric text.
std::string NumberText(double value) { return FloatToText(value); }

// The record of a known entry's code when the database holds it: such a record is used as it
// stands. Null for an entry without a candidate and for a code the database lacks.
template <class DAO> auto *PresentKnownRecord(const CRS_Summary &candidate, DAO &dao, int code)
{
    // For example, a candidate with CRS code 4230 asks the DAO for the ellipsoid or datum code it
    // names, while a candidate with code 0 returns null without a lookup.
    return candidate.coord_ref_sys_code > 0 ? dao.GetByCode(code) : nullptr;
}

} // namespace

// The mapper owns the entity factory it builds here and deletes it in the destructor. The database
// pointer is only borrowed and may be null, which Check reports.
UkooaToEPSGMapper::UkooaToEPSGMapper(EPSG_DB *database)
    : m_database(database), m_factory(new EPSG_EntityFactory(database))
{
}

UkooaToEPSGMapper::~UkooaToEPSGMapper() { delete m_factory; }

// Names that override the generated ones. After trimming, a blank name is ignored. The geographic
// CRS and ellipsoid names apply only to entry 1, the transformation name only to transformations
// that involve WGS 84, and the projected name to the projected CRS.
void UkooaToEPSGMapper::SetNames(const std::string &geographicCRSName,
                                 const std::string &projectedCRSName,
                                 const std::string &transformationName,
                                 const std::string &ellipsoidName)
{
    m_geographicCRSName = geographicCRSName;
    m_projectedCRSName = projectedCRSName;
    m_transformationName = transformationName;
    m_ellipsoidName = ellipsoidName;
}

// Never returns: it always throws MappingFailure. An explicit cause wins, then the connection's
// lost-transaction reason, then its last failure. Given "unable to save datum X" and a last
// failure text F, the message is "unable to save datum X: F". Map clears the last failure first,
// so F comes from this mapping's own statements.
void UkooaToEPSGMapper::Fail(const std::string &reason, const std::string &cause)
{
    // A save that failed because the transaction was lost (a full disk) says so, and one whose
    // row the database refused gives the database's reason.
    const DB::SQLite *connection = m_database != nullptr ? m_database->GetSQLite() : nullptr;
    std::string why = cause;
    if (why.empty() && connection != nullptr)
        why = connection->GetLostTransactionReason();
    if (why.empty() && connection != nullptr)
        why = connection->GetLastFailure();
    throw MappingFailure{why.empty() ? reason : reason + ": " + why};
}

// ---- entry points ------------------------------------------------------------------------------

bool UkooaToEPSGMapper::MapGeoDefinition(const datum_struct &datum,
                                         const projection_struct &projection, bool also3D)
{
    // Entry point for one datum and one projection. It builds the entry vector that Map expects:
    // index 0 stays a default entry, and index 1 is the datum.
    m_lastError.clear();
    if (datum.GetName().empty() && projection.GetName().empty()) {
        m_lastError = "the definition names neither a datum nor a projection";
        return false;
    }
    // Two slots, so the datum sits at index 1, the first index any step reads.
    std::vector<datum_struct> definitions(2);
    definitions[1] = datum;
    // A datum without a reference, or WGS 84 itself, refers to index 0, which MapTransformations
    // reads as a shift to the WGS 84 2D CRS.
    if (datum.direction == 0 || datum.IsWGS84()) {
        // The shift goes from the datum to WGS 84 (or the datum is WGS 84 and needs none).
        definitions[1].direction = 0;
    } else {
        // The shift goes from WGS 84 to the datum: a WGS 84 entry is the source of the
        // transformation of entry 1, and has none itself.
        datum_struct wgs84;
        // Example: a datum with direction 1 gets this entry at index 2, pointing at itself (so it
        // gets no transformation of its own), and the datum's direction becomes 2.
        // MapTransformations then makes one operation from the WGS 84 CRS to the datum's CRS.
        wgs84.SetName("WGS 84");
        wgs84.SetEllipsoidName("WGS 84");
        wgs84.semi_major_axis = 6378137.0;
        wgs84.inverse_flattening = 298.257223563;
        wgs84.direction = 2;
        definitions.push_back(wgs84);
        definitions[1].direction = 2;
    }
    return Map(definitions, projection, also3D);
}

bool UkooaToEPSGMapper::Map(const std::vector<datum_struct> &definitions,
                            const projection_struct &projection, bool also3D)
{
    // Every output of an earlier call is reset first, so a failed Check leaves no codes from a
    // previous mapping behind.
    m_lastError.clear();
    m_projectedCRSCode = m_wgs84CRSCode2D = m_wgs84CRSCode3D = 0;
    m_projectionCode = m_coordSysCode = m_primeMeridianCode = 0;
    m_linearUnitCode = uomMetre;
    m_metric = true;
    m_crsCodes.clear();
    m_transformationCodes.clear();
    m_copiedCRSCodes.clear();
    m_ellipsoids.clear();
    m_datums.clear();
    bool failed = false;
    try {
        // Check runs before the transaction, so input it rejects writes nothing.
        if (!Check(definitions, projection))
            return false;
        // The reference rows are written in the mapping's own transaction: a mapping that fails
        // leaves the database as it was, the rows it would have refreshed included. A failure
        // is told by the reasons of the mapping's own statements.
        m_database->GetSQLite()->ClearLastFailure();
        // The guard commits only on the Commit call below; a throw from any later step leaves
        // before it.
        TransactionGuard transaction(*m_database);
        // Reference rows are written first, so the lookups by code in the steps below can find
        // them.
        EPSG_DB_Populator(m_database).Populate();
        FindCandidateCRSs(definitions);

        // MapCRSs renames WGS 84 entries in place, so the steps work on a copy and the caller's
        // definitions stay as given.
        std::vector<datum_struct> list = definitions;
        try {
            MapSteps(list, projection, also3D);
        } catch (...) {
            // The caches may hold entities of the rolled-back rows: the lists must not.
            m_ellipsoids.clear();
            m_datums.clear();
            throw;
        }
        // Caches are reset and the entity lists dropped before committing, since m_ellipsoids and
        // m_datums point into cached entities.
        m_database->ResetCaches();
        m_ellipsoids.clear();
        m_datums.clear();
        transaction.Commit();
    } catch (const MappingFailure &failure) {
        failed = true;
        // Each handler records its own kind of text; a std::exception that is neither of the first
        // two is reported as a general mapping failure.
        SetFailureText(m_lastError, [&] { return failure.reason; });
    } catch (const DB::SQLiteException &e) {
        failed = true;
        SetFailureText(m_lastError, [&] { return std::string("database error: ") + e.what(); });
    } catch (const std::exception &e) {
        failed = true;
        SetFailureText(m_lastError, [&] { return "mapping failed: " + ExceptionText(e); });
    }
    // On failure, the result codes are cleared so callers cannot read codes of rows the rollback
    // removed.
    if (failed) {
        m_projectedCRSCode = m_wgs84CRSCode2D = m_wgs84CRSCode3D = 0;
        m_projectionCode = m_coordSysCode = 0;
        m_crsCodes.clear();
        m_transformationCodes.clear();
        return false;
    }
    return true;
}

// Rejects input that would make a later step index out of range or write meaningless figures, and
// explains why in m_lastError. It needs a writable database and at least one entry after index 0.
bool UkooaToEPSGMapper::Check(const std::vector<datum_struct> &definitions,
                              const projection_struct &projection)
{
    if (m_database == nullptr || m_database->IsNotOpen() || m_database->IsReadOnly()) {
        m_lastError = "the database is not open for writing";
        return false;
    }
    const int n = static_cast<int>(definitions.size());
    if (n < 2) {
        m_lastError = "the definition holds no datum";
        return false;
    }
    for (int i = 1; i < n; ++i) {
        const datum_struct &entry = definitions[i];
        // Prefix naming the entry, for example "datum 1 (ED50): ", for every message of the loop.
        const std::string which = "datum " + std::to_string(i) + " (" + entry.GetName() + "): ";
        // A direction must index an entry of the same vector: with three entries, only 0, 1 or 2
        // pass. MapTransformations indexes m_crsCodes with it unchecked.
        if (entry.direction < 0 || entry.direction >= n) {
            m_lastError = which + "reference index " + std::to_string(entry.direction) +
                          " names no entry of the definition";
            return false;
        }
        // Kinds 0 to 5 are the only ones GetTransformationMethodCode and MakeTransformationValues
        // map.
        if (entry.shift_kind < 0 || entry.shift_kind > 5) {
            m_lastError = which + "unknown transformation kind " +
                          std::to_string(entry.shift_kind);
            return false;
        }
        // Entries without an ellipsoid get no ellipsoid, datum or CRS, so their figures are not
        // checked.
        if (!entry.HasEllipsoid())
            continue;
        if (!IsPositiveNumber(entry.semi_major_axis)) {
            m_lastError = which + "semi-major axis missing, not a number or not positive";
            return false;
        }
        // An inverse flattening of 0 marks a sphere. Any other value must exceed 1, because
        // MapEllipsoids computes (1 - 1/invf) * a, which would be zero or negative at 1 or below.
        if (!std::isfinite(entry.inverse_flattening) ||
            (entry.inverse_flattening != 0.0 && entry.inverse_flattening <= 1.0)) {
            m_lastError = which + "inverse flattening not a number, or not 0 (a sphere) nor above 1";
            return false;
        }
        if (!IsPositiveNumber(entry.axis_unit_factor)) {
            m_lastError = which + "axis unit factor not a positive number";
            return false;
        }
    }
    // These types have method codes, but the reader gives them no parameters, so they are refused
    // rather than saved with empty values.
    if (projection.type == gptTransverseMercatorSouth || projection.type == gptCassini) {
        m_lastError = "projection type " + std::to_string(projection.type) +
                      " is not supported: the file holds no parameters for it";
        return false;
    }
    const int method = GetProjectionMethodCode(projection);
    // The grid unit factor matters only when there is a projection: MapUnitOfMeasure skips it for
    // method 0.
    if (method != 0 && !IsPositiveNumber(projection.grid_unit_factor)) {
        m_lastError = "grid unit missing, not a number or not positive";
        return false;
    }
    // The methods whose parameters hold a scale factor (a missing line reads as 0).
    constexpr int kScaled[] = {9807, 9801, kMethodMercatorA, 9812, 9815, 9810};
    // For example, a Transverse Mercator definition with scale factor 0 fails here, while Lambert
    // 2SP, whose method is not in the list, passes with any scale factor.
    if (std::find(std::begin(kScaled), std::end(kScaled), method) != std::end(kScaled) &&
        !IsPositiveNumber(projection.scale_factor)) {
        m_lastError = "scale factor missing, not a number or not positive";
        return false;
    }
    return true;
}

// The order is required. The unit comes before the coordinate system that uses it, and the
// meridian and copied CRSs before the ellipsoids and datums. Datums come before the projection,
// which reads the base datum's meridian. The projection comes before the CRSs, which need its
// code, and the CRSs before the transformations, which link their codes.
void UkooaToEPSGMapper::MapSteps(std::vector<datum_struct> &definitions,
                                 const projection_struct &projection, bool also3D)
{
    MapUnitOfMeasure(projection);
    MapPrimeMeridian();
    CopyKnownCRSs(definitions);
    MapEllipsoids(definitions);
    MapDatums(definitions);
    MapCoordinateSystem(definitions);
    MapProjection(projection);
    MapCRSs(definitions, projection, also3D);
    MapTransformations(definitions);
}

void UkooaToEPSGMapper::FindCandidateCRSs(const std::vector<datum_struct> &definitions)
{
    // One candidate per entry, kept at the entry's index; index 0 stays default. A candidate whose
    // coord_ref_sys_code is above 0 marks the entry as a known CRS for the later steps.
    const CRSIdentifier identifier;
    m_candidates.assign(definitions.size(), CRS_Summary{});
    for (std::size_t i = 1; i < definitions.size(); ++i) {
        const datum_struct &entry = definitions[i];
        m_candidates[i] = identifier.Identify(entry.GetName(), entry.semi_major_axis,
                                              entry.inverse_flattening, entry.IsNAD83());
    }
}

// A known CRS that the source holds arrives whole, as the source has it: the ellipsoid, datum
// and CRS steps leave its entry alone.
void UkooaToEPSGMapper::CopyKnownCRSs(const std::vector<datum_struct> &definitions)
{
    // A 0 at an index means nothing was copied for that entry. Every entry gets a slot even
    // without a source, so later steps can index the vector.
    m_copiedCRSCodes.assign(definitions.size(), 0);
    if (m_knownSource == nullptr)
        return;
    for (std::size_t i = 1; i < definitions.size(); ++i) {
        const int code = m_candidates[i].coord_ref_sys_code;
        // WGS 84 entries are left to MapCRSs, which ensures its own WGS 84 CRSs.
        if (!definitions[i].HasEllipsoid() || definitions[i].IsWGS84() || code <= 0 ||
            !m_knownSource->Holds(code))
            continue;
        std::string error;
        const int copied = m_knownSource->CopyInto(m_database, code, error);
        if (copied == 0)
            Fail("unable to copy CRS " + std::to_string(code) + " from the reference database",
                 error);
        m_copiedCRSCodes[i] = copied;
    }
}

// ---- unit, prime meridian, ellipsoids, datums, coordinate system --------------------------------

void UkooaToEPSGMapper::MapUnitOfMeasure(const projection_struct &projection)
{
    // Metres is the default and stays in place when there is no projection or the grid unit factor
    // is exactly 1.0.
    m_linearUnitCode = uomMetre;
    m_metric = true;
    // Without a projection no grid unit is needed.
    if (GetProjectionMethodCode(projection) == 0 || projection.grid_unit_factor == 1.0)
        return;
    // Makes a new unit scaled from the metre. For example, a factor of 0.3048 gives a unit of
    // 0.3048 m, and m_metric false makes MapCoordinateSystem build a coordinate system in that
    // unit.
    UOM *unit = m_factory->MakeUOM(0, "Non-metric", utLength, uomMetre,
                                   projection.grid_unit_factor, 1.0, EntityMetaData());
    if (unit == nullptr)
        Fail("unable to save the unit of the grid (" + NumberText(projection.grid_unit_factor) +
             " m)");
    m_linearUnitCode = unit->GetCode();
    m_metric = false;
}

void UkooaToEPSGMapper::MapPrimeMeridian()
{
    // Greenwich is ensured on every mapping because datums that are not known get
    // m_primeMeridianCode. The Exists check confirms the row is there whatever the helper did.
    EnsureGreenwichMeridian(m_database);
    if (!m_database->PrimeMeridianDAO->Exists(kGreenwich))
        Fail("unable to save the prime meridian Greenwich");
    m_primeMeridianCode = kGreenwich;
}

// The prime meridian of a known datum: the database's record of the code, else made from the
// built-in row.
int UkooaToEPSGMapper::EnsurePrimeMeridian(int code)
{
    // Code 0 falls back to the mapping's meridian. The mapping's own meridian, or one the database
    // already holds, is returned as it is.
    if (code == 0 || code == m_primeMeridianCode || m_database->PrimeMeridianDAO->Exists(code))
        return code == 0 ? m_primeMeridianCode : code;
    // A missing meridian is made from the built-in table row with the same code. A code absent
    // from that table ends the mapping.
    for (const PrimeMeridianSummary &row : PrimeMeridianTable) {
        if (row.prime_meridian_code != code)
            continue;
        auto meridian = std::make_unique<PrimeMeridian>();
        meridian->code = code;
        meridian->name = row.prime_meridian_name;
        meridian->greenwichLongitude = row.greenwich_longitude;
        meridian->uomCode = row.uom_code;
        if (m_database->PrimeMeridianDAO->SaveNew(std::move(meridian)) == nullptr)
            Fail("unable to save prime meridian " + row.prime_meridian_name);
        return code;
    }
    Fail("prime meridian " + std::to_string(code) + " is not a known prime meridian");
}

void UkooaToEPSGMapper::MapEllipsoids(const std::vector<datum_struct> &definitions)
{
    // Pointers are kept at the entry's index for MapDatums. A null pointer means the entry has no
    // ellipsoid or was copied whole.
    m_ellipsoids.assign(definitions.size(), nullptr);
    for (std::size_t i = 1; i < definitions.size(); ++i) {
        const datum_struct &entry = definitions[i];
        if (!entry.HasEllipsoid() || m_copiedCRSCodes[i] != 0)
            continue;
        const CRS_Summary &candidate = m_candidates[i];
        const bool known = candidate.coord_ref_sys_code > 0;
        // A known ellipsoid that the database already holds is reused, and no new row is written.
        m_ellipsoids[i] =
            PresentKnownRecord(candidate, *m_database->EllipsoidDAO, candidate.ellipsoid_code);
        if (m_ellipsoids[i] != nullptr)
            continue;
        auto ellipsoid = std::make_unique<Ellipsoid>();
        // The caller's ellipsoid name applies only to entry 1; other entries, and entry 1 without
        // a name, use the file's name.
        std::string name = TrimText(m_ellipsoidName);
        if (i != 1 || name.empty())
            name = entry.GetEllipsoidName();
        double a = entry.semi_major_axis;
        double invf = entry.inverse_flattening;
        // A known ellipsoid that is not yet present is saved under its own code with the
        // candidate's name and figures, not the file's.
        if (known) {
            ellipsoid->code = candidate.ellipsoid_code;
            name = candidate.ellipsoid_name;
            a = candidate.semi_major_axis;
            invf = candidate.inv_flattening;
        }
        ellipsoid->name = name;
        ellipsoid->semiMajorAxis = a;
        ellipsoid->inverseFlattening = invf;
        ellipsoid->shape = invf != 0.0;
        // A sphere's semi-minor axis is its radius; figures from the file are rounded to mm.
        const double b = invf != 0.0 ? (1.0 - 1.0 / invf) * a : a;
        ellipsoid->semiMinorAxis = known ? b : RoundToDecimals(b, 3);
        // A known ellipsoid's figures are in its own unit (feet for some).
        ellipsoid->uomCode = known && candidate.ellipsoid_uom_code > 0 ? candidate.ellipsoid_uom_code
                                                                       : uomMetre;
        // File figures in another axis unit get their own unit row named after the entry index, so
        // each entry can carry a different factor.
        if (!known && entry.axis_unit_factor != 1.0) {
            UOM *unit = m_factory->MakeUOM(0, "Non-metric datum " + std::to_string(i), utLength,
                                           uomMetre, entry.axis_unit_factor, 1.0,
                                           EntityMetaData());
            if (unit == nullptr)
                Fail("unable to save the unit of ellipsoid " + name);
            ellipsoid->uomCode = unit->GetCode();
        }
        Ellipsoid *saved = m_database->EllipsoidDAO->SaveNew(std::move(ellipsoid));
        if (saved == nullptr)
            Fail("unable to save ellipsoid " + name);
        m_ellipsoids[i] = saved;
    }
}

void UkooaToEPSGMapper::MapDatums(const std::vector<datum_struct> &definitions)
{
    m_datums.assign(definitions.size(), nullptr);
    for (std::size_t i = 1; i < definitions.size(); ++i) {
        const datum_struct &entry = definitions[i];
        if (!entry.HasEllipsoid() || m_copiedCRSCodes[i] != 0)
            continue;
        const CRS_Summary &candidate = m_candidates[i];
        const bool known = candidate.coord_ref_sys_code > 0;
        // As with ellipsoids, a known datum that is already present is reused as it stands.
        m_datums[i] = PresentKnownRecord(candidate, *m_database->DatumDAO, candidate.datum_code);
        if (m_datums[i] != nullptr)
            continue;
        auto datum = std::make_unique<Datum>();
        datum->name = entry.GetName();
        datum->type = dtGeodetic;
        if (known) {
            datum->code = candidate.datum_code;
            datum->name = candidate.datum_name;
            // The realization epoch is preferred and the publication date used when it is empty.
            datum->SetEpochText(candidate.realization_epoch.empty() ? candidate.publication_date
                                                                    : candidate.realization_epoch);
            // Ensemble datums are typed as ensembles even when they carry a frame epoch; only
            // other datums with a non-zero frame reference epoch become dynamic.
            if (IsEnsembleDatum(candidate.datum_code)) {
                datum->type = dtEnsemble;
            } else if (candidate.frame_reference_epoch != 0.0) {
                datum->type = dtDynamicGeodetic;
                datum->SetFrameReferenceEpoch(candidate.frame_reference_epoch);
            }
        }
        datum->ellipsoidCode = m_ellipsoids[i] ? m_ellipsoids[i]->GetCode() : 0;
        // A known datum keeps its own prime meridian, made from the built-in table if needed. A
        // datum from the file is put on the mapping's meridian.
        datum->primeMeridianCode =
            known ? EnsurePrimeMeridian(candidate.prime_meridian_code) : m_primeMeridianCode;
        const std::string name = datum->name;
        Datum *saved = m_database->DatumDAO->SaveNew(std::move(datum));
        if (saved == nullptr)
            Fail("unable to save datum " + name);
        m_datums[i] = saved;
    }
}

void UkooaToEPSGMapper::MapCoordinateSystem(const std::vector<datum_struct> &)
{
    // Metric grids reuse the fixed 2D Cartesian metre system; only a non-metric grid gets a new
    // one.
    m_coordSysCode = kCartesian2DMetres;
    if (m_metric)
        return;
    CoordSys *cs = m_factory->MakeCoordSys(
        0,
        "Cartesian 2D CS. Axes: easting, northing (E,N). Orientations: east, north. UoM: "
        "non-metric",
        kCartesianCSType, 2, EntityMetaData());
    if (cs == nullptr)
        Fail("unable to save the coordinate system of the grid");
    m_coordSysCode = cs->GetCode();
    // The easting axis comes first and the northing axis second, both in the grid unit from
    // MapUnitOfMeasure.
    if (m_factory->MakeCoordAxis(0, m_coordSysCode, kAxisEasting, "east", "E", m_linearUnitCode,
                                 1) == nullptr ||
        m_factory->MakeCoordAxis(0, m_coordSysCode, kAxisNorthing, "north", "N",
                                 m_linearUnitCode, 2) == nullptr)
        Fail("unable to save the axes of the grid's coordinate system");
}

// ---- projection and CRSs -----------------------------------------------------------------------

int UkooaToEPSGMapper::GetProjectionMethodCode(const projection_struct &p)
{
    // A result of 0 means no projection, and every caller skips its projection work then. Unknown
    // types and unhandled variants also give 0.
    switch (p.type) {
    case gptUTMNorth:
    case gptUTMSouth:
    case gptTransverseMercator:
        return 9807;
    case gptTransverseMercatorSouth:
        return 9808;
    case gptLambert1SP:
        return 9801;
    case gptLambert2SP:
        return 9802;
    case gptMercator:
        // The file gives either the scale factor (variant A) or the latitude of the standard
        // parallel (variant B).
        return p.variant == 0 ? kMethodMercatorA : p.variant == 1 ? kMethodMercatorB : 0;
    case gptCassini:
        return 9806;
    case gptHotine:
        // Hotine needs variant 1; oblique_variant then picks the method, and MakeProjectionValues
        // picks the matching false easting and northing parameters.
        if (p.variant == 1 && p.oblique_variant == 1)
            return 9812;
        if (p.variant == 1 && p.oblique_variant == 0)
            return 9815;
        return 0;
    case gptPolarStereographic:
        // Variant 0 has a scale factor at the natural origin, and variant 1 a latitude of standard
        // parallel instead; see MakeProjectionValues.
        return p.variant == 0 ? 9810 : p.variant == 1 ? 9829 : 0;
    case gptNewZealand:
        return 9811;
    case gptPolyconic:
        return 9818;
    default:
        return 0;
    }
}

void UkooaToEPSGMapper::MapProjection(const projection_struct &projection)
{
    m_projectionCode = 0;
    const int method = GetProjectionMethodCode(projection);
    if (method == 0)
        return;
    std::string name;
    // UTM conversions are named by zone and hemisphere, so zone 31 north becomes "UTM zone 31N".
    // Other types use the name the file gives.
    if (projection.type == gptUTMNorth)
        name = "UTM zone " + std::to_string(projection.zone) + "N";
    else if (projection.type == gptUTMSouth)
        name = "UTM zone " + std::to_string(projection.zone) + "S";
    else
        name = projection.GetName();
    // A conversion has no source or target CRS and no difference unit; the projected CRS refers to
    // it.
    m_projectionCode = SaveTransformation(name, otConversion, 0, 0, method, 0);
    // Read after the datums exist and before the values are built, since the longitude parameters
    // are taken relative to this meridian.
    m_baseMeridianLongitude = BaseMeridianLongitude();
    MakeProjectionValues(projection, m_projectionCode, method);
}

// The base of the projected CRS is the first datum's CRS, made or copied by the steps before.
double UkooaToEPSGMapper::BaseMeridianLongitude()
{
    // The base datum is entry 1's. A CRS copied for entry 1 takes precedence, because for a copied
    // entry MapDatums saved no datum.
    int datumCode = m_datums.size() > 1 && m_datums[1] ? m_datums[1]->GetCode() : 0;
    if (m_copiedCRSCodes.size() > 1 && m_copiedCRSCodes[1] != 0)
        if (const CoordRefSys *crs = m_database->CoordRefSysDAO->GetByCode(m_copiedCRSCodes[1]))
            datumCode = crs->datumCode;
    const Datum *datum = datumCode ? m_database->DatumDAO->GetByCode(datumCode) : nullptr;
    // No datum, no meridian or Greenwich gives 0, so longitudes pass through unchanged.
    if (datum == nullptr || datum->primeMeridianCode == 0 ||
        datum->primeMeridianCode == kGreenwich)
        return 0.0;
    const PrimeMeridian *meridian =
        m_database->PrimeMeridianDAO->GetByCode(datum->primeMeridianCode);
    if (meridian == nullptr || meridian->uom == nullptr)
        Fail("unable to read the prime meridian of datum " + datum->name);
    return meridian->uom->ConvertToBase(meridian->greenwichLongitude);
}

void UkooaToEPSGMapper::MakeProjectionValues(const projection_struct &p, int operationCode,
                                             int methodCode)
{
    if (operationCode == 0 || methodCode == 0)
        return;
    ParameterValues values;
    // Angles arrive in radians and are stored in degrees: 0.0523598776 rad becomes 3 degrees.
    const auto degrees = [&](int parameter, double radians) {
        AddParameterValue(values, parameter, radians * kDegreesPerRadian, uomDegree);
    };
    const auto longitude = [&](int parameter, double radians) {
        // The longitude is first taken relative to the base meridian. With Greenwich the offset is
        // 0, so 0.0523598776 rad still gives 3 degrees.
        degrees(parameter, radians - m_baseMeridianLongitude);
    };
    const auto scale = [&](int parameter, double value) {
        AddParameterValue(values, parameter, value, uomUnity);
    };
    const auto length = [&](int parameter, double value) {
        // Lengths are stored in the grid unit chosen by MapUnitOfMeasure, so false easting and
        // northing keep the file's figures.
        AddParameterValue(values, parameter, value, m_linearUnitCode);
    };
    // Latitude and longitude of the natural origin, its scale factor, false easting and northing.
    const auto naturalOrigin = [&](double latitude, bool withScale) {
        degrees(8801, latitude);
        longitude(8802, p.longitude_of_origin);
        if (withScale)
            scale(8805, p.scale_factor);
        length(8806, p.false_easting);
        length(8807, p.false_northing);
    };
    switch (p.type) {
    case gptUTMNorth:
    case gptUTMSouth:
    case gptTransverseMercator:
        naturalOrigin(p.latitude_of_origin, true);
        break;
    case gptMercator:
        if (methodCode == kMethodMercatorB) {
            degrees(8823, p.latitude_of_origin);
            longitude(8802, p.longitude_of_origin);
            length(8806, p.false_easting);
            length(8807, p.false_northing);
        } else {
            naturalOrigin(p.latitude_of_origin, true);
        }
        break;
    case gptLambert1SP:
        // Lambert 1SP places its natural origin on the first standard parallel, not on the
        // latitude of origin.
        naturalOrigin(p.standard_parallel_1, true);
        break;
    case gptLambert2SP:
        degrees(8821, p.latitude_of_origin);
        longitude(8822, p.longitude_of_origin);
        degrees(8823, p.standard_parallel_1);
        degrees(8824, p.standard_parallel_2);
        length(8826, p.false_easting);
        length(8827, p.false_northing);
        break;
    case gptNewZealand:
    case gptPolyconic:
        // These two methods take no scale factor; their origin is built without one.
        naturalOrigin(p.latitude_of_origin, false);
        break;
    case gptHotine:
        degrees(8811, p.standard_parallel_2);
        longitude(8812, p.centre_longitude);
        degrees(8813, p.azimuth);
        // The skew angle is stored as 360 degrees minus its value in degrees, so a skew of 0 gives
        // 360.
        AddParameterValue(values, 8814, 360.0 - p.skew_angle * kDegreesPerRadian, uomDegree);
        scale(8815, p.scale_factor);
        // Oblique variant 1 matches the method that uses natural-origin false easting and
        // northing; the other variant uses its own pair.
        if (p.oblique_variant == 1) {
            length(8806, p.false_easting);
            length(8807, p.false_northing);
        } else {
            length(8816, p.false_easting);
            length(8817, p.false_northing);
        }
        break;
    case gptPolarStereographic:
        if (p.variant == 0) {
            // Variant 0 has a natural origin with scale; any other variant reaching here is
            // variant 1, the only other one with a method.
            naturalOrigin(p.latitude_of_origin, true);
        } else {
            degrees(8832, p.latitude_of_origin);
            longitude(8833, p.longitude_of_origin);
            length(8806, p.false_easting);
            length(8807, p.false_northing);
        }
        break;
    default:
        break;
    }
    SaveValues(operationCode, methodCode, std::move(values));
}

void UkooaToEPSGMapper::MapCRSs(std::vector<datum_struct> &definitions,
                                const projection_struct &projection, bool also3D)
{
    // CRS codes are kept at the entry's index, and 0 means the entry has no CRS. Codes appended
    // past n are the extra WGS 84 and projected CRSs, which no entry index reaches.
    const std::size_t n = definitions.size();
    m_crsCodes.assign(n, 0);
    bool seen2D = false;
    bool seen3D = false;
    int baseCRSCode = 0;
    for (std::size_t i = 1; i < n; ++i) {
        datum_struct &entry = definitions[i];
        if (!entry.HasEllipsoid())
            continue;
        int code = 0;
        std::string name;
        // WGS 84 entries are renamed so that the generated transformation names read "WGS 84".
        if (entry.IsWGS84()) {
            entry.SetName("WGS 84");
            // The first WGS 84 entry gets the 2D CRS and a second one the 3D CRS, with seen2D
            // selecting which; the two flags record what now exists.
            CoordRefSys *crs = EnsureWGS84CRS(m_database, seen2D);
            if (crs == nullptr)
                Fail("unable to save the WGS 84 CRS");
            code = crs->GetCode();
            name = crs->GetName();
            (seen2D ? m_wgs84CRSCode3D : m_wgs84CRSCode2D) = code;
            (seen2D ? seen3D : seen2D) = true;
        } else {
            const CRS_Summary &candidate = m_candidates[i];
            // A copied CRS or a known CRS that is already present is used as it stands; otherwise
            // a geographic 2D CRS is saved below.
            CoordRefSys *present =
                m_copiedCRSCodes[i] != 0
                    ? m_database->CoordRefSysDAO->GetByCode(m_copiedCRSCodes[i])
                    : PresentKnownRecord(candidate, *m_database->CoordRefSysDAO,
                                         candidate.coord_ref_sys_code);
            if (present != nullptr) {
                code = present->GetCode();
                name = present->GetName();
            } else {
                auto crs = std::make_unique<CoordRefSys>();
                // A known CRS missing from the database is saved under its own code; an unknown
                // one gets a new code on save.
                if (candidate.coord_ref_sys_code > 0)
                    crs->code = candidate.coord_ref_sys_code;
                name = TrimText(m_geographicCRSName);
                if (i != 1 || name.empty())
                    name = entry.GetName();
                crs->name = name;
                crs->kind = crsGeographic2D;
                // A coordinate system named by the candidate is used; otherwise the fixed
                // ellipsoidal 2D system is used.
                crs->coordSysCode = candidate.coord_sys_code > 0 ? candidate.coord_sys_code
                                                                 : kEllipsoidal2D;
                crs->datumCode = m_datums[i] ? m_datums[i]->GetCode() : 0;
                CoordRefSys *saved = m_database->CoordRefSysDAO->SaveNew(std::move(crs));
                if (saved == nullptr)
                    Fail("unable to save geographic CRS " + name);
                code = saved->GetCode();
            }
        }
        // Entry 1 is the base of the projected CRS. Its name replaces m_geographicCRSName, which
        // becomes the default prefix of the projected CRS name.
        if (i == 1) {
            baseCRSCode = code;
            m_geographicCRSName = name;
        }
        m_crsCodes[i] = code;
    }
    // Transformations to index 0 need a WGS 84 2D CRS, so one is ensured even when no entry is WGS
    // 84.
    if (!seen2D) {
        CoordRefSys *crs = EnsureWGS84CRS(m_database, false);
        if (crs == nullptr)
            Fail("unable to save the WGS 84 CRS");
        m_wgs84CRSCode2D = crs->GetCode();
        m_crsCodes.push_back(m_wgs84CRSCode2D);
    }
    // A projected CRS needs both its conversion and its base.
    if (m_projectionCode != 0 && baseCRSCode != 0) {
        auto crs = std::make_unique<CoordRefSys>();
        std::string name = TrimText(m_projectedCRSName);
        // Default name, for example "ED50 / UTM zone 31N", taken from the base CRS's name and the
        // file's projection name.
        if (name.empty())
            name = m_geographicCRSName + " / " + projection.GetName();
        crs->name = name;
        crs->kind = crsProjected;
        crs->coordSysCode = m_coordSysCode;
        crs->baseCRSCode = baseCRSCode;
        crs->projectionCode = m_projectionCode;
        CoordRefSys *saved = m_database->CoordRefSysDAO->SaveNew(std::move(crs));
        if (saved == nullptr)
            Fail("unable to save projected CRS " + name);
        m_projectedCRSCode = saved->GetCode();
        m_crsCodes.push_back(m_projectedCRSCode);
    }
    // The 3D CRS is added only on request, and only when a second WGS 84 entry did not already
    // make it.
    if (also3D && !seen3D) {
        CoordRefSys *crs = EnsureWGS84CRS(m_database, true);
        if (crs == nullptr)
            Fail("unable to save the WGS 84 3D CRS");
        m_wgs84CRSCode3D = crs->GetCode();
        m_crsCodes.push_back(m_wgs84CRSCode3D);
    }
}

// ---- transformations ---------------------------------------------------------------------------

int UkooaToEPSGMapper::GetTransformationMethodCode(int kind)
{
    // Kinds share methods in pairs: 2 and 3 differ only in the sign given to the polynomial
    // values, and 4 and 5 only in direction.
    switch (kind) {
    case 0:
        return 9606;
    case 1:
        return 9607;
    case 2:
    case 3:
        return 9651;
    case 4:
    case 5:
        return 9613;
    default:
        return 0;
    }
}

void UkooaToEPSGMapper::MapTransformations(const std::vector<datum_struct> &definitions)
{
    // Set when an entry pair already links the WGS 84 2D and 3D CRSs, so the fallback conversion
    // at the end is not made twice.
    bool joinedWGS84 = false;
    const int n = static_cast<int>(definitions.size());
    for (int i = 1; i < n; ++i) {
        const datum_struct &entry = definitions[i];
        const int r = entry.direction;
        // An entry that refers to itself gets no transformation, as the added WGS 84 entry of
        // MapGeoDefinition does.
        if (r == i)
            continue;
        int source = 0;
        int target = 0;
        std::string sourceName;
        std::string targetName;
        bool involvesWGS84 = false;
        bool joinsWGS84 = false;
        // Reference 0 means a shift to the WGS 84 2D CRS; a WGS 84 entry needs none.
        if (r == 0) {
            if (entry.IsWGS84())
                continue;
            source = m_crsCodes[i];
            target = m_wgs84CRSCode2D;
            sourceName = entry.GetName();
            targetName = "WGS 84";
            involvesWGS84 = true;
        } else {
            // Otherwise the shift runs from the referenced entry's CRS to this entry's CRS.
            const datum_struct &from = definitions[r];
            source = m_crsCodes[r];
            target = m_crsCodes[i];
            sourceName = from.GetName();
            targetName = entry.GetName();
            involvesWGS84 = entry.IsWGS84() || from.IsWGS84();
            joinsWGS84 = entry.IsWGS84() && from.IsWGS84();
        }
        // An entry without a CRS (no ellipsoid) gets no transformation.
        if (source == 0 || target == 0)
            continue;
        // Kind 5 runs the NADCON shift the other way, so source and target trade places, names
        // included.
        if (entry.shift_kind == 5) {
            std::swap(source, target);
            std::swap(sourceName, targetName);
        }
        std::string name = TrimText(m_transformationName);
        // The caller's name is used only for transformations that involve WGS 84; the others are
        // named "From A to B".
        if (!involvesWGS84 || name.empty())
            name = "From " + sourceName + " to " + targetName;
        int method = GetTransformationMethodCode(entry.shift_kind);
        // Two WGS 84 entries are linked by the 3D-to-2D method without parameters, not by their
        // shift kind.
        if (joinsWGS84) {
            method = kMethodGeographic3DTo2D;
            joinedWGS84 = true;
        }
        const int code = SaveTransformation(name, otTransformation, source, target, method,
                                            uomRadian);
        m_transformationCodes.push_back(code);
        if (method != kMethodGeographic3DTo2D)
            MakeTransformationValues(entry, code, method);
    }
    if (joinedWGS84)
        return;
    // Both CRSs exist only when also3D was asked for or a second WGS 84 entry was seen. A
    // conversion from 3D to 2D then links them.
    CoordRefSys *crs2D = m_database->CoordRefSysDAO->GetByCode(m_wgs84CRSCode2D);
    CoordRefSys *crs3D = m_database->CoordRefSysDAO->GetByCode(m_wgs84CRSCode3D);
    if (crs2D != nullptr && crs3D != nullptr) {
        const int code = SaveTransformation("From " + crs3D->GetName() + " to " + crs2D->GetName(),
                                            otConversion, crs3D->GetCode(), crs2D->GetCode(),
                                            kMethodGeographic3DTo2D, 0);
        m_transformationCodes.push_back(code);
    }
}

// Saves one coordinate operation and returns its new code, or ends the mapping. The difference
// unit is written as both source and target unit: radians for transformations, 0 for conversions.
int UkooaToEPSGMapper::SaveTransformation(const std::string &name, int type, int sourceCRSCode,
                                          int targetCRSCode, int methodCode,
                                          int differenceUnitCode)
{
    auto operation = std::make_unique<CoordOp>();
    operation->name = name;
    operation->type = type;
    operation->sourceCRSCode = sourceCRSCode;
    operation->targetCRSCode = targetCRSCode;
    operation->methodCode = methodCode;
    operation->sourceDiffUOMCode = differenceUnitCode;
    operation->targetDiffUOMCode = differenceUnitCode;
    CoordOp *saved = m_database->CoordOpDAO->SaveNew(std::move(operation));
    if (saved == nullptr)
        Fail("unable to save coordinate operation " + name);
    return saved->GetCode();
}

void UkooaToEPSGMapper::MakeTransformationValues(const datum_struct &entry, int operationCode,
                                                 int methodCode)
{
    // A code of 0 for the operation or the method saves no values.
    if (operationCode == 0 || methodCode == 0)
        return;
    ParameterValues values;
    switch (entry.shift_kind) {
    case 0:
    case 1:
        // Kinds 0 and 1 share the same seven values; they differ only in method code.
        MakeSevenParameterValues(entry, values);
        break;
    case 2:
    case 3:
        MakePolynomialValues(entry.shift_kind == 3, values);
        break;
    case 4:
    case 5:
        MakeNadconValues(values);
        break;
    default:
        break;
    }
    SaveValues(operationCode, methodCode, std::move(values));
}

void UkooaToEPSGMapper::MakeSevenParameterValues(const datum_struct &entry,
                                                 ParameterValues &values)
{
    AddParameterValue(values, 8605, entry.dx, uomMetre);
    AddParameterValue(values, 8606, entry.dy, uomMetre);
    AddParameterValue(values, 8607, entry.dz, uomMetre);
    // Rotations arrive in radians and are stored in arc-seconds to six decimals: 4.8481368e-06 rad
    // becomes 1.000000.
    AddParameterValue(values, 8608, RoundToDecimals(entry.rx * kArcSecondsPerRadian, 6), kArcSecond);
    AddParameterValue(values, 8609, RoundToDecimals(entry.ry * kArcSecondsPerRadian, 6), kArcSecond);
    AddParameterValue(values, 8610, RoundToDecimals(entry.rz * kArcSecondsPerRadian, 6), kArcSecond);
    // The record keeps 1 + ppm / 1000000 to 10 decimals, so the file's value in ppm to 4:
    // rounded there it is the number the file gave, free of the noise of the way back.
    AddParameterValue(values, 8611, RoundToDecimals((entry.scale - 1.0) * 1000000.0, 4),
                      kPartsPerMillion);
}

void UkooaToEPSGMapper::MakePolynomialValues(bool negate, ParameterValues &values)
{
    // Fixed values precede the polynomial coefficients; negate is true for kind 3.
    AddParameterValue(values, 8617, 55.0, uomDegree);
    AddParameterValue(values, 8618, 0.0, uomDegree);
    AddParameterValue(values, 8696, 1.0, uomUnity);
    MakePoly4ParameterValues(values, negate);
}

void UkooaToEPSGMapper::MakeNadconValues(ParameterValues &values)
{
    // Kinds 4 and 5 name a pair of grid files and carry no numeric values.
    AddParameterFile(values, 8657, "conus.las");
    AddParameterFile(values, 8658, "conus.los");
}

void UkooaToEPSGMapper::AddParameterValue(ParameterValues &values, int parameterCode,
                                          double value, int uomCode)
{
    // Values are collected in memory and written together by SaveValues for the operation.
    auto entity = std::make_unique<CoordOpParmVal>();
    entity->parameterCode = parameterCode;
    entity->value = value;
    entity->uomCode = uomCode;
    values.push_back(std::move(entity));
}

void UkooaToEPSGMapper::AddParameterFile(ParameterValues &values, int parameterCode,
                                         const std::string &fileName)
{
    // A file parameter carries a file name and sets no value or unit.
    auto entity = std::make_unique<CoordOpParmVal>();
    entity->parameterCode = parameterCode;
    entity->fileName = fileName;
    values.push_back(std::move(entity));
}

void UkooaToEPSGMapper::SaveValues(int operationCode, int methodCode, ParameterValues values)
{
    // The values are the store's from the call on, whatever it does; a failure that raises
    // (no memory) goes on to the mapping's handler, which says so.
    if (!m_database->CoordOpParmValDAO->SaveNewValuesOfOperation(operationCode, methodCode,
                                                                 std::move(values)))
        Fail("unable to save the parameter values of operation " + std::to_string(operationCode));
}

} // namespace Domain
