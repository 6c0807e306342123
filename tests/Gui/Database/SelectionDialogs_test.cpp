/*
 * Tests the selection dialogs and the list and combo helpers of the database GUI, using the
 * reference database the WindowTest fixture holds in `ref`. A dialog run modally is driven by a
 * zero-delay timer: its callback finds the visible dialog with ActiveDialog and clicks or types
 * into it before the modal call returns. Message boxes are answered from a queue filled by
 * QueueMessageBoxAnswer, and their texts are read back with TakeMessageBoxRecords. A code chosen
 * in one dialog is expected first among the recently used in the next one, so the order of steps
 * inside a test matters. Later tests cover the Data menu, combo fills, the image lists, dialog
 * placement and the contrast of the code column.
 */
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <set>

#include "Readability.h"
#include "WindowFixture.h"
#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Entities/CoordOp.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Gui/Database/ColumnControls.h"
#include "Gui/Database/DataMenu.h"
#include "Gui/Database/EPSGImages.h"
#include "Gui/Database/ListControlMediators.h"
#include "Gui/Shell/Graphicsutils.h"
#include "Gui/Database/SelectionDialogs.h"
#include "Gui/Logic/DataTables.h"
#include "Gui/Logic/MenuKeys.h"
#include "Gui/Logic/EntitySearch.h"
#include "Domain/EPSG/Database/Tables/UOM_EPSG_DAO.h"

using namespace Gui::MsgResult;

namespace {

// Reads the given column of each row as an int, in display order; a cell that is not a number
// gives 0 through QString::toInt, so there is still one entry per row.
std::vector<int> RowCodes(Gui::TColumnListBox *list, int codeColumn)
{
    std::vector<int> codes;
    for (int row = 0; row < list->RowCount(); ++row)
        codes.push_back(list->RowText(row, codeColumn).toInt());
    return codes;
}

// Linear search that returns the first index holding `code`, or -1 when it is absent; the result
// is compared directly with ItemIndex or passed to SetItemIndex.
int RowOf(const std::vector<int> &codes, int code)
{
    for (std::size_t i = 0; i < codes.size(); ++i)
        if (codes[i] == code)
            return static_cast<int>(i);
    return -1;
}

// Returns the first visible top-level widget of type T, or null; the isVisible check skips a
// hidden dialog left over from an earlier step. It is called from timer callbacks while a modal
// loop runs.
template <class T>
T *ActiveDialog()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<T *>(w); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

} // namespace

// The first dialog opens on RECENTLY USED with no rows; after 23031 is accepted, a second dialog
// lists it first on that page, so the choice outlives the dialog that made it.
TEST_F(WindowTest, SearchFindsByNameAndRemembersTheChoice)
{
    std::unique_ptr<Gui::TEntitySearchDialog> dialog(
        Gui::CreateCRSSearchDialog(nullptr, "Select CRS", 5, ref.get(), false));
    EXPECT_EQ(dialog->windowTitle(), "Select CRS");
    EXPECT_EQ(dialog->EntityHeaderLabel->text(), "Coordinate Reference System");
    ASSERT_EQ(dialog->SelectionList->count(), 2);
    EXPECT_EQ(dialog->SelectionList->item(0)->text(), "RECENTLY USED");
    EXPECT_EQ(dialog->SelectionList->currentRow(), 0);
    EXPECT_EQ(dialog->EntityList->RowCount(), 0);

    // OK with nothing listed is refused and the dialog stays.
    Gui::QueueMessageBoxAnswer(Ok);
    // The Ok answer is queued before the click because the refusal box is shown from inside the
    // click handler.
    QTest::mouseClick(dialog->OkBtn, Qt::LeftButton);
    auto boxes = Gui::TakeMessageBoxRecords();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "No Coordinate Reference System selected\n\n");
    EXPECT_EQ(dialog->GetChosenCode(), 0);

    // Index 1 is ALL here only because the list holds exactly two entries, as asserted above;
    // later steps use count() - 1 for the same page.
    dialog->SelectionList->setCurrentRow(1); // ALL
    QTest::keyClicks(dialog->EntityFilter, "ED50");
    const auto codes = RowCodes(dialog->EntityList, 0);
    EXPECT_EQ(codes, (std::vector<int>{4230, 23031}));
    dialog->EntityList->SetItemIndex(RowOf(codes, 23031));
    // Narrowing the filter keeps the record picked while the list still holds it.
    QTest::keyClicks(dialog->EntityFilter, " ");
    QTest::keyClick(dialog->EntityFilter, Qt::Key_Backspace);
    ASSERT_EQ(RowCodes(dialog->EntityList, 0), codes);
    EXPECT_EQ(dialog->EntityList->ItemIndex(), RowOf(codes, 23031));
    QTest::mouseClick(dialog->OkBtn, Qt::LeftButton);
    EXPECT_EQ(dialog->GetChosenCode(), 23031);
    // The dialog is destroyed before the next one is built, which then has to read the remembered
    // code.
    dialog.reset();

    dialog.reset(Gui::CreateCRSSearchDialog(nullptr, "Select CRS", 0, ref.get(), false));
    EXPECT_EQ(dialog->SelectionList->currentItem()->text(), "RECENTLY USED");
    ASSERT_GE(dialog->EntityList->RowCount(), 1);
    EXPECT_EQ(dialog->EntityList->RowText(0, 0).toInt(), 23031);
    EXPECT_EQ(dialog->EntityList->ItemIndex(), 0);

    // The extent filter lists the extents and filters the entities once one is chosen.
    dialog->SelectionList->setCurrentRow(dialog->SelectionList->count() - 1); // ALL
    // With the box checked and no extent picked yet, the entity list holds all eight rows; the
    // filter text then leaves a single extent, and picking it narrows the entities to 23031.
    dialog->FilterByExtent->setChecked(true);
    EXPECT_TRUE(dialog->ExtentPanel->isVisibleTo(dialog.get()));
    EXPECT_EQ(dialog->EntityList->RowCount(), 8); // the seven CRSs and World Mercator
    QTest::keyClicks(dialog->ExtentFilter, "1634");
    ASSERT_EQ(dialog->ExtentList->RowCount(), 1);
    dialog->ExtentList->SetItemIndex(0);
    EXPECT_EQ(RowCodes(dialog->EntityList, 0), (std::vector<int>{23031}));
}

TEST_F(WindowTest, SelectCRSRunsTheDialogModally)
{
    // No timer is queued for this call, so with a null database it has to return 0 without running
    // a modal dialog.
    EXPECT_EQ(Gui::SelectCRS("Default CRS", 5, nullptr, false), 0);
    // Remembering 4326 puts it first among the recently used, so OK with no further choice returns
    // it.
    Gui::CRSEntitySearch(5, ref.get(), false).RememberCode(4326);
    // A zero-delay timer fires once the modal dialog's own event loop runs, so the dialog is
    // visible by then; an ASSERT inside the lambda leaves only the lambda.
    QTimer::singleShot(0, [] {
        auto *dialog = ActiveDialog<Gui::TEntitySearchDialog>();
        ASSERT_NE(dialog, nullptr);
        QTest::mouseClick(dialog->OkBtn, Qt::LeftButton);
    });
    EXPECT_EQ(Gui::SelectCRS("Default CRS", 5, ref.get(), false), 4326);
    QTimer::singleShot(0, [] {
        auto *dialog = ActiveDialog<Gui::TEntitySearchDialog>();
        ASSERT_NE(dialog, nullptr);
        QTest::mouseClick(dialog->CancelBtn, Qt::LeftButton);
    });
    // Cancel returns 0 even though a row is current.
    EXPECT_EQ(Gui::SelectCRS("Default CRS", 5, ref.get(), false), 0);
    // The keys of any dialog: Return in the name filter takes the row, Escape cancels.
    QTimer::singleShot(0, [] {
        auto *dialog = ActiveDialog<Gui::TEntitySearchDialog>();
        ASSERT_NE(dialog, nullptr);
        QTest::keyClick(dialog->EntityFilter, Qt::Key_Return);
    });
    EXPECT_EQ(Gui::SelectCRS("Default CRS", 5, ref.get(), false), 4326);
    QTimer::singleShot(0, [] {
        auto *dialog = ActiveDialog<Gui::TEntitySearchDialog>();
        ASSERT_NE(dialog, nullptr);
        QTest::keyClick(dialog->EntityList, Qt::Key_Escape);
    });
    EXPECT_EQ(Gui::SelectCRS("Default CRS", 5, ref.get(), false), 0);
}

TEST_F(WindowTest, SelectTransformationOffersTheCandidatesOnly)
{
    std::vector<Domain::EPSG::EntitySummary> candidates(2);
    candidates[0].code = 1314;
    candidates[0].name = "OSGB36 to WGS 84 (6)";
    candidates[1].code = 1133;
    candidates[1].name = "ED50 to WGS 84 (1)";
    // Only the two candidates passed in are listed, in the order given; the lower-case filter
    // "ed50" matches the second name, leaving 1133 for OK to return.
    QTimer::singleShot(0, [] {
        auto *dialog = ActiveDialog<Gui::TEntitySearchDialog>();
        ASSERT_NE(dialog, nullptr);
        dialog->SelectionList->setCurrentRow(dialog->SelectionList->count() - 1);
        EXPECT_EQ(RowCodes(dialog->EntityList, 0), (std::vector<int>{1314, 1133}));
        QTest::keyClicks(dialog->EntityFilter, "ed50");
        QTest::mouseClick(dialog->OkBtn, Qt::LeftButton);
    });
    EXPECT_EQ(Gui::SelectTransformation("Transformation", 2, candidates, ref.get()), 1133);
}

// ChooseTransformation lists the transformations between the two CRSs with no row preselected; it
// returns the one picked, and the out flag tells whether it runs against its definition.
TEST_F(WindowTest, ChooseTransformationListsSeveralAndReversesOne)
{
    auto *crs = ref->CoordRefSysDAO.get();
    bool reversed = false;
    std::vector<int> listed;
    QTimer::singleShot(0, [&listed] {
        auto *dialog = ActiveDialog<Gui::TTransformationListDialog>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Select Transformation");
        listed = RowCodes(dialog->TransList, 0);
        EXPECT_EQ(dialog->TransList->ItemIndex(), -1);
        // Index 1 is 8047 in the listed order {1133, 8047}.
        dialog->TransList->SetItemIndex(1);
        QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
    });
    auto *op = Gui::ChooseTransformation(ref.get(), crs->GetByCode(4230), crs->GetByCode(4326),
                                         &reversed);
    EXPECT_EQ(listed, (std::vector<int>{1133, 8047}));
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->code, 8047);
    EXPECT_FALSE(reversed);

    // OK with no row selected gives nothing.
    QTimer::singleShot(0, [] {
        auto *dialog = ActiveDialog<Gui::TTransformationListDialog>();
        ASSERT_NE(dialog, nullptr);
        QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
    });
    EXPECT_EQ(Gui::ChooseTransformation(ref.get(), crs->GetByCode(4230), crs->GetByCode(4326),
                                        &reversed),
              nullptr);

    // No timer is queued here, so this call must return without a modal dialog; it gives 1314 with
    // the reversed flag set.
    op = Gui::ChooseTransformation(ref.get(), crs->GetByCode(4326), crs->GetByCode(4277),
                                   &reversed);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->code, 1314);
    EXPECT_TRUE(reversed);
}

// After Fill, each row shows "index:" in column 0 and the code in column 1; column 3 carries an
// icon only for the deprecated row 2.
TEST_F(WindowTest, ListMediatorSelectsByCodeAndKeepsTheRecordOnRefill)
{
    Gui::TColumnListBox list;
    list.resize(400, 300);
    Gui::ColumnListBoxMediator mediator(&list, 3);
    std::vector<Domain::EPSG::EntitySummary> rows(6);
    for (int i = 0; i < 6; ++i) {
        rows[i].code = 100 + i;
        rows[i].name = "Row " + std::to_string(i);
    }
    rows[2].deprecated = true;
    mediator.Fill(rows);
    EXPECT_EQ(list.RowText(1, 0), "1:");
    EXPECT_EQ(list.RowText(1, 1), "101");
    EXPECT_FALSE(list.topLevelItem(2)->icon(3).isNull());
    EXPECT_TRUE(list.topLevelItem(1)->icon(3).isNull());
    mediator.SelectCode(105);
    EXPECT_EQ(mediator.GetItemIndex(), 5);
    // A code that is not listed leaves the current row at 5 instead of clearing it.
    mediator.SelectCode(999);
    EXPECT_EQ(mediator.GetItemIndex(), 5);
    // DiffersFrom compares with the selected record: another code differs, while the same code
    // with a name differing only in case does not.
    EXPECT_TRUE(mediator.DiffersFrom(104, "Row 5"));
    EXPECT_FALSE(mediator.DiffersFrom(105, "ROW 5"));
    // Refilled, the list keeps the record wherever it moved; a record no longer listed leaves
    // nothing selected rather than another record.
    rows.erase(rows.begin());
    // Once the first row is erased, 105 moves from index 5 to 4 and stays selected; cutting the
    // rows down to three drops it, and the index becomes -1.
    mediator.Fill(rows);
    EXPECT_EQ(mediator.GetSelectedCode(), 105);
    EXPECT_EQ(mediator.GetItemIndex(), 4);
    rows.resize(3);
    mediator.Fill(rows);
    EXPECT_EQ(mediator.GetItemIndex(), -1);
    mediator.SelectCode(102);
    mediator.Fill(rows);
    EXPECT_EQ(mediator.GetSelectedCode(), 102);
    // SelectCode(0) clears the selection; with nothing selected, DiffersFrom reports false, a
    // refill keeps -1, and an empty fill gives code 0.
    mediator.SelectCode(0);
    EXPECT_EQ(mediator.GetItemIndex(), -1);
    EXPECT_FALSE(mediator.DiffersFrom(104, "x"));
    mediator.Fill(rows);
    EXPECT_EQ(mediator.GetItemIndex(), -1);
    mediator.Fill({});
    EXPECT_EQ(mediator.GetSelectedCode(), 0);
}

// A menu caption as shown: its letter mark taken out, a doubled ampersand shown once.
std::string Shown(const QAction *action)
{
    std::string shown;
    const std::string text = action->text().toStdString();
    // Each '&' that has a character after it is skipped and that character kept, so "D&ATABASE"
    // gives "DATABASE" and "&&" gives "&"; a trailing '&' is kept as it is.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        shown += text[i];
    }
    return shown;
}

// Every item of the Data menu and of its table list has an underlined letter; in the Data menu
// itself no two items share one.
TEST_F(WindowTest, DataMenuListsTheTablesOfTheModel)
{
    // Models 0 and 2 give 23 and 30 tables; each pass builds a fresh menu.
    for (auto [model, count] : {std::pair{0, 23}, std::pair{2, 30}}) {
        QMenu data;
        // The submenu added before BuildDataMenu stays first, and the builder appends the table
        // submenu and seven entity items after it: 1 + 1 + 7.
        data.addMenu("D&ATABASE");
        std::vector<int> clicked;
        Gui::BuildDataMenu(&data, [&clicked](int type) { clicked.push_back(type); }, model);
        const auto actions = data.actions();
        ASSERT_EQ(actions.size(), 1 + 1 + 7);
        QMenu *tables = actions[1]->menu();
        ASSERT_NE(tables, nullptr);
        EXPECT_EQ(Shown(actions[1]), "DATA TABLE");
        EXPECT_EQ(tables->actions().size(), count);
        EXPECT_EQ(Shown(actions[2]), "Coordinate Reference System");
        EXPECT_EQ(Shown(actions[8]), "Station");
        EXPECT_EQ(actions[0]->text(), "D&ATABASE");
        std::set<char> keys;
        for (QAction *action : actions) {
            // MenuKeyOf gives 0 for a caption with no marked letter; the set catches two captions
            // sharing a key, including the DATABASE item added beforehand.
            const char key = Gui::MenuKeyOf(action->text().toStdString());
            EXPECT_NE(key, 0) << action->text().toStdString();
            EXPECT_TRUE(keys.insert(key).second) << action->text().toStdString();
        }
        for (QAction *action : tables->actions()) {
            const int type = action->data().toInt();
            EXPECT_EQ(Shown(action), DataTableName(type));
            EXPECT_NE(Gui::MenuKeyOf(action->text().toStdString()), 0) << Shown(action);
            EXPECT_EQ(action->icon().isNull(), !Gui::DataMenuItemHasIcon(type)) << type;
        }
        // A table item and then the entity item at index 3 are triggered, so the callback records
        // two types in that order; the table item taken differs by model, giving 33 or 34.
        tables->actions()[model == 0 ? 2 : 21]->trigger();
        actions[3]->trigger();
        EXPECT_EQ(clicked, (std::vector<int>{model == 0 ? 33 : 34, 28}));
    }
}

TEST_F(WindowTest, PlainCombosCarryEntityCodes)
{
    QComboBox combo;
    Gui::FillComboWithCodedEntities(&combo, ref->UOMDAO.get());
    ASSERT_GT(combo.count(), 3);
    // Each entry reads as the code, two spaces and the name; nothing is current after a fill, so
    // the selected code starts at 0.
    EXPECT_EQ(combo.itemText(0), "9001  metre");
    EXPECT_EQ(Gui::GetSelectedComboCode(&combo), 0);
    Gui::SelectComboCode(&combo, 9102);
    EXPECT_EQ(Gui::GetSelectedComboCode(&combo), 9102);
    // A code that is not listed leaves the previous selection in place.
    Gui::SelectComboCode(&combo, 12345);
    EXPECT_EQ(Gui::GetSelectedComboCode(&combo), 9102);
    // Refilled, a combo keeps the record it showed; one no longer listed leaves nothing selected,
    // never the record that took its place.
    Gui::FillComboWithEntities(&combo, ref->UOMDAO.get());
    EXPECT_EQ(Gui::GetSelectedComboCode(&combo), 9102);
    Gui::FillComboWithFilteredEntities(&combo, ref->CoordRefSysDAO.get(), 4);
    EXPECT_EQ(combo.currentIndex(), -1);
    // Selected before the refill, 27700 is listed again and stays current, so the combo shows its
    // name.
    Gui::SelectComboCode(&combo, 27700);
    Gui::FillComboWithFilteredEntities(&combo, ref->CoordRefSysDAO.get(), 4);
    EXPECT_EQ(combo.currentText().toStdString(), "OSGB36 / British National Grid");
}

TEST_F(WindowTest, ComboMediatorTurnsTheWheelOff)
{
    Gui::TColumnComboBox combo;
    combo.resize(300, 24);
    // Building the mediator switches the mouse wheel off, so a wheel notch over the combo must
    // leave 4231 selected.
    Gui::ColumnComboMediator mediator(&combo, 1);
    EXPECT_FALSE(combo.MouseWheel());
    std::vector<Domain::EPSG::EntitySummary> rows(3);
    for (int i = 0; i < 3; ++i) {
        rows[i].code = 4230 + i;
        rows[i].name = "CRS " + std::to_string(i);
        rows[i].description = "geographic 2D";
    }
    mediator.Fill(rows);
    mediator.SelectCode(4231);
    // The third column shows "2D" for the description "geographic 2D".
    EXPECT_EQ(combo.RowText(1, 2), "2D");
    EXPECT_EQ(combo.currentText(), "CRS 1");
    // An angle delta of -120 on the y axis is one wheel notch downward.
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&combo, &wheel);
    EXPECT_EQ(mediator.GetSelectedCode(), 4231);
}

TEST_F(WindowTest, EveryPictureComesFromTheResources)
{
    const auto &images = Gui::TEPSG_ImagesForm::Instance();
    struct Case {
        const QList<QIcon> *list;
        int count, size;
    } cases[] = {{&images.ButtonsImageList_24, 2, 24},       {&images.DBImageList_96, 4, 96},
                 {&images.DBImageList_48, 4, 48},            {&images.DBImageList_32, 4, 32},
                 {&images.DBImageList_16, 3, 16},
                 {&images.EntityImageList_16, 1, 16},        {&images.IntegrityStatusImageList_16, 3, 16},
                 {&images.StatusImageList, 2, 24}};
    // Each image list must hold its expected number of non-null icons; the first size of each is
    // the nominal one, and each also carries a picture of twice that size.
    for (const Case &c : cases) {
        ASSERT_EQ(c.list->size(), c.count);
        for (const QIcon &icon : *c.list) {
            ASSERT_FALSE(icon.isNull());
            EXPECT_EQ(icon.availableSizes().value(0), QSize(c.size, c.size));
            // On a screen at 200% the icon gives a picture of twice the pixels, its own, not
            // the small one blown up.
            EXPECT_TRUE(icon.availableSizes().contains(QSize(2 * c.size, 2 * c.size)));
            // Asking for the nominal size at a device pixel ratio of 2.0 must give a pixmap with
            // twice the pixels on each side.
            const QPixmap sharp = icon.pixmap(QSize(c.size, c.size), 2.0);
            EXPECT_EQ(sharp.size(), QSize(2 * c.size, 2 * c.size));
        }
    }
}

// The filter box keeps the height its text needs, and the dialog fits the screen it opens on.
TEST_F(WindowTest, SearchDialogShowsItsFilterWholeOnTheScreen)
{
    InstallWindowPlacementGuard(); // as the main window does
    std::unique_ptr<Gui::TEntitySearchDialog> dialog(
        Gui::CreateCRSSearchDialog(nullptr, "Select CRS", 0, ref.get(), false));
    // Layout and the window frame settle over several passes of the event loop, so WaitFor polls
    // the condition; the EXPECTs after it report the failure if it never held.
    dialog->show();
    // Laid out and framed, each a step of the event loop.
    GuiTest::WaitFor([&dialog] {
        return dialog->EntityFilter->height() >= dialog->EntityFilter->sizeHint().height() &&
               dialog->screen()->availableGeometry().contains(dialog->frameGeometry());
    });
    EXPECT_GE(dialog->EntityFilter->height(), dialog->EntityFilter->sizeHint().height());
    EXPECT_TRUE(dialog->screen()->availableGeometry().contains(dialog->frameGeometry()));
}

// The blue code column of the lists reads on the list's ground, light or dark, at 4.5:1 or more,
// as drawn, and stays blue.
TEST(ColumnListBox, TheBlueCodeColumnReadsOnDarkAndLightDesktops)
{
    // This test uses no fixture, so it makes sure an application object exists before any widget
    // is built.
    GuiTest::EnsureApplication();
    for (const auto &[desktop, palette] : GuiTest::Desktops()) {
        // The guard applies the desktop palette only for this pass of the loop.
        GuiTest::ApplicationPalette applied(palette);
        Gui::TColumnListBox list;
        list.AddColumn(80, Gui::csBlue);
        list.AddColumn(200, 0);
        list.AddRow({"1133", "ED50 to WGS 84 (1)"}, QIcon());
        list.resize(300, 100);
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
        // Clearing the selection and the current item keeps the row drawn on the list's plain
        // ground, not on a highlight.
        list.clearSelection();
        list.setCurrentItem(nullptr);
        // The area read is the first row clipped to the 80-pixel code column.
        const QRect code = list.visualItemRect(list.topLevelItem(0)).intersected(QRect(0, 0, 80, 1000));
        const GuiTest::RenderedText read = GuiTest::ReadRenderedText(list.viewport(), 0, code);
        EXPECT_GE(read.contrast, Gui::MinTextContrast)
            << desktop << ": " << read.text.name().toStdString() << " on " << read.ground.name().toStdString();
        // A hue within 4 degrees of 240 is blue in HSL.
        EXPECT_NEAR(read.text.hslHue(), 240, 4) << desktop << ": " << read.text.name().toStdString();
    }
}
