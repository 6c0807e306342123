// A *.geo file through the CRS manager into a user database file, then checked, walked, copied
// and deleted against the reference built from proj-data.
#include "Domain/EPSG/Management/CRSManager.h"

#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordOp_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Ellipsoid_EPSG_DAO.h"
#include "Domain/EPSG/Entities/CoordOp.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Entities/Ellipsoid.h"
#include "Domain/EPSG/Identification/CRSTables.h"
#include "Domain/EPSG/Management/EPSG_IntegrityChecker.h"
#include "Domain/EPSG/Management/TreeWalkers.h"
#include "Domain/GeoFiles/GeoFileTestSupport.h"
#include "ManagementFixture.h"
#include "Utils/Stringutils.h"
#include "support/HeldDatabaseFile.h"

#include <filesystem>

#include <gtest/gtest.h>

namespace {

using namespace Domain::EPSG;
using namespace ManagementTest;

// A fixture over RealDatabases that adds one helper for writing *.geo files into the fixture's
// folder; every test here works against the User(), Ref()/Reference() and Working() databases the
// base provides.
class GeoFileImportTest : public RealDatabases {
protected:
    // Joins the lines and writes them under the given name in m_folder, returning the full path.
    // The loops below pass one name per test ("shift.geo", "known.geo", "case.geo"), so every case
    // in a loop writes to the same path.
    std::string WriteGeoFile(const std::vector<std::string> &lines, const char *name = "ed50.geo")
    {
        const std::string path = (m_folder->Path() / name).string();
        GeoFileTest::WriteFile(path, GeoFileTest::JoinLines(lines));
        return path;
    }
};

// Another copy of the program writes to the user database while the file is imported: the
// import waits for that write and goes through; held past the wait, the import names the file
// as in use and writes nothing.
TEST_F(GeoFileImportTest, AnImportWaitsForAnotherCopysWriteAndNamesAFileHeldLonger)
{
    const std::string path = WriteGeoFile(GeoFileTest::Ed50Utm31Lines());
    // The other copy's write only changes the remarks of an existing row, so the CRS row counts
    // checked below are not affected by it.
    const std::string theirs =
        "update epsg_coordinatereferencesystem set remarks = 'theirs' where coord_ref_sys_code = "
        "4326;";
    // One manager serves both imports, so GetLastError after the second import reads that import's
    // message.
    CRSManager manager;
    {
        // The other copy holds the user file with its write pending for 1500 ms. IsHolding must be
        // true before the import starts; otherwise the import would never meet the held file.
        TestSupport::HeldDatabaseFile other(User().GetPath(), theirs,
                                            std::chrono::milliseconds(1500));
        ASSERT_TRUE(other.IsHolding()) << other.Failure();
        // Success here, while the file is held, shows the import waited for the other write
        // instead of failing at once.
        EXPECT_TRUE(manager.ImportGeoFile(&User(), path, "ED50", "UTM 31N", "From ED50 to WGS 84",
                                          "International 1924"))
            << manager.GetLastError();
        // Finish reports whether the other copy's own write went through, so both writers
        // completed.
        EXPECT_TRUE(other.Finish()) << other.Failure();
    }
    // The projected CRS from the file is in the user database exactly once.
    EXPECT_EQ(Count(User(), "epsg_coordinatereferencesystem where coord_ref_sys_name = "
                            "'UTM 31N'"),
              1);

    // Cuts this connection's wait to 100 ms, so the next hold, given no duration, is expected to
    // outlast it.
    User().GetSQLite()->ExecuteScalar("pragma busy_timeout = 100;"); // the wait, shortened
    // Counted before the hold, so the failed import can be shown to have added no CRS row.
    const int crsCount = Count(User(), "epsg_coordinatereferencesystem");
    TestSupport::HeldDatabaseFile other(User().GetPath(), theirs);
    ASSERT_TRUE(other.IsHolding()) << other.Failure();
    // Expected to fail once the shortened wait runs out while the other copy still holds the file.
    EXPECT_FALSE(manager.ImportGeoFile(&User(), path, "ED50 again", "UTM 31N again",
                                       "From ED50 to WGS 84 again", "International 1924"));
    const std::string error = manager.GetLastError();
    // The message names the held file by its path in quotes and says nothing was saved; the check
    // after it rules out SQLite's own "locked" wording reaching the user.
    EXPECT_NE(error.find("Another program is using the database file \"" + User().GetPath() + "\""),
              std::string::npos)
        << error;
    EXPECT_NE(error.find("Nothing was saved"), std::string::npos) << error;
    EXPECT_EQ(error.find("locked"), std::string::npos) << error;
    EXPECT_TRUE(other.Finish()) << other.Failure();
    // The count is unchanged: the refused import left no partial rows behind.
    EXPECT_EQ(Count(User(), "epsg_coordinatereferencesystem"), crsCount);
}

// One file from start to end: its names read back, imported, checked against the reference, walked
// as a tree, copied to the working database, and then everything it brought deleted in dependency
// order.
TEST_F(GeoFileImportTest, Ed50FileIsImportedCheckedWalkedCopiedAndDeleted)
{
    const std::string path = WriteGeoFile(GeoFileTest::Ed50Utm31Lines());
    std::string geographic, projected, transformation, ellipsoid;
    // ReadGeoFileNames fills the four names the file proposes; they are passed unchanged to
    // ImportGeoFile below.
    ASSERT_TRUE(
        CRSManager::ReadGeoFileNames(path, geographic, projected, transformation, ellipsoid));
    EXPECT_EQ(geographic, "ED50");
    EXPECT_EQ(projected, "UTM 31N");
    EXPECT_EQ(transformation, "From ED50 to WGS 84");
    EXPECT_EQ(ellipsoid, "International 1924");

    CRSManager manager;
    ASSERT_TRUE(
        manager.ImportGeoFile(&User(), path, geographic, projected, transformation, ellipsoid))
        << manager.GetLastError();
    // 40000 is the code the import gave the projected CRS; its base is 4230, which the later
    // deletes depend on.
    CoordRefSys *utm = User().CoordRefSysDAO->GetByCode(40000);
    ASSERT_NE(utm, nullptr);
    EXPECT_EQ(utm->name, "UTM 31N");
    EXPECT_EQ(utm->baseCRSCode, 4230);

    // Every record agrees with the reference: EPSG-coded ones by value, user-coded ones complete.
    EPSG_IntegrityChecker checker(&Ref(), &User());
    checker.CheckAll();
    std::string report;
    for (const std::string &line : checker.GetReport())
        report += line + "\n";
    EXPECT_EQ(report, "");
    // EPSG-coded records such as 4230 are judged by agreement with the reference, while the
    // user-coded transformation 35001 is judged only for completeness.
    EXPECT_EQ(User().CoordRefSysDAO->GetByCode(4230)->GetIntegrityStatus(), isEPSGAgrees);
    EXPECT_EQ(utm->GetIntegrityStatus(), isEPSGAgrees);
    EXPECT_EQ(User().CoordOpDAO->GetByCode(35001)->GetIntegrityStatus(), isUserComplete);

    // The projected CRS's tree: 4230's transformation under 4230's heading, none of its own.
    std::vector<TreeNode> nodes;
    // The walk starts at level 0. Only headings and nodes whose role is "Transformation" are kept,
    // each with its level, so the checks see where 35001 sits in the tree.
    CoordRefSysTreeWalker(utm, utm->name, &User()).Walk(nodes, 0);
    std::vector<std::pair<int, std::string>> headings, transformations;
    for (const TreeNode &node : nodes) {
        if (node.isHeading)
            headings.emplace_back(node.level, node.name);
        else if (node.roleLabel == "Transformation")
            transformations.emplace_back(node.level, std::to_string(node.code));
    }
    // A single "Transformations" heading at level 2, with 35001 one level below it at 3.
    EXPECT_EQ(headings, (std::vector<std::pair<int, std::string>>{{2, "Transformations"}}));
    EXPECT_EQ(transformations, (std::vector<std::pair<int, std::string>>{{3, "35001"}}));

    // Copied into the working database twice: one code.
    const int copy = manager.ImportEntity(&User(), &Working(), etCoordRefSys, 40000);
    // ImportEntity returns the code the record received in the target database, and 0 on failure.
    // The second copy returns the same code and adds no second projected CRS.
    ASSERT_NE(copy, 0) << manager.GetLastError();
    EXPECT_EQ(manager.ImportEntity(&User(), &Working(), etCoordRefSys, 40000), copy);
    EXPECT_EQ(Count(Working(), "epsg_coordinatereferencesystem where coord_ref_sys_kind = "
                               "'projected'"),
              1);

    // 4230 is the base of the projected CRS; the projected CRS goes, then what only it used:
    // its conversion. 4230 stays for its transformation until it is deleted itself, which
    // names the transformation and offers what only 4230 used.
    EXPECT_FALSE(manager.DeleteEntity(&User(), etCoordRefSys, 4230));
    // Deleting 4230 is refused while 40000 uses it as its base, and the message names that user.
    EXPECT_NE(manager.GetLastError().find("Coordinate Reference System: 40000 - UTM 31N"),
              std::string::npos)
        << manager.GetLastError();
    std::vector<UsageSummary> dependents;
    // Collected while 40000 still exists, because the list holds what only 40000 uses; it is
    // deleted by DeleteDependents after the CRS itself.
    manager.CollectExclusiveDependents(&User(), etCoordRefSys, 40000, dependents);
    EXPECT_EQ(FormatUsages(dependents),
              (std::vector<std::string>{"Coordinate Operation: 35000 - UTM zone 31N"}));
    ASSERT_TRUE(manager.DeleteEntity(&User(), etCoordRefSys, 40000)) << manager.GetLastError();
    ASSERT_TRUE(manager.DeleteDependents(&User(), dependents)) << manager.GetLastError();
    // With 40000 and its conversion gone, the plan for 4230 names the transformation that still
    // refers to 4230 and offers datum 6230 and ellipsoid 7022, which only 4230 used.
    const DeletePlan plan = manager.PlanDelete(&User(), etCoordRefSys, {4230});
    EXPECT_EQ(FormatUsages(plan.NamedUsers()),
              (std::vector<std::string>{"Coordinate Operation: 35001 - From ED50 to WGS 84"}));
    std::vector<std::string> offered;
    for (const DeletePlanEntry &entry : plan.dependents)
        offered.push_back(CRSManager::FormatUsage(entry.record));
    EXPECT_EQ(offered, (std::vector<std::string>{"Datum: 6230 - European Datum 1950",
                                                 "Ellipsoid: 7022 - International 1924"}));
    // Executed with true, the plan removes 4230 together with its named user 35001 and the offered
    // datum and ellipsoid, as the counts below show.
    ASSERT_TRUE(manager.ExecuteDelete(&User(), plan, true)) << manager.GetLastError();
    for (const char *gone : {"epsg_coordinatereferencesystem where coord_ref_sys_code in "
                             "(40000, 4230)",
                             "epsg_coordoperation where coord_op_code in (35000, 35001)",
                             "epsg_datum where datum_code = 6230",
                             "epsg_ellipsoid where ellipsoid_code = 7022"})
        EXPECT_EQ(Count(User(), gone), 0) << gone;
    // 4326, which the import did not bring, is still there.
    EXPECT_EQ(Count(User(), "epsg_coordinatereferencesystem where coord_ref_sys_code = 4326"), 1);
}

// A value the file gives in the unit it is stored in is stored as the file wrote it.
TEST_F(GeoFileImportTest, ShiftValuesInTheStoredUnitAreStoredAsWritten)
{
    // Each case puts a text at one line of the base file; parameter is the code its stored value
    // is read back under.
    struct Case {
        const char *name;
        int line;
        const char *text;
        int parameter;
    };
    const Case cases[] = {{"Scale A", 7, "2.5", 8611},      {"Scale B", 7, "-20.489", 8611},
                          {"Scale C", 7, "0.0001", 8611},   {"Rotation", 4, "-0.334567", 8608},
                          {"Shift", 1, "-87.123", 8605}};
    CRSManager manager;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = WriteGeoFile(
            GeoFileTest::With(GeoFileTest::Ed50Utm31Lines(), {{11, c.name}, {c.line, c.text}, {19, ""}}),
            "shift.geo");
        const std::string transformation = std::string("From ") + c.name + " to WGS 84";
        ASSERT_TRUE(manager.ImportGeoFile(&User(), path, c.name, "", transformation, "International 1924"))
            << manager.GetLastError();
        // The value is found by the transformation's name and the parameter code.
        auto row = User().GetSQLite()->ExecuteQuery(
            "select v.parameter_value from epsg_coordoperationparamvalue v join epsg_coordoperation o "
            "on o.coord_op_code = v.coord_op_code where o.coord_op_name = '" + transformation +
            "' and v.parameter_code = " + std::to_string(c.parameter));
        ASSERT_TRUE(row);
        // The comparison is of exact doubles, so the stored value must equal std::stod of the
        // written text; a unit conversion and back that changed any bit would fail, for example
        // "-20.489".
        EXPECT_EQ(row->GetDouble(0), std::stod(c.text));
    }
}

// The records a known geographic CRS stands on, as one text per table, read from either database.
// A number that is not given reads as 0, and the semi-minor axis counts only where it defines
// the ellipsoid (no inverse flattening).
std::string KnownCRSRecords(EPSG_DB &db, int crsCode)
{
    // crs and datum are subqueries that are pasted into the five queries below; datum reaches the
    // datum through the CRS's datum_code.
    const std::string crs = "(select * from epsg_coordinatereferencesystem where coord_ref_sys_code"
                            " = " + std::to_string(crsCode) + ")";
    const std::string datum = "(select d.* from epsg_datum d join " + crs +
                              " c on c.datum_code = d.datum_code)";
    std::string text;
    // One '|'-joined line per table: CRS, coordinate system with its axes in axis order, datum,
    // ellipsoid, prime meridian. ifnull lets a null and 0 read alike. The semi-minor axis is
    // printed only when inverse flattening is 0 or null; with 297, for example, the last field is
    // empty.
    for (const std::string &query :
         {"select coord_ref_sys_code || '|' || coord_ref_sys_name || '|' || coord_ref_sys_kind ||"
          " '|' || coord_sys_code || '|' || datum_code from " + crs,
          "select s.coord_sys_code || '|' || s.coord_sys_name || '|' || group_concat(a.coord_axis_"
          "orientation || ' ' || a.uom_code, ',') from epsg_coordinatesystem s join " + crs +
          " c on c.coord_sys_code = s.coord_sys_code join (select * from epsg_coordinateaxis"
          " order by coord_axis_order) a on a.coord_sys_code = s.coord_sys_code",
          "select datum_code || '|' || datum_name || '|' || datum_type || '|' || ellipsoid_code ||"
          " '|' || prime_meridian_code || '|' || ifnull(publication_date, '') || '|' ||"
          " ifnull(frame_reference_epoch, 0.0) from " + datum,
          "select e.ellipsoid_code || '|' || e.ellipsoid_name || '|' || e.semi_major_axis || '|' ||"
          " e.uom_code || '|' || ifnull(e.inv_flattening, 0.0) || '|' || case when"
          " ifnull(e.inv_flattening, 0.0) = 0.0 then e.semi_minor_axis else '' end from"
          " epsg_ellipsoid e join " + datum + " d on d.ellipsoid_code = e.ellipsoid_code",
          "select p.prime_meridian_code || '|' || p.prime_meridian_name || '|' ||"
          " p.greenwich_longitude || '|' || p.uom_code from epsg_primemeridian p join " + datum +
          " d on d.prime_meridian_code = p.prime_meridian_code"})
        text += Text(db, query) + "\n";
    return text;
}

// Each known CRS that tells a fault apart, written as a *.geo file with its name and figures and
// imported into a fresh user database with the reference open: it lands as the reference holds
// it, and the integrity checker finds nothing to report. Its ellipsoid was computed before (by a
// conversion earlier in the run), which fills in its derived value: that value is not stored.
TEST_F(GeoFileImportTest, KnownCRSsArriveAsTheReferenceHoldsThem)
{
    // A null Reference() means the reference could not be opened, and ReferenceError says why.
    ASSERT_NE(Reference(), nullptr) << ReferenceError();
    // Runs ComputeConstants on every reference ellipsoid before the imports, so each case meets
    // ellipsoids whose derived values are filled in; the record comparison then shows those values
    // were not stored.
    auto ellipsoids = Ref().GetSQLite()->ExecuteQuery("select ellipsoid_code from epsg_ellipsoid");
    for (bool more = ellipsoids != nullptr; more; more = ellipsoids->Next())
        if (Ellipsoid *e = Ref().EllipsoidDAO->GetByCode(ellipsoids->GetInt(0)))
            e->ComputeConstants();
    const std::pair<int, const char *> cases[] = {
        {4807, "Paris meridian, grads"},
        {4805, "Ferro meridian"},
        {7084, "longitude before latitude"},
        {4738, "Clarke 1858 in Clarke's feet"},
        {4293, "Bessel Namibia in German legal metres"},
        {4241, "Clarke 1880 in Clarke's feet"},
        {4243, "Everest 1830 in Indian feet"},
        {4748, "Clarke 1880 in international feet"},
        {4747, "GR96, an ensemble datum in the built-in table"},
        {9059, "ETRF89, a dynamic datum in the built-in table"},
    };
    for (const auto &[code, what] : cases) {
        SCOPED_TRACE(std::to_string(code) + " " + what);
        const CRS_Summary *row = nullptr;
        // Looks up the case's row in the built-in CRSSummaryTable; a code missing from the table
        // stops the case at the ASSERT below.
        for (const CRS_Summary &known : CRSSummaryTable)
            if (known.coord_ref_sys_code == code)
                row = &known;
        ASSERT_NE(row, nullptr);
        // Each case gets its own folder and a new user database, so no case sees another's
        // records.
        const std::filesystem::path folder = m_folder->Path() / std::to_string(code);
        std::filesystem::create_directories(folder);
        auto user = EPSG_DB::CreateUserDB((folder / "epsg_user_v10.db").string(),
                                          folder.string(), false);
        ASSERT_FALSE(user->IsNotOpen());
        const std::string path = WriteGeoFile(
            GeoFileTest::With(GeoFileTest::Ed50Utm31Lines(),
                              {{8, FloatToText(row->semi_major_axis)},
                               {9, FloatToText(row->inv_flattening)},
                               {11, row->coord_ref_sys_name}}),
            "known.geo");

        CRSManager manager;
        // Only the geographic name is given, and the reference is passed so the import can take
        // the known CRS from it.
        ASSERT_TRUE(manager.ImportGeoFile(user.get(), path, row->coord_ref_sys_name, "", "", "",
                                          &Ref()))
            << manager.GetLastError();
        // Identical text from both databases: the imported records match the reference field by
        // field.
        EXPECT_EQ(KnownCRSRecords(*user, code), KnownCRSRecords(Ref(), code));
        // The file's projected CRS stands on the case's code as its base.
        EXPECT_EQ(Text(*user, "select base_crs_code from epsg_coordinatereferencesystem where"
                              " coord_ref_sys_kind = 'projected'"),
                  std::to_string(code));
        EPSG_IntegrityChecker checker(&Ref(), user.get());
        checker.CheckAll();
        std::string report;
        for (const std::string &line : checker.GetReport())
            report += line + "\n";
        EXPECT_EQ(report, "");
    }
}

// The copy from the reference belongs to the mapping's transaction: a copy that fails, or a
// record refused after it, leaves the user database as it was, and the reason is given.
TEST_F(GeoFileImportTest, ACopyFromTheReferenceRollsBackWithTheRestOfTheMapping)
{
    ASSERT_NE(Reference(), nullptr) << ReferenceError();
    const std::string path = WriteGeoFile(GeoFileTest::Ed50Utm31Lines());
    CRSManager manager;
    // A first import brings the reference rows up to date, so that only the mapping is counted.
    ASSERT_TRUE(manager.ImportGeoFile(&User(), path, "", "", "", "", &Ref()))
        << manager.GetLastError();
    // Clears that import's rows so that each failing attempt below must put back what it copies;
    // prime meridians are not cleared.
    Exec(User(), "delete from epsg_coordoperation; delete from epsg_coordoperationparamvalue;"
                 " delete from epsg_coordinatereferencesystem; delete from epsg_datum;"
                 " delete from epsg_ellipsoid; delete from epsg_usage;");
    // Row counts of six tables, joined into one string and compared whole against the counts taken
    // before.
    const auto counts = [&] {
        std::string text;
        for (const char *table : {"epsg_coordinatereferencesystem", "epsg_datum", "epsg_ellipsoid",
                                  "epsg_primemeridian", "epsg_coordoperation", "epsg_usage"})
            text += std::to_string(Count(User(), table)) + " ";
        return text;
    };
    const std::string before = counts();
    // Each case names the table whose inserts are refused and the text the error must contain.
    const std::pair<const char *, const char *> cases[] = {
        {"epsg_datum", "unable to copy CRS 4230 from the reference database: refused"},
        {"epsg_coordoperation", "unable to save coordinate operation"},
        // The values of the projection's conversion, handed to their store whatever it does.
        {"epsg_coordoperationparamvalue", "unable to save the parameter values of operation"},
    };
    for (const auto &[table, reason] : cases) {
        SCOPED_TRACE(table);
        // The trigger aborts any insert into the table with the message 'refused', which the first
        // case's reason quotes.
        Exec(User(), std::string("create trigger refuse before insert on ") + table +
                         " begin select raise(abort, 'refused'); end;");
        EXPECT_FALSE(manager.ImportGeoFile(&User(), path, "", "", "", "", &Ref()));
        EXPECT_NE(manager.GetLastError().find(reason), std::string::npos)
            << manager.GetLastError();
        // Equal counts and no open transaction: everything the attempt wrote was undone.
        EXPECT_EQ(counts(), before);
        EXPECT_FALSE(User().IsInTransaction());
        // Dropped so the next case meets only its own trigger.
        Exec(User(), "drop trigger refuse;");
    }
}

// Covers names read from file variants, then three imports that fail without writing anything: a
// missing file, a direction line that is not a number, and a file with no names.
TEST_F(GeoFileImportTest, NamesOfDirectionsWgs84AndUnreadableFiles)
{
    struct Case {
        std::vector<std::string> lines;
        const char *geographic;
        const char *transformation;
    };
    // A nonzero direction at index 10, with or without trailing whitespace, names the
    // transformation from WGS 84 to ED50, and 0 names it from ED50. A WGS 84 ellipsoid and name
    // give no transformation, and an empty name gives no geographic name.
    const Case cases[] = {
        {GeoFileTest::With(GeoFileTest::Ed50Utm31Lines(), {{10, "1"}}), "ED50",
         "From WGS 84 to ED50"},
        {GeoFileTest::With(GeoFileTest::Ed50Utm31Lines(), {{10, "-1"}}), "ED50",
         "From WGS 84 to ED50"},
        {GeoFileTest::With(GeoFileTest::Ed50Utm31Lines(), {{10, "1 "}, {16, "30\t"}}), "ED50",
         "From WGS 84 to ED50"},
        {GeoFileTest::With(GeoFileTest::Ed50Utm31Lines(), {{10, "0 \t"}}), "ED50",
         "From ED50 to WGS 84"},
        {GeoFileTest::With(GeoFileTest::Ed50Utm31Lines(),
                           {{8, "6378137"}, {9, "298.257223563"}, {11, "WGS 84"}}),
         "WGS 84", ""},
        {GeoFileTest::With(GeoFileTest::Ed50Utm31Lines(), {{11, ""}}), "", ""},
    };
    for (const Case &c : cases) {
        const std::string path = WriteGeoFile(c.lines, "case.geo");
        // Preset to "x", so the check shows each output is overwritten, including with an empty
        // string.
        std::string geographic = "x", projected = "x", transformation = "x", ellipsoid = "x";
        ASSERT_TRUE(
            CRSManager::ReadGeoFileNames(path, geographic, projected, transformation, ellipsoid));
        EXPECT_EQ(geographic, c.geographic);
        EXPECT_EQ(transformation, c.transformation) << c.geographic;
        EXPECT_EQ(projected, "UTM 31N");
    }

    std::string geographic = "x", projected = "x", transformation = "x", ellipsoid = "x";
    const std::string missing = (m_folder->Path() / "missing.geo").string();
    EXPECT_FALSE(
        CRSManager::ReadGeoFileNames(missing, geographic, projected, transformation, ellipsoid));
    // When the file cannot be read, all four outputs are emptied.
    EXPECT_EQ(geographic + projected + transformation + ellipsoid, "");

    const int before = Count(User(), "epsg_coordinatereferencesystem");
    CRSManager manager;
    EXPECT_FALSE(manager.ImportGeoFile(&User(), missing, "", "", "", ""));
    EXPECT_EQ(manager.GetLastError(), "unable to read geo file " + missing + ": the file cannot be read");
    // A direction line that is no number: the line named, nothing written.
    const std::string mistyped = WriteGeoFile(
        GeoFileTest::With(GeoFileTest::Ed50Utm31Lines(), {{10, "1x"}}), "mistyped.geo");
    EXPECT_FALSE(manager.ImportGeoFile(&User(), mistyped, "", "", "", ""));
    EXPECT_EQ(manager.GetLastError(),
              "unable to read geo file " + mistyped + ": line 11: \"1x\" is not a whole number");
    EXPECT_EQ(Count(User(), "epsg_coordinatereferencesystem"), before);
    // A file the mapper refuses (neither datum nor projection name): its reason, nothing written.
    const std::string empty = WriteGeoFile(
        GeoFileTest::With(GeoFileTest::Ed50Utm31Lines(), {{11, ""}, {19, ""}}), "nameless.geo");
    // The mapper's own reason is not fixed here; it only has to be non-empty.
    EXPECT_FALSE(manager.ImportGeoFile(&User(), empty, "", "", "", ""));
    EXPECT_NE(manager.GetLastError(), "");
    EXPECT_EQ(Count(User(), "epsg_coordinatereferencesystem"), before);
}

} // namespace
