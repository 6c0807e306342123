// The integrity checker on the reference built from proj-data and a user database file, and its
// field comparisons on hand-made records.
#include "Domain/EPSG/Management/EPSG_IntegrityChecker.h"

#include "Domain/EPSG/Database/Epsg_db_utils.h"
#include "Domain/EPSG/Database/Tables/CoordOp_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Datum_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Ellipsoid_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/UOM_EPSG_DAO.h"
#include "Domain/EPSG/Entities/CoordOp.h"
#include "Domain/EPSG/Entities/CoordOpMethod.h"
#include "Domain/EPSG/Entities/CoordOpParm.h"
#include "Domain/EPSG/Entities/CoordOpParmVal.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Entities/CoordSys.h"
#include "Domain/EPSG/Entities/Datum.h"
#include "Domain/EPSG/Entities/Ellipsoid.h"
#include "Domain/EPSG/Entities/PrimeMeridian.h"
#include "Domain/EPSG/Entities/UOM.h"
#include "Domain/EPSG/Management/CRSManager.h"
#include "ManagementFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace Domain::EPSG;
using namespace ManagementTest;

// The fixture adds a helper that fills the user database with a user CRS, a user transformation
// and optionally a copied projected CRS, and a helper that joins the checker's report into one
// string.
class IntegrityCheckerTest : public RealDatabases {
protected:
    // 23031 copied from the reference, and a user-coded geographic CRS on the reference's
    // datum 6230 and the user database's own coordinate system 6422 (the populator's rows).
    void CopyRecords(bool withProjected = true)
    {
        // SaveNewCRS must hand out 40000 in the fresh user database, because the transformation
        // below names its source CRS by that code.
        CRSManager manager;
        CRSOptions options = GeographicOnED50("My ED50", User());
        ASSERT_TRUE(manager.SaveNewCRS(&User(), options)) << manager.GetLastError();
        TransformationOptions transformation;
        transformation.name = "My ED50 to WGS 84";
        transformation.sourceCRS = EntitySource(40000, &User());
        transformation.targetCRS = EntitySource(4326, &Ref());
        transformation.method = EntitySource(9603, &Ref());
        // Method 9603 takes three parameters; each gets the value -87 in unit 9001.
        for (int code : {8605, 8606, 8607}) {
            transformation.parameterValues[code].value = "-87";
            transformation.parameterValues[code].uomCode = 9001;
        }
        ASSERT_TRUE(manager.SaveNewTransformation(&User(), transformation))
            << manager.GetLastError();
        // Passing false leaves the import of 23031 to the caller, so it can happen after a checker
        // has been built.
        if (withProjected) {
            ASSERT_EQ(manager.ImportEntity(&Ref(), &User(), etCoordRefSys, 23031), 23031);
        }
    }

    // Each line gets its own trailing newline, so an empty report yields "" and a one-line report
    // ends in "\n".
    static std::string Report(const EPSG_IntegrityChecker &checker)
    {
        std::string report;
        for (const std::string &line : checker.GetReport())
            report += line + "\n";
        return report;
    }
};

TEST_F(IntegrityCheckerTest, CopiedAndUserRecordsAgreeWithTheReference)
{
    // First WGS 84 as the program writes it into every user database, from the populator's
    // units, coordinate systems and axes: it must agree with the reference in every part.
    {
        CoordRefSys *wgs84 = EnsureWGS84CRS(&User(), false);
        ASSERT_NE(wgs84, nullptr);
        // The ensemble's row carries the figure and meridian, as the reference's does.
        EXPECT_EQ(Text(User(), "select ellipsoid_code || '|' || prime_meridian_code from "
                               "epsg_datum where datum_code = 6326"),
                  Text(Ref(), "select ellipsoid_code || '|' || prime_meridian_code from "
                              "epsg_datum where datum_code = 6326"));
        EXPECT_EQ(Text(User(), "select ellipsoid_code from epsg_datum where datum_code = 6326"),
                  "7030");
        EPSG_IntegrityChecker checker(&Ref(), &User());
        checker.CheckAll();
        EXPECT_EQ(Report(checker), "");
        wgs84 = User().CoordRefSysDAO->GetByCode(4326);
        EXPECT_EQ(wgs84->GetIntegrityStatus(), isEPSGAgrees);
        EXPECT_EQ(wgs84->datum->primeMeridian->uom->GetIntegrityStatus(), isEPSGAgrees);
        // WGS 84 is removed again once checked, before the user records are made.
        ASSERT_TRUE(CRSManager().DeleteEntity(&User(), etCoordRefSys, 4326));
    }
    CopyRecords(false);
    EPSG_IntegrityChecker checker(&Ref(), &User());
    CRSManager manager;
    // The checker was built before 23031 was imported, yet CheckAll covers the new record, so
    // records added after construction are still checked.
    ASSERT_EQ(manager.ImportEntity(&Ref(), &User(), etCoordRefSys, 23031), 23031);
    checker.CheckAll();
    EXPECT_EQ(Report(checker), "");

    CoordRefSys *projected = User().CoordRefSysDAO->GetByCode(23031);
    ASSERT_NE(projected, nullptr);
    EXPECT_EQ(projected->GetIntegrityStatus(), isEPSGAgrees);
    // The projected CRS has no datum of its own; its datum is reached through its base CRS.
    EXPECT_EQ(projected->datum, nullptr);
    EXPECT_EQ(projected->coordSys->GetIntegrityStatus(), isEPSGAgrees);
    EXPECT_EQ(projected->projection->GetIntegrityStatus(), isEPSGAgrees);
    // A complete user CRS made of unchanged EPSG parts ends with status 1; its axes' unit 9122
    // is the populator's row, which agrees with the reference's.
    CoordRefSys *mine = User().CoordRefSysDAO->GetByCode(40000);
    EXPECT_EQ(mine->GetIntegrityStatus(), isEPSGAgrees);
    EXPECT_EQ(mine->datum->ellipsoid->GetIntegrityStatus(), isEPSGAgrees);
    EXPECT_EQ(User().UOMDAO->GetByCode(9122)->GetIntegrityStatus(), isEPSGAgrees);
    // A complete user operation keeps status 2.
    EXPECT_EQ(User().CoordOpDAO->GetByCode(35000)->GetIntegrityStatus(), isUserComplete);
    // The degree keeps EPSG's pair in both databases.
    EXPECT_DOUBLE_EQ(Ref().UOMDAO->GetByCode(9102)->GetFactorC(), 180.0);
}

TEST_F(IntegrityCheckerTest, AnEditedInverseFlatteningIsReportedAndReloadMendsIt)
{
    CopyRecords();
    Ellipsoid *ellipsoid = User().EllipsoidDAO->GetByCode(7022);
    ASSERT_NE(ellipsoid, nullptr);
    // The edited value is saved so the user database itself differs from the reference's 297.
    ellipsoid->inverseFlattening = 297.5;
    ASSERT_TRUE(User().EllipsoidDAO->Save(ellipsoid));

    auto checker = std::make_unique<EPSG_IntegrityChecker>(&Ref(), &User());
    checker->CheckAll();
    // A mismatch message gives the field label, then the expected and found values quoted on
    // indented lines; whole numbers are printed without decimals.
    const std::string mismatch =
        "inverse flattening:\n    expected: \"297\"\n    found:    \"297.5\"";
    EXPECT_EQ(ellipsoid->GetIntegrityStatus(), isHasMessages);
    EXPECT_EQ(ellipsoid->GetIntegrityMessages(), std::vector<std::string>{mismatch});
    CoordRefSys *ed50 = User().CoordRefSysDAO->GetByCode(4230);
    // A CRS that uses the edited ellipsoid is marked as having messages but holds none of its own,
    // while its datum is still marked as agreeing.
    EXPECT_EQ(ed50->GetIntegrityStatus(), isHasMessages);
    EXPECT_TRUE(ed50->GetIntegrityMessages().empty());
    EXPECT_EQ(ed50->datum->GetIntegrityStatus(), isEPSGAgrees);
    const std::vector<std::string> &report = checker->GetReport();
    const std::string line = "Ellipsoid 7022 International 1924: " + mismatch;
    // The header names the CRS, and the entity's line must follow it directly.
    const auto header = std::find(report.begin(), report.end(),
                                  "CRS 4230 ED50 has the following integrity errors:");
    ASSERT_NE(header, report.end());
    ASSERT_NE(header + 1, report.end());
    EXPECT_EQ(*(header + 1), line);
    // Every CRS on that datum reports the line under its own header.
    EXPECT_EQ(std::count(report.begin(), report.end(), line), 2);
    EXPECT_EQ(report.size(), 4u);

    // The entity asks its observer, the checker, to reload it from the reference.
    ASSERT_EQ(ellipsoid->GetObserver(), checker.get());
    // RequestReload returns the entity reloaded from the reference with 297, marks it as agreeing
    // and empties the checker's report.
    Entity *reloaded = ellipsoid->RequestReload();
    ASSERT_NE(reloaded, nullptr);
    EXPECT_DOUBLE_EQ(static_cast<Ellipsoid *>(reloaded)->inverseFlattening, 297.0);
    EXPECT_EQ(reloaded->GetIntegrityStatus(), isEPSGAgrees);
    EXPECT_TRUE(checker->GetReport().empty());
    // The reload also writes the reference value back into the user database row.
    EXPECT_EQ(Text(User(), "select inv_flattening from epsg_ellipsoid where ellipsoid_code = 7022"),
              "297.0");

    // Gone, the checker leaves no observer behind: a reload request reaches nobody.
    checker.reset();
    reloaded = User().EllipsoidDAO->GetByCode(7022);
    EXPECT_EQ(reloaded->GetObserver(), nullptr);
    // With no observer, RequestReload returns the entity it was called on, unchanged.
    EXPECT_EQ(reloaded->RequestReload(), reloaded);
    EXPECT_EQ(User().CoordRefSysDAO->GetByCode(23031)->GetObserver(), nullptr);
}

TEST_F(IntegrityCheckerTest, MissingReferenceRecordAndClosedDatabases)
{
    Exec(User(), "INSERT INTO epsg_datum (datum_code, datum_name, datum_type, ellipsoid_code, "
                 "prime_meridian_code, area_of_use_code, datum_scope, data_source, "
                 "revision_date, deprecated) VALUES (6999, 'Lost datum', 'geodetic', 7030, 8901, "
                 "0, '', 'USER', '2024-01-01', 0);");
    EPSG_IntegrityChecker checker(&Ref(), &User());
    std::vector<std::string> lines;
    Datum *lost = User().DatumDAO->GetByCode(6999);
    // Datum 6999 exists only in the user database, so the check adds one line saying no EPSG
    // record was found.
    EXPECT_EQ(checker.CheckEntity(lost, lines), isHasMessages);
    EXPECT_EQ(lines, std::vector<std::string>{"Datum 6999 Lost datum: Unable to find EPSG record"});

    EPSG_IntegrityChecker noUser(&Ref(), nullptr);
    EXPECT_FALSE(noUser.BothDatabasesOpen());
    noUser.CheckAll();
    EXPECT_TRUE(noUser.GetReport().empty());
    // Without both databases, CheckAll reports nothing and CheckEntity returns 0.
    EXPECT_EQ(noUser.CheckEntity(lost, lines), 0);

    // A checker that outlives its user database lets go of it.
    auto closing = std::make_unique<EPSG_IntegrityChecker>(&Ref(), &User());
    closing->CheckAll();
    // The user database is destroyed while the checker lives; the checker must notice, and neither
    // the next CheckAll nor its destruction may touch the freed database.
    m_user.reset();
    EXPECT_FALSE(closing->BothDatabasesOpen());
    closing->CheckAll();
    closing.reset();
}

TEST(IntegrityComparisons, TextsNumbersAndReferences)
{
    struct TextCase {
        const char *expected;
        const char *found;
        bool agree;
    };
    // A hyphen, letter case and outer spaces are ignored, but a missing or doubled inner space is
    // not; the non-ASCII byte pair is dropped rather than matched to a plain letter, so "Rseau"
    // agrees and "Reseau" does not.
    const TextCase texts[] = {
        {"WGS 84", "WGS84", false},         {"WGS-84", "WGS84", true},
        {"  ed50 ", "ED50", true},          {"Nouvelle Triangulation", "Nouvelle  Triangulation", false},
        {"R\xC3\xA9seau", "Reseau", false}, {"R\xC3\xA9seau", "Rseau", true},
    };
    for (const TextCase &c : texts) {
        Ellipsoid user;
        // A message is only added on disagreement, and it must equal the one FormatMismatch builds
        // from the same label and values.
        EXPECT_EQ(EPSG_IntegrityChecker::CompareText(user, "name", c.expected, c.found), c.agree)
            << c.expected << " / " << c.found;
        if (!c.agree) {
            EXPECT_EQ(user.GetIntegrityMessages(),
                      std::vector<std::string>{EPSG_IntegrityChecker::FormatMismatch(
                          "name", c.expected, c.found)});
        }
    }

    Ellipsoid user;
    // A difference of 5e-9 passes and one of 2e-8 fails, while a NaN found value never agrees.
    EXPECT_TRUE(EPSG_IntegrityChecker::CompareNumber(user, "SMA", 6378137.0, 6378137.0 + 5e-9));
    EXPECT_FALSE(EPSG_IntegrityChecker::CompareNumber(user, "SMA", 6378137.0, 6378137.0 + 2e-8));
    EXPECT_FALSE(EPSG_IntegrityChecker::CompareNumber(user, "SMA", 1.0, std::nan("")));
    // The found value is printed with enough digits to show the 2e-8 difference.
    EXPECT_EQ(user.GetIntegrityMessages()[0],
              "SMA:\n    expected: \"6378137\"\n    found:    \"6378137.00000002\"");

    UOM supplier(9122, "degree (supplier to define representation)", utAngle, 9101, 3.14159, 180);
    UOM degree(9102, "degree", utAngle, 9101, 3.14159, 180);
    UOM user1(45000, "site unit", utLength, 9001, 1, 1), user2(45001, "site unit", utLength, 9001, 1, 1);
    Datum holder;
    // Units 9122 and 9102 count as the same, a missing expected record agrees, a missing found
    // record adds "invalid" with the label, and two different non-EPSG codes disagree with both
    // shown as "non EPSG".
    EXPECT_TRUE(EPSG_IntegrityChecker::CompareReference(holder, "UOM", &supplier, &degree));
    EXPECT_TRUE(EPSG_IntegrityChecker::CompareReference(holder, "UOM", nullptr, &degree));
    EXPECT_FALSE(EPSG_IntegrityChecker::CompareReference(holder, "ellipsoid", &degree, nullptr));
    EXPECT_FALSE(EPSG_IntegrityChecker::CompareReference(holder, "UOM", &user1, &user2));
    EXPECT_EQ(holder.GetIntegrityMessages(),
              (std::vector<std::string>{
                  "invalid ellipsoid",
                  "UOM code:\n    expected: \"non EPSG\"\n    found:    \"non EPSG\""}));
}

TEST(IntegrityComparisons, OperationParametersPastTheMethodsListAreNamedByCode)
{
    CoordOpParm easting;
    easting.code = 8806;
    easting.name = "False easting";
    CoordOpMethod method;
    method.code = 9807;
    // The method lists only parameter 8806, so 8807 has no name to print and is named by its code.
    method.parameters = {&easting};
    CoordOpParmVal r1, r2, u1, u2;
    r1.parameterCode = u1.parameterCode = 8806;
    r1.value = 500000;
    u1.value = 500000;
    r1.uomCode = u1.uomCode = 9001;
    r2.parameterCode = u2.parameterCode = 8807;
    r2.value = 0;
    u2.value = 10;
    r2.uomCode = 9001;
    u2.uomCode = 9001;
    CoordOp ref, user;
    ref.code = user.code = 16031;
    ref.name = user.name = "UTM zone 31N";
    ref.method = user.method = &method;
    ref.parameterValues = {&r1, &r2};
    user.parameterValues = {&u1, &u2};
    // A checker with no databases can still compare two records held in memory.
    EPSG_IntegrityChecker checker(nullptr, nullptr);
    EXPECT_FALSE(checker.CompareCoordOp(ref, user));
    // The matching 8806 adds nothing; the one message gives the user's value for 8807, then the
    // reference's.
    EXPECT_EQ(user.GetIntegrityMessages(),
              std::vector<std::string>{"parameter \"8807\" has value \"10\" but reference "
                                       "parameter has value \"0\""});
}

} // namespace
