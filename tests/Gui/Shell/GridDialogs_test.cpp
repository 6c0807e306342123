/*
 * Drives the grid filter and search dialogs against a small in-memory grid and against a table
 * view wrapped as a grid, clicking their buttons as a user would. A modal dialog is run with exec
 * after WhenModalOpens has queued the clicks to make once it shows, while the modeless search
 * dialog is clicked directly. Each test builds its own grid, so edits never carry over. Cells are
 * addressed column first, then row, and row 0 and column 0 hold headers.
 */
#include "Gui/Shell/GridDialogs.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "Gui/MessageBoxes.h"
#include "Gui/Shell/TableViewGrid.h"
#include <QStandardItemModel>
#include <QTableView>
#include "ShellTest.h"

namespace {

using Gui::MemoryGrid;

// Row 0 is the header row and column 0 holds row numbers; record 1 (B2) has an empty Name, which
// the "*" filters below drop.
MemoryGrid Grid()
{
    return MemoryGrid({{"", "Code", "Name"},
                       {"1", "A1", "Alpha"},
                       {"2", "B2", ""},
                       {"3", "C3", "alphabet"},
                       {"4", "D4", "Beta"}},
                      1);
}

TEST(GridFilterDialog, OkFiltersTheChosenColumnCancelLeavesTheGrid)
{
    GuiTest::EnsureApplication();
    MemoryGrid grid = Grid();
    // Row 0 maps to record -1 because it is the header; the filter rewrites both tables to follow
    // the rows it keeps.
    std::vector<int> rowToRecord = {-1, 0, 1, 2, 3}, recordToRow = {1, 2, 3, 4};
    TGridFilterDialog dialog(nullptr, &grid, 1, &rowToRecord, &recordToRow);
    ASSERT_EQ(dialog.Column->count(), 2);
    EXPECT_EQ(dialog.Column->itemText(1), "Name");

    ShellTest::WhenModalOpens([&dialog](QWidget *) {
        QTest::keyClicks(dialog.Value, "x");
        QTest::mouseClick(dialog.CancelBtn, Qt::LeftButton);
    });
    dialog.exec();
    EXPECT_EQ(grid.RowCount(), 5);

    ShellTest::WhenModalOpens([&dialog](QWidget *) {
        dialog.Column->setCurrentIndex(1);
        dialog.Value->setText("*");
        QTest::mouseClick(dialog.OkBtn, Qt::LeftButton);
    });
    dialog.exec();
    // Name "*" drops B2, so C3 moves up from row 3 to row 2, and record 3 (D4) now sits in row 3
    // in both tables.
    ASSERT_EQ(grid.RowCount(), 4);
    EXPECT_EQ(grid.Cell(1, 2), "C3");
    EXPECT_EQ(rowToRecord[3], 3);
    EXPECT_EQ(recordToRow[3], 3);
}

TEST(GridSearchDialog, FindsWrapsOnYesAndRefusesABadMask)
{
    GuiTest::EnsureApplication();
    MemoryGrid grid = Grid();
    // Passing false leaves the Replace button disabled; no owner action or change callback is
    // given.
    TGridSearchDialog dialog(nullptr, nullptr, nullptr, &grid, false);
    dialog.ShowFind();
    EXPECT_EQ(dialog.windowTitle(), "Search");
    EXPECT_FALSE(dialog.ShowReplaceDialogBtn->isEnabled());
    EXPECT_FALSE(dialog.ReplacePanel->isVisible());

    dialog.SearchFor->setText("alpha");
    grid.SetCurrentCell(1, 1);
    // From cell (1,1), which holds A1, the case-insensitive search lands on Alpha in column 2 of
    // the same row; the next click skips B2 and finds alphabet in row 3 as part of a word.
    QTest::mouseClick(dialog.FindNextBtn, Qt::LeftButton);
    EXPECT_EQ(grid.CurrentCol(), 2);
    EXPECT_EQ(grid.CurrentRow(), 1);
    QTest::mouseClick(dialog.FindNextBtn, Qt::LeftButton);
    EXPECT_EQ(grid.CurrentRow(), 3);

    // Nothing further: the question, and Yes starts again at the first data cell.
    Gui::SetNextMessageBoxAnswer(Gui::MsgResult::Yes);
    QTest::mouseClick(dialog.FindNextBtn, Qt::LeftButton);
    EXPECT_EQ(Gui::LastMessageBox().text, "Not Found.\n\nContinue from beginning?");
    EXPECT_EQ(grid.CurrentRow(), 1);
    EXPECT_EQ(grid.CurrentCol(), 2);

    // Turning wildcards on also checks Whole; an unbalanced bracket is refused with an error box,
    // and the current cell stays where it was.
    dialog.WildCards->setChecked(true);
    EXPECT_TRUE(dialog.Whole->isChecked());
    dialog.SearchFor->setText("[al");
    Gui::SetNextMessageBoxAnswer(Gui::MsgResult::Ok);
    QTest::mouseClick(dialog.FindNextBtn, Qt::LeftButton);
    EXPECT_NE(Gui::LastMessageBox().text.find("Invalid mask"), std::string::npos);
    EXPECT_EQ(Gui::LastMessageBox().kind, Gui::mkError);
    EXPECT_EQ(grid.CurrentRow(), 1);
}

TEST(GridSearchDialog, ReplaceAllCountsAndTellsTheOwner)
{
    GuiTest::EnsureApplication();
    MemoryGrid grid = Grid();
    int changes = 0;
    QAction marker(nullptr);
    marker.setEnabled(false);
    // The callback counts how often the owner is told of changes; the disabled action shows
    // whether the dialog enables it.
    TGridSearchDialog dialog(nullptr, &marker, [&changes] { ++changes; }, &grid, true);
    dialog.ShowFind();
    QTest::mouseClick(dialog.ShowReplaceDialogBtn, Qt::LeftButton);
    EXPECT_EQ(dialog.windowTitle(), "Replace");
    EXPECT_TRUE(dialog.ReplacePanel->isVisible());
    EXPECT_FALSE(dialog.ReplaceBtn->isEnabled());
    EXPECT_EQ(dialog.ColList->count(), 2);
    EXPECT_EQ(dialog.RowList->count(), 4);

    dialog.SearchFor->setText("zzz");
    Gui::SetNextMessageBoxAnswer(Gui::MsgResult::Ok);
    QTest::mouseClick(dialog.ReplaceAllBtn, Qt::LeftButton);
    EXPECT_EQ(Gui::LastMessageBox().text, "          Not Found          ");
    EXPECT_EQ(changes, 0);

    dialog.SearchFor->setText("alpha");
    dialog.ReplaceWith->setText("Omega");
    Gui::SetNextMessageBoxAnswer(Gui::MsgResult::Ok);
    // Alpha and alphabet both match, which gives 2 replacements, yet the owner is told once for
    // the whole Replace All.
    QTest::mouseClick(dialog.ReplaceAllBtn, Qt::LeftButton);
    EXPECT_EQ(Gui::LastMessageBox().text, "2 replacements were made");
    EXPECT_EQ(grid.Cell(2, 1), "Omega");
    EXPECT_EQ(grid.Cell(2, 3), "Omegabet");
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(marker.isEnabled());
}

TEST(TableViewGrid, HeadersAreTheFixedCellsForFilterAndSearch)
{
    GuiTest::EnsureApplication();
    QStandardItemModel model(4, 2);
    model.setHorizontalHeaderLabels({"Code", "Name"});
    model.setVerticalHeaderLabels({"1", "2", "3", "4"});
    const char *rows[][2] = {{"A1", "Alpha"}, {"B2", ""}, {"C3", "alphabet"}, {"D4", "Beta"}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 2; ++c)
            model.setItem(r, c, new QStandardItem(rows[r][c]));
    QTableView view;
    view.setModel(&model);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    // The model's headers serve as the grid's fixed cells, so four rows by two columns read as
    // five rows by three columns.
    Gui::TableViewGrid grid(&view);
    EXPECT_EQ(grid.ColCount(), 3);
    EXPECT_EQ(grid.RowCount(), 5);
    EXPECT_EQ(grid.Cell(2, 0), "Name");
    EXPECT_EQ(grid.Cell(0, 3), "3");

    // Find Next leaves row selection for the cell it finds.
    TGridSearchDialog search(nullptr, nullptr, nullptr, &grid, false);
    search.SearchFor->setText("alpha");
    // With Whole checked, alphabet no longer matches, so only Alpha at model row 0, column 1 is
    // found.
    search.Whole->setChecked(true);
    QTest::mouseClick(search.FindNextBtn, Qt::LeftButton);
    EXPECT_EQ(view.selectionBehavior(), QAbstractItemView::SelectItems);
    EXPECT_EQ(view.currentIndex(), model.index(0, 1));

    // The filter keeps the rows whose Name is not empty, in order.
    TGridFilterDialog filter(nullptr, &grid, 1);
    filter.Column->setCurrentIndex(1);
    filter.Value->setText("*");
    // No record maps are passed here; the filter removes B2's row from the model itself and leaves
    // three rows in their order.
    filter.OkBtnClick();
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.item(1, 0)->text(), "C3");
    EXPECT_EQ(model.item(2, 1)->text(), "Beta");
}

} // namespace
