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
#include "ShellTest.h"

namespace {

using Gui::MemoryGrid;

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
    ASSERT_EQ(grid.RowCount(), 4);
    EXPECT_EQ(grid.Cell(1, 2), "C3");
    EXPECT_EQ(rowToRecord[3], 3);
    EXPECT_EQ(recordToRow[3], 3);
}

TEST(GridSearchDialog, FindsWrapsOnYesAndRefusesABadMask)
{
    GuiTest::EnsureApplication();
    MemoryGrid grid = Grid();
    TGridSearchDialog dialog(nullptr, nullptr, nullptr, &grid, false);
    dialog.ShowFind();
    EXPECT_EQ(dialog.windowTitle(), "Search");
    EXPECT_FALSE(dialog.ShowReplaceDialogBtn->isEnabled());
    EXPECT_FALSE(dialog.ReplacePanel->isVisible());

    dialog.SearchFor->setText("alpha");
    grid.SetCurrentCell(1, 1);
    QTest::mouseClick(dialog.FindNextBtn, Qt::LeftButton);
    EXPECT_EQ(grid.CurrentCol(), 2);
    EXPECT_EQ(grid.CurrentRow(), 1);
    QTest::mouseClick(dialog.FindNextBtn, Qt::LeftButton);
    EXPECT_EQ(grid.CurrentRow(), 3);

    // Nothing further: the question, and Yes starts again at the first data cell.
    Gui::SetNextMessageBoxAnswer(Gui::MsgResult::Yes);
    QTest::mouseClick(dialog.FindNextBtn, Qt::LeftButton);
    EXPECT_EQ(Gui::LastMessageBox().text, "Not Found.\n\nContinue from begining?");
    EXPECT_EQ(grid.CurrentRow(), 1);
    EXPECT_EQ(grid.CurrentCol(), 2);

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
    QTest::mouseClick(dialog.ReplaceAllBtn, Qt::LeftButton);
    EXPECT_EQ(Gui::LastMessageBox().text, "2 replacements were made");
    EXPECT_EQ(grid.Cell(2, 1), "Omega");
    EXPECT_EQ(grid.Cell(2, 3), "Omegabet");
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(marker.isEnabled());
}

} // namespace
