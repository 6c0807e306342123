/*
 * Turns what the database holds for one record into comparable text, and finds the codes that
 * record names but the database lacks. Each public function gets the table and code column from
 * the entity's DAO in EPSG_DB and builds selects on the record's code. ForEachRow runs those
 * selects and binds an optional usage table name before the code. StoredRecordText joins labelled
 * sections of rows into one string. MissingReferences walks the per-type NamedRecord list and, in
 * the version 10 layout, the extent and scope columns of the usages.
 */
#include "Domain/EPSG/Database/StoredRecord.h"

#include <cstdio>
#include <functional>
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

// Text layout: a non-null column adds its text, kColumnSeparator, the %a form of its double value
// and kColumnSeparator. A null column adds kNull and kColumnSeparator. Each row ends with
// kRowSeparator. A null column and an empty text therefore give different strings.
constexpr char kColumnSeparator = '\x1f';
constexpr char kRowSeparator = '\x1e';
constexpr char kNull = '\x02';

// Runs the statement on the record's code (after the usage table name where it asks for one)
// and hands each row it selects to `take`.
void ForEachRow(DB::SQLite &sql, const std::string &select, int code, const char *usageTable,
                const std::function<void(const DB::SQLiteResult &)> &take)
{
    // Binding is positional. The usage table name goes first because every statement that takes
    // one puts "object_table_name = ?" ahead of the code placeholder.
    std::unique_ptr<DB::SQLiteQuery> query = sql.GetQuery(select);
    if (usageTable)
        query->BindText(usageTable);
    query->BindInt(code);
    std::unique_ptr<DB::SQLiteResult> row = sql.ExecuteQuery(*query);
    // A null result is treated as no selected row. Otherwise the result already stands on the
    // first row, so the loop takes that row before calling Next.
    if (!row)
        return;
    do {
        take(*row);
    } while (row->Next());
}

// Appends every row the statement selects. A column is its text and, for the numbers that text
// would round (SQLite writes a real with 15 digits), its exact binary value as well.
void AppendRows(DB::SQLite &sql, const std::string &select, int code, const char *usageTable,
                std::string &out)
{
    ForEachRow(sql, select, code, usageTable, [&out](const DB::SQLiteResult &row) {
        for (int column = 0; column < row.GetColumnCount(); ++column) {
            if (row.IsNull(column)) {
                out += kNull;
            } else {
                out += row.GetString(column);
                char exact[40];
                // %a keeps every bit of the double: a stored 0.1 appends "0.1" and then
                // "0x1.999999999999ap-4". Two reals whose text prints alike therefore still
                // differ. The form is appended for every non-null column, whatever its type.
                std::snprintf(exact, sizeof exact, "%a", row.GetDouble(column));
                out += kColumnSeparator;
                out += exact;
            }
            out += kColumnSeparator;
        }
        out += kRowSeparator;
    });
}

// The table name under which the usages of an entity type are kept; null for types without.
const char *UsageTableOf(int entityType)
{
    // The returned names are matched against epsg_usage.object_table_name. A null here leaves out
    // the usage sections and the extent and scope checks.
    switch (entityType) {
    case etCoordRefSys: return Usage_EPSG_DAO::CRSTable;
    case etDatum: return Usage_EPSG_DAO::DatumTable;
    case etCoordOp: return Usage_EPSG_DAO::CoordOpTable;
    default: return nullptr;
    }
}

// One column of a record's rows that names another record.
struct NamedRecord {
    const char *table;     // the rows that name it
    const char *keyColumn; // the column holding the record's own code
    const char *column;    // the code of the named record; NULL or 0 names none
    const char *target;    // the table of the named record
    // the column of the target table that must hold the named code
    const char *targetColumn;
    const char *kind;      // what the named record is, in words
};

constexpr const char *kCRS = "epsg_coordinatereferencesystem";
constexpr const char *kOp = "epsg_coordoperation";

// Gives the columns whose codes must exist in another table, per entity type. The lists are
// function-local statics, so the returned reference stays valid for the whole run. Other types get
// the empty list.
const std::vector<NamedRecord> &NamedRecordsOf(int entityType)
{
    static const std::vector<NamedRecord> none;
    static const std::vector<NamedRecord> crs = {
        {kCRS, "coord_ref_sys_code", "coord_sys_code", "epsg_coordinatesystem", "coord_sys_code",
         "coordinate system"},
        {kCRS, "coord_ref_sys_code", "datum_code", "epsg_datum", "datum_code", "datum"},
        {kCRS, "coord_ref_sys_code", "base_crs_code", kCRS, "coord_ref_sys_code", "base CRS"},
        {kCRS, "coord_ref_sys_code", "projection_conv_code", kOp, "coord_op_code", "projection"},
        {kCRS, "coord_ref_sys_code", "cmpd_horizcrs_code", kCRS, "coord_ref_sys_code",
         "horizontal CRS"},
        {kCRS, "coord_ref_sys_code", "cmpd_vertcrs_code", kCRS, "coord_ref_sys_code",
         "vertical CRS"},
    };
    static const std::vector<NamedRecord> datum = {
        {"epsg_datum", "datum_code", "ellipsoid_code", "epsg_ellipsoid", "ellipsoid_code",
         "ellipsoid"},
        {"epsg_datum", "datum_code", "prime_meridian_code", "epsg_primemeridian",
         "prime_meridian_code", "prime meridian"},
        {"epsg_datumensemblemember", "datum_ensemble_code", "datum_code", "epsg_datum",
         "datum_code", "member datum"},
    };
    static const std::vector<NamedRecord> operation = {
        {kOp, "coord_op_code", "source_crs_code", kCRS, "coord_ref_sys_code", "source CRS"},
        {kOp, "coord_op_code", "target_crs_code", kCRS, "coord_ref_sys_code", "target CRS"},
        {kOp, "coord_op_code", "coord_op_method_code", "epsg_coordoperationmethod",
         "coord_op_method_code", "method"},
        {kOp, "coord_op_code", "uom_code_source_coord_diff", "epsg_unitofmeasure", "uom_code",
         "unit"},
        {kOp, "coord_op_code", "uom_code_target_coord_diff", "epsg_unitofmeasure", "uom_code",
         "unit"},
        {"epsg_coordoperationparamvalue", "coord_op_code", "uom_code", "epsg_unitofmeasure",
         "uom_code", "unit"},
        {"epsg_coordoperationpath", "concat_operation_code", "single_operation_code", kOp,
         "coord_op_code", "step"},
    };
    static const std::vector<NamedRecord> axis = {
        {"epsg_coordinateaxis", "coord_axis_code", "coord_sys_code", "epsg_coordinatesystem",
         "coord_sys_code", "coordinate system"},
        {"epsg_coordinateaxis", "coord_axis_code", "coord_axis_name_code",
         "epsg_coordinateaxisname", "coord_axis_name_code", "axis name"},
        {"epsg_coordinateaxis", "coord_axis_code", "uom_code", "epsg_unitofmeasure", "uom_code",
         "unit"},
    };
    static const std::vector<NamedRecord> ellipsoid = {
        {"epsg_ellipsoid", "ellipsoid_code", "uom_code", "epsg_unitofmeasure", "uom_code", "unit"}};
    static const std::vector<NamedRecord> meridian = {
        {"epsg_primemeridian", "prime_meridian_code", "uom_code", "epsg_unitofmeasure", "uom_code",
         "unit"}};
    static const std::vector<NamedRecord> unit = {
        {"epsg_unitofmeasure", "uom_code", "target_uom_code", "epsg_unitofmeasure", "uom_code",
         "unit"}};
    switch (entityType) {
    case etCoordRefSys: return crs;
    case etDatum: return datum;
    case etCoordOp: return operation;
    case etCoordAxis: return axis;
    case etEllipsoid: return ellipsoid;
    case etPrimeMeridian: return meridian;
    case etUOM: return unit;
    default: return none;
    }
}

// Appends "kind code" for each code of the column that names no stored record.
void AppendMissing(DB::SQLite &sql, const std::string &select, int code, const char *usageTable,
                   const char *kind, std::vector<std::string> &out)
{
    // Column 0 is the only column the built select returns: the distinct missing code.
    ForEachRow(sql, select, code, usageTable, [&](const DB::SQLiteResult &row) {
        out.push_back(std::string(kind) + " " + row.GetString(0));
    });
}

} // namespace

bool StoredRecordExists(EPSG_DB &db, int entityType, int code)
{
    EPSG_DAO *dao = db.GetDAO(entityType);
    DB::SQLite *sql = db.GetSQLite();
    // Without a DAO, a connection or a code column there is nothing to look up, so the record is
    // taken as stored.
    if (!dao || !sql || dao->GetCodeColumn().empty())
        return true;
    std::unique_ptr<DB::SQLiteQuery> query = sql->GetQuery(
        "select 1 from " + dao->GetTable() + " where " + dao->GetCodeColumn() + " = ?");
    query->BindInt(code);
    return sql->ExecuteQuery(*query) != nullptr;
}

std::vector<std::string> MissingReferences(EPSG_DB &db, int entityType, int code)
{
    std::vector<std::string> missing;
    DB::SQLite *sql = db.GetSQLite();
    if (!sql)
        return missing;
    // For the datum column of a CRS this builds: "select distinct r.datum_code from
    // epsg_coordinatereferencesystem r where r.coord_ref_sys_code = ? and r.datum_code is not null
    // and r.datum_code <> 0 and not exists (select 1 from epsg_datum t where t.datum_code =
    // r.datum_code) order by r.datum_code". A given condition comes first, so its placeholder is
    // bound before the code. "distinct" gives one entry per missing code, even when several rows
    // name that code.
    const auto select = [](const char *table, const char *keyColumn, const char *column,
                           const char *target, const char *targetColumn, const char *condition) {
        return std::string("select distinct r.") + column + " from " + table + " r where " +
               condition + "r." + keyColumn + " = ? and r." + column + " is not null and r." +
               column + " <> 0 and not exists (select 1 from " + target + " t where t." +
               targetColumn + " = r." + column + ") order by r." + column;
    };
    // Entries follow the list order, and within one column ascending code. A CRS missing datum
    // 1234 and base CRS 5678 gives "datum 1234" before "base CRS 5678".
    for (const NamedRecord &named : NamedRecordsOf(entityType)) {
        // The member table of ensembles is in the version 10 layout only.
        if (std::string(named.table) == "epsg_datumensemblemember" && !db.IsV10DataModel())
            continue;
        AppendMissing(*sql,
                      select(named.table, named.keyColumn, named.column, named.target,
                             named.targetColumn, ""),
                      code, nullptr, named.kind, missing);
    }
    // Each usage names an extent and a scope. These are checked after the record's own columns.
    if (const char *usageTable = UsageTableOf(entityType); usageTable && db.IsV10DataModel()) {
        const char *condition = "r.object_table_name = ? and ";
        AppendMissing(*sql,
                      select("epsg_usage", "object_code", "extent_code", "epsg_extent",
                             "extent_code", condition),
                      code, usageTable, "extent", missing);
        AppendMissing(*sql,
                      select("epsg_usage", "object_code", "scope_code", "epsg_scope", "scope_code",
                             condition),
                      code, usageTable, "scope", missing);
    }
    return missing;
}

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
    // The record's own row comes first. A missing record still yields "record" and a row separator
    // with no rows after them.
    std::vector<Section> sections = {
        {"record", "select * from " + dao->GetTable() + " where " + dao->GetCodeColumn() + " = ?",
         nullptr}};
    // The scopes section joins through epsg_usage, so editing a scope row changes the text of
    // every record whose usages name that scope.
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
    // The order by clauses fix the row order, so reading unchanged rows twice gives the same text.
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
        // Each label is written even when its section selects no rows. An operation without
        // parameter values therefore still shows "values" in its text.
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
