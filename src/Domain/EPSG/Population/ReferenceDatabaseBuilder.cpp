#include "Domain/EPSG/Population/ReferenceDatabaseBuilder.h"

#include "Domain/EPSG/Database/DBVersion.h"

#include "BuildInfo.h"
#include "DB/SQLite.h"
#include "Domain/EPSG/Population/EPSG_DB_PopulatorRows.h"
#include "Domain/EPSG/Entities/EntityTypes.h"
#include "Domain/EPSG/Database/Schema.h"
#include "Utils/Stringutils.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

namespace Domain::EPSG {

namespace {

namespace fs = std::filesystem;

// A fault of the dataset itself (wrong layout, no EPSG version), as opposed to an SQLite error.
class DatasetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A dataset in a major version of PROJ's layout that the builder does not read.
class LayoutError : public std::runtime_error {
public:
    explicit LayoutError(const std::string &found)
        : std::runtime_error("it is in PROJ's database layout " + found +
                             " (DATABASE.LAYOUT.VERSION.MAJOR " + found +
                             " in its metadata), and the builder reads layout " +
                             std::to_string(ReadablePROJLayoutMajor) + " only") {}
};

// Tables without which a file is not an EPSG dataset in PROJ's layout.
const char *const kRequiredTables[] = {
    "metadata",       "unit_of_measure", "ellipsoid", "prime_meridian", "geodetic_datum",
    "coordinate_system", "axis",         "geodetic_crs", "projected_crs", "extent",
    "scope",          "usage"};

// PROJ's table of an object, named by `column` -> the table of this schema that holds it (null
// for a table without one, such as celestial bodies).
std::string ObjectTableMap(const std::string &column) {
    return "case " + column +
           " when 'unit_of_measure' then 'epsg_unitofmeasure'"
           " when 'ellipsoid' then 'epsg_ellipsoid'"
           " when 'prime_meridian' then 'epsg_primemeridian'"
           " when 'extent' then 'epsg_extent'"
           " when 'geodetic_crs' then 'epsg_coordinatereferencesystem'"
           " when 'projected_crs' then 'epsg_coordinatereferencesystem'"
           " when 'vertical_crs' then 'epsg_coordinatereferencesystem'"
           " when 'compound_crs' then 'epsg_coordinatereferencesystem'"
           " when 'engineering_crs' then 'epsg_coordinatereferencesystem'"
           " when 'geodetic_datum' then 'epsg_datum'"
           " when 'vertical_datum' then 'epsg_datum'"
           " when 'engineering_datum' then 'epsg_datum'"
           " when 'conversion' then 'epsg_coordoperation'"
           " when 'helmert_transformation' then 'epsg_coordoperation'"
           " when 'grid_transformation' then 'epsg_coordoperation'"
           " when 'other_transformation' then 'epsg_coordoperation'"
           " when 'concatenated_operation' then 'epsg_coordoperation'"
           " end";
}

// The tables of the published dataset beyond the schema's, with the columns the data-table
// window reads.
struct DatasetTable {
    const char *name;
    const char *columns;
};
const DatasetTable kDatasetTables[] = {
    {"epsg_alias",
     "alias_code INTEGER NOT NULL, object_table_name TEXT NOT NULL, object_code INTEGER"
     " NOT NULL, naming_system_code INTEGER, alias TEXT NOT NULL, remarks TEXT, CONSTRAINT"
     " pk_alias PRIMARY KEY (alias_code)"},
    {"epsg_change",
     "change_id TEXT NOT NULL, report_date DATE, date_closed DATE, reporter TEXT, request"
     " TEXT, tables_affected TEXT, codes_affected TEXT, comment TEXT, action TEXT,"
     " CONSTRAINT pk_change PRIMARY KEY (change_id)"},
    {"epsg_conventionalRS",
     "conventional_rs_code INTEGER NOT NULL, conventional_rs_name TEXT NOT NULL, remarks"
     " TEXT, information_source TEXT, data_source TEXT NOT NULL, revision_date DATE NOT"
     " NULL, change_id TEXT, deprecated SMALLINT NOT NULL, CONSTRAINT pk_conventionalrs"
     " PRIMARY KEY (conventional_rs_code)"},
    {"epsg_datumEnsemble",
     "datum_ensemble_code INTEGER NOT NULL, ensemble_accuracy DOUBLE, CONSTRAINT"
     " pk_datumensemble PRIMARY KEY (datum_ensemble_code)"},
    {"epsg_datumRealizationMethod",
     "realization_method_code INTEGER NOT NULL, realization_method_name TEXT NOT NULL,"
     " remarks TEXT, information_source TEXT, data_source TEXT NOT NULL, revision_date"
     " DATE NOT NULL, change_id TEXT, deprecated SMALLINT NOT NULL, CONSTRAINT"
     " pk_datumrealizationmethod PRIMARY KEY (realization_method_code)"},
    {"epsg_definingOperation",
     "crs_code INTEGER NOT NULL, ct_code INTEGER NOT NULL, CONSTRAINT pk_definingoperation"
     " PRIMARY KEY (crs_code, ct_code)"},
    {"epsg_deprecation",
     "deprecation_id INTEGER NOT NULL, deprecation_date DATE, change_id TEXT,"
     " object_table_name TEXT NOT NULL, object_code INTEGER NOT NULL, replaced_by INTEGER,"
     " deprecation_reason TEXT, CONSTRAINT pk_deprecation PRIMARY KEY (deprecation_id)"},
    {"epsg_namingsystem",
     "naming_system_code INTEGER NOT NULL, naming_system_name TEXT NOT NULL, remarks TEXT,"
     " information_source TEXT, data_source TEXT NOT NULL, revision_date DATE NOT NULL,"
     " change_id TEXT, deprecated SMALLINT NOT NULL, CONSTRAINT pk_namingsystem PRIMARY"
     " KEY (naming_system_code)"},
    {"epsg_supersession",
     "supersession_id INTEGER NOT NULL, object_table_name TEXT NOT NULL, object_code"
     " INTEGER NOT NULL, superseded_by INTEGER, supersession_type TEXT, supersession_year"
     " SMALLINT, remarks TEXT, CONSTRAINT pk_supersession PRIMARY KEY (supersession_id)"},
};

// The Helmert family stores its parameters as named columns; these are the EPSG parameters
// behind them, in the dataset's order of the parameters within the methods. The reference epoch
// is parameter 1047 for the time-dependent methods and 1049 for the time-specific ones; which
// one a method takes is decided from the program's reference rows (see HelmertEpochCode).
struct HelmertColumn {
    const char *value;
    const char *uom;
    int parameterCode;
    const char *parameterName;
};
const HelmertColumn kHelmertColumns[] = {
    {"tx", "translation_uom", 8605, "X-axis translation"},
    {"ty", "translation_uom", 8606, "Y-axis translation"},
    {"tz", "translation_uom", 8607, "Z-axis translation"},
    {"rx", "rotation_uom", 8608, "X-axis rotation"},
    {"ry", "rotation_uom", 8609, "Y-axis rotation"},
    {"rz", "rotation_uom", 8610, "Z-axis rotation"},
    {"scale_difference", "scale_difference_uom", 8611, "Scale difference"},
    {"rate_tx", "rate_translation_uom", 1040, "Rate of change of X-axis translation"},
    {"rate_ty", "rate_translation_uom", 1041, "Rate of change of Y-axis translation"},
    {"rate_tz", "rate_translation_uom", 1042, "Rate of change of Z-axis translation"},
    {"rate_rx", "rate_rotation_uom", 1043, "Rate of change of X-axis rotation"},
    {"rate_ry", "rate_rotation_uom", 1044, "Rate of change of Y-axis rotation"},
    {"rate_rz", "rate_rotation_uom", 1045, "Rate of change of Z-axis rotation"},
    {"rate_scale_difference", "rate_scale_difference_uom", 1046,
     "Rate of change of Scale difference"},
    {"epoch", "epoch_uom", 0, nullptr}, // 1047 or 1049, per method
    {"px", "pivot_uom", 8617, "Ordinate 1 of evaluation point"},
    {"py", "pivot_uom", 8618, "Ordinate 2 of evaluation point"},
    {"pz", "pivot_uom", 8667, "Ordinate 3 of evaluation point"},
};
constexpr int kParameterReferenceEpoch = 1047;
constexpr int kTransformationReferenceEpoch = 1049;

// What the dataset file offers: its tables and their columns.
class SourceLayout {
public:
    explicit SourceLayout(DB::SQLite &db) : m_db(db) {
        auto result = db.ExecuteQuery(
            "select name from src.sqlite_master where type in ('table', 'view')");
        if (result) {
            do
                m_tables.insert(result->GetString(0));
            while (result->Next());
        }
    }

    bool HasTable(const std::string &table) const { return m_tables.count(table) > 0; }

    bool HasColumn(const std::string &table, const std::string &column) {
        return Columns(table).count(column) > 0;
    }

    // The column qualified by `alias`, or "null" when the table lacks it.
    std::string ColumnOrNull(const std::string &table, const std::string &alias,
                             const std::string &column) {
        return HasColumn(table, column) ? alias + "." + column : std::string("null");
    }

    const std::set<std::string> &Columns(const std::string &table) {
        auto found = m_columns.find(table);
        if (found != m_columns.end())
            return found->second;
        std::set<std::string> &columns = m_columns[table];
        if (!HasTable(table))
            return columns;
        auto query = m_db.GetQuery("select name from pragma_table_info(?1, 'src')");
        query->BindText(table);
        auto result = m_db.ExecuteQuery(*query);
        if (result) {
            do
                columns.insert(result->GetString(0));
            while (result->Next());
        }
        return columns;
    }

private:
    DB::SQLite &m_db;
    std::set<std::string> m_tables;
    std::map<std::string, std::set<std::string>> m_columns;
};

// Runs one statement with the texts bound to its parameters in order.
void ExecuteWithTexts(DB::SQLite &db, const std::string &sql,
                      const std::vector<std::string> &texts) {
    auto query = db.GetQuery(sql);
    for (const std::string &text : texts)
        query->BindText(text);
    db.ExecutePrepared(*query);
}

std::string ScalarText(DB::SQLite &db, const std::string &sql, const std::string &parameter) {
    auto query = db.GetQuery(sql);
    query->BindText(parameter);
    auto result = db.ExecuteQuery(*query);
    return result ? result->GetString(0) : std::string();
}

// "case when X_auth_name = 'EPSG' then cast(X_code as integer) end": an EPSG code reference of
// PROJ's layout, which pairs every code with its authority.
std::string EPSGRef(const std::string &alias, const std::string &prefix) {
    return "case when " + alias + "." + prefix + "_auth_name = 'EPSG' then cast(" + alias + "." +
           prefix + "_code as integer) end";
}

std::string UsageJoin(const std::string &alias, const std::string &table) {
    return " left join temp.first_usage fu on fu.object_table_name = '" + table +
           "' and fu.object_code = cast(" + alias + ".code as integer) ";
}

// Runs the program's reference rows into temporary tables named like the real ones (an
// unqualified name finds the temporary table first), then renames them out of the way.
void LoadReferenceRows(DB::SQLite &db, const char *table, const char *renamed,
                       std::span<const PopulatorRows::Statement> statements) {
    db.ExecuteCommand(std::string("create temp table ") + table + " as select * from main." +
                      table + " where 0");
    for (const PopulatorRows::Statement &statement : statements)
        db.ExecuteScript(statement.sql);
    db.ExecuteCommand(std::string("alter table temp.") + table + " rename to " + renamed);
}

std::string CapitaliseFirst(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

std::string LowerFirst(std::string text) {
    // "Geodetic latitude" -> "geodetic latitude", but "X" or "ISO" stay as they are.
    if (text.size() > 1 && text[0] >= 'A' && text[0] <= 'Z' && !(text[1] >= 'A' && text[1] <= 'Z'))
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    return text;
}

struct AxisText {
    std::string name, abbreviation, orientation, unit;
};

// The unit as the dataset's coordinate-system names write it: the metre by its symbol ("UoM:
// m."), the degree of unspecified representation (9122) as plain "degree"; other units by name.
// tools/generate_populator_rows.py names the populator's coordinate systems by the same rule
// (unit_label there), so that a code carries the same name in the reference and user databases.
std::string CSUnitLabel(int uomCode, const std::string &unitName) {
    if (uomCode == 9001)
        return "m";
    if (uomCode == 9122)
        return "degree";
    return unitName;
}

// A coordinate-system name in the dataset's own pattern, for example
// "Cartesian 2D CS. Axes: easting, northing (E,N). Orientations: east, north. UoM: m.".
// tools/generate_populator_rows.py (compose_cs_name) composes the same text; change both.
std::string ComposeCSName(const std::string &type, int dimension,
                          const std::vector<AxisText> &axes) {
    std::vector<std::string> names, abbreviations, orientations, units;
    for (const AxisText &axis : axes) {
        names.push_back(LowerFirst(axis.name));
        abbreviations.push_back(axis.abbreviation);
        orientations.push_back(axis.orientation);
        if (!axis.unit.empty()) {
            bool seen = false;
            for (const std::string &unit : units)
                seen = seen || unit == axis.unit;
            if (!seen)
                units.push_back(axis.unit);
        }
    }
    const bool single = axes.size() == 1;
    std::string text = CapitaliseFirst(type);
    if (dimension > 1 || (type != "vertical" && dimension != 1))
        text += " " + std::to_string(dimension) + "D";
    text += " CS.";
    if (!axes.empty()) {
        text += single ? " Axis: " : " Axes: ";
        text += JoinTexts(names, ", ") + " (" + JoinTexts(abbreviations, ",") + ").";
        text += single ? " Orientation: " : " Orientations: ";
        text += JoinTexts(orientations, ", ") + ".";
    }
    if (!units.empty())
        text += " UoM: " + JoinTexts(units, ", ") + ".";
    return text;
}

class Builder {
public:
    Builder(DB::SQLite &db, const std::string &datasetPath)
        : m_db(db), m_datasetPath(datasetPath) {}

    ReferenceDatabaseInfo Run() {
        Configure();
        Attach();
        ReadDatasetVersion();
        // The new file is the builder's own; an immediate begin would also take the write lock
        // of the attached dataset, which other builds may be reading.
        m_db.BeginDeferredTransaction();
        m_db.ExecuteScript(GetSchemaScript());
        LoadReferenceRows(m_db, "epsg_coordinateaxisname", "ref_axisname",
                          PopulatorRows::CoordAxisNameStatements());
        LoadReferenceRows(m_db, "epsg_coordoperationmethod", "ref_method",
                          PopulatorRows::CoordOpMethodStatements());
        LoadReferenceRows(m_db, "epsg_coordoperationparam", "ref_param",
                          PopulatorRows::CoordOpParamStatements());
        LoadReferenceRows(m_db, "epsg_coordoperationparamusage", "ref_usage",
                          PopulatorRows::ParamUsageStatements());
        LoadReferenceRows(m_db, "epsg_coordinatesystem", "ref_cs",
                          PopulatorRows::CoordSystemStatements());
        LoadReferenceRows(m_db, "epsg_unitofmeasure", "ref_uom",
                          PopulatorRows::UnitOfMeasureStatements());
        CopyUnits();
        CopyEllipsoidsAndPrimeMeridians();
        CopyExtentsScopesUsages();
        CopyDatums();
        CopyCoordinateSystems();
        CopyCRSs();
        CopyOperations();
        CopyParameters();
        CopyDatasetTables();
        WriteVersionHistory();
        WriteLayout();
        m_db.EndTransaction();
        m_db.ExecuteCommand("detach database src");
        m_db.ExecuteCommand("pragma user_version = " + std::to_string(SchemaVersion) + ";");
        CountRecords();
        return m_info;
    }

private:
    void Exec(const std::string &sql) { ExecuteWithTexts(m_db, sql, {m_info.versionDate}); }

    void Configure() {
        // A file that is renamed into place only when it is whole needs no rollback journal.
        m_db.ExecuteCommand("pragma encoding = utf8;");
        m_db.ExecuteScalar("pragma journal_mode = off;");
        m_db.ExecuteCommand("pragma synchronous = off;");
        m_db.ExecuteCommand("pragma temp_store = memory;");
        m_db.ExecuteCommand("pragma cache_size = 10000;");
    }

    void Attach() {
        auto query = m_db.GetQuery("attach database ?1 as src");
        query->BindText(m_datasetPath);
        try {
            m_db.ExecutePrepared(*query);
        } catch (const std::exception &) {
            // SQLite's text names the file being written, not the one that is unfit.
            throw DatasetError("it is not an SQLite database, or it cannot be read");
        }
    }

    void ReadDatasetVersion() {
        try {
            m_layout = std::make_unique<SourceLayout>(m_db);
        } catch (const std::exception &) {
            throw DatasetError("it is not an SQLite database, or it cannot be read");
        }
        // The metadata first: a dataset of another layout is refused by its version, not by
        // the first table that layout names otherwise.
        if (!m_layout->HasTable("metadata"))
            throw DatasetError("the table \"metadata\" is missing");
        if (!m_layout->HasColumn("metadata", "key") || !m_layout->HasColumn("metadata", "value"))
            throw DatasetError("the table \"metadata\" has no key and value columns");
        const std::string select = "select value from src.metadata where key = ?1";
        ReadLayoutVersion(select);
        for (const char *table : kRequiredTables) {
            if (!m_layout->HasTable(table))
                throw DatasetError(std::string("the table \"") + table + "\" is missing");
        }
        if (!m_layout->HasTable("conversion_table") && !m_layout->HasTable("conversion"))
            throw DatasetError("the table \"conversion\" is missing");
        std::string version = ScalarText(m_db, select, "EPSG.VERSION");
        std::string date = ScalarText(m_db, select, "EPSG.DATE");
        if (version.empty())
            throw DatasetError("it names no EPSG dataset version (EPSG.VERSION)");
        DateTime parsed = 0;
        if (date.empty() || !DB::ParseYearMonthDay(date, parsed))
            throw DatasetError("it names no valid EPSG dataset date (EPSG.DATE)");
        if (version[0] == 'v' || version[0] == 'V')
            version.erase(0, 1);
        m_info.versionNumber = version;
        m_info.versionDate = FormatDateText(parsed);
    }

    void ReadLayoutVersion(const std::string &select) {
        // Files made before the layout was numbered carry no version: they are layout 1. A
        // version that is there is read whole; one without a value is no layout 1.
        const std::string key = "DATABASE.LAYOUT.VERSION.MAJOR";
        auto count = m_db.GetQuery("select count(*) from src.metadata where key = ?1");
        count->BindText(key);
        auto counted = m_db.ExecuteQuery(*count);
        if (!counted || counted->GetInt(0) == 0)
            return;
        m_layoutVersion = ScalarText(m_db, select, key);
        if (m_layoutVersion.empty())
            throw DatasetError("its metadata gives " + key + " no value");
        int major = 0;
        const char *end = m_layoutVersion.data() + m_layoutVersion.size();
        const auto [stop, ec] = std::from_chars(m_layoutVersion.data(), end, major);
        if (ec != std::errc() || stop != end || major != ReadablePROJLayoutMajor)
            throw LayoutError(m_layoutVersion);
        const std::string minor = ScalarText(m_db, select, "DATABASE.LAYOUT.VERSION.MINOR");
        if (!minor.empty())
            m_layoutVersion += "." + minor;
    }

    void CopyUnits() {
        // PROJ gives one factor to the base unit of the type; EPSG's b/c pair is then that
        // factor over 1. The sexagesimal and hemisphere angle units have no factor (they are
        // converted by their own rules) and point at the degree, as in the dataset.
        Exec("insert into main.epsg_unitofmeasure select cast(u.code as integer), u.name, u.type,"
             " case when u.type = 'angle' and u.conv_factor is null then 9102"
             " when u.type = 'length' then 9001 when u.type = 'angle' then 9101"
             " when u.type = 'scale' then 9201 when u.type = 'time' then 1040"
             " else cast(u.code as integer) end,"
             " u.conv_factor, case when u.conv_factor is null then null else 1.0 end,"
             " null, null, 'EPSG', ?1, null, u.deprecated"
             " from src.unit_of_measure u where u.auth_name = 'EPSG'");
        // The units that every user database receives keep EPSG's own target and b/c pair
        // (degree: pi over 180, not PROJ's single factor), so that a unit has the same figures
        // in both databases.
        m_db.ExecuteCommand("update main.epsg_unitofmeasure set target_uom_code = r.target_uom_code,"
             " factor_b = r.factor_b, factor_c = r.factor_c from temp.ref_uom r"
             " where r.uom_code = main.epsg_unitofmeasure.uom_code");
    }

    void CopyEllipsoidsAndPrimeMeridians() {
        // A sphere has neither an inverse flattening nor a distinct semi-minor axis.
        Exec("insert into main.epsg_ellipsoid select cast(e.code as integer), e.name,"
             " e.semi_major_axis, " + EPSGRef("e", "uom") + ", e.inv_flattening, e.semi_minor_axis,"
             " case when e.inv_flattening is not null and e.inv_flattening <> 0 then 1"
             " when e.semi_minor_axis is not null and e.semi_minor_axis <> e.semi_major_axis"
             " then 1 else 0 end, " +
             m_layout->ColumnOrNull("ellipsoid", "e", "description") +
             ", null, 'EPSG', ?1, null, e.deprecated from src.ellipsoid e"
             " where e.auth_name = 'EPSG'");
        Exec("insert into main.epsg_primemeridian select cast(p.code as integer), p.name,"
             " p.longitude, " + EPSGRef("p", "uom") + ", null, null, 'EPSG', ?1, null, p.deprecated"
             " from src.prime_meridian p where p.auth_name = 'EPSG'");
    }

    void CopyExtentsScopesUsages() {
        Exec("insert into main.epsg_extent select cast(x.code as integer), x.name,"
             " coalesce(x.description, ''), x.south_lat, x.west_lon, x.north_lat, x.east_lon,"
             " null, null, null, null, null, null, null, null, null,"
             " null, null, 'EPSG', ?1, null, x.deprecated from src.extent x"
             " where x.auth_name = 'EPSG'");
        Exec("insert into main.epsg_scope select cast(s.code as integer), s.scope, null, null,"
             " 'EPSG', ?1, null, s.deprecated from src.scope s where s.auth_name = 'EPSG'");

        m_db.ExecuteCommand(
            "create temp table usage_src as select distinct " + ObjectTableMap("u.object_table_name") +
            " as object_table_name, cast(u.object_code as integer) as object_code,"
            " cast(u.extent_code as integer) as extent_code,"
            " cast(u.scope_code as integer) as scope_code,"
            " case when u.auth_name = 'EPSG' then cast(u.code as integer) end as usage_code"
            " from src.usage u where u.object_auth_name = 'EPSG' and u.extent_auth_name = 'EPSG'"
            " and u.scope_auth_name = 'EPSG'");
        m_db.ExecuteCommand("delete from temp.usage_src where object_table_name is null");
        // The dataset's own usage codes when every usage has one, else numbers in a fixed
        // order, so that rebuilding from the same file gives the same codes.
        const int total = m_db.ExecuteScalar("select count(*) from temp.usage_src");
        const int coded = m_db.ExecuteScalar(
            "select count(distinct usage_code) from temp.usage_src where usage_code > 0");
        if (total > 0 && coded == total) {
            m_db.ExecuteCommand("insert into main.epsg_usage select usage_code, object_table_name,"
                                " object_code, extent_code, scope_code from temp.usage_src");
        } else {
            m_db.ExecuteCommand(
                "insert into main.epsg_usage select row_number() over (order by"
                " object_table_name, object_code, extent_code, scope_code), object_table_name,"
                " object_code, extent_code, scope_code from temp.usage_src");
        }
        // The CRS, datum and operation rows keep an area of use and a scope text of their own:
        // those of the object's first usage.
        m_db.ExecuteCommand(
            "create temp table first_usage as select u.object_table_name, u.object_code,"
            " u.extent_code, s.scope as scope_text from main.epsg_usage u"
            " left join main.epsg_scope s on s.scope_code = u.scope_code"
            " where u.usage_code = (select min(u2.usage_code) from main.epsg_usage u2"
            " where u2.object_code = u.object_code and u2.object_table_name = u.object_table_name)");
        m_db.ExecuteCommand(
            "create index temp.first_usage_index on first_usage(object_table_name, object_code)");
    }

    // The datum type: an ensemble when it has members, dynamic when it has a frame reference
    // epoch, else the plain type of its table.
    std::string DatumTypeSQL(const std::string &table, const std::string &memberTable,
                             const std::string &plainType) {
        std::string ensemble = "0";
        if (m_layout->HasTable(memberTable))
            ensemble = "exists (select 1 from src." + memberTable +
                       " m where m.ensemble_auth_name = 'EPSG' and m.ensemble_code = d.code)";
        else if (m_layout->HasColumn(table, "ensemble_accuracy"))
            ensemble = "d.ensemble_accuracy is not null";
        std::string type = "case when " + ensemble + " then 'ensemble'";
        if (m_layout->HasColumn(table, "frame_reference_epoch"))
            type += " when d.frame_reference_epoch is not null then 'dynamic " + plainType + "'";
        return type + " else '" + plainType + "' end";
    }

    void CopyDatumTable(const std::string &table, const std::string &memberTable,
                        const std::string &plainType) {
        if (!m_layout->HasTable(table))
            return;
        const bool geodetic = table == "geodetic_datum";
        std::string type = DatumTypeSQL(table, memberTable, plainType);
        if (!geodetic) // only geodetic datums can be dynamic in this schema's type list
            type = "case when (" + type + ") = 'ensemble' then 'ensemble' else '" + plainType +
                   "' end";
        Exec("insert into main.epsg_datum select cast(d.code as integer), d.name, " + type +
             ", " + m_layout->ColumnOrNull(table, "d", "anchor") + ", null, " +
             (geodetic ? EPSGRef("d", "ellipsoid") + ", " + EPSGRef("d", "prime_meridian")
                       : std::string("null, null")) +
             ", coalesce(fu.extent_code, 0), coalesce(fu.scope_text, ''), " +
             m_layout->ColumnOrNull(table, "d", "description") +
             ", null, 'EPSG', ?1, null, d.deprecated, null, " +
             m_layout->ColumnOrNull(table, "d", "publication_date") + ", " +
             m_layout->ColumnOrNull(table, "d", "frame_reference_epoch") + ", null, " +
             m_layout->ColumnOrNull(table, "d", "anchor_epoch") + " from src." + table + " d" +
             UsageJoin("d", "epsg_datum") + "where d.auth_name = 'EPSG'");
    }

    void CopyDatums() {
        CopyDatumTable("geodetic_datum", "geodetic_datum_ensemble_member", "geodetic");
        CopyDatumTable("vertical_datum", "vertical_datum_ensemble_member", "vertical");
        CopyDatumTable("engineering_datum", "", "engineering");
        for (const char *members :
             {"geodetic_datum_ensemble_member", "vertical_datum_ensemble_member"}) {
            if (!m_layout->HasTable(members))
                continue;
            m_db.ExecuteCommand(std::string("insert into main.epsg_datumensemblemember select"
                                            " cast(m.ensemble_code as integer),"
                                            " cast(m.member_code as integer), m.sequence"
                                            " from src.") +
                                members +
                                " m where m.ensemble_auth_name = 'EPSG'"
                                " and m.member_auth_name = 'EPSG'");
        }
    }

    void CopyAxisNames() {
        // The program's reference rows give the EPSG axis-name codes.
        m_db.ExecuteCommand("insert into main.epsg_coordinateaxisname select * from temp.ref_axisname"
                            " where coord_axis_name_code not in"
                            " (select coord_axis_name_code from main.epsg_coordinateaxisname)");
        std::map<std::string, int> codeByName; // lower-case name -> code
        std::set<int> usedCodes;
        if (auto result = m_db.ExecuteQuery("select coord_axis_name_code, coord_axis_name from"
                                            " main.epsg_coordinateaxisname order by 1")) {
            do {
                usedCodes.insert(result->GetInt(0));
                codeByName.emplace(ToLowerAscii(result->GetString(1)), result->GetInt(0));
            } while (result->Next());
        }
        std::vector<std::string> names;
        if (auto result = m_db.ExecuteQuery("select distinct name from src.axis"
                                            " where auth_name = 'EPSG' order by name")) {
            do
                names.push_back(result->GetString(0));
            while (result->Next());
        }
        m_db.ExecuteCommand("create temp table axis_name_map (name text primary key, code integer)");
        for (const std::string &name : names) {
            auto found = codeByName.find(ToLowerAscii(name));
            int code = 0;
            if (found != codeByName.end()) {
                code = found->second;
            } else {
                code = StableAxisNameCode(name);
                while (usedCodes.count(code) > 0)
                    ++code;
                usedCodes.insert(code);
                codeByName.emplace(ToLowerAscii(name), code);
                auto insert = m_db.GetQuery("insert into main.epsg_coordinateaxisname values"
                                            " (?1, ?2, null, null, null, 'EPSG', ?3, null, 0)");
                insert->BindInt(code);
                insert->BindText(name);
                insert->BindText(m_info.versionDate);
                m_db.ExecutePrepared(*insert);
            }
            auto map = m_db.GetQuery("insert into temp.axis_name_map values (?1, ?2)");
            map->BindText(name);
            map->BindInt(code);
            m_db.ExecutePrepared(*map);
        }
    }

    void CopyCoordinateSystems() {
        CopyAxisNames();
        m_db.ExecuteCommand(
            "insert into main.epsg_coordinateaxis select cast(a.code as integer),"
            " cast(a.coordinate_system_code as integer), n.code, a.orientation, a.abbrev, " +
            EPSGRef("a", "uom") +
            ", a.coordinate_system_order from src.axis a join temp.axis_name_map n"
            " on n.name = a.name where a.auth_name = 'EPSG'"
            " and a.coordinate_system_auth_name = 'EPSG'");

        // PROJ's layout keeps no coordinate-system names: compose them from the axes.
        struct CS {
            int code;
            std::string type;
            int dimension;
            std::vector<AxisText> axes;
        };
        std::map<int, CS> systems;
        if (auto result = m_db.ExecuteQuery("select cast(code as integer), type, dimension"
                                            " from src.coordinate_system"
                                            " where auth_name = 'EPSG'")) {
            do {
                CS cs{result->GetInt(0), result->GetString(1), result->GetInt(2), {}};
                systems[cs.code] = cs;
            } while (result->Next());
        }
        if (auto result = m_db.ExecuteQuery(
                "select a.coord_sys_code, n.coord_axis_name, a.coord_axis_abbreviation,"
                " a.coord_axis_orientation, coalesce(u.unit_of_meas_name, ''), a.uom_code"
                " from main.epsg_coordinateaxis a join main.epsg_coordinateaxisname n"
                " on n.coord_axis_name_code = a.coord_axis_name_code"
                " left join main.epsg_unitofmeasure u on u.uom_code = a.uom_code"
                " order by a.coord_sys_code, a.coord_axis_order")) {
            do {
                auto found = systems.find(result->GetInt(0));
                if (found != systems.end())
                    found->second.axes.push_back(
                        {result->GetString(1), result->GetString(2), result->GetString(3),
                         CSUnitLabel(result->GetInt(5), result->GetString(4))});
            } while (result->Next());
        }
        for (const auto &[code, cs] : systems) {
            auto insert = m_db.GetQuery("insert into main.epsg_coordinatesystem values"
                                        " (?1, ?2, ?3, ?4, null, null, 'EPSG', ?5, null, 0)");
            insert->BindInt(code);
            insert->BindText(ComposeCSName(cs.type, cs.dimension, cs.axes));
            insert->BindText(ToLowerAscii(cs.type));
            insert->BindInt(cs.dimension);
            insert->BindText(m_info.versionDate);
            m_db.ExecutePrepared(*insert);
        }
        // The reference rows carry the dataset's own names of the systems the program names by
        // code (and of those off the pattern, such as the geocentric and bin grid systems); the
        // rest of their names are composed by the rule above, so both databases agree.
        m_db.ExecuteCommand(
            "update main.epsg_coordinatesystem set coord_sys_name = (select r.coord_sys_name"
            " from temp.ref_cs r where r.coord_sys_code = epsg_coordinatesystem.coord_sys_code)"
            " where coord_sys_code in (select coord_sys_code from temp.ref_cs"
            " where coord_sys_name <> '')");
    }

    // One CRS table of PROJ into epsg_coordinatereferencesystem. The columns after the kind:
    // coordinate system, datum, base CRS, projection, horizontal and vertical CRS.
    void CopyCRSTable(const std::string &table, const std::string &kind,
                      const std::string &references) {
        if (!m_layout->HasTable(table))
            return;
        Exec("insert into main.epsg_coordinatereferencesystem select cast(c.code as integer),"
             " c.name, fu.extent_code, " + kind + ", " + references +
             ", fu.scope_text, " + m_layout->ColumnOrNull(table, "c", "description") +
             ", null, 'EPSG', ?1, null, c.deprecated, 1 from src." + table + " c" +
             UsageJoin("c", "epsg_coordinatereferencesystem") + "where c.auth_name = 'EPSG'");
    }

    void CopyCRSs() {
        const std::string cs = EPSGRef("c", "coordinate_system");
        const std::string datum = EPSGRef("c", "datum");
        CopyCRSTable("geodetic_crs", "c.type", cs + ", " + datum + ", null, null, null, null");
        CopyCRSTable("projected_crs", "'projected'",
                     cs + ", null, " + EPSGRef("c", "geodetic_crs") + ", " +
                         EPSGRef("c", "conversion") + ", null, null");
        CopyCRSTable("vertical_crs", "'vertical'", cs + ", " + datum + ", null, null, null, null");
        CopyCRSTable("compound_crs", "'compound'",
                     "null, null, null, null, " + EPSGRef("c", "horiz_crs") + ", " +
                         EPSGRef("c", "vertical_crs"));
        CopyCRSTable("engineering_crs", "'engineering'",
                     cs + ", " + datum + ", null, null, null, null");
    }

    std::string ConversionTable() const {
        return m_layout->HasTable("conversion_table") ? "conversion_table" : "conversion";
    }

    void CopyOperationTable(const std::string &table, const std::string &type, bool hasCRSs,
                            bool hasMethod) {
        if (!m_layout->HasTable(table))
            return;
        const std::string crs = hasCRSs ? EPSGRef("o", "source_crs") + ", " +
                                              EPSGRef("o", "target_crs")
                                        : std::string("null, null");
        Exec("insert into main.epsg_coordoperation select cast(o.code as integer), o.name, '" +
             type + "', " + crs + ", " +
             m_layout->ColumnOrNull(table, "o", "operation_version") +
             ", null, fu.extent_code, fu.scope_text, " +
             m_layout->ColumnOrNull(table, "o", "accuracy") + ", " +
             (hasMethod ? EPSGRef("o", "method") : std::string("null")) + ", null, null, " +
             m_layout->ColumnOrNull(table, "o", "description") +
             ", null, 'EPSG', ?1, null, 1, o.deprecated from src." + table + " o" +
             UsageJoin("o", "epsg_coordoperation") + "where o.auth_name = 'EPSG'");
    }

    void CopyOperations() {
        CopyOperationTable(ConversionTable(), "conversion", false, true);
        const char *helmert = m_layout->HasTable("helmert_transformation_table")
                                  ? "helmert_transformation_table"
                                  : "helmert_transformation";
        CopyOperationTable(helmert, "transformation", true, true);
        CopyOperationTable("grid_transformation", "transformation", true, true);
        CopyOperationTable("other_transformation", "transformation", true, true);
        CopyOperationTable("concatenated_operation", "concatenated operation", true, false);
        SetVariants();
        if (m_layout->HasTable("concatenated_operation_step")) {
            m_db.ExecuteCommand("insert or ignore into main.epsg_coordoperationpath select"
                                " cast(s.operation_code as integer),"
                                " cast(s.step_code as integer), s.step_number"
                                " from src.concatenated_operation_step s"
                                " where s.operation_auth_name = 'EPSG'"
                                " and s.step_auth_name = 'EPSG'");
        }
    }

    // The dataset numbers the transformations between the same pair of CRSs in their names,
    // "ED50 to WGS 84 (18)"; that number is the operation's variant.
    void SetVariants() {
        std::vector<std::pair<int, int>> variants;
        if (auto result = m_db.ExecuteQuery("select coord_op_code, coord_op_name from"
                                            " main.epsg_coordoperation where coord_op_type <>"
                                            " 'conversion' and coord_op_name like '%)'")) {
            do {
                const std::string name = result->GetString(1);
                const std::size_t open = name.rfind('(');
                if (open == std::string::npos || open + 2 >= name.size())
                    continue;
                const std::string digits = name.substr(open + 1, name.size() - open - 2);
                if (digits.size() > 4 ||
                    digits.find_first_not_of("0123456789") != std::string::npos)
                    continue;
                variants.emplace_back(result->GetInt(0), std::stoi(digits));
            } while (result->Next());
        }
        for (const auto &[code, variant] : variants) {
            auto update = m_db.GetQuery(
                "update main.epsg_coordoperation set coord_op_variant = ?1 where coord_op_code = ?2");
            update->BindInt(variant);
            update->BindInt(code);
            m_db.ExecutePrepared(*update);
        }
    }

    // The parameter values of PROJ's numbered columns (param1_code ... paramN_code) of a table.
    void CollectNumberedParameters(const std::string &table, int firstPlace) {
        for (int n = 1; n <= 20; ++n) {
            const std::string p = "param" + std::to_string(n);
            if (!m_layout->HasColumn(table, p + "_code"))
                break;
            const bool hasUnit = m_layout->HasColumn(table, p + "_uom_code");
            m_db.ExecuteCommand(
                "insert into temp.parameter_value select cast(o.code as integer), " +
                EPSGRef("o", "method") + ", cast(o." + p + "_code as integer), o." + p +
                "_value, null, " + (hasUnit ? EPSGRef("o", p + "_uom") : std::string("null")) +
                ", " + std::to_string(firstPlace + n - 1) + " from src." + table +
                " o where o.auth_name = 'EPSG' and o." + p + "_auth_name = 'EPSG'");
            if (m_layout->HasColumn(table, p + "_name"))
                m_db.ExecuteCommand("insert into temp.parameter_name select distinct"
                                    " cast(o." + p + "_code as integer), o." + p +
                                    "_name, 0 from src." + table + " o where o." + p +
                                    "_auth_name = 'EPSG' and o." + p + "_name is not null");
        }
    }

    void CollectGridFile(const std::string &prefix, int place) {
        const std::string table = "grid_transformation";
        if (!m_layout->HasColumn(table, prefix + "_code"))
            return;
        const std::string file = prefix == "grid_param" ? "grid_name" : "grid2_name";
        m_db.ExecuteCommand(
            "insert into temp.parameter_value select cast(o.code as integer), " +
            EPSGRef("o", "method") + ", cast(o." + prefix + "_code as integer), null, o." + file +
            ", null, " + std::to_string(place) + " from src." + table +
            " o where o.auth_name = 'EPSG' and o." + prefix + "_auth_name = 'EPSG'");
        if (m_layout->HasColumn(table, prefix + "_name"))
            m_db.ExecuteCommand("insert into temp.parameter_name select distinct cast(o." +
                                prefix + "_code as integer), o." + prefix + "_name, 0 from src." +
                                table + " o where o." + prefix + "_auth_name = 'EPSG'");
    }

    void CollectHelmertParameters() {
        const std::string table = m_layout->HasTable("helmert_transformation_table")
                                      ? "helmert_transformation_table"
                                      : "helmert_transformation";
        if (!m_layout->HasTable(table))
            return;
        int place = 0;
        for (const HelmertColumn &column : kHelmertColumns) {
            ++place;
            if (!m_layout->HasColumn(table, column.value))
                continue;
            std::string code = std::to_string(column.parameterCode);
            if (column.parameterCode == 0) {
                // The time-specific methods evaluate the transformation at one epoch (the
                // transformation reference epoch); the time-dependent ones carry rates from a
                // parameter reference epoch. The reference rows tell which, else the method's
                // name in the dataset does.
                code = "case when exists (select 1 from temp.ref_usage r where"
                       " r.coord_op_method_code = cast(o.method_code as integer) and"
                       " r.parameter_code = " + std::to_string(kTransformationReferenceEpoch) +
                       ") or exists (select 1 from temp.method_name m where"
                       " m.code = cast(o.method_code as integer) and"
                       " m.name like 'Time-specific%') then " +
                       std::to_string(kTransformationReferenceEpoch) + " else " +
                       std::to_string(kParameterReferenceEpoch) + " end";
            }
            const std::string unit = std::string(column.uom);
            m_db.ExecuteCommand("insert into temp.parameter_value select cast(o.code as integer)," +
                                EPSGRef("o", "method") + ", " + code + ", o." + column.value +
                                ", null, " +
                                (m_layout->HasColumn(table, unit + "_code") ? EPSGRef("o", unit)
                                                                            : std::string("null")) +
                                ", " + std::to_string(place) + " from src." + table +
                                " o where o.auth_name = 'EPSG' and o." + column.value +
                                " is not null");
            if (column.parameterName != nullptr) {
                auto insert = m_db.GetQuery("insert into temp.parameter_name values (?1, ?2, 2)");
                insert->BindInt(column.parameterCode);
                insert->BindText(column.parameterName);
                m_db.ExecutePrepared(*insert);
            }
        }
        for (int code : {kParameterReferenceEpoch, kTransformationReferenceEpoch}) {
            auto insert = m_db.GetQuery("insert into temp.parameter_name values (?1, ?2, 2)");
            insert->BindInt(code);
            insert->BindText(code == kParameterReferenceEpoch ? "Parameter reference epoch"
                                                              : "Transformation reference epoch");
            m_db.ExecutePrepared(*insert);
        }
    }

    void CopyMethods() {
        m_db.ExecuteCommand("create temp table method_name (code integer, name text)");
        auto collect = [&](const std::string &table, const std::string &code,
                           const std::string &name, const std::string &authority) {
            if (!m_layout->HasColumn(table, code) || !m_layout->HasColumn(table, name))
                return;
            m_db.ExecuteCommand("insert into temp.method_name select distinct cast(" + code +
                                " as integer), " + name + " from src." + table + " where " +
                                authority + " = 'EPSG' and " + name + " is not null");
        };
        collect("coordinate_operation_method", "code", "name", "auth_name");
        collect("conversion_method", "code", "name", "auth_name");
        if (!m_layout->HasTable("conversion_method"))
            collect("conversion", "method_code", "method_name", "method_auth_name");
        collect("grid_transformation", "method_code", "method_name", "method_auth_name");
        collect("other_transformation", "method_code", "method_name", "method_auth_name");
        // Methods named nowhere in the dataset but used by its operations: the reference rows'
        // name.
        m_db.ExecuteCommand(
            "insert into temp.method_name select distinct o.coord_op_method_code,"
            " coalesce(r.coord_op_method_name, 'EPSG method ' || o.coord_op_method_code)"
            " from main.epsg_coordoperation o left join temp.ref_method r"
            " on r.coord_op_method_code = o.coord_op_method_code"
            " where o.coord_op_method_code is not null and o.coord_op_method_code not in"
            " (select code from temp.method_name)");
        // Reversibility is not in PROJ's layout: the reference rows know it for the methods the
        // program computes; methods of map projections are reversible; any other method is
        // taken as one-way, so that no operation is offered backwards without reason.
        Exec("insert into main.epsg_coordoperationmethod select m.code, min(m.name),"
             " coalesce((select r.reverse_op from temp.ref_method r"
             " where r.coord_op_method_code = m.code),"
             " case when exists (select 1 from main.epsg_coordoperation o"
             " where o.coord_op_method_code = m.code and o.coord_op_type = 'conversion')"
             " then 1 else 0 end),"
             " null, null, null, null, 'EPSG', ?1, null, 0 from temp.method_name m"
             " group by m.code");
    }

    void CopyParameters() {
        CopyMethods();
        m_db.ExecuteCommand("create temp table parameter_value (op integer, method integer,"
                            " parameter integer, value real, file text, uom integer,"
                            " place integer)");
        // Names by preference: the dataset (0), the reference rows (1), built in (2).
        m_db.ExecuteCommand(
            "create temp table parameter_name (code integer, name text, preference integer)");
        if (m_layout->HasTable("conversion_param"))
            m_db.ExecuteCommand("insert into temp.parameter_name select cast(code as integer),"
                                " name, 0 from src.conversion_param where auth_name = 'EPSG'");
        CollectNumberedParameters(ConversionTable(), 1);
        if (ConversionTable() != "conversion" && m_layout->HasTable("conversion"))
            for (int n = 1; n <= 20; ++n) {
                const std::string p = "param" + std::to_string(n);
                if (!m_layout->HasColumn("conversion", p + "_name"))
                    break;
                m_db.ExecuteCommand("insert into temp.parameter_name select distinct cast(" + p +
                                    "_code as integer), " + p + "_name, 0 from src.conversion"
                                    " where " + p + "_auth_name = 'EPSG'");
            }
        CollectNumberedParameters("other_transformation", 1);
        CollectGridFile("grid_param", 1);
        CollectGridFile("grid2_param", 2);
        CollectNumberedParameters("grid_transformation", 3);
        CollectHelmertParameters();
        m_db.ExecuteCommand("insert into temp.parameter_name select parameter_code,"
                            " parameter_name, 1 from temp.ref_param");

        m_db.ExecuteCommand(
            "insert or ignore into main.epsg_coordoperationparamvalue select op, method,"
            " parameter, value, file, uom from temp.parameter_value where method is not null"
            " order by op, place");

        // A parameter's place in its method is its place in the dataset's records; the sign
        // reversal comes from the reference rows where they know the method.
        m_db.ExecuteCommand(
            "insert into main.epsg_coordoperationparamusage select method, parameter,"
            " row_number() over (partition by method order by first_place, parameter),"
            " coalesce((select r.param_sign_reversal from temp.ref_usage r"
            " where r.coord_op_method_code = v.method and r.parameter_code = v.parameter), 'No')"
            " from (select method, parameter, min(place) as first_place from temp.parameter_value"
            " where method is not null group by method, parameter) v");
        // Methods without any operation in the dataset keep the usages of the reference rows.
        m_db.ExecuteCommand(
            "insert into main.epsg_coordoperationparamusage select r.coord_op_method_code,"
            " r.parameter_code, r.sort_order, r.param_sign_reversal from temp.ref_usage r"
            " where r.coord_op_method_code in (select coord_op_method_code from"
            " main.epsg_coordoperationmethod) and r.coord_op_method_code not in"
            " (select distinct coord_op_method_code from main.epsg_coordoperationparamusage)");

        Exec("insert into main.epsg_coordoperationparam select p.parameter, coalesce((select"
             " n.name from temp.parameter_name n where n.code = p.parameter"
             " order by n.preference limit 1), 'EPSG parameter ' || p.parameter), null, null,"
             " 'EPSG', ?1, null, 0 from (select distinct parameter from temp.parameter_value"
             " union select parameter_code from main.epsg_coordoperationparamusage) p"
             " where p.parameter is not null");
    }

    // Aliases (each with the naming system of its source), deprecations with their replacement,
    // supersessions and the accuracy of each datum ensemble. PROJ's layout has no change
    // records, conventional reference systems, defining operations or realization methods:
    // those tables stay empty. The identifiers that the layout lacks (alias, naming system,
    // deprecation and supersession codes) are numbered in a fixed order, so that rebuilding from
    // the same file gives the same codes.
    void CopyDatasetTables() {
        for (const DatasetTable &table : kDatasetTables)
            m_db.ExecuteCommand(std::string("create table if not exists ") + table.name + " (" +
                                table.columns + ")");
        if (m_layout->HasTable("alias_name")) {
            Exec("insert into main.epsg_namingsystem select row_number() over (order by source),"
                 " source, null, null, 'EPSG', ?1, null, 0 from (select distinct a.source from"
                 " src.alias_name a where a.auth_name = 'EPSG' and a.source is not null)");
            const std::string table = ObjectTableMap("a.table_name");
            m_db.ExecuteCommand(
                "insert into main.epsg_alias select row_number() over (order by " + table +
                ", cast(a.code as integer), a.source, a.alt_name), " + table +
                ", cast(a.code as integer), n.naming_system_code, a.alt_name, null"
                " from src.alias_name a left join main.epsg_namingsystem n"
                " on n.naming_system_name = a.source"
                " where a.auth_name = 'EPSG' and " + table + " is not null");
        }
        if (m_layout->HasTable("deprecation")) {
            const std::string table = ObjectTableMap("d.table_name");
            m_db.ExecuteCommand(
                "insert into main.epsg_deprecation select row_number() over (order by " + table +
                ", cast(d.deprecated_code as integer)), null, null, " + table +
                ", cast(d.deprecated_code as integer), case when d.replacement_auth_name ="
                " 'EPSG' then cast(d.replacement_code as integer) end, null"
                " from src.deprecation d where d.deprecated_auth_name = 'EPSG' and " + table +
                " is not null");
        }
        if (m_layout->HasTable("supersession")) {
            const std::string table = ObjectTableMap("s.superseded_table_name");
            m_db.ExecuteCommand(
                "insert into main.epsg_supersession select row_number() over (order by " +
                table + ", cast(s.superseded_code as integer), cast(s.replacement_code as"
                " integer)), " + table + ", cast(s.superseded_code as integer), case when"
                " s.replacement_auth_name = 'EPSG' then cast(s.replacement_code as integer) end,"
                " null, null, null from src.supersession s where s.superseded_auth_name = 'EPSG'"
                " and " + table + " is not null");
        }
        for (const char *datums : {"geodetic_datum", "vertical_datum"}) {
            if (!m_layout->HasTable(datums))
                continue;
            m_db.ExecuteCommand(
                "insert or ignore into main.epsg_datumEnsemble select e.datum_code, " +
                m_layout->ColumnOrNull(datums, "d", "ensemble_accuracy") +
                " from main.epsg_datum e join src." + datums + " d on d.auth_name = 'EPSG' and"
                " cast(d.code as integer) = e.datum_code where e.datum_type = 'ensemble'");
        }
    }

    void WriteVersionHistory() {
        m_info.attribution = std::string(EPSGDatasetAttribution) + " v" + m_info.versionNumber +
                             " (" + m_info.versionDate + "), owned by IOGP and used under its"
                             " terms of use; read from " +
                             fs::path(m_datasetPath).filename().string() +
                             (m_layoutVersion.empty() ? std::string()
                                                      : " (PROJ layout " + m_layoutVersion + ")") +
                             " by " ZELQ_PROGRAM_NAME " " ZELQ_PROGRAM_VERSION ".";
        m_db.ExecuteCommand(
            "create table if not exists epsg_versionhistory (version_history_code INTEGER NOT"
            " NULL, version_date DATE, version_number TEXT NOT NULL, version_remarks TEXT,"
            " superceded_by TEXT, supercedes TEXT, CONSTRAINT pk_versionhistory PRIMARY KEY"
            " (version_history_code))");
        auto insert = m_db.GetQuery(
            "insert into main.epsg_versionhistory values (1, ?1, ?2, ?3, null, null)");
        insert->BindText(m_info.versionDate);
        insert->BindText(m_info.versionNumber);
        insert->BindText(m_info.attribution);
        m_db.ExecutePrepared(*insert);
    }

    // The layout this builder writes, so that a later release can tell its files from those of
    // an older builder (which record none), whatever dataset release they hold.
    void WriteLayout() {
        m_db.ExecuteCommand(std::string("create table ") + ReferenceLayoutTable +
                            " (layout INTEGER NOT NULL)");
        m_db.ExecuteCommand(std::string("insert into ") + ReferenceLayoutTable + " values (" +
                            std::to_string(ReferenceLayout) + ")");
    }

    void CountRecords() {
        m_info.crsCount = m_db.ExecuteScalar("select count(*) from epsg_coordinatereferencesystem");
        m_info.datumCount = m_db.ExecuteScalar("select count(*) from epsg_datum");
        m_info.ellipsoidCount = m_db.ExecuteScalar("select count(*) from epsg_ellipsoid");
        m_info.operationCount = m_db.ExecuteScalar("select count(*) from epsg_coordoperation");
    }

    DB::SQLite &m_db;
    std::string m_datasetPath;
    std::unique_ptr<SourceLayout> m_layout;
    std::string m_layoutVersion;
    ReferenceDatabaseInfo m_info;
};

} // namespace

std::vector<std::string> DatasetTableNames() {
    std::vector<std::string> names;
    for (const DatasetTable &table : kDatasetTables)
        names.emplace_back(table.name);
    return names;
}

int StableAxisNameCode(const std::string &name) {
    // FNV-1a over the UTF-8 bytes: the same name gives the same code in every build.
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : name) {
        hash ^= c;
        hash *= 16777619u;
    }
    return 61000000 + static_cast<int>(hash % 1000000u);
}

namespace {

constexpr const char *kBuildingInfix = ".building-";

// The process id of a name "<output file name>.building-<pid>[-journal|-wal|-shm]" of the
// output's file name, with whether it is a journal; 0 for any other name.
pid_t BuildingProcess(const std::string &name, const std::string &outputName, bool &journal) {
    const std::string prefix = outputName + kBuildingInfix;
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
        return 0;
    std::string rest = name.substr(prefix.size());
    journal = false;
    for (const char *suffix : {"-journal", "-wal", "-shm"}) {
        const std::string text = suffix;
        if (rest.size() > text.size() && rest.compare(rest.size() - text.size(), text.size(), text) == 0) {
            rest.erase(rest.size() - text.size());
            journal = true;
            break;
        }
    }
    long long pid = 0;
    const auto [stop, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
    if (ec != std::errc() || stop != rest.data() + rest.size() || pid <= 0 ||
        pid != static_cast<pid_t>(pid) || rest[0] == '+' || rest[0] == '0')
        return 0;
    return static_cast<pid_t>(pid);
}

bool ProcessRuns(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

// Whether a build holds the lock of `path`. A file system without locks holds none.
bool IsHeldByABuild(const std::string &path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

// The file being built, created and locked before SQLite opens it, so that other builds for the
// same target leave it alone while this one runs. Removed (with any journal) unless Keep() was
// called after it was renamed into place.
class BuildingFile {
public:
    explicit BuildingFile(std::string path) : m_path(std::move(path)) {}
    ~BuildingFile() {
        if (!m_kept)
            Remove();
        // Closed last: closing another descriptor of a file drops the process's SQLite locks.
        if (m_fd >= 0)
            ::close(m_fd);
    }
    BuildingFile(const BuildingFile &) = delete;
    BuildingFile &operator=(const BuildingFile &) = delete;

    // False with `error` set when the file cannot be made.
    bool Create(std::string &error) {
        Remove();
        m_fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (m_fd < 0) {
            error = "cannot create \"" + m_path + "\": " + std::strerror(errno);
            return false;
        }
        ::flock(m_fd, LOCK_EX | LOCK_NB); // a file system without locks: the process id guards it
        return true;
    }
    const std::string &Path() const { return m_path; }
    void Keep() { m_kept = true; }

private:
    void Remove() {
        std::error_code ec;
        for (const char *suffix : {"", "-journal", "-wal", "-shm"})
            fs::remove(m_path + suffix, ec);
    }

    std::string m_path;
    int m_fd = -1;
    bool m_kept = false;
};

// Renames `from` to `to`; without `replace` a file at `to` is kept (std::errc::file_exists),
// also one that another run put there after it was looked for.
void MoveIntoPlace(const std::string &from, const std::string &to, bool replace,
                   std::error_code &ec) {
    ec.clear();
    if (!replace) {
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
            return;
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
            ec.assign(errno, std::generic_category());
            return;
        }
        // A file system without the exclusive rename: the file is looked for just before.
        if (fs::exists(to, ec) || ec) {
            if (!ec)
                ec = std::make_error_code(std::errc::file_exists);
            return;
        }
    }
    fs::rename(from, to, ec);
}

// A release that `read` finds in the SQLite file at `path`, opened in `mode` (read-only, or as a
// file nobody writes in place): its version number without the leading "v", and its date. False,
// both empty, when the file cannot be read or names no release.
template <class Read>
bool ReadReleaseOf(const std::string &path, int mode, std::string &versionNumber,
                   std::string &versionDate, Read read) {
    versionNumber.clear();
    versionDate.clear();
    std::error_code ec;
    if (!fs::is_regular_file(path, ec) || fs::file_size(path, ec) == 0)
        return false;
    try {
        DB::SQLite db(path, mode);
        read(db, versionNumber, versionDate);
    } catch (const std::exception &) {
        versionNumber.clear();
        versionDate.clear();
        return false;
    }
    if (!versionNumber.empty() && (versionNumber[0] == 'v' || versionNumber[0] == 'V'))
        versionNumber.erase(0, 1);
    return !versionNumber.empty();
}

} // namespace

std::string ReleaseText(const std::string &versionNumber, const std::string &versionDate) {
    return "v" + versionNumber + (versionDate.empty() ? std::string() : " (" + versionDate + ")");
}

bool ReadReferenceRelease(const std::string &path, std::string &versionNumber,
                          std::string &versionDate) {
    // A reference database is only ever replaced whole, by a rename: read without locks, as the
    // program opens it, also where the file system refuses them.
    return ReadReleaseOf(path, DB::SQLite::Immutable, versionNumber, versionDate,
                         [](DB::SQLite &db, std::string &number, std::string &date) {
                             auto result = NewestReleaseRow(db);
                             if (!result)
                                 return;
                             number = result->GetString(0);
                             date = result->GetString(1);
                         });
}

int ReadReferenceLayout(const std::string &path, std::vector<std::string> &missingTables) {
    missingTables.clear();
    std::error_code ec;
    if (!fs::is_regular_file(path, ec) || fs::file_size(path, ec) == 0)
        return -1;
    try {
        DB::SQLite db(path, DB::SQLite::Immutable);
        const auto hasTable = [&db](const std::string &name) {
            auto query = db.GetQuery("select count(*) from sqlite_master where type = 'table' and"
                                     " name = ?1 collate nocase");
            query->BindText(name);
            auto result = db.ExecuteQuery(*query);
            return result && result->GetInt(0) > 0;
        };
        int layout = 0;
        if (hasTable(ReferenceLayoutTable)) {
            auto result = db.ExecuteQuery(std::string("select max(layout) from ") +
                                          ReferenceLayoutTable);
            if (result && !result->IsNull(0))
                layout = result->GetInt(0);
        }
        for (const std::string &table : DatasetTableNames())
            if (!hasTable(table))
                missingTables.push_back(table);
        return layout;
    } catch (const std::exception &) {
        missingTables.clear();
        return -1;
    }
}

bool ReadDatasetRelease(const std::string &datasetPath, std::string &versionNumber,
                        std::string &versionDate) {
    // A dataset may be any file the user names, even one being written: read with locks.
    return ReadReleaseOf(
        datasetPath, DB::SQLite::ReadOnly, versionNumber, versionDate,
        [](DB::SQLite &db, std::string &number, std::string &date) {
            if (db.ExecuteScalar("select count(*) from sqlite_master where type = 'table' and"
                                 " name = 'metadata'") <= 0)
                return;
            const std::string select = "select value from metadata where key = ?1";
            number = ScalarText(db, select, "EPSG.VERSION");
            DateTime parsed = 0;
            if (DB::ParseYearMonthDay(ScalarText(db, select, "EPSG.DATE"), parsed))
                date = FormatDateText(parsed);
        });
}

std::string ReferenceBuildingPath(const std::string &outputPath) {
    return outputPath + kBuildingInfix + std::to_string(::getpid());
}

void RemoveStaleReferenceBuilds(const std::string &outputPath) {
    const fs::path output(outputPath);
    const std::string outputName = output.filename().string();
    const fs::path folder = output.parent_path().empty() ? fs::path(".") : output.parent_path();
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        bool journal = false;
        const pid_t pid = BuildingProcess(name, outputName, journal);
        if (pid == 0 || ProcessRuns(pid))
            continue;
        const std::string building =
            (folder / (outputName + kBuildingInfix + std::to_string(pid))).string();
        if (IsHeldByABuild(building))
            continue;
        std::error_code ignored;
        fs::remove(it->path(), ignored);
    }
}

bool ReferenceDatabaseBuilder::Fail(Failure failure, std::string error) {
    m_failure = failure;
    m_error = std::move(error);
    return false;
}

bool ReferenceDatabaseBuilder::Build(const std::string &datasetPath,
                                     const std::string &outputPath, bool overwrite) {
    m_error.clear();
    m_failure = Failure::None;
    m_info = ReferenceDatabaseInfo();
    std::error_code ec;
    if (datasetPath.empty() || !fs::is_regular_file(datasetPath, ec))
        return Fail(Failure::Dataset, "cannot find the EPSG dataset \"" + datasetPath + "\"");
    if (fs::file_size(datasetPath, ec) == 0 && !ec)
        return Fail(Failure::Dataset, "\"" + datasetPath +
                                          "\" is empty: it is no EPSG dataset (a download or"
                                          " copy that did not finish?)");
    if (outputPath.empty())
        return Fail(Failure::Other, "no path given for the reference database");
    RemoveStaleReferenceBuilds(outputPath);

    // The release of the database in place, for the refusal and for the report of what a
    // replacement replaced.
    const bool targetExists = fs::exists(outputPath, ec);
    std::string oldNumber, oldDate;
    const bool oldNamed = targetExists && ReadReferenceRelease(outputPath, oldNumber, oldDate);
    const std::string existing =
        oldNamed ? "a reference database (" + ReleaseText(oldNumber, oldDate) + ")"
                 : std::string("a file");
    const std::string kept = "; the reference database at \"" + outputPath +
                             "\" is left as it is";
    if (targetExists && !overwrite)
        return Fail(Failure::TargetExists,
                    existing + " already exists at \"" + outputPath + "\"; it is left as it is");
    if (targetExists && fs::equivalent(datasetPath, outputPath, ec))
        return Fail(Failure::Dataset,
                    "the reference database cannot replace the EPSG dataset it is read from");
    const fs::path folder = fs::path(outputPath).parent_path();
    if (!folder.empty() && !fs::is_directory(folder, ec)) {
        fs::create_directories(folder, ec);
        if (ec)
            return Fail(Failure::Other,
                        "cannot create the folder \"" + folder.string() + "\": " + ec.message());
    }

    // Written beside the target and renamed into place, so that a reader never sees a half
    // database and a failed run leaves the previous file (if any) as it was.
    BuildingFile building(ReferenceBuildingPath(outputPath));
    std::string error;
    if (!building.Create(error))
        return Fail(Failure::Other, error + (targetExists ? kept : std::string()));
    ReferenceDatabaseInfo info;
    try {
        DB::SQLite db(building.Path(), DB::SQLite::ReadWrite);
        try {
            Builder builder(db, datasetPath);
            info = builder.Run();
        } catch (...) {
            if (db.GetTransactionDepth() > 0)
                db.Rollback();
            throw;
        }
        db.Close();
    } catch (const LayoutError &e) {
        return Fail(Failure::Dataset, "\"" + datasetPath + "\" is refused: " + e.what() +
                                          (targetExists ? kept : std::string()));
    } catch (const DatasetError &e) {
        return Fail(Failure::Dataset, "\"" + datasetPath +
                                          "\" is not an EPSG dataset in PROJ's SQLite layout: " +
                                          e.what() + (targetExists ? kept : std::string()));
    } catch (const std::exception &e) {
        return Fail(Failure::Other, "unable to build the reference database from \"" +
                                        datasetPath + "\": " + e.what() +
                                        (targetExists ? kept : std::string()));
    }
    // What is replaced is read again: another run may have put a newer file there meanwhile.
    info.replacedFile = fs::exists(outputPath, ec);
    if (info.replacedFile)
        ReadReferenceRelease(outputPath, info.replacedVersionNumber, info.replacedVersionDate);
    MoveIntoPlace(building.Path(), outputPath, overwrite, ec);
    if (ec == std::errc::file_exists)
        return Fail(Failure::TargetExists, "a file appeared at \"" + outputPath +
                                               "\" during the build; it is left as it is");
    if (ec)
        return Fail(Failure::Other, "cannot move the reference database into place at \"" +
                                        outputPath + "\": " + ec.message() +
                                        (targetExists ? kept : std::string()));
    building.Keep();
    m_info = info;
    return true;
}

} // namespace Domain::EPSG
