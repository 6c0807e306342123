// Row mapper of table epsg_datumensemblemember.
//
// Members of datum ensembles (epsg_datumensemblemember). A membership row is keyed by its
// member datum (datum_code), which is the member's code; the update rewrites every row of that
// member datum.
#pragma once

#include "Domain/EPSG/Entities/DatumEnsembleMember.h"
#include "Domain/EPSG/Database/Entity_DBMapper.h"

namespace Domain::EPSG {

class DatumEnsembleMember_DBMapper : public EntityDBMapper<DatumEnsembleMember> {
public:
    DatumEnsembleMember_DBMapper(DB::SQLite *connection, int dataModel);
    ~DatumEnsembleMember_DBMapper() override;

    void ReadRow(const DB::SQLiteResult &result, Entity &entity) override;
    std::string GetUpdateSQL() const override;
    std::string GetInsertSQL() const override;
    bool BindFields(const Entity &entity, DB::SQLiteQuery &query, bool isUpdate) override;
};

} // namespace Domain::EPSG
