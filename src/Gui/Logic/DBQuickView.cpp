/*
 * Fills a plain text grid with one table of an EPSG database for the data-table browser. TextTable
 * is the grid, rows of strings all as wide as its column count, with row 0 holding headings and
 * column 0 holding row numbers. For each numeric table type, DBQuickView chooses an SQL select
 * whose shape depends on the database's data model, the matching headings and the columns to show
 * as No/Yes. WriteHeadings fills row 0 and Fill runs the select into rows 1 to n. GetTables pulls
 * the table names out of the select so that MissingTables and MissingTablesText can say what a
 * database lacks before any query runs.
 */
#include "Gui/Logic/DBQuickView.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <memory>
#include <regex>
#include <cstdint>
#include <initializer_list>

#include "DB/SQLite.h"
#include "Domain/EPSG/Database/EPSG_DB.h"
#include "Domain/EPSG/Population/DatabaseStartup.h"
#include "Domain/EPSG/Population/ReferenceDatabaseBuilder.h"
#include "Utils/Stringutils.h"

namespace Gui {

// ---- TextTable ----------------------------------------------------------------------------------

void TextTable::SetRowCount(int count)
{
    // New rows get the current column count, which keeps every row exactly m_columnCount cells
    // wide; Cell and SetCell depend on that. A negative count empties the table.
    const std::size_t old = m_rows.size();
    m_rows.resize(count < 0 ? 0 : count);
    for (std::size_t row = old; row < m_rows.size(); ++row)
        m_rows[row].resize(m_columnCount);
}

// Resizes every existing row, so a smaller count drops the cells beyond it.
void TextTable::SetColumnCount(int count)
{
    m_columnCount = count < 0 ? 0 : count;
    for (auto &row : m_rows)
        row.resize(m_columnCount);
}

// Grows the table as needed: SetCell(3, 5, "x") on a 2 by 2 table first makes it 6 columns wide
// and 4 rows high. Negative indices are ignored.
void TextTable::SetCell(int row, int column, std::string text)
{
    if (row < 0 || column < 0)
        return;
    if (column >= m_columnCount)
        SetColumnCount(column + 1);
    if (row >= RowCount())
        SetRowCount(row + 1);
    m_rows[row][column] = std::move(text);
}

// Widens the table to the row's length, then pads or cuts the row to the column count. Writing at
// RowCount appends, writing past it fills the gap with empty rows first, and writing below it
// replaces the row.
void TextTable::SetRow(int row, std::vector<std::string> texts)
{
    if (row < 0)
        return;
    if (static_cast<int>(texts.size()) > m_columnCount)
        SetColumnCount(static_cast<int>(texts.size()));
    texts.resize(m_columnCount);
    if (row == RowCount())
        m_rows.push_back(std::move(texts));
    else {
        if (row > RowCount())
            SetRowCount(row + 1);
        m_rows[row] = std::move(texts);
    }
}

// An index out of range is ignored.
void TextTable::RemoveRow(int row)
{
    if (row >= 0 && row < RowCount())
        m_rows.erase(m_rows.begin() + row);
}

// A read out of range gives a reference to one static empty string, so callers may read past the
// table's edges.
const std::string &TextTable::Cell(int row, int column) const
{
    static const std::string empty;
    if (row < 0 || row >= RowCount() || column < 0 || column >= m_columnCount)
        return empty;
    return m_rows[row][column];
}

// ---- The queries --------------------------------------------------------------------------------

namespace {

// The usage of a record, joined with its table name in the join itself: a record without usage
// keeps one row with empty extent and scope, and a usage of another table with the same object
// code neither adds nor hides a row.
std::string UsageJoins(const std::string &codeColumn, const std::string &tableName)
{
    // Both names are spliced into the SQL as they are given. A record with two usages yields two
    // rows, one per extent and scope.
    return " left join epsg_usage usage on " + codeColumn + " = usage.object_code and "
           "usage.object_table_name = '" + tableName + "'"
           " left join epsg_extent extent on usage.extent_code = extent.extent_code"
           " left join epsg_scope scope on usage.scope_code = scope.scope_code";
}

// In the v10 model the area and scope come through the usage tables and the base CRS through
// base_crs_code; the older model reads area_of_use_code, crs_scope and source_geogcrs_code. Both
// give the same 18 columns in the same order, with show_crs at 16 and deprecated at 17, the
// columns FlagColumns marks for type 6.
std::string CRSSelect(bool v10)
{
    std::string sql = "select crs.coord_ref_sys_code, crs.coord_ref_sys_name, ";
    sql += v10 ? "extent.extent_name" : "area.area_name";
    sql += ", crs.coord_ref_sys_kind, cs.coord_sys_name, d.datum_name, s_crs.coord_ref_sys_name, "
           "co.coord_op_name, h_crs.coord_ref_sys_name, v_crs.coord_ref_sys_name, ";
    sql += v10 ? "scope.scope" : "crs.crs_scope";
    sql += ", crs.remarks, crs.information_source, crs.data_source, crs.revision_date, "
           "crs.change_id, crs.show_crs, crs.deprecated from epsg_coordinatereferencesystem crs";
    sql += v10 ? UsageJoins("crs.coord_ref_sys_code", "epsg_coordinatereferencesystem")
               : " left join epsg_area area on crs.area_of_use_code = area.area_code";
    sql += " left join epsg_coordinatesystem cs on crs.coord_sys_code = cs.coord_sys_code"
           " left join epsg_datum d on crs.datum_code = d.datum_code";
    sql += v10 ? " left join epsg_coordinatereferencesystem s_crs on crs.base_crs_code = "
                 "s_crs.coord_ref_sys_code"
               : " left join epsg_coordinatereferencesystem s_crs on crs.source_geogcrs_code = "
                 "s_crs.coord_ref_sys_code";
    sql += " left join epsg_coordoperation co on crs.projection_conv_code = co.coord_op_code"
           " left join epsg_coordinatereferencesystem h_crs on crs.cmpd_horizcrs_code = "
           "h_crs.coord_ref_sys_code"
           " left join epsg_coordinatereferencesystem v_crs on crs.cmpd_vertcrs_code = "
           "v_crs.coord_ref_sys_code";
    return sql;
}

// Both models give 20 columns in the same order, the area and scope at 7 and 8, show_operation at
// 18 and deprecated at 19. The operation-type queries 28 to 30 reuse this select, so they share
// its flag columns.
std::string CoordOpSelect(bool v10)
{
    std::string sql = "select co.coord_op_code, co.coord_op_name, co.coord_op_type, "
                      "s_crs.coord_ref_sys_name, t_crs.coord_ref_sys_name, co.coord_tfm_version, "
                      "co.coord_op_variant, ";
    sql += v10 ? "extent.extent_name, scope.scope" : "area.area_name, co.coord_op_scope";
    sql += ", co.coord_op_accuracy, com.coord_op_method_name, s_uom.unit_of_meas_name, "
           "t_uom.unit_of_meas_name, co.remarks, co.information_source, co.data_source, "
           "co.revision_date, co.change_id, co.show_operation, co.deprecated "
           "from epsg_coordoperation co"
           " left join epsg_coordinatereferencesystem s_crs on co.source_crs_code = "
           "s_crs.coord_ref_sys_code"
           " left join epsg_coordinatereferencesystem t_crs on co.target_crs_code = "
           "t_crs.coord_ref_sys_code";
    sql += v10 ? UsageJoins("co.coord_op_code", "epsg_coordoperation")
               : " left join epsg_area area on co.area_of_use_code = area.area_code";
    sql += " left join epsg_coordoperationmethod com on co.coord_op_method_code = "
           "com.coord_op_method_code"
           " left join epsg_unitofmeasure s_uom on co.uom_code_source_coord_diff = s_uom.uom_code"
           " left join epsg_unitofmeasure t_uom on co.uom_code_target_coord_diff = t_uom.uom_code";
    return sql;
}

// Columns 0 to 14 are the same in every model, with deprecated at 14. Any non-zero model adds four
// columns and model 2 a fifth, so the old model gives 15 columns, v10 gives 19 and model 2 gives
// 20.
std::string DatumSelect(int dataModel)
{
    const bool v10 = dataModel != 0;
    std::string sql = "select d.datum_code, d.datum_name, d.datum_type, d.origin_description, "
                      "d.realization_epoch, e.ellipsoid_name, pm.prime_meridian_name, ";
    sql += v10 ? "extent.extent_name, scope.scope" : "area.area_name, d.datum_scope";
    sql += ", d.remarks, d.information_source, d.data_source, d.revision_date, d.change_id, "
           "d.deprecated";
    if (v10)
        sql += ", d.conventional_rs_code, d.publication_date, d.frame_reference_epoch, "
               "d.realization_method_code";
    if (dataModel == 2)
        sql += ", d.anchor_epoch";
    sql += " from epsg_datum d"
           " left join epsg_ellipsoid e on d.ellipsoid_code = e.ellipsoid_code"
           " left join epsg_primemeridian pm on d.prime_meridian_code = pm.prime_meridian_code";
    sql += v10 ? UsageJoins("d.datum_code", "epsg_datum")
               : " left join epsg_area area on d.area_of_use_code = area.area_code";
    return sql;
}

// Flag columns (result columns shown as "No"/"Yes") by type, one bit per column.
std::uint64_t FlagColumns(int type)
{
    // {16, 17} sets bits 16 and 17, giving 0x30000; Fill tests bit c for result column c.
    auto bits = [](std::initializer_list<int> columns) {
        std::uint64_t mask = 0;
        for (int column : columns)
            mask |= std::uint64_t{1} << column;
        return mask;
    };
    // Indices count the select's columns from 0, without the grid's row-number column: type 20
    // flags 6 (ellipsoid_shape) and 12 (deprecated).
    switch (type) {
    case 5: return bits({8});
    case 6: return bits({16, 17});
    case 7: return bits({9});
    case 8:
    case 28:
    case 29:
    case 30: return bits({18, 19});
    case 9: return bits({2, 10});
    case 10: return bits({7});
    case 14: return bits({14});
    case 20: return bits({6, 12});
    case 22: return bits({7});
    case 23: return bits({9});
    case 25: return bits({11});
    default: return 0;
    }
}

// Indexed by type - 28: type 28 lists transformations, 29 conversions and 30 concatenated
// operations.
const char *const OperationTypes[] = {"transformation", "conversion", "concatenated operation"};

} // namespace

// Keeps both pointers as given, so the database and the grid must outlive the view.
DBQuickView::DBQuickView(Domain::EPSG::EPSG_DB *db, TextTable *grid) : m_db(db), m_grid(grid) {}

std::string DBQuickView::GetSelect(int type) const
{
    // Without a database the current data model is assumed; any model other than 0 takes the v10
    // shape of the queries.
    const int model = m_db ? m_db->GetDataModel() : Domain::EPSG::EPSG_DB::DataModelCurrent;
    const bool v10 = model != 0;
    switch (type) {
    case 0:
        return "select al.alias_code, al.object_table_name, al.object_code, "
               "ns.naming_system_name, al.alias, al.remarks from epsg_alias al left join "
               "epsg_namingsystem ns on ns.naming_system_code = al.naming_system_code";
    case 1: return "select * from epsg_area";
    case 2: return "select * from epsg_change";
    case 3: return "select * from epsg_conventionalRS";
    case 4:
        return "select ca.coord_axis_code, cs.coord_sys_name, can.coord_axis_name, "
               "ca.coord_axis_orientation, ca.coord_axis_abbreviation, uom.unit_of_meas_name, "
               "ca.coord_axis_order from epsg_coordinateaxis ca"
               " left join epsg_coordinateaxisname can on ca.coord_axis_name_code = "
               "can.coord_axis_name_code"
               " left join epsg_coordinatesystem cs on ca.coord_sys_code = cs.coord_sys_code"
               " left join epsg_unitofmeasure uom on ca.uom_code = uom.uom_code";
    case 5: return "select * from epsg_coordinateaxisname";
    case 6: return CRSSelect(v10);
    case 7: return "select * from epsg_coordinatesystem";
    case 8: return CoordOpSelect(v10);
    case 9: return "select * from epsg_coordoperationmethod";
    case 10: return "select * from epsg_coordoperationparam";
    case 11:
        return "select pu.coord_op_method_code, pu.parameter_code, p.parameter_name, "
               "pu.sort_order, pu.param_sign_reversal from epsg_coordoperationparamusage pu "
               "left join epsg_coordoperationparam p on pu.parameter_code = p.parameter_code";
    case 12:
        return "select pv.coord_op_code, com.coord_op_method_name, p.parameter_name, "
               "pv.parameter_value, pv.param_value_file_ref, uom.unit_of_meas_name "
               "from epsg_coordoperationparamvalue pv"
               " left join epsg_coordoperationmethod com on pv.coord_op_method_code = "
               "com.coord_op_method_code"
               " left join epsg_coordoperationparam p on pv.parameter_code = p.parameter_code"
               " left join epsg_unitofmeasure uom on pv.uom_code = uom.uom_code";
    case 13:
        return "select cop.concat_operation_code, co.coord_op_name, cop.op_path_step "
               "from epsg_coordoperationpath cop left join epsg_coordoperation co on "
               "cop.single_operation_code = co.coord_op_code";
    case 14: return DatumSelect(model);
    case 15: return "select * from epsg_datumEnsemble";
    case 16: return "select * from epsg_datumEnsembleMember";
    case 17: return "select * from epsg_datumRealizationMethod";
    case 18: return "select * from epsg_definingOperation";
    case 19: return "select * from epsg_deprecation";
    case 20:
        return "select e.ellipsoid_code, e.ellipsoid_name, e.semi_major_axis, "
               "uom.unit_of_meas_name, e.inv_flattening, e.semi_minor_axis, e.ellipsoid_shape, "
               "e.remarks, e.information_source, e.data_source, e.revision_date, e.change_id, "
               "e.deprecated from epsg_ellipsoid e left join epsg_unitofmeasure uom on "
               "e.uom_code = uom.uom_code";
    case 21: return "select * from epsg_extent";
    case 22: return "select * from epsg_namingsystem";
    case 23:
        return "select pm.prime_meridian_code, pm.prime_meridian_name, pm.greenwich_longitude, "
               "uom.unit_of_meas_name, pm.remarks, pm.information_source, pm.data_source, "
               "pm.revision_date, pm.change_id, pm.deprecated from epsg_primemeridian pm "
               "left join epsg_unitofmeasure uom on pm.uom_code = uom.uom_code";
    case 24: return "select * from epsg_scope";
    case 25:
        return "select u.uom_code, u.unit_of_meas_name, u.unit_of_meas_type, "
               "ut.unit_of_meas_name, u.factor_b, u.factor_c, u.remarks, u.information_source, "
               "u.data_source, u.revision_date, u.change_id, u.deprecated "
               "from epsg_unitofmeasure u left join epsg_unitofmeasure ut on "
               "u.target_uom_code = ut.uom_code";
    case 26: return "select * from epsg_usage";
    case 28:
    case 29:
    case 30:
        // No query of type 8 has a where-clause: the operation type is the whole of it.
        return CoordOpSelect(v10) + " where co.coord_op_type = '" + OperationTypes[type - 28] +
               "'";
    case 31: return "select * from epsg_supersession";
    case 32: return "select * from epsg_versionhistory";
    // Type 27 and unknown types give an empty select, which Fill treats as nothing to show and
    // GetTables as no tables.
    default: return "";
    }
}

// Headings name the select's columns in order, without the row-number column that WriteHeadings
// puts in front.
std::vector<std::string> DBQuickView::GetHeadings(int type, bool v10DataModel)
{
    const std::string areaOfUse = v10DataModel ? "EXTENT" : "AREA_OF_USE";
    const std::vector<std::string> meta = {"REMARKS",       "INFORMATION_SOURCE", "DATA_SOURCE",
                                           "REVISION_DATE", "CHANGE_ID",          "DEPRECATED"};
    // Appends the six metadata headings that close the record tables' selects.
    auto withMeta = [&](std::vector<std::string> head) {
        head.insert(head.end(), meta.begin(), meta.end());
        return head;
    };
    switch (type) {
    case 0:
        return {"ALIAS_CODE", "OBJECT_TABLE_NAME", "OBJECT_CODE", "NAMING_SYSTEM", "ALIAS",
                "REMARKS"};
    case 1:
        return withMeta({"AREA_CODE", "AREA_NAME", "AREA_OF_USE", "AREA_SOUTH_BOUND_LAT",
                         "AREA_NORTH_BOUND_LAT", "AREA_WEST_BOUND_LON", "AREA_EAST_BOUND_LON",
                         "AREA_POLYGON_FILE_REF", "ISO_A2_CODE", "ISO_A3_CODE", "ISO_N_CODE"});
    case 2:
        return {"CHANGE_ID", "REPORT_DATE",     "DATE_CLOSED", "REPORTER", "REQUEST",
                "TABLES_AFFECTED", "CODES_AFFECTED", "COMMENT", "ACTION"};
    case 3: return withMeta({"CONVENTIONAL_RS_CODE", "CONVENTIONAL_RS_NAME"});
    case 4:
        return {"COORD_AXIS_CODE",         "COORD_SYS", "COORD_AXIS_NAME", "COORD_AXIS_ORIENTATION",
                "COORD_AXIS_ABBREVIATION", "UOM",       "ORDER"};
    case 5: return withMeta({"COORD_AXIS_NAME_CODE", "COORD_AXIS_NAME", "DESCRIPTION"});
    case 6: {
        auto head = withMeta({"COORD_REF_SYS_CODE", "COORD_REF_SYS_NAME", areaOfUse,
                              "COORD_REF_SYS_KIND", "COORD_SYS", "DATUM", "SOURCE_GEOGCRS",
                              "PROJECTION_CONV", "CMPD_HORIZCRS", "CMPD_VERTCRS", "CRS_SCOPE"});
        // SHOW_CRS goes before DEPRECATED, as crs.show_crs precedes crs.deprecated in the select.
        head.insert(head.end() - 1, "SHOW_CRS");
        return head;
    }
    case 7: return withMeta({"COORD_SYS_CODE", "COORD_SYS_NAME", "COORD_SYS_TYPE", "DIMENSION"});
    case 8:
    case 28:
    case 29:
    case 30: {
        auto head = withMeta({"COORD_OP_CODE", "COORD_OP_NAME", "COORD_OP_TYPE", "SOURCE_CRS",
                              "TARGET_CRS", "COORD_TFM_VERSION", "COORD_OP_VARIANT", areaOfUse,
                              "COORD_OP_SCOPE", "COORD_OP_ACCURACY", "COORD_OP_METHOD",
                              "UOM_SOURCE_COORD_DIFF", "UOM_TARGET_COORD_DIFF"});
        head.insert(head.end() - 1, "SHOW_OPERATION");
        return head;
    }
    case 9:
        return withMeta({"COORD_OP_METHOD_CODE", "COORD_OP_METHOD_NAME", "REVERSE_OP", "FORMULA",
                         "EXAMPLE"});
    case 10:
        return {"PARAMETER_CODE", "PARAMETER_NAME", "DESCRIPTION", "INFORMATION_SOURCE",
                "DATA_SOURCE",    "REVISION_DATE",  "CHANGE_ID",   "DEPRECATED"};
    case 11:
        return {"COORD_OP_METHOD_CODE", "PARAMETER_CODE", "PARAMETER_NAME", "SORT_ORDER",
                "PARAM_SIGN_REVERSAL"};
    case 12:
        return {"COORD_OP_CODE",   "COORD_OP_METHOD",      "PARAMETER",
                "PARAMETER_VALUE", "PARAM_VALUE_FILE_REF", "UOM"};
    case 13: return {"CONCAT_OPERATION_CODE", "SINGLE_OPERATION", "OP_PATH_STEP"};
    case 14: {
        auto head = withMeta({"DATUM_CODE", "DATUM_NAME", "DATUM_TYPE", "ORIGIN_DESCRIPTION",
                              "REALIZATION_EPOCH", "ELLIPSOID", "PRIME_MERIDIAN", areaOfUse,
                              "DATUM_SCOPE"});
        // These name the select's columns 15 to 19, which DatumSelect adds for non-zero models
        // (the first four) and model 2 (anchor epoch).
        head.insert(head.end(), {"CONVENTIONAL RS CODE", "PUBLICATION DATE",
                                 "FRAME REFERENCE EPOCH", "REALISATION METHOD CODE",
                                 "ANCHOR EPOCH"});
        return head;
    }
    case 15: return {"DATUM_ENSEMBLE_CODE", "ENSEMBLE_ACCURACY"};
    case 16: return {"DATUM_ENSEMBLE_CODE", "DATUM_CODE", "DATUM_SEQUENCE"};
    case 17: return withMeta({"REALIZATION_METHOD_CODE", "REALIZATION_METHOD_NAME"});
    case 18: return {"CRS_CODE", "CT_CODE"};
    case 19:
        return {"DEPRECATION_ID", "DEPRECATION_DATE", "CHANGE_ID",         "OBJECT_TABLE_NAME",
                "OBJECT_CODE",    "REPLACED_BY",      "DEPRECATION_REASON"};
    case 20:
        return withMeta({"ELLIPSOID_CODE", "ELLIPSOID_NAME", "SEMI_MAJOR_AXIS", "UOM",
                         "INV_FLATTENING", "SEMI_MINOR_AXIS", "ELLIPSOID_SHAPE"});
    case 21:
        return withMeta({"EXTENT_CODE", "EXTENT_NAME", "EXTENT_DESCRIPTION",
                         "BBOX_SOUTH_BOUND_LAT", "BBOX_WEST_BOUND_LON", "BBOX_NORTH_BOUND_LAT",
                         "BBOX_EAST_BOUND_LON", "AREA_POLYGON_FILE_REF", "ISO_A2_CODE",
                         "ISO_A3_CODE", "ISO_N_CODE", "VERTICAL_EXTENT_MIN",
                         "VERTICAL_EXTENT_MAX", "VERTICAL_EXTENT_CRS_CODE",
                         "TEMPORAL_EXTENT_BEGIN", "TEMPORAL_EXTENT_END"});
    case 22: return withMeta({"NAMING_SYSTEM_CODE", "NAMING_SYSTEM_NAME"});
    case 23:
        return withMeta(
            {"PRIME_MERIDIAN_CODE", "PRIME_MERIDIAN_NAME", "GREENWICH_LONGITUDE", "UOM"});
    case 24: return withMeta({"SCOPE_CODE", "SCOPE"});
    case 25:
        return withMeta({"UOM_CODE", "UNIT_OF_MEAS_NAME", "UNIT_OF_MEAS_TYPE", "TARGET_UOM",
                         "FACTOR_B", "FACTOR_C"});
    case 26:
        return {"USAGE_CODE", "OBJECT_TABLE_NAME", "OBJECT_CODE", "EXTENT_CODE", "SCOPE_CODE"};
    case 31:
        return {"SUPERSESSION_ID", "OBJECT_TABLE_NAME", "OBJECT_CODE", "SUPERSEDED_BY",
                "SUPERSESSION_TYPE", "SUPERSESSION_YEAR", "REMARKS"};
    case 32:
        return {"VERSION_HISTORY_CODE", "VERSION_DATE", "VERSION_NUMBER", "VERSION_REMARKS",
                "SUPERCEDED BY",        "SUPERCEDES"};
    default: return {};
    }
}

void DBQuickView::WriteHeadings(int type)
{
    // Without a database the older model's headings are used.
    const auto headings = GetHeadings(type, m_db && m_db->IsV10DataModel());
    // Sets the grid to exactly one column more than the headings, so extra columns of a table
    // shown before are dropped.
    m_grid->SetColumnCount(static_cast<int>(headings.size()) + 1);
    if (m_grid->RowCount() < 1)
        m_grid->SetRowCount(1);
    // Column 0 of the heading row stays blank above the row numbers.
    m_grid->SetCell(0, 0, "");
    for (std::size_t i = 0; i < headings.size(); ++i)
        m_grid->SetCell(0, static_cast<int>(i) + 1, headings[i]);
}

std::string DBQuickView::GetTableDisplayName(const std::string &tableName)
{
    static const std::map<std::string, std::string> names = {
        {"epsg_alias", "Alias"},
        {"epsg_area", "Area"},
        {"epsg_change", "Change"},
        {"epsg_conventionalRS", "Conventional RS"},
        {"epsg_coordinateaxis", "Coordinate Axis"},
        {"epsg_coordinateaxisname", "Coordinate Axis Name"},
        {"epsg_coordinatereferencesystem", "Coordinate Reference System"},
        {"epsg_coordinatesystem", "Coordinate System"},
        {"epsg_coordoperation", "Coord Operation"},
        {"epsg_coordoperationmethod", "Coord Operation Method"},
        {"epsg_coordoperationparam", "Coord Operation Param"},
        {"epsg_coordoperationparamusage", "Coord Operation Param Usage"},
        {"epsg_coordoperationparamvalue", "Coord Operation Param Value"},
        {"epsg_coordoperationpath", "Coord Operation Path"},
        {"epsg_datum", "Datum"},
        {"epsg_datumEnsemble", "Datum Ensemble"},
        {"epsg_datumEnsembleMember", "Datum Ensemble Member"},
        {"epsg_datumRealizationMethod", "Datum Realization Method"},
        {"epsg_deprecation", "Deprecation"},
        {"epsg_definingOperation", "Defining Operation"},
        {"epsg_ellipsoid", "Ellipsoid"},
        {"epsg_extent", "Extent"},
        {"epsg_namingsystem", "Naming System"},
        {"epsg_primemeridian", "Prime Meridian"},
        {"epsg_scope", "Scope"},
        {"epsg_supersession", "Supersession"},
        {"epsg_unitofmeasure", "Unit Of Measure"},
        {"epsg_usage", "Usage"},
        {"epsg_versionhistory", "Version History"},
    };
    auto it = names.find(tableName);
    // Lookup is case-sensitive; a name not in the map, such as "EPSG_AREA", is returned unchanged.
    return it == names.end() ? tableName : it->second;
}

std::string DBQuickView::FormatChangeId(double value)
{
    char buffer[64];
    // Shows exactly three decimals, so 2019.5 becomes "2019.500". A value too long for the buffer
    // in fixed notation is shown as "0.000".
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value,
                                   std::chars_format::fixed, 3);
    if (ec != std::errc())
        return "0.000";
    return std::string(buffer, end);
}

std::vector<std::string> DBQuickView::GetTables(int type) const
{
    std::vector<std::string> tables;
    // Matches "from" or "join" in any case; the name stops at the first character that is not a
    // letter, and aliases such as s_crs never match.
    static const std::regex tableName(R"(\b(?:from|join)\s+(epsg_[A-Za-z]+))",
                                      std::regex::icase);
    const std::string sql = GetSelect(type);
    // Type 4 gives epsg_coordinateaxis, epsg_coordinateaxisname, epsg_coordinatesystem and
    // epsg_unitofmeasure, in the order the select names them.
    for (auto it = std::sregex_iterator(sql.begin(), sql.end(), tableName);
         it != std::sregex_iterator(); ++it) {
        const std::string name = (*it)[1];
        // Each name is kept once, at its first place, even though the CRS select joins
        // epsg_coordinatereferencesystem four times.
        bool seen = false;
        for (const auto &t : tables)
            seen = seen || t == name;
        if (!seen)
            tables.push_back(name);
    }
    return tables;
}

bool DBQuickView::HasTables(int type) const
{
    // Needs an open connection; a type with an empty select has no tables and so counts as having
    // them all.
    return m_db && m_db->GetSQLite() && MissingTables(type).empty();
}

std::vector<std::string> DBQuickView::MissingTables(int type) const
{
    // Without a connection every table of the select counts as missing.
    if (!m_db || !m_db->GetSQLite())
        return GetTables(type);
    DB::SQLite &sqlite = *m_db->GetSQLite();
    std::vector<std::string> missing;
    for (const std::string &table : GetTables(type)) {
        // Looks among both tables and views, ignoring case, so a view of the same name stands in
        // for a table; a query that returns no result counts the table as missing.
        auto query = sqlite.GetQuery(
            "select count(*) from sqlite_master where type in ('table', 'view') and "
            "name = ? collate nocase");
        query->BindText(table);
        auto result = sqlite.ExecuteQuery(*query);
        if (!result || result->GetInt(0) == 0)
            missing.push_back(table);
    }
    return missing;
}

// Explains the lacking tables by kind of database, and is empty when nothing lacks or there is no
// database. With only epsg_scope missing, a user database gives "The user database has no table
// epsg_scope, which this table shows" followed by its ending.
std::string DBQuickView::MissingTablesText(int type) const
{
    const std::vector<std::string> missing = MissingTables(type);
    if (missing.empty() || !m_db)
        return std::string();
    const std::string lacks = std::string(missing.size() == 1 ? " has no table " : " has no tables ") +
                              JoinTexts(missing, ", ") + ", which this table shows";
    if (m_db->IsReference()) {
        namespace EPSG = Domain::EPSG;
        const std::string path = m_db->GetPath();
        std::vector<std::string> datasetTablesMissing;
        // Only a layout from 0 up to just below ReferenceLayout blames an older builder and adds
        // the path and rebuild advice; any other value gives the plain sentence.
        const int layout = EPSG::ReadReferenceLayout(path, datasetTablesMissing);
        if (layout < 0 || layout >= EPSG::ReferenceLayout)
            return "The reference database" + lacks + ".";
        return "The reference database" + lacks +
               ": it was built by an older release of the reference builder.\n\n" + path +
               "\n\n" +
               EPSG::ReferenceRebuildAdvice(path, EPSG::ReferenceBuilderCommand(),
                                            EPSG::ReferenceDataset);
    }
    if (m_db->IsUser()) {
        const std::vector<std::string> dataset = Domain::EPSG::DatasetTableNames();
        bool ofDataset = true;
        // ofDataset stays true only when every missing table is one of the dataset's table names;
        // then the text points to the reference database.
        for (const std::string &table : missing)
            ofDataset = ofDataset && std::find(dataset.begin(), dataset.end(), table) != dataset.end();
        if (ofDataset)
            return "The user database" + lacks +
                   ": the EPSG dataset's own tables are kept in the reference database "
                   "(Data > Database > Reference).";
        return "The user database" + lacks + ".";
    }
    return "This database" + lacks + ".";
}

// Returns the number of data rows written; an empty select or a null database or grid returns 0
// without touching the grid.
int DBQuickView::Fill(int type)
{
    const std::string sql = GetSelect(type);
    if (sql.empty() || !m_db || !m_grid)
        return 0;
    int count = 0;
    // The Data menus offer the tables of a data model, which a database may still lack (the
    // user database keeps 18 of them): such a table is shown empty, under its headings.
    if (HasTables(type)) {
        const std::uint64_t flags = FlagColumns(type);
        // The loop reads the result's current row before each Next, so any result that is not null
        // adds at least one row.
        std::unique_ptr<DB::SQLiteResult> result = m_db->GetSQLite()->ExecuteQuery(sql);
        if (result) {
            const int columns = result->GetColumnCount();
            // Only widens the grid here, so headings already written stay, and one column is kept
            // for the row number.
            if (m_grid->ColumnCount() < columns + 1)
                m_grid->SetColumnCount(columns + 1);
            do {
                ++count;
                std::vector<std::string> row;
                row.reserve(m_grid->ColumnCount());
                row.push_back(std::to_string(count));
                for (int c = 0; c < columns; ++c) {
                    // In the alias table, column 1 (the object table name) shows its display name,
                    // the change table's id gets three decimals, and a flag column shows "No" for
                    // 0 and "Yes" for anything else. The c < 64 test keeps the shift within the
                    // 64-bit mask.
                    if (type == 0 && c == 1)
                        row.push_back(GetTableDisplayName(result->GetString(c)));
                    else if (type == 2 && c == 0)
                        row.push_back(FormatChangeId(result->GetDouble(c)));
                    else if (c < 64 && (flags >> c & 1))
                        row.push_back(result->GetInt(c) == 0 ? "No" : "Yes");
                    else
                        row.push_back(result->GetString(c));
                }
                // count starts at 1, so row 0 keeps the headings.
                m_grid->SetRow(count, std::move(row));
            } while (result->Next());
        }
    }
    // Cuts off rows left over from a longer earlier fill; with no rows, or with tables lacking,
    // only the heading row remains.
    m_grid->SetRowCount(count + 1);
    return count;
}

} // namespace Gui
