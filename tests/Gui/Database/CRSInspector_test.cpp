// The CRS Inspector on the reference fixture (read-only) and a writable user database.
#include <map>

#include <QApplication>
#include <QCheckBox>
#include <QFontInfo>
#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include "Readability.h"
#include "WindowFixture.h"
#include "Domain/EPSG/Database/Tables/CoordOp_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Entities/Datum.h"
#include "Domain/EPSG/Entities/Ellipsoid.h"
#include "Gui/Database/CRSInspector.h"
#include "Gui/Database/ColumnControls.h"
#include "Gui/Database/DetailForms.h"
#include "Gui/Database/EPSGImages.h"
#include "Gui/Shell/Graphicsutils.h"

using namespace Gui::MsgResult;
using Gui::TCRSInspectorForm;

namespace {
// The index of the first node whose tree text starts with `prefix`; -1 when none.
int NodeStartingWith(Gui::TCRSInspectorFrame &frame, const QString &prefix)
{
    for (int i = 0; i < static_cast<int>(frame.Nodes().size()); ++i)
        if (frame.ItemOfNode(i)->text(0).startsWith(prefix))
            return i;
    return -1;
}
} // namespace

TEST_F(WindowTest, InspectorShowsTransformationsOfAGeographicCRSOnly)
{
    TCRSInspectorForm form(nullptr, ref.get(), "", 0);
    EXPECT_EQ(form.windowTitle(), "CRS Inspector");
    EXPECT_EQ(form.DBImage->property("picture").toInt(), 0);
    auto &frame = *form.Frame();
    form.InspectCode(4230);
    EXPECT_EQ(frame.ItemOfNode(0)->text(0), "CRS: ED50");
    const int group = NodeStartingWith(frame, "Transformations");
    ASSERT_GT(group, 0);
    QTreeWidgetItem *groupItem = frame.ItemOfNode(group);
    groupItem->setExpanded(true);
    ASSERT_GT(groupItem->childCount(), 0);
    EXPECT_EQ(groupItem->child(0)->text(0).toStdString().substr(0, 6), "1133: ");
    frame.SelectNode(group);
    EXPECT_EQ(frame.EntityType->FullText(), "Transformations");
    EXPECT_TRUE(frame.DetailsText->toPlainText().contains("1133: ED50 to WGS 84 (1)"));
    // A node of the tree shows its embedded form; the Save button stays off on the reference.
    const int datum = NodeStartingWith(frame, "Datum: ");
    ASSERT_GT(datum, 0);
    frame.SelectNode(datum);
    ASSERT_NE(frame.CurrentForm(), nullptr);
    EXPECT_EQ(frame.EntityName->FullText(), "European Datum 1950");
    EXPECT_FALSE(frame.SaveButton->isEnabled());

    form.InspectCode(23031);
    EXPECT_EQ(frame.ItemOfNode(0)->text(0), "CRS: ED50 / UTM zone 31N");
    // The projected CRS has no group of its own; its base CRS (one level down) may have one.
    for (int i = 0; i < frame.ItemOfNode(0)->childCount(); ++i)
        EXPECT_NE(frame.ItemOfNode(0)->child(i)->text(0), "Transformations");
    EXPECT_EQ(frame.ItemOfNode(0)->child(0)->text(0).left(8), "Extent: ");
}

TEST_F(WindowTest, InspectorErrorThreeLevelsDownMarksEveryNodeAbove)
{
    Domain::EPSG::CoordRefSys *crs = user->CoordRefSysDAO->GetByCode(23031);
    ASSERT_NE(crs, nullptr);
    ASSERT_NE(crs->baseCRS, nullptr);
    ASSERT_NE(crs->baseCRS->datum, nullptr);
    ASSERT_NE(crs->baseCRS->datum->ellipsoid, nullptr);
    crs->baseCRS->datum->ellipsoid->SetIntegrityStatus(3); // level 3: ellipsoid
    TCRSInspectorForm form(nullptr, user.get(), "User Database", 23031);
    EXPECT_EQ(form.windowTitle(), "CRS Inspector - User Database");
    auto &frame = *form.Frame();
    const int ellipsoid = NodeStartingWith(frame, "Ellipsoid: International 1924");
    ASSERT_GT(ellipsoid, 0);
    for (QTreeWidgetItem *item = frame.ItemOfNode(ellipsoid); item; item = item->parent())
        EXPECT_EQ(item->data(0, Qt::UserRole + 1).toInt(), 0) << item->text(0).toStdString();
    const int extent = NodeStartingWith(frame, "Extent: ");
    EXPECT_NE(frame.ItemOfNode(extent)->data(0, Qt::UserRole + 1).toInt(), 0);
}

// The list's status column (column 0, code in column 1) shows what the integrity checks set on
// loaded CRSs; the rest, unloaded, show as unchecked and stay unloaded.
TEST_F(WindowTest, InspectorListShowsTheStatusOfCheckedCRSs)
{
    user->CoordRefSysDAO->GetByCode(23031)->SetIntegrityStatus(3);
    user->CoordRefSysDAO->GetByCode(4230)->SetIntegrityStatus(1);
    TCRSInspectorForm form(nullptr, user.get(), "", 23031);
    const auto &icons = Gui::TEPSG_ImagesForm::Instance().IntegrityStatusImageList_16;
    const auto imageOfRow = [&](int row) {
        const QIcon icon = form.CRSList->model()->index(row, 0).data(Qt::DecorationRole).value<QIcon>();
        for (int image = 0; image < icons.size(); ++image)
            if (icon.cacheKey() == icons[image].cacheKey())
                return image;
        return -1;
    };
    int unloaded = -1;
    std::map<int, int> images;
    for (int row = 0; row < form.CRSList->RowCount(); ++row) {
        const int code = form.CRSList->RowText(row, 1).toInt();
        images[code] = imageOfRow(row);
        if (user->CoordRefSysDAO->GetCached(code) == nullptr)
            unloaded = code;
    }
    EXPECT_EQ(images[23031], 0); // errors
    EXPECT_EQ(images[4230], 1);  // clean
    ASSERT_NE(unloaded, -1);
    EXPECT_EQ(images[unloaded], 2); // unchecked
}

TEST_F(WindowTest, InspectorAsksBeforeLeavingAnEditedForm)
{
    TCRSInspectorForm form(nullptr, user.get(), "", 4230);
    auto &frame = *form.Frame();
    const int datum = NodeStartingWith(frame, "Datum: ");
    frame.SelectNode(0);
    Gui::DBForm *crsForm = frame.CurrentForm();
    ASSERT_NE(crsForm, nullptr);
    EXPECT_TRUE(frame.SaveButton->isEnabled());
    auto *scope = crsForm->GetEditPanel()->findChild<QPlainTextEdit *>("Scope");
    ASSERT_NE(scope, nullptr);
    scope->setPlainText("edited scope");
    Gui::SetNextMessageBoxAnswer(Cancel);
    frame.SelectNode(datum);
    EXPECT_EQ(frame.CurrentForm(), crsForm) << "Cancel keeps the edited form";
    EXPECT_EQ(scope->toPlainText(), "edited scope");
    Gui::SetNextMessageBoxAnswer(Cancel);
    EXPECT_FALSE(frame.CanClose());
    Gui::SetNextMessageBoxAnswer(No);
    frame.SelectNode(datum);
    EXPECT_EQ(frame.EntityName->FullText(), "European Datum 1950");
    // Two types with one code get two forms; going back builds a fresh CRS form.
    frame.SelectNode(0);
    EXPECT_NE(frame.CurrentForm(), nullptr);
    EXPECT_NE(frame.CachedForm(7, 4230), nullptr);
    EXPECT_NE(frame.CurrentForm()->GetEditPanel()->findChild<QPlainTextEdit *>("Scope")->toPlainText(),
              "edited scope");
    Flush();
}

TEST_F(WindowTest, InspectorQuickCodeWarnings)
{
    user->GetSQLite()->ExecuteScript(
        "UPDATE epsg_coordinatereferencesystem SET deprecated = 1 WHERE coord_ref_sys_code = 4231;");
    TCRSInspectorForm form(nullptr, user.get(), "", 0);
    struct Case { const char *typed; const char *warning; };
    const Case cases[] = {
        {"4231", "CRS with code 4231 is deprecated."},
        {"999", "Unable to find CRS with code 999"},
        {"0", "Unable to find CRS with code 0"},
        {"4231x", "Enter Code: \"4231x\" is not a whole number"},
        {"1,5", "Enter Code: \"1,5\" is not a whole number"},
        {"8,5", "Enter Code: \"8,5\" is not a whole number"},
    };
    for (const Case &c : cases) {
        form.QuickCode->setText(c.typed);
        Gui::SetNextMessageBoxAnswer(Ok);
        QTest::mouseClick(form.QuickCodeGoButton, Qt::LeftButton);
        EXPECT_EQ(Gui::LastMessageBox().text, c.warning);
    }
    form.ShowDeprecated->click();
    form.QuickCode->setText("4231");
    Gui::TakeMessageBoxRecords();
    QTest::mouseClick(form.QuickCodeGoButton, Qt::LeftButton);
    EXPECT_TRUE(Gui::TakeMessageBoxRecords().empty());
    EXPECT_EQ(form.Frame()->CurrentCode(), 4231);
}

TEST_F(WindowTest, InspectorDropsTheFormOfADeletedEntity)
{
    TCRSInspectorForm form(nullptr, user.get(), "", 23031);
    auto &frame = *form.Frame();
    const int projection = NodeStartingWith(frame, "Projection: ");
    ASSERT_GT(projection, 0);
    frame.SelectNode(projection);
    QPointer<Gui::DBForm> cached = frame.CachedForm(3, 16031);
    ASSERT_FALSE(cached.isNull());
    QPointer<QWidget> panel = cached->GetEditPanel();
    ASSERT_EQ(panel->parentWidget(), frame.DetailsPanel);
    ASSERT_TRUE(user->CoordOpDAO->DeleteByCode(16031));
    Flush();
    EXPECT_TRUE(cached.isNull()) << "the form released itself";
    EXPECT_EQ(frame.CachedForm(3, 16031), nullptr);
    EXPECT_EQ(frame.CurrentForm(), nullptr);
    // The CRS still names the operation until it is read again; its node now shows no form.
    const int again = NodeStartingWith(frame, "Projection: ");
    if (again > 0) {
        frame.SelectNode(again);
        EXPECT_EQ(frame.CurrentForm(), nullptr);
        EXPECT_EQ(frame.CachedForm(3, 16031), nullptr);
    }
    frame.SelectNode(0); // nothing of the deleted form is touched
    EXPECT_NE(frame.CurrentForm(), nullptr);
    EXPECT_TRUE(panel.isNull()) << "its edit panel went with it";
}

TEST_F(WindowTest, InspectorRebuildKeepsTheOpenedNodes)
{
    TCRSInspectorForm form(nullptr, ref.get(), "", 23031);
    auto &frame = *form.Frame();
    const int datum = NodeStartingWith(frame, "Datum: European Datum 1950");
    ASSERT_GT(datum, 0);
    frame.ItemOfNode(datum)->setExpanded(true);
    EXPECT_GT(frame.ItemOfNode(datum)->childCount(), 0);
    frame.ShowCRS(23031, true);
    EXPECT_TRUE(frame.ItemOfNode(datum)->isExpanded());
    EXPECT_EQ(frame.ItemOfNode(datum + 1)->parent(), frame.ItemOfNode(datum));
    // Without keeping: only the root is open.
    frame.ShowCRS(23031, false);
    EXPECT_TRUE(frame.ItemOfNode(0)->isExpanded());
    EXPECT_FALSE(frame.ItemOfNode(datum)->isExpanded());
    // Expand All opens every node that has children.
    frame.ExpandAll();
    for (int i = 0; i < static_cast<int>(frame.Nodes().size()); ++i) {
        QTreeWidgetItem *item = frame.ItemOfNode(i);
        if (item->childCount() > 0) {
            EXPECT_TRUE(item->isExpanded()) << item->text(0).toStdString();
        }
    }
}

// A page wider than the window widens the window as far as the screen allows, rather than being
// cut off at its right edge; also once the window's contents scroll, as they do after the window
// was kept on a screen too small for it.
TEST_F(WindowTest, InspectorWidensToShowAPageWhole)
{
    for (const bool scrolled : {false, true}) {
        SCOPED_TRACE(scrolled ? "contents scrolled" : "as made");
        TCRSInspectorForm form(nullptr, ref.get(), "", 23031);
        form.show();
        if (scrolled) {
            KeepFormInArea(&form, QRect(0, 0, 600, 500));
            ASSERT_NE(form.findChild<QScrollArea *>("ContentsScrollArea"), nullptr);
        }
        auto &frame = *form.Frame();
        frame.SelectNode(0);
        ASSERT_NE(frame.CurrentForm(), nullptr);
        frame.CurrentForm()->GetEditPanel()->setMinimumWidth(form.width() + 300); // a page wider than the window
        const int page = frame.DetailsPanel->minimumSizeHint().width();

        const int before = form.width();
        frame.MakeRoomForDetails(QRect(0, 0, before + 100, 1000)); // room for part of it
        QCoreApplication::processEvents();
        const int narrow = form.width();
        EXPECT_GT(narrow, before);
        EXPECT_LE(narrow, before + 100);
        EXPECT_LT(frame.DetailsScrollBox->viewport()->width(), page);

        frame.MakeRoomForDetails(QRect(0, 0, 4000, 2000)); // room for all of it
        QCoreApplication::processEvents();
        EXPECT_GT(form.width(), narrow);
        EXPECT_GE(frame.DetailsScrollBox->viewport()->width(), page);
    }
}

// A form shown in the inspector keeps what the user typed in it while another window saves its
// record and while everything is reloaded.
TEST_F(WindowTest, InspectorFormKeepsTypedTextThroughChangesElsewhere)
{
    auto *form = new TCRSInspectorForm(nullptr, user.get(), "", 4230);
    form->show();
    auto &frame = *form->Frame();
    frame.SelectNode(NodeStartingWith(frame, "Datum: "));
    Gui::DBForm *embedded = frame.CurrentForm();
    ASSERT_NE(embedded, nullptr);
    auto *name = embedded->GetEditPanel()->findChild<QLineEdit *>("Name");
    ASSERT_NE(name, nullptr);
    QTest::keyClick(name, Qt::Key_End);
    QTest::keyClicks(name, " A");
    ASSERT_EQ(name->text(), "European Datum 1950 A");

    auto *other = new Gui::TDatumDetails(nullptr, user.get(), 0, 0, 6230);
    other->show();
    other->Origin->setPlainText("Potsdam, tower");
    QTest::mouseClick(other->findChild<QPushButton *>("SaveBtn"), Qt::LeftButton);
    ASSERT_EQ(Query("select origin_description from epsg_datum where datum_code = 6230"),
              "Potsdam, tower");
    EXPECT_EQ(name->text(), "European Datum 1950 A");
    user->ResetCaches();
    EXPECT_EQ(name->text(), "European Datum 1950 A");
    EXPECT_FALSE(embedded->IsSaved());
    Gui::SetNextMessageBoxAnswer(No);
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(other->close());
    Flush();
}

// An own CRS of a user database upgraded from the version 9 layout shows the area of use it had
// as its extent: in the tree and in its form.
TEST(InspectorOnAnUpgradedDatabase, AnOwnCRSShowsTheExtentOfItsOldAreaOfUse)
{
    GuiTest::EnsureApplication();
    Gui::ClearNextMessageBoxAnswer();
    TestSupport::TempDir dir;
    const auto file = DatabaseFiles::WriteV9File(dir.Path());
    auto user = DatabaseFiles::OpenUser(file);
    TCRSInspectorForm form(nullptr, user.get(), "User Database", 40001);
    auto &frame = *form.Frame();
    EXPECT_EQ(frame.ItemOfNode(0)->text(0), "CRS: Block K / local grid");
    const int extent = NodeStartingWith(frame, "Extent: ");
    ASSERT_GT(extent, 0);
    EXPECT_EQ(frame.ItemOfNode(extent)->text(0), "Extent: Survey block K");
    frame.SelectNode(0);
    ASSERT_NE(frame.CurrentForm(), nullptr);
    auto *combo = frame.CurrentForm()->GetEditPanel()->findChild<QComboBox *>("Extent");
    ASSERT_NE(combo, nullptr);
    EXPECT_TRUE(combo->currentText().contains("Survey block K"))
        << combo->currentText().toStdString();
}

// The bold heading "Coordinate Reference System:" / name is as high as its two lines in the font
// in use, the desktop's usual one and a larger one (14 pt): neither line loses its bottom.
TEST_F(WindowTest, InspectorHeadingIsAsHighAsItsLinesInTheFontInUse)
{
    for (const int points : {0, 14}) {
        SCOPED_TRACE(points ? "14 pt" : "the usual font");
        const QFont font = GuiTest::FontOfPoints(points);
        GuiTest::ApplicationFont applied(font);
        TCRSInspectorForm form(nullptr, ref.get(), "", 4230);
        form.show();
        auto &frame = *form.Frame();
        frame.SelectNode(0);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        EXPECT_EQ(frame.EntityType->FullText(), "Coordinate Reference System:");
        EXPECT_EQ(frame.EntityName->FullText(), "ED50");
        EXPECT_GT(QFontInfo(frame.EntityName->font()).pointSizeF(), QFontInfo(font).pointSizeF());
        for (QLabel *line : {static_cast<QLabel *>(frame.EntityType), static_cast<QLabel *>(frame.EntityName)}) {
            const QRect inHeader(line->mapTo(frame.HeaderPanel, QPoint(0, 0)), line->size());
            EXPECT_GE(line->height(), line->fontMetrics().height()) << line->objectName().toStdString();
            EXPECT_TRUE(frame.HeaderPanel->rect().contains(inHeader)) << line->objectName().toStdString();
        }
    }
}

namespace {
// The user database with a unit of time and a foot beside the lengths of the fixture.
class InspectorUnitKindsTest : public WindowTest {
protected:
    std::string ExtraUserRows() const override
    {
        return "INSERT INTO epsg_unitofmeasure VALUES (1029, 'year', 'time', 1029, 31556925.445, 1.0, NULL,"
               " 'EPSG', 'EPSG', '2024-06-01', '', 0);"
               "INSERT INTO epsg_unitofmeasure VALUES (9002, 'foot', 'length', 9001, 0.3048, 1.0, NULL,"
               " 'EPSG', 'EPSG', '2024-06-01', '', 0);";
    }
};

// Chooses the unit of `code` in a Units cell of the grid as the user does: the cell's editor
// opened, the unit picked in its list, Return.
void ChooseUnitInGrid(QTableWidget *grid, int row, int code)
{
    grid->setCurrentCell(row, 2);
    grid->editItem(grid->item(row, 2));
    auto *editor = grid->viewport()->findChild<QComboBox *>("UnitEditor");
    ASSERT_NE(editor, nullptr);
    ASSERT_GE(editor->findData(code), 0);
    editor->setCurrentIndex(editor->findData(code));
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(GuiTest::WaitFor([grid] { return grid->viewport()->findChild<QComboBox *>("UnitEditor") == nullptr; }));
}
// The projection's parameter grid of the inspector's frame, its fourth row the false easting.
void OpenProjectionParameters(Gui::TCRSInspectorFrame &frame, QTableWidget *&grid)
{
    const int projection = NodeStartingWith(frame, "Projection");
    ASSERT_GT(projection, 0);
    frame.SelectNode(projection);
    ASSERT_NE(frame.CurrentForm(), nullptr);
    grid = frame.CurrentForm()->GetEditPanel()->findChild<QTableWidget *>("Grid");
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->item(3, 0)->text(), "False easting");
}
} // namespace

// In the projection's parameter grid a unit of another kind than the parameter takes (a year for
// a false easting) is refused when it is chosen, by the words of the save: the value and its
// unit stay, and a length chosen next converts the value as it stood.
TEST_F(InspectorUnitKindsTest, InspectorRefusesAParameterUnitOfAnotherKindWhenItIsChosen)
{
    auto *form = new TCRSInspectorForm(nullptr, user.get(), "", 23031);
    form->show();
    auto &frame = *form->Frame();
    QTableWidget *grid = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenProjectionParameters(frame, grid));
    ASSERT_EQ(grid->item(3, 2)->text(), "metre");
    const QString easting = grid->item(3, 1)->text();
    ASSERT_EQ(easting.toDouble(), 500000.0);

    Gui::TakeMessageBoxRecords();
    Gui::QueueMessageBoxAnswer(Ok);
    ASSERT_NO_FATAL_FAILURE(ChooseUnitInGrid(grid, 3, 1029));
    // The message comes once the editor has closed.
    EXPECT_TRUE(GuiTest::WaitFor([] { return Gui::PendingMessageBoxAnswers() == 0; }));
    const auto said = Gui::TakeMessageBoxRecords();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].kind, Gui::mkError);
    EXPECT_EQ(said[0].text, "False easting: \"year\" is not a unit of length");
    EXPECT_EQ(grid->item(3, 1)->text(), easting);
    EXPECT_EQ(grid->item(3, 2)->text(), "metre");
    EXPECT_EQ(grid->item(3, 2)->data(Qt::UserRole).toInt(), 9001);
    EXPECT_EQ(grid->currentRow(), 3);
    EXPECT_TRUE(frame.CurrentForm()->IsUnchanged());

    // The foot then converts the 500000 metres, nothing else.
    ASSERT_NO_FATAL_FAILURE(ChooseUnitInGrid(grid, 3, 9002));
    QCoreApplication::processEvents();
    EXPECT_TRUE(Gui::TakeMessageBoxRecords().empty());
    EXPECT_EQ(grid->item(3, 2)->text(), "foot");
    EXPECT_NEAR(grid->item(3, 1)->text().toDouble(), 500000.0 / 0.3048, 1e-3);

    Gui::SetNextMessageBoxAnswer(No);
    EXPECT_TRUE(form->close());
    Flush();
}

// A value that the chosen unit cannot show (1e308 metres are no number of feet) is refused the
// same way, by the field's name: the value as typed and its unit stay.
TEST_F(InspectorUnitKindsTest, InspectorRefusesAParameterUnitItsValueCannotFollow)
{
    auto *form = new TCRSInspectorForm(nullptr, user.get(), "", 23031);
    form->show();
    auto &frame = *form->Frame();
    QTableWidget *grid = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenProjectionParameters(frame, grid));
    grid->item(3, 1)->setText("1e308");

    Gui::TakeMessageBoxRecords();
    Gui::QueueMessageBoxAnswer(Ok);
    ASSERT_NO_FATAL_FAILURE(ChooseUnitInGrid(grid, 3, 9002));
    EXPECT_TRUE(GuiTest::WaitFor([] { return Gui::PendingMessageBoxAnswers() == 0; }));
    const auto said = Gui::TakeMessageBoxRecords();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].kind, Gui::mkError);
    EXPECT_EQ(said[0].text, "False easting: 1E308 metre is too large to be shown in foot; the "
                            "value and its unit are kept");
    EXPECT_EQ(grid->item(3, 1)->text(), "1e308");
    EXPECT_EQ(grid->item(3, 2)->text(), "metre");
    EXPECT_EQ(grid->item(3, 2)->data(Qt::UserRole).toInt(), 9001);

    Gui::SetNextMessageBoxAnswer(No);
    EXPECT_TRUE(form->close());
    Flush();
}
