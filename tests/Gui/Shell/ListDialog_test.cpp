/*
 * Checks the index a list dialog reports after each way of closing it: OK, Cancel, Escape and a
 * double click.
 */
#include "Gui/Shell/ListDialog.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "ShellTest.h"

namespace {

// Runs a fresh three-item dialog modally, makes act's clicks once it shows, and returns
// SelectedIndex, which is -1 unless an item is current when the dialog is accepted.
int RunList(std::function<void(TListDialog *)> act)
{
    GuiTest::EnsureApplication();
    TListDialog dialog(nullptr);
    for (const char *name : {"ED50 to WGS 84 (1)", "ED50 to WGS 84 (2)", "ED50 to WGS 84 (3)"})
        dialog.ListBox->addItem(name);
    ShellTest::WhenModalOpens([&dialog, act](QWidget *) { act(&dialog); });
    dialog.exec();
    return dialog.SelectedIndex;
}

TEST(ListDialog, ReturnsTheChosenIndexOrMinusOne)
{
    EXPECT_EQ(RunList([](TListDialog *d) { QTest::mouseClick(d->OKBtn, Qt::LeftButton); }), -1);
    EXPECT_EQ(RunList([](TListDialog *d) {
                  d->ListBox->setCurrentRow(1);
                  QTest::mouseClick(d->OKBtn, Qt::LeftButton);
              }),
              1);
    EXPECT_EQ(RunList([](TListDialog *d) {
                  d->ListBox->setCurrentRow(1);
                  QTest::mouseClick(d->CancelBtn, Qt::LeftButton);
              }),
              -1);
    EXPECT_EQ(RunList([](TListDialog *d) {
                  d->ListBox->setCurrentRow(0);
                  QTest::keyClick(d, Qt::Key_Escape);
              }),
              -1);
    // The single click makes item 2 current, and the double click ends the dialog with it, as exec
    // returns and gives 2.
    EXPECT_EQ(RunList([](TListDialog *d) {
                  const QRect third = d->ListBox->visualItemRect(d->ListBox->item(2));
                  QTest::mouseClick(d->ListBox->viewport(), Qt::LeftButton, {}, third.center());
                  QTest::mouseDClick(d->ListBox->viewport(), Qt::LeftButton, {}, third.center());
              }),
              2);
}

} // namespace
