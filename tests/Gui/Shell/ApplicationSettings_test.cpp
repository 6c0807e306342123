#include "Gui/Shell/ApplicationSettingsForm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "Gui/MessageBoxes.h"
#include "ShellTest.h"
#include "support/TestSupport.h"
#include "support/Volumes.h"

namespace {

using Gui::TApplicationSettingsForm;

App::ApplicationSettings Settings(int frequency, const std::string &folder)
{
    App::ApplicationSettings s;
    s.UpdateCheckFrequency = frequency;
    s.DatabasesPath = folder;
    return s;
}

TEST(OptionsDialog, FrequencyAndFolderGoInAndComeBack)
{
    GuiTest::EnsureApplication();
    TestSupport::TempDir dir;
    const std::string folder = dir.Path().string();

    TApplicationSettingsForm form(nullptr, Settings(3, folder));
    EXPECT_EQ(form.windowTitle(), "Options");
    EXPECT_EQ(form.Frame->UpdateCheckFrequencySelection->currentText(), "Monthly");
    EXPECT_TRUE(form.Frame->DatabasesPanel->isVisibleTo(&form));
    EXPECT_FALSE(form.Frame->DiskUsagePanel->isVisibleTo(&form));

    form.Frame->UpdateCheckFrequencySelection->setCurrentIndex(
        form.Frame->UpdateCheckFrequencySelection->findText("Never"));
    form.Frame->DatabasesPath->setText(QString::fromStdString("  " + folder + " \t"));
    QTest::mouseClick(form.OKBtn, Qt::LeftButton);
    ASSERT_TRUE(form.IsAccepted());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    const App::ApplicationSettings back = form.GetApplicationSettings();
    EXPECT_EQ(back.UpdateCheckFrequency, 4);
    EXPECT_EQ(back.DatabasesPath, folder);

    for (int outside : {-1, 5, 99}) {
        TApplicationSettingsForm other(nullptr, Settings(outside, folder));
        EXPECT_EQ(other.Frame->UpdateCheckFrequencySelection->currentText(), "Always") << outside;
    }
}

TEST(OptionsDialog, AFolderTheProgramCannotWriteIsRefusedWithTheReason)
{
    GuiTest::EnsureApplication();
    TestSupport::UnwritableFolder folder;
    if (!folder.IsReady())
        GTEST_SKIP() << folder.Why();
    const std::string path = folder.Path().string();
    TApplicationSettingsForm form(nullptr, Settings(3, path));
    form.show();
    Gui::SetNextMessageBoxAnswer(Gui::MsgResult::Ok);
    QTest::mouseClick(form.OKBtn, Qt::LeftButton);
    const std::string text = Gui::LastMessageBox().text;
    EXPECT_EQ(text.rfind("Unable to write to database directory:\n\n" + path + "\n\nthe folder " +
                             path + " cannot be written (",
                         0),
              0u)
        << text;
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_TRUE(form.isVisible()) << "the dialog stays open for another folder";

    // A folder that can be written passes.
    TestSupport::TempDir writable;
    form.Frame->DatabasesPath->setText(QString::fromStdString(writable.Path().string()));
    QTest::mouseClick(form.OKBtn, Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST(OptionsDialog, AMissingFolderAndAThresholdOf100AreRefused)
{
    GuiTest::EnsureApplication();
    TestSupport::TempDir dir;
    TApplicationSettingsForm form(nullptr, Settings(3, (dir / "missing").string()));
    Gui::SetNextMessageBoxAnswer(Gui::MsgResult::Ok);
    QTest::mouseClick(form.OKBtn, Qt::LeftButton);
    EXPECT_EQ(Gui::LastMessageBox().text, "Unable to find database directory:\n\n" + (dir / "missing").string());
    EXPECT_NE(form.result(), QDialog::Accepted);

    // Cancel closes without a check, whatever was typed.
    QTest::mouseClick(form.CancelBtn, Qt::LeftButton);
    EXPECT_FALSE(form.IsAccepted());

    App::ApplicationSettings s = Settings(1, dir.Path().string());
    s.ShowDiskUsagePanel = true;
    s.DiskSpaceWarningThreshold = 80;
    struct Case {
        const char *threshold;
        bool checked;
        const char *refusal; // null: accepted
        int value;
    };
    const char *const tooHigh = "Please enter a disk warning threshold less than 100%";
    const Case cases[] = {
        {"100", true, tooHigh, 0},
        {"99", true, nullptr, 99},
        {" 7\t", true, nullptr, 7},
        {"-1", true, "Warning threshold (%) must be 0 or more", 0},
        {"abc", true, "Warning threshold (%): \"abc\" is not a whole number", 0},
        {"4x8 abc", true, "Warning threshold (%): \"4x8 abc\" is not a whole number", 0},
        {"1o0", true, "Warning threshold (%): \"1o0\" is not a whole number", 0},
        {"--1", true, "Warning threshold (%): \"--1\" is not a whole number", 0},
        {"12,5", true, "Warning threshold (%): \"12,5\" is not a whole number", 0},
        {"1e999", true, "Warning threshold (%): \"1e999\" is not a whole number", 0},
        {"nan", true, "Warning threshold (%): \"nan\" is not a whole number", 0},
        {"", true, "Warning threshold (%): a whole number is required", 0},
        // An unchecked row is not checked; what is no number keeps the value it had.
        {"250", false, nullptr, 250},
        {"abc", false, nullptr, 80},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.threshold);
        TApplicationSettingsForm f(nullptr, s);
        f.show();
        f.Frame->DiskSpaceWarningActive->setChecked(c.checked);
        f.Frame->DiskSpaceWarningActiveClick();
        EXPECT_EQ(f.Frame->DiskSpaceWarningThreshold->isVisibleTo(&f), c.checked);
        f.Frame->DiskSpaceWarningThreshold->setText(c.threshold);
        Gui::ClearNextMessageBoxAnswer();
        Gui::TakeMessageBoxRecords();
        Gui::SetNextMessageBoxAnswer(Gui::MsgResult::Ok);
        QTest::mouseClick(f.OKBtn, Qt::LeftButton);
        EXPECT_EQ(f.result() == QDialog::Accepted, c.refusal == nullptr);
        if (c.refusal) {
            EXPECT_EQ(Gui::LastMessageBox().text, c.refusal);
            EXPECT_EQ(f.focusWidget(), f.Frame->DiskSpaceWarningThreshold);
        } else {
            EXPECT_TRUE(Gui::TakeMessageBoxRecords().empty());
            EXPECT_EQ(f.GetApplicationSettings().DiskSpaceWarningThreshold, c.value);
        }
        Gui::ClearNextMessageBoxAnswer();
    }
}

} // namespace
