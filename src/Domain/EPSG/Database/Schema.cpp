/*
 * Holds the SQL that creates the EPSG tables of a user file: eighteen CREATE TABLE IF NOT EXISTS
 * statements and one CREATE INDEX IF NOT EXISTS on epsg_usage(object_code). GetSchemaScript joins
 * them into one newline-separated script, built on first use and then shared. GetSchemaTableNames
 * lists the eighteen tables in the same order as their statements. Because every statement carries
 * IF NOT EXISTS, running the script on a file that already has some or all of these tables leaves
 * those tables and their rows untouched and only adds what is missing. It never changes an
 * existing table's columns.
 */
#include "Domain/EPSG/Database/Schema.h"

namespace Domain::EPSG {

namespace {

// The key names are local to each table in SQLite; pk_coordinate_operationpath names the keys of
// three tables and pk_area the key of epsg_extent. They are kept as they are because existing
// user files carry them.
const char *const kStatements[] = {
    "CREATE TABLE IF NOT EXISTS epsg_coordinateaxis ("
    "coord_axis_code INTEGER UNIQUE, "
    "coord_sys_code INTEGER NOT NULL, "
    "coord_axis_name_code INTEGER NOT NULL, "
    "coord_axis_orientation TEXT NOT NULL, "
    "coord_axis_abbreviation TEXT NOT NULL, "
    "uom_code INTEGER, "
    "coord_axis_order INTEGER NOT NULL, "
    "CONSTRAINT pk_coordinateaxis PRIMARY KEY (coord_sys_code, coord_axis_name_code));",

    "CREATE TABLE IF NOT EXISTS epsg_coordinateaxisname ("
    "coord_axis_name_code INTEGER NOT NULL, "
    "coord_axis_name TEXT NOT NULL, "
    "description TEXT, "
    "remarks TEXT, "
    "information_source TEXT, "
    "data_source TEXT NOT NULL, "
    "revision_date DATE NOT NULL, "
    "change_id TEXT, "
    "deprecated INTEGER NOT NULL, "
    "CONSTRAINT pk_coordinateaxisname PRIMARY KEY (coord_axis_name_code));",

    "CREATE TABLE IF NOT EXISTS epsg_coordoperation ("
    "coord_op_code INTEGER NOT NULL, "
    "coord_op_name TEXT NOT NULL, "
    "coord_op_type TEXT NOT NULL, "
    "source_crs_code INTEGER, "
    "target_crs_code INTEGER, "
    "coord_tfm_version TEXT, "
    "coord_op_variant INTEGER, "
    "area_of_use_code INTEGER, "
    "coord_op_scope TEXT, "
    "coord_op_accuracy REAL, "
    "coord_op_method_code INTEGER, "
    "uom_code_source_coord_diff INTEGER, "
    "uom_code_target_coord_diff INTEGER, "
    "remarks TEXT, "
    "information_source TEXT, "
    "data_source TEXT NOT NULL, "
    "revision_date DATE NOT NULL, "
    "change_id TEXT, "
    "show_operation INTEGER NOT NULL, "
    "deprecated INTEGER NOT NULL, "
    "CONSTRAINT pk_coordinate_operation PRIMARY KEY (coord_op_code));",

    "CREATE TABLE IF NOT EXISTS epsg_coordoperationmethod ("
    "coord_op_method_code INTEGER NOT NULL, "
    "coord_op_method_name TEXT NOT NULL, "
    "reverse_op INTEGER NOT NULL, "
    "formula TEXT, "
    "example TEXT, "
    "remarks TEXT, "
    "information_source TEXT, "
    "data_source TEXT NOT NULL, "
    "revision_date DATE NOT NULL, "
    "change_id TEXT, "
    "deprecated INTEGER NOT NULL, "
    "CONSTRAINT pk_coordinate_operationmethod PRIMARY KEY (coord_op_method_code));",

    "CREATE TABLE IF NOT EXISTS epsg_coordoperationparam ("
    "parameter_code INTEGER NOT NULL, "
    "parameter_name TEXT NOT NULL, "
    "description TEXT, "
    "information_source TEXT, "
    "data_source TEXT NOT NULL, "
    "revision_date DATE NOT NULL, "
    "change_id TEXT, "
    "deprecated INTEGER NOT NULL, "
    "CONSTRAINT pk_coordinate_operationparamet PRIMARY KEY (parameter_code));",

    "CREATE TABLE IF NOT EXISTS epsg_coordoperationparamusage ("
    "coord_op_method_code INTEGER NOT NULL, "
    "parameter_code INTEGER NOT NULL, "
    "sort_order INTEGER NOT NULL, "
    "param_sign_reversal TEXT, "
    "CONSTRAINT pk_coordinate_operationparame2 PRIMARY KEY (parameter_code, "
    "coord_op_method_code));",

    "CREATE TABLE IF NOT EXISTS epsg_coordoperationparamvalue ("
    "coord_op_code INTEGER NOT NULL, "
    "coord_op_method_code INTEGER NOT NULL, "
    "parameter_code INTEGER NOT NULL, "
    "parameter_value REAL, "
    "param_value_file_ref TEXT, "
    "uom_code INTEGER, "
    "CONSTRAINT pk_coordinate_operationparame3 PRIMARY KEY (coord_op_code, parameter_code, "
    "coord_op_method_code));",

    "CREATE TABLE IF NOT EXISTS epsg_coordoperationpath ("
    "concat_operation_code INTEGER NOT NULL, "
    "single_operation_code INTEGER NOT NULL, "
    "op_path_step INTEGER NOT NULL, "
    "CONSTRAINT pk_coordinate_operationpath PRIMARY KEY (concat_operation_code, "
    "single_operation_code));",

    "CREATE TABLE IF NOT EXISTS epsg_coordinatereferencesystem ("
    "coord_ref_sys_code INTEGER NOT NULL, "
    "coord_ref_sys_name TEXT NOT NULL, "
    "area_of_use_code INTEGER, "
    "coord_ref_sys_kind TEXT NOT NULL, "
    "coord_sys_code INTEGER, "
    "datum_code INTEGER, "
    "base_crs_code INTEGER, "
    "projection_conv_code INTEGER, "
    "cmpd_horizcrs_code INTEGER, "
    "cmpd_vertcrs_code INTEGER, "
    "crs_scope TEXT, "
    "remarks TEXT, "
    "information_source TEXT, "
    "data_source TEXT NOT NULL, "
    "revision_date DATE NOT NULL, "
    "change_id TEXT, "
    "deprecated INTEGER NOT NULL, "
    "show_crs INTEGER NOT NULL, "
    "CONSTRAINT pk_coordinatereferencesystem PRIMARY KEY (coord_ref_sys_code));",

    "CREATE TABLE IF NOT EXISTS epsg_coordinatesystem ("
    "coord_sys_code INTEGER NOT NULL, "
    "coord_sys_name TEXT NOT NULL, "
    "coord_sys_type TEXT NOT NULL, "
    "dimension INTEGER NOT NULL, "
    "remarks TEXT, "
    "information_source TEXT, "
    "data_source TEXT NOT NULL, "
    "revision_date DATE NOT NULL, "
    "change_id TEXT, "
    "deprecated INTEGER NOT NULL, "
    "CONSTRAINT pk_coordinatesystem PRIMARY KEY (coord_sys_code));",

    "CREATE TABLE IF NOT EXISTS epsg_datum ("
    "datum_code INTEGER NOT NULL, "
    "datum_name TEXT NOT NULL, "
    "datum_type TEXT NOT NULL, "
    "origin_description TEXT, "
    "realization_epoch TEXT, "
    "ellipsoid_code INTEGER, "
    "prime_meridian_code INTEGER, "
    "area_of_use_code INTEGER NOT NULL, "
    "datum_scope TEXT NOT NULL, "
    "remarks TEXT, "
    "information_source TEXT, "
    "data_source TEXT NOT NULL, "
    "revision_date DATE NOT NULL, "
    "change_id TEXT, "
    "deprecated INTEGER NOT NULL, "
    "conventional_rs_code INTEGER, "
    "publication_date TEXT, "
    "frame_reference_epoch REAL, "
    "realization_method_code INTEGER, "
    "anchor_epoch REAL, "
    "CONSTRAINT pk_datum PRIMARY KEY (datum_code));",

    // Ensemble members have no key: a member datum may belong to several ensembles.
    "CREATE TABLE IF NOT EXISTS epsg_datumensemblemember ("
    "datum_ensemble_code INTEGER NOT NULL, "
    "datum_code INTEGER NOT NULL, "
    "datum_sequence INTEGER NOT NULL);",

    "CREATE TABLE IF NOT EXISTS epsg_ellipsoid ("
    "ellipsoid_code INTEGER NOT NULL, "
    "ellipsoid_name TEXT NOT NULL, "
    "semi_major_axis REAL NOT NULL, "
    "uom_code INTEGER NOT NULL, "
    "inv_flattening REAL, "
    "semi_minor_axis REAL, "
    "ellipsoid_shape INTEGER NOT NULL, "
    "remarks TEXT, "
    "information_source TEXT, "
    "data_source TEXT NOT NULL, "
    "revision_date DATE NOT NULL, "
    "change_id TEXT, "
    "deprecated INTEGER NOT NULL, "
    "CONSTRAINT pk_ellipsoid PRIMARY KEY (ellipsoid_code));",

    "CREATE TABLE IF NOT EXISTS epsg_primemeridian ("
    "prime_meridian_code INTEGER NOT NULL, "
    "prime_meridian_name TEXT NOT NULL, "
    "greenwich_longitude REAL NOT NULL, "
    "uom_code INTEGER NOT NULL, "
    "remarks TEXT, "
    "information_source TEXT, "
    "data_source TEXT NOT NULL, "
    "revision_date DATE NOT NULL, "
    "change_id TEXT, "
    "deprecated INTEGER NOT NULL, "
    "CONSTRAINT pk_primemeridian PRIMARY KEY (prime_meridian_code));",

    "CREATE TABLE IF NOT EXISTS epsg_unitofmeasure ("
    "uom_code INTEGER NOT NULL, "
    "unit_of_meas_name TEXT NOT NULL, "
    "unit_of_meas_type TEXT, "
    "target_uom_code INTEGER NOT NULL, "
    "factor_b REAL, "
    "factor_c REAL, "
    "remarks TEXT, "
    "information_source TEXT, "
    "data_source TEXT NOT NULL, "
    "revision_date DATE NOT NULL, "
    "change_id TEXT, "
    "deprecated INTEGER NOT NULL, "
    "CONSTRAINT pk_unitofmeasure PRIMARY KEY (uom_code));",

    // Extents, scopes and usages come from the dataset version 10 layout; their metadata columns
    // may be NULL.
    "CREATE TABLE IF NOT EXISTS epsg_extent ("
    "extent_code INTEGER NOT NULL, "
    "extent_name TEXT NOT NULL, "
    "extent_description TEXT NOT NULL, "
    "bbox_south_bound_lat REAL, "
    "bbox_west_bound_lon REAL, "
    "bbox_north_bound_lat REAL, "
    "bbox_east_bound_lon REAL, "
    "area_polygon_file_ref TEXT, "
    "iso_a2_code TEXT, "
    "iso_a3_code TEXT, "
    "iso_n_code INTEGER, "
    "vertical_extent_min REAL, "
    "vertical_extent_max REAL, "
    "vertical_extent_crs_code INTEGER, "
    "temporal_extent_begin TEXT, "
    "temporal_extent_end TEXT, "
    "remarks TEXT, "
    "information_source TEXT, "
    "data_source TEXT, "
    "revision_date DATE, "
    "change_id TEXT, "
    "deprecated INTEGER, "
    "CONSTRAINT pk_area PRIMARY KEY (extent_code));",

    "CREATE TABLE IF NOT EXISTS epsg_scope ("
    "scope_code INTEGER NOT NULL, "
    "scope TEXT NOT NULL, "
    "remarks TEXT, "
    "information_source TEXT, "
    "data_source TEXT, "
    "revision_date DATE, "
    "change_id TEXT, "
    "deprecated INTEGER, "
    "CONSTRAINT pk_coordinate_operationpath PRIMARY KEY (scope_code));",

    "CREATE TABLE IF NOT EXISTS epsg_usage ("
    "usage_code INTEGER NOT NULL, "
    "object_table_name TEXT NOT NULL, "
    "object_code INTEGER NOT NULL, "
    "extent_code INTEGER NOT NULL, "
    "scope_code INTEGER NOT NULL, "
    "CONSTRAINT pk_coordinate_operationpath PRIMARY KEY (usage_code));",

    "CREATE INDEX IF NOT EXISTS epsg_usage_index on epsg_usage(object_code);",
};

// Concatenates kStatements in array order, one per line. Order matters for the final entry: the
// index statement refers to epsg_usage, so it must follow that table's CREATE statement, or on an
// empty file SQLite would report that the table does not exist.
std::string JoinStatements()
{
    // Every statement already ends in ";", so the joined text is one multi-statement SQL script,
    // which SQLite's exec interface runs statement by statement from first to last.
    std::string script;
    // The range-for covers all nineteen entries of the array, so a statement added to kStatements
    // reaches the script with no other change here.
    for (const char *statement : kStatements) {
        // Each entry points at a string literal with static storage. Appending copies its
        // characters, so the script owns its text.
        script += statement;
        // SQL separates the statements by their semicolons and doesn't need the newline; it only
        // puts one statement per line.
        script += '\n';
    }
    // Returned by value; GetSchemaScript keeps the one long-lived copy.
    return script;
}

} // namespace

// Returns a reference to one string shared by all callers, valid for the rest of the program.
const std::string &GetSchemaScript()
{
    // A function-local static is initialised on the first call only. C++ guarantees that this
    // initialisation runs once even when several threads call at the same time, and later calls
    // return the same string without rebuilding it.
    static const std::string script = JoinStatements();
    return script;
}

// Lists the tables the script creates, without the index. The eighteen names match the names in
// the CREATE TABLE statements, in the same order.
const std::vector<std::string> &GetSchemaTableNames()
{
    // The names are written out a second time rather than read from kStatements, so adding or
    // renaming a table means changing both lists. As written, the two agree entry by entry.
    static const std::vector<std::string> names = {
        "epsg_coordinateaxis",           "epsg_coordinateaxisname",
        "epsg_coordoperation",           "epsg_coordoperationmethod",
        "epsg_coordoperationparam",      "epsg_coordoperationparamusage",
        "epsg_coordoperationparamvalue", "epsg_coordoperationpath",
        "epsg_coordinatereferencesystem", "epsg_coordinatesystem",
        "epsg_datum",                    "epsg_datumensemblemember",
        "epsg_ellipsoid",                "epsg_primemeridian",
        "epsg_unitofmeasure",            "epsg_extent",
        "epsg_scope",                    "epsg_usage",
    };
    // Like the script, the vector is a function-local static built once and returned by const
    // reference, so callers share it and can't change it.
    return names;
}

} // namespace Domain::EPSG
