#include "Gui/Shell/ApplicationSettingsForm.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "Gui/MessageBoxes.h"
#include "ShellTest.h"
#include "support/TestSupport.h"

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
    struct Case {
        const char *threshold;
        bool checked, accepted;
        int value;
    };
    for (const Case &c : {Case{"100", true, false, 100}, Case{"99", true, true, 99},
                          Case{"abc", true, true, 0}, Case{"250", false, true, 250}}) {
        TApplicationSettingsForm f(nullptr, s);
        f.Frame->DiskSpaceWarningActive->setChecked(c.checked);
        f.Frame->DiskSpaceWarningActiveClick();
        EXPECT_EQ(f.Frame->DiskSpaceWarningThreshold->isVisibleTo(&f), c.checked);
        f.Frame->DiskSpaceWarningThreshold->setText(c.threshold);
        Gui::ClearNextMessageBoxAnswer();
        Gui::SetNextMessageBoxAnswer(Gui::MsgResult::Ok);
        QTest::mouseClick(f.OKBtn, Qt::LeftButton);
        EXPECT_EQ(f.result() == QDialog::Accepted, c.accepted) << c.threshold;
        if (!c.accepted)
            EXPECT_EQ(Gui::LastMessageBox().text, "Please enter a disk warning threshold less than 100%");
        else
            EXPECT_EQ(f.GetApplicationSettings().DiskSpaceWarningThreshold, c.value) << c.threshold;
        Gui::ClearNextMessageBoxAnswer();
    }
}

} // namespace
