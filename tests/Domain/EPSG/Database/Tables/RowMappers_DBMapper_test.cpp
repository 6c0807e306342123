// Tests of the row mappers: every table's full entity survives a write and a read back, the
// generic write path reports failures by result, and the columns that differ by data model are
// read from the right place.
#include <gtest/gtest.h>

#include <charconv>
#include <functional>

#include "Domain/EPSG/Database/DBTestSupport.h"
#include "Domain/EPSG/Database/Tables/Area_DBMapper.h"
#include "Domain/EPSG/Database/Tables/CoordAxisName_DBMapper.h"
#include "Domain/EPSG/Database/Tables/CoordAxis_DBMapper.h"
#include "Domain/EPSG/Database/Tables/CoordOpMethod_DBMapper.h"
#include "Domain/EPSG/Database/Tables/CoordOpParmVal_DBMapper.h"
#include "Domain/EPSG/Database/Tables/CoordOpParm_DBMapper.h"
#include "Domain/EPSG/Database/Tables/CoordOp_DBMapper.h"
#include "Domain/EPSG/Database/Tables/CoordRefSys_DBMapper.h"
#include "Domain/EPSG/Database/Tables/CoordSys_DBMapper.h"
#include "Domain/EPSG/Database/Tables/DatumEnsembleMember_DBMapper.h"
#include "Domain/EPSG/Database/Tables/Datum_DBMapper.h"
#include "Domain/EPSG/Database/Tables/Ellipsoid_DBMapper.h"
#include "Domain/EPSG/Database/Tables/Extent_DBMapper.h"
#include "Domain/EPSG/Database/Tables/PrimeMeridian_DBMapper.h"
#include "Domain/EPSG/Database/Schema.h"
#include "Domain/EPSG/Database/Tables/Scope_DBMapper.h"
#include "Domain/EPSG/Database/Tables/UOM_DBMapper.h"
#include "Domain/EPSG/Database/Tables/Usage_DBMapper.h"

using namespace Domain::EPSG;
using Fields = std::vector<std::string>;

namespace {

// Writes the shortest text that std::to_chars guarantees reads back to the same double, so
// comparing field texts compares exact values; for example 0.125 gives "0.125" and 6378137.0 + 1
// gives "6378138".
std::string Num(double value)
{
    // The shortest round-trip form of any double fits well inside 64 characters, so the end
    // pointer is never the error case here.
    char buffer[64];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}
// Integers and flags also become text, so one Fields list can hold every column of an entity and
// be compared in a single EXPECT_EQ.
std::string Num(int value) { return std::to_string(value); }
std::string Num(bool value) { return value ? "true" : "false"; }

DateTime Day(int year, int month, int day)
{
    // The date starts at 0 and the result of TryEncodeDate is not checked, so a date the encoder
    // rejects gives whatever it left in the variable.
    DateTime date = 0;
    TryEncodeDate(year, month, day, date);
    return date;
}

// Distinct, non-default metadata; `seed` makes a second set for the update.
void FillMeta(Entity &e, int seed)
{
    // The single quotes put text that needs escaping as an SQL literal through the write and read
    // path.
    e.metadata.remarks = "remarks " + Num(seed) + " with 'quotes'";
    e.metadata.informationSource = "source " + Num(seed);
    e.metadata.dataSource = "USER" + Num(seed);
    // Seed 1 gives the date 2001-03-04 and seed 2 gives 2002-04-05, so both seeds stay valid
    // calendar dates.
    e.metadata.revisionDate = Day(2000 + seed, 2 + seed, 3 + seed);
    e.metadata.changeId = "2021." + Num(seed);
    // Seed 1 marks the entity deprecated and seed 2 does not, so the update always flips the flag.
    e.metadata.deprecated = seed % 2 == 1;
}
// Both sides of each comparison go through this function, so only the field set matters, not the
// table's column order. With withRemarks false the remarks are left out, and the CoordOpParm test
// uses that.
Fields Meta(const Entity &e, bool withRemarks = true)
{
    Fields f;
    if (withRemarks)
        f.push_back(e.metadata.remarks);
    f.push_back(e.metadata.informationSource);
    f.push_back(e.metadata.dataSource);
    f.push_back(Num(e.metadata.revisionDate));
    f.push_back(e.metadata.changeId);
    f.push_back(Num(e.metadata.deprecated));
    return f;
}
// The first list is taken by value so a braced temporary can be extended in place and returned.
Fields Join(Fields a, const Fields &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Each test gets its own in-memory database, because ":memory:" lives only as long as this
// connection, so no rows carry over from one test to the next.
class Mappers : public ::testing::Test {
protected:
    // Runs before every test body, so every epsg_ table used below exists and starts empty.
    void SetUp() override { sql.ExecuteScript(GetSchemaScript()); }

    // Writes the entity filled with seed 1, reads it back and compares every field; then, when
    // the table has an update, refills it with seed 2 (same key), updates and compares again.
    template <class T, class M>
    void RoundTrip(const std::string &select, const std::function<void(T &, int)> &fill,
                   const std::function<Fields(const T &)> &fields, bool hasUpdate = true)
    {
        // Every round trip uses the fixture's data model 2. The older models are read only in
        // ColumnsThatDependOnTheDataModel.
        M mapper(&sql, EPSG_DB_DataModel);
        T written;
        fill(written, 1);
        // ASSERT stops the helper here, so a refused insert is not followed by reading an empty
        // table.
        ASSERT_TRUE(mapper.Insert(written));
        T read;
        ReadBack(mapper, select, read);
        EXPECT_EQ(fields(read), fields(written));

        T changed;
        fill(changed, 2);
        // Without this guard an update that wrote nothing would still pass, because re-reading the
        // untouched row would still match.
        EXPECT_NE(fields(changed), fields(written)) << "the second fill changes nothing";
        // Update must report exactly hasUpdate. A mapper with no update statement returns false,
        // and then the stored row keeps its seed-1 values.
        ASSERT_EQ(mapper.Update(changed), hasUpdate);
        if (!hasUpdate)
            return;
        T reread;
        ReadBack(mapper, select, reread);
        EXPECT_EQ(fields(reread), fields(changed));
    }

    // ReadRow is called without calling Next first, so the result comes back from ExecuteQuery
    // positioned on its first row. Next must then report no second row.
    template <class T> void ReadBack(DBMapper &mapper, const std::string &select, T &entity)
    {
        auto result = sql.ExecuteQuery(select);
        // A failed ASSERT in this void helper returns only from ReadBack. The caller goes on to
        // its own EXPECT, which then reports the mismatch.
        ASSERT_NE(result, nullptr) << select;
        mapper.ReadRow(*result, entity);
        EXPECT_FALSE(result->Next()) << "one row expected: " << select;
    }

    // Model 2 is the layout with the most columns (20 for a datum, as
    // ColumnsThatDependOnTheDataModel shows), so the round trips cover every field.
    static constexpr int EPSG_DB_DataModel = 2;
    DB::SQLite sql{":memory:", DB::SQLite::ReadWrite};
};

} // namespace

TEST_F(Mappers, CoordAxisRoundTrip)
{
    // The coordinate axis has no metadata, so its field list is only its seven own fields.
    RoundTrip<CoordAxis, CoordAxis_DBMapper>(
        "select * from epsg_coordinateaxis",
        [](CoordAxis &e, int s) {
            // The code stays the same for both seeds, so the update addresses the inserted row
            // while every other column changes.
            e.code = 33001;
            e.coordSysCode = 4400 + s;
            e.axisNameCode = 9906 + s;
            e.orientation = "east" + Num(s);
            e.abbreviation = "E" + Num(s);
            e.uomCode = 9001 + s;
            e.order = s;
        },
        [](const CoordAxis &e) {
            return Fields{Num(e.code), Num(e.coordSysCode), Num(e.axisNameCode), e.orientation,
                          e.abbreviation, Num(e.uomCode), Num(e.order)};
        });
}

TEST_F(Mappers, CoordAxisNameRoundTrip)
{
    RoundTrip<CoordAxisName, CoordAxisName_DBMapper>(
        "select * from epsg_coordinateaxisname",
        [](CoordAxisName &e, int s) {
            e.code = 34001;
            e.name = "Easting " + Num(s);
            e.description = "East " + Num(s);
            FillMeta(e, s);
        },
        [](const CoordAxisName &e) {
            return Join({Num(e.code), e.name, e.description}, Meta(e));
        });
}

TEST_F(Mappers, CoordOpRoundTrip)
{
    RoundTrip<CoordOp, CoordOp_DBMapper>(
        "select * from epsg_coordoperation",
        [](CoordOp &e, int s) {
            e.code = 35001;
            e.name = "op " + Num(s);
            e.type = s; // transformation, then concatenated operation
            e.sourceCRSCode = 4277 + s;
            e.targetCRSCode = 4326 + s;
            e.version = "OSGB-Gbr " + Num(s);
            e.variant = 10 + s;
            e.areaOfUseCode = 1264 + s;
            e.scopeText = "scope " + Num(s);
            // 0.125 and 0.25 are exact in binary, so the accuracy compares exactly after the text
            // conversion.
            e.accuracy = 0.125 * s;
            e.methodCode = 9606 + s;
            e.sourceDiffUOMCode = 9001 + s;
            e.targetDiffUOMCode = 9101 + s;
            // The flag is false for seed 1 and true for seed 2, so the update changes it.
            e.showOperation = s == 2;
            FillMeta(e, s);
        },
        [](const CoordOp &e) {
            return Join({Num(e.code), e.name, Num(e.type), Num(e.sourceCRSCode),
                         Num(e.targetCRSCode), e.version, Num(e.variant), Num(e.areaOfUseCode),
                         e.scopeText, Num(e.accuracy), Num(e.methodCode),
                         Num(e.sourceDiffUOMCode), Num(e.targetDiffUOMCode),
                         Num(e.showOperation)},
                        Meta(e));
        });
}

TEST_F(Mappers, CoordOpMethodRoundTrip)
{
    RoundTrip<CoordOpMethod, CoordOpMethod_DBMapper>(
        "select * from epsg_coordoperationmethod",
        [](CoordOpMethod &e, int s) {
            e.code = 36001;
            e.name = "method " + Num(s);
            e.reversible = s == 1;
            e.formula = "x = " + Num(s);
            e.example = "example " + Num(s);
            FillMeta(e, s);
        },
        [](const CoordOpMethod &e) {
            return Join({Num(e.code), e.name, Num(e.reversible), e.formula, e.example},
                        Meta(e));
        });
}

TEST_F(Mappers, CoordOpParmRoundTrip)
{
    RoundTrip<CoordOpParm, CoordOpParm_DBMapper>(
        "select * from epsg_coordoperationparam",
        [](CoordOpParm &e, int s) {
            e.code = 37001;
            e.name = "parameter " + Num(s);
            e.description = "description " + Num(s);
            FillMeta(e, s);
        },
        [](const CoordOpParm &e) {
            // Meta(e, false) leaves the parameter's remarks out of the comparison.
            return Join({Num(e.code), e.name, e.description}, Meta(e, false));
        });
}

TEST_F(Mappers, CoordOpParmValInsertsAndReadsThroughTheUsageJoin)
{
    // The join in the query below finds this usage row for method 9807 and parameter 8805. Its
    // 'Yes' is what the read returns as signReversal = true.
    sql.ExecuteScript("insert into epsg_coordoperationparamusage values (9807, 8805, 3, 'Yes');");
    // The data-access object's own query: value columns, then the usage's sign reversal.
    const std::string select =
        "select v.parameter_code, v.coord_op_code, v.coord_op_method_code, v.parameter_value, "
        "v.param_value_file_ref, v.uom_code, u.param_sign_reversal "
        "from epsg_coordoperationparamvalue v left join epsg_coordoperationparamusage u on "
        "u.coord_op_method_code = v.coord_op_method_code and u.parameter_code = "
        "v.parameter_code";
    // The last argument is false because this mapper's Update must report false. The checks after
    // the update therefore only confirm the row was not rewritten.
    RoundTrip<CoordOpParmVal, CoordOpParmVal_DBMapper>(
        select,
        [](CoordOpParmVal &e, int s) {
            e.parameterCode = 8805;
            e.operationCode = 35001;
            e.methodCode = 9807;
            // Seed 1 gives 1.9996012717 and seed 2 gives 2.9996012717. Num writes the shortest
            // round-trip text, so the comparison is exact.
            e.value = 0.9996012717 + s;
            e.fileName = "grid" + Num(s) + ".gsb";
            e.uomCode = 9201 + s;
            e.signReversal = true; // not a column of the value; comes from the usage row
        },
        [](const CoordOpParmVal &e) {
            return Fields{Num(e.parameterCode), Num(e.operationCode), Num(e.methodCode),
                          Num(e.value),         e.fileName,           Num(e.uomCode),
                          Num(e.signReversal)};
        },
        false);
    // The table's own column order starts with the operation code.
    EXPECT_EQ(DBTest::QueryTexts(sql, "select coord_op_code, coord_op_method_code, "
                                      "parameter_code from epsg_coordoperationparamvalue"),
              Fields{"35001|9807|8805"});
}

TEST_F(Mappers, CoordRefSysRoundTrip)
{
    RoundTrip<CoordRefSys, CoordRefSys_DBMapper>(
        "select * from epsg_coordinatereferencesystem",
        [](CoordRefSys &e, int s) {
            e.code = 40001;
            e.name = "crs " + Num(s);
            e.areaOfUseCode = 1264 + s;
            e.kind = 5 + s; // image, then projected
            e.coordSysCode = 4400 + s;
            e.datumCode = 6277 + s;
            e.baseCRSCode = 4277 + s;
            e.projectionCode = 19916 + s;
            e.horizontalCRSCode = 27700 + s;
            e.verticalCRSCode = 5701 + s;
            e.scopeText = "scope " + Num(s);
            // true for seed 1 and false for seed 2, so the update flips the flag.
            e.showCRS = s == 1;
            FillMeta(e, s);
        },
        [](const CoordRefSys &e) {
            return Join({Num(e.code), e.name, Num(e.areaOfUseCode), Num(e.kind),
                         Num(e.coordSysCode), Num(e.datumCode), Num(e.baseCRSCode),
                         Num(e.projectionCode), Num(e.horizontalCRSCode),
                         Num(e.verticalCRSCode), e.scopeText, Num(e.showCRS)},
                        Meta(e));
        });
}

TEST_F(Mappers, CoordSysRoundTrip)
{
    RoundTrip<CoordSys, CoordSys_DBMapper>(
        "select * from epsg_coordinatesystem",
        [](CoordSys &e, int s) {
            e.code = 41001;
            e.name = "cs " + Num(s);
            e.type = s;
            e.dimension = 1 + s;
            FillMeta(e, s);
        },
        [](const CoordSys &e) {
            return Join({Num(e.code), e.name, Num(e.type), Num(e.dimension)}, Meta(e));
        });
}

TEST_F(Mappers, DatumRoundTripKeepsAllTwentyColumns)
{
    // Fourteen datum fields plus six metadata fields (remarks included) make the twenty columns of
    // model 2.
    RoundTrip<Datum, Datum_DBMapper>(
        "select * from epsg_datum",
        [](Datum &e, int s) {
            e.code = 42001;
            e.name = "datum " + Num(s);
            e.type = 2 + s; // ensemble, then dynamic geodetic
            e.originDescription = "origin " + Num(s);
            e.realizationEpoch = "198" + Num(s);
            e.ellipsoidCode = 7030 + s;
            e.primeMeridianCode = 8901 + s;
            e.areaOfUseCode = 1262 + s;
            e.scopeText = "scope " + Num(s);
            e.conventionalRSCode = 1027 + s;
            // The publication date is written and read back as plain text: "2016-01-01", then
            // "2016-02-01".
            e.publicationDate = "2016-0" + Num(s) + "-01";
            e.frameReferenceEpoch = 2010.5 + s;
            e.realizationMethodCode = 1028 + s;
            e.anchorEpoch = 1989.25 + s;
            FillMeta(e, s);
        },
        [](const Datum &e) {
            return Join({Num(e.code), e.name, Num(e.type), e.originDescription,
                         e.realizationEpoch, Num(e.ellipsoidCode), Num(e.primeMeridianCode),
                         Num(e.areaOfUseCode), e.scopeText, Num(e.conventionalRSCode),
                         e.publicationDate, Num(e.frameReferenceEpoch),
                         Num(e.realizationMethodCode), Num(e.anchorEpoch)},
                        Meta(e));
        });
}

TEST_F(Mappers, DatumEnsembleMemberRoundTripIsKeyedByEnsembleAndMember)
{
    RoundTrip<DatumEnsembleMember, DatumEnsembleMember_DBMapper>(
        "select * from epsg_datumensemblemember",
        [](DatumEnsembleMember &e, int s) {
            e.ensembleCode = 6326; // the key (ensemble, member) stays
            e.datumCode = 1166;
            e.sequence = s;
        },
        [](const DatumEnsembleMember &e) {
            return Fields{Num(e.ensembleCode), Num(e.datumCode), Num(e.sequence)};
        });
    // No key: a second insert of the same member adds a row.
    DatumEnsembleMember_DBMapper mapper(&sql, 2);
    // Only the datum code is set and the ensemble code keeps its default. The insert is still
    // accepted because the table has no uniqueness rule on the pair.
    DatumEnsembleMember member;
    member.datumCode = 1166;
    EXPECT_TRUE(mapper.Insert(member));
    // One row comes from the round trip (its sequence changed to 2 by the update) and one from the
    // insert above.
    EXPECT_EQ(sql.ExecuteScalar("select count(*) from epsg_datumensemblemember"), 2);
}

TEST_F(Mappers, EllipsoidRoundTrip)
{
    RoundTrip<Ellipsoid, Ellipsoid_DBMapper>(
        "select * from epsg_ellipsoid",
        [](Ellipsoid &e, int s) {
            e.code = 43001;
            e.name = "ellipsoid " + Num(s);
            // Each value gains the seed, so every numeric column differs between the two fills.
            e.semiMajorAxis = 6378137.0 + s;
            e.uomCode = 9001 + s;
            e.inverseFlattening = 298.257223563 + s;
            e.semiMinorAxis = 6356752.314245179 + s;
            e.shape = s == 1;
            FillMeta(e, s);
        },
        [](const Ellipsoid &e) {
            return Join({Num(e.code), e.name, Num(e.semiMajorAxis), Num(e.uomCode),
                         Num(e.inverseFlattening), Num(e.semiMinorAxis), Num(e.shape)},
                        Meta(e));
        });
}

TEST_F(Mappers, ExtentRoundTrip)
{
    RoundTrip<Extent, Extent_DBMapper>(
        "select * from epsg_extent",
        [](Extent &e, int s) {
            e.code = 47001;
            e.name = "extent " + Num(s);
            e.description = "description " + Num(s);
            e.southBoundLat = 49.75 + s;
            e.westBoundLon = -8.5 + s;
            e.northBoundLat = 60.25 + s;
            e.eastBoundLon = 1.75 + s;
            e.polygonFileRef = "poly" + Num(s);
            e.isoA2Code = "G" + Num(s);
            e.isoA3Code = "GB" + Num(s);
            // The ISO numeric code is held as text, "826" for seed 1 and "827" for seed 2.
            e.isoNCode = Num(825 + s);
            // Seed 1 gives -100.5 and 2000.25, and seed 2 gives -201 and 4000.5. All are exact in
            // binary, so the text comparison is exact.
            e.verticalMin = -100.5 * s;
            e.verticalMax = 2000.25 * s;
            e.verticalCRSCode = 5701 + s;
            e.temporalBegin = "2000-0" + Num(s);
            e.temporalEnd = "2030-0" + Num(s);
            FillMeta(e, s);
        },
        [](const Extent &e) {
            return Join({Num(e.code), e.name, e.description, Num(e.southBoundLat),
                         Num(e.westBoundLon), Num(e.northBoundLat), Num(e.eastBoundLon),
                         e.polygonFileRef, e.isoA2Code, e.isoA3Code, e.isoNCode,
                         Num(e.verticalMin), Num(e.verticalMax), Num(e.verticalCRSCode),
                         e.temporalBegin, e.temporalEnd},
                        Meta(e));
        });
}

TEST_F(Mappers, PrimeMeridianRoundTrip)
{
    RoundTrip<PrimeMeridian, PrimeMeridian_DBMapper>(
        "select * from epsg_primemeridian",
        [](PrimeMeridian &e, int s) {
            e.code = 44001;
            e.name = "meridian " + Num(s);
            e.greenwichLongitude = 2.5969213 * s;
            e.uomCode = 9105 + s;
            FillMeta(e, s);
        },
        [](const PrimeMeridian &e) {
            return Join({Num(e.code), e.name, Num(e.greenwichLongitude), Num(e.uomCode)},
                        Meta(e));
        });
}

TEST_F(Mappers, ScopeRoundTrip)
{
    RoundTrip<Scope, Scope_DBMapper>(
        "select * from epsg_scope",
        [](Scope &e, int s) {
            e.code = 48001;
            e.scope = "scope " + Num(s);
            FillMeta(e, s);
        },
        [](const Scope &e) { return Join({Num(e.code), e.scope}, Meta(e)); });
}

TEST_F(Mappers, UOMRoundTrip)
{
    RoundTrip<UOM, UOM_DBMapper>(
        "select * from epsg_unitofmeasure",
        [](UOM &e, int s) {
            // UOM is filled and compared through its setters and getters, not public fields. The
            // metadata still comes from the shared Entity.
            e.SetCode(45001);
            e.SetName("unit " + Num(s));
            e.SetType(s);
            e.SetTargetUOMCode(9001 + s);
            e.SetFactorB(0.3048 * s);
            e.SetFactorC(1.0 + s);
            FillMeta(e, s);
        },
        [](const UOM &e) {
            return Join({Num(e.GetCode()), e.GetName(), Num(e.GetType()),
                         Num(e.GetTargetUOMCode()), Num(e.GetFactorB()), Num(e.GetFactorC())},
                        Meta(e));
        });
}

TEST_F(Mappers, UsageRoundTrip)
{
    RoundTrip<Usage, Usage_DBMapper>(
        "select * from epsg_usage",
        [](Usage &e, int s) {
            e.code = 49001;
            e.objectTableName = "epsg_datum" + Num(s);
            // The usage has no metadata. Its five columns are the whole comparison.
            e.objectCode = 42000 + s;
            e.extentCode = 47000 + s;
            e.scopeCode = 48000 + s;
        },
        [](const Usage &e) {
            return Fields{Num(e.code), e.objectTableName, Num(e.objectCode), Num(e.extentCode),
                          Num(e.scopeCode)};
        });
}

TEST_F(Mappers, WritePathReportsFailuresByResult)
{
    Scope_DBMapper mapper(&sql, 2);
    Scope scope;
    scope.code = 48001;
    scope.scope = "first";
    // The first insert of code 48001 must succeed for the refusal below to mean a duplicate key.
    ASSERT_TRUE(mapper.Insert(scope));
    // The key exists: refused, the row stays as it was.
    scope.scope = "second";
    // The second insert reuses 48001 and is refused by result, not by an exception, and the stored
    // scope stays "first".
    EXPECT_FALSE(mapper.Insert(scope));
    EXPECT_EQ(DBTest::QueryTexts(sql, "select scope from epsg_scope"), Fields{"first"});
    // An update of a code without a row runs and changes nothing.
    scope.code = 48999;
    // Updating 48999, which has no row, still returns true, so an update that touches zero rows
    // counts as success. The count stays 1.
    EXPECT_TRUE(mapper.Update(scope));
    EXPECT_EQ(sql.ExecuteScalar("select count(*) from epsg_scope"), 1);

    // Empty statement texts: nothing is prepared, even on a table that does not exist.
    Area_DBMapper areas(&sql, 0);
    Area area;
    area.code = 1;
    // The Area mapper at model 0 has nothing to prepare. Both writes return false, even though
    // there is no area table in this schema.
    EXPECT_FALSE(areas.Insert(area));
    EXPECT_FALSE(areas.Update(area));
    CoordOpParmVal_DBMapper values(&sql, 2);
    // At model 2 the parameter value mapper has no update, which matches the false passed in its
    // round trip.
    EXPECT_FALSE(values.Update(CoordOpParmVal()));

    // A mapper that binds more values than its statement has: false, and the next call is
    // unaffected.
    struct Overbinding : Scope_DBMapper {
        using Scope_DBMapper::Scope_DBMapper;
        // The base binds all of the scope's values, and then one more integer is bound past the
        // statement's parameters. Returning true means the false from Insert comes from the write
        // path itself, not from BindFields.
        bool BindFields(const Entity &entity, DB::SQLiteQuery &query, bool isUpdate) override
        {
            Scope_DBMapper::BindFields(entity, query, isUpdate);
            query.BindInt(1);
            return true;
        }
    } overbinding(&sql, 2);
    scope.code = 48002;
    EXPECT_FALSE(overbinding.Insert(scope));
    // The same scope written by the ordinary mapper then succeeds, so the refused attempt left
    // neither a row nor anything blocking the next statement. The count is 48001 plus 48002.
    EXPECT_TRUE(mapper.Insert(scope));
    EXPECT_EQ(sql.ExecuteScalar("select count(*) from epsg_scope"), 2);
}

TEST_F(Mappers, ValueConversionsOnReadAndWrite)
{
    // NULL codes read as 0 and are written back as 0; a deprecated value of 2 reads true and
    // is written back as 1; an unknown kind reads -1 and is written back empty.
    sql.ExecuteScript("insert into epsg_coordinatereferencesystem values (40001, 'x', NULL, "
                      "'no such kind', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
                      "'USER', '2019-3-7', NULL, 2, 1);");
    CoordRefSys_DBMapper mapper(&sql, 2);
    CoordRefSys crs;
    {
        // The inner block ends the result's lifetime before the update writes to the same table.
        auto result = sql.ExecuteQuery("select * from epsg_coordinatereferencesystem");
        ASSERT_NE(result, nullptr);
        mapper.ReadRow(*result, crs);
    }
    EXPECT_EQ(crs.baseCRSCode, 0);
    EXPECT_EQ(crs.kind, -1);
    EXPECT_TRUE(crs.metadata.deprecated);
    // The stored '2019-3-7' has no leading zeros and is still read as 7 March 2019. The expected
    // texts below show it written back as "2019-03-07".
    EXPECT_EQ(crs.metadata.revisionDate, Day(2019, 3, 7));
    ASSERT_TRUE(mapper.Update(crs));
    // QueryTexts joins one row's columns with '|'. typeof shows the 0 is stored as an integer, not
    // NULL. The unknown kind comes back as an empty text and the deprecated 2 as 1.
    EXPECT_EQ(DBTest::QueryTexts(sql, "select typeof(base_crs_code), base_crs_code, "
                                      "coord_ref_sys_kind, deprecated, revision_date from "
                                      "epsg_coordinatereferencesystem"),
              Fields{"integer|0||1|2019-03-07"});

    // Sign reversal is "Yes" exactly.
    struct Row {
        const char *text; // nullptr: NULL
        bool expected;
    };
    // Only the exact text "Yes" reads as true. A different case, "No", an empty text and NULL all
    // read as false.
    for (const Row &row : {Row{"Yes", true}, Row{"yes", false}, Row{"No", false},
                           Row{"", false}, Row{nullptr, false}}) {
        SCOPED_TRACE(row.text ? row.text : "NULL");
        // The seven literal columns follow the mapper's read order, and the sign reversal comes
        // last. When nothing is bound, SQLite gives NULL for the parameter.
        auto query = sql.GetQuery("select 1, 2, 3, 4.5, 'f', 6, ?");
        if (row.text)
            query->BindText(row.text);
        auto result = sql.ExecuteQuery(*query);
        ASSERT_NE(result, nullptr);
        CoordOpParmVal value;
        // A temporary mapper reads each row. ReadRow touches only the result, so no statement of
        // its own is prepared.
        CoordOpParmVal_DBMapper(&sql, 2).ReadRow(*result, value);
        EXPECT_EQ(value.signReversal, row.expected);
    }
}

TEST_F(Mappers, ColumnsThatDependOnTheDataModel)
{
    // Version 9 CRS rows: show flag in column 16, deprecated in 17; later the other way.
    sql.ExecuteScript("create table crs (c0, c1, c2, c3, c4, c5, c6, c7, c8, c9, c10, c11, c12, "
                      "c13, c14, c15, c16, c17);"
                      "insert into crs values (1, 'n', 0, 'projected', 0, 0, 0, 0, 0, 0, '', '', "
                      "'', 'EPSG', '2019-03-07', '', 1, 0);");
    // The row has 1 in c16 and 0 in c17. Model 0 reads c16 as the show flag (true) and c17 as
    // deprecated (false). Models 1 and 2 swap the two, giving show false and deprecated true.
    for (int model : {0, 1, 2}) {
        SCOPED_TRACE(model);
        // Each model re-runs the query, so every mapper reads the same row from its start.
        auto result = sql.ExecuteQuery("select * from crs");
        CoordRefSys crs;
        CoordRefSys_DBMapper(&sql, model).ReadRow(*result, crs);
        EXPECT_EQ(crs.showCRS, model == 0);
        EXPECT_EQ(crs.metadata.deprecated, model != 0);
    }

    // Datum rows: 15 columns at model 0, 19 at model 1, 20 at model 2.
    const std::string v9 =
        "42001, 'd', 'geodetic', 'o', 'e', 7030, 8901, 1262, 's', 'r', 'i', 'EPSG', "
        "'2019-03-07', 'c', 0";
    struct Case {
        int model;
        std::string values;
        int conventional, method;
        double frame, anchor;
    };
    // Model 0 reads none of the extra columns, so all four extras stay 0. Model 1 adds four after
    // the metadata, leaving the anchor epoch at 0. Model 2 adds the anchor epoch 2010.25 as the
    // twentieth column.
    const Case cases[] = {
        {0, v9, 0, 0, 0.0, 0.0},
        {1, v9 + ", 1027, '2016-01-01', 2016.5, 1028", 1027, 1028, 2016.5, 0.0},
        {2, v9 + ", 1027, '2016-01-01', 2016.5, 1028, 2010.25", 1027, 1028, 2016.5, 2010.25},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.model);
        // A select of literals gives one row with exactly the case's columns, so no table is
        // needed.
        auto result = sql.ExecuteQuery("select " + c.values);
        Datum datum;
        Datum_DBMapper(&sql, c.model).ReadRow(*result, datum);
        EXPECT_EQ(result->GetColumnCount(), c.model == 0 ? 15 : c.model == 1 ? 19 : 20);
        EXPECT_EQ(datum.name, "d");
        // The extra columns follow the metadata, so the data source is found in the same place
        // under all three models.
        EXPECT_EQ(datum.metadata.dataSource, "EPSG");
        EXPECT_EQ(datum.conventionalRSCode, c.conventional);
        EXPECT_EQ(datum.realizationMethodCode, c.method);
        EXPECT_EQ(datum.frameReferenceEpoch, c.frame);
        EXPECT_EQ(datum.anchorEpoch, c.anchor);
        // Model 0 has no publication date column, so the field stays empty.
        EXPECT_EQ(datum.publicationDate, c.model == 0 ? "" : "2016-01-01");
    }
}
