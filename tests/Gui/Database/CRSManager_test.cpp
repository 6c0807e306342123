// The CRS Manager window on the reference fixture (read-only), a fresh user database made by
// EPSG_DB::CreateUserDB and brought up to date by the populator, and an in-memory working
// database; rows checked in SQLite.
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
#include "Domain/GeoFiles/GeoFileTestSupport.h"
#include "Gui/Database/CRSManagerForm.h"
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
    void CopyFromReference(TCRSManagerForm &form, int type, int code)
    {
        form.TypeList("CopyEntityTypeList")->SelectByTag(type, 0);
        form.RefreshCopyPage();
        PickCode(form.CopyEntityList, code);
        Gui::SetNextMessageBoxAnswer(Ok);
        form.CopyEntityButton->click();
    }

    std::unique_ptr<EPSG_DB> fresh;
    std::unique_ptr<EPSG_DB> working;
};

} // namespace

TEST_F(ManagerTest, FromTheMainWindowOnlyReferenceToUserIsOffered)
{
    auto form = Open();
    EXPECT_FALSE(form->InspectWorkingDBButton->isEnabled());
    EXPECT_FALSE(form->CopyFromRadioGroup->button(1)->isEnabled());
    EXPECT_FALSE(form->CopyFromRadioGroup->button(2)->isEnabled());
    EXPECT_FALSE(form->CopyToRadioGroup->button(1)->isEnabled());
    EXPECT_EQ(form->CopyFromRadioGroup->checkedId(), 0);
    EXPECT_EQ(form->CopyToRadioGroup->checkedId(), 0);
    EXPECT_EQ(form->DeleteFromRadioGroup->checkedId(), 0);
    EXPECT_FALSE(form->DeleteFromRadioGroup->button(1)->isEnabled());
    EXPECT_FALSE(form->ImportGeoDB->button(1)->isEnabled());
    // With a working database it is the default target everywhere.
    TCRSManagerForm all(nullptr, ref.get(), fresh.get(), working.get(), nullptr);
    EXPECT_EQ(all.CopyToRadioGroup->checkedId(), 1);
    EXPECT_EQ(all.DeleteFromRadioGroup->checkedId(), 1);
    EXPECT_EQ(all.CRSCreationDBSelection->checkedId(), 1);
    EXPECT_EQ(all.GetCRSTargetDatabase(), working.get());
}

TEST_F(ManagerTest, CopyingAProjectedCRSStoresEverythingItNeeds)
{
    auto form = Open();
    CopyFromReference(*form, 7, 23031);
    EXPECT_EQ(Gui::LastMessageBox().text,
              "Successfully imported:\n\nCoordinate Reference System: \"ED50 / UTM zone 31N\" "
              "( code 23031 )");
    EXPECT_EQ(FreshCount("from epsg_coordinatereferencesystem where coord_ref_sys_code in (23031, 4230)"), 2);
    EXPECT_EQ(FreshCount("from epsg_datum where datum_code = 6230"), 1);
    EXPECT_EQ(FreshCount("from epsg_ellipsoid where ellipsoid_code = 7022"), 1);
    EXPECT_EQ(FreshCount("from epsg_coordoperation where coord_op_code = 16031"), 1);
    // The delete page heard of the copy through the observer.
    EXPECT_GE(form->List("DeleteEntityList")->GetCount(), 2);

    // A used user CRS: its users are listed, nothing is deleted.
    PickCode(form->DeleteEntityList, 4230);
    Gui::SetNextMessageBoxAnswer(Ok);
    form->DeleteEntityButton->click();
    const std::string text = Gui::LastMessageBox().text;
    EXPECT_EQ(text.rfind("Coordinate Reference System 4230 ED50 cannot be deleted because it is "
                         "still used by the following:\n\n", 0), 0u) << text;
    EXPECT_NE(text.find("23031"), std::string::npos) << text;
    EXPECT_EQ(FreshCount("from epsg_coordinatereferencesystem where coord_ref_sys_code = 4230"), 1);
    // A pick is a record of its table: a list filled from another table does not take the same
    // code there for the record picked.
    PickCode(form->DeleteEntityList, 23031);
    fresh->GetSQLite()->ExecuteCommand("INSERT INTO epsg_ellipsoid VALUES (23031, 'Same code', 6378388.0, 9001,"
                                       " 297.0, NULL, 1, NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0)");
    form->TypeList("DeleteEntityTypeList")->SelectByTag(Domain::EPSG::etEllipsoid, 0);
    form->LoadDeleteList();
    EXPECT_EQ(form->List("DeleteEntityList")->GetSelectedCode(), 7022);
    form->TypeList("DeleteEntityTypeList")->SelectByTag(Domain::EPSG::etCoordRefSys, 0);
    form->LoadDeleteList();
    // An unused one goes after the question.
    PickCode(form->DeleteEntityList, 23031);
    Gui::QueueMessageBoxAnswer(Yes); // are you sure
    Gui::QueueMessageBoxAnswer(No);  // not the parts it alone uses
    form->DeleteEntityButton->click();
    EXPECT_EQ(FreshCount("from epsg_coordinatereferencesystem where coord_ref_sys_code = 23031"), 0);
    EXPECT_EQ(FreshCount("from epsg_coordinatereferencesystem where coord_ref_sys_code = 4230"), 1);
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
         "a record could not be saved", "DROP TRIGGER no_conversions;"},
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
                  "( code 23031 )\n\nunable to import Coordinate Reference System 23031: " +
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
    EXPECT_FALSE(form.InspectUserDBButton->isEnabled());

    // A working database stands in: the pages stay, the user database's choices are off.
    TCRSManagerForm withWorking(nullptr, ref.get(), nullptr, working.get(), nullptr);
    EXPECT_TRUE(withWorking.MainPageControl->isTabEnabled(
        withWorking.MainPageControl->indexOf(withWorking.findChild<QWidget *>("CopyTab"))));
    EXPECT_FALSE(withWorking.CopyToRadioGroup->button(0)->isEnabled());
    EXPECT_FALSE(withWorking.CopyFromRadioGroup->button(1)->isEnabled());
    EXPECT_EQ(withWorking.CopyToRadioGroup->checkedId(), 1);

    // With the user database open nothing of this shows.
    auto open = Open();
    EXPECT_EQ(open->findChild<QLabel *>("UserDatabaseProblem"), nullptr);
}

TEST_F(ManagerTest, ProjectedCRSWithANewProjectionThroughAllFourSteps)
{
    auto form = Open();
    form->CRSName->setText("Site grid");
    form->TypeList("CRSType")->SetItemIndex(3);
    form->RefreshCRSPage();
    EXPECT_FALSE(form->ProjectedCRSOptionsPanel->isHidden());
    // The base CRS from the reference, the rest from the user database.
    form->BaseGeographicCRSDB->button(0)->click();
    PickCode(form->BaseGeographicCRS, 4230);
    PickCode(form->ProjectedCS, 4400);
    // A database choice rebuilds the parameter rows, so the choices come first.
    form->CRSProjectionExtentDB->button(0)->click();
    form->CRSExtentDB->button(0)->click();
    form->CRSWizardNextButton->click();
    EXPECT_EQ(form->CRSWizardStep(), 1);
    form->CRSProjectionName->setText("Site TM");
    PickCode(form->CRSProjectionMethod, 9807);
    ASSERT_EQ(form->CRSProjectionMethodParameters->rowCount(), 5);
    const char *values[] = {"0", "3", "0.9996", "500000", "0"};
    for (int r = 0; r < 5; ++r)
        form->CRSProjectionMethodParameters->item(r, 1)->setText(values[r]);
    form->CRSWizardNextButton->click();
    EXPECT_EQ(form->CRSWizardStep(), 2);
    form->CRSWizardBackButton->click();
    EXPECT_EQ(form->CRSWizardStep(), 1);
    form->CRSWizardNextButton->click();
    PickCode(form->CRSProjectionExtent, 1634);
    form->CRSWizardNextButton->click();
    EXPECT_EQ(form->CRSWizardStep(), 3);
    EXPECT_EQ(form->CRSWizardNextButton->text(), "Create CRS");
    PickCode(form->CRSExtent, 1634);
    Gui::SetNextMessageBoxAnswer(Ok);
    form->CRSWizardNextButton->click();
    EXPECT_EQ(Gui::LastMessageBox().text, "New CRS \"Site grid\" successfully created in User DB");
    EXPECT_EQ(form->CRSWizardStep(), 0);
    EXPECT_EQ(form->CRSName->text(), "new CRS");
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

// A copy made midway from the Manager's own Copy page shifts the lists: the wizard keeps the
// base CRS chosen and the parameter values typed.
TEST_F(ManagerTest, TheNewCRSWizardKeepsItsChoicesAcrossACopy)
{
    auto form = Open();
    CopyFromReference(*form, 7, 4277);
    form->TypeList("CRSType")->SetItemIndex(3);
    form->RefreshCRSPage();
    form->BaseGeographicCRSDB->button(1)->click();
    PickCode(form->BaseGeographicCRS, 4277);
    PickCode(form->CRSProjectionMethod, 9807);
    ASSERT_EQ(form->CRSProjectionMethodParameters->rowCount(), 5);
    form->CRSProjectionMethodParameters->item(3, 1)->setText("400000");
    CopyFromReference(*form, 7, 4230); // listed before 4277
    auto shown = [](Gui::TColumnComboBox *combo) {
        return combo->currentIndex() < 0 ? 0 : combo->RowText(combo->currentIndex(), 0).toInt();
    };
    EXPECT_EQ(shown(form->BaseGeographicCRS), 4277);
    EXPECT_EQ(shown(form->CRSProjectionMethod), 9807);
    EXPECT_EQ(form->CRSProjectionMethodParameters->item(3, 1)->text(), "400000");
}

TEST_F(ManagerTest, AnExistingNameAsksAndNoStaysAtTheFirstStep)
{
    Domain::EPSG::CRSManager().ImportEntity(ref.get(), fresh.get(), 7, 4230);
    auto form = Open();
    form->CRSName->setText("ED50");
    Gui::SetNextMessageBoxAnswer(No);
    form->CRSWizardNextButton->click();
    EXPECT_EQ(Gui::LastMessageBox().text,
              "There is already a CRS with the name \"ED50\".\n\nDo you wish to continue?");
    EXPECT_EQ(form->CRSWizardStep(), 0);
    // No type chosen: straight to the last step.
    form->CRSName->setText("another");
    form->CRSWizardNextButton->click();
    EXPECT_EQ(form->CRSWizardStep(), 3);
    form->CRSWizardBackButton->click();
    EXPECT_EQ(form->CRSWizardStep(), 0);
    // A CRS the service refuses (no type, so no parts): reported, rolled back, entries kept.
    const int before = FreshCount("from epsg_coordinatereferencesystem");
    form->CRSWizardNextButton->click();
    Gui::SetNextMessageBoxAnswer(Ok);
    form->CRSWizardNextButton->click();
    EXPECT_EQ(Gui::LastMessageBox().text.rfind(
                  "Unable to create new CRS in User DB, error message was:\n\n", 0),
              0u)
        << Gui::LastMessageBox().text;
    EXPECT_EQ(form->CRSWizardStep(), 0);
    EXPECT_EQ(form->CRSName->text(), "another");
    EXPECT_EQ(FreshCount("from epsg_coordinatereferencesystem"), before);
    EXPECT_FALSE(fresh->IsInTransaction());
}

TEST_F(ManagerTest, ConcatenatedOperationOfTwoStepsAndTheStepLimit)
{
    Domain::EPSG::CRSManager manager;
    ASSERT_NE(manager.ImportEntity(ref.get(), fresh.get(), 3, 1147), 0) << manager.GetLastError();
    ASSERT_NE(manager.ImportEntity(ref.get(), fresh.get(), 3, 1146), 0) << manager.GetLastError();
    auto form = Open();
    form->TransformationTypeConcat->click();
    EXPECT_FALSE(form->TransformationStepPanel->isHidden());
    AnswerListDialog(1147);
    form->TransformationAddStepBtn->click();
    AnswerListDialog(1146); // offered as an operation from 4231, the target of the first step
    form->TransformationAddStepBtn->click();
    ASSERT_EQ(form->List("TransformationStep")->GetCount(), 2);
    EXPECT_EQ(form->List("TransformationStep")->GetCodeAt(1), 1146);
    form->TransformationName->setText("ED50 to WGS 84 through ED87");
    PickCode(form->TransformationSourceCRS, 4230);
    PickCode(form->TransformationTargetCRS, 4326);
    form->TransformationWizardNextButton->click();
    EXPECT_EQ(form->TransformationWizardStep(), 1);
    Gui::SetNextMessageBoxAnswer(Ok);
    form->TransformationWizardNextButton->click();
    EXPECT_EQ(Gui::LastMessageBox().text,
              "New transformation \"ED50 to WGS 84 through ED87\" successfully created in User DB");
    EXPECT_EQ(FreshCount("from epsg_coordoperationpath p join epsg_coordoperation o on "
                         "o.coord_op_code = p.concat_operation_code where o.coord_op_name = "
                         "'ED50 to WGS 84 through ED87'"),
              2);
    EXPECT_EQ(form->TransformationName->text(), "new Transformation");

    // Ten steps at most.
    form->TransformationTypeConcat->click();
    Gui::ListControlMediator *steps = form->List("TransformationStep");
    for (int i = 0; i < 10; ++i) {
        Domain::EPSG::EntitySummary step;
        step.code = 1147;
        step.name = "ED50 to ED87 (2)";
        steps->AddItem(step);
    }
    Gui::SetNextMessageBoxAnswer(Ok);
    form->TransformationAddStepBtn->click();
    EXPECT_EQ(Gui::LastMessageBox().text, "Maximum 10 steps allowed");
    EXPECT_EQ(steps->GetCount(), 10);
    form->TransformationDeleteStepBtn->click();
    EXPECT_EQ(steps->GetCount(), 9);
}

TEST_F(ManagerTest, GeoFileImportsIntoTheUserDatabase)
{
    const auto path = dir.Path() / "ed50.geo";
    GeoFileTest::WriteFile(path, GeoFileTest::JoinLines(GeoFileTest::Ed50Utm31Lines()));
    auto form = Open();
    form->ReadGeoFile(QString::fromStdString(path.string()));
    EXPECT_EQ(form->ImportGeoProjectedCRS->text(), "UTM 31N");
    EXPECT_EQ(form->ImportGeoTransformation->text(), "From ED50 to WGS 84");
    form->ImportGeoProjectedCRS->setText("Site UTM");
    Gui::SetNextMessageBoxAnswer(Ok);
    form->ImportGeoImportButton->click();
    EXPECT_EQ(Gui::LastMessageBox().text, "Geo file successfully imported\n\n" + path.string());
    EXPECT_EQ(FreshCount("from epsg_coordinatereferencesystem where coord_ref_sys_name = 'Site UTM'"), 1);
    // A file that cannot be read is reported both times.
    Gui::SetNextMessageBoxAnswer(Ok);
    form->ReadGeoFile(QString::fromStdString((dir.Path() / "missing.geo").string()));
    EXPECT_EQ(form->ImportGeoEllipsoid->text(), "");
    Gui::SetNextMessageBoxAnswer(Ok);
    form->ImportGeoImportButton->click();
    EXPECT_EQ(Gui::LastMessageBox().text.rfind("Unable to import geo file\n\n", 0), 0u);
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
        form->ReadGeoFile(QString::fromStdString(path.string()));
        Gui::SetNextMessageBoxAnswer(Ok);
        form->ImportGeoImportButton->click();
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
