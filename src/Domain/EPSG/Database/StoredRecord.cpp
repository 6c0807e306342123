#include "Domain/EPSG/Database/StoredRecord.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "DB/SQLite.h"
#include "DB/SQLiteException.h"
#include "Domain/EPSG/Database/EPSG_DAO.h"
#include "Domain/EPSG/Database/EPSG_DB.h"
#include "Domain/EPSG/Database/Tables/Usage_EPSG_DAO.h"
#include "Domain/EPSG/Entities/EntityTypes.h"

namespace Domain::EPSG {

namespace {

constexpr char kColumnSeparator = '\x1f';
constexpr char kRowSeparator = '\x1e';
constexpr char kNull = '\x02';

// Appends every row the statement selects. A column is its text and, for the numbers that text
// would round (SQLite writes a real with 15 digits), its exact binary value as well.
void AppendRows(DB::SQLite &sql, const std::string &select, int code, const char *usageTable,
                std::string &out)
{
    std::unique_ptr<DB::SQLiteQuery> query = sql.GetQuery(select);
    if (usageTable)
        query->BindText(usageTable);
    query->BindInt(code);
    std::unique_ptr<DB::SQLiteResult> row = sql.ExecuteQuery(*query);
    if (!row)
        return;
    do {
        for (int column = 0; column < row->GetColumnCount(); ++column) {
            if (row->IsNull(column)) {
                out += kNull;
            } else {
                out += row->GetString(column);
                char exact[40];
                std::snprintf(exact, sizeof exact, "%a", row->GetDouble(column));
                out += kColumnSeparator;
                out += exact;
            }
            out += kColumnSeparator;
        }
        out += kRowSeparator;
    } while (row->Next());
}

// The table name under which the usages of an entity type are kept; null for types without.
const char *UsageTableOf(int entityType)
{
    switch (entityType) {
    case etCoordRefSys: return Usage_EPSG_DAO::CRSTable;
    case etDatum: return Usage_EPSG_DAO::DatumTable;
    case etCoordOp: return Usage_EPSG_DAO::CoordOpTable;
    default: return nullptr;
    }
}

} // namespace

std::string StoredRecordText(EPSG_DB &db, int entityType, int code)
{
    EPSG_DAO *dao = db.GetDAO(entityType);
    DB::SQLite *sql = db.GetSQLite();
    if (!dao || !sql || dao->GetCodeColumn().empty())
        return {};
    // The sections of the record: a label and the rows, selected by code (and by the usage
    // table name where the statement asks for it).
    struct Section {
        const char *label;
        std::string select;
        const char *usageTable;
    };
    std::vector<Section> sections = {
        {"record", "select * from " + dao->GetTable() + " where " + dao->GetCodeColumn() + " = ?",
         nullptr}};
    if (const char *usageTable = UsageTableOf(entityType); usageTable && db.IsV10DataModel()) {
        sections.push_back({"usages",
                            "select * from epsg_usage where object_table_name = ? and "
                            "object_code = ? order by usage_code",
                            usageTable});
        sections.push_back({"scopes",
                            "select s.* from epsg_scope s join epsg_usage u on s.scope_code = "
                            "u.scope_code where u.object_table_name = ? and u.object_code = ? "
                            "order by u.usage_code",
                            usageTable});
    }
    if (entityType == etCoordOp) {
        sections.push_back({"values",
                            "select * from epsg_coordoperationparamvalue where coord_op_code = ? "
                            "order by parameter_code, coord_op_method_code",
                            nullptr});
        sections.push_back({"steps",
                            "select * from epsg_coordoperationpath where concat_operation_code = "
                            "? order by op_path_step, single_operation_code",
                            nullptr});
    }
    if (entityType == etDatum && db.IsV10DataModel())
        sections.push_back({"members",
                            "select * from epsg_datumensemblemember where datum_ensemble_code = ? "
                            "order by datum_sequence, datum_code",
                            nullptr});
    std::string text;
    try {
        for (const Section &section : sections) {
            text += section.label;
            text += kRowSeparator;
            AppendRows(*sql, section.select, code, section.usageTable, text);
        }
    } catch (const DB::SQLiteException &) {
        return {};
    }
    return text;
}

} // namespace Domain::EPSG
