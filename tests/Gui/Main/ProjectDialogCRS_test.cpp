// The project dialog picks its default geographic CRS in the CRS search (scope 5).
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "DatabaseFiles.h"
#include "GuiTestApp.h"
#include "Gui/Database/ColumnControls.h"
#include "Gui/Database/SelectionDialogs.h"
#include "Gui/Main/ProjectDialog.h"
#include "Gui/MessageBoxes.h"

TEST(ProjectDialogCRS, SelectPicksTheDefaultCRSInTheSearch)
{
    GuiTest::EnsureApplication();
    TestSupport::TempDir dir;
    auto db = DatabaseFiles::OpenReference(DatabaseFiles::WriteReferenceFile(dir.Path()));
    Gui::TProjectDialogForm dialog(nullptr, db.get());
    ASSERT_TRUE(dialog.SelectCRSBtn->isEnabled());
    QString title;
    QStringList kinds;
    QTimer::singleShot(0, [&] {
        Gui::TEntitySearchDialog *search = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *s = qobject_cast<Gui::TEntitySearchDialog *>(w); s && s->isVisible())
                search = s;
        ASSERT_NE(search, nullptr);
        title = search->windowTitle();
        for (int i = 0; i < search->SelectionList->count(); ++i)
            kinds << search->SelectionList->item(i)->text();
        search->SelectionList->setCurrentRow(1); // ALL
        QTest::keyClicks(search->EntityFilter, "ED50");
        search->EntityList->SetItemIndex(0);
        QTest::mouseClick(search->OkBtn, Qt::LeftButton);
    });
    QTest::mouseClick(dialog.SelectCRSBtn, Qt::LeftButton);
    // The search lists projected CRSs too, and its caption says what one of them gives.
    EXPECT_EQ(title, "Select Default Geographic CRS, or a Projected CRS for Its Geographic CRS");
    EXPECT_EQ(kinds, (QStringList{"RECENTLY USED", "ALL"}));
    EXPECT_EQ(dialog.CRS->text(), "ED50 (geographic 2D)");
    dialog.Name->setText("Site");
    dialog.OkBtnClick();
    EXPECT_EQ(dialog.GetProject().CRS_Code, 4230);

    // Cancel changes nothing.
    QTimer::singleShot(0, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *s = qobject_cast<Gui::TEntitySearchDialog *>(w); s && s->isVisible())
                QTest::mouseClick(s->CancelBtn, Qt::LeftButton);
    });
    QTest::mouseClick(dialog.SelectCRSBtn, Qt::LeftButton);
    EXPECT_EQ(dialog.CRS->text(), "ED50 (geographic 2D)");
}

namespace {

// Picks the CRS of that name in the CRS search that comes up next.
void PickInSearch(const QString &name)
{
    QTimer::singleShot(0, [name] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *s = qobject_cast<Gui::TEntitySearchDialog *>(w); s && s->isVisible()) {
                s->SelectionList->setCurrentRow(1); // ALL
                QTest::keyClicks(s->EntityFilter, name);
                s->EntityList->SetItemIndex(0);
                QTest::mouseClick(s->OkBtn, Qt::LeftButton);
            }
    });
}

} // namespace

// A projected CRS picked as the default geographic CRS is answered with its base geographic CRS
// when the user agrees; otherwise nothing changes.
TEST(ProjectDialogCRS, AProjectedCRSIsAnsweredWithItsGeographicBase)
{
    GuiTest::EnsureApplication();
    TestSupport::TempDir dir;
    auto db = DatabaseFiles::OpenReference(DatabaseFiles::WriteReferenceFile(dir.Path()));
    KelvarinProject project;
    project.name = "Site";
    project.CRS_Code = 4326;
    Gui::TProjectDialogForm dialog(nullptr, db.get(), project);
    Gui::ClearNextMessageBoxAnswer();

    Gui::QueueMessageBoxAnswer(Gui::MsgResult::No);
    PickInSearch("ED50 / UTM");
    QTest::mouseClick(dialog.SelectCRSBtn, Qt::LeftButton);
    EXPECT_EQ(Gui::LastMessageBox().text, "ED50 / UTM zone 31N is projected; use its geographic CRS ED50?");
    EXPECT_EQ(Gui::LastMessageBox().kind, Gui::mkWarning);
    EXPECT_EQ(dialog.CRS->text(), "WGS 84 (geographic 2D)");

    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Yes);
    PickInSearch("ED50 / UTM");
    QTest::mouseClick(dialog.SelectCRSBtn, Qt::LeftButton);
    EXPECT_EQ(dialog.CRS->text(), "ED50 (geographic 2D)");
    dialog.OkBtnClick();
    ASSERT_TRUE(dialog.IsOk());
    EXPECT_EQ(dialog.GetProject().CRS_Code, 4230);
}

// The work folder and the default CRS are set through their Select buttons: the fields take no
// typing, and they look it (not in the white of the name and station file fields).
TEST(ProjectDialogCRS, FieldsSetThroughTheirButtonsAreReadOnlyAndLookIt)
{
    GuiTest::EnsureApplication();
    TestSupport::TempDir dir;
    auto db = DatabaseFiles::OpenReference(DatabaseFiles::WriteReferenceFile(dir.Path()));
    Gui::TProjectDialogForm dialog(nullptr, db.get());
    dialog.show();
    const QColor editable = dialog.Name->palette().color(QPalette::Base);
    for (QLineEdit *field : {dialog.WorkFolder, dialog.CRS}) {
        SCOPED_TRACE(field->objectName().toStdString());
        EXPECT_TRUE(field->isReadOnly());
        EXPECT_NE(field->palette().color(QPalette::Base), editable);
        field->setFocus();
        QTest::keyClicks(field, "typed");
        EXPECT_EQ(field->text(), "");
    }
    for (QLineEdit *field : {dialog.Name, dialog.StationFile})
        EXPECT_FALSE(field->isReadOnly()) << field->objectName().toStdString();
    dialog.Name->setText("Site");
    dialog.OkBtnClick();
    EXPECT_EQ(dialog.GetProject().WorkFolder, "");
    EXPECT_EQ(dialog.GetProject().CRS_Code, 0);
}

// Tab goes down the rows, each field before its Select button, and ends at OK and Cancel.
TEST(ProjectDialogCRS, TabFollowsTheRows)
{
    GuiTest::EnsureApplication();
    TestSupport::TempDir dir;
    auto db = DatabaseFiles::OpenReference(DatabaseFiles::WriteReferenceFile(dir.Path()));
    Gui::TProjectDialogForm dialog(nullptr, db.get());
    EXPECT_EQ(GuiTest::TabOrderFrom(dialog.Name),
              (QStringList{"Name", "WorkFolder", "SelectWorkFolderBtn", "StationFile", "SelectStationFileBtn",
                           "CRS", "SelectCRSBtn", "OkBtn", "CancelBtn"}));
}
