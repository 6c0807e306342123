// The mapper on a real user database file: *.geo files written by the test, read by the reader
// and mapped; the rows are checked with SQL.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "DB/SQLite.h"
#include "Domain/EPSG/Database/EPSG_DB.h"
#include "Domain/EPSG/Population/EPSG_DB_Populator.h"
#include "Domain/GeoFiles/GeoFileReader.h"
#include "Domain/GeoFiles/UkooaToEPSGMapper.h"
#include "GeoFileTestSupport.h"
#include "support/TestSupport.h"

using Domain::datum_struct;
using Domain::GeoFileReader;
using Domain::projection_struct;
using Domain::UkooaToEPSGMapper;
using Domain::EPSG::EPSG_DB;
using GeoFileTest::Ed50Utm31Lines;
using GeoFileTest::With;

namespace {

class RecordingObserver : public Domain::EPSG::EPSG_DB_Observer {
public:
    explicit RecordingObserver(EPSG_DB *db) : db(db) {}
    void EntityTypeChanged(int) override { Note(typeChanges); }
    void AllEntitiesChanged() override { Note(allChanges); }
    void DatabaseClosed() override {}
    void Note(int &counter)
    {
        ++counter;
        if (db->IsInTransaction())
            ++insideTransaction;
    }
    EPSG_DB *db;
    int typeChanges = 0;
    int allChanges = 0;
    int insideTransaction = 0;
};

struct Names {
    std::string geographic, projected, transformation, ellipsoid;
};

} // namespace

class MapperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = EPSG_DB::CreateUserDB((dir / "epsg_user_v10.db").string(), dir.Path().string(), false);
        ASSERT_FALSE(db->IsNotOpen()) << db->GetErrorMessage();
    }

    // Writes the lines as a *.geo file, reads it and maps it with a mapper of its own.
    bool Import(const std::vector<std::string> &lines, const Names &names = {},
                bool also3D = false)
    {
        const auto path = dir / "import.geo";
        GeoFileTest::WriteFile(path, GeoFileTest::JoinLines(lines));
        datum_struct datum;
        projection_struct projection;
        GeoFileReader reader;
        EXPECT_TRUE(reader.Read(path.string(), datum, projection));
        mapper = std::make_unique<UkooaToEPSGMapper>(db.get());
        mapper->SetNames(names.geographic, names.projected, names.transformation, names.ellipsoid);
        return mapper->MapGeoDefinition(datum, projection, also3D);
    }

    DB::SQLite &sql() { return *db->GetSQLite(); }
    int Count(const std::string &table, const std::string &where = "1")
    {
        return sql().ExecuteScalar("select count(*) from " + table + " where " + where);
    }
    // The columns of the first row, joined with "|"; "" when there is none.
    std::string Row(const std::string &query)
    {
        auto result = sql().ExecuteQuery(query);
        if (!result)
            return "";
        std::string row;
        for (int i = 0; i < result->GetColumnCount(); ++i)
            row += (i ? "|" : "") + result->GetString(i);
        return row;
    }
    double Number(const std::string &query)
    {
        auto result = sql().ExecuteQuery(query);
        return result ? result->GetDouble(0) : std::numeric_limits<double>::quiet_NaN();
    }
    double Value(int operation, int parameter)
    {
        return Number("select parameter_value from epsg_coordoperationparamvalue where "
                      "coord_op_code = " + std::to_string(operation) +
                      " and parameter_code = " + std::to_string(parameter));
    }
    int ValueUnit(int operation, int parameter)
    {
        return sql().ExecuteScalar("select uom_code from epsg_coordoperationparamvalue where "
                                   "coord_op_code = " + std::to_string(operation) +
                                   " and parameter_code = " + std::to_string(parameter));
    }
    // Rows of the tables the mapper writes, to show that a refused mapping wrote nothing.
    std::string Counts()
    {
        std::string text;
        for (const char *table : {"epsg_ellipsoid", "epsg_datum", "epsg_coordinatereferencesystem",
                                  "epsg_coordoperation", "epsg_coordoperationparamvalue",
                                  "epsg_unitofmeasure", "epsg_coordinatesystem",
                                  "epsg_primemeridian"})
            text += std::to_string(Count(table)) + " ";
        return text;
    }

    TestSupport::TempDir dir;
    std::unique_ptr<EPSG_DB> db;
    std::unique_ptr<UkooaToEPSGMapper> mapper;
};

// ---- the worked example ------------------------------------------------------------------------

TEST_F(MapperTest, Ed50FileLandsOnItsEpsgCodes)
{
    RecordingObserver observer(db.get());
    db->AddObserver(&observer);
    ASSERT_TRUE(Import(Ed50Utm31Lines())) << mapper->GetLastError();
    db->RemoveObserver(&observer);

    EXPECT_EQ(Row("select ellipsoid_name, semi_major_axis, inv_flattening, uom_code from "
                  "epsg_ellipsoid where ellipsoid_code = 7022"),
              "International 1924|6378388.0|297.0|9001");
    // Figures of a known ellipsoid are the table's, b unrounded.
    EXPECT_EQ(Number("select semi_minor_axis from epsg_ellipsoid where ellipsoid_code = 7022"),
              (1.0 - 1.0 / 297.0) * 6378388.0);
    EXPECT_EQ(Row("select datum_name, datum_type, ellipsoid_code, prime_meridian_code, "
                  "publication_date from epsg_datum where datum_code = 6230"),
              "European Datum 1950|geodetic|7022|8901|1950-06-30");
    EXPECT_EQ(Row("select coord_ref_sys_name, coord_ref_sys_kind, coord_sys_code, datum_code "
                  "from epsg_coordinatereferencesystem where coord_ref_sys_code = 4230"),
              "ED50|geographic 2D|6422|6230");

    EXPECT_EQ(Row("select coord_op_name, coord_op_type, coord_op_method_code from "
                  "epsg_coordoperation where coord_op_code = 35000"),
              "UTM zone 31N|conversion|9807");
    EXPECT_DOUBLE_EQ(Value(35000, 8802), 3.0);
    EXPECT_EQ(Value(35000, 8801), 0.0);
    EXPECT_EQ(Value(35000, 8805), 0.9996);
    EXPECT_EQ(Value(35000, 8806), 500000.0);
    EXPECT_EQ(Value(35000, 8807), 0.0);
    EXPECT_EQ(ValueUnit(35000, 8802), 9102);
    EXPECT_EQ(ValueUnit(35000, 8805), 9201);
    EXPECT_EQ(ValueUnit(35000, 8806), 9001);

    EXPECT_EQ(Row("select coord_ref_sys_name, coord_ref_sys_kind, coord_sys_code, base_crs_code, "
                  "projection_conv_code from epsg_coordinatereferencesystem where "
                  "coord_ref_sys_code = 40000"),
              "ED50 / UTM 31N|projected|4400|4230|35000");

    EXPECT_EQ(Row("select coord_op_name, coord_op_type, source_crs_code, target_crs_code, "
                  "coord_op_method_code, uom_code_source_coord_diff from epsg_coordoperation "
                  "where coord_op_code = 35001"),
              "From ED50 to WGS 84|transformation|4230|4326|9606|9101");
    EXPECT_EQ(Value(35001, 8605), -87.0);
    EXPECT_EQ(Value(35001, 8606), -98.0);
    EXPECT_EQ(Value(35001, 8607), -121.0);
    for (int parameter : {8608, 8609, 8610}) {
        EXPECT_NEAR(Value(35001, parameter), 1.5, 1e-9) << parameter;
        EXPECT_EQ(ValueUnit(35001, parameter), 9104);
    }
    EXPECT_NEAR(Value(35001, 8611), 2.5, 1e-9);
    EXPECT_EQ(ValueUnit(35001, 8611), 9202);
    EXPECT_EQ(Count("epsg_coordoperation"), 2);
    EXPECT_EQ(Count("epsg_coordoperationparamvalue"), 12);

    EXPECT_EQ(mapper->GetCRSCodes(), (std::vector<int>{0, 4230, 4326, 40000}));
    EXPECT_EQ(mapper->GetProjectedCRSCode(), 40000);
    EXPECT_EQ(mapper->GetWGS84CRSCode2D(), 4326);
    EXPECT_EQ(mapper->GetWGS84CRSCode3D(), 0);

    // The reference rows are announced at the populator's commit, the mapper's rows once at its
    // own; nothing while a transaction runs.
    EXPECT_EQ(observer.insideTransaction, 0);
    EXPECT_EQ(observer.typeChanges, 0);
    EXPECT_EQ(observer.allChanges, 2);
}

TEST_F(MapperTest, SecondImportAddsNoEllipsoidDatumOrGeographicCRS)
{
    ASSERT_TRUE(Import(Ed50Utm31Lines(), {"ED50 (North Sea)", "", "", ""}))
        << mapper->GetLastError();
    const int ellipsoids = Count("epsg_ellipsoid");
    const int datums = Count("epsg_datum");
    const int geographic = Count("epsg_coordinatereferencesystem",
                                 "coord_ref_sys_kind = 'geographic 2D'");
    ASSERT_TRUE(Import(Ed50Utm31Lines(), {"Another name", "ED50 / UTM 31N (2)", "ED50 to WGS 84 (2)", ""}))
        << mapper->GetLastError();
    EXPECT_EQ(Count("epsg_ellipsoid"), ellipsoids);
    EXPECT_EQ(Count("epsg_datum"), datums);
    EXPECT_EQ(Count("epsg_coordinatereferencesystem", "coord_ref_sys_kind = 'geographic 2D'"),
              geographic);
    // The known CRS stands as the first import left it; conversion, projected CRS and
    // transformation are new.
    EXPECT_EQ(Row("select coord_ref_sys_name from epsg_coordinatereferencesystem where "
                  "coord_ref_sys_code = 4230"),
              "ED50 (North Sea)");
    EXPECT_EQ(Row("select coord_ref_sys_name, base_crs_code, projection_conv_code from "
                  "epsg_coordinatereferencesystem where coord_ref_sys_code = 40001"),
              "ED50 / UTM 31N (2)|4230|35002");
    EXPECT_EQ(Row("select coord_op_name, source_crs_code from epsg_coordoperation where "
                  "coord_op_code = 35003"),
              "ED50 to WGS 84 (2)|4230");
    EXPECT_EQ(mapper->GetGeographicCRSName(), "ED50 (North Sea)");
}
