// Copies between real databases: the reference built from proj-data, a user database file and an
// in-memory working database.
#include "Domain/EPSG/Management/Importer.h"

#include "DB/SQLite.h"
#include "Domain/EPSG/Database/DBVersion.h"
#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordSys_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Datum_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Extent_EPSG_DAO.h"
#include "Domain/EPSG/Entities/CoordAxis.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Entities/CoordSys.h"
#include "Domain/EPSG/Entities/Datum.h"
#include "Domain/EPSG/Entities/Extent.h"
#include "Domain/EPSG/Entities/Usage.h"
#include "Domain/EPSG/Database/Tables/Usage_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordAxis_EPSG_DAO.h"
#include "Domain/EPSG/Database/DAOTransaction.h"
#include "Domain/EPSG/Database/DBVersion.h"
#include "Domain/EPSG/Database/DBTestSupport.h"
#include "ManagementFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace Domain::EPSG;
using namespace ManagementTest;

class ImporterTest : public RealDatabases {};

// Importing one projected CRS from the reference into the user database is expected to bring its
// base CRS, datum, ellipsoid, prime meridian, coordinate system with axes, and conversion with
// method and parameter values, all under their reference codes because none of those codes is
// taken in the user database.
TEST_F(ImporterTest, ProjectedCRSArrivesWithItsWholeTreeFirstUsageAndStampedDataSource)
{
    Importer importer(&Ref(), &User());
    // Import returns the code the record received in the target, and 0 on failure as later tests
    // show; here 23031 is free in the user database, so it comes back unchanged.
    ASSERT_EQ(importer.Import(23031, etCoordRefSys), 23031);

    // The data_source column is compared with the reference database's own stamp rather than with
    // the source row's text, so a copy is expected to carry the version of the database it came
    // from.
    EXPECT_EQ(Text(User(), "select coord_ref_sys_name || '|' || base_crs_code || '|' || "
                           "projection_conv_code || '|' || coord_sys_code || '|' || data_source "
                           "from epsg_coordinatereferencesystem where coord_ref_sys_code = 23031"),
              "ED50 / UTM zone 31N|4230|16031|4400|" + ReferenceDataSource());
    // This pins the reference stamp, so the expected strings built from ReferenceDataSource() here
    // and in DataSourceOfACopy are known; it has to change whenever the reference's version text
    // does.
    EXPECT_EQ(ReferenceDataSource(), "EPSG 10.076");
    EXPECT_EQ(Text(User(), "select datum_code from epsg_coordinatereferencesystem "
                           "where coord_ref_sys_code = 4230"),
              "6230");
    EXPECT_EQ(Text(User(), "select ellipsoid_code || '|' || prime_meridian_code from epsg_datum "
                           "where datum_code = 6230"),
              "7022|8901");
    // Coordinate system 4400 must arrive with exactly its two axis rows, which are copied with the
    // system rather than requested on their own.
    EXPECT_EQ(Count(User(), "epsg_coordinateaxis where coord_sys_code = 4400"), 2);
    EXPECT_EQ(Text(User(), "select coord_op_method_code from epsg_coordoperation "
                           "where coord_op_code = 16031"),
              "9807");
    // The five parameter values of conversion 16031 travel with the operation, so a request for
    // the CRS is enough to bring them.
    EXPECT_EQ(Count(User(), "epsg_coordoperationparamvalue where coord_op_code = 16031"), 5);

    // The first usage of the source, with its extent and scope, points at the copy.
    const std::string firstUsage =
        Text(Ref(), "select usage_code || '|' || extent_code || '|' || scope_code from epsg_usage "
                    "where object_table_name = 'epsg_coordinatereferencesystem' and "
                    "object_code = 23031 order by usage_code limit 1");
    // The copy holds the reference's lowest-coded usage of 23031 with the same usage, extent and
    // scope codes, and the next check shows it holds no other usage.
    EXPECT_EQ(Text(User(), "select usage_code || '|' || extent_code || '|' || scope_code "
                           "from epsg_usage where object_table_name = "
                           "'epsg_coordinatereferencesystem' and object_code = 23031"),
              firstUsage);
    EXPECT_EQ(Count(User(), "epsg_usage where object_code = 23031"), 1);
    // firstUsage has the form "usage|extent|scope"; cutting after the first '|' and then at the
    // next '|' leaves the extent code, so "7|8|9" gives "8".
    const std::string extent = firstUsage.substr(firstUsage.find('|') + 1);
    EXPECT_EQ(Count(User(), "epsg_extent where extent_code = " + extent.substr(0, extent.find('|'))),
              1);

    // Base CRS and conversion finish before the CRS itself.
    const CRSManagerLog log = importer.GetLog();
    // Only CRSs and operations are logged: the datum, ellipsoid, coordinate system and axes were
    // copied too, yet there are exactly three entries, with the base CRS and the conversion before
    // the CRS that names them.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].entityType, etCoordRefSys);
    EXPECT_EQ(log[0].sourceCode, 4230);
    EXPECT_EQ(log[1].entityType, etCoordOp);
    EXPECT_EQ(log[1].sourceCode, 16031);
    EXPECT_EQ(log[2].sourceCode, 23031);
    // Every entry records the direction of the copy and keeps its code, because no code clashed in
    // the user database.
    for (const CRSManagerLogEntry &entry : log) {
        EXPECT_EQ(entry.sourceMode, EPSG_DB::ReferenceMode);
        EXPECT_EQ(entry.targetMode, EPSG_DB::UserMode);
        EXPECT_EQ(entry.action, CRSManagerLogEntry::Copied);
        EXPECT_EQ(entry.targetCode, entry.sourceCode);
    }

    // Copied again, the record is updated in place: one row, one usage.
    Importer again(&Ref(), &User());
    // A fresh importer repeats the request while the user database already holds the records; the
    // counts below show the rows are updated in place rather than added a second time.
    EXPECT_EQ(again.Import(23031, etCoordRefSys), 23031);
    EXPECT_EQ(Count(User(), "epsg_coordinatereferencesystem where coord_ref_sys_code = 23031"), 1);
    EXPECT_EQ(Count(User(), "epsg_usage where object_code = 23031"), 1);
    EXPECT_EQ(Count(User(), "epsg_coordinateaxis where coord_sys_code = 4400"), 2);
}

// WGS 84 (4326) sits on ensemble datum 6326; copying the CRS must bring the ensemble row with its
// figure and prime meridian filled, each member link row and each member datum.
TEST_F(ImporterTest, EnsembleArrivesWithItsFirstMembersFigureAndEveryMemberRow)
{
    Importer importer(&Ref(), &Working());
    ASSERT_EQ(importer.Import(4326, etCoordRefSys), 4326);
    EXPECT_EQ(Text(Working(), "select ellipsoid_code || '|' || prime_meridian_code || '|' || "
                              "datum_type from epsg_datum where datum_code = 6326"),
              "7030|8901|ensemble");
    // The member count is read from the reference so the test does not rest on how many members
    // the dataset lists, and the assertion requires more than one so several members are covered.
    const int members = Count(Ref(), "epsg_datumensemblemember where datum_ensemble_code = 6326");
    ASSERT_GT(members, 1);
    EXPECT_EQ(Count(Working(), "epsg_datumensemblemember where datum_ensemble_code = 6326"),
              members);
    // The join only counts link rows whose member datum exists in the working database, so
    // equality shows every member datum was copied as well, not just the links.
    EXPECT_EQ(Count(Working(), "epsg_datum d join epsg_datumensemblemember m on "
                               "m.datum_code = d.datum_code where m.datum_ensemble_code = 6326"),
              members);
}

// Records under user codes that clash with rows already in the target must each be given a new
// code, and every field that names one of them must be rewritten to that new code.
TEST_F(ImporterTest, UserCodedRecordsGetTargetCodesEverywhereTheyAreNamed)
{
    // A user-coded geographic CRS on a user ensemble (one user member) and a user coordinate
    // system whose axes are user-coded too, in the working database; the user database already
    // holds records under those user codes, so every copy needs a new code.
    Exec(Working(), R"(
        INSERT INTO epsg_coordinatesystem VALUES (45000, 'Site CS', 'ellipsoidal', 2, '', '',
          'USER', '2024-01-01', '', 0);
        INSERT INTO epsg_coordinateaxis VALUES (45001, 45000, 9901, 'north', 'Lat', 9122, 1);
        INSERT INTO epsg_coordinateaxis VALUES (45002, 45000, 9902, 'east', 'Lon', 9122, 2);
        INSERT INTO epsg_datum (datum_code, datum_name, datum_type, ellipsoid_code,
          prime_meridian_code, area_of_use_code, datum_scope, data_source, revision_date,
          deprecated) VALUES (45010, 'Site frame 1', 'geodetic', 7030, 8901, 0, '', 'USER',
          '2024-01-01', 0);
        INSERT INTO epsg_datum (datum_code, datum_name, datum_type, area_of_use_code,
          datum_scope, data_source, revision_date, deprecated) VALUES (45011, 'Site ensemble',
          'ensemble', 0, '', 'USER', '2024-01-01', 0);
        INSERT INTO epsg_datumensemblemember VALUES (45011, 45010, 1);
        INSERT INTO epsg_coordinatereferencesystem (coord_ref_sys_code, coord_ref_sys_name, coord_ref_sys_kind, coord_sys_code, datum_code, base_crs_code, projection_conv_code, cmpd_horizcrs_code, cmpd_vertcrs_code, crs_scope, remarks, information_source, data_source, revision_date, change_id, show_crs, deprecated) VALUES (45020, 'Site geographic',
          'geographic 2D', 45000, 45011, NULL, NULL, NULL, NULL, '', '', '', 'USER',
          '2024-01-01', '', 1, 0);
        INSERT INTO epsg_usage VALUES (45030, 'epsg_coordinatereferencesystem', 45020, 1262, 45040);
        INSERT INTO epsg_scope VALUES (45040, 'Site work.', '', '', 'USER', '2024-01-01', '', 0);
    )");
    // The reference rows that the working records name.
    ASSERT_EQ(Importer(&Ref(), &Working()).Import(9901, etCoordAxisName), 9901);
    ASSERT_EQ(Importer(&Ref(), &Working()).Import(9902, etCoordAxisName), 9902);
    ASSERT_EQ(Importer(&Ref(), &Working()).Import(1262, etExtent), 1262);
    ASSERT_EQ(Importer(&Ref(), &Working()).Import(7030, etEllipsoid), 7030);
    ASSERT_EQ(Importer(&Ref(), &Working()).Import(9122, etUOM), 9122);
    // The user database receives unrelated rows under 45000, 45011 and 45020, so those three codes
    // collide and the copies of the coordinate system, ensemble and CRS need other codes; datum
    // 45010 and scope 45040 do not collide.
    Exec(User(), R"(
        INSERT INTO epsg_coordinatesystem VALUES (45000, 'Taken', 'cartesian', 2, '', '', 'USER',
          '2024-01-01', '', 0);
        INSERT INTO epsg_datum (datum_code, datum_name, datum_type, ellipsoid_code,
          prime_meridian_code, area_of_use_code, datum_scope, data_source, revision_date,
          deprecated) VALUES (45011, 'Taken', 'geodetic', 7030, 8901, 0, '', 'USER',
          '2024-01-01', 0);
        INSERT INTO epsg_coordinatereferencesystem (coord_ref_sys_code, coord_ref_sys_name, coord_ref_sys_kind, coord_sys_code, datum_code, base_crs_code, projection_conv_code, cmpd_horizcrs_code, cmpd_vertcrs_code, crs_scope, remarks, information_source, data_source, revision_date, change_id, show_crs, deprecated) VALUES (45020, 'Taken', 'geographic 2D', 4400,
          6326, NULL, NULL, NULL, NULL, '', '', '', 'USER', '2024-01-01', '', 1, 0);
    )");

    // The source is now the working database, so the user-coded records travel from working to
    // user rather than from the reference.
    Importer importer(&Working(), &User());
    const int crs = importer.Import(45020, etCoordRefSys);
    ASSERT_NE(crs, 0);
    // The returned code differs from 45020, and the row already stored under 45020 keeps its name
    // "Taken", so the existing record is left untouched.
    EXPECT_NE(crs, 45020);
    EXPECT_EQ(Text(User(), "select coord_ref_sys_name from epsg_coordinatereferencesystem where "
                           "coord_ref_sys_code = 45020"),
              "Taken");
    const std::string cs = Text(User(), "select coord_sys_code from "
                                        "epsg_coordinatereferencesystem where coord_ref_sys_code = " +
                                            std::to_string(crs));
    const std::string ensemble = Text(User(), "select datum_code from "
                                              "epsg_coordinatereferencesystem where "
                                              "coord_ref_sys_code = " +
                                                  std::to_string(crs));
    // cs and ensemble are read from the copied CRS row, so they are the codes given to the copies
    // of 45000 and 45011; neither may be the taken code.
    EXPECT_NE(cs, "45000");
    EXPECT_NE(ensemble, "45011");
    // The axes name the copied coordinate system, the member row the copied ensemble and
    // member, the usage the copied CRS.
    EXPECT_EQ(Count(User(), "epsg_coordinateaxis where coord_sys_code = " + cs), 2);
    // No axis names the user database's own 45000, so the copied axes were rewritten to point at
    // the new coordinate system instead of the clashing one.
    EXPECT_EQ(Count(User(), "epsg_coordinateaxis where coord_sys_code = 45000"), 0);
    // member is whatever datum the copied link row names; its name proves it is the copy of 45010,
    // whichever code that copy received.
    const std::string member = Text(User(), "select datum_code from epsg_datumensemblemember "
                                            "where datum_ensemble_code = " + ensemble);
    EXPECT_EQ(Text(User(), "select datum_name from epsg_datum where datum_code = " + member),
              "Site frame 1");
    // The working ensemble row was inserted without an ellipsoid, yet its copy carries 7030, the
    // figure of its only member 45010.
    EXPECT_EQ(Text(User(), "select ellipsoid_code from epsg_datum where datum_code = " + ensemble),
              "7030");
    // The usage of the copied CRS keeps extent 1262 and a scope whose text is "Site work.", so the
    // usage was retargeted and its scope row came along.
    EXPECT_EQ(Text(User(), "select extent_code || '|' || s.scope from epsg_usage u join epsg_scope "
                           "s on s.scope_code = u.scope_code where u.object_table_name = "
                           "'epsg_coordinatereferencesystem' and u.object_code = " +
                               std::to_string(crs)),
              "1262|Site work.");
    // No usage still names 45020, which shows the usage's object code was remapped rather than
    // copied as it stood.
    EXPECT_EQ(Count(User(), "epsg_usage where object_code = 45020"), 0);
}

// One request must copy each record once even when it is named twice or reached again through a
// cycle, and must still return a code for the outer record.
TEST_F(ImporterTest, OneRequestCopiesEachRecordOnceAndEndsReferenceCycles)
{
    // Two user projected CRSs that are each other's base, and a compound CRS that names the
    // first one twice.
    Exec(Working(), R"(
        INSERT INTO epsg_coordinatereferencesystem (coord_ref_sys_code, coord_ref_sys_name, coord_ref_sys_kind, coord_sys_code, datum_code, base_crs_code, projection_conv_code, cmpd_horizcrs_code, cmpd_vertcrs_code, crs_scope, remarks, information_source, data_source, revision_date, change_id, show_crs, deprecated) VALUES (45100, 'Loop A', 'projected', NULL,
          NULL, 45101, NULL, NULL, NULL, '', '', '', 'USER', '2024-01-01', '', 1, 0);
        INSERT INTO epsg_coordinatereferencesystem (coord_ref_sys_code, coord_ref_sys_name, coord_ref_sys_kind, coord_sys_code, datum_code, base_crs_code, projection_conv_code, cmpd_horizcrs_code, cmpd_vertcrs_code, crs_scope, remarks, information_source, data_source, revision_date, change_id, show_crs, deprecated) VALUES (45101, 'Loop B', 'projected', NULL,
          NULL, 45100, NULL, NULL, NULL, '', '', '', 'USER', '2024-01-01', '', 1, 0);
        INSERT INTO epsg_coordinatereferencesystem (coord_ref_sys_code, coord_ref_sys_name, coord_ref_sys_kind, coord_sys_code, datum_code, base_crs_code, projection_conv_code, cmpd_horizcrs_code, cmpd_vertcrs_code, crs_scope, remarks, information_source, data_source, revision_date, change_id, show_crs, deprecated) VALUES (45102, 'Twice', 'compound', NULL,
          NULL, NULL, NULL, 45100, 45100, '', '', '', 'USER', '2024-01-01', '', 1, 0);
    )");
    // The count is taken first so the check below can require exactly three new rows: the compound
    // and the two looped CRSs, although 45100 is named three times in all.
    const int before = Count(User(), "epsg_coordinatereferencesystem");
    Importer importer(&Working(), &User());
    const int compound = importer.Import(45102, etCoordRefSys);
    ASSERT_NE(compound, 0);
    EXPECT_EQ(Count(User(), "epsg_coordinatereferencesystem"), before + 3);
    // a is the code given to the copy of 45100; both component fields of the compound must carry
    // it, so one copy serves both references.
    const std::string a = Text(User(), "select cmpd_horizcrs_code from "
                                       "epsg_coordinatereferencesystem where coord_ref_sys_code = " +
                                           std::to_string(compound));
    EXPECT_EQ(Text(User(), "select cmpd_vertcrs_code from epsg_coordinatereferencesystem where "
                           "coord_ref_sys_code = " + std::to_string(compound)),
              a);
    // Following base CRS from the copy of 45100 to the copy of 45101 and back lands on a again, so
    // the cycle is closed with the copies' codes instead of by copying 45100 twice.
    const std::string b = Text(User(), "select base_crs_code from epsg_coordinatereferencesystem "
                                       "where coord_ref_sys_code = " + a);
    EXPECT_EQ(Text(User(), "select base_crs_code from epsg_coordinatereferencesystem "
                           "where coord_ref_sys_code = " + b),
              a);
    // One log entry per CRS copied, matching the three rows added.
    EXPECT_EQ(importer.GetLog().size(), 3u);
}

// A write refused anywhere in the tree must roll the whole request back, return 0, report the
// database's message and leave no log entries.
TEST_F(ImporterTest, ARowThatCannotBeWrittenFailsTheWholeRequest)
{
    struct Case {
        const char *refused; // table whose inserts a trigger refuses
        const char *when;
        int code;
    };
    // Each case refuses a row at a different place in the tree: the CRS row of 23031, a
    // parameter-usage row of method 9807 met while copying conversion 16031, and any ensemble
    // member row met while copying 4326.
    const Case cases[] = {
        {"epsg_coordinatereferencesystem", "new.coord_ref_sys_code = 23031", 23031},
        {"epsg_coordoperationparamusage", "new.coord_op_method_code = 9807", 23031},
        {"epsg_datumensemblemember", "1", 4326},
    };
    for (const Case &c : cases) {
        // The trigger aborts an insert with the message "refused" whenever its WHEN condition
        // holds, and "1" holds for every row; it is dropped at the end of each pass so the next
        // case can create it again under the same name.
        Exec(User(), std::string("CREATE TRIGGER refuse BEFORE INSERT ON ") + c.refused +
                         " WHEN " + c.when + " BEGIN SELECT RAISE(ABORT, 'refused'); END;");
        const int crsBefore = Count(User(), "epsg_coordinatereferencesystem");
        const int usagesBefore = Count(User(), "epsg_usage");
        Importer importer(&Ref(), &User());
        EXPECT_EQ(importer.Import(c.code, etCoordRefSys), 0) << c.refused;
        EXPECT_EQ(importer.GetError(), "refused") << c.refused; // the database's own reason
        // Entries for records written before the failure are not kept, so the log stays empty when
        // the request fails.
        EXPECT_TRUE(importer.GetLog().empty());
        EXPECT_EQ(Count(User(), "epsg_coordinatereferencesystem"), crsBefore) << c.refused;
        // Neither datum nor conversion 16031 remains, so writes made earlier in the same request
        // were undone with the failing one.
        EXPECT_EQ(Count(User(), "epsg_datum where datum_code in (6230, 6326)"), 0) << c.refused;
        EXPECT_EQ(Count(User(), "epsg_coordoperation where coord_op_code = 16031"), 0);
        EXPECT_EQ(Count(User(), "epsg_usage"), usagesBefore);
        // The request's transaction must be closed after the failure; otherwise the next pass
        // would run inside a leftover transaction.
        EXPECT_FALSE(User().IsInTransaction());
        // The caches serve what the database holds.
        EXPECT_EQ(User().DatumDAO->GetByCode(6230), nullptr);
        Exec(User(), "DROP TRIGGER refuse;");
    }
}

TEST_F(ImporterTest, RequestsThatNameNothingCopyableWriteNothing)
{
    // The two tables are summed so that a copy into either one would change the total checked at
    // the end.
    const int before = Count(User(), "epsg_coordinatereferencesystem") +
                       Count(User(), "epsg_coordoperationparamvalue");
    struct Case {
        int code;
        int type;
    };
    // Parameters, parameter values and ensemble members are refused as request types on their own,
    // 17 and -1 are refused as types, and codes 0 and 39999 are expected to find no CRS in the
    // reference.
    for (const Case &c : {Case{9807, etCoordOpParm}, Case{16031, etCoordOpParmVal},
                          Case{6326, etDatumEnsembleMember}, Case{4326, 17}, Case{4326, -1},
                          Case{0, etCoordRefSys}, Case{39999, etCoordRefSys}}) {
        Importer importer(&Ref(), &User());
        EXPECT_EQ(importer.Import(c.code, c.type), 0) << c.code << " type " << c.type;
    }
    EXPECT_EQ(Count(User(), "epsg_coordinatereferencesystem") +
                  Count(User(), "epsg_coordoperationparamvalue"),
              before);
}

// The stamp a copy receives depends on the source row's data_source: the reference's own or an
// empty value is replaced by the source database's stamp, while any other text is kept as given.
TEST_F(ImporterTest, DataSourceOfACopy)
{
    struct Case {
        const char *given;
        std::string expected;
    };
    // "EPSG" and an empty source expect the reference stamp, "USER" and an explicit "EPSG 9.8.1"
    // expect their own text.
    const Case cases[] = {{"EPSG", ReferenceDataSource()},
                          {"", ReferenceDataSource()},
                          {"USER", "USER"},
                          {"EPSG 9.8.1", "EPSG 9.8.1"}};
    // Each case inserts its ellipsoid under a fresh code counting up from 45200, so no case
    // overwrites the row of another.
    int code = 45200;
    for (const Case &c : cases) {
        Exec(Working(), "INSERT INTO epsg_ellipsoid VALUES (" + std::to_string(code) +
                            ", 'Test', 6378000, 9001, 300, NULL, 1, '', '', '" + c.given +
                            "', '2024-01-01', '', 0);");
        // From a reference database (its version), here the working one: "WORKING".
        const int copied = Importer(&Working(), &User()).Import(code, etEllipsoid);
        ASSERT_NE(copied, 0);
        // The source here is the working database, so a case that expects the reference stamp is
        // mapped to "EPSG WORKING"; for example the empty source gives ReferenceDataSource(),
        // which becomes "EPSG WORKING".
        const std::string expected = c.expected == ReferenceDataSource() ? "EPSG WORKING"
                                                                          : c.expected;
        EXPECT_EQ(Text(User(), "select data_source from epsg_ellipsoid where ellipsoid_code = " +
                                   std::to_string(copied)),
                  expected)
            << "given \"" << c.given << "\"";
        ++code;
    }
}

// A usage ties a record to an extent and a scope: a copy carries none that names no extent (as
// an earlier version left them), and gives one that names no scope row a scope of its own, not
// known.
TEST_F(ImporterTest, ACopyCarriesNoUsageWithoutAnExtentAndNoneWithoutAScope)
{
    // CRS 4230 is first copied with its usages into the user database, and extent 1262 is added so
    // the hand-made usage below names an existing extent.
    ASSERT_EQ(Importer(&Ref(), &User()).Import(4230, etCoordRefSys), 4230);
    ASSERT_EQ(Importer(&Ref(), &User()).Import(1262, etExtent), 1262);
    // Every CRS and datum usage loses its extent (code 0), and usage 99001 is added for 4230 with
    // extent 1262 and scope 0, which has no scope row.
    Exec(User(), "update epsg_usage set extent_code = 0 where object_table_name in "
                 "('epsg_coordinatereferencesystem', 'epsg_datum');"
                 "insert into epsg_usage values (99001, 'epsg_coordinatereferencesystem', 4230, "
                 "1262, 0);");
    // The caches are reset so the next import reads the edited usage rows instead of records held
    // since the earlier import.
    User().ResetCaches();
    ASSERT_EQ(Importer(&User(), &Working()).Import(4230, etCoordRefSys), 4230);
    // Exactly one usage reaches the working database: 99001 on CRS 4230 with extent 1262, given a
    // scope row whose text is "Not known."; the extent-less usages of both the CRS and datum 6230
    // are dropped.
    EXPECT_EQ(Text(Working(), "select group_concat(u.object_table_name || ':' || u.object_code || "
                              "':' || u.extent_code || '/' || ifnull(s.scope, '<none>'), ';') "
                              "from epsg_usage u left join epsg_scope s on s.scope_code = "
                              "u.scope_code"),
              "epsg_coordinatereferencesystem:4230:1262/Not known.");
    // Datum 6230 itself is still copied even though all of its usages were dropped.
    EXPECT_EQ(Count(Working(), "epsg_datum where datum_code = 6230"), 1);
}

TEST_F(ImporterTest, UsageTableFilterBindsTheTableName)
{
    std::vector<Usage *> usages;
    // A plain table name and object code select the reference's usages of 23031.
    Ref().UsageDAO->GetByFilter(usages, UsageTableFilter("epsg_coordinatereferencesystem", 23031));
    ASSERT_FALSE(usages.empty());
    EXPECT_EQ(usages.front()->objectCode, 23031);
    // The quote and trailing clause must be taken as part of the table name, so no table matches;
    // the vector is emptied rather than keeping the earlier results.
    Ref().UsageDAO->GetByFilter(
        usages, UsageTableFilter("epsg_coordinatereferencesystem' or 'a' = 'a", 23031));
    EXPECT_TRUE(usages.empty());
}

// Sources with the older data model have areas instead of extents and usages: an area is copied as
// an extent under its own code, and a CRS keeps its area of use on its own row.
TEST(ImporterOldModel, AnAreaBecomesAnExtentOfTheSameCodeAndNoUsageIsCopied)
{
    TestSupport::TempDir dir;
    const auto file = dir / "v9.db";
    // The file is built from the user_v9.sql fixture and opened as a reference database, so the
    // importer reads it through the older data model checked below.
    DBTest::MakeDatabaseFromFixture(file, "user_v9.sql");
    auto old = EPSG_DB::CreateReferenceDB(file.string(), dir.Path().string());
    ASSERT_FALSE(old->IsNotOpen()) << old->GetErrorMessage();
    ASSERT_EQ(old->GetDataModel(), EPSG_DB::DataModelV9);
    // The target is an empty working database that is not the reference.
    EPSG_DB target(EPSG_DB::WorkingMode, "", dir.Path().string(), true, false);

    Importer importer(old.get(), &target);
    // ImportArea returns the extent code written in the target, here the area's own code 46001.
    EXPECT_EQ(importer.ImportArea(46001), 46001);
    Extent *extent = target.ExtentDAO->GetByCode(46001);
    ASSERT_NE(extent, nullptr);
    EXPECT_EQ(extent->name, "Survey block K");
    EXPECT_EQ(extent->description, "Kelvarin survey block, onshore.");
    EXPECT_DOUBLE_EQ(extent->southBoundLat, 51.25);
    EXPECT_DOUBLE_EQ(extent->northBoundLat, 52.5);
    EXPECT_DOUBLE_EQ(extent->westBoundLon, -1.75);
    EXPECT_DOUBLE_EQ(extent->eastBoundLon, 0.5);
    EXPECT_EQ(extent->isoA3Code, "GBR");
    // The area has no polygon file, so the reference stays empty.
    EXPECT_EQ(extent->polygonFileRef, "");
    // Without a version history the version text is empty; a "USER" area is stamped all the same.
    EXPECT_EQ(extent->metadata.dataSource, "EPSG ");

    Importer crs(old.get(), &target);
    // The returned code is the one the CRS received in the target, 40000, not the source's 40001.
    ASSERT_EQ(crs.Import(40001, etCoordRefSys), 40000);
    // The copied CRS keeps its area of use on its own row pointing at 46001, and no usage rows are
    // created from an old-model source.
    EXPECT_EQ(Count(target, "epsg_coordinatereferencesystem where area_of_use_code = 46001"), 1);
    EXPECT_EQ(Count(target, "epsg_usage"), 0);
}

} // namespace
