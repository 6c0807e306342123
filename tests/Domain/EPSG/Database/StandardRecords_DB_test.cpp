// The standard WGS 84 records of a user database and the entity factory of the parameter-file
// mapper.
#include <gtest/gtest.h>

#include "Domain/EPSG/Database/RefDbFixture.h"
#include "Domain/EPSG/Database/Tables/CoordAxis_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordSys_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/DatumEnsembleMember_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Datum_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Ellipsoid_EPSG_DAO.h"
#include "Domain/EPSG/Database/Epsg_db_utils.h"
#include "Domain/EPSG/Database/Epsg_entityfactory.h"
#include "Domain/EPSG/Database/RecordUsage.h"
#include "Domain/EPSG/Database/Tables/PrimeMeridian_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/UOM_EPSG_DAO.h"

using namespace Domain::EPSG;

namespace {

std::string Row(EPSG_DB &db, const std::string &sql)
{
    auto result = db.GetSQLite()->ExecuteQuery(sql);
    if (!result)
        return "(none)";
    std::string text;
    for (int i = 0; i < result->GetColumnCount(); ++i)
        text += (i ? "|" : "") + result->GetString(i);
    return text;
}

} // namespace

TEST(StandardRecords, WGS84IsCreatedOnceWithTheTransitRealizationFirst)
{
    auto db = RefDb::OpenEmpty();
    CoordRefSys *crs = nullptr;
    {
        TransactionGuard transaction(*db);
        crs = EnsureWGS84CRS(db.get(), false);
        transaction.Commit();
    }
    ASSERT_NE(crs, nullptr);
    EXPECT_EQ(crs->code, 4326);
    EXPECT_EQ(Row(*db, "select coord_ref_sys_name, coord_ref_sys_kind, coord_sys_code, "
                       "datum_code, remarks from epsg_coordinatereferencesystem"),
              "WGS 84|geographic 2D|6422|6326|Generated");
    EXPECT_EQ(Row(*db, "select prime_meridian_name, greenwich_longitude, uom_code, remarks from "
                       "epsg_primemeridian where prime_meridian_code = 8901"),
              "Greenwich|0.0|9102|");
    EXPECT_EQ(Row(*db, "select ellipsoid_name, semi_major_axis, uom_code, inv_flattening, "
                       "remarks from epsg_ellipsoid"),
              "WGS 84|6378137.0|9001|298.257223563|Generated");
    // The Transit realization is datum 1166 (epoch 1984.0), member 1 of ensemble 6326; 1152
    // is G730 and is not made here.
    EXPECT_EQ(Row(*db, "select datum_name, datum_type, ellipsoid_code, prime_meridian_code, "
                       "frame_reference_epoch, conventional_rs_code from epsg_datum where "
                       "datum_code = 1166"),
              "World Geodetic System 1984 (Transit)|dynamic geodetic|7030|8901|1984.0|1024");
    EXPECT_EQ(RefDb::Count(*db, "from epsg_datum where datum_code = 1152"), 0);
    EXPECT_EQ(Row(*db, "select * from epsg_datumensemblemember"), "6326|1166|1");
    EXPECT_EQ(Row(*db, "select datum_name, datum_type from epsg_datum where datum_code = 6326"),
              "World Geodetic System 1984 ensemble|ensemble");
    // Loaded, the ensemble has its first member's definition.
    ASSERT_NE(crs->datum, nullptr);
    ASSERT_NE(crs->datum->ellipsoid, nullptr);
    EXPECT_EQ(crs->datum->ellipsoid->code, 7030);
    EXPECT_DOUBLE_EQ(crs->datum->frameReferenceEpoch, 1984.0);

    // The three-dimensional call adds the 3D CRS and nothing else.
    CoordRefSys *crs3D = EnsureWGS84CRS(db.get(), true);
    ASSERT_NE(crs3D, nullptr);
    EXPECT_EQ(crs3D->code, 4979);
    EXPECT_EQ(crs3D->kind, crsGeographic3D);
    EXPECT_EQ(crs3D->coordSysCode, 6423);
    EXPECT_EQ(RefDb::Count(*db, "from epsg_datum"), 2);
    EXPECT_EQ(RefDb::Count(*db, "from epsg_datumensemblemember"), 1);
    EXPECT_EQ(RefDb::Count(*db, "from epsg_coordinatereferencesystem"), 2);
    EXPECT_EQ(EnsureWGS84CRS(db.get(), false), crs);
}

TEST(StandardRecords, ExistingRecordsAreLeftAsTheyAre)
{
    auto db = RefDb::OpenEmpty();
    RefDb::Exec(*db, R"(
        insert into epsg_primemeridian values (8901, 'Greenwich (mine)', 0.0, 9102, 'kept',
          '', 'USER', '2020-01-01', '', 0);
        insert into epsg_coordinatereferencesystem (coord_ref_sys_code, coord_ref_sys_name,
          coord_ref_sys_kind, coord_sys_code, data_source, revision_date, deprecated, show_crs)
          values (4326, 'WGS 84 (mine)', 'geographic 2D', 6422, 'USER', '2020-01-01', 0, 1);
    )");
    CoordRefSys *crs = EnsureWGS84CRS(db.get(), false);
    ASSERT_NE(crs, nullptr);
    EXPECT_EQ(crs->name, "WGS 84 (mine)");
    EXPECT_EQ(Row(*db, "select prime_meridian_name, remarks from epsg_primemeridian"),
              "Greenwich (mine)|kept");
    EXPECT_EQ(RefDb::Count(*db, "from epsg_ellipsoid where ellipsoid_code = 7030"), 1);
}

// With caching off what a save hands back is the caller's; the standard records and the usage
// of a record are saved for their rows alone, so the data-access objects keep them, found or
// saved, and the caller has nothing to free (the sanitized run sees any that is lost).
TEST(StandardRecords, WithCachingOffWhatIsSavedOrFoundBelongsToTheDatabase)
{
    auto db = RefDb::OpenEmpty();
    db->DisableCaching();
    CoordRefSys *saved = EnsureWGS84CRS(db.get(), false);
    ASSERT_NE(saved, nullptr);
    EXPECT_TRUE(db->CoordRefSysDAO->Owns(saved));
    CoordRefSys *found = EnsureWGS84CRS(db.get(), false);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->code, 4326);
    EXPECT_TRUE(db->CoordRefSysDAO->Owns(found));

    RefDb::Exec(*db, "insert into epsg_extent (extent_code, extent_name, extent_description, "
                     "deprecated) values (1262, 'World', 'World.', 0);");
    UsageFields fields;
    fields.extentCode = 1262;
    fields.scopeText = std::string("Navigation.");
    ASSERT_TRUE(SaveFirstUsage(*db, "epsg_coordinatereferencesystem", 4326, fields, nullptr,
                               nullptr));
    EXPECT_EQ(Row(*db, "select u.extent_code, s.scope from epsg_usage u join epsg_scope s on "
                       "s.scope_code = u.scope_code where u.object_code = 4326"),
              "1262|Navigation.");
    db->EnableCaching();
}

// A record the standard records need that cannot be saved gives null, and nothing is built on it.
TEST(StandardRecords, ARefusedRecordGivesNull)
{
    auto db = RefDb::OpenEmpty();
    RefDb::Exec(*db, "create trigger no_datums before insert on epsg_datum begin select "
                     "raise(abort, 'no datums'); end;");
    EXPECT_EQ(EnsureWGS84CRS(db.get(), false), nullptr);
    EXPECT_EQ(RefDb::Count(*db, "from epsg_coordinatereferencesystem"), 0);
}

TEST(EntityFactory, MakesAndStoresUserRecords)
{
    auto db = RefDb::Open();
    EPSG_EntityFactory factory(db.get());

    // A unit of a non-metric length, saved under the next user unit code.
    UOM *unit = factory.MakeUOM(0, "Non-metric", utLength, 9001, 0.3048, 1.0, EntityMetaData());
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->GetCode(), 45000);
    EXPECT_EQ(db->UOMDAO->GetCached(45000), unit);
    EXPECT_EQ(unit->GetTargetUOM(), db->UOMDAO->GetByCode(9001));
    EXPECT_EQ(Row(*db, "select unit_of_meas_type, factor_b, data_source from epsg_unitofmeasure "
                       "where uom_code = 45000"),
              "length|0.3048|USER");
    // An existing code is rewritten, not added.
    EntityMetaData metadata;
    metadata.remarks = "site unit";
    ASSERT_NE(factory.MakeUOM(45000, "Non-metric", utLength, 9001, 0.3, 1.0, metadata), nullptr);
    EXPECT_EQ(Row(*db, "select count(*), max(factor_b), max(remarks) from epsg_unitofmeasure "
                       "where uom_code = 45000"),
              "1|0.3|site unit");

    // A coordinate system after the highest user code, then its axes.
    RefDb::Exec(*db, "insert into epsg_coordinatesystem values (41005, 'older', 'Cartesian', 2, "
                     "NULL, NULL, 'USER', '2020-01-01', '', 0);");
    CoordSys *cs = factory.MakeCoordSys(
        0, "Cartesian 2D CS. Axes: easting, northing (E,N). Orientations: east, north. UoM: "
           "non-metric",
        0, 2, EntityMetaData());
    ASSERT_NE(cs, nullptr);
    EXPECT_EQ(cs->code, 41006);
    EXPECT_EQ(Row(*db, "select coord_sys_type, dimension from epsg_coordinatesystem where "
                       "coord_sys_code = 41006"),
              "cartesian|2");

    CoordAxis *east = factory.MakeCoordAxis(0, cs->code, 9906, "east", "E", 45000, 1);
    CoordAxis *north = factory.MakeCoordAxis(0, cs->code, 9907, "north", "N", 9122, 2);
    ASSERT_NE(east, nullptr);
    ASSERT_NE(north, nullptr);
    EXPECT_EQ(east->code, 33000);
    EXPECT_EQ(north->code, 33001);
    EXPECT_EQ(east->uomCode, 45000);
    EXPECT_EQ(north->uomCode, 9102); // degree for "supplier to define representation"
    EXPECT_EQ(db->CoordAxisDAO->GetAxisOfCoordSys(cs->code, 2), north);

    // A record that cannot be stored gives null: the axis key is taken.
    EXPECT_EQ(factory.MakeCoordAxis(0, cs->code, 9906, "east", "E", 9001, 3), nullptr);
}
