// Data access to table epsg_datumensemblemember.
//
// Members of datum ensembles: one row per (ensemble, member datum); the cache is keyed by the
// member datum. Lists come in member sequence order.
#pragma once

#include "Domain/EPSG/Entities/DatumEnsembleMember.h"
#include "Domain/EPSG/Database/EPSG_Entity_DAO.h"

#include <vector>

namespace Domain::EPSG {

class DatumEnsembleMember_EPSG_DAO : public EPSG_Entity_DAO<DatumEnsembleMember> {
public:
    DatumEnsembleMember_EPSG_DAO(DB::SQLite *connection, int dataModel);
    ~DatumEnsembleMember_EPSG_DAO() override;

    int GetDataModel() const { return GetMapper()->GetDataModel(); }

    // The members of an ensemble datum in datum_sequence order (each read anew and cached);
    // empty when the ensemble has no member rows. The list is the caller's, the members the
    // cache's.
    std::vector<DatumEnsembleMember *> GetMembersOfEnsemble(int ensembleCode);
    // The codes of the ensembles that list the datum as a member, in code order.
    std::vector<int> GetEnsemblesOfMember(int datumCode);
    // Deletes the member rows of an ensemble; its cached members leave the cache.
    void DeleteMembersOfEnsemble(int ensembleCode);

    void ResolveReferences(DatumEnsembleMember *entity) override;
    bool Update(DatumEnsembleMember *entity) override;
    bool Insert(DatumEnsembleMember *entity) override;
};

} // namespace Domain::EPSG
