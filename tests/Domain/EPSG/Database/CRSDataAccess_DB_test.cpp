// Loading CRSs with everything below them: coordinate systems and axes, datums with ellipsoid,
// prime meridian and ensemble definition, units, projections, extents and scopes; the cache
// that makes each entity load once, and the guards against reference cycles.
#include <gtest/gtest.h>

#include "Domain/EPSG/Database/RefDbFixture.h"
#include "support/TestSupport.h"
#include "DB/SQLiteException.h"

#include <filesystem>
#include "Domain/EPSG/Database/DBTestSupport.h"
#include "Domain/EPSG/Entities/Area.h"
#include "Domain/EPSG/Database/Tables/CoordAxisName_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordAxis_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordOpMethod_EPSG_DAO.h"
#include "Domain/EPSG/Entities/CoordOpParm.h"
#include "Domain/EPSG/Entities/CoordOpParmVal.h"
#include "Domain/EPSG/Database/Tables/CoordOp_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordSys_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/DatumEnsembleMember_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Datum_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Ellipsoid_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Extent_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/PrimeMeridian_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Scope_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/UOM_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Usage_EPSG_DAO.h"

using namespace Domain::EPSG;

namespace {

class CRSAccess : public ::testing::Test {
protected:
    std::unique_ptr<EPSG_DB> db = RefDb::Open();
};

} // namespace

TEST_F(CRSAccess, ProjectedCRSLoadsItsWholeTreeOnce)
{
    CoordRefSys *crs = db->CoordRefSysDAO->GetByCode(23031);
    ASSERT_NE(crs, nullptr);
    EXPECT_EQ(crs->name, "ED50 / UTM zone 31N");
    EXPECT_TRUE(crs->IsProjected());

    // Coordinate system 4400 with easting and northing in metres.
    ASSERT_NE(crs->coordSys, nullptr);
    EXPECT_EQ(crs->coordSys->code, 4400);
    ASSERT_NE(crs->coordSys->axis1, nullptr);
    ASSERT_NE(crs->coordSys->axis2, nullptr);
    EXPECT_EQ(crs->coordSys->axis3, nullptr);
    EXPECT_EQ(crs->coordSys->axis1->abbreviation, "E");
    ASSERT_NE(crs->coordSys->axis1->axisName, nullptr);
    EXPECT_EQ(crs->coordSys->axis1->axisName->name, "Easting");
    EXPECT_EQ(crs->coordSys->axis2->axisName->name, "Northing");
    ASSERT_NE(crs->coordSys->axis1->uom, nullptr);
    EXPECT_EQ(crs->coordSys->axis1->uom->GetCode(), 9001);

    // Base CRS ED50 with its datum, the International 1924 ellipsoid and Greenwich.
    CoordRefSys *base = crs->baseCRS;
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->code, 4230);
    ASSERT_NE(base->datum, nullptr);
    EXPECT_EQ(base->datum->name, "European Datum 1950");
    ASSERT_NE(base->datum->ellipsoid, nullptr);
    EXPECT_DOUBLE_EQ(base->datum->ellipsoid->semiMajorAxis, 6378388.0);
    EXPECT_DOUBLE_EQ(base->datum->ellipsoid->inverseFlattening, 297.0);
    ASSERT_NE(base->datum->primeMeridian, nullptr);
    EXPECT_EQ(base->datum->primeMeridian->code, 8901);
    ASSERT_NE(base->coordSys, nullptr);
    ASSERT_NE(base->coordSys->axis1, nullptr);
    EXPECT_EQ(base->coordSys->axis1->uom->GetCode(), 9122);

    // The projection with its method, parameters in method order and values with units.
    CoordOp *projection = crs->projection;
    ASSERT_NE(projection, nullptr);
    EXPECT_EQ(projection->code, 16031);
    ASSERT_NE(projection->method, nullptr);
    EXPECT_EQ(projection->method->name, "Transverse Mercator");
    ASSERT_EQ(projection->method->parameters.size(), 5u);
    EXPECT_EQ(projection->method->parameters[0]->code, 8801);
    EXPECT_EQ(projection->method->parameters[4]->code, 8807);
    ASSERT_EQ(projection->parameterValues.size(), 5u);
    const int expectedCodes[] = {8801, 8802, 8805, 8806, 8807};
    const double expectedValues[] = {0.0, 3.0, 0.9996, 500000.0, 0.0};
    const int expectedUnits[] = {9102, 9102, 9201, 9001, 9001};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const CoordOpParmVal *value = projection->parameterValues[i];
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->parameterCode, expectedCodes[i]);
        EXPECT_DOUBLE_EQ(value->value, expectedValues[i]);
        ASSERT_NE(value->uom, nullptr);
        EXPECT_EQ(value->uom->GetCode(), expectedUnits[i]);
    }
    // A conversion has no CRSs of its own.
    EXPECT_EQ(projection->sourceCRS, nullptr);
    EXPECT_EQ(projection->targetCRS, nullptr);

    // Extent and scope from the usages (data model 2: no area of use).
    ASSERT_NE(crs->extent, nullptr);
    EXPECT_EQ(crs->extent->code, 1634);
    ASSERT_NE(crs->scope, nullptr);
    EXPECT_EQ(crs->scope->code, 1142);
    EXPECT_EQ(crs->areaOfUse, nullptr);
    ASSERT_NE(projection->extent, nullptr);
    EXPECT_EQ(projection->extent->code, 1933);

    // Each entity was loaded once: every pointer in the tree is the one its cache holds, and
    // objects shared by several branches are one object.
    EXPECT_EQ(db->CoordRefSysDAO->GetCached(4230), base);
    EXPECT_EQ(db->DatumDAO->GetCached(6230), base->datum);
    EXPECT_EQ(db->EllipsoidDAO->GetCached(7022), base->datum->ellipsoid);
    EXPECT_EQ(db->PrimeMeridianDAO->GetCached(8901), base->datum->primeMeridian);
    EXPECT_EQ(db->CoordSysDAO->GetCached(4400), crs->coordSys);
    EXPECT_EQ(db->CoordOpDAO->GetCached(16031), projection);
    EXPECT_EQ(db->CoordOpMethodDAO->GetCached(9807), projection->method);
    EXPECT_EQ(db->ExtentDAO->GetCached(1634), crs->extent);
    EXPECT_EQ(db->ScopeDAO->GetCached(1142), crs->scope);
    EXPECT_EQ(projection->scope, crs->scope); // scope 1142 shared by the CRS and its projection
    EXPECT_EQ(db->UOMDAO->GetCached(9001), crs->coordSys->axis1->uom);
    EXPECT_EQ(projection->parameterValues[3]->uom, crs->coordSys->axis1->uom);
    EXPECT_EQ(db->UOMDAO->GetCached(9102)->GetTargetUOM(), db->UOMDAO->GetCached(9101));

    // A second lookup is a cache hit: the same objects, nothing read again.
    const std::size_t crsCount = db->CoordRefSysDAO->GetCacheSize();
    const std::size_t unitCount = db->UOMDAO->GetCacheSize();
    EXPECT_EQ(db->CoordRefSysDAO->GetByCode(23031), crs);
    EXPECT_EQ(db->CoordRefSysDAO->GetByCode(4230), base);
    EXPECT_EQ(db->CoordRefSysDAO->GetCacheSize(), crsCount);
    EXPECT_EQ(db->UOMDAO->GetCacheSize(), unitCount);

    // A second projected CRS on the same conversion shares it.
    CoordRefSys *utmWGS84 = db->CoordRefSysDAO->GetByCode(32631);
    ASSERT_NE(utmWGS84, nullptr);
    EXPECT_EQ(utmWGS84->projection, projection);
    EXPECT_EQ(utmWGS84->coordSys, crs->coordSys);
}

TEST_F(CRSAccess, EnsembleTakesItsDefinitionFromTheFirstMember)
{
    CoordRefSys *wgs84 = db->CoordRefSysDAO->GetByCode(4326);
    ASSERT_NE(wgs84, nullptr);
    Datum *ensemble = wgs84->datum;
    ASSERT_NE(ensemble, nullptr);
    EXPECT_EQ(ensemble->code, 6326);
    // The ensemble row has no ellipsoid or meridian; member 1 is the Transit realization 1166.
    EXPECT_EQ(ensemble->ellipsoidCode, 7030);
    ASSERT_NE(ensemble->ellipsoid, nullptr);
    EXPECT_DOUBLE_EQ(ensemble->ellipsoid->inverseFlattening, 298.257223563);
    ASSERT_NE(ensemble->primeMeridian, nullptr);
    EXPECT_DOUBLE_EQ(ensemble->frameReferenceEpoch, 1984.0);
    ASSERT_NE(db->DatumDAO->GetCached(1166), nullptr);
    EXPECT_EQ(db->DatumDAO->GetCached(1166)->ellipsoid, ensemble->ellipsoid);

    std::vector<DatumEnsembleMember *> members =
        db->DatumEnsembleMemberDAO->GetMembersOfEnsemble(6326);
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0]->datumCode, 1166);
    EXPECT_EQ(members[1]->datumCode, 1152);
    EXPECT_TRUE(db->DatumEnsembleMemberDAO->GetMembersOfEnsemble(6230).empty());
}

TEST_F(CRSAccess, UnitsResolveTheirTargetUnit)
{
    UOM *metre = db->UOMDAO->GetByCode(9001);
    ASSERT_NE(metre, nullptr);
    EXPECT_EQ(metre->GetTargetUOM(), metre); // a base unit is its own target, without recursion
    UOM *ppm = db->UOMDAO->GetByCode(9202);
    ASSERT_NE(ppm, nullptr);
    EXPECT_EQ(ppm->GetTargetUOM(), db->UOMDAO->GetCached(9201));
}

TEST_F(CRSAccess, AxesAreFoundByCoordinateSystemAndOrder)
{
    CoordAxis_EPSG_DAO &axes = *db->CoordAxisDAO;
    EXPECT_EQ(axes.GetAxisOfCoordSys(4400, 0), nullptr);
    EXPECT_EQ(axes.GetAxisOfCoordSys(4400, 4), nullptr);
    CoordAxis *northing = axes.GetAxisOfCoordSys(4400, 2);
    ASSERT_NE(northing, nullptr);
    EXPECT_EQ(northing->code, 2);
    EXPECT_EQ(axes.GetAxisOfCoordSys(4400, 2), northing); // from the axis-order cache
    EXPECT_EQ(axes.GetAxisOfCoordSys(4400, 3), nullptr);

    // A two-dimensional system ignores an axis of order 3 in its table.
    RefDb::Exec(*db, "insert into epsg_coordinateaxis values (99, 4400, 9901, 'up', 'H', 9001, 3);");
    CoordSys *cs = db->CoordSysDAO->GetByCode(4400);
    ASSERT_NE(cs, nullptr);
    EXPECT_EQ(cs->axis3, nullptr);

    // Summaries read "abbreviation - name(orientation) - unit"; missing names still list.
    RefDb::Exec(*db, "insert into epsg_coordinateaxis values (98, 4400, 1234, 'up', 'Z', 9001, 4);");
    std::vector<EntitySummary> list;
    axes.GetSummaries(list, FilterFieldByCode("ca.coord_sys_code", 4400));
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].code, 1);
    EXPECT_EQ(list[0].name, "E - Easting(east) - metre");

    // Deleting the axes of a system forgets them in the order cache and in the code cache (the
    // deleted axes once stayed there, found by code after their rows were gone).
    ASSERT_NE(axes.GetByCode(1), nullptr);
    axes.DeleteAxesOfCoordSys(4400);
    EXPECT_EQ(axes.GetAxisOfCoordSys(4400, 2), nullptr);
    EXPECT_EQ(axes.GetCached(1), nullptr);
    EXPECT_EQ(axes.GetByCode(1), nullptr);
    EXPECT_EQ(RefDb::Count(*db, "from epsg_coordinateaxis where coord_sys_code = 4400"), 0);
}

// A delete the database refuses is reported to the caller (it was swallowed) and leaves the
// axes where they were, in the table and in the caches.
TEST_F(CRSAccess, ARefusedDeleteOfAxesIsReportedAndChangesNoCache)
{
    CoordAxis_EPSG_DAO &axes = *db->CoordAxisDAO;
    CoordAxis *first = axes.GetAxisOfCoordSys(4400, 1);
    ASSERT_NE(first, nullptr);
    RefDb::Exec(*db, "create trigger refuse before delete on epsg_coordinateaxis begin "
                     "select raise(abort, 'axes are kept'); end;");
    EXPECT_THROW(axes.DeleteAxesOfCoordSys(4400), DB::SQLiteException);
    EXPECT_EQ(axes.GetAxisOfCoordSys(4400, 1), first);
    EXPECT_EQ(axes.GetCached(first->code), first);
    EXPECT_GT(RefDb::Count(*db, "from epsg_coordinateaxis where coord_sys_code = 4400"), 0);
}

TEST_F(CRSAccess, ReferenceCyclesEndWithAnUnresolvedPointer)
{
    // A CRS based on itself, two CRSs based on each other, and two ensembles whose first
    // members are each other: all load, each cycle ending at the record being resolved.
    RefDb::Exec(*db, R"(
        insert into epsg_coordinatereferencesystem (coord_ref_sys_code, coord_ref_sys_name,
          coord_ref_sys_kind, base_crs_code, data_source, revision_date, deprecated, show_crs)
          values (40001, 'self', 'projected', 40001, 'USER', '2024-01-01', 0, 1),
                 (40002, 'A', 'projected', 40003, 'USER', '2024-01-01', 0, 1),
                 (40003, 'B', 'projected', 40002, 'USER', '2024-01-01', 0, 1);
        insert into epsg_datum (datum_code, datum_name, datum_type, ellipsoid_code,
          area_of_use_code, datum_scope, data_source, revision_date, deprecated)
          values (42001, 'E1', 'ensemble', 7022, 0, '', 'USER', '2024-01-01', 0),
                 (42002, 'E2', 'ensemble', 7001, 0, '', 'USER', '2024-01-01', 0);
        insert into epsg_datumensemblemember values (42001, 42002, 1), (42002, 42001, 1);
    )");
    CoordRefSys *self = db->CoordRefSysDAO->GetByCode(40001);
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->baseCRS, nullptr);

    CoordRefSys *a = db->CoordRefSysDAO->GetByCode(40002);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->baseCRS, nullptr);
    EXPECT_EQ(a->baseCRS->code, 40003);
    EXPECT_EQ(a->baseCRS->baseCRS, nullptr); // would be A again, which was being resolved
    EXPECT_EQ(db->CoordRefSysDAO->GetByCode(40003), a->baseCRS);

    Datum *e1 = db->DatumDAO->GetByCode(42001);
    ASSERT_NE(e1, nullptr);
    // E1 takes E2's definition; E2 found E1 in resolution and kept its own row.
    EXPECT_EQ(e1->ellipsoidCode, 7001);
    EXPECT_EQ(db->DatumDAO->GetCached(42002)->ellipsoidCode, 7001);
}

TEST_F(CRSAccess, ExtentScopeAndUsageComeFromTheSameLowestUsage)
{
    // Three more usages of ED50; the lowest usage code, not the insertion order, wins.
    RefDb::Exec(*db, R"(
        insert into epsg_usage values (5, 'epsg_coordinatereferencesystem', 4230, 2060, 1279);
        insert into epsg_usage values (3, 'epsg_coordinatereferencesystem', 4230, 1933, 1136);
        insert into epsg_usage values (8, 'epsg_coordinatereferencesystem', 4230, 2830, 1183);
        insert into epsg_usage values (2, 'epsg_datum', 4230, 1262, 1245);
    )");
    CoordRefSys *ed50 = db->CoordRefSysDAO->GetByCode(4230);
    ASSERT_NE(ed50, nullptr);
    ASSERT_NE(ed50->extent, nullptr);
    ASSERT_NE(ed50->scope, nullptr);
    EXPECT_EQ(ed50->extent->code, 1933);
    EXPECT_EQ(ed50->scope->code, 1136);

    Usage *usage = db->UsageDAO->GetUsageOfCRS(4230);
    ASSERT_NE(usage, nullptr);
    EXPECT_EQ(usage->code, 3); // the datum usage 2 has the same object code, another table
    EXPECT_EQ(usage->extentCode, ed50->extent->code);
    EXPECT_EQ(usage->scopeCode, ed50->scope->code);
    for (int code : {3, 5, 8, 10002})
        EXPECT_NE(db->UsageDAO->GetCached(code), nullptr) << code;

    // An extent that is cached already is returned as it is.
    Extent *cached = db->ExtentDAO->GetByCode(1634);
    EXPECT_EQ(db->ExtentDAO->GetExtentOfObject("epsg_coordinatereferencesystem", 23031), cached);
}

TEST_F(CRSAccess, ObjectWithoutUsageGetsANewUnsavedUsage)
{
    RefDb::Exec(*db, "insert into epsg_coordinatereferencesystem (coord_ref_sys_code, "
                     "coord_ref_sys_name, coord_ref_sys_kind, data_source, revision_date, "
                     "deprecated, show_crs) values (40010, 'no usage', 'projected', 'USER', "
                     "'2024-01-01', 0, 1);");
    CoordRefSys *crs = db->CoordRefSysDAO->GetByCode(40010);
    ASSERT_NE(crs, nullptr);
    EXPECT_EQ(crs->extent, nullptr);
    EXPECT_EQ(crs->scope, nullptr);

    std::unique_ptr<Usage> fresh(db->UsageDAO->GetUsageOfCRS(40010));
    EXPECT_EQ(fresh->code, 49000); // the fixture's usage codes are all EPSG codes
    EXPECT_EQ(fresh->objectTableName, "epsg_coordinatereferencesystem");
    EXPECT_EQ(fresh->objectCode, 40010);
    std::unique_ptr<Usage> again(db->UsageDAO->GetUsageOfCRS(40010));
    EXPECT_EQ(again->code, 49000);
    EXPECT_EQ(db->UsageDAO->GetCached(49000), nullptr);

    // Saved with an extent and scope, it gives the CRS its extent on the next load.
    Usage *saved = fresh.release();
    saved->extentCode = 1262;
    saved->scopeCode = 1024;
    ASSERT_TRUE(db->UsageDAO->Save(saved));
    db->ResetCaches();
    crs = db->CoordRefSysDAO->GetByCode(40010);
    ASSERT_NE(crs->extent, nullptr);
    EXPECT_EQ(crs->extent->code, 1262);
}

TEST_F(CRSAccess, UserCRSSavedAsNewGetsTheNextCodeAndOneNoticePerCommit)
{
    struct Observer : EPSG_DB_Observer {
        std::vector<int> changes;
        int all = 0;
        void EntityTypeChanged(int type) override { changes.push_back(type); }
        void AllEntitiesChanged() override { ++all; }
        void DatabaseClosed() override {}
    } observer;
    db->AddObserver(&observer);

    auto makeCRS = [](const std::string &name) {
        auto crs = std::make_unique<CoordRefSys>();
        crs->name = name;
        crs->kind = crsProjected;
        crs->coordSysCode = 4400;
        crs->baseCRSCode = 4230;
        crs->projectionCode = 16031;
        return crs;
    };
    CoordRefSys *first = nullptr;
    {
        TransactionGuard transaction(*db);
        first = db->CoordRefSysDAO->SaveNew(makeCRS("Site grid A"));
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(observer.changes.empty()); // held back until the commit
        transaction.Commit();
    }
    EXPECT_EQ(first->code, 40000);
    EXPECT_EQ(observer.changes, std::vector<int>{etCoordRefSys});
    // Saved with caching on, it is resolved at once.
    ASSERT_NE(first->baseCRS, nullptr);
    EXPECT_EQ(first->baseCRS->code, 4230);
    EXPECT_EQ(db->CoordRefSysDAO->GetByCode(40000), first);

    {
        TransactionGuard transaction(*db);
        CoordRefSys *second = db->CoordRefSysDAO->SaveNew(makeCRS("Site grid B"));
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->code, 40001);
        second->name = "Site grid B (revised)";
        EXPECT_TRUE(db->CoordRefSysDAO->Save(second)); // a second write, same transaction
        transaction.Commit();
    }
    EXPECT_EQ(observer.changes, (std::vector<int>{etCoordRefSys, etCoordRefSys}));

    // A rolled back transaction is heard by nobody and leaves no row.
    {
        TransactionGuard transaction(*db);
        ASSERT_NE(db->CoordRefSysDAO->SaveNew(makeCRS("Site grid C")), nullptr);
    }
    EXPECT_EQ(observer.changes.size(), 2u);
    EXPECT_FALSE(db->CoordRefSysDAO->Exists(40002));
    EXPECT_EQ(observer.all, 0);
    db->RemoveObserver(&observer);
}

TEST(CRSAccessVersion9, RecordsOfTheOldLayoutHaveAnAreaOfUse)
{
    TestSupport::TempDir dir;
    const auto file = dir / "epsg.db";
    DBTest::MakeDatabaseFromFixture(file, "user_v9.sql");
    auto db = EPSG_DB::CreateReferenceDB(file.string(), dir.Path().string());
    ASSERT_FALSE(db->IsNotOpen()) << db->GetErrorMessage();
    ASSERT_EQ(db->GetDataModel(), EPSG_DB::DataModelV9);
    CoordRefSys *crs = db->CoordRefSysDAO->GetByCode(40001);
    ASSERT_NE(crs, nullptr);
    ASSERT_NE(crs->areaOfUse, nullptr);
    EXPECT_EQ(crs->areaOfUse->code, 46001);
    EXPECT_EQ(crs->extent, nullptr);
    EXPECT_EQ(crs->scope, nullptr);
    ASSERT_NE(crs->projection, nullptr);
    EXPECT_EQ(crs->projection->areaOfUse, crs->areaOfUse);
    Datum *datum = db->DatumDAO->GetByCode(42001);
    ASSERT_NE(datum, nullptr);
    EXPECT_EQ(datum->areaOfUse, crs->areaOfUse);
    EXPECT_EQ(datum->extent, nullptr);
}

// Seed for the damaged-database fuzz target: the reference fixture as a database file.
TEST(FuzzSeeds, ReferenceDatabaseFile)
{
    const std::filesystem::path folder = TestSupport::FuzzSeedFolder("EPSG_DB_fuzzer");
    if (folder.empty())
        GTEST_SKIP() << "ZELQ_FUZZ_SEED_DIR is not set";
    const std::filesystem::path file = folder / "refdb.db";
    std::filesystem::remove(file);
    auto db = RefDb::Open();
    RefDb::Exec(*db, "VACUUM INTO '" + file.string() + "'");
    EXPECT_TRUE(std::filesystem::exists(file));
}
