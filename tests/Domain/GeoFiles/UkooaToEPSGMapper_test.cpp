// The mapper on a real user database file: *.geo files written by the test, read by the reader
// and mapped; the rows are checked with SQL.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <set>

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
using Domain::EPSG::EPSG_DB_Populator;
using GeoFileTest::Ed50Utm31Lines;
using GeoFileTest::With;

namespace {

// Counts each change notice and how many of them arrived while the database still had a
// transaction open. This lets a test tell notices sent at commit from notices sent in the middle
// of the writes.
class RecordingObserver : public Domain::EPSG::EPSG_DB_Observer {
public:
    explicit RecordingObserver(EPSG_DB *db) : db(db) {}
    void EntityTypeChanged(int) override { Note(typeChanges); }
    void AllEntitiesChanged() override { Note(allChanges); }
    void DatabaseClosed() override {}
    void Note(int &counter)
    {
        ++counter;
        // IsInTransaction separates a notice sent during the writes from one sent after the
        // commit.
        if (db->IsInTransaction())
            ++insideTransaction;
    }
    EPSG_DB *db;
    int typeChanges = 0;
    int allChanges = 0;
    int insideTransaction = 0;
};

// These names go to SetNames in the order geographic, projected, transformation, ellipsoid. An
// empty one leaves the mapper's own name, as "From ED50 to WGS 84" in the worked example shows.
struct Names {
    std::string geographic, projected, transformation, ellipsoid;
};

} // namespace

class MapperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test starts on a new user database in its own temporary directory, with no
        // reference rows unless the test populates it. The refusal tests rely on this to see
        // all-zero counts.
        db = EPSG_DB::CreateUserDB((dir / "epsg_user_v10.db").string(), dir.Path().string(), false);
        ASSERT_FALSE(db->IsNotOpen()) << db->GetErrorMessage();
    }

    // Writes the lines as a *.geo file, reads it and maps it with a mapper of its own.
    bool Import(const std::vector<std::string> &lines, const Names &names = {},
                bool also3D = false)
    {
        // Every import overwrites the same file and replaces the mapper. The getters therefore
        // describe only the latest import, while the database keeps the rows of all earlier
        // imports in the test.
        const auto path = dir / "import.geo";
        GeoFileTest::WriteFile(path, GeoFileTest::JoinLines(lines));
        datum_struct datum;
        projection_struct projection;
        GeoFileReader reader;
        // The reader must accept every file given here, the empty one included, so any refusal
        // checked by a test comes from MapGeoDefinition.
        EXPECT_TRUE(reader.Read(path.string(), datum, projection));
        mapper = std::make_unique<UkooaToEPSGMapper>(db.get());
        mapper->SetNames(names.geographic, names.projected, names.transformation, names.ellipsoid);
        return mapper->MapGeoDefinition(datum, projection, also3D);
    }

    DB::SQLite &sql() { return *db->GetSQLite(); }
    // where is pasted into the SQL unquoted; the default "1" counts every row.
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
    // Returns NaN when no row comes back, so an EXPECT_EQ on a missing value fails instead of
    // matching 0.
    double Number(const std::string &query)
    {
        auto result = sql().ExecuteQuery(query);
        return result ? result->GetDouble(0) : std::numeric_limits<double>::quiet_NaN();
    }
    // The operation code and parameter code together pick one row of
    // epsg_coordoperationparamvalue.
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
        // The table order is fixed, so the text can be compared whole: an untouched database gives
        // "0 0 0 0 0 0 0 0 ".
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
    // The observer is attached only around the import, so it counts only the notices of this one
    // mapping.
    RecordingObserver observer(db.get());
    db->AddObserver(&observer);
    // ED50 with ellipsoid number 21 and the International 1924 figures is identified, so its
    // ellipsoid, datum and geographic CRS go in under the table codes 7022, 6230 and 4230. The
    // mapper's own records take the first user codes of an empty database: 35000 and 35001 for the
    // two operations and 40000 for the projected CRS.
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
    // The three rotations come back as the 1.5 arc-seconds the file gave, in unit 9104, within a
    // tolerance of 1e-9.
    for (int parameter : {8608, 8609, 8610}) {
        EXPECT_NEAR(Value(35001, parameter), 1.5, 1e-9) << parameter;
        EXPECT_EQ(ValueUnit(35001, parameter), 9104);
    }
    // The scale difference comes back in parts per million, with unit 9202.
    EXPECT_NEAR(Value(35001, 8611), 2.5, 1e-9);
    EXPECT_EQ(ValueUnit(35001, 8611), 9202);
    // There are two operations with 5 + 7 = 12 values: the conversion's five, and the
    // transformation's three shifts, three rotations and scale.
    EXPECT_EQ(Count("epsg_coordoperation"), 2);
    EXPECT_EQ(Count("epsg_coordoperationparamvalue"), 12);

    // Index 0 stays 0 for the empty first list entry, followed by the file's geographic CRS, WGS
    // 84 2D and the projected CRS. The 3D code is 0 because also3D was false.
    EXPECT_EQ(mapper->GetCRSCodes(), (std::vector<int>{0, 4230, 4326, 40000}));
    EXPECT_EQ(mapper->GetProjectedCRSCode(), 40000);
    EXPECT_EQ(mapper->GetWGS84CRSCode2D(), 4326);
    EXPECT_EQ(mapper->GetWGS84CRSCode3D(), 0);

    // The reference rows and the mapper's rows are one transaction, announced once at its
    // commit; nothing while it runs.
    EXPECT_EQ(observer.insideTransaction, 0);
    EXPECT_EQ(observer.typeChanges, 0);
    EXPECT_EQ(observer.allChanges, 1);
}

TEST_F(MapperTest, SecondImportAddsNoEllipsoidDatumOrGeographicCRS)
{
    // The first import names the geographic CRS, and the counts taken after it are the baseline
    // that the second import must not grow.
    ASSERT_TRUE(Import(Ed50Utm31Lines(), {"ED50 (North Sea)", "", "", ""}))
        << mapper->GetLastError();
    const int ellipsoids = Count("epsg_ellipsoid");
    const int datums = Count("epsg_datum");
    const int geographic = Count("epsg_coordinatereferencesystem",
                                 "coord_ref_sys_kind = 'geographic 2D'");
    // A new mapper on the same database continues the user codes: projected CRS 40001, conversion
    // 35002 and transformation 35003.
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
    // The reported name is that of the stored CRS, not the "Another name" passed to this import.
    EXPECT_EQ(mapper->GetGeographicCRSName(), "ED50 (North Sea)");
}

// ---- variants ----------------------------------------------------------------------------------

TEST_F(MapperTest, UnknownDatumGetsUserCodes)
{
    // A datum name the identification does not know gets user codes for ellipsoid, datum and CRS,
    // even with International 1924's number and figures. The ellipsoid takes the name passed
    // through SetNames.
    ASSERT_TRUE(Import(With(Ed50Utm31Lines(), {{11, "My datum"}}), {"", "", "", "Hayford"}))
        << mapper->GetLastError();
    const auto &codes = mapper->GetCRSCodes();
    ASSERT_EQ(codes.size(), 4u);
    // codes[1] is a user code of 33000 or more, and the candidate for entry 1 holds no table code.
    EXPECT_GE(codes[1], 33000);
    EXPECT_EQ(mapper->GetCandidates()[1].coord_ref_sys_code, 0);
    // The made ellipsoid's b reads back as 6356911.946, while the known ellipsoid in the worked
    // example keeps a × 296/297 unrounded.
    EXPECT_EQ(Row("select c.coord_ref_sys_name, d.datum_name, d.datum_type, e.ellipsoid_name, "
                  "e.semi_minor_axis from epsg_coordinatereferencesystem c join epsg_datum d on "
                  "d.datum_code = c.datum_code join epsg_ellipsoid e on e.ellipsoid_code = "
                  "d.ellipsoid_code where c.coord_ref_sys_code = " + std::to_string(codes[1])),
              "My datum|My datum|geodetic|Hayford|6356911.946");
    // Apart from 7030, the ellipsoid of WGS 84 written for 4326, no table ellipsoid is added. That
    // includes 7022, although the figures match it, and datum 6230 is not added either.
    EXPECT_EQ(Count("epsg_ellipsoid", "ellipsoid_code < 33000 and ellipsoid_code <> 7030"), 0);
    EXPECT_EQ(Count("epsg_datum", "datum_code = 6230"), 0);
    EXPECT_EQ(Row("select coord_op_name from epsg_coordoperation where coord_op_method_code = "
                  "9606"),
              "From My datum to WGS 84");
}

TEST_F(MapperTest, NonMetricGridGetsItsUnitAndCoordinateSystem)
{
    ASSERT_TRUE(Import(With(Ed50Utm31Lines(), {{15, "0.3048"}, {22, "1640416.67"}})))
        << mapper->GetLastError();
    // A grid unit other than the metre makes a new unit of measure and a new Cartesian CS instead
    // of 9001 and 4400.
    const int unit = mapper->GetLinearUnitCode();
    const int cs = mapper->GetCoordSysCode();
    EXPECT_NE(unit, 9001);
    EXPECT_NE(cs, 4400);
    EXPECT_EQ(Row("select unit_of_meas_name, unit_of_meas_type, target_uom_code, factor_b, "
                  "factor_c from epsg_unitofmeasure where uom_code = " + std::to_string(unit)),
              "Non-metric|length|9001|0.3048|1.0");
    EXPECT_EQ(Row("select coord_sys_name, coord_sys_type, dimension from epsg_coordinatesystem "
                  "where coord_sys_code = " + std::to_string(cs)),
              "Cartesian 2D CS. Axes: easting, northing (E,N). Orientations: east, north. UoM: "
              "non-metric|cartesian|2");
    // Each axis prints its name code, orientation, abbreviation, 1 when its unit is the new one,
    // and its order. Sorting by order puts easting first.
    EXPECT_EQ(Row("select group_concat(coord_axis_name_code || ' ' || coord_axis_orientation || "
                  "' ' || coord_axis_abbreviation || ' ' || (uom_code = " + std::to_string(unit) +
                  ") || ' ' || coord_axis_order, ', ') from (select * from epsg_coordinateaxis "
                  "where coord_sys_code = " + std::to_string(cs) + " order by coord_axis_order)"),
              "9906 east E 1 1, 9907 north N 1 2");
    const int conversion = mapper->GetProjectionCode();
    // The conversion's lengths carry the new unit and stay in grid units (1640416.67 as written),
    // while the angle and the scale keep their own units.
    EXPECT_EQ(ValueUnit(conversion, 8806), unit);
    EXPECT_EQ(ValueUnit(conversion, 8807), unit);
    EXPECT_EQ(ValueUnit(conversion, 8802), 9102);
    EXPECT_EQ(ValueUnit(conversion, 8805), 9201);
    EXPECT_EQ(Value(conversion, 8806), 1640416.67);
    // The projected CRS uses the new coordinate system.
    EXPECT_EQ(sql().ExecuteScalar("select coord_sys_code from epsg_coordinatereferencesystem "
                                  "where coord_ref_sys_code = " +
                                  std::to_string(mapper->GetProjectedCRSCode())),
              cs);
}

TEST_F(MapperTest, ProjectionMethodsAndValues)
{
    struct Case {
        const char *what;
        std::vector<std::string> lines;
        int method;
        std::vector<std::pair<int, double>> values; // parameter, value
    };
    const auto base = Ed50Utm31Lines();
    const auto hotine = With(base, {{14, "8"}, {16, "1"}, {19, "RSO Borneo"},
                                    {20, "004  00  00.0000N"}, {21, "115  00  00.0000E"},
                                    {22, "000  00  00.0000E"}, {23, "053  18  56.9158E"},
                                    {29, "1"}, {30, "590476.87"}, {31, "442857.65"},
                                    {32, "0.99984"}});
    const Case cases[] = {
        {"UTM south", With(base, {{14, "1"}, {16, "32"}, {23, "10000000"}}), 9807,
         {{8807, 10000000.0}}},
        {"Hotine A, skew 0", hotine, 9812,
         {{8811, 4.0}, {8812, 115.0}, {8814, 360.0}, {8815, 0.99984}, {8806, 590476.87},
          {8807, 442857.65}}},
        {"Hotine B", With(hotine, {{29, "0"}}), 9815,
         {{8814, 360.0}, {8816, 590476.87}, {8817, 442857.65}}},
        {"Mercator with scale factor", With(base, {{14, "6"}, {16, "0"}, {20, "0.997"},
                                                   {22, "3900000"}, {23, "900000"},
                                                   {24, "110  00  00.0000E"}}),
         9804, {{8801, 0.0}, {8802, 110.0}, {8805, 0.997}, {8806, 3900000.0}}},
        {"Mercator with a latitude", With(base, {{14, "6"}, {16, "1"}, {21, "042  00  00.0000N"},
                                                 {22, "0"}, {23, "0"},
                                                 {24, "051  00  00.0000E"}}),
         9805, {{8823, 42.0}, {8802, 51.0}, {8806, 0.0}, {8807, 0.0}}},
        {"Polar stereographic B", With(base, {{14, "9"}, {20, "071  00  00.0000S"}, {21, "1"},
                                              {22, "070  00  00.0000E"}, {23, "6000000"},
                                              {24, "6000000"}, {25, "1"}}),
         9829, {{8832, -71.0}, {8833, 70.0}, {8806, 6000000.0}}},
        {"Lambert 1SP", With(base, {{14, "4"}, {20, "018  00  00.0000N"}, {21, ""},
                                    {22, "077  00  00.0000W"}, {23, "250000"}, {24, "150000"},
                                    {26, "1"}}),
         9801, {{8801, 18.0}, {8802, -77.0}, {8805, 1.0}, {8806, 250000.0}, {8807, 150000.0}}},
        {"New Zealand Map Grid", With(base, {{14, "10"}, {20, "173  00  00.0000E"},
                                             {21, "041  00  00.0000S"}, {22, "2510000"},
                                             {23, "6023150"}}),
         9811, {{8801, -41.0}, {8802, 173.0}, {8806, 2510000.0}, {8807, 6023150.0}}},
        {"Lambert 2SP", With(base, {{14, "5"}, {20, "049  00  00.0000N"},
                                    {21, "044  00  00.0000N"}, {22, "003  00  00.0000E"},
                                    {23, "700000"}, {24, "6600000"}, {25, "046  30  00.0000N"}}),
         9802, {{8821, 46.5}, {8822, 3.0}, {8823, 49.0}, {8824, 44.0}, {8826, 700000.0},
                {8827, 6600000.0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case is a fresh import onto the same database, so the conversion codes keep rising;
        // GetProjectionCode gives the current case's code.
        ASSERT_TRUE(Import(c.lines)) << mapper->GetLastError();
        const int conversion = mapper->GetProjectionCode();
        EXPECT_EQ(sql().ExecuteScalar("select coord_op_method_code from epsg_coordoperation "
                                      "where coord_op_code = " + std::to_string(conversion)),
                  c.method);
        for (const auto &[parameter, value] : c.values)
            EXPECT_NEAR(Value(conversion, parameter), value, 1e-9) << parameter;
        // SQL's "and" binds before "or". The count therefore looks for 8801 or 8805 rows under
        // methods 9805 and 9829, or an 8805 row under 9811, and expects none.
        EXPECT_EQ(Count("epsg_coordoperationparamvalue",
                        "coord_op_code = " + std::to_string(conversion) +
                            " and (parameter_code in (8801, 8805) and " +
                            std::to_string(c.method) + " in (9805, 9829) or parameter_code = 8805 and " +
                            std::to_string(c.method) + " = 9811)"),
                  0);
    }
    // Type 1 with zone index 32 gives southern zone 33: the index is one below the zone, just as
    // 30 gives 31 in the base file.
    EXPECT_EQ(Row("select coord_op_name from epsg_coordoperation where coord_op_method_code = "
                  "9807 and coord_op_name like '%S'"),
              "UTM zone 33S");
}

TEST_F(MapperTest, Wgs84FileGivesNoTransformation)
{
    // WGS 84 figures, the name "WGS84" and ellipsoid number 27 are identified as 4326. With no
    // other datum beside WGS 84, the list holds three codes and no transformation or 2D–3D
    // conversion is made.
    ASSERT_TRUE(Import(With(Ed50Utm31Lines(), {{8, "6378137"}, {9, "298.257223563"},
                                               {11, "WGS84"}, {12, "27"}})))
        << mapper->GetLastError();
    EXPECT_EQ(mapper->GetCRSCodes(), (std::vector<int>{0, 4326, 40000}));
    EXPECT_EQ(Count("epsg_coordoperation", "coord_op_type = 'transformation'"), 0);
    EXPECT_EQ(Count("epsg_coordoperation", "coord_op_method_code = 9659"), 0);
    EXPECT_EQ(Row("select coord_ref_sys_name, base_crs_code from epsg_coordinatereferencesystem "
                  "where coord_ref_sys_code = 40000"),
              "WGS 84 / UTM 31N|4326");
    // WGS 84's datum 6326 is written from its table row as an ensemble on ellipsoid 7030.
    EXPECT_EQ(Row("select datum_type, ellipsoid_code from epsg_datum where datum_code = 6326"),
              "ensemble|7030");
}

// Definition lists given to Map directly: kinds, reference indexes and the 3D flag.
TEST_F(MapperTest, TransformationKindsAndReferences)
{
    // reference is the list index of the datum that the entry is transformed to or from, where 0
    // stands for WGS 84. kind chooses the method.
    const auto entry = [](const char *name, double a, double invf, int reference, int kind) {
        datum_struct d;
        d.SetName(name);
        d.SetEllipsoidName("International 1924");
        d.semi_major_axis = a;
        d.inverse_flattening = invf;
        d.direction = reference;
        d.shift_kind = kind;
        d.dx = -87;
        d.SetRotationX(1.5);
        d.SetScalePPM(2.5);
        return d;
    };
    projection_struct utm;
    utm.SetName("UTM 31N");
    utm.grid_unit_factor = 1.0;
    utm.zone = 31;

    struct Case {
        int kind;
        int method;
        int values;
        bool swapped;
    };
    // Kinds 0 and 1 give the seven-value methods 9606 and 9607, kinds 2 and 3 give 9651 with 33
    // values, and kinds 4 and 5 give 9613 with two file references. Kind 5 also turns the
    // entry-to-entry operation around.
    for (const Case c : {Case{0, 9606, 7, false}, Case{1, 9607, 7, false}, Case{2, 9651, 33, false},
                         Case{3, 9651, 33, false}, Case{4, 9613, 2, false}, Case{5, 9613, 2, true}}) {
        SCOPED_TRACE(c.kind);
        // Each kind gets a new mapper, but the database keeps the earlier kinds' rows, which the
        // check after the loop compares.
        UkooaToEPSGMapper m(db.get());
        // Entry 1 to WGS 84 by its own kind; entry 2 from entry 1 by the same kind.
        const std::vector<datum_struct> list = {datum_struct(), entry("Datum A", 6378388, 297, 0, c.kind),
                                                entry("Datum B", 6378388, 297, 1, c.kind)};
        ASSERT_TRUE(m.Map(list, utm, false)) << m.GetLastError();
        const auto &codes = m.GetCRSCodes();
        ASSERT_EQ(m.GetTransformationCodes().size(), 2u);
        const int toWGS84 = m.GetTransformationCodes()[0];
        const int aToB = m.GetTransformationCodes()[1];
        // codes[1] and codes[2] are the CRSs of entries A and B. When swapped, both the name and
        // the source and target run from B to A.
        const std::string expectedAToB = c.swapped ? "From Datum B to Datum A|" +
                                                         std::to_string(codes[2]) + "|" +
                                                         std::to_string(codes[1])
                                                   : "From Datum A to Datum B|" +
                                                         std::to_string(codes[1]) + "|" +
                                                         std::to_string(codes[2]);
        EXPECT_EQ(Row("select coord_op_name, source_crs_code, target_crs_code from "
                      "epsg_coordoperation where coord_op_code = " + std::to_string(aToB)),
                  expectedAToB);
        for (int op : {toWGS84, aToB}) {
            EXPECT_EQ(sql().ExecuteScalar("select coord_op_method_code from epsg_coordoperation "
                                          "where coord_op_code = " + std::to_string(op)),
                      c.method);
            EXPECT_EQ(Count("epsg_coordoperationparamvalue", "coord_op_code = " + std::to_string(op)),
                      c.values);
        }
        // For kinds 0 and 1, rotation and scale come back in file units: 1.5 and 2.5, from
        // SetRotationX(1.5) and SetScalePPM(2.5).
        if (c.kind <= 1) {
            EXPECT_NEAR(Value(aToB, 8608), 1.5, 1e-9);
            EXPECT_NEAR(Value(aToB, 8611), 2.5, 1e-9);
        } else if (c.kind <= 3) {
            EXPECT_EQ(Value(aToB, 8617), 55.0);
            EXPECT_EQ(Value(aToB, 8696), 1.0);
        } else {
            // Ordering by parameter code fixes the order of the two file references in the joined
            // text.
            EXPECT_EQ(Row("select group_concat(param_value_file_ref) from (select * from "
                          "epsg_coordoperationparamvalue where coord_op_code = " +
                          std::to_string(aToB) + " order by parameter_code)"),
                      "conus.las,conus.los");
        }
    }
    // Kinds 2 and 3 differ only in the signs of the coefficients.
    EXPECT_EQ(Count("epsg_coordoperationparamvalue a join epsg_coordoperationparamvalue b on "
                    "a.parameter_code = b.parameter_code and a.parameter_value = "
                    "-b.parameter_value and a.parameter_value <> 0",
                    "a.coord_op_method_code = 9651 and b.coord_op_method_code = 9651 and "
                    "a.coord_op_code < b.coord_op_code"),
              2 * 30 * 2);
}

TEST_F(MapperTest, ThreeDimensionalFlagAndWgs84Entries)
{
    projection_struct utm;
    utm.SetName("UTM 31N");
    utm.grid_unit_factor = 1.0;
    utm.zone = 31;
    datum_struct mine;
    mine.SetName("My datum");
    mine.semi_major_axis = 6378388;
    mine.inverse_flattening = 297;
    {
        UkooaToEPSGMapper m(db.get());
        ASSERT_TRUE(m.Map({datum_struct(), mine}, utm, true)) << m.GetLastError();
        const auto &codes = m.GetCRSCodes();
        // The five codes are the empty entry, the file datum's CRS, 4326, the projected CRS and
        // 4979. The last operation is a 9659 conversion from 4979 to 4326.
        ASSERT_EQ(codes.size(), 5u);
        EXPECT_EQ(codes[2], 4326);
        EXPECT_EQ(codes[3], m.GetProjectedCRSCode());
        EXPECT_EQ(codes[4], 4979);
        EXPECT_EQ(Row("select coord_op_name, coord_op_type, source_crs_code, target_crs_code, "
                      "coord_op_method_code from epsg_coordoperation where coord_op_code = " +
                      std::to_string(m.GetTransformationCodes().back())),
                  "From WGS 84 to WGS 84|conversion|4979|4326|9659");
    }
    // Two WGS 84 entries, the second from the first: 2D and 3D joined by 9659 without values,
    // and no extra conversion.
    datum_struct wgs84;
    wgs84.SetName("WGS 84");
    wgs84.semi_major_axis = 6378137.0;
    wgs84.inverse_flattening = 298.257223563;
    // The copy with direction 1 refers to entry 1, which is itself WGS 84.
    datum_struct second = wgs84;
    second.direction = 1;
    UkooaToEPSGMapper m(db.get());
    const int before = Count("epsg_coordoperation", "coord_op_method_code = 9659");
    // Both WGS 84 entries map onto 4326; with also3D set, 4979 takes index 2, before the projected
    // CRS.
    ASSERT_TRUE(m.Map({datum_struct(), wgs84, second}, utm, true)) << m.GetLastError();
    EXPECT_EQ(m.GetCRSCodes(), (std::vector<int>{0, 4326, 4979, m.GetProjectedCRSCode()}));
    ASSERT_EQ(m.GetTransformationCodes().size(), 1u);
    // The 9659 row of the previous block stays, and this mapping adds exactly one more, with no
    // parameter rows.
    EXPECT_EQ(Count("epsg_coordoperation", "coord_op_method_code = 9659"), before + 1);
    EXPECT_EQ(Count("epsg_coordoperationparamvalue",
                    "coord_op_code = " + std::to_string(m.GetTransformationCodes()[0])),
              0);
}

// ---- refusals and faults -----------------------------------------------------------------------

TEST_F(MapperTest, FailedSaveRollsTheWholeMappingBack)
{
    // Populating first puts the reference rows in place, so the baseline counts include them and
    // the rollback must leave them standing.
    EPSG_DB_Populator(db.get()).Populate();
    const std::string before = Counts();
    // The transformation is the last record the mapping writes.
    sql().ExecuteCommand("CREATE TRIGGER refuse BEFORE INSERT ON epsg_coordoperation WHEN "
                         "NEW.coord_op_type = 'transformation' BEGIN SELECT RAISE(ABORT, "
                         "'refused'); END;");
    // The trigger aborts only the transformation insert, after the ellipsoid, datum, CRSs and
    // conversion were written in the same mapping.
    EXPECT_FALSE(Import(Ed50Utm31Lines()));
    EXPECT_NE(mapper->GetLastError().find("From ED50 to WGS 84"), std::string::npos)
        << mapper->GetLastError();
    // With the reason the database gave.
    EXPECT_NE(mapper->GetLastError().find(": refused"), std::string::npos) << mapper->GetLastError();
    // All those rows are gone again, no transaction is left open, and the mapper reports no
    // projected CRS.
    EXPECT_EQ(Counts(), before);
    EXPECT_FALSE(db->IsInTransaction());
    EXPECT_EQ(mapper->GetProjectedCRSCode(), 0);

    // The same file maps once the store accepts it again.
    sql().ExecuteCommand("DROP TRIGGER refuse");
    // With the trigger dropped, the same file maps and writes both 4230 and 4326.
    ASSERT_TRUE(Import(Ed50Utm31Lines())) << mapper->GetLastError();
    EXPECT_EQ(Count("epsg_coordinatereferencesystem", "coord_ref_sys_code in (4230, 4326)"), 2);
}

TEST_F(MapperTest, RefusedDefinitionsWriteNothing)
{
    const auto base = Ed50Utm31Lines();
    struct Case {
        const char *what;
        std::vector<std::string> lines;
        const char *reason;
    };
    const Case cases[] = {
        {"empty file", {}, "neither a datum nor a projection"},
        {"no names", With(base, {{11, "  "}, {19, ""}}), "neither a datum nor a projection"},
        // (Lines that are no numbers, "6378388 m" or "NAN", never reach the mapper: the reader
        // refuses the file and names the line.)
        {"semi-major axis missing", With(base, {{8, ""}}), "semi-major axis"},
        {"semi-major axis zero", With(base, {{8, "0"}}), "semi-major axis"},
        {"semi-major axis negative", With(base, {{8, "-6378388"}}), "semi-major axis"},
        {"inverse flattening below 1", With(base, {{9, "0.5"}}), "inverse flattening"},
        {"grid unit missing", With(base, {{15, ""}}), "grid unit"},
        {"grid unit zero", With(base, {{15, "0"}}), "grid unit"},
        {"grid unit negative", With(base, {{15, "-0.3048"}}), "grid unit"},
        {"TM scale factor missing", With(base, {{24, ""}}), "scale factor"},
        {"Lambert 1SP scale factor zero",
         With(base, {{14, "4"}, {20, "018  00  00.0000N"}, {22, "077  00  00.0000W"}, {26, "0"}}), "scale factor"},
        {"Hotine scale factor negative",
         With(base, {{14, "8"}, {16, "1"}, {20, "004  00  00.0000N"}, {21, "115  00  00.0000E"},
                     {22, "053  07  48.3685E"}, {23, "053  18  56.9158E"}, {29, "1"}, {30, "590476.87"},
                     {31, "442857.65"}, {32, "-0.99984"}}),
         "scale factor"},
        {"TM south orientated", With(base, {{14, "3"}}), "projection type 4"},
        {"Cassini-Soldner", With(base, {{14, "7"}}), "projection type 8"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Import also expects the reader to accept each file, so these are refusals by the mapper,
        // not the reader.
        EXPECT_FALSE(Import(c.lines));
        EXPECT_NE(mapper->GetLastError().find(c.reason), std::string::npos)
            << mapper->GetLastError();
        // Not even the reference rows.
        EXPECT_EQ(Counts(), "0 0 0 0 0 0 0 0 ");
        // Even the method table stays empty after a refusal.
        EXPECT_EQ(Count("epsg_coordoperationmethod"), 0);
    }
}

TEST_F(MapperTest, ReferenceIndexOutsideTheListIsRefused)
{
    projection_struct utm;
    utm.SetName("UTM 31N");
    utm.grid_unit_factor = 1.0;
    // The list holds entries 0 and 1, so −1, 2 and 7 all point outside it.
    for (int reference : {-1, 2, 7}) {
        datum_struct d;
        d.SetName("My datum");
        d.semi_major_axis = 6378388;
        d.inverse_flattening = 297;
        d.direction = reference;
        UkooaToEPSGMapper m(db.get());
        EXPECT_FALSE(m.Map({datum_struct(), d}, utm, false));
        EXPECT_NE(m.GetLastError().find("reference index"), std::string::npos) << m.GetLastError();
        // Nothing is written for any of the three indexes.
        EXPECT_EQ(Counts(), "0 0 0 0 0 0 0 0 ");
    }
}

TEST_F(MapperTest, FileDirectionFromWgs84)
{
    ASSERT_TRUE(Import(With(Ed50Utm31Lines(), {{10, "1"}}))) << mapper->GetLastError();
    ASSERT_EQ(mapper->GetTransformationCodes().size(), 1u);
    const int op = mapper->GetTransformationCodes()[0];
    EXPECT_EQ(Row("select coord_op_name, source_crs_code, target_crs_code, coord_op_method_code "
                  "from epsg_coordoperation where coord_op_code = " + std::to_string(op)),
              "From WGS 84 to ED50|4326|4230|9606");
    EXPECT_EQ(Value(op, 8605), -87.0);
    EXPECT_NEAR(Value(op, 8610), 1.5, 1e-9);
    EXPECT_NEAR(Value(op, 8611), 2.5, 1e-9);
    // The projected CRS stands on the file's datum.
    EXPECT_EQ(Row("select base_crs_code from epsg_coordinatereferencesystem where "
                  "coord_ref_sys_code = " + std::to_string(mapper->GetProjectedCRSCode())),
              "4230");

    ASSERT_TRUE(Import(With(Ed50Utm31Lines(), {{10, "-3"}}), {"", "", "WGS 84 to ED50 (mine)", ""}))
        << mapper->GetLastError();
    EXPECT_EQ(Row("select coord_op_name, source_crs_code, target_crs_code from "
                  "epsg_coordoperation where coord_op_code = " +
                  std::to_string(mapper->GetTransformationCodes()[0])),
              "WGS 84 to ED50 (mine)|4326|4230");
}

TEST_F(MapperTest, KnownRecordsInTheDatabaseStandAsTheyAre)
{
    // Records of the user's own under the codes the identification gives.
    sql().ExecuteScript(
        "INSERT INTO epsg_primemeridian VALUES (8901, 'Greenwich (mine)', 0.0, 9102, '', '', "
        "'USER', '2020-01-01', '', 0);"
        "INSERT INTO epsg_ellipsoid VALUES (7022, 'Hayford 1909', 6378388.0, 9001, 297.0, "
        "6356911.946, 1, '', '', 'USER', '2020-01-01', '', 0);"
        "INSERT INTO epsg_coordinatereferencesystem (coord_ref_sys_code, coord_ref_sys_name, "
        "coord_ref_sys_kind, coord_sys_code, datum_code, data_source, revision_date, deprecated, "
        "show_crs) VALUES (4230, 'ED50 (mine)', 'geographic 2D', 6422, 6230, 'USER', "
        "'2020-01-01', 0, 1);");
    // The names given here are not applied where records already exist, so the prime meridian,
    // ellipsoid and geographic CRS keep the user's names.
    ASSERT_TRUE(Import(Ed50Utm31Lines(), {"ED50 renamed", "", "", "Other ellipsoid"}))
        << mapper->GetLastError();
    EXPECT_EQ(Row("select prime_meridian_name from epsg_primemeridian"), "Greenwich (mine)");
    EXPECT_EQ(Row("select ellipsoid_name, semi_minor_axis from epsg_ellipsoid where "
                  "ellipsoid_code = 7022"),
              "Hayford 1909|6356911.946");
    EXPECT_EQ(Row("select coord_ref_sys_name from epsg_coordinatereferencesystem where "
                  "coord_ref_sys_code = 4230"),
              "ED50 (mine)");
    // The missing datum is made from its table row.
    EXPECT_EQ(Row("select datum_name, ellipsoid_code from epsg_datum where datum_code = 6230"),
              "European Datum 1950|7022");
    // The mapper reports the stored name, and the projected CRS's default name is that name
    // followed by the file's projection name.
    EXPECT_EQ(mapper->GetGeographicCRSName(), "ED50 (mine)");
    EXPECT_EQ(Row("select coord_ref_sys_name from epsg_coordinatereferencesystem where "
                  "coord_ref_sys_code = 40000"),
              "ED50 (mine) / UTM 31N");
}

// Without a reference database a known CRS is made from its table row: its datum with the row's
// type and dates, on the row's prime meridian, with the row's axes, and its ellipsoid's figures
// in their own unit.
TEST_F(MapperTest, MissingKnownRecordsAreMadeFromTheirRows)
{
    struct Case {
        const char *name;
        const char *a;
        const char *invf;
        int crs;
        // datum type|publication date|frame epoch|ellipsoid|CS|meridian, its name, longitude
        // and unit|ellipsoid unit and a
        const char *expected;
    };
    const Case cases[] = {
        {"WGS 84", "6378137", "298.257223563", 4326,
         "ensemble||0.0|7030|6422|8901|Greenwich|0.0|9102|9001|6378137.0"},
        {"ETRS89", "6378137", "298.257222101", 4258,
         "ensemble||0.0|7019|6422|8901|Greenwich|0.0|9102|9001|6378137.0"},
        {"ITRF2014", "6378137", "298.257222101", 9000,
         "dynamic geodetic|2016-01-22|2010.0|7019|6422|8901|Greenwich|0.0|9102|9001|6378137.0"},
        {"AGD 66", "6378160", "298.25", 4202,
         "geodetic|1968|0.0|7003|6422|8901|Greenwich|0.0|9102|9001|6378160.0"},
        {"NTF (Paris)", "6378249.2", "293.466021293627", 4807,
         "geodetic|1895-01-01|0.0|7011|6403|8903|Paris|2.5969213|9105|9001|6378249.2"},
        {"MGI (Ferro)", "6377397.155", "299.1528128", 4805,
         "geodetic|1901-01-01|0.0|7004|6422|8909|Ferro|-17.4|9110|9001|6377397.155"},
        {"RGF93 v1 (lon-lat)", "6378137", "298.257222101", 7084,
         "geodetic|1993-01-01|0.0|7019|6424|8901|Greenwich|0.0|9102|9001|6378137.0"},
        {"Hong Kong 1963", "20926348", "294.260676369261", 4738,
         "geodetic|1963|0.0|7007|6422|8901|Greenwich|0.0|9102|9005|20926348.0"},
        {"Schwarzeck", "6377397.155", "299.1528128", 4293,
         "geodetic||0.0|7046|6422|8901|Greenwich|0.0|9102|9031|6377397.155"},
        {"Kalianpur 1880", "20922931.8", "300.801725543362", 4243,
         "geodetic|1880-01-01|0.0|7042|6422|8901|Greenwich|0.0|9102|9080|20922931.8"},
    };
    // Each case imports the worked example under another datum name with its figures into the same
    // database. The joins then follow the CRS to its datum, prime meridian and ellipsoid; ifnull
    // turns a missing date or epoch into comparable text.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Import(With(Ed50Utm31Lines(), {{8, c.a}, {9, c.invf}, {11, c.name}})))
            << mapper->GetLastError();
        EXPECT_EQ(Row("select d.datum_type, ifnull(d.publication_date, ''), "
                      "ifnull(d.frame_reference_epoch, 0.0), d.ellipsoid_code, c.coord_sys_code, "
                      "d.prime_meridian_code, p.prime_meridian_name, p.greenwich_longitude, "
                      "p.uom_code, e.uom_code, e.semi_major_axis from "
                      "epsg_coordinatereferencesystem c join epsg_datum d on d.datum_code = "
                      "c.datum_code join epsg_primemeridian p on p.prime_meridian_code = "
                      "d.prime_meridian_code join epsg_ellipsoid e on e.ellipsoid_code = "
                      "d.ellipsoid_code where c.coord_ref_sys_code = " + std::to_string(c.crs)),
                  c.expected);
    }
}

// The file's longitudes count from Greenwich; a conversion's count from its base CRS's prime
// meridian. UTM 31 on NTF (Paris) has its central meridian 3 degrees east of Greenwich, which is
// 0.66277 degrees east of Paris (2.5969213 grads).
TEST_F(MapperTest, ProjectionLongitudesCountFromTheBaseMeridian)
{
    struct Case {
        const char *name;
        const char *a;
        const char *invf;
        double centralMeridian;
    };
    // NTF's meridian is in grads, so it is multiplied by 0.9. Ferro's row value −17.4 in unit 9110
    // is 17°40′ west, so UTM 31 lies 3 + 17 + 40/60 ≈ 20.6667 degrees east of it.
    const Case cases[] = {
        {"ED50", "6378388", "297", 3.0},
        {"NTF (Paris)", "6378249.2", "293.466021293627", 3.0 - 2.5969213 * 0.9},
        {"MGI (Ferro)", "6377397.155", "299.1528128", 3.0 + (17.0 + 40.0 / 60.0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Import(With(Ed50Utm31Lines(), {{8, c.a}, {9, c.invf}, {11, c.name}})))
            << mapper->GetLastError();
        // The highest projected CRS code belongs to this case's import, since the codes rise with
        // each import.
        EXPECT_NEAR(Number("select v.parameter_value from epsg_coordinatereferencesystem c join "
                           "epsg_coordoperationparamvalue v on v.coord_op_code = "
                           "c.projection_conv_code where c.coord_ref_sys_kind = 'projected' "
                           "and v.parameter_code = 8802 order by c.coord_ref_sys_code desc "
                           "limit 1"),
                    c.centralMeridian, 1e-9);
    }
}

// Every coordinate system and ellipsoid unit of the built-in rows is among the populator's rows,
// and every prime meridian has its row with a unit the populator holds: no known CRS can point at
// a record that is not there.
TEST_F(MapperTest, BuiltInRowsPointAtRecordsAUserDatabaseHolds)
{
    // Populate fills the units and coordinate systems that a user database holds; the loops then
    // look each built-in reference up among those rows.
    EPSG_DB_Populator(db.get()).Populate();
    std::set<int> meridians;
    for (const auto &row : Domain::EPSG::PrimeMeridianTable) {
        meridians.insert(row.prime_meridian_code);
        EXPECT_EQ(Count("epsg_unitofmeasure", "uom_code = " + std::to_string(row.uom_code)), 1)
            << row.prime_meridian_name;
    }
    for (const auto &row : Domain::EPSG::CRSSummaryTable) {
        SCOPED_TRACE(row.coord_ref_sys_name);
        EXPECT_EQ(Count("epsg_coordinatesystem", "coord_sys_code = " +
                                                     std::to_string(row.coord_sys_code)),
                  1);
        EXPECT_EQ(Count("epsg_unitofmeasure", "uom_code = " +
                                                  std::to_string(row.ellipsoid_uom_code)),
                  1);
        // Each CRS row's prime meridian code must appear in the meridian table collected above.
        EXPECT_EQ(meridians.count(row.prime_meridian_code), 1u);
    }
}

TEST_F(MapperTest, SphereGetsItsRadiusAsSemiMinorAxis)
{
    ASSERT_TRUE(Import(With(Ed50Utm31Lines(), {{8, "6371000"}, {9, "0"}, {11, "My sphere"},
                                               {12, "32"}})))
        << mapper->GetLastError();
    EXPECT_EQ(Row("select ellipsoid_name, semi_major_axis, semi_minor_axis, inv_flattening, "
                  "ellipsoid_shape from epsg_ellipsoid where ellipsoid_code >= 33000"),
              "Sphere|6371000.0|6371000.0|0.0|0");
}

TEST_F(MapperTest, NoProjectedCRSWithoutConversionOrBase)
{
    // Type 12: no projection; the geographic CRS and the transformation are still made.
    ASSERT_TRUE(Import(With(Ed50Utm31Lines(), {{14, "11"}, {15, ""}}))) << mapper->GetLastError();
    EXPECT_EQ(mapper->GetProjectionCode(), 0);
    EXPECT_EQ(mapper->GetProjectedCRSCode(), 0);
    EXPECT_EQ(Count("epsg_coordinatereferencesystem", "coord_ref_sys_kind = 'projected'"), 0);
    EXPECT_EQ(Count("epsg_coordoperation", "coord_op_type = 'conversion'"), 0);
    EXPECT_EQ(Count("epsg_unitofmeasure", "unit_of_meas_name = 'Non-metric'"), 0);
    EXPECT_EQ(Count("epsg_coordoperation", "coord_op_name = 'From ED50 to WGS 84'"), 1);

    // A datum without an ellipsoid has no CRS: no transformation and no projected CRS.
    datum_struct geocentric;
    geocentric.SetName("My geocentric");
    geocentric.SetEllipsoidName("GEOCENTRIC");
    // Shift kind 1 would otherwise give a transformation, but without an ellipsoid the entry has
    // no CRS to transform.
    geocentric.shift_kind = 1;
    projection_struct utm;
    utm.SetName("UTM 31N");
    utm.grid_unit_factor = 1.0;
    utm.zone = 31;
    const int operations = Count("epsg_coordoperation");
    UkooaToEPSGMapper m(db.get());
    ASSERT_TRUE(m.Map({datum_struct(), geocentric}, utm, false)) << m.GetLastError();
    // Index 1 is 0 because the geocentric entry has no CRS, while WGS 84 still gets 4326.
    EXPECT_EQ(m.GetCRSCodes(), (std::vector<int>{0, 0, 4326}));
    EXPECT_TRUE(m.GetTransformationCodes().empty());
    EXPECT_EQ(m.GetProjectedCRSCode(), 0);
    EXPECT_EQ(Count("epsg_coordoperation"), operations + 1); // the conversion alone
}
