// The reference data populator on real user database files: what an empty database receives,
// what a second run changes, which present rows it leaves alone, and that a failed run leaves
// the database exactly as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "DB/SQLite.h"
#include "Domain/EPSG/Database/EPSG_DB.h"
#include "Domain/EPSG/Population/EPSG_DB_Populator.h"
#include "Domain/EPSG/Entities/MethodCodes.h"
#include "Domain/EPSG/Entities/UOM.h"
#include "Domain/EPSG/Database/Tables/UOM_EPSG_DAO.h"
#include "support/TestSupport.h"

using Domain::EPSG::EPSG_DB;
using Domain::EPSG::EPSG_DB_Populator;

namespace {

const char *const kTables[] = {"epsg_coordinateaxis",          "epsg_coordinateaxisname",
                               "epsg_coordoperationmethod",    "epsg_coordoperationparam",
                               "epsg_coordinatesystem",        "epsg_unitofmeasure",
                               "epsg_coordoperationparamusage"};

class CountingObserver : public Domain::EPSG::EPSG_DB_Observer {
public:
    void EntityTypeChanged(int) override { ++typeChanges; }
    void AllEntitiesChanged() override { ++allChanges; }
    void DatabaseClosed() override {}
    int typeChanges = 0;
    int allChanges = 0;
};

class PopulatorTest : public ::testing::Test {
protected:
    void SetUp() override { Open(false); }
    void TearDown() override
    {
        if (db)
            db->RemoveObserver(&observer);
    }

    void Open(bool readOnly)
    {
        if (db)
            db->RemoveObserver(&observer);
        db.reset();
        db = EPSG_DB::CreateUserDB(path(), dir.Path().string(), readOnly);
        ASSERT_FALSE(db->IsNotOpen()) << db->GetErrorMessage();
        db->AddObserver(&observer);
    }

    std::string path() const { return (dir / "epsg_user_v10.db").string(); }
    DB::SQLite &sql() { return *db->GetSQLite(); }
    void Exec(const std::string &script) { sql().ExecuteScript(script); }
    int Scalar(const std::string &query) { return sql().ExecuteScalar(query); }
    int Count(const std::string &table) { return Scalar("select count(*) from " + table); }

    // Every row of a query, columns joined by "|", NULL written as "<null>".
    std::vector<std::string> Rows(const std::string &query)
    {
        std::vector<std::string> rows;
        auto result = sql().ExecuteQuery(query);
        if (!result)
            return rows;
        do {
            std::string row;
            for (int i = 0; i < result->GetColumnCount(); ++i)
                row += (i ? "|" : "") + (result->IsNull(i) ? "<null>" : result->GetString(i));
            rows.push_back(row);
        } while (result->Next());
        return rows;
    }
    std::string Row(const std::string &query)
    {
        const std::vector<std::string> rows = Rows(query);
        return rows.empty() ? "<no row>" : rows.front();
    }

    // The whole content of the seven tables, in a fixed order.
    std::map<std::string, std::vector<std::string>> Dump()
    {
        std::map<std::string, std::vector<std::string>> dump;
        for (const char *table : kTables)
            dump[table] = Rows(std::string("select * from ") + table + " order by 1, 2, 3");
        return dump;
    }

    void Populate() { EPSG_DB_Populator(db.get()).Populate(); }

    void ExpectReferenceCounts()
    {
        EXPECT_EQ(Count("epsg_coordinateaxis"), 297);
        EXPECT_EQ(Scalar("select count(distinct coord_sys_code) from epsg_coordinateaxis"), 141);
        EXPECT_EQ(Count("epsg_coordinateaxisname"), 36);
        EXPECT_EQ(Count("epsg_coordoperationmethod"), 45);
        EXPECT_EQ(Count("epsg_coordoperationparam"), 85);
        EXPECT_EQ(Count("epsg_coordinatesystem"), 115);
        EXPECT_EQ(Count("epsg_unitofmeasure"), 95);
        EXPECT_EQ(Count("epsg_coordoperationparamusage"), 333);
    }

    void ExpectSettled()
    {
        EXPECT_EQ(db->GetTransactionDepth(), 0);
        EXPECT_FALSE(sql().IsInTransaction());
        for (int type = 0; type <= 16; ++type)
            EXPECT_TRUE(db->GetDAO(type)->IsCaching()) << "entity type " << type;
    }

    TestSupport::TempDir dir;
    std::unique_ptr<EPSG_DB> db;
    CountingObserver observer;
};

// ---------------------------------------------------------------------------------------------
// The generated statements

TEST(PopulatorRowsTest, StatementsHaveTheStoredForm)
{
    namespace Rows = Domain::EPSG::PopulatorRows;
    struct Batch {
        const char *name;
        std::span<const Rows::Statement> statements;
        std::size_t count;
        const char *prefix;
        bool keyIsSecondValue;
    };
    const Batch batches[] = {
        {"axes", Rows::CoordAxisStatements(), 297, "INSERT INTO epsg_coordinateaxis VALUES (",
         true},
        {"axis names", Rows::CoordAxisNameStatements(), 36,
         "INSERT INTO epsg_coordinateaxisname VALUES (", false},
        {"methods", Rows::CoordOpMethodStatements(), 45,
         "INSERT INTO epsg_coordoperationmethod VALUES (", false},
        {"parameters", Rows::CoordOpParamStatements(), 333,
         "INSERT INTO epsg_coordoperationparam VALUES (", false},
        {"coordinate systems", Rows::CoordSystemStatements(), 115,
         "INSERT INTO epsg_coordinatesystem VALUES (", false},
        {"units", Rows::UnitOfMeasureStatements(), 95, "INSERT INTO epsg_unitofmeasure VALUES (",
         false},
        {"usages", Rows::ParamUsageStatements(), 45 + 333, "", false},
    };
    for (const Batch &batch : batches) {
        SCOPED_TRACE(batch.name);
        EXPECT_EQ(batch.statements.size(), batch.count);
        for (const Rows::Statement &statement : batch.statements) {
            const std::string sql = statement.sql;
            // Appended back to back: each ends at its semicolon, with nothing after it.
            ASSERT_FALSE(sql.empty());
            EXPECT_EQ(sql.back(), ';') << sql;
            EXPECT_EQ(sql.rfind(batch.prefix, 0), 0u) << sql;
            // The key is the code that the statement writes: the first value, for the axes
            // the second (their coordinate system).
            if (batch.prefix[0] == '\0')
                continue;
            std::size_t value = std::string(batch.prefix).size();
            if (batch.keyIsSecondValue)
                value = sql.find(", ", value) + 2;
            const std::string key = std::to_string(statement.key) + ",";
            EXPECT_EQ(sql.compare(value, key.size(), key), 0) << sql;
        }
    }
    EXPECT_STREQ(Rows::CoordAxisStatements()[0].sql,
                 "INSERT INTO epsg_coordinateaxis VALUES (1, 4400, 9906, 'east', 'E', 9001, 1);");
    EXPECT_EQ(
        std::string(Rows::CoordOpMethodStatements()[16].sql)
            .rfind("INSERT INTO epsg_coordoperationmethod VALUES (9601, 'Longitude rotation', "
                   "1,'",
                   0),
        0u);
    EXPECT_STREQ(Rows::ParamUsageStatements()[0].sql,
                 "DELETE FROM epsg_coordoperationparamusage WHERE coord_op_method_code = 1031;");
    EXPECT_STREQ(Rows::ParamUsageStatements()[1].sql,
                 "INSERT INTO epsg_coordoperationparamusage values (1031, 8605, 1, 'Yes');");
}

// ---------------------------------------------------------------------------------------------
// A new user database

TEST_F(PopulatorTest, EmptyDatabaseReceivesEveryReferenceRowInOneCommit)
{
    Populate();

    ExpectReferenceCounts();
    ExpectSettled();
    // Written past the data-access objects: one notice for everything, at the commit.
    EXPECT_EQ(observer.allChanges, 1);
    EXPECT_EQ(observer.typeChanges, 0);
}

TEST_F(PopulatorTest, RowsHoldTheReferenceValues)
{
    Populate();

    struct Case {
        const char *query;
        const char *expected;
    };
    const Case cases[] = {
        // The first stored statement, and the coordinate systems the program names by code.
        {"select * from epsg_coordinateaxis where coord_axis_code = 1",
         "1|4400|9906|east|E|9001|1"},
        {"select * from epsg_coordinateaxis where coord_axis_code = 106",
         "106|6422|9901|north|Lat|9102|1"},
        {"select * from epsg_coordinateaxis where coord_axis_code = 110",
         "110|6423|9903|up|h|9001|3"},
        {"select * from epsg_coordinateaxis where coord_axis_code = 32894",
         "32894|32761|9920|columnNegative|I|0|1"},
        // The degree sign reaches the database as U+00B0 (C2 B0 in UTF-8).
        {"select hex(coord_axis_orientation) from epsg_coordinateaxis "
         "where coord_axis_code = 1056",
         "4E6F72746820616C6F6E67203930C2B045"},
        {"select coord_sys_name, coord_sys_type, dimension, data_source, deprecated "
         "from epsg_coordinatesystem where coord_sys_code = 4400",
         "Cartesian 2D CS. Axes: easting, northing (E,N). Orientations: east, north. UoM: m."
         "|cartesian|2|EPSG 12.007|0"},
        {"select coord_sys_type, dimension from epsg_coordinatesystem where coord_sys_code = 6423",
         "ellipsoidal|3"},
        {"select coord_sys_type from epsg_coordinatesystem where coord_sys_code = 1051", "affine"},
        // Every coordinate system is named: the dataset's names where the program fixes them,
        // else composed from the axes in the dataset's pattern; the 40 polar and geocentric
        // systems carry the degree sign in their names.
        {"select count(*) from epsg_coordinatesystem where coord_sys_name = ''", "0"},
        {"select coord_sys_name from epsg_coordinatesystem where coord_sys_code = 6499",
         "Vertical CS. Axis: height (H). Orientation: up. UoM: m."},
        {"select coord_sys_name from epsg_coordinatesystem where coord_sys_code = 4493",
         "Cartesian 2D CS. Axes: northing, easting (N,E). Orientations: South along 180\u00b0E, "
         "South along 90\u00b0E. UoM: m."},
        {"select count(*) from epsg_coordinatesystem where instr(coord_sys_name, char(176)) > 0",
         "40"},
        // Quotes: written doubled in the statement, stored single.
        {"select unit_of_meas_name from epsg_unitofmeasure where uom_code = 9005", "Clarke's foot"},
        {"select information_source from epsg_coordinateaxisname "
         "where coord_axis_name_code = 9904",
         "ISO 19111 \"Geographical information - Spatial referencing by coordinates\"."},
        // Missing texts are empty texts, never NULL.
        {"select remarks, change_id, revision_date from epsg_coordinateaxisname "
         "where coord_axis_name_code = 9906",
         "||2000-03-07"},
        {"select example from epsg_coordoperationmethod where coord_op_method_code = 9601", ""},
        {"select coord_op_method_name, reverse_op, change_id from epsg_coordoperationmethod "
         "where coord_op_method_code = 9636",
         "Molodensky-Badekas (CF geog2D domain)|1|2002.510 2004.470 2009.083 2013.021 2014.039 "
         "2014.065 2017.018 2018.001 2019.006"},
        {"select parameter_name, information_source, revision_date, change_id "
         "from epsg_coordoperationparam where parameter_code = 8604",
         "Geoid height|EPSG guidance note number 7, part 2.|2024-12-05|2008.010 2024.011"},
        // Factors as written: pi to 15 digits, the exponent forms, 0.0 rather than NULL.
        {"select target_uom_code, factor_b, factor_c from epsg_unitofmeasure where uom_code = 9102",
         "9101|3.14159265358979|180.0"},
        {"select typeof(factor_b), factor_c from epsg_unitofmeasure where uom_code = 1030",
         "real|3.1556925445e+16"},
        {"select target_uom_code, typeof(factor_b), factor_b, factor_c from epsg_unitofmeasure "
         "where uom_code = 9121",
         "9104|real|0.0|0.0"},
        {"select group_concat(uom_code) from epsg_unitofmeasure where deprecated = 1",
         "9106,9204,9205,9206,9207,9208,9209,9210,9211"},
        // The usages follow the method's own order, not the parameter codes.
        {"select group_concat(parameter_code || ':' || sort_order || ':' || param_sign_reversal) "
         "from (select * from epsg_coordoperationparamusage where coord_op_method_code = 9805 "
         "order by sort_order)",
         "8823:1:No,8802:2:No,8806:3:No,8807:4:No"},
        {"select group_concat(parameter_code) from (select * from epsg_coordoperationparamusage "
         "where coord_op_method_code = 9651 and sort_order <= 4 order by sort_order)",
         "8617,8618,8696,8623"},
        {"select count(*) from epsg_coordoperationparamusage where coord_op_method_code = 9659",
         "0"},
        {"select count(*) from epsg_coordoperationparamusage where param_sign_reversal = 'Yes'",
         "202"},
        {"select count(*) from epsg_coordoperationparamusage u where not exists (select 1 from "
         "epsg_coordoperationparam p where p.parameter_code = u.parameter_code)",
         "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(Row(c.query), c.expected);
    }

    // The rows serve the entity layer: a unit loads with its name and factors.
    const Domain::EPSG::UOM *foot = db->UOMDAO->GetByCode(9005);
    ASSERT_NE(foot, nullptr);
    EXPECT_EQ(foot->GetName(), "Clarke's foot");
}

TEST_F(PopulatorTest, MethodsAndParametersAreThoseTheOperationsCompute)
{
    Populate();

    std::vector<int> supported = Domain::EPSG::GetSupportedMethodCodes();
    std::sort(supported.begin(), supported.end());
    std::vector<int> methods;
    for (const std::string &code :
         Rows("select coord_op_method_code from epsg_coordoperationmethod order by 1"))
        methods.push_back(std::stoi(code));
    EXPECT_EQ(methods, supported);
    EXPECT_EQ(Rows("select distinct coord_op_method_code from epsg_coordoperationparamusage "
                   "order by 1")
                  .size(),
              44u); // 9659 takes no parameter
    for (const std::string &code :
         Rows("select parameter_code from epsg_coordoperationparam order by 1")) {
        SCOPED_TRACE(code);
        EXPECT_FALSE(Domain::EPSG::GetParameterShortName(std::stoi(code)).empty());
    }
}

TEST_F(PopulatorTest, AxesOfOneSystemStandingApartAreAllWritten)
{
    // 4472-4488 keep their northing axes (139-155) apart from their easting axes (156-172).
    Populate();
    EXPECT_EQ(Rows("select coord_axis_code from epsg_coordinateaxis where coord_sys_code = 4480 "
                   "order by coord_axis_order"),
              (std::vector<std::string>{"164", "147"}));
}

// ---------------------------------------------------------------------------------------------
// Databases that hold some rows already

TEST_F(PopulatorTest, SecondRunAddsNothingAndRewritesTheUsages)
{
    Populate();
    const auto first = Dump();
    // Usages that a user changed or added for a built-in method are rewritten; the usages of a
    // method of the user's own stay.
    Exec("UPDATE epsg_coordoperationparamusage SET param_sign_reversal = 'Yes' "
         "WHERE coord_op_method_code = 9807 AND parameter_code = 8805;"
         "INSERT INTO epsg_coordoperationparamusage VALUES (9807, 8823, 6, 'No');"
         "INSERT INTO epsg_coordoperationparamusage VALUES (9659, 8801, 1, 'No');"
         "INSERT INTO epsg_coordoperationparamusage VALUES (33001, 8801, 1, 'No');");
    observer = CountingObserver();

    Populate();

    const std::vector<std::string> userUsage = {"33001|8801|1|No"};
    EXPECT_EQ(
        Rows("select * from epsg_coordoperationparamusage where coord_op_method_code = 33001"),
        userUsage);
    Exec("DELETE FROM epsg_coordoperationparamusage WHERE coord_op_method_code = 33001;");
    EXPECT_EQ(Dump(), first);
    EXPECT_EQ(observer.allChanges, 1);
    ExpectSettled();
}

TEST_F(PopulatorTest, PresentRowsKeepTheirValues)
{
    // Each row holds a reference key with values of its own; only the key is compared.
    const std::vector<std::pair<std::string, std::string>> planted = {
        {"INSERT INTO epsg_coordinateaxisname VALUES (9906, 'My easting', 'd', 'r', 'me', "
         "'USER', '2020-01-01', '', 1);",
         "select * from epsg_coordinateaxisname where coord_axis_name_code = 9906"},
        {"INSERT INTO epsg_coordoperationmethod VALUES (9807, 'My TM', 0, 'f', 'e', 'r', 'me', "
         "'USER', '2020-01-01', '', 1);",
         "select * from epsg_coordoperationmethod where coord_op_method_code = 9807"},
        {"INSERT INTO epsg_coordoperationparam VALUES (8605, 'dX', 'd', 'me', 'USER', "
         "'2020-01-01', '', 1);",
         "select * from epsg_coordoperationparam where parameter_code = 8605"},
        {"INSERT INTO epsg_coordinatesystem VALUES (4400, 'My grid', 'cartesian', 2, '', '', "
         "'USER', '2020-01-01', '', 1);",
         "select * from epsg_coordinatesystem where coord_sys_code = 4400"},
        {"INSERT INTO epsg_unitofmeasure VALUES (9001, 'meter', 'length', 9001, 2.0, 1.0, '', "
         "'', 'USER', '2020-01-01', '', 1);",
         "select * from epsg_unitofmeasure where uom_code = 9001"},
        {"INSERT INTO epsg_coordinateaxis VALUES (2, 4400, 9907, 'south', 'S', 9002, 2);",
         "select * from epsg_coordinateaxis where coord_sys_code = 4400"},
        // User records with codes of their own are left alone as well.
        {"INSERT INTO epsg_coordinatesystem VALUES (33000, 'User CS', 'cartesian', 2, '', '', "
         "'USER', '2020-01-01', '', 0);",
         "select * from epsg_coordinatesystem where coord_sys_code = 33000"},
        {"INSERT INTO epsg_unitofmeasure VALUES (33001, 'rod', 'length', 9001, 5.0292, 1.0, '', "
         "'', 'USER', '2020-01-01', '', 0);",
         "select * from epsg_unitofmeasure where uom_code = 33001"},
    };
    std::vector<std::vector<std::string>> before;
    for (const auto &[insert, query] : planted) {
        Exec(insert);
        before.push_back(Rows(query));
    }

    Populate();

    for (std::size_t i = 0; i < planted.size(); ++i) {
        SCOPED_TRACE(planted[i].second);
        EXPECT_EQ(Rows(planted[i].second), before[i]);
    }
    // Everything else arrived: the reference counts plus the two user rows, less the axis of
    // 4400 that its planted partner kept out.
    EXPECT_EQ(Count("epsg_coordinateaxis"), 297 - 1);
    EXPECT_EQ(Count("epsg_coordinatesystem"), 115 + 1);
    EXPECT_EQ(Count("epsg_unitofmeasure"), 95 + 1);
    EXPECT_EQ(Count("epsg_coordoperationmethod"), 45);
    EXPECT_EQ(Count("epsg_coordoperationparam"), 85);
    EXPECT_EQ(Count("epsg_coordinateaxisname"), 36);
}

TEST_F(PopulatorTest, CoordinateSystemWithOneAxisReceivesNone)
{
    Exec("INSERT INTO epsg_coordinateaxis VALUES (40000, 6423, 9901, 'north', 'Lat', 9102, 1);");

    Populate();

    EXPECT_EQ(Rows("select coord_axis_code from epsg_coordinateaxis where coord_sys_code = 6423"),
              (std::vector<std::string>{"40000"}));
    EXPECT_EQ(Count("epsg_coordinateaxis"), 297 - 3 + 1);
    // Its coordinate system row is still written: that batch looks at its own table only.
    EXPECT_EQ(Scalar("select count(*) from epsg_coordinatesystem where coord_sys_code = 6423"), 1);
}

// ---------------------------------------------------------------------------------------------
// Failures: the database is left exactly as it was, and stays usable

TEST_F(PopulatorTest, ClashingAxisCodeFailsTheRunAndLeavesTheDatabaseAsItWas)
{
    // Axis 32936 belongs to coordinate system 1054, the last one of the axis batch; held here by
    // another system, it stops the axis script after 296 written rows.
    Exec("INSERT INTO epsg_coordinateaxis VALUES (32936, 33001, 9906, 'east', 'E', 9001, 1);"
         "INSERT INTO epsg_coordoperationparamusage VALUES (9807, 8823, 6, 'No');");
    const auto before = Dump();

    EXPECT_THROW(Populate(), DB::SQLiteException);

    EXPECT_EQ(Dump(), before);
    ExpectSettled();
    EXPECT_EQ(observer.typeChanges, 0);

    // Once the clash is gone the next run completes.
    Exec("DELETE FROM epsg_coordinateaxis WHERE coord_axis_code = 32936;");
    Populate();
    ExpectReferenceCounts();
}

TEST_F(PopulatorTest, FailureInTheLastBatchUndoesTheEarlierBatches)
{
    // Refuses one insert of the usage batch, after six batches and some usage deletes ran.
    Exec("INSERT INTO epsg_coordoperationparamusage VALUES (9807, 8823, 6, 'No');"
         "INSERT INTO epsg_unitofmeasure VALUES (9001, 'metre', 'length', 9001, 1.0, 1.0, '', '', "
         "'USER', '2020-01-01', '', 0);"
         "CREATE TRIGGER refuse BEFORE INSERT ON epsg_coordoperationparamusage "
         "WHEN NEW.coord_op_method_code = 9820 BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    const auto before = Dump();

    try {
        Populate();
        FAIL() << "the run should fail";
    } catch (const DB::SQLiteException &e) {
        EXPECT_NE(std::string(e.what()).find("refused"), std::string::npos) << e.what();
    }

    EXPECT_EQ(Dump(), before);
    ExpectSettled();
}

TEST_F(PopulatorTest, ReadOnlyDatabaseFailsWithoutChange)
{
    Open(true);

    EXPECT_THROW(Populate(), DB::SQLiteException);

    ExpectSettled();
    for (const char *table : kTables)
        EXPECT_EQ(Count(table), 0) << table;
}

TEST_F(PopulatorTest, UnopenedDatabaseIsReportedNotPopulated)
{
    EXPECT_THROW(EPSG_DB_Populator(nullptr).Populate(), DB::SQLiteException);

    db->Close();
    EXPECT_THROW(Populate(), DB::SQLiteException);
}

// ---------------------------------------------------------------------------------------------
// Inside a caller's transaction

TEST_F(PopulatorTest, InsideATransactionTheCallerDecides)
{
    {
        Domain::EPSG::TransactionGuard outer(*db);
        Exec("INSERT INTO epsg_coordinatesystem VALUES (33000, 'User CS', 'cartesian', 2, '', "
             "'', 'USER', '2020-01-01', '', 0);");
        Populate();
        // Nothing committed and nothing told yet: the caller's level is still open.
        EXPECT_EQ(db->GetTransactionDepth(), 1);
        EXPECT_TRUE(sql().IsInTransaction());
        EXPECT_EQ(observer.allChanges, 0);
        outer.Rollback();
    }
    // The caller's rollback undid its own row and the populator's alike.
    EXPECT_EQ(Count("epsg_coordinatesystem"), 0);
    EXPECT_EQ(Count("epsg_coordinateaxis"), 0);

    {
        Domain::EPSG::TransactionGuard outer(*db);
        Exec("INSERT INTO epsg_coordinatesystem VALUES (33000, 'User CS', 'cartesian', 2, '', "
             "'', 'USER', '2020-01-01', '', 0);");
        Populate();
        outer.Commit();
    }
    EXPECT_EQ(Count("epsg_coordinatesystem"), 115 + 1);
    EXPECT_EQ(Count("epsg_coordoperationparamusage"), 333);
    EXPECT_EQ(observer.allChanges, 2); // the rolled back emptied caches, the committed run
    ExpectSettled();
}

TEST_F(PopulatorTest, FailureInsideATransactionRollsTheCallersWorkBackToo)
{
    Exec("INSERT INTO epsg_coordinateaxis VALUES (32936, 33001, 9906, 'east', 'E', 9001, 1);");
    const auto before = Dump();

    Domain::EPSG::TransactionGuard outer(*db);
    Exec("INSERT INTO epsg_coordinatesystem VALUES (33000, 'User CS', 'cartesian', 2, '', '', "
         "'USER', '2020-01-01', '', 0);");
    EXPECT_THROW(Populate(), DB::SQLiteException);
    // The caller cannot commit half of its transaction by mistake.
    EXPECT_THROW(outer.Commit(), DB::SQLiteException);

    EXPECT_EQ(Dump(), before);
    ExpectSettled();
}

} // namespace
