#include "Domain/EPSG/Database/Tables/DatumEnsembleMember_EPSG_DAO.h"

#include "Domain/EPSG/Database/Tables/DatumEnsembleMember_DBMapper.h"

namespace Domain::EPSG {

DatumEnsembleMember_EPSG_DAO::DatumEnsembleMember_EPSG_DAO(DB::SQLite *connection, int dataModel)
    : EPSG_Entity_DAO<DatumEnsembleMember>(
          connection, "epsg_datumensemblemember", "datum_code", "", "", false, 50000,
          std::make_unique<DatumEnsembleMember_DBMapper>(connection, dataModel))
{
    SetOrderColumn("datum_sequence");
}

DatumEnsembleMember_EPSG_DAO::~DatumEnsembleMember_EPSG_DAO() = default;

std::vector<DatumEnsembleMember *> DatumEnsembleMember_EPSG_DAO::GetMembersOfEnsemble(
    int ensembleCode)
{
    std::vector<DatumEnsembleMember *> members;
    GetByFilter(members, FilterFieldByCode("datum_ensemble_code", ensembleCode));
    return members;
}

void DatumEnsembleMember_EPSG_DAO::ResolveReferences(DatumEnsembleMember * /*entity*/) {}

bool DatumEnsembleMember_EPSG_DAO::Update(DatumEnsembleMember *entity)
{
    return entity != nullptr && GetMapper()->Update(*entity);
}

bool DatumEnsembleMember_EPSG_DAO::Insert(DatumEnsembleMember *entity)
{
    return entity != nullptr && GetMapper()->Insert(*entity);
}

} // namespace Domain::EPSG
