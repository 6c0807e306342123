#include "Domain/EPSG/Database/Tables/DatumEnsembleMember_EPSG_DAO.h"

#include "Domain/EPSG/Database/Tables/DatumEnsembleMember_DBMapper.h"

#include <string>

#include "DB/SQLite.h"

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

std::vector<int> DatumEnsembleMember_EPSG_DAO::GetEnsemblesOfMember(int datumCode)
{
    std::vector<int> ensembles;
    auto result = GetMapper()->GetSQLite()->ExecuteQuery(
        "select distinct datum_ensemble_code from epsg_datumensemblemember where datum_code = " +
        std::to_string(datumCode) + " order by datum_ensemble_code");
    if (!result)
        return ensembles; // no row
    do
        ensembles.push_back(result->GetInt(0));
    while (result->Next());
    return ensembles;
}

void DatumEnsembleMember_EPSG_DAO::DeleteMembersOfEnsemble(int ensembleCode)
{
    std::vector<int> members;
    for (const DatumEnsembleMember *member : GetMembersOfEnsemble(ensembleCode))
        members.push_back(member->datumCode);
    GetMapper()->GetSQLite()->ExecuteCommand(
        "delete from epsg_datumensemblemember where datum_ensemble_code = " +
        std::to_string(ensembleCode));
    for (int member : members)
        ForgetDeleted(member);
}

void DatumEnsembleMember_EPSG_DAO::ResolveReferences(DatumEnsembleMember * /*entity*/) {}

// Save finds a row by the member datum alone; the membership itself is the pair (ensemble,
// member): the row of this pair is updated, and a datum saved as the member of another ensemble
// gets a row of its own there instead of being moved out of the first.
bool DatumEnsembleMember_EPSG_DAO::Update(DatumEnsembleMember *entity)
{
    if (entity == nullptr)
        return false;
    const int rows = GetMapper()->GetSQLite()->ExecuteScalar(
        "select count(*) from epsg_datumensemblemember where datum_ensemble_code = " +
        std::to_string(entity->ensembleCode) + " and datum_code = " + std::to_string(entity->datumCode));
    if (!(rows > 0 ? GetMapper()->Update(*entity) : GetMapper()->Insert(*entity)))
        return false;
    // The saved member becomes the cached one for its datum (an older copy stays alive).
    if (GetCached(entity->datumCode) != entity)
        AddToCache(entity);
    return true;
}

bool DatumEnsembleMember_EPSG_DAO::Insert(DatumEnsembleMember *entity)
{
    return entity != nullptr && GetMapper()->Insert(*entity);
}

} // namespace Domain::EPSG
