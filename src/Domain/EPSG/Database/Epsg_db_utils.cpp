/*
 * Writes the standard records that user definitions rest on, each only when its code is missing.
 * EnsureWGS84CRS builds the WGS 84 chain in a fixed order: Greenwich meridian, ellipsoid,
 * realization datum, ensemble member row, ensemble datum, then the requested CRS. It returns null
 * at the first save that fails and does not try the later records. Every check and save goes
 * through the data-access objects held by the EPSG_DB, and entities saved with SaveNewKept come
 * back as pointers owned there.
 */
#include "Domain/EPSG/Database/Epsg_db_utils.h"

#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/DatumEnsembleMember_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Datum_EPSG_DAO.h"
#include "Domain/EPSG/Database/EPSG_DB.h"
#include "Domain/EPSG/Database/Tables/Ellipsoid_EPSG_DAO.h"
#include "Domain/EPSG/Entities/EntityTypes.h"
#include "Domain/EPSG/Database/Tables/PrimeMeridian_EPSG_DAO.h"
#include "Domain/EPSG/Entities/UOM.h"

namespace Domain::EPSG {

namespace {

constexpr int kGreenwich = 8901;
constexpr int kWGS84Ellipsoid = 7030;
// The first realization of WGS 84, the Transit (Doppler) frame of 1984. In the EPSG dataset it
// is datum 1166 and member 1 of the WGS 84 ensemble; 1152 is the later G730 realization.
constexpr int kWGS84Transit = 1166;
constexpr int kWGS84Ensemble = 6326;
constexpr int kWGS84Geographic2D = 4326;
constexpr int kWGS84Geographic3D = 4979;
constexpr int kEllipsoidal2DCS = 6422;
constexpr int kEllipsoidal3DCS = 6423;
constexpr int kConventionalRSWGS84 = 1024;
// Remark placed on the generated ellipsoid, datums and CRS; the meridian and the ensemble member
// row get none.
const char *const kGenerated = "Generated";

} // namespace

bool EnsureGreenwichMeridian(EPSG_DB *db)
{
    // Returns true without writing anything when code 8901 is already present.
    if (db->PrimeMeridianDAO->Exists(kGreenwich))
        return true;
    auto meridian = std::make_unique<PrimeMeridian>();
    meridian->code = kGreenwich;
    meridian->name = "Greenwich";
    meridian->greenwichLongitude = 0.0;
    meridian->uomCode = uomDegree;
    return db->PrimeMeridianDAO->SaveNewKept(std::move(meridian)) != nullptr;
}

CoordRefSys *EnsureWGS84CRS(EPSG_DB *db, bool threeDimensional)
{
    // Each record is saved only on those before it, which its row names.
    if (!EnsureGreenwichMeridian(db))
        return nullptr;

    if (!db->EllipsoidDAO->Exists(kWGS84Ellipsoid)) {
        auto ellipsoid = std::make_unique<Ellipsoid>();
        ellipsoid->code = kWGS84Ellipsoid;
        ellipsoid->name = "WGS 84";
        // The ellipsoid is defined by its semi-major axis and inverse flattening; the semi-minor
        // axis is left at 0.0.
        ellipsoid->semiMajorAxis = 6378137.0;
        ellipsoid->uomCode = uomMetre;
        ellipsoid->inverseFlattening = 298.257223563;
        ellipsoid->semiMinorAxis = 0.0;
        ellipsoid->shape = false;
        ellipsoid->metadata.remarks = kGenerated;
        if (db->EllipsoidDAO->SaveNewKept(std::move(ellipsoid)) == nullptr)
            return nullptr;
    }

    // Saved before the member row, which names 1166 as its datum code.
    if (!db->DatumDAO->Exists(kWGS84Transit)) {
        auto datum = std::make_unique<Datum>();
        datum->code = kWGS84Transit;
        datum->name = "World Geodetic System 1984 (Transit)";
        // The type first: only a dynamic datum keeps the epoch as frame reference epoch.
        datum->type = dtDynamicGeodetic;
        datum->ellipsoidCode = kWGS84Ellipsoid;
        datum->primeMeridianCode = kGreenwich;
        datum->SetFrameReferenceEpoch(1984.0);
        datum->conventionalRSCode = kConventionalRSWGS84;
        datum->metadata.remarks = kGenerated;
        if (db->DatumDAO->SaveNewKept(std::move(datum)) == nullptr)
            return nullptr;
    }

    // Members are keyed by their member datum: one row for 1166, written once.
    if (!db->DatumEnsembleMemberDAO->Exists(kWGS84Transit)) {
        auto member = std::make_unique<DatumEnsembleMember>();
        member->ensembleCode = kWGS84Ensemble;
        member->datumCode = kWGS84Transit;
        member->sequence = 1;
        if (db->DatumEnsembleMemberDAO->SaveNewKept(std::move(member)) == nullptr)
            return nullptr;
    }

    // The ensemble datum gets only its type, ellipsoid and meridian; it has no epoch and no
    // conventional reference system.
    if (!db->DatumDAO->Exists(kWGS84Ensemble)) {
        auto ensemble = std::make_unique<Datum>();
        ensemble->code = kWGS84Ensemble;
        ensemble->name = "World Geodetic System 1984 ensemble";
        ensemble->type = dtEnsemble;
        // As its members and the EPSG record have them.
        ensemble->ellipsoidCode = kWGS84Ellipsoid;
        ensemble->primeMeridianCode = kGreenwich;
        ensemble->metadata.remarks = kGenerated;
        if (db->DatumDAO->SaveNewKept(std::move(ensemble)) == nullptr)
            return nullptr;
    }

    // Example: threeDimensional true gives code 4979, kind crsGeographic3D and coordinate system
    // 6423; false gives 4326, crsGeographic2D and 6422.
    const int crsCode = threeDimensional ? kWGS84Geographic3D : kWGS84Geographic2D;
    // An existing CRS is returned through GetKept as stored, even if its datum or coordinate
    // system differ from the values set below.
    if (db->CoordRefSysDAO->Exists(crsCode))
        return db->CoordRefSysDAO->GetKept(crsCode);
    auto crs = std::make_unique<CoordRefSys>();
    crs->code = crsCode;
    crs->name = "WGS 84";
    crs->kind = threeDimensional ? crsGeographic3D : crsGeographic2D;
    crs->coordSysCode = threeDimensional ? kEllipsoidal3DCS : kEllipsoidal2DCS;
    crs->datumCode = kWGS84Ensemble;
    crs->metadata.remarks = kGenerated;
    // Whatever SaveNewKept returns is passed straight back: the kept entity, or null when the save
    // failed.
    return db->CoordRefSysDAO->SaveNewKept(std::move(crs));
}

} // namespace Domain::EPSG
