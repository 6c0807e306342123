// The CRS Manager window on the reference fixture (read-only), a fresh user database made by
// EPSG_DB::CreateUserDB and brought up to date by the populator, and an in-memory working
// database; rows checked in SQLite.
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "PickCode.h"
#include "WindowFixture.h"
#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Management/CRSManager.h"
#include "Domain/EPSG/Population/EPSG_DB_Populator.h"
#include "Domain/EPSG/Projections/Projection.h"
#include "Domain/EPSG/Projections/ProjectionFactory.h"
#include "Domain/GeoFiles/GeoFileTestSupport.h"
#include "Gui/Database/CRSManagerCRSPage.h"
#include "Gui/Database/CRSManagerCopyPage.h"
#include "Gui/Database/CRSManagerDeletePage.h"
#include "Gui/Database/CRSManagerForm.h"
#include "Gui/Database/CRSManagerGeoImportPage.h"
#include "Gui/Database/CRSManagerTransformationPage.h"
#include "Gui/Database/CRSManagerViewPage.h"
#include "Gui/Database/ColumnControls.h"
#include "Gui/Database/ListControlMediators.h"
#include "Gui/Shell/ListDialog.h"
#include "Gui/Shell/ListMediators.h"

using namespace Gui::MsgResult;
using Gui::TCRSManagerForm;
using Domain::EPSG::EPSG_DB;

namespace {

class ManagerTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        NewUserDatabase("fresh");
        working = std::make_unique<EPSG_DB>(EPSG_DB::WorkingMode, "", dir.Path().string(), true, false);
        ASSERT_FALSE(working->IsNotOpen());
    }
    void TearDown() override
    {
        Flush();
        working.reset();
        fresh.reset();
        WindowTest::TearDown();
    }
    // A new populated user database in a folder of its own becomes `fresh`.
    void NewUserDatabase(const std::string &folder)
    {
        fresh.reset();
        std::filesystem::create_directories(dir.Path() / folder);
        fresh = EPSG_DB::CreateUserDB((dir.Path() / folder / "epsg_user_v10.db").string(),
                                      (dir.Path() / folder).string(), false);
        ASSERT_FALSE(fresh->IsNotOpen());
        Domain::EPSG::EPSG_DB_Populator(fresh.get()).Populate();
    }
    int FreshCount(const std::string &fromWhere)
    {
        return fresh->GetSQLite()->ExecuteScalar("select count(*) " + fromWhere);
    }
    // The main window's set-up: reference and user database, no working database.
    std::unique_ptr<TCRSManagerForm> Open()
    {
        return std::make_unique<TCRSManagerForm>(nullptr, ref.get(), fresh.get(), nullptr, nullptr);
    }
    // Answers the next list dialog with the entry of the code.
    static void AnswerListDialog(int code)
    {
        QTimer::singleShot(0, [code] {
            auto *dialog = qobject_cast<TListDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            for (int i = 0; i < dialog->ListBox->count(); ++i)
                if (dialog->ListBox->item(i)->data(Qt::UserRole).toInt() == code)
                    dialog->ListBox->setCurrentRow(i);
            dialog->OKBtnClick();
        });
    }
    // A new projected CRS named `name` with a new projection, up to the projection's step: the
    // base CRS (ED50, 4230) from the reference, the rest (the Cartesian CS 4400) from the user
    // database.
    static void ToTheProjectionStep(TCRSManagerForm &form, const char *name)
    {
        form.CRSPage->CRSName->setText(name);
        form.CRSPage->TypeList("CRSType")->SetItemIndex(3);
        form.CRSPage->RefreshCRSPage();
        EXPECT_FALSE(form.CRSPage->ProjectedCRSOptionsPanel->isHidden());
        form.CRSPage->BaseGeographicCRSDB->button(0)->click();
        PickCode(form.CRSPage->BaseGeographicCRS, 4230);
        PickCode(form.CRSPage->ProjectedCS, 4400);
        // A database choice rebuilds the parameter rows, so the choices come first.
        form.CRSPage->CRSProjectionExtentDB->button(0)->click();
        form.CRSPage->CRSExtentDB->button(0)->click();
        form.CRSPage->CRSWizardNextButton->click();
    }
    void CopyFromReference(TCRSManagerForm &form, int type, int code)
    {
        form.CopyPage->TypeList("CopyEntityTypeList")->SelectByTag(type, 0);
        form.CopyPage->RefreshCopyPage();
        PickCode(form.CopyPage->CopyEntityList, code);
        Gui::SetNextMessageBoxAnswer(Ok);
        form.CopyPage->CopyEntityButton->click();
    }

    std::unique_ptr<EPSG_DB> fresh;
    std::unique_ptr<EPSG_DB> working;
};

} // namespace

TEST_F(ManagerTest, FromTheMainWindowOnlyReferenceToUserIsOffered)
{
    auto form = Open();
    EXPECT_FALSE(form->ViewPage->InspectWorkingDBButton->isEnabled());
    EXPECT_FALSE(form->CopyPage->CopyFromRadioGroup->button(1)->isEnabled());
    EXPECT_FALSE(form->CopyPage->CopyFromRadioGroup->button(2)->isEnabled());
    EXPECT_FALSE(form->CopyPage->CopyToRadioGroup->button(1)->isEnabled());
    EXPECT_EQ(form->CopyPage->CopyFromRadioGroup->checkedId(), 0);
    EXPECT_EQ(form->CopyPage->CopyToRadioGroup->checkedId(), 0);
    EXPECT_EQ(form->DeletePage->DeleteFromRadioGroup->checkedId(), 0);
    EXPECT_FALSE(form->DeletePage->DeleteFromRadioGroup->button(1)->isEnabled());
    EXPECT_FALSE(form->GeoImportPage->ImportGeoDB->button(1)->isEnabled());
    // With a working database it is the default target everywhere.
    TCRSManagerForm all(nullptr, ref.get(), fresh.get(), working.get(), nullptr);
    EXPECT_EQ(all.CopyPage->CopyToRadioGroup->checkedId(), 1);
    EXPECT_EQ(all.DeletePage->DeleteFromRadioGroup->checkedId(), 1);
    EXPECT_EQ(all.CRSPage->CRSCreationDBSelection->checkedId(), 1);
    EXPECT_EQ(all.CRSPage->GetCRSTargetDatabase(), working.get());
}

TEST_F(ManagerTest, CopyingAProjectedCRSStoresEverythingItNeeds)
{
    auto form = Open();
    CopyFromReference(*form, 7, 23031);
    EXPECT_EQ(Gui::LastMessageBox().text,
              "Successfully imported:\n\nCoordinate Reference System: \"ED50 / UTM zone 31N\" "
              "(code 23031)");
    EXPECT_EQ(FreshCount("from epsg_coordinatereferencesystem where coord_ref_sys_code in (23031, 4230)"), 2);
    EXPECT_EQ(FreshCount("from epsg_datum where datum_code = 6230"), 1);
    EXPECT_EQ(FreshCount("from epsg_ellipsoid where ellipsoid_code = 7022"), 1);
    EXPECT_EQ(FreshCount("from epsg_coordoperation where coord_op_code = 16031"), 1);
    // The delete page heard of the copy through the observer.
    EXPECT_GE(form->DeletePage->List("DeleteEntityList")->GetCount(), 2);

    // A used user CRS: its users are listed, nothing is deleted.
    PickCode(form->DeletePage->DeleteEntityList, 4230);
    Gui::SetNextMessageBoxAnswer(Ok);
    form->DeletePage->DeleteEntityButton->click();
    const std::string text = Gui::LastMessageBox().text;
    EXPECT_EQ(text.rfind("Coordinate Reference System 4230 ED50 cannot be deleted because it is "
                         "still used by the following:\n\n", 0), 0u) << text;
    EXPECT_NE(text.find("23031"), std::string::npos) << text;
    EXPECT_EQ(FreshCount("from epsg_coordinatereferencesystem where coord_ref_sys_code = 4230"), 1);
    // A pick is a record of its table: a list filled from another table does not take the same
    // code there for the record picked.
    PickCode(form->DeletePage->DeleteEntityList, 23031);
    fresh->GetSQLite()->ExecuteCommand("INSERT INTO epsg_ellipsoid VALUES (23031, 'Same code', 6378388.0, 9001,"
                                       " 297.0, NULL, 1, NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0)");
    form->DeletePage->TypeList("DeleteEntityTypeList")->SelectByTag(Domain::EPSG::etEllipsoid, 0);
    form->DeletePage->LoadDeleteList();
    EXPECT_EQ(form->DeletePage->List("DeleteEntityList")->GetSelectedCode(), 7022);
    form->DeletePage->TypeList("DeleteEntityTypeList")->SelectByTag(Domain::EPSG::etCoordRefSys, 0);
    form->DeletePage->LoadDeleteList();
    // An unused one goes after the question.
    PickCode(form->DeletePage->DeleteEntityList, 23031);
    Gui::QueueMessageBoxAnswer(Yes); // are you sure
    Gui::QueueMessageBoxAnswer(No);  // not the parts it alone uses
    form->DeletePage->DeleteEntityButton->click();
    EXPECT_EQ(FreshCount("from epsg_coordinatereferencesystem where coord_ref_sys_code = 23031"), 0);
    EXPECT_EQ(FreshCount("from epsg_coordinatereferencesystem where coord_ref_sys_code = 4230"), 1);
}

// The Manager's delete names, before the answer, the operations that go with a CRS, and takes
// nothing the question did not name.
TEST_F(ManagerTest, DeleteQuestionNamesTheOperationsOfTheCRSBeforeTheAnswer)
{
    auto form = Open();
    CopyFromReference(*form, 7, 4230);
    fresh->GetSQLite()->ExecuteCommand(
        "insert into epsg_coordoperation (coord_op_code, coord_op_name, coord_op_type, "
        "source_crs_code, target_crs_code, coord_op_method_code, data_source, revision_date, "
        "show_operation, deprecated) values (35000, 'My ED50 to WGS 84', 'transformation', "
        "4230, 4326, 9603, 'USER', '2026-01-01', 1, 0)");
    form->DeletePage->LoadDeleteList();
    PickCode(form->DeletePage->DeleteEntityList, 4230);
    Gui::TakeMessageBoxRecords();
    Gui::QueueMessageBoxAnswer(No);
    form->DeletePage->DeleteEntityButton->click();
    auto boxes = Gui::TakeMessageBoxRecords();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind("The Coordinate Reference System with code 4230 will be deleted", 0), 0u)
        << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("Coordinate Operation: 35000 - My ED50 to WGS 84"), std::string::npos)
        << boxes[0].text;
    EXPECT_EQ(FreshCount("from epsg_coordoperation where coord_op_code = 35000"), 1);
    EXPECT_EQ(FreshCount("from epsg_coordinatereferencesystem where coord_ref_sys_code = 4230"), 1);

    // Yes, and Yes to what only the CRS used: the datum and ellipsoid go too.
    Gui::QueueMessageBoxAnswer(Yes);
    Gui::QueueMessageBoxAnswer(Yes);
    form->DeletePage->DeleteEntityButton->click();
    boxes = Gui::TakeMessageBoxRecords();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[1].text.find("Datum: 6230 - European Datum 1950"), std::string::npos)
        << boxes[1].text;
    // Both questions delete on Yes: Enter answers No.
    for (const auto &box : boxes)
        EXPECT_EQ(box.buttons, Gui::MsgButtons::YesNo | Gui::MsgButtons::DefaultSecond) << box.text;
    for (const char *gone : {"from epsg_coordinatereferencesystem where coord_ref_sys_code = 4230",
                             "from epsg_coordoperation where coord_op_code = 35000",
                             "from epsg_datum where datum_code = 6230",
                             "from epsg_ellipsoid where ellipsoid_code = 7022"})
        EXPECT_EQ(FreshCount(gone), 0) << gone;
}

TEST_F(ManagerTest, AFailedCopyLeavesNothingBehindAndSaysWhy)
{
    struct Case {
        const char *name;
        std::string refuse; // makes the user database refuse the copy
        const char *reason;
        std::string allow;  // lets it take the copy again
    };
    const Case cases[] = {
        {"a row refused",
         "CREATE TRIGGER no_conversions BEFORE INSERT ON epsg_coordoperation BEGIN "
         "SELECT RAISE(ABORT, 'refused'); END;",
         "refused", "DROP TRIGGER no_conversions;"},
        // SQLite's page limit stands in for a full disk.
        {"a full database",
         "pragma page_size = 512; vacuum; pragma max_page_count = 1;",
         "database or disk is full", "pragma max_page_count = 1000000;"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        NewUserDatabase(c.name);
        fresh->GetSQLite()->ExecuteScript(c.refuse);
        const int rows = FreshCount("from epsg_coordoperationparamusage") +
                         FreshCount("from epsg_coordoperationparam") + FreshCount("from epsg_usage");
        auto form = Open();
        CopyFromReference(*form, 7, 23031);
        EXPECT_EQ(Gui::LastMessageBox().text,
                  "Unable to import:\n\nCoordinate Reference System: \"ED50 / UTM zone 31N\" "
                  "(code 23031)\n\nunable to import Coordinate Reference System 23031: " +
                      std::string(c.reason));
        EXPECT_EQ(FreshCount("from epsg_coordinatereferencesystem where coord_ref_sys_code in (23031, 4230)"), 0);
        EXPECT_EQ(FreshCount("from epsg_ellipsoid where ellipsoid_code = 7022"), 0);
        EXPECT_EQ(FreshCount("from epsg_coordoperationparamusage") +
                      FreshCount("from epsg_coordoperationparam") + FreshCount("from epsg_usage"),
                  rows);
        EXPECT_FALSE(fresh->IsInTransaction());
        // The database takes the same copy once it can.
        fresh->GetSQLite()->ExecuteScript(c.allow);
        CopyFromReference(*form, 7, 23031);
        EXPECT_EQ(FreshCount("from epsg_coordinatereferencesystem where coord_ref_sys_code in (23031, 4230)"), 2);
    }
}

TEST_F(ManagerTest, WithoutAUserDatabaseItsPagesAreOffAndSayWhy)
{
    // As the main window opens it when the user database could not be opened.
    TCRSManagerForm form(nullptr, ref.get(), nullptr, nullptr, nullptr);
    auto *line = form.findChild<QLabel *>("UserDatabaseProblem");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text().toStdString().rfind("The user database is not available: ", 0), 0u)
        << line->text().toStdString();
    for (const char *name :
         {"CopyTab", "DeleteTab", "CreateCRSTab", "CreateTransformationTab", "ImportGeoFileTab"}) {
        const int index = form.MainPageControl->indexOf(form.findChild<QWidget *>(name));
        ASSERT_GE(index, 0) << name;
        EXPECT_FALSE(form.MainPageControl->isTabEnabled(index)) << name;
        EXPECT_EQ(form.MainPageControl->tabToolTip(index), line->text()) << name;
    }
    EXPECT_TRUE(form.MainPageControl->isTabEnabled(
        form.MainPageControl->indexOf(form.findChild<QWidget *>("InspectTab"))));
    EXPECT_FALSE(form.ViewPage->InspectUserDBButton->isEnabled());

    // A working database stands in: the pages stay, the user database's choices are off.
    TCRSManagerForm withWorking(nullptr, ref.get(), nullptr, working.get(), nullptr);
    EXPECT_TRUE(withWorking.MainPageControl->isTabEnabled(
        withWorking.MainPageControl->indexOf(withWorking.findChild<QWidget *>("CopyTab"))));
    EXPECT_FALSE(withWorking.CopyPage->CopyToRadioGroup->button(0)->isEnabled());
    EXPECT_FALSE(withWorking.CopyPage->CopyFromRadioGroup->button(1)->isEnabled());
    EXPECT_EQ(withWorking.CopyPage->CopyToRadioGroup->checkedId(), 1);

    // With the user database open nothing of this shows.
    auto open = Open();
    EXPECT_EQ(open->findChild<QLabel *>("UserDatabaseProblem"), nullptr);
}

// Each step's Next refuses the lists that step leaves without a choice, naming them as the step
// labels them and putting the focus on the first; nothing is created and the step stays.
TEST_F(ManagerTest, TheFirstStepRefusesWhatItLacksByItsLabels)
{
    auto form = Open();
    Gui::TCreateCRSPage *page = form->CRSPage;
    const int before = FreshCount("from epsg_coordinatereferencesystem");
    const auto next = [&](const std::string &said, QWidget *focus) {
        SCOPED_TRACE(said);
        Gui::TakeMessageBoxRecords();
        Gui::SetNextMessageBoxAnswer(Ok);
        page->CRSWizardNextButton->click();
        const auto boxes = Gui::TakeMessageBoxRecords();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, said);
        EXPECT_EQ(page->focusWidget(), focus);
        EXPECT_EQ(page->CRSWizardStep(), 0);
    };
    page->CRSName->setText("Site grid");
    next("Please choose the CRS type.", page->CRSType);

    page->TypeList("CRSType")->SetItemIndex(3);
    page->RefreshCRSPage();
    next("Please choose the Base geographic CRS and the Coordinate system.", page->BaseGeographicCRS);
    page->NewProjection->setChecked(false);
    next("Please choose the Base geographic CRS, the Projection and the Coordinate system.",
         page->BaseGeographicCRS);
    page->NewProjection->setChecked(true);
    page->BaseGeographicCRSDB->button(0)->click();
    PickCode(page->BaseGeographicCRS, 4230);
    next("Please choose the Coordinate system.", page->ProjectedCS);

    page->TypeList("CRSType")->SetItemIndex(1);
    page->RefreshCRSPage();
    next("Please choose the Geodetic datum and the Coordinate system.", page->GeodeticDatum);
    EXPECT_EQ(FreshCount("from epsg_coordinatereferencesystem"), before);

    // With all chosen, Next goes on; the projection step asks for its method the same way.
    page->TypeList("CRSType")->SetItemIndex(3);
    page->RefreshCRSPage();
    PickCode(page->BaseGeographicCRS, 4230);
    PickCode(page->ProjectedCS, 4400);
    Gui::TakeMessageBoxRecords();
    page->CRSWizardNextButton->click();
    EXPECT_TRUE(Gui::TakeMessageBoxRecords().empty());
    ASSERT_EQ(page->CRSWizardStep(), 1);
    Gui::SetNextMessageBoxAnswer(Ok);
    page->CRSWizardNextButton->click();
    EXPECT_EQ(Gui::LastMessageBox().text, "Please choose the Projection method.");
    EXPECT_EQ(page->CRSWizardStep(), 1);
}

TEST_F(ManagerTest, ProjectedCRSWithANewProjectionThroughAllFourSteps)
{
    auto form = Open();
    ToTheProjectionStep(*form, "Site grid");
    EXPECT_EQ(form->CRSPage->CRSWizardStep(), 1);
    form->CRSPage->CRSProjectionName->setText("Site TM");
    PickCode(form->CRSPage->CRSProjectionMethod, 9807);
    ASSERT_EQ(form->CRSPage->CRSProjectionMethodParameters->rowCount(), 5);
    const char *values[] = {"0", "3", "0.9996", "", "0"};
    for (int r = 0; r < 5; ++r)
        form->CRSPage->CRSProjectionMethodParameters->item(r, 1)->setText(values[r]);
    // A value left out is refused on this step, by the name the grid shows.
    Gui::SetNextMessageBoxAnswer(Ok);
    form->CRSPage->CRSWizardNextButton->click();
    EXPECT_EQ(Gui::LastMessageBox().text, "False easting: a number in metre is required");
    EXPECT_EQ(form->CRSPage->CRSWizardStep(), 1);
    form->CRSPage->CRSProjectionMethodParameters->item(3, 1)->setText("500000");
    form->CRSPage->CRSWizardNextButton->click();
    EXPECT_EQ(form->CRSPage->CRSWizardStep(), 2);
    form->CRSPage->CRSWizardBackButton->click();
    EXPECT_EQ(form->CRSPage->CRSWizardStep(), 1);
    form->CRSPage->CRSWizardNextButton->click();
    PickCode(form->CRSPage->CRSProjectionExtent, 1634);
    form->CRSPage->CRSWizardNextButton->click();
    EXPECT_EQ(form->CRSPage->CRSWizardStep(), 3);
    EXPECT_EQ(form->CRSPage->CRSWizardNextButton->text(), "Create CRS");
    PickCode(form->CRSPage->CRSExtent, 1634);
    Gui::SetNextMessageBoxAnswer(Ok);
    form->CRSPage->CRSWizardNextButton->click();
    EXPECT_EQ(Gui::LastMessageBox().text, "New CRS \"Site grid\" successfully created in User DB");
    EXPECT_EQ(form->CRSPage->CRSWizardStep(), 0);
    EXPECT_EQ(form->CRSPage->CRSName->text(), "new CRS");
    EXPECT_EQ(FreshCount("from epsg_coordinatereferencesystem c join epsg_coordoperation o on "
                         "o.coord_op_code = c.projection_conv_code where c.coord_ref_sys_name = "
                         "'Site grid' and c.coord_ref_sys_kind = 'projected' and c.base_crs_code = "
                         "4230 and c.coord_sys_code = 4400 and o.coord_op_name = 'Site TM' and "
                         "o.coord_op_method_code = 9807"),
              1);
    EXPECT_EQ(FreshCount("from epsg_coordoperationparamvalue v join epsg_coordoperation o on "
                         "o.coord_op_code = v.coord_op_code where o.coord_op_name = 'Site TM'"),
              5);
}

// A new projection whose values its method cannot compute with is refused at Next, by the name
// the grid shows, with the value and the range, the cell current; the service refuses the same at
// the save (a caller other than the page); nothing is stored. Latitudes in degrees and in grads,
// and a pair of standard parallels that together make no cone.
TEST_F(ManagerTest, ANewProjectionThatCannotComputeIsRefusedAtNextAndAtSave)
{
    struct Case {
        int method;
        const char *parameter; // the row spoilt, by the name the grid shows
        const char *value;
        int unit;
        const char *atNext;
        const char *atSave;
    } const cases[] = {
        {9807, "Latitude of natural origin", "91", 9102,
         "Latitude of natural origin: \"91\" is not a latitude from -90 to 90 degree",
         "value 91 not from -90 to 90 degree for method parm 8801: Latitude of natural origin"},
        {9807, "Latitude of natural origin", "-100.5", 9105,
         "Latitude of natural origin: \"-100.5\" is not a latitude from -100 to 100 grad",
         "value -100.5 not from -100 to 100 grad for method parm 8801: Latitude of natural origin"},
        {9807, "Scale factor at natural origin", "0", 9201,
         "Scale factor at natural origin: \"0\" is not a number greater than 0 in unity",
         "value not greater than 0 for method parm 8805: Scale factor at natural origin"},
        {9802, "Latitude of 1st standard parallel", "90", 9102,
         "Latitude of 1st standard parallel: \"90\" is not a latitude between -90 and 90 degree, the poles "
         "excluded",
         "value 90 not between -90 and 90 degree, the poles excluded for method parm 8823: Latitude of 1st "
         "standard parallel"},
        {9805, "Latitude of 1st standard parallel", "-100", 9105,
         "Latitude of 1st standard parallel: \"-100\" is not a latitude between -100 and 100 grad, the poles "
         "excluded",
         "value -100 not between -100 and 100 grad, the poles excluded for method parm 8823: Latitude of 1st "
         "standard parallel"},
        // Mercator A's scale factor is that of the equator: its origin lies nowhere else.
        {9804, "Latitude of natural origin", "10", 9102,
         "Latitude of natural origin: \"10\" is not a latitude at 0 degree (the equator)",
         "value 10 not at 0 degree (the equator) for method parm 8801: Latitude of natural origin"},
    };
    auto form = Open();
    ToTheProjectionStep(*form, "Refused grid");
    ASSERT_EQ(form->CRSPage->CRSWizardStep(), 1);
    form->CRSPage->CRSProjectionName->setText("Refused projection");
    QTableWidget *grid = form->CRSPage->CRSProjectionMethodParameters;
    const int before = FreshCount("from epsg_coordoperation");
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.method) + " " + c.parameter + " " + c.value);
        PickCode(form->CRSPage->CRSProjectionMethod, c.method);
        // Every row a value that computes, in degrees, unity and metres; then the one spoilt.
        int spoilt = -1;
        for (int r = 0; r < grid->rowCount(); ++r) {
            const std::string name = grid->item(r, 0)->text().toStdString();
            const bool angle = name.rfind("Latitude", 0) == 0 || name.rfind("Longitude", 0) == 0;
            const bool scale = name.rfind("Scale factor", 0) == 0;
            grid->item(r, 2)->setData(Qt::UserRole, angle ? 9102 : scale ? 9201 : 9001);
            grid->item(r, 1)->setText(scale ? "1" : name.find("2nd standard") != std::string::npos ? "40" : "30");
            if (name == c.parameter) {
                spoilt = r;
                grid->item(r, 2)->setData(Qt::UserRole, c.unit);
                grid->item(r, 1)->setText(c.value);
            }
        }
        ASSERT_GE(spoilt, 0);
        grid->setCurrentCell(0, 0);
        Gui::SetNextMessageBoxAnswer(Ok);
        form->CRSPage->CRSWizardNextButton->click();
        EXPECT_EQ(Gui::LastMessageBox().text, c.atNext);
        EXPECT_EQ(Gui::LastMessageBox().kind, Gui::mkError);
        EXPECT_EQ(form->CRSPage->CRSWizardStep(), 1);
        EXPECT_EQ(grid->currentRow(), spoilt);
        EXPECT_EQ(grid->currentColumn(), 1);

        Domain::EPSG::CRSOptions options = form->CRSPage->BuildCRSOptions();
        Domain::EPSG::CRSManager manager;
        EXPECT_FALSE(manager.SaveNewCRS(fresh.get(), options));
        EXPECT_EQ(manager.GetLastError(), c.atSave);
        EXPECT_EQ(FreshCount("from epsg_coordoperation"), before);
        EXPECT_EQ(FreshCount("from epsg_coordinatereferencesystem where coord_ref_sys_name = 'Refused grid'"), 0);

        // Mended, the same definition passes the step.
        const bool scale = std::string(c.parameter).rfind("Scale factor", 0) == 0;
        grid->item(spoilt, 2)->setData(Qt::UserRole, scale ? 9201 : 9102);
        grid->item(spoilt, 1)->setText(scale ? "1" : c.method == 9804 ? "0" : "30");
        Gui::TakeMessageBoxRecords();
        form->CRSPage->CRSWizardNextButton->click();
        EXPECT_EQ(form->CRSPage->CRSWizardStep(), 2) << Gui::LastMessageBox().text;
        form->CRSPage->CRSWizardBackButton->click();
    }
    // Standard parallels symmetric about the equator: each value lies in its range, the pair
    // makes a cone of constant 0. The 2nd parallel's cell is made current.
    PickCode(form->CRSPage->CRSProjectionMethod, 9802);
    int second = -1;
    for (int r = 0; r < grid->rowCount(); ++r) {
        const std::string name = grid->item(r, 0)->text().toStdString();
        grid->item(r, 2)->setData(Qt::UserRole, name.rfind("Latitude", 0) == 0 || name.rfind("Longitude", 0) == 0
                                                    ? 9102
                                                    : 9001);
        grid->item(r, 1)->setText(name == "Latitude of 1st standard parallel"   ? "20"
                                  : name == "Latitude of 2nd standard parallel" ? "-20"
                                                                                : "0");
        if (name == "Latitude of 2nd standard parallel")
            second = r;
    }
    Gui::SetNextMessageBoxAnswer(Ok);
    form->CRSPage->CRSWizardNextButton->click();
    EXPECT_EQ(Gui::LastMessageBox().text,
              "The standard parallels \"Latitude of 1st standard parallel\" (8823) and \"Latitude of 2nd standard "
              "parallel\" (8824) lie symmetric about the equator, where the cone's constant is 0");
    EXPECT_EQ(form->CRSPage->CRSWizardStep(), 1);
    EXPECT_EQ(grid->currentRow(), second);
    Domain::EPSG::CRSOptions options = form->CRSPage->BuildCRSOptions();
    Domain::EPSG::CRSManager manager;
    EXPECT_FALSE(manager.SaveNewCRS(fresh.get(), options));
    EXPECT_EQ(manager.GetLastError(), "standard parallels symmetric about the equator for method parms 8823 and 8824");
    EXPECT_EQ(FreshCount("from epsg_coordoperation"), before);

    // A Hotine centre on the equator with its initial line running east there: the initial line
    // is the equator, on which variant A has no natural origin. The azimuth's cell is made current.
    // (Variant B computes it: the test below.)
    PickCode(form->CRSPage->CRSProjectionMethod, 9812);
    int azimuth = -1;
    for (int r = 0; r < grid->rowCount(); ++r) {
        const std::string name = grid->item(r, 0)->text().toStdString();
        const bool angle = name.rfind("Latitude", 0) == 0 || name.rfind("Longitude", 0) == 0 ||
                           name.rfind("Azimuth", 0) == 0 || name.rfind("Angle", 0) == 0;
        const bool scale = name.rfind("Scale", 0) == 0;
        grid->item(r, 2)->setData(Qt::UserRole, angle ? 9102 : scale ? 9201 : 9001);
        grid->item(r, 1)->setText(name.rfind("Azimuth", 0) == 0 ? "90" : scale ? "1" : "0");
        if (name.rfind("Azimuth", 0) == 0)
            azimuth = r;
    }
    ASSERT_GE(azimuth, 0);
    Gui::SetNextMessageBoxAnswer(Ok);
    form->CRSPage->CRSWizardNextButton->click();
    EXPECT_EQ(Gui::LastMessageBox().text,
              "The projection centre \"Latitude of projection centre\" (8811) lies on the equator and \"Azimuth at "
              "projection centre\" (8813) runs east-west there: the initial line is the equator, on which variant A "
              "has no natural origin to measure the grid from");
    EXPECT_EQ(form->CRSPage->CRSWizardStep(), 1);
    EXPECT_EQ(grid->currentRow(), azimuth);
    options = form->CRSPage->BuildCRSOptions();
    EXPECT_FALSE(manager.SaveNewCRS(fresh.get(), options));
    EXPECT_EQ(manager.GetLastError(), "initial line along the equator for method parms 8811 and 8813");
    EXPECT_EQ(FreshCount("from epsg_coordoperation"), before);
    // An azimuth of 60 degrees is a grid: the step passes.
    grid->item(azimuth, 1)->setText("60");
    Gui::TakeMessageBoxRecords();
    form->CRSPage->CRSWizardNextButton->click();
    EXPECT_EQ(form->CRSPage->CRSWizardStep(), 2) << Gui::LastMessageBox().text;
}

// A Hotine variant B whose centre is on the equator and whose initial line runs west there (the
// equator itself) passes each step, is stored, and is set up from the user database: its grid is
// the Mercator about the centre, PROJ's (omerc with lat_0=0, alpha and gamma 270, on ED50's
// International 1924 ellipsoid), the centre on its own easting and northing.
TEST_F(ManagerTest, AHotineVariantBAlongTheEquatorIsCreatedAndComputes)
{
    auto form = Open();
    ToTheProjectionStep(*form, "Equator grid");
    ASSERT_EQ(form->CRSPage->CRSWizardStep(), 1);
    form->CRSPage->CRSProjectionName->setText("Equator Hotine");
    PickCode(form->CRSPage->CRSProjectionMethod, 9815);
    QTableWidget *grid = form->CRSPage->CRSProjectionMethodParameters;
    ASSERT_EQ(grid->rowCount(), 7);
    struct Row {
        const char *prefix; // of the name the grid shows
        const char *value;
        int unit;
    } const rows[] = {
        {"Latitude", "0", 9102},     {"Longitude", "3", 9102},      {"Azimuth", "270", 9102},
        {"Angle", "270", 9102},      {"Scale", "0.9996", 9201},     {"Easting", "500000", 9001},
        {"Northing", "1000000", 9001},
    };
    for (int r = 0; r < grid->rowCount(); ++r) {
        const std::string name = grid->item(r, 0)->text().toStdString();
        for (const Row &row : rows)
            if (name.rfind(row.prefix, 0) == 0) {
                grid->item(r, 2)->setData(Qt::UserRole, row.unit);
                grid->item(r, 1)->setText(row.value);
            }
    }
    // No message: an answer is queued only so that a refusal cannot hold the test up.
    Gui::TakeMessageBoxRecords();
    Gui::SetNextMessageBoxAnswer(Ok);
    form->CRSPage->CRSWizardNextButton->click();
    const std::vector<Gui::MessageBoxRecord> boxes = Gui::TakeMessageBoxRecords();
    Gui::ClearNextMessageBoxAnswer();
    ASSERT_TRUE(boxes.empty()) << boxes.front().text;
    ASSERT_EQ(form->CRSPage->CRSWizardStep(), 2);
    PickCode(form->CRSPage->CRSProjectionExtent, 1634);
    form->CRSPage->CRSWizardNextButton->click();
    ASSERT_EQ(form->CRSPage->CRSWizardStep(), 3);
    PickCode(form->CRSPage->CRSExtent, 1634);
    Gui::SetNextMessageBoxAnswer(Ok);
    form->CRSPage->CRSWizardNextButton->click();
    EXPECT_EQ(Gui::LastMessageBox().text, "New CRS \"Equator grid\" successfully created in User DB");

    const int code = fresh->GetSQLite()->ExecuteScalar(
        "select coord_ref_sys_code from epsg_coordinatereferencesystem where coord_ref_sys_name = 'Equator grid'");
    Domain::EPSG::CoordRefSys *crs = fresh->CoordRefSysDAO->GetByCode(code);
    ASSERT_NE(crs, nullptr);
    std::string error;
    std::unique_ptr<Domain::EPSG::Projection> projection(Domain::EPSG::CreateProjection(crs, error));
    ASSERT_NE(projection, nullptr) << error;
    const double deg = M_PI / 180.0;
    double E = 0, N = 0, lat = 0, lon = 0;
    ASSERT_TRUE(projection->GeographicToGrid(0.0, 3.0 * deg, &E, &N));
    EXPECT_NEAR(E, 500000.0, 1e-6);
    EXPECT_NEAR(N, 1000000.0, 1e-6);
    // echo 5 1 | proj -f %.6f +proj=omerc +lat_0=0 +lonc=3 +alpha=270 +gamma=270 +k_0=0.9996
    //   +x_0=500000 +y_0=1000000 +ellps=intl
    ASSERT_TRUE(projection->GeographicToGrid(1.0 * deg, 5.0 * deg, &E, &N));
    EXPECT_NEAR(E, 722558.684042, 1e-4);
    EXPECT_NEAR(N, 1110536.935228, 1e-4);
    ASSERT_TRUE(projection->TryInverse(722558.684042, 1110536.935228, &lat, &lon));
    EXPECT_NEAR(lat / deg, 1.0, 1e-9);
    EXPECT_NEAR(lon / deg, 5.0, 1e-9);
}

// Polar stereographic variant A is computed about a pole: a latitude of natural origin anywhere
// else (45 degrees, the equator, 99 grad) is refused at Next and at save, naming the pole; the
// poles themselves, in degrees or in grads, pass.
TEST_F(ManagerTest, APolarStereographicOriginOffThePoleIsRefusedAtNextAndAtSave)
{
    auto form = Open();
    ToTheProjectionStep(*form, "Polar grid");
    ASSERT_EQ(form->CRSPage->CRSWizardStep(), 1);
    form->CRSPage->CRSProjectionName->setText("Polar projection");
    QTableWidget *grid = form->CRSPage->CRSProjectionMethodParameters;
    PickCode(form->CRSPage->CRSProjectionMethod, 9810);
    int latitude = -1;
    for (int r = 0; r < grid->rowCount(); ++r) {
        const std::string name = grid->item(r, 0)->text().toStdString();
        const bool angle = name.rfind("Latitude", 0) == 0 || name.rfind("Longitude", 0) == 0;
        const bool scale = name.rfind("Scale factor", 0) == 0;
        grid->item(r, 2)->setData(Qt::UserRole, angle ? 9102 : scale ? 9201 : 9001);
        grid->item(r, 1)->setText(scale ? "0.994" : "0");
        if (name == "Latitude of natural origin")
            latitude = r;
    }
    ASSERT_GE(latitude, 0);
    const int before = FreshCount("from epsg_coordoperation");
    struct Case {
        const char *value;
        int unit;
        const char *atNext; // null: it passes
        const char *atSave;
    } const cases[] = {
        {"45", 9102, "Latitude of natural origin: \"45\" is not a latitude at a pole, -90 or 90 degree",
         "value 45 not at a pole, -90 or 90 degree for method parm 8801: Latitude of natural origin"},
        {"0", 9102, "Latitude of natural origin: \"0\" is not a latitude at a pole, -90 or 90 degree",
         "value 0 not at a pole, -90 or 90 degree for method parm 8801: Latitude of natural origin"},
        {"-99", 9105, "Latitude of natural origin: \"-99\" is not a latitude at a pole, -100 or 100 grad",
         "value -99 not at a pole, -100 or 100 grad for method parm 8801: Latitude of natural origin"},
        {"-90", 9102, nullptr, nullptr},
        {"100", 9105, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        grid->item(latitude, 2)->setData(Qt::UserRole, c.unit);
        grid->item(latitude, 1)->setText(c.value);
        grid->setCurrentCell(0, 0);
        Domain::EPSG::CRSOptions options = form->CRSPage->BuildCRSOptions();
        Domain::EPSG::CRSManager manager;
        if (c.atNext == nullptr) {
            Gui::TakeMessageBoxRecords();
            form->CRSPage->CRSWizardNextButton->click();
            EXPECT_EQ(form->CRSPage->CRSWizardStep(), 2) << Gui::LastMessageBox().text;
            form->CRSPage->CRSWizardBackButton->click();
            EXPECT_TRUE(manager.ValidateMethodParameters(options.projectionOptions.method,
                                                         options.projectionOptions.parameterValues))
                << manager.GetLastError();
            continue;
        }
        Gui::SetNextMessageBoxAnswer(Ok);
        form->CRSPage->CRSWizardNextButton->click();
        EXPECT_EQ(Gui::LastMessageBox().text, c.atNext);
        EXPECT_EQ(form->CRSPage->CRSWizardStep(), 1);
        EXPECT_EQ(grid->currentRow(), latitude);
        EXPECT_FALSE(manager.SaveNewCRS(fresh.get(), options));
        EXPECT_EQ(manager.GetLastError(), c.atSave);
        EXPECT_EQ(FreshCount("from epsg_coordoperation"), before);
    }
}

// A copy made midway from the Manager's own Copy page shifts the lists: the wizard keeps the
// base CRS chosen and the parameter values typed.
TEST_F(ManagerTest, TheNewCRSWizardKeepsItsChoicesAcrossACopy)
{
    auto form = Open();
    CopyFromReference(*form, 7, 4277);
    form->CRSPage->TypeList("CRSType")->SetItemIndex(3);
    form->CRSPage->RefreshCRSPage();
    form->CRSPage->BaseGeographicCRSDB->button(1)->click();
    PickCode(form->CRSPage->BaseGeographicCRS, 4277);
    PickCode(form->CRSPage->CRSProjectionMethod, 9807);
    ASSERT_EQ(form->CRSPage->CRSProjectionMethodParameters->rowCount(), 5);
    form->CRSPage->CRSProjectionMethodParameters->item(3, 1)->setText("400000");
    CopyFromReference(*form, 7, 4230); // listed before 4277
    auto shown = [](Gui::TColumnComboBox *combo) {
        return combo->currentIndex() < 0 ? 0 : combo->RowText(combo->currentIndex(), 0).toInt();
    };
    EXPECT_EQ(shown(form->CRSPage->BaseGeographicCRS), 4277);
    EXPECT_EQ(shown(form->CRSPage->CRSProjectionMethod), 9807);
    EXPECT_EQ(form->CRSPage->CRSProjectionMethodParameters->item(3, 1)->text(), "400000");
}

TEST_F(ManagerTest, AnExistingNameAsksAndNoStaysAtTheFirstStep)
{
    Domain::EPSG::CRSManager().ImportEntity(ref.get(), fresh.get(), 7, 4230);
    auto form = Open();
    form->CRSPage->CRSName->setText("ED50");
    Gui::SetNextMessageBoxAnswer(No);
    form->CRSPage->CRSWizardNextButton->click();
    EXPECT_EQ(Gui::LastMessageBox().text,
              "There is already a CRS with the name \"ED50\".\n\nDo you wish to continue?");
    EXPECT_EQ(form->CRSPage->CRSWizardStep(), 0);
    // A projected CRS without a new projection: straight to the last step.
    form->CRSPage->CRSName->setText("another");
    form->CRSPage->TypeList("CRSType")->SetItemIndex(3);
    form->CRSPage->RefreshCRSPage();
    form->CRSPage->NewProjection->setChecked(false);
    form->CRSPage->BaseGeographicCRSDB->button(0)->click();
    form->CRSPage->ProjectionDB->button(0)->click();
    PickCode(form->CRSPage->BaseGeographicCRS, 4230);
    PickCode(form->CRSPage->Projection, 16031);
    PickCode(form->CRSPage->ProjectedCS, 4400);
    form->CRSPage->CRSWizardNextButton->click();
    EXPECT_EQ(form->CRSPage->CRSWizardStep(), 3);
    form->CRSPage->CRSWizardBackButton->click();
    EXPECT_EQ(form->CRSPage->CRSWizardStep(), 0);
    // A CRS the service refuses (its coordinate system no longer chosen when it is created, as
    // after a list was loaded again): the final check still holds; reported, rolled back, entries
    // kept.
    const int before = FreshCount("from epsg_coordinatereferencesystem");
    form->CRSPage->CRSWizardNextButton->click();
    ASSERT_EQ(form->CRSPage->CRSWizardStep(), 3);
    form->CRSPage->List("ProjectedCS")->SetItemIndex(-1);
    Gui::SetNextMessageBoxAnswer(Ok);
    form->CRSPage->CRSWizardNextButton->click();
    EXPECT_EQ(Gui::LastMessageBox().text.rfind(
                  "Unable to create new CRS in User DB, error message was:\n\n", 0),
              0u)
        << Gui::LastMessageBox().text;
    EXPECT_EQ(form->CRSPage->CRSWizardStep(), 0);
    EXPECT_EQ(form->CRSPage->CRSName->text(), "another");
    EXPECT_EQ(FreshCount("from epsg_coordinatereferencesystem"), before);
    EXPECT_FALSE(fresh->IsInTransaction());
}

TEST_F(ManagerTest, ConcatenatedOperationOfTwoStepsAndTheStepLimit)
{
    Domain::EPSG::CRSManager manager;
    ASSERT_NE(manager.ImportEntity(ref.get(), fresh.get(), 3, 1147), 0) << manager.GetLastError();
    ASSERT_NE(manager.ImportEntity(ref.get(), fresh.get(), 3, 1146), 0) << manager.GetLastError();
    auto form = Open();
    form->TransformationPage->TransformationTypeConcat->click();
    EXPECT_FALSE(form->TransformationPage->TransformationStepPanel->isHidden());
    AnswerListDialog(1147);
    form->TransformationPage->TransformationAddStepBtn->click();
    AnswerListDialog(1146); // offered as an operation from 4231, the target of the first step
    form->TransformationPage->TransformationAddStepBtn->click();
    ASSERT_EQ(form->TransformationPage->List("TransformationStep")->GetCount(), 2);
    EXPECT_EQ(form->TransformationPage->List("TransformationStep")->GetCodeAt(1), 1146);
    form->TransformationPage->TransformationName->setText("ED50 to WGS 84 through ED87");
    PickCode(form->TransformationPage->TransformationSourceCRS, 4230);
    PickCode(form->TransformationPage->TransformationTargetCRS, 4326);
    form->TransformationPage->TransformationWizardNextButton->click();
    EXPECT_EQ(form->TransformationPage->TransformationWizardStep(), 1);
    Gui::SetNextMessageBoxAnswer(Ok);
    form->TransformationPage->TransformationWizardNextButton->click();
    EXPECT_EQ(Gui::LastMessageBox().text,
              "New transformation \"ED50 to WGS 84 through ED87\" successfully created in User DB");
    EXPECT_EQ(FreshCount("from epsg_coordoperationpath p join epsg_coordoperation o on "
                         "o.coord_op_code = p.concat_operation_code where o.coord_op_name = "
                         "'ED50 to WGS 84 through ED87'"),
              2);
    EXPECT_EQ(form->TransformationPage->TransformationName->text(), "new Transformation");

    // Ten steps at most.
    form->TransformationPage->TransformationTypeConcat->click();
    Gui::ListControlMediator *steps = form->TransformationPage->List("TransformationStep");
    for (int i = 0; i < 10; ++i) {
        Domain::EPSG::EntitySummary step;
        step.code = 1147;
        step.name = "ED50 to ED87 (2)";
        steps->AddItem(step);
    }
    Gui::SetNextMessageBoxAnswer(Ok);
    form->TransformationPage->TransformationAddStepBtn->click();
    EXPECT_EQ(Gui::LastMessageBox().text, "Maximum 10 steps allowed");
    EXPECT_EQ(steps->GetCount(), 10);
    form->TransformationPage->TransformationDeleteStepBtn->click();
    EXPECT_EQ(steps->GetCount(), 9);
}

TEST_F(ManagerTest, GeoFileImportsIntoTheUserDatabase)
{
    const auto path = dir.Path() / "ed50.geo";
    GeoFileTest::WriteFile(path, GeoFileTest::JoinLines(GeoFileTest::Ed50Utm31Lines()));
    auto form = Open();
    form->GeoImportPage->ReadGeoFile(QString::fromStdString(path.string()));
    EXPECT_EQ(form->GeoImportPage->ImportGeoProjectedCRS->text(), "UTM 31N");
    EXPECT_EQ(form->GeoImportPage->ImportGeoTransformation->text(), "From ED50 to WGS 84");
    form->GeoImportPage->ImportGeoProjectedCRS->setText("Site UTM");
    Gui::SetNextMessageBoxAnswer(Ok);
    form->GeoImportPage->ImportGeoImportButton->click();
    EXPECT_EQ(Gui::LastMessageBox().text, "Geo file successfully imported\n\n" + path.string());
    EXPECT_EQ(FreshCount("from epsg_coordinatereferencesystem where coord_ref_sys_name = 'Site UTM'"), 1);
    // A file that cannot be read is reported both times.
    Gui::SetNextMessageBoxAnswer(Ok);
    form->GeoImportPage->ReadGeoFile(QString::fromStdString((dir.Path() / "missing.geo").string()));
    EXPECT_EQ(form->GeoImportPage->ImportGeoEllipsoid->text(), "");
    Gui::SetNextMessageBoxAnswer(Ok);
    form->GeoImportPage->ImportGeoImportButton->click();
    EXPECT_EQ(Gui::LastMessageBox().text.rfind("Unable to import geo file\n\n", 0), 0u);
}

// Picking a file proposes its names in place of the last file's, and a file with a bad number is
// named with its line at the pick as at the import.
TEST_F(ManagerTest, GeoFilePickReplacesTheNamesAndNamesTheBadLine)
{
    auto form = Open();
    Gui::TImportGeoFilePage *page = form->GeoImportPage;
    const auto good = dir.Path() / "ed50.geo";
    GeoFileTest::WriteFile(good, GeoFileTest::JoinLines(GeoFileTest::Ed50Utm31Lines()));
    const auto bad = dir.Path() / "bad.geo";
    GeoFileTest::WriteFile(bad, GeoFileTest::JoinLines(GeoFileTest::With(
                                    GeoFileTest::Ed50Utm31Lines(), {{7, "2.5x"}, {11, "Other"}})));
    const auto names = [page] {
        return (page->ImportGeoGeographicCRS->text() + "|" + page->ImportGeoProjectedCRS->text() +
                "|" + page->ImportGeoTransformation->text() + "|" + page->ImportGeoEllipsoid->text())
            .toStdString();
    };

    ASSERT_TRUE(page->ReadGeoFile(QString::fromStdString(good.string())));
    EXPECT_EQ(names(), "ED50|UTM 31N|From ED50 to WGS 84|International 1924");
    Gui::TakeMessageBoxRecords();
    Gui::SetNextMessageBoxAnswer(Ok);
    EXPECT_FALSE(page->ReadGeoFile(QString::fromStdString(bad.string())));
    const std::string pickText = Gui::LastMessageBox().text;
    EXPECT_EQ(names(), "|||");
    Gui::SetNextMessageBoxAnswer(Ok);
    page->ImportGeoImportButton->click();
    const std::string importText = Gui::LastMessageBox().text;
    const std::string reason = importText.substr(importText.rfind("unable to read geo file"));
    EXPECT_NE(reason.find("line 8"), std::string::npos) << reason;
    EXPECT_NE(pickText.find(reason), std::string::npos) << pickText;

    // A path typed by hand drops the names of the file picked before; the import proposes the
    // typed file's own.
    ASSERT_TRUE(page->ReadGeoFile(QString::fromStdString(good.string())));
    page->ImportGeoPath->clear();
    QTest::keyClicks(page->ImportGeoPath, QString::fromStdString(bad.string()));
    EXPECT_EQ(names(), "|||");
    Gui::SetNextMessageBoxAnswer(Ok);
    page->ImportGeoImportButton->click();
    EXPECT_NE(Gui::LastMessageBox().text.find("line 8"), std::string::npos);
    EXPECT_EQ(FreshCount("from epsg_coordinatereferencesystem"), 0);
}

// A refused file is reported with the mapper's reason. A known CRS that the reference holds is
// copied from it; one that it lacks is made from the built-in row, on the row's meridian and axes.
TEST_F(ManagerTest, GeoFileImportTellsWhyItFailedAndTakesKnownCRSsFromTheReference)
{
    auto form = Open();
    const auto import = [&](const std::filesystem::path &path,
                            std::initializer_list<std::pair<int, std::string>> changes) {
        GeoFileTest::WriteFile(path, GeoFileTest::JoinLines(GeoFileTest::With(
                                         GeoFileTest::Ed50Utm31Lines(), changes)));
        form->GeoImportPage->ReadGeoFile(QString::fromStdString(path.string()));
        Gui::SetNextMessageBoxAnswer(Ok);
        form->GeoImportPage->ImportGeoImportButton->click();
        return Gui::LastMessageBox().text;
    };
    const auto nameless = dir.Path() / "nameless.geo";
    EXPECT_EQ(import(nameless, {{11, ""}, {19, ""}}),
              "Unable to import geo file\n\n" + nameless.string() +
                  ", error message was:\n\nthe definition names neither a datum nor a projection");
    EXPECT_EQ(FreshCount("from epsg_coordinatereferencesystem"), 0);

    const auto ed50 = dir.Path() / "ed50.geo";
    EXPECT_EQ(import(ed50, {}), "Geo file successfully imported\n\n" + ed50.string());
    EXPECT_EQ(FreshCount("from epsg_coordinatereferencesystem where coord_ref_sys_code = 4230 "
                         "and data_source like 'EPSG %'"),
              1);

    const auto paris = dir.Path() / "ntf.geo";
    EXPECT_EQ(import(paris, {{8, "6378249.2"}, {9, "293.466021293627"}, {11, "NTF (Paris)"}}),
              "Geo file successfully imported\n\n" + paris.string());
    EXPECT_EQ(FreshCount("from epsg_coordinatereferencesystem c join epsg_datum d on "
                         "d.datum_code = c.datum_code join epsg_primemeridian p on "
                         "p.prime_meridian_code = d.prime_meridian_code where "
                         "c.coord_ref_sys_code = 4807 and c.coord_sys_code = 6403 and "
                         "p.prime_meridian_code = 8903 and p.uom_code = 9105"),
              1);
}

TEST_F(ManagerTest, CheckersLetGoOfTheEntitiesAndAClosedDatabaseClosesTheWindow)
{
    Domain::EPSG::CRSManager().ImportEntity(ref.get(), fresh.get(), 7, 4230);
    Domain::EPSG::CoordRefSys *crs = fresh->CoordRefSysDAO->GetByCode(4230);
    {
        auto form = Open();
        EXPECT_NE(crs->GetObserver(), nullptr) << "the check made the checker its reload observer";
    }
    EXPECT_EQ(crs->GetObserver(), nullptr);
    EXPECT_EQ(crs->RequestReload(), crs);

    QPointer<TCRSManagerForm> form =
        new TCRSManagerForm(nullptr, ref.get(), fresh.get(), working.get(), nullptr);
    form->show();
    working->Close();
    Flush();
    EXPECT_TRUE(form.isNull()) << "the window closed and freed itself";
    working.reset();
    fresh.reset(); // nothing may reach the window or its checkers now
}
