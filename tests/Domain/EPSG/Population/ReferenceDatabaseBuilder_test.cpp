// The reference database built from the EPSG dataset that Debian's proj-data installs, read back
// through the program's own data-access objects; and the builder's refusals of unfit input.
#include "Domain/EPSG/Population/ReferenceDatabaseBuilder.h"

#include "DB/SQLite.h"
#include "Domain/EPSG/Entities/CodeRanges.h"
#include "Domain/EPSG/Entities/CoordAxis.h"
#include "Domain/EPSG/Entities/CoordAxisName.h"
#include "Domain/EPSG/Entities/CoordOp.h"
#include "Domain/EPSG/Entities/CoordOpMethod.h"
#include "Domain/EPSG/Entities/CoordOpParm.h"
#include "Domain/EPSG/Entities/CoordOpParmVal.h"
#include "Domain/EPSG/Database/Tables/CoordOp_EPSG_DAO.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Entities/CoordSys.h"
#include "Domain/EPSG/Database/DBVersion.h"
#include "Domain/EPSG/Entities/Datum.h"
#include "Domain/EPSG/Database/EPSG_DB.h"
#include "Domain/EPSG/Population/EPSG_DB_PopulatorRows.h"
#include "Domain/EPSG/Entities/Ellipsoid.h"
#include "Domain/EPSG/Entities/EntityTypes.h"
#include "Domain/EPSG/Database/Schema.h"
#include "Domain/EPSG/Entities/Extent.h"
#include "Domain/EPSG/Entities/PrimeMeridian.h"
#include "Domain/EPSG/Entities/UOM.h"
#include "support/HeldDatabaseFile.h"
#include "support/OlderReferenceLayout.h"
#include "support/KilledChild.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace Domain::EPSG;
namespace fs = std::filesystem;

// proj-data's dataset; ZELQ_EPSG_DATASET names another release in the same layout to check.
const char *const kProjDataset = [] {
    // Read once, before any test runs. An unset or empty ZELQ_EPSG_DATASET both fall back to the
    // path proj-data installs, so every fixture below checks that path (or the given one) with
    // fs::exists before it relies on it.
    const char *given = std::getenv("ZELQ_EPSG_DATASET");
    return given != nullptr && *given != '\0' ? given : "/usr/share/proj/proj.db";
}();
// Used only to state the expected radian value of a degree parameter, so that the unit factors the
// builder stores can be checked against an independent figure.
constexpr double kPi = 3.14159265358979323846;

// Returns whatever single value the statement yields, not only counts: several tests pass it a
// select of a code or a sort order and compare that value directly.
int CountRows(DB::SQLite &db, const std::string &sql) { return db.ExecuteScalar(sql); }

// Reads the whole file as bytes, so a before and after comparison detects any change to a target,
// even one of a single byte.
std::string ReadFile(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The tables of PROJ's layout beside "metadata" and "unit_of_measure" that a dataset must have,
// without their columns: enough to pass the builder's first checks.
const std::string kOtherLayoutTables =
    "create table ellipsoid (x); create table prime_meridian (x);"
    "create table geodetic_datum (x); create table coordinate_system (x); create table axis (x);"
    "create table geodetic_crs (x); create table projected_crs (x);"
    "create table conversion_table (x); create table extent (x); create table scope (x);"
    "create table usage (x);";

// ---------------------------------------------------------------------------------------------
// The database built once from proj.db and shared by the tests of this suite.

class ReferenceDatabaseFromProj : public ::testing::Test {
protected:
    // Runs once for the suite. When the dataset is absent it returns at once, leaving s_builder
    // and s_db null and s_built false; SetUp then skips every test before touching them. The
    // target is built with overwrite off into a fresh temporary folder, and the database is opened
    // only after a successful build.
    static void SetUpTestSuite() {
        if (!fs::exists(kProjDataset))
            return;
        s_folder = std::make_unique<TestSupport::TempDir>();
        // The reference file sits in an "EPSG" subfolder of the temporary folder, and the folder
        // itself is handed to CreateReferenceDB as its second argument.
        s_path = (s_folder->Path() / "EPSG" / "epsg_v10.db").string();
        s_builder = std::make_unique<ReferenceDatabaseBuilder>();
        s_built = s_builder->Build(kProjDataset, s_path, false);
        if (s_built)
            s_db = EPSG_DB::CreateReferenceDB(s_path, s_folder->Path().string());
    }
    // Reset in reverse order of creation: the open database goes first, so that it is closed
    // before the temporary folder that holds its file is removed.
    static void TearDownTestSuite() {
        s_db.reset();
        s_builder.reset();
        s_folder.reset();
    }
    // The skip must come before the assertions: without a dataset s_builder is null, and GetError
    // would dereference it.
    void SetUp() override {
        if (!fs::exists(kProjDataset))
            GTEST_SKIP() << kProjDataset << " is not installed (apt-get install proj-data)";
        // A failed build fails each test on its own with the builder's message, rather than
        // failing once inside SetUpTestSuite.
        ASSERT_TRUE(s_built) << s_builder->GetError();
        // The message expression checks s_db itself, because the assertion also fails when
        // CreateReferenceDB returned nothing.
        ASSERT_TRUE(s_db && !s_db->IsNotOpen()) << (s_db ? s_db->GetErrorMessage() : "");
    }

    // Valid only inside a test body, after SetUp has asserted that s_db is set and open.
    static EPSG_DB &Db() { return *s_db; }

    // State shared by every test of the suite: the temporary folder, the builder (kept so its
    // GetInfo and GetError stay readable), the opened database, the target path and whether the
    // build succeeded.
    static std::unique_ptr<TestSupport::TempDir> s_folder;
    static std::unique_ptr<ReferenceDatabaseBuilder> s_builder;
    static std::unique_ptr<EPSG_DB> s_db;
    static std::string s_path;
    static bool s_built;
};

std::unique_ptr<TestSupport::TempDir> ReferenceDatabaseFromProj::s_folder;
std::unique_ptr<ReferenceDatabaseBuilder> ReferenceDatabaseFromProj::s_builder;
std::unique_ptr<EPSG_DB> ReferenceDatabaseFromProj::s_db;
std::string ReferenceDatabaseFromProj::s_path;
// Stays false when the dataset is absent or the build fails, which is what SetUp asserts on.
bool ReferenceDatabaseFromProj::s_built = false;

// Compares the version row the builder writes with the dataset's own metadata, and checks that the
// built file holds exactly this schema's tables plus the recorded layout.
TEST_F(ReferenceDatabaseFromProj, OpensAsCurrentModelWithTheDatasetVersionAndAttribution) {
    DB::SQLite source(kProjDataset, DB::SQLite::ReadOnly);
    auto version = source.ExecuteQuery("select value from metadata where key = 'EPSG.VERSION'");
    auto date = source.ExecuteQuery("select value from metadata where key = 'EPSG.DATE'");
    ASSERT_TRUE(version && date);
    std::string expectedVersion = version->GetString(0);
    // The dataset writes its version with a leading "v" (as in the seeds below, "v10.098"), while
    // the built database keeps the bare number; the prefix is stripped so both compare equal, e.g.
    // "v10.098" becomes "10.098".
    if (!expectedVersion.empty() && expectedVersion[0] == 'v')
        expectedVersion.erase(0, 1);

    // The database must open in the current data model, and its SQLite user_version must carry
    // this schema's version number.
    EXPECT_EQ(Db().GetDataModel(), EPSG_DB::DataModelCurrent);
    EXPECT_EQ(Db().GetSQLite()->ExecuteScalar("pragma user_version"), SchemaVersion);

    // DBVersion reads the version row of the opened database; its date is formatted back to text
    // so that it compares with the dataset's EPSG.DATE string as stored.
    Domain::DBVersion dbVersion(&Db());
    EXPECT_EQ(dbVersion.Authority, "EPSG");
    EXPECT_EQ(dbVersion.VersionNumber, expectedVersion);
    EXPECT_EQ(FormatDateText(dbVersion.VersionDate), date->GetString(0));

    auto remarks = Db().GetSQLite()->ExecuteQuery(
        "select version_remarks from epsg_versionhistory");
    ASSERT_TRUE(remarks);
    const std::string attribution = remarks->GetString(0);
    EXPECT_NE(attribution.find("EPSG Geodetic Parameter Dataset v" + expectedVersion),
              std::string::npos)
        << attribution;
    // The attribution stored in the database and the one the builder reports must be the same
    // string, not merely both mention the release.
    EXPECT_EQ(attribution, s_builder->GetInfo().attribution);

    // Only this schema's tables and the version history: none of PROJ's tables came along.
    auto tables = Db().GetSQLite()->ExecuteQuery(
        "select name from sqlite_master where type = 'table' order by name");
    std::set<std::string> names;
    // The results used here are positioned on their first row when non-null, so the row is read
    // before Next is called; a null result means no rows and the loop body never runs.
    for (bool more = tables != nullptr; more; more = tables->Next())
        names.insert(tables->GetString(0));
    // The expected set is every table of the schema, the version history, the table that records
    // the layout, and the dataset tables; set equality fails on any extra table as well as on a
    // missing one.
    std::set<std::string> expected(GetSchemaTableNames().begin(), GetSchemaTableNames().end());
    expected.insert("epsg_versionhistory");
    expected.insert(ReferenceLayoutTable);
    for (const std::string &table : DatasetTableNames())
        expected.insert(table);
    EXPECT_EQ(names, expected);

    // The layout it was built in is recorded, with nothing of it missing.
    std::vector<std::string> missing{"not cleared"};
    EXPECT_EQ(ReadReferenceLayout(s_path, missing), ReferenceLayout);
    EXPECT_TRUE(missing.empty());
}

// The dataset's own tables that the data-table window shows: filled from proj.db where it has
// the records, with the columns the window's queries read; empty where PROJ's layout has none.
TEST_F(ReferenceDatabaseFromProj, DatasetTablesHoldTheAliasesDeprecationsSupersessionsAndEnsembles) {
    // Each case pairs a count over proj.db's EPSG records with a count over the table built from
    // them.
    DB::SQLite source(kProjDataset, DB::SQLite::ReadOnly);
    DB::SQLite &built = *Db().GetSQLite();
    struct Case {
        const char *what;
        const char *sourceCount;
        const char *builtCount;
    };
    // Naming systems are counted as distinct alias sources; deprecations and supersessions count
    // only rows whose replacement was resolved to a code above zero; ensembles are the union of
    // geodetic and vertical ensemble codes, so a code listed by several members counts once.
    const Case cases[] = {
        {"aliases", "select count(*) from alias_name where auth_name = 'EPSG'",
         "select count(*) from epsg_alias"},
        {"aliases with their source as naming system",
         "select count(*) from alias_name where auth_name = 'EPSG' and source is not null",
         "select count(*) from epsg_alias al join epsg_namingsystem ns on"
         " ns.naming_system_code = al.naming_system_code"},
        {"naming systems",
         "select count(distinct source) from alias_name where auth_name = 'EPSG'",
         "select count(*) from epsg_namingsystem"},
        {"deprecations", "select count(*) from deprecation where deprecated_auth_name = 'EPSG'",
         "select count(*) from epsg_deprecation"},
        {"deprecations with their replacement",
         "select count(*) from deprecation where deprecated_auth_name = 'EPSG' and"
         " replacement_auth_name = 'EPSG'",
         "select count(*) from epsg_deprecation where replaced_by > 0"},
        {"supersessions",
         "select count(*) from supersession where superseded_auth_name = 'EPSG'",
         "select count(*) from epsg_supersession where superseded_by > 0"},
        {"ensembles",
         "select count(*) from (select ensemble_code from geodetic_datum_ensemble_member where"
         " ensemble_auth_name = 'EPSG' union select ensemble_code from"
         " vertical_datum_ensemble_member where ensemble_auth_name = 'EPSG')",
         "select count(*) from epsg_datumEnsemble where ensemble_accuracy > 0"},
    };
    // A source count of zero fails the case, so that two empty tables cannot pass the comparison
    // trivially.
    for (const Case &c : cases) {
        const int expected = CountRows(source, c.sourceCount);
        EXPECT_GT(expected, 0) << c.what;
        EXPECT_EQ(CountRows(built, c.builtCount), expected) << c.what;
    }
    // These tables have no counterpart in PROJ's layout; the builder must create them but leave
    // them empty.
    for (const char *empty : {"epsg_change", "epsg_conventionalRS", "epsg_definingOperation",
                              "epsg_datumRealizationMethod"})
        EXPECT_EQ(CountRows(built, std::string("select count(*) from ") + empty), 0) << empty;

    // The rows the window shows: an alias of ED50 under its source, the replacement of a
    // deprecated CRS, and the accuracy of the WGS 84 ensemble.
    auto text = [&](const std::string &sql) {
        // Joins the first two columns of the first row with "|"; a query that finds no row yields
        // an empty string, which fails each comparison below.
        auto result = built.ExecuteQuery(sql);
        return result ? result->GetString(0) + "|" + result->GetString(1) : std::string();
    };
    EXPECT_EQ(text("select ns.naming_system_name, al.object_table_name from epsg_alias al join"
                   " epsg_namingsystem ns on ns.naming_system_code = al.naming_system_code"
                   " where al.object_code = 4230 and al.alias = 'GCS_European_1950'"),
              "ESRI|epsg_coordinatereferencesystem");
    EXPECT_EQ(text("select object_table_name, replaced_by from epsg_deprecation"
                   " where object_code = 4035"),
              "epsg_coordinatereferencesystem|4047");
    // The accuracy is read back as text; the expected "2.0" is SQLite's text form of a stored
    // real.
    EXPECT_EQ(text("select datum_ensemble_code, ensemble_accuracy from epsg_datumEnsemble where"
                   " datum_ensemble_code = 6326"),
              "6326|2.0");
    // Every ensemble member row names an ensemble of the ensemble table.
    EXPECT_EQ(CountRows(built, "select count(*) from epsg_datumensemblemember m where not exists"
                               " (select 1 from epsg_datumEnsemble e where"
                               " e.datum_ensemble_code = m.datum_ensemble_code)"),
              0);
}

// Every EPSG record of the listed PROJ tables must reach exactly one row of the matching built
// table, and the builder's reported counts must agree.
TEST_F(ReferenceDatabaseFromProj, CountsEqualTheDatasetsEPSGRecords) {
    DB::SQLite source(kProjDataset, DB::SQLite::ReadOnly);
    // Sums the EPSG rows of the listed tables; a table the dataset lacks is looked up in
    // sqlite_master first and adds nothing, instead of making the count query fail.
    auto epsgCount = [&](const std::vector<std::string> &tables) {
        int total = 0;
        for (const std::string &table : tables) {
            if (CountRows(source, "select count(*) from sqlite_master where name = '" + table +
                                      "'") > 0)
                total += CountRows(source, "select count(*) from " + table +
                                               " where auth_name = 'EPSG'");
        }
        return total;
    };
    DB::SQLite &built = *Db().GetSQLite();
    struct Case {
        const char *what;
        std::vector<std::string> sourceTables;
        const char *builtTable;
    };
    // The order matters: the checks after the loop read cases[0] for the CRS count and cases[4]
    // for the operation count.
    const Case cases[] = {
        {"CRSs",
         {"geodetic_crs", "projected_crs", "vertical_crs", "compound_crs", "engineering_crs"},
         "epsg_coordinatereferencesystem"},
        {"datums", {"geodetic_datum", "vertical_datum", "engineering_datum"}, "epsg_datum"},
        {"ellipsoids", {"ellipsoid"}, "epsg_ellipsoid"},
        {"prime meridians", {"prime_meridian"}, "epsg_primemeridian"},
        {"operations",
         {"conversion_table", "helmert_transformation_table", "grid_transformation",
          "other_transformation", "concatenated_operation"},
         "epsg_coordoperation"},
        {"units", {"unit_of_measure"}, "epsg_unitofmeasure"},
        {"extents", {"extent"}, "epsg_extent"},
        {"axes", {"axis"}, "epsg_coordinateaxis"},
        {"coordinate systems", {"coordinate_system"}, "epsg_coordinatesystem"},
    };
    for (const Case &c : cases) {
        const int expected = epsgCount(c.sourceTables);
        EXPECT_GT(expected, 0) << c.what;
        EXPECT_EQ(CountRows(built, std::string("select count(*) from ") + c.builtTable), expected)
            << c.what;
    }
    // The numbers the builder reports in GetInfo must match the dataset, not only the rows it
    // wrote.
    EXPECT_EQ(s_builder->GetInfo().crsCount, epsgCount(cases[0].sourceTables));
    EXPECT_EQ(s_builder->GetInfo().operationCount, epsgCount(cases[4].sourceTables));
    // Every usage of an EPSG object became a usage row with a code of its own.
    EXPECT_EQ(CountRows(built, "select count(distinct usage_code) from epsg_usage"),
              CountRows(built, "select count(*) from epsg_usage"));
    // Guards the uniqueness check above, which an empty usage table would also pass.
    EXPECT_GT(CountRows(built, "select count(*) from epsg_usage"), 0);
}

// Walks the whole tree below a CRS, asks every entity for its completeness messages and checks
// the links that the messages do not cover (units of values, parameters of methods).
class TreeCheck {
public:
    // Takes the axes that the dataset gives no unit and the number of parameter values stored per
    // operation code; both are used only to judge the messages and links found during the walk.
    TreeCheck(std::set<int> axesWithoutUnit, std::map<int, std::size_t> storedValueCounts)
        : m_axesWithoutUnit(std::move(axesWithoutUnit)),
          m_storedValueCounts(std::move(storedValueCounts)) {}

    // First returns false for null and for an entity already seen, so a subtree shared by many
    // CRSs is checked once and a reference back up the tree ends the walk. Every child link is
    // visited even when it is null, since the null check sits in First.
    void Visit(CoordRefSys *crs) {
        if (!First(crs, "CRS"))
            return;
        // Reported here because CheckCompleteness is not relied on to cover the extent of a CRS's
        // usage.
        if (crs->extent == nullptr)
            Fault(crs, "CRS", "extent of its usage not loaded");
        Visit(crs->coordSys);
        Visit(crs->datum);
        Visit(crs->baseCRS);
        Visit(crs->projection);
        Visit(crs->horizontalCRS);
        Visit(crs->verticalCRS);
    }
    // A 2D system has a null third axis, which is skipped; each axis is checked once by First and
    // then its unit is walked.
    void Visit(CoordSys *cs) {
        if (!First(cs, "CS"))
            return;
        for (CoordAxis *axis : {cs->axis1, cs->axis2, cs->axis3}) {
            if (axis == nullptr || !First(axis, "axis"))
                continue;
            Visit(axis->uom);
        }
    }
    // The ellipsoid and prime meridian have no Visit of their own; they are checked through First
    // here, and only their units are walked further.
    void Visit(Datum *datum) {
        if (!First(datum, "datum"))
            return;
        if (datum->ellipsoid != nullptr && First(datum->ellipsoid, "ellipsoid"))
            Visit(datum->ellipsoid->uom);
        if (datum->primeMeridian != nullptr && First(datum->primeMeridian, "prime meridian"))
            Visit(datum->primeMeridian->uom);
    }
    // Walks the chain of target units; a base unit whose target is already seen, including itself,
    // stops the recursion through First.
    void Visit(UOM *uom) {
        if (uom != nullptr && First(uom, "UOM"))
            Visit(uom->GetTargetUOM());
    }
    // Checks the operation's own completeness, then compares the loaded parameter values with the
    // stored ones, then walks method, units and steps.
    void Visit(CoordOp *op) {
        if (!First(op, "operation"))
            return;
        // Every stored value reaches the operation (values whose parameter the method does
        // not list would be dropped on loading).
        const auto stored = m_storedValueCounts.find(op->code);
        // An operation with no stored values is expected to load none; e.g. a concatenated
        // operation whose values sit only in its steps expects 0.
        const std::size_t expected = stored == m_storedValueCounts.end() ? 0 : stored->second;
        if (op->parameterValues.size() != expected)
            Fault(op, "operation",
                  std::to_string(op->parameterValues.size()) + " parameter values loaded of " +
                      std::to_string(expected));
        // The method is checked once through First, but its parameter list is rebuilt for every
        // operation, because each operation's values are matched against it on their own.
        if (op->method != nullptr) {
            First(op->method, "method");
            std::set<int> methodParameters;
            for (CoordOpParm *parameter : op->method->parameters)
                if (parameter != nullptr)
                    methodParameters.insert(parameter->code);
            for (CoordOpParmVal *value : op->parameterValues) {
                if (methodParameters.count(value->parameterCode) == 0)
                    Fault(op, "operation",
                          "value of parameter " + std::to_string(value->parameterCode) +
                              " that its method does not list");
                // A nonzero unit code with no unit loaded means the link was not resolved; a code
                // of 0 means the value has no unit, as a file reference has.
                if (value->uomCode != 0 && value->uom == nullptr)
                    Fault(op, "operation", "unit " + std::to_string(value->uomCode) + " not loaded");
                Visit(value->uom);
            }
        }
        // Steps are walked recursively, so a step's method, values and units are checked as well;
        // a step already seen is skipped by First.
        for (CoordOp *step : op->steps)
            Visit(step);
    }

    // Each fault reads as "<kind> <code>: <message>", e.g. "operation 1133: unit 9001 not loaded".
    const std::vector<std::string> &Faults() const { return m_faults; }
    // The number of distinct entities checked, counting ellipsoids, meridians and axes that First
    // saw directly.
    std::size_t Visited() const { return m_seen.size(); }

private:
    // Messages are cleared before CheckCompleteness so that those of an earlier check do not pile
    // up. The walk stops at null or at an entity seen before, and only the messages not explained
    // by the dataset itself become faults.
    bool First(Entity *entity, const std::string &what) {
        if (entity == nullptr || !m_seen.insert(entity).second)
            return false;
        entity->ClearIntegrityMessages();
        entity->CheckCompleteness();
        for (const std::string &message : entity->GetIntegrityMessages()) {
            // The dataset itself gives a few axes (bin grids, ordinal axes) no unit.
            if (what == "axis" && message == "uom is missing" &&
                m_axesWithoutUnit.count(entity->GetCode()) > 0)
                continue;
            // PROJ's layout keeps no source and target CRS for conversions, also not for the
            // geographic 3D to 2D conversions that the program handles as transformations.
            if (what == "operation" && static_cast<CoordOp *>(entity)->type == otConversion &&
                (message == "source CRS is missing" || message == "target CRS is missing"))
                continue;
            // Any message not matched by the two exceptions above is reported.
            Fault(entity, what, message);
        }
        return true;
    }
    void Fault(Entity *entity, const std::string &what, const std::string &message) {
        m_faults.push_back(what + " " + std::to_string(entity->GetCode()) + ": " + message);
    }

    std::set<int> m_axesWithoutUnit;
    std::map<int, std::size_t> m_storedValueCounts;
    // Keyed by address, so the same object reached through different paths counts once; it relies
    // on the DAOs handing out one object per code.
    std::set<const Entity *> m_seen;
    std::vector<std::string> m_faults;
};

// Exempt axes come from the source dataset, stored value counts from the built database, so the
// walk compares what was loaded against what was written.
TreeCheck MakeTreeCheck(EPSG_DB &db) {
    std::set<int> axesWithoutUnit;
    {
        DB::SQLite source(kProjDataset, DB::SQLite::ReadOnly);
        auto rows = source.ExecuteQuery(
            "select cast(code as integer) from axis where auth_name = 'EPSG' and uom_code is null");
        // The source connection lives only in this block and is closed before the built database
        // is queried.
        for (bool more = rows != nullptr; more; more = rows->Next())
            axesWithoutUnit.insert(rows->GetInt(0));
    }
    std::map<int, std::size_t> storedValueCounts;
    auto rows = db.GetSQLite()->ExecuteQuery(
        "select coord_op_code, count(*) from epsg_coordoperationparamvalue group by 1");
    for (bool more = rows != nullptr; more; more = rows->Next())
        storedValueCounts[rows->GetInt(0)] = static_cast<std::size_t>(rows->GetInt(1));
    return TreeCheck(axesWithoutUnit, storedValueCounts);
}

// Collects the first column of every row; an empty result gives an empty vector.
std::vector<int> Codes(EPSG_DB &db, const std::string &sql) {
    std::vector<int> codes;
    auto rows = db.GetSQLite()->ExecuteQuery(sql);
    for (bool more = rows != nullptr; more; more = rows->Next())
        codes.push_back(rows->GetInt(0));
    return codes;
}

// Caps the message at the first 20 faults so that a failure over thousands of entities stays
// readable.
std::string Sample(const std::vector<std::string> &faults) {
    std::string sample;
    for (std::size_t i = 0; i < faults.size() && i < 20; ++i)
        sample += faults[i] + "\n";
    return sample;
}

// Loads every CRS by its code and walks its tree; a code that does not load is recorded and the
// walk skips the null.
TEST_F(ReferenceDatabaseFromProj, EveryCRSLoadsWithItsWholeTree) {
    const std::vector<int> codes =
        Codes(Db(), "select coord_ref_sys_code from epsg_coordinatereferencesystem order by 1");
    ASSERT_FALSE(codes.empty());
    TreeCheck check = MakeTreeCheck(Db());
    std::vector<int> missing;
    for (int code : codes) {
        CoordRefSys *crs = Db().CoordRefSysDAO->GetByCode(code);
        if (crs == nullptr)
            missing.push_back(code);
        check.Visit(crs);
    }
    // The message, and with it missing.front(), is only evaluated when the expectation fails, that
    // is when the vector is not empty.
    EXPECT_TRUE(missing.empty()) << missing.size() << " CRSs did not load, first "
                                 << missing.front();
    EXPECT_TRUE(check.Faults().empty())
        << check.Faults().size() << " unexplained faults, for example:\n"
        << Sample(check.Faults());
    // More entities than CRSs must have been seen, which shows that the trees below them were
    // actually walked.
    EXPECT_GT(check.Visited(), codes.size());
}

// Loads every operation, walks it together with its source and target CRS, and checks that
// concatenated operations have their path rows.
TEST_F(ReferenceDatabaseFromProj, EveryOperationLoadsWithItsCRSsMethodValuesAndSteps) {
    const std::vector<int> codes =
        Codes(Db(), "select coord_op_code from epsg_coordoperation order by 1");
    ASSERT_FALSE(codes.empty());
    TreeCheck check = MakeTreeCheck(Db());
    std::size_t notLoaded = 0;
    for (int code : codes) {
        CoordOp *op = Db().CoordOpDAO->GetByCode(code);
        notLoaded += op == nullptr ? 1 : 0;
        check.Visit(op);
        if (op != nullptr) {
            // Source and target CRSs are walked here because Visit of an operation does not follow
            // them.
            check.Visit(op->sourceCRS);
            check.Visit(op->targetCRS);
        }
    }
    EXPECT_EQ(notLoaded, 0u);
    EXPECT_TRUE(check.Faults().empty())
        << check.Faults().size() << " unexplained faults, for example:\n"
        << Sample(check.Faults());
    // Each concatenated operation has all its steps, in path order.
    EXPECT_EQ(CountRows(*Db().GetSQLite(),
                        "select count(*) from epsg_coordoperation o where coord_op_type ="
                        " 'concatenated operation' and (select count(*) from"
                        " epsg_coordoperationpath p where p.concat_operation_code = o.coord_op_code)"
                        " < 2"),
              0);
}

// The well-known CRSs, with the values that the EPSG dataset publishes for them.
TEST_F(ReferenceDatabaseFromProj, GeographicCRSsCarryTheDatasetsDatumAndEllipsoid) {
    // Each case lists the expected datum and ellipsoid codes and the ellipsoid's two defining
    // figures.
    struct Case {
        int code;
        const char *name;
        int datum;
        const char *datumName;
        int ellipsoid;
        double semiMajorAxis;
        double inverseFlattening;
    };
    const Case cases[] = {
        {4326, "WGS 84", 6326, "World Geodetic System 1984 ensemble", 7030, 6378137.0,
         298.257223563},
        {4230, "ED50", 6230, "European Datum 1950", 7022, 6378388.0, 297.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        CoordRefSys *crs = Db().CoordRefSysDAO->GetByCode(c.code);
        ASSERT_NE(crs, nullptr);
        EXPECT_EQ(crs->name, c.name);
        EXPECT_EQ(crs->kind, crsGeographic2D);
        ASSERT_NE(crs->datum, nullptr);
        EXPECT_EQ(crs->datum->code, c.datum);
        EXPECT_EQ(crs->datum->name, c.datumName);
        ASSERT_NE(crs->datum->ellipsoid, nullptr);
        EXPECT_EQ(crs->datum->ellipsoid->code, c.ellipsoid);
        // Compared within a few units in the last place, since both figures pass through the
        // dataset's text and the builder's conversion.
        EXPECT_DOUBLE_EQ(crs->datum->ellipsoid->semiMajorAxis, c.semiMajorAxis);
        EXPECT_DOUBLE_EQ(crs->datum->ellipsoid->inverseFlattening, c.inverseFlattening);
        // shape must be set for an ellipsoid defined by an inverse flattening.
        EXPECT_TRUE(crs->datum->ellipsoid->shape);
        ASSERT_NE(crs->datum->ellipsoid->uom, nullptr);
        EXPECT_EQ(crs->datum->ellipsoid->uom->GetCode(), 9001);
        ASSERT_NE(crs->datum->primeMeridian, nullptr);
        EXPECT_EQ(crs->datum->primeMeridian->code, 8901);
        EXPECT_EQ(crs->datum->primeMeridian->greenwichLongitude, 0.0);

        // Ellipsoidal 2D CS: latitude north, then longitude east, in degrees.
        ASSERT_NE(crs->coordSys, nullptr);
        EXPECT_EQ(crs->coordSys->code, 6422);
        EXPECT_EQ(crs->coordSys->type, GetCSTypeIndex("ellipsoidal"));
        EXPECT_EQ(crs->coordSys->dimension, 2);
        // rfind with position 0 only tests for a prefix, so the remainder of the name may take any
        // form.
        EXPECT_EQ(crs->coordSys->name.rfind("Ellipsoidal 2D CS. Axes: ", 0), 0u)
            << crs->coordSys->name;
        ASSERT_NE(crs->coordSys->axis1, nullptr);
        ASSERT_NE(crs->coordSys->axis2, nullptr);
        ASSERT_NE(crs->coordSys->axis1->axisName, nullptr);
        EXPECT_EQ(crs->coordSys->axis1->axisName->GetName(), "Geodetic latitude");
        EXPECT_EQ(crs->coordSys->axis1->orientation, "north");
        EXPECT_EQ(crs->coordSys->axis2->orientation, "east");
        ASSERT_NE(crs->coordSys->axis1->uom, nullptr);
        EXPECT_EQ(crs->coordSys->axis1->uom->GetCode(), 9122);
        EXPECT_NE(crs->extent, nullptr);
    }
}

// Checks the base CRS, the shared Cartesian system and the conversion of each projected CRS, down
// to each parameter value's unit.
TEST_F(ReferenceDatabaseFromProj, ProjectedCRSsCarryTheDatasetsProjectionParametersAndUnits) {
    struct Parameter {
        int code;
        double value;
        int uom;
        const char *uomName;
    };
    struct Case {
        int code;
        const char *name;
        int baseCRS;
        int projection;
        const char *projectionName;
        // The values must come in the order that the method lists its parameters, because they are
        // compared by position.
        std::vector<Parameter> parameters; // in the method's order
    };
    // Both UTM zone 31N CRSs share conversion 16031, so they share one list of expected values.
    const std::vector<Parameter> utm31 = {{8801, 0.0, 9102, "degree"},
                                          {8802, 3.0, 9102, "degree"},
                                          {8805, 0.9996, 9201, "unity"},
                                          {8806, 500000.0, 9001, "metre"},
                                          {8807, 0.0, 9001, "metre"}};
    const Case cases[] = {
        {23031, "ED50 / UTM zone 31N", 4230, 16031, "UTM zone 31N", utm31},
        {32631, "WGS 84 / UTM zone 31N", 4326, 16031, "UTM zone 31N", utm31},
        {27700,
         "OSGB36 / British National Grid",
         4277,
         19916,
         "British National Grid",
         {{8801, 49.0, 9102, "degree"},
          {8802, -2.0, 9102, "degree"},
          {8805, 0.9996012717, 9201, "unity"},
          {8806, 400000.0, 9001, "metre"},
          {8807, -100000.0, 9001, "metre"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        CoordRefSys *crs = Db().CoordRefSysDAO->GetByCode(c.code);
        ASSERT_NE(crs, nullptr);
        EXPECT_EQ(crs->name, c.name);
        EXPECT_EQ(crs->kind, crsProjected);
        ASSERT_NE(crs->baseCRS, nullptr);
        EXPECT_EQ(crs->baseCRS->code, c.baseCRS);
        ASSERT_NE(crs->coordSys, nullptr);
        EXPECT_EQ(crs->coordSys->code, 4400);
        EXPECT_EQ(crs->coordSys->name,
                  "Cartesian 2D CS. Axes: easting, northing (E,N). Orientations: east, north. "
                  "UoM: m.");
        ASSERT_NE(crs->projection, nullptr);
        CoordOp *projection = crs->projection;
        EXPECT_EQ(projection->code, c.projection);
        EXPECT_EQ(projection->name, c.projectionName);
        EXPECT_EQ(projection->type, otConversion);
        ASSERT_NE(projection->method, nullptr);
        EXPECT_EQ(projection->method->code, 9807);
        EXPECT_EQ(projection->method->name, "Transverse Mercator");
        // Asserted before the loop indexes both vectors with the same position.
        ASSERT_EQ(projection->method->parameters.size(), c.parameters.size());
        ASSERT_EQ(projection->parameterValues.size(), c.parameters.size());
        for (std::size_t i = 0; i < c.parameters.size(); ++i) {
            const Parameter &expected = c.parameters[i];
            SCOPED_TRACE(expected.code);
            EXPECT_EQ(projection->method->parameters[i]->code, expected.code);
            const CoordOpParmVal *value = projection->parameterValues[i];
            EXPECT_EQ(value->parameterCode, expected.code);
            EXPECT_DOUBLE_EQ(value->value, expected.value);
            ASSERT_NE(value->uom, nullptr);
            EXPECT_EQ(value->uom->GetCode(), expected.uom);
            EXPECT_EQ(value->uom->GetName(), expected.uomName);
        }
        // The unit factors carry a value to its base unit: degrees to radians.
        const CoordOpParmVal *longitude = projection->parameterValues[1];
        EXPECT_NEAR(longitude->uom->ConvertToBase(longitude->value),
                    c.parameters[1].value * kPi / 180.0, 1e-15);
    }
}

// Every operation found must run from the first CRS to the second and be a transformation or a
// concatenation, never a conversion.
TEST_F(ReferenceDatabaseFromProj, OperationsBetweenED50AndWGS84AreFound) {
    std::vector<CoordOp *> operations;
    Db().CoordOpDAO->GetOperationsBetween(4230, 4326, operations);
    ASSERT_FALSE(operations.empty());
    const CoordOp *first = nullptr;
    for (const CoordOp *op : operations) {
        EXPECT_EQ(op->sourceCRSCode, 4230) << op->code;
        EXPECT_EQ(op->targetCRSCode, 4326) << op->code;
        EXPECT_TRUE(op->type == otTransformation || op->type == otConcatenated) << op->code;
        // Transformation 1133 is picked out of the list by its code, because its position in the
        // result is not fixed.
        if (op->code == 1133)
            first = op;
    }
    // "ED50 to WGS 84 (1)": geocentric translations -87, -98, -121 metres.
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name, "ED50 to WGS 84 (1)");
    EXPECT_EQ(first->variant, 1);
    ASSERT_NE(first->sourceCRS, nullptr);
    ASSERT_NE(first->targetCRS, nullptr);
    EXPECT_EQ(first->sourceCRS->name, "ED50");
    ASSERT_NE(first->method, nullptr);
    EXPECT_EQ(first->method->code, 9603);
    EXPECT_TRUE(first->method->reversible);
    // The three translations must come in the order 8605, 8606, 8607, each in unit 9001.
    ASSERT_EQ(first->parameterValues.size(), 3u);
    const int codes[] = {8605, 8606, 8607};
    const double values[] = {-87.0, -98.0, -121.0};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(first->parameterValues[i]->parameterCode, codes[i]);
        EXPECT_DOUBLE_EQ(first->parameterValues[i]->value, values[i]);
        ASSERT_NE(first->parameterValues[i]->uom, nullptr);
        EXPECT_EQ(first->parameterValues[i]->uom->GetCode(), 9001);
    }
    EXPECT_GT(first->accuracy, 0.0);
    EXPECT_NE(first->extent, nullptr);

    // Backwards, the same reversible transformations are offered.
    std::vector<CoordOp *> backwards;
    Db().CoordOpDAO->GetOperationsBetween(4326, 4230, backwards);
    // Only the number of operations is compared for the reverse direction, not their codes or
    // their direction.
    EXPECT_EQ(backwards.size(), operations.size());
}

// A concatenated operation, a grid file reference and the sign convention of a seven-parameter
// method.
TEST_F(ReferenceDatabaseFromProj, HelmertGridAndConcatenatedOperationsKeepTheirParts) {
    // "MGI (Ferro) to WGS 84 (2)": a longitude rotation (3895) then a Helmert step (1618).
    CoordOp *concatenated = Db().CoordOpDAO->GetByCode(3896);
    ASSERT_NE(concatenated, nullptr);
    EXPECT_EQ(concatenated->type, otConcatenated);
    ASSERT_EQ(concatenated->steps.size(), 2u);
    EXPECT_EQ(concatenated->steps[0]->code, 3895);
    EXPECT_EQ(concatenated->steps[1]->code, 1618);
    // The second step must have loaded its own values, not only its code.
    EXPECT_FALSE(concatenated->steps[1]->parameterValues.empty());

    // NTv2 "NTv2_0.gsb" (NAD27 to NAD83 (4)): a file reference instead of a value.
    CoordOp *grid = Db().CoordOpDAO->GetByCode(1313);
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(grid->method, nullptr);
    EXPECT_EQ(grid->method->code, 9615);
    ASSERT_EQ(grid->parameterValues.size(), 1u);
    EXPECT_EQ(grid->parameterValues[0]->parameterCode, 8656);
    EXPECT_EQ(grid->parameterValues[0]->fileName, "NTv2_0.gsb");
    // A file reference has no unit, so the unit stays null, unlike the numeric values checked
    // above.
    EXPECT_EQ(grid->parameterValues[0]->uom, nullptr);

    // A seven-parameter transformation keeps the order and the sign convention of its method:
    // position vector rotations reverse sign with the direction, translations too.
    DB::SQLite &built = *Db().GetSQLite();
    // Seven parameters of method 9606 have their sign reversed with the direction; CountRows
    // returns the count here.
    EXPECT_EQ(CountRows(built, "select count(*) from epsg_coordoperationparamusage where"
                               " coord_op_method_code = 9606 and param_sign_reversal = 'Yes'"),
              7);
    // CountRows returns the stored sort_order here, not a count: parameter 8611 must be the
    // method's seventh.
    EXPECT_EQ(CountRows(built, "select sort_order from epsg_coordoperationparamusage where"
                               " coord_op_method_code = 9606 and parameter_code = 8611"),
              7);
}

// CountRows is used below to read a code, which must be the reference code of each common name.
TEST_F(ReferenceDatabaseFromProj, AxisNamesUseTheReferenceCodesAndStableCodesForTheRest) {
    DB::SQLite &built = *Db().GetSQLite();
    // EPSG's own codes for the common names.
    EXPECT_EQ(CountRows(built, "select coord_axis_name_code from epsg_coordinateaxisname"
                               " where coord_axis_name = 'Easting'"),
              9906);
    EXPECT_EQ(CountRows(built, "select coord_axis_name_code from epsg_coordinateaxisname"
                               " where coord_axis_name = 'Geodetic latitude'"),
              9901);
    // Every axis refers to a name that exists; names missing from the reference rows get the
    // stable code of their name.
    EXPECT_EQ(CountRows(built, "select count(*) from epsg_coordinateaxis a where not exists"
                               " (select 1 from epsg_coordinateaxisname n"
                               " where n.coord_axis_name_code = a.coord_axis_name_code)"),
              0);
    // Codes above 60000000 belong to names that the reference rows do not have; each must lie at
    // its name's stable code or up to nine above it, and count as an EPSG code.
    auto extra = built.ExecuteQuery("select coord_axis_name_code, coord_axis_name from"
                                    " epsg_coordinateaxisname where coord_axis_name_code > 60000000");
    for (bool more = extra != nullptr; more; more = extra->Next()) {
        const int code = extra->GetInt(0);
        EXPECT_GE(code, StableAxisNameCode(extra->GetString(1)));
        EXPECT_LT(code, StableAxisNameCode(extra->GetString(1)) + 10);
        EXPECT_TRUE(IsEPSGCode(code));
    }
}

TEST_F(ReferenceDatabaseFromProj, CoordinateSystemsAreNamedLikeTheUserDatabasesReferenceRows) {
    DB::SQLite &built = *Db().GetSQLite();
    // The name of a system in the built database; nullopt when the system is missing.
    auto builtName = [&built](int code) -> std::optional<std::string> {
        auto query = built.GetQuery(
            "select coord_sys_name from epsg_coordinatesystem where coord_sys_code = ?1");
        query->BindInt(code);
        auto result = built.ExecuteQuery(*query);
        return result ? std::optional<std::string>(result->GetString(0)) : std::nullopt;
    };
    // The dataset's names of systems the program names by code, and one off the pattern.
    const std::pair<int, const char *> printed[] = {
        {4400, "Cartesian 2D CS. Axes: easting, northing (E,N). Orientations: east, north. "
               "UoM: m."},
        {6422, "Ellipsoidal 2D CS. Axes: latitude, longitude. Orientations: north, east. "
               "UoM: degree"},
        {6499, "Vertical CS. Axis: height (H). Orientation: up. UoM: m."},
        {32761, "Bin grid I=J-90 CS (datatype=integer). Axes: I,J."},
    };
    for (const auto &[code, name] : printed)
        EXPECT_EQ(builtName(code), std::optional<std::string>(name)) << code;
    // A system outside the reference rows gets a name composed from its axes, with the unit
    // as the dataset writes it.
    EXPECT_EQ(built.ExecuteScalar("select count(*) from epsg_coordinatesystem"
                                  " where coord_sys_code = 6405 and coord_sys_name ="
                                  " 'Ellipsoidal 2D CS. Axes: geodetic latitude, geodetic longitude"
                                  " (Lat,Long). Orientations: north, east. UoM: degree.'"),
              1);
    // Only the end of the name is checked: two units, with the second separated by a comma.
    EXPECT_EQ(built.ExecuteScalar("select count(*) from epsg_coordinatesystem"
                                  " where coord_sys_code = 6401 and coord_sys_name like"
                                  " '% UoM: degree minute second hemisphere, m.'"),
              1);
    // No system may be left without a name, whether null or an empty string.
    EXPECT_EQ(built.ExecuteScalar("select count(*) from epsg_coordinatesystem"
                                  " where coord_sys_name = '' or coord_sys_name is null"),
              0);

    // Every system of the reference rows that the dataset holds carries the same name in the
    // reference database as in a populated user database: the generator of the rows composes
    // the names the builder composes.
    TestSupport::TempDir folder;
    DB::SQLite rows((folder.Path() / "rows.db").string(), DB::SQLite::ReadWrite);
    rows.ExecuteScript(GetSchemaScript());
    for (const PopulatorRows::Statement &statement : PopulatorRows::CoordSystemStatements())
        rows.ExecuteScript(statement.sql);
    auto result = rows.ExecuteQuery("select coord_sys_code, coord_sys_name from"
                                    " epsg_coordinatesystem order by 1");
    int compared = 0;
    for (bool more = result != nullptr; more; more = result->Next()) {
        // Only systems the built database also holds are compared; those of the reference rows
        // missing from this release of the dataset are passed over.
        if (const auto own = builtName(result->GetInt(0))) {
            EXPECT_EQ(*own, result->GetString(1)) << result->GetInt(0);
            ++compared;
        }
    }
    // At least 100 must have been compared, so that an empty or mismatched scratch table cannot
    // pass.
    EXPECT_GE(compared, 100);
}

// ---------------------------------------------------------------------------------------------
// Input that is not a dataset, and targets that must not be touched. No proj.db needed.

class ReferenceDatabaseBuilderRefusals : public ::testing::Test {
protected:
    // Each test gets a fresh folder, so targets and leftovers of one test never meet those of
    // another.
    TestSupport::TempDir m_dir;

    // Creates or opens the database file and runs the script; the connection is destroyed on
    // return, before the path is used as builder input.
    fs::path MakeSQLite(const std::string &name, const std::string &script) {
        const fs::path path = m_dir / name;
        DB::SQLite db(path.string(), DB::SQLite::ReadWrite);
        db.ExecuteScript(script);
        return path;
    }
    // False when any name carries ".building-", or when a ".db" file starting with "out" is not
    // `keep`. With `keep` empty, out.db itself counts as a leftover, e.g. a refused build that
    // left out.db behind fails.
    bool NoLeftovers(const fs::path &folder, const std::string &keep) {
        for (const auto &entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().find(".building-") != std::string::npos ||
                (entry.path().filename() != keep && entry.path().extension() == ".db" &&
                 entry.path().filename().string().rfind("out", 0) == 0))
                return false;
        return true;
    }
};

// Each input must be refused as a dataset fault with its own message, leaving neither the target
// nor any temporary file behind.
TEST_F(ReferenceDatabaseBuilderRefusals, InputThatIsNoPROJLayoutEPSGDatasetIsRefused) {
    struct Case {
        const char *what;
        fs::path input;
        const char *expectedText;
    };
    // A text file with a ".db" name, which SQLite cannot open as a database.
    std::ofstream(m_dir / "text.db") << "not a database at all, just some text\n";
    // A database in this program's own schema, without PROJ's metadata table.
    const fs::path ours = MakeSQLite(
        "ours.db", "create table epsg_coordinatereferencesystem (coord_ref_sys_code integer);");
    // Every table of the layout is present, but the metadata lacks EPSG.VERSION, so the refusal
    // must name that key.
    const fs::path noVersion = MakeSQLite(
        "noversion.db",
        "create table metadata (key text, value text);"
        "create table unit_of_measure (x);" +
            kOtherLayoutTables +
        "insert into metadata values ('PROJ.VERSION', '9.1.1');");
    // A file of zero bytes, refused for being empty before SQLite reads it.
    std::ofstream(m_dir / "empty.db", std::ios::binary).flush();
    // The major layout version is stored as an integer here and as the text '2' in the next case;
    // both must be read as layout 2.
    const fs::path layout2 = MakeSQLite(
        "layout2.db",
        "create table metadata (key text, value text);"
        "create table unit_of_measure (x);" +
            kOtherLayoutTables +
        "insert into metadata values ('EPSG.VERSION', 'v10.200');"
        "insert into metadata values ('EPSG.DATE', '2026-01-02');"
        "insert into metadata values ('DATABASE.LAYOUT.VERSION.MAJOR', 2);");
    // Another layout names its tables in its own way: it is refused by its version, not by the
    // first table that layout 1 has and it lacks.
    const fs::path layout2Tables = MakeSQLite(
        "layout2tables.db",
        "create table metadata (key text, value text);"
        "create table object (x);"
        "insert into metadata values ('DATABASE.LAYOUT.VERSION.MAJOR', '2');");
    // The key exists with a null value, which must be refused rather than read as some default
    // layout.
    const fs::path layoutBlank = MakeSQLite(
        "layoutblank.db",
        "create table metadata (key text, value text);"
        "create table unit_of_measure (x);" +
            kOtherLayoutTables +
        "insert into metadata values ('EPSG.VERSION', 'v10.200');"
        "insert into metadata values ('EPSG.DATE', '2026-01-02');"
        "insert into metadata values ('DATABASE.LAYOUT.VERSION.MAJOR', null);");
    const Case cases[] = {
        {"missing file", m_dir / "absent.db", "cannot find the EPSG dataset"},
        {"empty file", m_dir / "empty.db", "\" is empty"},
        {"text file", m_dir / "text.db", "is not an EPSG dataset in PROJ's SQLite layout"},
        {"other schema", ours, "the table \"metadata\" is missing"},
        {"no EPSG version", noVersion, "EPSG.VERSION"},
        {"layout 2", layout2, "layout 2 (DATABASE.LAYOUT.VERSION.MAJOR 2"},
        {"layout 2 with its own tables", layout2Tables,
         "layout 2 (DATABASE.LAYOUT.VERSION.MAJOR 2"},
        {"layout without a value", layoutBlank,
         "its metadata gives DATABASE.LAYOUT.VERSION.MAJOR no value"},
    };
    // A fresh builder for each case, so no error or failure of an earlier case carries over.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ReferenceDatabaseBuilder builder;
        const fs::path out = m_dir / "out.db";
        EXPECT_FALSE(builder.Build(c.input.string(), out.string(), false));
        EXPECT_NE(builder.GetError().find(c.expectedText), std::string::npos)
            << builder.GetError();
        EXPECT_EQ(builder.GetFailure(), ReferenceDatabaseBuilder::Failure::Dataset);
        EXPECT_FALSE(fs::exists(out));
        // With an empty `keep`, the check also requires that out.db was not created.
        EXPECT_TRUE(NoLeftovers(m_dir.Path(), ""));
    }
}

// Checks that neither overwrite setting lets a build that fails after its checks replace or change
// the existing target.
TEST_F(ReferenceDatabaseBuilderRefusals, AFailedBuildLeavesTheExistingDatabaseUntouched) {
    // Every table PROJ's layout needs is there, but not with its columns: the build gets past
    // the checks and fails half-way, after the target's temporary file was begun.
    const fs::path broken = MakeSQLite(
        "broken.db",
        "create table metadata (key text, value text);"
        "insert into metadata values ('EPSG.VERSION', 'v10.999');"
        "insert into metadata values ('EPSG.DATE', '2024-01-02');"
        "create table unit_of_measure (auth_name, code);"
        "insert into unit_of_measure values ('EPSG', 9001);" +
            kOtherLayoutTables);
    const fs::path out = m_dir / "out.db";
    // Not a database at all, so any write into it or replacement of it would change its bytes.
    std::ofstream(out, std::ios::binary) << "the user's own reference database";
    const std::string before = ReadFile(out);

    // Without overwrite the existing target would be refused first; with it the build reaches the
    // failing step. The file must be unchanged either way.
    for (bool overwrite : {false, true}) {
        SCOPED_TRACE(overwrite);
        ReferenceDatabaseBuilder builder;
        EXPECT_FALSE(builder.Build(broken.string(), out.string(), overwrite));
        EXPECT_FALSE(builder.GetError().empty());
        EXPECT_EQ(ReadFile(out), before);
        EXPECT_TRUE(NoLeftovers(m_dir.Path(), "out.db"));
    }
}

// Without overwrite an existing file is refused and kept; with it the file is replaced by a full
// build.
TEST_F(ReferenceDatabaseBuilderRefusals, AnExistingTargetIsReplacedOnlyWhenAskedTo) {
    if (!fs::exists(kProjDataset))
        GTEST_SKIP() << kProjDataset << " is not installed (apt-get install proj-data)";
    // The target sits two folders deep; the folders are made first so that the existing file can
    // be written there.
    const fs::path out = m_dir / "sub" / "EPSG" / "out.db";
    fs::create_directories(out.parent_path());
    std::ofstream(out, std::ios::binary) << "keep me";

    ReferenceDatabaseBuilder builder;
    EXPECT_FALSE(builder.Build(kProjDataset, out.string(), false));
    EXPECT_NE(builder.GetError().find("already exists"), std::string::npos) << builder.GetError();
    EXPECT_EQ(ReadFile(out), "keep me");

    ASSERT_TRUE(builder.Build(kProjDataset, out.string(), true)) << builder.GetError();
    DB::SQLite db(out.string(), DB::SQLite::ReadOnly);
    // The replacement must be a real database whose CRS count is the one the builder reports.
    EXPECT_EQ(db.ExecuteScalar("select count(*) from epsg_coordinatereferencesystem"),
              builder.GetInfo().crsCount);
    EXPECT_TRUE(NoLeftovers(out.parent_path(), "out.db"));
}

// The build only reads the dataset: it goes through while another connection holds the
// dataset's write lock (as parallel builds and other programs reading it must be able to).
TEST_F(ReferenceDatabaseBuilderRefusals, ABuildGoesThroughWhileAnotherConnectionHoldsTheDatasetsWriteLock) {
    // Copies the dataset into the test folder so that a write lock can be taken on a file the test
    // owns.
    if (!fs::exists(kProjDataset))
        GTEST_SKIP() << kProjDataset << " is not installed (apt-get install proj-data)";
    const fs::path dataset = m_dir / "proj.db";
    fs::copy_file(kProjDataset, dataset);
    // Another connection takes the copy's write lock by running the script (creating a table) and
    // holds it while the build runs.
    TestSupport::HeldDatabaseFile other(dataset.string(), "create table held (x integer);");
    ASSERT_TRUE(other.IsHolding()) << other.Failure();
    ReferenceDatabaseBuilder builder;
    const fs::path out = m_dir / "out.db";
    EXPECT_TRUE(builder.Build(dataset.string(), out.string(), false)) << builder.GetError();
    // The other connection must still hold the lock and be able to finish, so the build did not
    // take it away.
    EXPECT_TRUE(other.Finish()) << other.Failure();
    EXPECT_TRUE(fs::exists(out));
}

// A copy of proj.db with its metadata changed by `script` (release, layout version).
fs::path ProjDatasetCopy(const fs::path &path, const std::string &script) {
    fs::copy_file(kProjDataset, path);
    DB::SQLite db(path.string(), DB::SQLite::ReadWrite);
    db.ExecuteScript(script);
    // Closed before the path is returned, so the builder reads the changed metadata from a file no
    // other connection holds.
    db.Close();
    return path;
}

// An update, not an insert: it changes only a key that proj.db already has, and a key it lacks
// gains no row.
std::string SetMetadata(const std::string &key, const std::string &value) {
    return "update metadata set value = '" + value + "' where key = '" + key + "';";
}

// A copy of proj.db that names the releases the tool's tests move between: v10.076 (2022-08-31)
// when `newer` is false, else v10.098 (2023-11-24).
fs::path ProjDatasetOfRelease(const fs::path &path, bool newer) {
    return ProjDatasetCopy(path, SetMetadata("EPSG.VERSION", newer ? "v10.098" : "v10.076") +
                                     SetMetadata("EPSG.DATE", newer ? "2023-11-24" : "2022-08-31"));
}

// The names in `folder` that a build for another file put there.
std::vector<std::string> BuildingFiles(const fs::path &folder) {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().find(".building-") != std::string::npos)
            names.push_back(entry.path().filename().string());
    return names;
}


// A dataset of layout 1 with another minor version must be accepted, but any major version other
// than 1 must be refused even with overwrite on.
TEST_F(ReferenceDatabaseBuilderRefusals, ADatasetOfAnotherMajorLayoutIsRefusedAlsoWithForce) {
    if (!fs::exists(kProjDataset))
        GTEST_SKIP() << kProjDataset << " is not installed (apt-get install proj-data)";
    // Layout 1 of any minor version is read.
    const fs::path out = m_dir / "EPSG" / "out.db";
    ReferenceDatabaseBuilder builder;
    // The first build fills `out`; the refused builds below must then leave it exactly as it is.
    ASSERT_TRUE(builder.Build(
        ProjDatasetCopy(m_dir / "minor.db", SetMetadata("DATABASE.LAYOUT.VERSION.MINOR", "9"))
            .string(),
        out.string(), false))
        << builder.GetError();
    const std::string before = ReadFile(out);

    int copies = 0;
    // "2" and "0" are other whole versions; "1.5" and "two" are not whole numbers, and all four
    // must be refused with the text as the metadata gives it.
    for (const std::string major : {"2", "0", "1.5", "two"}) {
        SCOPED_TRACE(major);
        const fs::path dataset =
            ProjDatasetCopy(m_dir / ("layout" + std::to_string(++copies) + ".db"),
                            SetMetadata("DATABASE.LAYOUT.VERSION.MAJOR", major));
        EXPECT_FALSE(builder.Build(dataset.string(), out.string(), true));
        EXPECT_EQ(builder.GetFailure(), ReferenceDatabaseBuilder::Failure::Dataset);
        EXPECT_NE(builder.GetError().find("layout " + major + " (DATABASE.LAYOUT.VERSION.MAJOR " +
                                          major + " in its metadata)"),
                  std::string::npos)
            << builder.GetError();
        EXPECT_NE(builder.GetError().find("reads layout 1 only"), std::string::npos);
        // The message must name the target it leaves alone, in quotes.
        EXPECT_NE(builder.GetError().find("\"" + out.string() + "\" is left as it is"),
                  std::string::npos)
            << builder.GetError();
        EXPECT_EQ(ReadFile(out), before);
        EXPECT_TRUE(BuildingFiles(out.parent_path()).empty());

        // A target that does not exist yet must not be created by a refused build either.
        const fs::path fresh = m_dir / "fresh.db";
        EXPECT_FALSE(builder.Build(dataset.string(), fresh.string(), true));
        EXPECT_FALSE(fs::exists(fresh));
    }
}

// What builds that were killed left beside the target is removed by any later run for that
// target, also one that is refused; only the builder's own names of ended processes are.
TEST_F(ReferenceDatabaseBuilderRefusals, LeftoversOfKilledBuildsAreRemovedByTheNextRun) {
    // The process ID of a process that is known to have ended, so its temporary files are dead
    // leftovers.
    const std::string ended = std::to_string(TestSupport::EndedProcessId());
    // The parent of the test process is still running, so a file carrying its ID must be kept.
    const std::string running = std::to_string(::getppid());
    struct Case {
        std::string name;
        bool removed;
    };
    // Only the temporary name of out.db with a whole number of an ended process, alone or with the
    // suffix -journal, -wal or -shm, is removed; other suffixes, non-numeric or missing IDs, and
    // other targets stay.
    const Case cases[] = {
        {"out.db.building-" + ended, true},
        {"out.db.building-" + ended + "-journal", true},
        {"out.db.building-" + ended + "-wal", true},
        {"out.db.building-" + ended + "-shm", true},
        {"out.db.building-" + running, false},          // its process still runs
        {"out.db.building-" + ended + ".notes", false},  // not a name the builder makes
        {"out.db.building-abc", false},
        {"out.db.building-", false},
        {"other.db.building-" + ended, false},           // another target's
    };
    for (const Case &c : cases)
        std::ofstream(m_dir / c.name, std::ios::binary) << "page";
    const fs::path out = m_dir / "out.db";
    std::ofstream(out, std::ios::binary) << "the reference database in place";

    ReferenceDatabaseBuilder builder;
    // The dataset is missing, so the run stops before cleaning up next to the target.
    EXPECT_FALSE(builder.Build((m_dir / "absent-dataset.db").string(), out.string(), false));
    for (const Case &c : cases)
        EXPECT_TRUE(fs::exists(m_dir / c.name)) << c.name << ": a dataset that is missing ends "
                                                              "the run before the target is looked at";

    // The dataset exists but is only text; the failure below is TargetExists, not Dataset, so the
    // existing target is refused before the dataset's content is read, and the cleanup runs before
    // that refusal.
    std::ofstream(m_dir / "dataset.db", std::ios::binary) << "a dataset";
    EXPECT_FALSE(builder.Build((m_dir / "dataset.db").string(), out.string(), false));
    EXPECT_EQ(builder.GetFailure(), ReferenceDatabaseBuilder::Failure::TargetExists);
    for (const Case &c : cases)
        EXPECT_EQ(fs::exists(m_dir / c.name), !c.removed) << c.name;
    // Cleanup touches only the temporary names, never the target itself.
    EXPECT_EQ(ReadFile(out), "the reference database in place");
}

// ---------------------------------------------------------------------------------------------
// The command-line tool, run as a child process as a user runs it.

#ifdef ZELQ_BUILD_REFDB_TOOL

class ReferenceDatabaseBuilderTool : public ::testing::Test {
protected:
    // The result of one run of the tool: its exit code, and all that it wrote to its log.
    struct Run {
        int exitCode = -1; // -1 when the tool did not exit by itself
        std::string output;  // standard output and standard error
    };

    // Every tool test builds from the dataset, so all are skipped without it.
    void SetUp() override {
        if (!fs::exists(kProjDataset))
            GTEST_SKIP() << kProjDataset << " is not installed (apt-get install proj-data)";
    }

    // Starts the tool with `arguments`, the signals `ignored` ignored as nohup ignores the
    // hangup; its output goes to a file of the test's folder.
    pid_t Start(const std::vector<std::string> &arguments, std::vector<int> ignored = {}) {
        const std::string logPath = (m_dir / "tool.log").string();
        // ZELQ_BUILD_REFDB_TOOL is a string literal naming the tool's path; it is the first word
        // of argv, as execv needs.
        std::vector<std::string> words{ZELQ_BUILD_REFDB_TOOL};
        words.insert(words.end(), arguments.begin(), arguments.end());
        // The pointers point into `words`, which lives on in the child's copy of the memory until
        // execv.
        std::vector<char *> argv;
        for (std::string &word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        // Only the child runs the block below; the parent gets the child's ID back without
        // waiting.
        const pid_t child = ::fork();
        if (child == 0) {
            // Ignored signals stay ignored across execv, so the tool starts with them ignored, as
            // under nohup.
            for (int signal : ignored)
                std::signal(signal, SIG_IGN);
            // O_CLOEXEC closes this descriptor on exec, while the copies made by dup2 on standard
            // output and standard error stay open for the tool.
            const int fd = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            // Exit code 127 tells the parent that the log could not be set up or that execv
            // failed.
            if (fd < 0 || ::dup2(fd, 1) < 0 || ::dup2(fd, 2) < 0)
                ::_exit(127);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        return child;
    }

    // Waits for the child to end; a child ended by a signal gets -1. The log is one file per
    // fixture and each Start truncates it, so it holds the last run's output.
    Run Finish(pid_t child) {
        int status = 0;
        ::waitpid(child, &status, 0);
        Run run;
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.output = ReadFile(m_dir / "tool.log");
        return run;
    }

    // Starts the tool and waits for it, for runs that are not interrupted.
    Run RunTool(const std::vector<std::string> &arguments) { return Finish(Start(arguments)); }

    // Stops the build of `child` once its file for `target` is there; false (the child run to
    // its end) when the build was through before.
    bool StopPartWay(pid_t child, const fs::path &target) {
        const fs::path building = target.string() + ".building-" + std::to_string(child);
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        int status = 0;
        while (!fs::exists(building) && std::chrono::steady_clock::now() < giveUp &&
               ::waitpid(child, &status, WNOHANG) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ::kill(child, SIGSTOP);
        // The file exists, so the build is caught part way; the child stays stopped for the
        // caller.
        if (fs::exists(building))
            return true;
        ::kill(child, SIGCONT);
        // The build was through before the stop; the child is resumed and waited for so that it
        // leaves no zombie.
        Finish(child);
        return false;
    }

    TestSupport::TempDir m_dir;
};

// A surveyor moves from the dataset of one release to a newer one: the tool says how to replace
// the database in place, then what it replaced, and refuses unfit datasets by their fault.
TEST_F(ReferenceDatabaseBuilderTool, SaysHowToReplaceWhatItReplacedAndWhyItRefuses) {
    const fs::path older = ProjDatasetOfRelease(m_dir / "older.db", false);
    const fs::path newer = ProjDatasetOfRelease(m_dir / "newer.db", true);
    const std::string out = (m_dir / "EPSG" / "epsg_v10.db").string();

    // A first build into a missing target needs no --force and reports the release it wrote with
    // the target path.
    Run run = RunTool({older.string(), out});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("v10.076 (2022-08-31) written to " + out), std::string::npos)
        << run.output;
    const std::string built = ReadFile(out);

    // Without --force an existing target is kept; exit code 1, and the message names the release
    // already in place and how to replace it.
    run = RunTool({newer.string(), out});
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("(v10.076 (2022-08-31)) already exists at \"" + out +
                              "\"; it is left as it is"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("run again with --force"), std::string::npos) << run.output;
    EXPECT_EQ(ReadFile(out), built);

    std::ofstream(m_dir / "empty.db", std::ios::binary).flush();
    // A copy whose major and minor versions are both 2, so that the refusal can be checked to name
    // only the major version.
    const fs::path layout2 = ProjDatasetCopy(
        m_dir / "layout2.db", SetMetadata("DATABASE.LAYOUT.VERSION.MAJOR", "2") +
                                  SetMetadata("DATABASE.LAYOUT.VERSION.MINOR", "2"));
    struct Refusal {
        fs::path dataset;
        const char *expected;
    };
    // Each refusal must name its own cause, with no mention of a missing metadata table or a
    // version "2.2", and leave the built file untouched.
    for (const Refusal &refusal : {Refusal{m_dir / "empty.db", "empty.db\" is empty"},
                                   Refusal{layout2, "layout 2 (DATABASE.LAYOUT.VERSION.MAJOR 2"}}) {
        SCOPED_TRACE(refusal.dataset.string());
        run = RunTool({"--force", refusal.dataset.string(), out});
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_NE(run.output.find(refusal.expected), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("metadata\" is missing"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("PROJ layout 2.2"), std::string::npos) << run.output;
        EXPECT_EQ(ReadFile(out), built);
    }

    run = RunTool({"--force", newer.string(), out});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The report must name the old and the new release of the file it replaced.
    EXPECT_NE(run.output.find("v10.076 (2022-08-31) replaced by v10.098 (2023-11-24)"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("older dataset"), std::string::npos) << run.output;
    std::string number, date;
    // The release recorded in the replaced file must be the newer one, in the formatted text
    // "v10.098 (2023-11-24)".
    ASSERT_TRUE(ReadReferenceRelease(out, number, date));
    EXPECT_EQ(ReleaseText(number, date), "v10.098 (2023-11-24)");
    EXPECT_TRUE(BuildingFiles(fs::path(out).parent_path()).empty());
}

// A reference database that an older release of the builder made (no dataset tables, no layout
// recorded, the same version row) is kept by --if-missing and named, with the --force command
// that rebuilds it from the same release: the dataset given when it holds that release, never an
// older one over a newer release installed by hand. One of the current layout is kept silently.
TEST_F(ReferenceDatabaseBuilderTool, IfMissingNamesADatabaseOfAnOlderBuilderWithTheCommandThatRebuildsIt) {
    // The space in the file name checks that the command the tool prints quotes the dataset path.
    const fs::path older = ProjDatasetOfRelease(m_dir / "older set.db", false);
    const fs::path newer = ProjDatasetOfRelease(m_dir / "newer.db", true);
    const std::string out = (m_dir / "EPSG" / "epsg_v10.db").string();

    Run run = RunTool({older.string(), out});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    run = RunTool({"--if-missing", older.string(), out});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // A database of the current layout is kept with this one line and nothing more.
    EXPECT_EQ(run.output, "A reference database exists at " + out + "; it is kept.\n");

    // Turns the built file into one of an older builder, which records no layout and lacks the
    // dataset tables listed by DatasetTableNames.
    TestSupport::MakeOlderReferenceLayout(out);
    const std::string kept = ReadFile(out);
    std::vector<std::string> missing;
    EXPECT_EQ(ReadReferenceLayout(out, missing), 0);
    EXPECT_EQ(missing, DatasetTableNames());

    run = RunTool({"--if-missing", older.string(), out});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The dataset path is in single quotes because of its space; the target path is not quoted.
    const std::string command =
        "    " ZELQ_BUILD_REFDB_TOOL " --force '" + older.string() + "' " + out + "\n";
    // The whole output is compared, so any change of wording, of the table list or of its order
    // fails.
    EXPECT_EQ(run.output,
              "A reference database exists at " + out + "; it is kept.\n"
              "It was built by an older release of the reference builder (it records no layout;"
              " this release builds layout 2), and lacks the dataset's tables that the Data menu"
              " shows: epsg_alias, epsg_change, epsg_conventionalRS, epsg_datumEnsemble,"
              " epsg_datumRealizationMethod, epsg_definingOperation, epsg_deprecation,"
              " epsg_namingsystem, epsg_supersession. It is used as it is.\n\n"
              "To rebuild it from the same release, v10.076 (2022-08-31), run:\n\n" +
                  command + "\nThe file it replaces is not kept.\n");
    EXPECT_EQ(ReadFile(out), kept);

    // The command it gives rebuilds the database in the current layout.
    run = RunTool({"--force", older.string(), out});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(ReadReferenceLayout(out, missing), ReferenceLayout);
    EXPECT_TRUE(missing.empty());

    // A newer release installed by hand, left in the older layout: the dataset given holds an
    // older release, so the command names the dataset of the database's own release.
    run = RunTool({"--force", newer.string(), out});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    TestSupport::MakeOlderReferenceLayout(out);
    run = RunTool({"--if-missing", older.string(), out});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // Since the given dataset is older, the command names a placeholder for the dataset of the
    // database's own release, not the older file.
    EXPECT_NE(run.output.find("It holds release v10.098 (2023-11-24), and " + older.string() +
                              " holds v10.076 (2022-08-31): to keep its release, rebuild it from"
                              " the EPSG dataset of that release:\n\n"
                              "    " ZELQ_BUILD_REFDB_TOOL " --force <EPSG dataset v10.098> " +
                                  out + "\n"),
              std::string::npos)
        << run.output;
    // The older dataset's path must not appear in a --force command at all.
    EXPECT_EQ(run.output.find("--force '" + older.string()), std::string::npos) << run.output;
    std::string number, date;
    ASSERT_TRUE(ReadReferenceRelease(out, number, date));
    // --if-missing must have kept the newer release in place.
    EXPECT_EQ(number, "10.098");
}

// A build ended part way leaves nothing once the next run is done, and the database in place
// stays as it was. Ended by a signal it can catch, it removes its file itself.
TEST_F(ReferenceDatabaseBuilderTool, AKilledBuildLeavesNothingAndTheDatabaseInPlaceWhole) {
    const fs::path out = m_dir / "epsg_v10.db";
    const std::string before = "the reference database in place";
    for (int signal : {SIGKILL, SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(::strsignal(signal));
        // Retried when the build was through before the signal came.
        bool killedPartWay = false;
        // Up to five tries, since the build may end before the signal arrives; then the status
        // shows a normal exit and the try does not count.
        for (int attempt = 0; attempt < 5 && !killedPartWay; ++attempt) {
            std::ofstream(out, std::ios::binary | std::ios::trunc) << before;
            const pid_t child = Start({"--force", kProjDataset, out.string()});
            const fs::path building = out.string() + ".building-" + std::to_string(child);
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            int status = 0;
            bool ended = false;
            // Stops polling when the temporary file appears or the child has ended; after a minute
            // the signal is sent anyway.
            while (!fs::exists(building) && std::chrono::steady_clock::now() < giveUp) {
                if (::waitpid(child, &status, WNOHANG) == child) {
                    ended = true;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            if (!ended) {
                ::kill(child, signal);
                ::waitpid(child, &status, 0);
            }
            // The try counts only when the child ended by this very signal, so even a caught
            // signal must end the tool by that signal and not by exit, and the target must be
            // unchanged.
            killedPartWay = WIFSIGNALED(status) && WTERMSIG(status) == signal &&
                            ReadFile(out) == before;
            if (killedPartWay) {
                // Only a build killed outright leaves its file for the next run.
                EXPECT_EQ(BuildingFiles(m_dir.Path()).empty(), signal != SIGKILL);
            }
        }
        ASSERT_TRUE(killedPartWay) << "no build could be ended part way";
        EXPECT_EQ(ReadFile(out), before);

        // Without --force the next run is refused because the target exists (exit code 1), but it
        // still removes the temporary file of the killed build.
        const Run next = RunTool({kProjDataset, out.string()});
        EXPECT_EQ(next.exitCode, 1) << next.output;
        EXPECT_TRUE(BuildingFiles(m_dir.Path()).empty());
        EXPECT_EQ(ReadFile(out), before);
    }
}

// A build started with a signal ignored (under nohup, the hangup) goes on when that signal comes.
TEST_F(ReferenceDatabaseBuilderTool, ASignalTheRunWasStartedToIgnoreEndsNoBuild) {
    const fs::path out = m_dir / "epsg_v10.db";
    const pid_t child = Start({kProjDataset, out.string()}, {SIGHUP});
    // When the build ended before it could be stopped the check has no meaning, so the test is
    // skipped instead of failed.
    if (!StopPartWay(child, out))
        GTEST_SKIP() << "the build was through before the hangup could come";
    ::kill(child, SIGHUP);
    ::kill(child, SIGCONT);
    // SIGHUP is sent while the child is stopped and takes effect when SIGCONT resumes it.
    const Run run = Finish(child);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::string number, date;
    EXPECT_TRUE(ReadReferenceRelease(out.string(), number, date));
    EXPECT_TRUE(BuildingFiles(m_dir.Path()).empty());
}

// A build that still runs keeps its file while another run for the same target cleans up.
TEST_F(ReferenceDatabaseBuilderTool, ARunningBuildKeepsItsFileWhileAnotherRunCleansUp) {
    const fs::path out = m_dir / "epsg_v10.db";
    std::ofstream(out, std::ios::binary) << "the reference database in place";
    const pid_t child = Start({"--force", kProjDataset, out.string()});
    const fs::path building = out.string() + ".building-" + std::to_string(child);
    // The child stays stopped, so its process still exists while the other build runs.
    ASSERT_TRUE(StopPartWay(child, out)) << "the build was through before it could be stopped";

    ReferenceDatabaseBuilder other;
    // Refused because the target exists; its cleanup must keep the temporary file, since the
    // process that owns it still exists.
    EXPECT_FALSE(other.Build(kProjDataset, out.string(), false));
    EXPECT_EQ(other.GetFailure(), ReferenceDatabaseBuilder::Failure::TargetExists);
    EXPECT_TRUE(fs::exists(building));

    ::kill(child, SIGCONT);
    const Run run = Finish(child);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::string number, date;
    EXPECT_TRUE(ReadReferenceRelease(out.string(), number, date));
    EXPECT_TRUE(BuildingFiles(m_dir.Path()).empty());
}

// Without --force a file that another run put in place while this one built is kept, and the
// run says how to replace it.
TEST_F(ReferenceDatabaseBuilderTool, AFileThatAppearsDuringABuildWithoutForceIsKept) {
    const fs::path out = m_dir / "epsg_v10.db";
    const pid_t child = Start({kProjDataset, out.string()});
    ASSERT_TRUE(StopPartWay(child, out)) << "the build was through before it could be stopped";
    // Written while the child is stopped, after its temporary file exists, so the target appears
    // only after the build began.
    std::ofstream(out, std::ios::binary) << "put in place by another run";
    ::kill(child, SIGCONT);
    const Run run = Finish(child);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("a file appeared at \"" + out.string() + "\" during the build"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("run again with --force"), std::string::npos) << run.output;
    EXPECT_EQ(ReadFile(out), "put in place by another run");
    // The refused build must also remove its own temporary file.
    EXPECT_TRUE(BuildingFiles(m_dir.Path()).empty());
}

#endif

// Seeds for the builder's fuzz target: the smallest dataset that gets past every check of the
// layout, and a reference database whose release is read before it is replaced.
TEST(FuzzSeeds, ReferenceBuilderDataset) {
    // An empty path means no seed folder was given, and the test is skipped.
    const fs::path folder = TestSupport::FuzzSeedFolder("ReferenceDatabaseBuilder_fuzzer");
    if (folder.empty())
        GTEST_SKIP() << "ZELQ_FUZZ_SEED_DIR is not set";
    const fs::path dataset = folder / "dataset.db";
    // The old seed is removed first, since opening an existing file would keep its tables and the
    // create statements would then fail.
    fs::remove(dataset);
    {
        DB::SQLite db(dataset.string(), DB::SQLite::ReadWrite);
        // The smallest content that passes the layout checks: the metadata keys, one EPSG unit row
        // with the columns the builder reads, and the other tables with a placeholder column.
        db.ExecuteScript(
            "create table metadata (key text, value text);"
            "insert into metadata values ('EPSG.VERSION', 'v10.098');"
            "insert into metadata values ('EPSG.DATE', '2023-11-24');"
            "insert into metadata values ('DATABASE.LAYOUT.VERSION.MAJOR', 1);"
            "insert into metadata values ('DATABASE.LAYOUT.VERSION.MINOR', 2);"
            "create table unit_of_measure (auth_name, code, name, type, conv_factor, deprecated);"
            "insert into unit_of_measure values ('EPSG', '9001', 'metre', 'length', 1, 0);" +
            kOtherLayoutTables);
    }
    EXPECT_TRUE(fs::exists(dataset));
    const fs::path reference = folder / "reference.db";
    fs::remove(reference);
    {
        DB::SQLite db(reference.string(), DB::SQLite::ReadWrite);
        // Only the version history table, with one row whose number lacks the leading "v".
        db.ExecuteScript("create table epsg_versionhistory (version_history_code INTEGER,"
                         " version_date DATE, version_number TEXT, version_remarks TEXT,"
                         " superceded_by TEXT, supercedes TEXT);"
                         "insert into epsg_versionhistory values"
                         " (1, '2022-08-31', '10.076', null, null, null);");
    }
    std::string number, date;
    EXPECT_TRUE(ReadReferenceRelease(reference.string(), number, date));
    // ReleaseText adds the "v" back and puts the date in brackets.
    EXPECT_EQ(ReleaseText(number, date), "v10.076 (2022-08-31)");
}

// The code of a name must be the same on every call, lie in 61000000 to 61999999, count as an EPSG
// code and stay outside the user code range; the empty name too.
TEST(StableAxisNameCode, SameNameSameCodeInTheReservedEPSGRange) {
    for (const std::string name : {"Local height", "Plant East", "x", ""}) {
        const int code = StableAxisNameCode(name);
        EXPECT_EQ(code, StableAxisNameCode(name));
        EXPECT_GE(code, 61000000);
        EXPECT_LE(code, 61999999);
        EXPECT_TRUE(IsEPSGCode(code));
        EXPECT_FALSE(IsInUserCodeRange(code));
    }
    // Checked for one pair only; it does not prove that all names get distinct codes.
    EXPECT_NE(StableAxisNameCode("Local height"), StableAxisNameCode("Local depth"));
}

} // namespace

namespace {

// The units of measure that every user database receives keep EPSG's own target unit and b/c
// pair in the built reference (9102: pi and 180, not PROJ's single factor over 1), so that a
// unit compares equal in both databases.
TEST_F(ReferenceDatabaseFromProj, UnitsOfTheReferenceRowsKeepTheirTargetAndFactorPair) {
    // An in-memory scratch database, gone when the connection closes.
    DB::SQLite rows(":memory:", DB::SQLite::ReadWrite);
    rows.ExecuteScript(GetSchemaScript());
    for (const PopulatorRows::Statement &statement : PopulatorRows::UnitOfMeasureStatements())
        rows.ExecuteScript(statement.sql);
    auto expected = rows.ExecuteQuery("select uom_code, target_uom_code, factor_b, factor_c"
                                      " from epsg_unitofmeasure order by 1");
    // The result starts on its first row, which is why the loop below reads it before calling
    // Next.
    ASSERT_TRUE(expected);
    int compared = 0;
    // A do-while, because the first row is already current; continue jumps to the Next call in the
    // condition, so a unit that is skipped still moves the loop on.
    do {
        const int code = expected->GetInt(0);
        // The query is prepared anew for each code; a unit the built database lacks yields a null
        // result.
        auto query = Db().GetSQLite()->GetQuery("select target_uom_code, factor_b, factor_c"
                                                " from epsg_unitofmeasure where uom_code = ?1");
        query->BindInt(code);
        auto built = Db().GetSQLite()->ExecuteQuery(*query);
        if (!built)
            continue; // a unit that this release of the dataset lacks
        ++compared;
        EXPECT_EQ(built->GetInt(0), expected->GetInt(1)) << code;
        // Doubles are compared exactly, because both sides must hold the same stored pair and not
        // a recomputed factor.
        EXPECT_EQ(built->GetDouble(1), expected->GetDouble(2)) << code;
        EXPECT_EQ(built->GetDouble(2), expected->GetDouble(3)) << code;
    } while (expected->Next());
    // More than 80 units must have been compared, so that a dataset lacking most units fails.
    EXPECT_GT(compared, 80);
    // Unit 9102 keeps its pair with 180 as factor_c, rather than a single factor over 1.
    EXPECT_EQ(Db().GetSQLite()->ExecuteScalar("select count(*) from epsg_unitofmeasure where"
                                              " uom_code = 9102 and factor_c = 180"),
              1);
}

} // namespace
