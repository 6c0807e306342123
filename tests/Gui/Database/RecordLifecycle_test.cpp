// What the detail forms, the entity cache and the user database hold after saves, copies,
// deletes and changes made in other windows: they agree, and nothing is stored that the user
// did not ask for. Offscreen, on a user database written from the reference fixture plus a few
// user records that name each other.
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "WindowFixture.h"
#include "Domain/EPSG/Database/Filters.h"
#include "Domain/EPSG/Database/Tables/CoordOp_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Ellipsoid_EPSG_DAO.h"
#include "Domain/EPSG/Entities/CoordOp.h"
#include "Domain/EPSG/Entities/CoordOpParmVal.h"
#include "Domain/EPSG/Entities/Ellipsoid.h"
#include "Gui/Database/CRSForms.h"
#include "Gui/Database/CRSMediators.h"
#include "Gui/Database/ColumnControls.h"
#include "Gui/Database/DBFormFactory.h"
#include "Gui/Database/DetailForms.h"
#include "Gui/Database/EntityFrames.h"
#include "Gui/Logic/CRSWindowRules.h"

using Gui::DBForm;
using namespace Gui::MsgResult;

namespace {

class RecordTest : public WindowTest {
protected:
    // Ellipsoid 40100 (a and b) under datum 40200 under CRS 40300, the base of CRS 40301;
    // datum 40201 is the member of ensemble 40202.
    std::string ExtraUserRows() const override
    {
        return "INSERT INTO epsg_ellipsoid VALUES (40100, 'User spheroid', 6378000.0, 9001, NULL, "
               "6356000.0, 2, NULL, '', 'USER', '2024-06-01', '', 0);"
               "INSERT INTO epsg_datum VALUES (40200, 'User datum', 'geodetic', NULL, NULL, 40100, "
               "8901, 0, '', NULL, '', 'USER', '2024-06-01', '', 0, NULL, '2020-01-01', NULL, "
               "NULL, NULL);"
               "INSERT INTO epsg_datum VALUES (40201, 'Member datum', 'geodetic', NULL, NULL, "
               "7022, 8901, 0, '', NULL, '', 'USER', '2024-06-01', '', 0, NULL, NULL, NULL, NULL, "
               "NULL);"
               "INSERT INTO epsg_datum VALUES (40202, 'User ensemble', 'ensemble', NULL, NULL, "
               "NULL, NULL, 0, '', NULL, '', 'USER', '2024-06-01', '', 0, NULL, NULL, NULL, NULL, "
               "NULL);"
               "INSERT INTO epsg_datumensemblemember VALUES (40202, 40201, 1);"
               "INSERT INTO epsg_coordinatereferencesystem VALUES (40300, 'User geographic', NULL, "
               "'geographic 2D', 6422, 40200, NULL, NULL, NULL, NULL, '', NULL, '', 'USER', "
               "'2024-06-01', '', 0, 1);"
               "INSERT INTO epsg_coordinatereferencesystem VALUES (40301, 'User projected', NULL, "
               "'projected', 4400, NULL, 40300, 16031, NULL, NULL, '', NULL, '', 'USER', "
               "'2024-06-01', '', 0, 1);";
    }
    // The code shown by a reference combo.
    static int Shown(Gui::TColumnComboBox *combo)
    {
        return combo->currentIndex() < 0 ? 0 : combo->RowText(combo->currentIndex(), 0).toInt();
    }
    static void Click(QWidget *form, const char *button)
    {
        QTest::mouseClick(form->findChild<QPushButton *>(button), Qt::LeftButton);
    }
    // Delete in a form of its own, answered Yes; the form is gone afterwards.
    // Yes to the delete, No to the records only it uses (when it offers any).
    static void DeleteInForm(DBForm *form)
    {
        Gui::QueueMessageBoxAnswer(Yes);
        Gui::QueueMessageBoxAnswer(No);
        Click(form, "DeleteBtn");
        Gui::ClearNextMessageBoxAnswer();
        Flush();
    }
};

} // namespace

// A form left open keeps its record while another window adds or deletes records listed
// before its reference, and it still has nothing to save.
TEST_F(RecordTest, OpenFormsKeepTheirReferencesWhenOtherWindowsChangeTheLists)
{
    Gui::TDatumDetails datum(nullptr, user.get(), 0, 0, 6230);
    Gui::TCRSDetails crs(nullptr, user.get(), 0, 0, 27700);
    auto *ellipsoid = static_cast<Gui::TColumnComboBox *>(datum.Ellipsoid);
    ASSERT_EQ(Shown(ellipsoid), 7022);
    ASSERT_EQ(Shown(crs.SourceCRS), 4277);

    // Another window adds an ellipsoid and a CRS listed first, then deletes the first ones.
    auto *added = new Domain::EPSG::Ellipsoid();
    added->code = 7000;
    added->name = "Added first";
    added->semiMajorAxis = 6378000;
    added->inverseFlattening = 300;
    added->uomCode = 9001;
    ASSERT_TRUE(user->EllipsoidDAO->Save(added));
    user->GetSQLite()->ExecuteCommand(
        "insert into epsg_coordinatereferencesystem select 4001, 'Added first', "
        "area_of_use_code, coord_ref_sys_kind, coord_sys_code, datum_code, base_crs_code, "
        "projection_conv_code, cmpd_horizcrs_code, cmpd_vertcrs_code, crs_scope, remarks, "
        "information_source, data_source, revision_date, change_id, show_crs, deprecated from "
        "epsg_coordinatereferencesystem where coord_ref_sys_code = 4230");
    user->NotifyAllChanged();
    EXPECT_EQ(Shown(ellipsoid), 7022);
    EXPECT_EQ(Shown(crs.SourceCRS), 4277);
    EXPECT_TRUE(datum.IsSaved());
    EXPECT_TRUE(crs.IsSaved());

    ASSERT_TRUE(user->EllipsoidDAO->DeleteByCode(7000));
    ASSERT_TRUE(user->EllipsoidDAO->DeleteByCode(7001));
    EXPECT_EQ(Shown(ellipsoid), 7022);
    EXPECT_TRUE(datum.IsSaved());
    // Closing asks nothing and stores nothing.
    datum.close();
    EXPECT_TRUE(Gui::TakeMessageBoxRecords().empty());
    EXPECT_EQ(Query("select ellipsoid_code from epsg_datum where datum_code = 6230"), "7022");
}

// Delete refuses EPSG records and records still named by others, with the reason and before
// any question; nothing is deleted.
TEST_F(RecordTest, DeleteRefusesEPSGAndUsedRecords)
{
    struct Case {
        int type, code;
        const char *table, *column, *reason;
    } cases[] = {
        {11, 7022, "epsg_ellipsoid", "ellipsoid_code", "Cannot delete EPSG data"},
        {9, 6230, "epsg_datum", "datum_code", "Cannot delete EPSG data"},
        {11, 40100, "epsg_ellipsoid", "ellipsoid_code", "Datum: 40200 - User datum"},
        {9, 40200, "epsg_datum", "datum_code", "Coordinate Reference System: 40300 - User geographic"},
        {7, 40300, "epsg_coordinatereferencesystem", "coord_ref_sys_code",
         "Coordinate Reference System: 40301 - User projected"},
        {9, 40201, "epsg_datum", "datum_code", "Datum: 40202 - User ensemble"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        DBForm *form = CreateDBForm(c.type, nullptr, c.code, 0, 0, user.get());
        ASSERT_NE(form, nullptr);
        Gui::QueueMessageBoxAnswer(Ok);
        Click(form, "DeleteBtn");
        const auto boxes = Gui::TakeMessageBoxRecords();
        ASSERT_EQ(boxes.size(), 1u) << "refused before the question";
        EXPECT_NE(boxes[0].text.find(c.reason), std::string::npos) << boxes[0].text;
        EXPECT_EQ(Count(std::string("from ") + c.table + " where " + c.column + " = " +
                        std::to_string(c.code)),
                  1);
        delete form;
    }
}

// A CRS takes its coordinate operations along: the question names them before the answer.
TEST_F(RecordTest, DeletingACRSNamesTheOperationsThatGoWithIt)
{
    DeleteInForm(new Gui::TCRSDetails(nullptr, user.get(), 0, 0, 40301));
    user->GetSQLite()->ExecuteCommand(
        "insert into epsg_coordoperation (coord_op_code, coord_op_name, coord_op_type, "
        "source_crs_code, target_crs_code, coord_op_method_code, data_source, revision_date, "
        "show_operation, deprecated) values (40400, 'User geographic to WGS 84', "
        "'transformation', 40300, 4326, 9603, 'USER', '2026-01-01', 1, 0)");
    Gui::TakeMessageBoxRecords();
    Gui::QueueMessageBoxAnswer(No);
    auto *form = new Gui::TCRSDetails(nullptr, user.get(), 0, 0, 40300);
    Click(form, "DeleteBtn");
    const auto boxes = Gui::TakeMessageBoxRecords();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("These go with it:"), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("\n    Coordinate Operation: 40400 - User geographic to WGS 84"
                                 "\n\n CONFIRM DELETE?"),
              std::string::npos)
        << boxes[0].text;
    EXPECT_EQ(Count("from epsg_coordoperation where coord_op_code = 40400"), 1);
    DeleteInForm(form);
    EXPECT_EQ(Count("from epsg_coordinatereferencesystem where coord_ref_sys_code = 40300"), 0);
    EXPECT_EQ(Count("from epsg_coordoperation where coord_op_code = 40400"), 0);
}

// An ensemble takes its member rows along; its member may go afterwards.
TEST_F(RecordTest, DeletingAnEnsembleDeletesItsMemberRows)
{
    DeleteInForm(new Gui::TDatumDetails(nullptr, user.get(), 0, 0, 40202));
    EXPECT_EQ(Count("from epsg_datum where datum_code = 40202"), 0);
    EXPECT_EQ(Count("from epsg_datumensemblemember where datum_ensemble_code = 40202"), 0);
    DeleteInForm(new Gui::TDatumDetails(nullptr, user.get(), 0, 0, 40201));
    EXPECT_EQ(Count("from epsg_datum where datum_code = 40201"), 0);
}

// Once its user is deleted, a record may go.
TEST_F(RecordTest, ARecordMayGoOnceItsUsersAreGone)
{
    DeleteInForm(new Gui::TCRSDetails(nullptr, user.get(), 0, 0, 40301));
    // The projected CRS is gone, its base may go now.
    EXPECT_EQ(Count("from epsg_coordinatereferencesystem where coord_ref_sys_code = 40301"), 0);
    EXPECT_EQ(Gui::DeleteRefusal(user.get(), Domain::EPSG::etCoordRefSys, 40300), "");
    EXPECT_NE(Gui::DeleteRefusal(user.get(), Domain::EPSG::etDatum, 40200).find("40300"),
              std::string::npos);
}

// A copy of a CRS, datum or operation gets a usage of its own with the source's extent and
// scope text, and its form shows them as stored.
TEST_F(RecordTest, CopiesAreUsedWhereTheirSourcesAre)
{
    struct Case {
        int type, code;
        const char *table;
    } cases[] = {{9, 6230, "epsg_datum"},
                 {7, 4230, "epsg_coordinatereferencesystem"},
                 {3, 1133, "epsg_coordoperation"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table);
        DBForm *form = CreateDBForm(c.type, nullptr, c.code, 0, 0, user.get());
        ASSERT_NE(form, nullptr);
        Click(form, "CopyBtn");
        const auto opened = form->findChildren<DBForm *>();
        ASSERT_EQ(opened.size(), 1);
        DBForm *copy = opened[0];
        const auto usageOf = [&](int code) {
            return Query("select u.extent_code || '/' || s.scope from epsg_usage u join epsg_scope "
                         "s on s.scope_code = u.scope_code where u.object_table_name = '" +
                         std::string(c.table) + "' and u.object_code = " + std::to_string(code));
        };
        EXPECT_EQ(usageOf(copy->GetCode()), usageOf(c.code));
        auto *extent = copy->findChild<Gui::TColumnComboBox *>("Extent");
        ASSERT_NE(extent, nullptr);
        EXPECT_EQ(std::to_string(Shown(extent)) + usageOf(copy->GetCode()).substr(4),
                  usageOf(c.code));
        EXPECT_TRUE(copy->IsSaved());
        delete form;
    }
}

// A copy is written once, in its own transaction: once that is committed nothing writes it
// again, so a write that the file would refuse afterwards (here every update of a CRS) cannot
// have the copy reported as not saved while the file holds it.
TEST_F(RecordTest, ACommittedCopyOpensWithoutAFailureReported)
{
    user->GetSQLite()->ExecuteScript("create trigger no_updates before update on "
                                     "epsg_coordinatereferencesystem begin select "
                                     "raise(abort, 'no updates'); end;");
    DBForm *form = CreateDBForm(7, nullptr, 4230, 0, 0, user.get());
    ASSERT_NE(form, nullptr);
    const int before = Count("from epsg_coordinatereferencesystem");
    Gui::QueueMessageBoxAnswer(Ok); // for a box that must not come
    Click(form, "CopyBtn");
    EXPECT_EQ(Gui::PendingMessageBoxAnswers(), 1u);
    EXPECT_TRUE(Gui::TakeMessageBoxRecords().empty());
    Gui::ClearNextMessageBoxAnswer();
    EXPECT_EQ(Count("from epsg_coordinatereferencesystem"), before + 1);
    const auto opened = form->findChildren<DBForm *>();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(Count("from epsg_coordinatereferencesystem where coord_ref_sys_code = " +
                    std::to_string(opened[0]->GetCode())),
              1);
    delete form;
}

// Copying an operation leaves the source's parameter values naming the source.
TEST_F(RecordTest, ACopiedOperationKeepsTheSourceValues)
{
    Gui::TCoordOpDetails form(nullptr, user.get(), 0, 0, 1133);
    Click(&form, "CopyBtn");
    const auto opened = form.findChildren<DBForm *>();
    ASSERT_EQ(opened.size(), 1);
    const int copy = opened[0]->GetCode();
    Domain::EPSG::CoordOp *source = user->CoordOpDAO->GetByCode(1133);
    ASSERT_EQ(source->parameterValues.size(), 3u);
    for (const Domain::EPSG::CoordOpParmVal *value : source->parameterValues)
        EXPECT_EQ(value->operationCode, 1133);
    EXPECT_EQ(Count("from epsg_coordoperationparamvalue where coord_op_code = 1133"), 3);
    EXPECT_EQ(Count("from epsg_coordoperationparamvalue where coord_op_code = " +
                    std::to_string(copy)),
              3);
    EXPECT_TRUE(form.IsSaved());
}

// A saved extent is what the form, a new form and the next save see; a saved scope shared
// with other records becomes this record's own and stays so.
TEST_F(RecordTest, SaveThenSaveKeepsTheSavedExtentAndScope)
{
    Gui::TCRSDetails form(nullptr, user.get(), 0, 0, 23031);
    ASSERT_EQ(Shown(form.Extent), 1634);
    for (int row = 0; row < form.Extent->count(); ++row)
        if (form.Extent->RowText(row, 0) == "1262")
            form.Extent->setCurrentIndex(row);
    ASSERT_TRUE(form.ValidateAndSave());
    EXPECT_EQ(Query("select extent_code from epsg_usage where usage_code = 10006"), "1262");
    EXPECT_EQ(Shown(form.Extent), 1262);
    EXPECT_TRUE(form.IsSaved());

    form.Scope->setPlainText("Offshore engineering.");
    ASSERT_TRUE(form.ValidateAndSave());
    EXPECT_EQ(Query("select extent_code from epsg_usage where usage_code = 10006"), "1262");
    EXPECT_EQ(Query("select s.scope from epsg_usage u join epsg_scope s on s.scope_code = "
                    "u.scope_code where u.usage_code = 10006"),
              "Offshore engineering.");
    EXPECT_EQ(Query("select scope from epsg_scope where scope_code = 1142"),
              "Engineering survey, topographic mapping.");
    EXPECT_EQ(form.Scope->toPlainText(), "Offshore engineering.");
    EXPECT_TRUE(form.IsSaved());

    Gui::TCRSDetails fresh(nullptr, user.get(), 0, 0, 23031);
    EXPECT_EQ(Shown(fresh.Extent), 1262);
    EXPECT_EQ(fresh.Scope->toPlainText(), "Offshore engineering.");
    Gui::TCRSDetails sharing(nullptr, user.get(), 0, 0, 27700);
    EXPECT_EQ(sharing.Scope->toPlainText(), "Engineering survey, topographic mapping.");
}

// A dynamic datum shows its frame reference epoch: saving it keeps the publication date.
TEST_F(RecordTest, DynamicDatumKeepsItsPublicationDate)
{
    Gui::TDatumDetails form(nullptr, user.get(), 0, 0, 1166);
    EXPECT_EQ(form.PublicationDate->text(), "1984");
    ASSERT_TRUE(form.ValidateAndSave());
    EXPECT_EQ(Query("select publication_date || '/' || frame_reference_epoch from epsg_datum "
                    "where datum_code = 1166"),
              "1984-01-01/1984.0");
    form.PublicationDate->setText("2005.5");
    ASSERT_TRUE(form.ValidateAndSave());
    EXPECT_EQ(Query("select publication_date || '/' || frame_reference_epoch from epsg_datum "
                    "where datum_code = 1166"),
              "1984-01-01/2005.5");
    Gui::QueueMessageBoxAnswer(Ok);
    form.PublicationDate->setText("20x5");
    EXPECT_FALSE(form.ValidateAndSave());
    EXPECT_EQ(Gui::LastMessageBox().text, "Frame reference epoch: \"20x5\" is not a number");
    EXPECT_EQ(Query("select frame_reference_epoch from epsg_datum where datum_code = 1166"),
              "2005.5");
}

// A datum's saved extent is what the form shows afterwards; its anchor epoch is read whole.
TEST_F(RecordTest, DatumShowsTheSavedExtentAndRefusesABadAnchorEpoch)
{
    Gui::TDatumDetails form(nullptr, user.get(), 0, 0, 6230);
    ASSERT_EQ(Shown(static_cast<Gui::TColumnComboBox *>(form.Extent)), 1296);
    auto *extent = static_cast<Gui::TColumnComboBox *>(form.Extent);
    for (int row = 0; row < extent->count(); ++row)
        if (extent->RowText(row, 0) == "1297")
            extent->setCurrentIndex(row);
    ASSERT_TRUE(form.ValidateAndSave());
    EXPECT_EQ(Query("select extent_code from epsg_usage where usage_code = 10011"), "1297");
    EXPECT_EQ(Shown(extent), 1297);
    EXPECT_TRUE(form.IsSaved());
    Gui::TDatumDetails fresh(nullptr, user.get(), 0, 0, 6230);
    EXPECT_EQ(Shown(static_cast<Gui::TColumnComboBox *>(fresh.Extent)), 1297);

    ASSERT_TRUE(form.AnchorEpoch->isVisibleTo(&form));
    const std::string anchor =
        Query("select coalesce(anchor_epoch, '') from epsg_datum where datum_code = 6230");
    form.AnchorEpoch->setText("2010.x");
    Gui::QueueMessageBoxAnswer(Ok);
    EXPECT_FALSE(form.ValidateAndSave());
    EXPECT_EQ(Gui::LastMessageBox().text, "Anchor Epoch: \"2010.x\" is not a number");
    EXPECT_EQ(Query("select coalesce(anchor_epoch, '') from epsg_datum where datum_code = 6230"),
              anchor);
    form.AnchorEpoch->setText(" 2010.5 ");
    ASSERT_TRUE(form.ValidateAndSave());
    EXPECT_EQ(Query("select anchor_epoch from epsg_datum where datum_code = 6230"), "2010.5");
}

// An ellipsoid defined by a and b keeps b as edited; 1/f stays derived.
TEST_F(RecordTest, EllipsoidKeepsAnEditedSemiMinorAxis)
{
    Gui::TEllipsoidDetails form(nullptr, user.get(), 0, 0, 40100);
    ASSERT_TRUE(form.Comp_f->isVisibleTo(&form));
    // The worked-out 1/f is shown and cannot be typed over; a and b can.
    EXPECT_TRUE(form.InvFlattening->isReadOnly());
    EXPECT_FALSE(form.SMinA->isReadOnly());
    EXPECT_FALSE(form.SMA->isReadOnly());
    form.SMinA->setText("6356001.5");
    ASSERT_TRUE(form.ValidateAndSave());
    EXPECT_EQ(Query("select semi_major_axis || '/' || semi_minor_axis || '/' || "
                    "coalesce(inv_flattening, 0) from epsg_ellipsoid where ellipsoid_code = 40100"),
              "6378000.0/6356001.5/0.0");
    EXPECT_EQ(form.SMinA->text(), "6356001.500");
    EXPECT_TRUE(form.IsSaved());
}

// Texts that are no number, or numbers that make no ellipsoid, are refused naming the field;
// the row stays as it was.
TEST_F(RecordTest, EllipsoidRefusesBadValuesBeforeSaving)
{
    const std::string row = "select semi_major_axis || '/' || coalesce(semi_minor_axis, '') || "
                            "'/' || coalesce(inv_flattening, '') from epsg_ellipsoid where "
                            "ellipsoid_code = ";
    struct Case {
        int code;
        const char *field, *text, *message;
    } cases[] = {
        {7022, "SMA", "6378x388", "Semi-major axis: \"6378x388\" is not a number"},
        {7022, "SMA", "", "Semi-major axis: a number is required"},
        {7022, "SMA", "1e999", "Semi-major axis: 1e999 is too large for a number"},
        {7022, "SMA", "6378,388", "Semi-major axis: \"6378,388\" is not a number (\".\" is the decimal separator)"},
        {7022, "SMA", "nan", "Semi-major axis: \"nan\" is not a number"},
        {7022, "SMA", "-6378388", "Semi-major axis: must be greater than 0"},
        {7022, "InvFlattening", "--297", "Inverse flattening: \"--297\" is not a number"},
        {7022, "InvFlattening", "1", "Inverse flattening: must be greater than 1"},
        {7022, "InvFlattening", "0.5", "Inverse flattening: must be greater than 1"},
        {40100, "SMinA", "0", "Semi-minor axis: must be greater than 0"},
        {40100, "SMinA", "6378000.5",
         "Semi-minor axis: must not be greater than the semi-major axis"},
        {40100, "SMinA", "63560OO", "Semi-minor axis: \"63560OO\" is not a number"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.text);
        const std::string before = Query(row + std::to_string(c.code));
        Gui::TEllipsoidDetails form(nullptr, user.get(), 0, 0, c.code);
        form.findChild<QLineEdit *>(c.field)->setText(c.text);
        Gui::QueueMessageBoxAnswer(Ok);
        Click(&form, "SaveBtn");
        const auto boxes = Gui::TakeMessageBoxRecords();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.message);
        EXPECT_EQ(Query(row + std::to_string(c.code)), before);
    }
}

// The other forms that save read their numbers the same way.
TEST_F(RecordTest, OtherFormsRefuseTextsThatAreNoNumber)
{
    {
        Gui::TPrimeMeridianDetails form(nullptr, user.get(), 0, 0, 8901);
        form.GLon->setText("0x");
        Gui::QueueMessageBoxAnswer(Ok);
        EXPECT_FALSE(form.ValidateAndSave());
        EXPECT_EQ(Gui::LastMessageBox().text, "Greenwich longitude: \"0x\" is not a number");
    }
    {
        Gui::TUOMDetails form(nullptr, user.get(), 0, 0, 9102);
        const std::string before =
            Query("select factor_b from epsg_unitofmeasure where uom_code = 9102");
        form.FactorB->setText("3.14159x");
        Gui::QueueMessageBoxAnswer(Ok);
        EXPECT_FALSE(form.ValidateAndSave());
        EXPECT_EQ(Gui::LastMessageBox().text, "Factor B: \"3.14159x\" is not a number");
        form.FactorB->setText("1");
        form.FactorC->setText("0");
        Gui::QueueMessageBoxAnswer(Ok);
        EXPECT_FALSE(form.ValidateAndSave());
        EXPECT_EQ(Gui::LastMessageBox().text, "Factor C: must not be 0");
        EXPECT_EQ(Query("select factor_b from epsg_unitofmeasure where uom_code = 9102"), before);
        // Both 0 is only for the units that convert by their code (the sexagesimal units); the
        // degree would convert every value to 0.
        form.FactorB->setText("0");
        Gui::QueueMessageBoxAnswer(Ok);
        EXPECT_FALSE(form.ValidateAndSave());
        EXPECT_EQ(Gui::LastMessageBox().text, "Factor B: must not be 0");
        EXPECT_EQ(Query("select factor_b || '/' || factor_c from epsg_unitofmeasure where uom_code = 9102"),
                  "3.14159265358979/180.0");
    }
    {
        Gui::TCoordOpDetails form(nullptr, user.get(), 0, 0, 16031);
        form.Grid->item(3, 1)->setText("500 000");
        Gui::QueueMessageBoxAnswer(Ok);
        EXPECT_FALSE(form.ValidateAndSave());
        EXPECT_EQ(Gui::LastMessageBox().text.rfind("False easting: \"500 000\" is not", 0), 0u)
            << Gui::LastMessageBox().text;
        EXPECT_EQ(Query("select parameter_value from epsg_coordoperationparamvalue where "
                        "coord_op_code = 16031 and parameter_code = 8806"),
                  "500000.0");
    }
}

// Replacing a step of a concatenated operation is a change.
TEST_F(RecordTest, AReplacedStepIsAChange)
{
    Gui::TCoordOpDetails form(nullptr, user.get(), 0, 0, 8047);
    ASSERT_TRUE(form.IsUnchanged());
    auto *steps = static_cast<Gui::TColumnComboBox *>(form.Step);
    ASSERT_GT(steps->count(), 0);
    const int last = steps->count() - 1;
    QStringList kept;
    for (int column = 0; column < 4; ++column)
        kept << steps->RowText(last, column);
    // The last step replaced by another operation: as many steps, one code differs.
    form.DeleteStepBtnClick();
    steps->AddRow({kept[0], "1133", "ED50 to WGS 84 (1)", ""}, QIcon());
    EXPECT_FALSE(form.IsUnchanged());
    form.DeleteStepBtnClick();
    steps->AddRow(kept, QIcon());
    EXPECT_TRUE(form.IsUnchanged());
}

// The parameter grid of a wizard keeps what was typed while its method stays the same.
TEST_F(RecordTest, ParameterGridKeepsTypedValuesForTheSameMethod)
{
    QTableWidget grid;
    grid.setColumnCount(3);
    Gui::ParmGridMediator parms(&grid, user.get());
    parms.SetMethod(9807);
    ASSERT_EQ(grid.rowCount(), 5);
    grid.item(3, 1)->setText("400000");
    // A change elsewhere in the database (a copy) empties the caches.
    user->ResetCaches();
    parms.KeepMethod(9807);
    EXPECT_EQ(grid.item(3, 1)->text(), "400000");
    EXPECT_EQ(parms.GetParameters().at(8806).value, "400000");
    parms.KeepMethod(9804);
    EXPECT_EQ(grid.item(3, 1)->text(), "");
}

// A searched text matches as typed: "_" and "%" are no wildcards.
TEST_F(RecordTest, SearchTextsMatchLiterally)
{
    user->GetSQLite()->ExecuteCommand(
        "update epsg_coordinatereferencesystem set coord_ref_sys_name = 'site a_b' where "
        "coord_ref_sys_code = 40300");
    const auto found = [this](const std::string &text) {
        std::vector<Domain::EPSG::EntitySummary> rows;
        user->CoordRefSysDAO->GetSummaries(rows, Domain::EPSG::FilterByPartialCRSNameOrCode(text));
        std::vector<int> codes;
        for (const auto &row : rows)
            codes.push_back(row.code);
        return codes;
    };
    EXPECT_EQ(found("_"), std::vector<int>{40300});
    EXPECT_EQ(found("a_b"), std::vector<int>{40300});
    EXPECT_TRUE(found("%").empty());
    EXPECT_TRUE(found("0%").empty());
    EXPECT_TRUE(found("a\\b").empty());
    EXPECT_EQ(found("ED50 /"), std::vector<int>{23031});
}

// What the user typed in a form survives another window's save of the same record and a reload
// of everything (as an import makes); the form's lists keep their picks. Its Save then says that
// the record changed meanwhile and stores nothing unless told to. A form without edits shows the
// record as stored now.
TEST_F(RecordTest, TypedTextSurvivesChangesMadeElsewhereAndSaveAsksBeforeOverwriting)
{
    user->GetSQLite()->ExecuteCommand(
        "insert into epsg_usage values (40900, 'epsg_datum', 40200, 1262, 1180)");
    auto *edited = new Gui::TDatumDetails(nullptr, user.get(), 0, 0, 40200);
    auto *other = new Gui::TDatumDetails(nullptr, user.get(), 0, 0, 40200);
    auto *idle = new Gui::TDatumDetails(nullptr, user.get(), 0, 0, 40200);
    for (DBForm *form : {static_cast<DBForm *>(edited), static_cast<DBForm *>(other),
                         static_cast<DBForm *>(idle)})
        form->show();
    QLineEdit *name = edited->IDFrame()->Name;
    QTest::keyClick(name, Qt::Key_End);
    QTest::keyClicks(name, " A");
    ASSERT_EQ(name->text(), "User datum A");

    other->Origin->setPlainText("Fixed on pillar 3");
    Click(other, "SaveBtn");
    ASSERT_EQ(Query("select origin_description from epsg_datum where datum_code = 40200"),
              "Fixed on pillar 3");
    EXPECT_TRUE(Gui::TakeMessageBoxRecords().empty());
    EXPECT_EQ(name->text(), "User datum A");
    EXPECT_EQ(Shown(edited->Ellipsoid), 40100);
    EXPECT_EQ(Shown(edited->Extent), 1262);
    EXPECT_EQ(idle->Origin->toPlainText(), "Fixed on pillar 3");
    EXPECT_TRUE(idle->IsSaved());

    // Everything reloaded: the caches are emptied, every form takes its record again.
    user->ResetCaches();
    EXPECT_EQ(name->text(), "User datum A");
    EXPECT_EQ(Shown(edited->Ellipsoid), 40100);
    EXPECT_FALSE(edited->IsSaved());
    EXPECT_EQ(idle->Origin->toPlainText(), "Fixed on pillar 3");

    Gui::QueueMessageBoxAnswer(No);
    Click(edited, "SaveBtn");
    auto boxes = Gui::TakeMessageBoxRecords();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("40200 was changed in another window"), std::string::npos)
        << boxes[0].text;
    // Yes writes over the other window's change: Enter answers No.
    EXPECT_EQ(boxes[0].buttons, Gui::MsgButtons::YesNo | Gui::MsgButtons::DefaultSecond);
    EXPECT_EQ(Query("select datum_name from epsg_datum where datum_code = 40200"), "User datum");
    EXPECT_EQ(name->text(), "User datum A");

    Gui::QueueMessageBoxAnswer(Yes);
    Click(edited, "SaveBtn");
    EXPECT_EQ(Gui::TakeMessageBoxRecords().size(), 1u);
    EXPECT_EQ(Query("select datum_name from epsg_datum where datum_code = 40200"), "User datum A");
    // Saved: the other forms show it, and closing asks nothing.
    EXPECT_EQ(idle->IDFrame()->Name->text(), "User datum A");
    for (DBForm *form : {static_cast<DBForm *>(edited), static_cast<DBForm *>(other),
                         static_cast<DBForm *>(idle)})
        EXPECT_TRUE(form->close());
    EXPECT_TRUE(Gui::TakeMessageBoxRecords().empty());
}

// A form whose record nobody else changed saves without a question, also after saves of other
// records of its kind.
TEST_F(RecordTest, ASaveAsksNothingWhenOnlyOtherRecordsChanged)
{
    auto *edited = new Gui::TDatumDetails(nullptr, user.get(), 0, 0, 40201);
    auto *other = new Gui::TDatumDetails(nullptr, user.get(), 0, 0, 40200);
    edited->show();
    other->show();
    edited->Origin->setPlainText("Mine");
    other->Origin->setPlainText("Theirs");
    Gui::QueueMessageBoxAnswer(Yes); // the datum has no extent yet: saved as it is
    Click(other, "SaveBtn");
    EXPECT_EQ(edited->Origin->toPlainText(), "Mine");
    Gui::TakeMessageBoxRecords();
    Gui::QueueMessageBoxAnswer(Yes);
    Click(edited, "SaveBtn");
    const auto boxes = Gui::TakeMessageBoxRecords();
    for (const auto &box : boxes)
        EXPECT_EQ(box.text.find("changed in another window"), std::string::npos) << box.text;
    EXPECT_EQ(Query("select origin_description from epsg_datum where datum_code = 40201"), "Mine");
    edited->close();
    other->close();
}
