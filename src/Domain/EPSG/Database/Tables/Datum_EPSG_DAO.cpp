/*
 * Loads, resolves and stores datums. The base DAO receives the table, its code and name columns,
 * and a Datum_DBMapper that it owns. The other DAOs are borrowed and only link a datum to its
 * ellipsoid, prime meridian, area or extent and scope, and ensemble members. ResolveReferences
 * first lets an ensemble take over its first member's definition and only then looks up the
 * ellipsoid and prime meridian, so those lookups use the copied codes.
 */
#include "Domain/EPSG/Database/Tables/Datum_EPSG_DAO.h"

#include "Domain/EPSG/Database/Tables/Area_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/DatumEnsembleMember_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Datum_DBMapper.h"
#include "Domain/EPSG/Database/Tables/Ellipsoid_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Extent_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/PrimeMeridian_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Scope_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Usage_EPSG_DAO.h"

namespace Domain::EPSG {

Datum_EPSG_DAO::Datum_EPSG_DAO(DB::SQLite *connection, int dataModel,
                               Ellipsoid_EPSG_DAO *ellipsoidDAO,
                               PrimeMeridian_EPSG_DAO *primeMeridianDAO, Area_EPSG_DAO *areaDAO,
                               DatumEnsembleMember_EPSG_DAO *datumEnsembleMemberDAO,
                               Extent_EPSG_DAO *extentDAO, Scope_EPSG_DAO *scopeDAO)
    : EPSG_Entity_DAO<Datum>(connection, "epsg_datum", "datum_code", "datum_name", "", true, 42000,
                             std::make_unique<Datum_DBMapper>(connection, dataModel)),
      m_ellipsoidDAO(ellipsoidDAO), m_primeMeridianDAO(primeMeridianDAO), m_areaDAO(areaDAO),
      m_datumEnsembleMemberDAO(datumEnsembleMemberDAO), m_extentDAO(extentDAO), m_scopeDAO(scopeDAO)
{
}

Datum_EPSG_DAO::~Datum_EPSG_DAO() = default;

void Datum_EPSG_DAO::ResolveReferences(Datum *entity)
{
    if (entity == nullptr)
        return;
    // An ensemble has no geodetic definition of its own: it takes that of its first member.
    // A first member that leads back to a datum being resolved (a chain of ensembles) comes
    // back null from GetByCode, and the ensemble keeps the values of its own row.
    if (entity->type == dtEnsemble) {
        // Members come in the order GetMembersOfEnsemble returns them, and front() is the one
        // taken as the first.
        std::vector<DatumEnsembleMember *> members =
            m_datumEnsembleMemberDAO->GetMembersOfEnsemble(entity->code);
        if (!members.empty()) {
            if (Datum *first = GetByCode(members.front()->datumCode)) {
                entity->ellipsoidCode = first->ellipsoidCode;
                entity->primeMeridianCode = first->primeMeridianCode;
                entity->originDescription = first->originDescription;
                entity->SetEpochText(first->GetEpochText(false));
                entity->frameReferenceEpoch = first->frameReferenceEpoch;
            }
        }
    }
    entity->ellipsoid = m_ellipsoidDAO->GetByCode(entity->ellipsoidCode);
    entity->primeMeridian = m_primeMeridianDAO->GetByCode(entity->primeMeridianCode);
    // Data model 0 has no usage rows, so the area comes from the datum's own area_of_use_code.
    // Later models take extent and scope from the datum's usage rows instead.
    if (GetDataModel() == 0) {
        entity->areaOfUse = m_areaDAO->GetByCode(entity->areaOfUseCode);
    } else {
        entity->extent = m_extentDAO->GetExtentOfObject(Usage_EPSG_DAO::DatumTable, entity->code);
        entity->scope = m_scopeDAO->GetScopeOfObject(Usage_EPSG_DAO::DatumTable, entity->code);
    }
}

bool Datum_EPSG_DAO::Update(Datum *entity)
{
    // A null entity gives false without reaching the mapper; otherwise the mapper's result is
    // returned.
    return entity != nullptr && GetMapper()->Update(*entity);
}

bool Datum_EPSG_DAO::Insert(Datum *entity)
{
    return entity != nullptr && GetMapper()->Insert(*entity);
}

bool Datum_EPSG_DAO::DeleteDependents(int code)
{
    if (GetDataModel() == 0 || m_datumEnsembleMemberDAO == nullptr)
        return true; // no ensembles in the version 9 layout
    // A datum still listed as a member of any ensemble is refused, so no ensemble is left with a
    // member that no longer exists.
    if (!m_datumEnsembleMemberDAO->GetEnsemblesOfMember(code).empty())
        return false;
    // For an ensemble this removes its member rows; a plain datum has none to remove.
    m_datumEnsembleMemberDAO->DeleteMembersOfEnsemble(code);
    return true;
}

} // namespace Domain::EPSG
