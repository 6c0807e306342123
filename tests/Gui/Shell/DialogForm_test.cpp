/*
 * Tests ShowDialog, which builds a TDialog for a layout number and DialogParms, runs it modally
 * and returns a DialogResult. RunDialog uses WhenModalOpens to run a callback on the form once it
 * is open, fill its fields and then click OK or Cancel, so ShowDialog returns without a user. The
 * checks cover the panels, buttons and sizes of each layout, trimming of the edits, the combo
 * index, a second edit that follows the first, and browse buttons. Each browse button opens a
 * nested QFileDialog, which a second WhenModalOpens inside the callback handles.
 */
#include "Gui/Shell/DialogForm.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <QFileDialog>

#include "ShellTest.h"
#include "support/TestSupport.h"

namespace {

using ShellTest::WhenModalOpens;

// Runs ShowDialog; `fill` works on the open form, then OK (or Cancel) is pressed.
DialogResult RunDialog(int layout, const DialogParms &parms, std::function<void(TDialog *)> fill, bool ok = true)
{
    GuiTest::EnsureApplication();
    // The callback must be set before ShowDialog, which does not return until the form closes.
    WhenModalOpens([fill, ok](QWidget *w) {
        auto *d = qobject_cast<TDialog *>(w);
        // A modal window that is not a TDialog fails the test.
        ASSERT_NE(d, nullptr);
        // A null fill leaves the fields as DialogParms gave them.
        if (fill)
            fill(d);
        QTest::mouseClick(ok ? d->OkButton : d->CancelButton, Qt::LeftButton);
    });
    return ShowDialog(nullptr, layout, parms);
}

TEST(ShowDialog, ReturnsTrimmedTextsAndTheComboAsTyped)
{
    DialogParms p;
    p.Caption = "Network Caption";
    p.ComboItems = {"one", "two"};
    p.ComboEditable = true;
    const DialogResult r = RunDialog(OneEdit, p, [](TDialog *d) {
        EXPECT_EQ(d->windowTitle(), "Network Caption");
        // The focus check holds only when the form is the active window, which a test run may not
        // give it.
        EXPECT_TRUE(d->Edit1->hasFocus() || !d->isActiveWindow());
        QTest::keyClicks(d->Edit1, "  Net 1 \t");
        d->ComboBox->setEditText("  typed ");
    });
    EXPECT_TRUE(r.Ok);
    EXPECT_EQ(r.Text1, "Net 1");
    // The combo text comes back as typed, without the trimming the edits get.
    EXPECT_EQ(r.ComboText, "  typed ");

    const DialogResult cancelled = RunDialog(OneEdit, p, [](TDialog *d) { QTest::keyClicks(d->Edit1, "x"); }, false);
    EXPECT_FALSE(cancelled.Ok);
    EXPECT_EQ(cancelled.Text1, "x"); // filled whatever closed the form
}

TEST(ShowDialog, ComboIndexPastTheItemsSelectsTheFirstAndNoItemsGiveMinusOne)
{
    DialogParms p;
    p.ComboItems = {"a", "b", "c"};
    // Index 3 is past the last of the three items, so the first is selected.
    p.ComboIndex = 3;
    EXPECT_EQ(RunDialog(ComboOnly, p, nullptr).ComboIndex, 0);
    p.ComboIndex = 2;
    EXPECT_EQ(RunDialog(ComboOnly, p, nullptr).ComboIndex, 2);
    p.ComboItems.clear();
    p.ComboIndex = 0;
    // With no items the index returned is -1.
    EXPECT_EQ(RunDialog(ComboOnly, p, nullptr).ComboIndex, -1);
}

TEST(ShowDialog, LayoutsButtonsAndSizes)
{
    struct Case {
        int layout;
        bool edit2, browse1, browse2, check, combo;
        int height;
    };
    // One-row layouts are 121 high and two-edit layouts 187; the unknown layout 42 gets the
    // one-edit look.
    const Case cases[] = {
        {OneEdit, false, false, false, false, false, 121},
        {OneEditBrowse, false, true, false, false, false, 121},
        {CheckBoxOnly, false, false, false, true, false, 121},
        {OneEditCheckBox, false, false, false, true, false, 121},
        {TwoEditsBrowse, true, false, true, false, false, 187},
        {TwoEdits, true, false, false, false, false, 187},
        {TwoEditsCheckBox, true, false, false, true, false, 187},
        {ComboOnly, false, false, false, false, true, 121},
        {42, false, false, false, false, false, 121},
    };
    for (const Case &c : cases) {
        RunDialog(c.layout, DialogParms(), [&c](TDialog *d) {
            EXPECT_EQ(d->Edit2Panel->isVisibleTo(d), c.edit2) << c.layout;
            EXPECT_EQ(d->OpenFileButton1->isVisibleTo(d), c.browse1) << c.layout;
            EXPECT_EQ(d->OpenFileButton2->isVisibleTo(d), c.browse2) << c.layout;
            EXPECT_EQ(d->CheckBox->isVisibleTo(d), c.check) << c.layout;
            EXPECT_EQ(d->ComboPanel->isVisibleTo(d), c.combo) << c.layout;
            EXPECT_EQ(d->height(), c.height) << c.layout;
            // Only the two layouts with a browse button double the width, from 380 to 760.
            const bool doubled = c.layout == OneEditBrowse || c.layout == TwoEditsBrowse;
            EXPECT_EQ(d->width(), doubled ? 760 : 380) << c.layout;
        });
    }

    DialogParms p;
    p.YesNoButtons = true;
    p.OkCaption = "Go";
    p.HideCancel = true;
    p.CheckBoxCaption = "Case sensitive";
    p.Prompt1 = std::string(200, 'W');
    RunDialog(OneEditCheckBox, p, [](TDialog *d) {
        // With YesNoButtons set, the OK button reads "Yes" even though OkCaption is "Go".
        EXPECT_EQ(d->OkButton->text(), "Yes");
        EXPECT_FALSE(d->CancelButton->isVisibleTo(d));
        EXPECT_TRUE(d->CheckBox->isVisibleTo(d));
        // A prompt wider than the form widens it to 1.1 times the label past its left edge.
        EXPECT_GE(d->width(), static_cast<int>(10 + 1.1 * d->Label1->sizeHint().width()));
    });
}

TEST(ShowDialog, SecondEditFollowsTheFirstUntilTyped)
{
    DialogParms p;
    p.Text2 = "/data/work";
    // While Edit2 is untouched, it becomes Text2, a slash and the text of Edit1: "net" gives
    // "/data/work/net".
    p.Text2FollowsText1 = true;
    const DialogResult r = RunDialog(TwoEdits, p, [](TDialog *d) {
        EXPECT_EQ(d->Edit2->text(), "/data/work"); // unchanged at opening
        QTest::keyClicks(d->Edit1, "net");
        EXPECT_EQ(d->Edit2->text(), "/data/work/net");
        // Even a key that changes no text in Edit2 stops the following, so the "2" typed next
        // leaves Edit2 as it was.
        QTest::keyClick(d->Edit2, Qt::Key_End);
        QTest::keyClicks(d->Edit1, "2");
        EXPECT_EQ(d->Edit2->text(), "/data/work/net");
    });
    EXPECT_EQ(r.Text2, "/data/work/net");

    DialogParms q;
    q.CheckBoxDisablesEdits = true;
    RunDialog(TwoEditsCheckBox, q, [](TDialog *d) {
        // Clicks near the left edge at mid-height, where the box itself is.
        QTest::mouseClick(d->CheckBox, Qt::LeftButton, {}, QPoint(5, d->CheckBox->height() / 2));
        EXPECT_FALSE(d->Edit1->isEnabled());
        EXPECT_FALSE(d->Edit2->isEnabled());
    });
}

TEST(ShowDialog, BrowseFillsTheEditOnlyWhenConfirmed)
{
    TestSupport::TempDir dir;
    DialogParms p;
    p.Text1 = "/kept/as/typed";
    p.BrowseForFolder = true;
    const DialogResult cancelled = RunDialog(OneEditBrowse, p, [](TDialog *d) {
        // Handles the QFileDialog that the browse button opens; reject leaves Text1 as it was
        // given.
        WhenModalOpens([](QWidget *w) {
            EXPECT_NE(qobject_cast<QFileDialog *>(w), nullptr);
            static_cast<QDialog *>(w)->reject();
        });
        QTest::mouseClick(d->OpenFileButton1, Qt::LeftButton);
    });
    EXPECT_EQ(cancelled.Text1, "/kept/as/typed");

    const std::string folder = dir.Path().string();
    const DialogResult picked = RunDialog(OneEditBrowse, p, [&folder](TDialog *d) {
        WhenModalOpens([&folder](QWidget *w) {
            auto *f = qobject_cast<QFileDialog *>(w);
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->windowTitle(), "Select Directory");
            // Sets the folder and accepts, so the edit gets the chosen directory; with
            // BrowseForFolder the chooser's title is "Select Directory".
            f->setDirectory(QString::fromStdString(folder));
            QMetaObject::invokeMethod(f, "accept");
        });
        QTest::mouseClick(d->OpenFileButton1, Qt::LeftButton);
    });
    EXPECT_EQ(picked.Text1, folder);
}

} // namespace
