/*
 * Maps rows of epsg_datumensemblemember, each holding an ensemble code, a member datum code and a
 * sequence number. ReadRow reads them from columns 0 to 2. An update rewrites only the sequence
 * and finds its row by the ensemble and datum pair, so its binds start with the sequence. An
 * insert binds all three in column order.
 */
#include "Domain/EPSG/Database/Tables/DatumEnsembleMember_DBMapper.h"

#include "Domain/EPSG/Entities/EntityTypes.h"

namespace Domain::EPSG {

DatumEnsembleMember_DBMapper::DatumEnsembleMember_DBMapper(DB::SQLite *connection, int dataModel)
    : EntityDBMapper<DatumEnsembleMember>(connection, dataModel)
{
}

DatumEnsembleMember_DBMapper::~DatumEnsembleMember_DBMapper() = default;

void DatumEnsembleMember_DBMapper::ReadRow(const DB::SQLiteResult &result, Entity &entity)
{
    auto &e = As(entity);
    e.ensembleCode = ReadIntColumn(result, 0);
    e.datumCode = ReadIntColumn(result, 1);
    e.sequence = ReadIntColumn(result, 2);
}

std::string DatumEnsembleMember_DBMapper::GetUpdateSQL() const
{
    // A member is one (ensemble, member datum) row: a datum may belong to several ensembles.
    return "update epsg_datumensemblemember set datum_sequence = ? where datum_ensemble_code = ? "
           "and datum_code = ? ;";
}

std::string DatumEnsembleMember_DBMapper::GetInsertSQL() const
{
    // Values in the column order ReadRow reads: ensemble, datum, sequence.
    return "insert into epsg_datumensemblemember values (?,?,?);";
}

bool DatumEnsembleMember_DBMapper::BindFields(const Entity &entity, DB::SQLiteQuery &query,
                                              bool isUpdate)
{
    const auto &e = As(entity);
    // Example: ensemble 100, datum 7, sequence 2 binds 2, 100, 7 for the update and 100, 7, 2 for
    // the insert.
    if (isUpdate) {
        query.BindInt(e.sequence);
        query.BindInt(e.ensembleCode);
        query.BindInt(e.datumCode);
    } else {
        query.BindInt(e.ensembleCode);
        query.BindInt(e.datumCode);
        query.BindInt(e.sequence);
    }
    // Nothing is checked, so binding always succeeds.
    return true;
}

} // namespace Domain::EPSG
