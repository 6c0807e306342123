/*
 * Tests the options dialog through its widgets. Each test builds a TApplicationSettingsForm from
 * settings made by Settings, changes fields on its Frame, clicks OK, and checks the dialog result,
 * the settings read back and the message boxes recorded. The answer to a message box is queued
 * with SetNextMessageBoxAnswer before the click that raises it. LastMessageBox or
 * TakeMessageBoxRecords then read what was shown. Where a test counts boxes or queued answers, it
 * first clears what earlier steps left, so that only the click under test is counted.
 */
#include "Gui/Shell/ApplicationSettingsForm.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "DB/SQLite.h"
#include "Gui/MessageBoxes.h"
#include "ShellTest.h"
#include "support/TestSupport.h"
#include "support/Volumes.h"

namespace {

using Gui::TApplicationSettingsForm;

// Only the update-check frequency and the databases folder are set; every other field keeps its
// default.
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
    // Frequency 3 selects "Monthly": the combo index is the stored frequency.
    EXPECT_EQ(form.Frame->UpdateCheckFrequencySelection->currentText(), "Monthly");
    // With the settings built here the databases panel shows and the disk-usage panel does not;
    // the last test sets ShowDiskUsagePanel to bring the threshold fields in.
    EXPECT_TRUE(form.Frame->DatabasesPanel->isVisibleTo(&form));
    EXPECT_FALSE(form.Frame->DiskUsagePanel->isVisibleTo(&form));

    form.Frame->UpdateCheckFrequencySelection->setCurrentIndex(
        form.Frame->UpdateCheckFrequencySelection->findText("Never"));
    // Leading spaces and a trailing tab are trimmed on OK, so the path read back equals folder
    // exactly.
    form.Frame->DatabasesPath->setText(QString::fromStdString("  " + folder + " \t"));
    QTest::mouseClick(form.OKBtn, Qt::LeftButton);
    ASSERT_TRUE(form.IsAccepted());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    const App::ApplicationSettings back = form.GetApplicationSettings();
    // "Never" reads back as 4, the index it has in the combo.
    EXPECT_EQ(back.UpdateCheckFrequency, 4);
    EXPECT_EQ(back.DatabasesPath, folder);

    // Frequencies outside the list, whether below, just above or far above it, all fall back to
    // "Always".
    for (int outside : {-1, 5, 99}) {
        TApplicationSettingsForm other(nullptr, Settings(outside, folder));
        EXPECT_EQ(other.Frame->UpdateCheckFrequencySelection->currentText(), "Always") << outside;
    }
}

TEST(OptionsDialog, AFolderTheProgramCannotWriteIsRefusedWithTheReason)
{
    GuiTest::EnsureApplication();
    TestSupport::UnwritableFolder folder;
    // When the folder cannot be made unwritable here, the test is skipped with the reason the
    // helper gives.
    if (!folder.IsReady())
        GTEST_SKIP() << folder.Why();
    const std::string path = folder.Path().string();
    TApplicationSettingsForm form(nullptr, Settings(3, path));
    form.show();
    // The queued Ok answers the error box, so the click returns.
    Gui::SetNextMessageBoxAnswer(Gui::MsgResult::Ok);
    QTest::mouseClick(form.OKBtn, Qt::LeftButton);
    const std::string text = Gui::LastMessageBox().text;
    // rfind with position 0 is a prefix test: the text must start with this and go on with a
    // reason in parentheses, which is not fixed here.
    EXPECT_EQ(text.rfind("Unable to write to database directory:\n\n" + path + "\n\nthe folder " +
                             path + " cannot be written (",
                         0),
              0u)
        << text;
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_TRUE(form.isVisible()) << "the dialog stays open for another folder";

    // A folder that can be written passes, once its contents are taken.
    TestSupport::TempDir writable;
    // This folder differs from the one the form opened with, so OK raises the new-folder notice,
    // which the queued Ok accepts.
    form.Frame->DatabasesPath->setText(QString::fromStdString(writable.Path().string()));
    Gui::SetNextMessageBoxAnswer(Gui::MsgResult::Ok);
    QTest::mouseClick(form.OKBtn, Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

// A databases folder other than the present one is taken only after the form has said that it
// takes effect at the next start and what the folder holds; Cancel keeps the form open on it.
TEST(OptionsDialog, ANewFolderIsTakenAfterSayingWhatItHolds)
{
    GuiTest::EnsureApplication();
    TestSupport::TempDir present;
    // A reference database is one that opens: an SQLite file; the user database's only needs to
    // be there.
    const auto file = [](const std::filesystem::path &path) {
        std::filesystem::create_directories(path.parent_path());
        // A prefix test: both "epsg_user_v10.db" and "epsg_user.db" get the one-byte file; the
        // reference names get an SQLite file with one table.
        if (path.filename().string().rfind("epsg_user", 0) == 0)
            std::ofstream(path) << "x";
        else
            DB::SQLite(path.string(), DB::SQLite::ReadWrite).ExecuteCommand("create table t (a);");
    };
    const struct {
        const char *what;
        std::vector<std::string> files; // below the folder
        // Only the empty folder gives a warning; every folder with a reference database gives
        // information.
        Gui::MessageKind kind;
        std::vector<std::string> said; // in the message, with <f> for the folder
    } cases[] = {
        {"empty", {}, Gui::mkWarning,
         {"It holds no reference database (the program looks for <f>/EPSG/epsg_v10.db): the next start asks for "
          "another folder.",
          "It holds no user database: the next start makes a new, empty one (<f>/EPSG/epsg_user_v10.db)."}},
        {"reference only", {"EPSG/epsg_v10.db"}, Gui::mkInformation,
         {"It holds the reference database <f>/EPSG/epsg_v10.db.", "It holds no user database"}},
        {"both", {"EPSG/epsg_v10.db", "EPSG/epsg_user_v10.db"}, Gui::mkInformation,
         {"It holds the user database <f>/EPSG/epsg_user_v10.db, with the CRSs kept there."}},
        {"older names", {"EPSG/epsg.db", "EPSG/epsg_user.db"}, Gui::mkInformation,
         {"It holds the reference database <f>/EPSG/epsg.db.",
          "It holds the user database <f>/EPSG/epsg_user.db, which the next start copies to "
          "<f>/EPSG/epsg_user_v10.db."}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TestSupport::TempDir chosen;
        const std::string folder = chosen.Path().string();
        for (const std::string &name : c.files)
            file(chosen / name);
        // The form opens on present, so chosen counts as a new folder and raises the notice.
        TApplicationSettingsForm form(nullptr, Settings(3, present.Path().string()));
        form.show();
        form.Frame->DatabasesPath->setText(QString::fromStdString(folder));
        // Cancel answers the notice; the form must refuse and stay open.
        Gui::SetNextMessageBoxAnswer(Gui::MsgResult::Cancel);
        QTest::mouseClick(form.OKBtn, Qt::LeftButton);
        const Gui::MessageBoxRecord box = Gui::LastMessageBox();
        EXPECT_EQ(box.kind, c.kind);
        EXPECT_EQ(box.buttons, Gui::MsgButtons::OkCancel);
        // Prefix test: the notice starts with the sentence about the next start and the chosen
        // folder.
        EXPECT_EQ(box.text.rfind("The databases folder takes effect at the next start of the program:\n\n" + folder,
                                 0),
                  0u)
            << box.text;
        // said is taken by value, so the replacements below leave the case data as written.
        for (std::string said : c.said) {
            // Replaces every <f> in turn; for example "<f>/EPSG/epsg.db" becomes the chosen folder
            // followed by "/EPSG/epsg.db".
            for (std::size_t at; (at = said.find("<f>")) != std::string::npos;)
                said.replace(at, 3, folder);
            EXPECT_NE(box.text.find(said), std::string::npos) << box.text;
        }
        EXPECT_NE(form.result(), QDialog::Accepted);
        EXPECT_TRUE(form.isVisible()) << "Cancel keeps the form open";

        // The second OK, answered Ok, accepts and stores the chosen folder.
        Gui::SetNextMessageBoxAnswer(Gui::MsgResult::Ok);
        QTest::mouseClick(form.OKBtn, Qt::LeftButton);
        EXPECT_EQ(form.result(), QDialog::Accepted);
        EXPECT_EQ(form.GetApplicationSettings().DatabasesPath, folder);
        // The queued answer was used, so this click raised exactly the one notice.
        EXPECT_EQ(Gui::PendingMessageBoxAnswers(), 0u);
    }
    // The present folder, however it is written, is taken without a word.
    TApplicationSettingsForm same(nullptr, Settings(3, present.Path().string()));
    // The trailing "/./" names the same folder, so it must not count as new.
    same.Frame->DatabasesPath->setText(QString::fromStdString(present.Path().string() + "/./"));
    Gui::SetNextMessageBoxAnswer(Gui::MsgResult::Cancel); // taken only by a box that should not come
    QTest::mouseClick(same.OKBtn, Qt::LeftButton);
    EXPECT_EQ(same.result(), QDialog::Accepted);
    // The answer still queued proves that no box came.
    EXPECT_EQ(Gui::PendingMessageBoxAnswers(), 1u);
    // Drops the unused answer so that it does not reach a later test.
    Gui::ClearNextMessageBoxAnswer();
}

// A new folder whose reference database is there but does not open (damaged) is refused with
// the reason, so that it is not stored; the form stays open for another folder.
TEST(OptionsDialog, ANewFolderWhoseReferenceDatabaseDoesNotOpenIsRefused)
{
    GuiTest::EnsureApplication();
    TestSupport::TempDir present, chosen;
    const std::string folder = chosen.Path().string();
    std::filesystem::create_directories(chosen / "EPSG");
    // The file exists but is not an SQLite database, so the form tries to open it and fails.
    std::ofstream(chosen / "EPSG" / "epsg_v10.db") << "not a database, though long enough to be read as one";
    TApplicationSettingsForm form(nullptr, Settings(3, present.Path().string()));
    form.show();
    form.Frame->DatabasesPath->setText(QString::fromStdString(folder));
    // Discards earlier records, so boxes holds only what this click shows.
    Gui::TakeMessageBoxRecords();
    Gui::SetNextMessageBoxAnswer(Gui::MsgResult::Ok);
    QTest::mouseClick(form.OKBtn, Qt::LeftButton);
    const auto boxes = Gui::TakeMessageBoxRecords();
    // Only the error comes: no new-folder notice before or after it.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, Gui::mkError);
    // Prefix test: the text goes on with the opener's error, which names the reference file below
    // the folder.
    EXPECT_EQ(boxes[0].text.rfind("Unable to open the reference database of the databases folder:\n\n" +
                                      folder + "\n\nerror opening Reference EPSG DB at: " + folder +
                                      "/EPSG/epsg_v10.db",
                                  0),
              0u)
        << boxes[0].text;
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_TRUE(form.isVisible());
}

TEST(OptionsDialog, AMissingFolderAndAThresholdOf100AreRefused)
{
    GuiTest::EnsureApplication();
    TestSupport::TempDir dir;
    // The folder under dir is never created.
    TApplicationSettingsForm form(nullptr, Settings(3, (dir / "missing").string()));
    Gui::SetNextMessageBoxAnswer(Gui::MsgResult::Ok);
    QTest::mouseClick(form.OKBtn, Qt::LeftButton);
    // The whole text is compared: no reason follows the path.
    EXPECT_EQ(Gui::LastMessageBox().text, "Unable to find database directory:\n\n" + (dir / "missing").string());
    EXPECT_NE(form.result(), QDialog::Accepted);

    // Cancel closes without a check, whatever was typed.
    QTest::mouseClick(form.CancelBtn, Qt::LeftButton);
    // Cancel leaves the dialog not accepted, even after the refused OK.
    EXPECT_FALSE(form.IsAccepted());

    // The folder is the one the form opens with, so no new-folder notice comes; 80 is the
    // threshold kept when an unchecked row holds no number.
    App::ApplicationSettings s = Settings(1, dir.Path().string());
    s.ShowDiskUsagePanel = true;
    s.DiskSpaceWarningThreshold = 80;
    // One row: the threshold text typed, whether the warning box is ticked, the refusal expected
    // and the value then stored.
    struct Case {
        const char *threshold;
        bool checked;
        const char *refusal; // null: accepted
        int value;
    };
    // Used both for 100 and for a number beyond the range of a whole number.
    const char *const tooHigh = "Please enter a disk warning threshold less than 100%";
    const Case cases[] = {
        {"100", true, tooHigh, 0},
        {"99", true, nullptr, 99},
        {" 7\t", true, nullptr, 7},
        // Every refusal names the field and its range; a number too large for a whole number is
        // a threshold of 100 or more, too.
        {"-1", true, "Warning threshold (%): -1 is not from 0 to 99", 0},
        {"99999999999999999999", true, tooHigh, 0},
        {"-99999999999999999999", true,
         "Warning threshold (%): -99999999999999999999 is too small for a whole number from 0 to 99", 0},
        {"abc", true, "Warning threshold (%): \"abc\" is not a whole number from 0 to 99", 0},
        {"4x8 abc", true, "Warning threshold (%): \"4x8 abc\" is not a whole number from 0 to 99", 0},
        {"1o0", true, "Warning threshold (%): \"1o0\" is not a whole number from 0 to 99", 0},
        {"--1", true, "Warning threshold (%): \"--1\" is not a whole number from 0 to 99", 0},
        {"12,5", true, "Warning threshold (%): \"12,5\" is not a whole number from 0 to 99", 0},
        {"1,5", true, "Warning threshold (%): \"1,5\" is not a whole number from 0 to 99", 0},
        {"8,5", true, "Warning threshold (%): \"8,5\" is not a whole number from 0 to 99", 0},
        {"1e999", true, "Warning threshold (%): \"1e999\" is not a whole number from 0 to 99", 0},
        {"nan", true, "Warning threshold (%): \"nan\" is not a whole number from 0 to 99", 0},
        {"", true, "Warning threshold (%): a whole number from 0 to 99 is required", 0},
        // An unchecked row is not checked; what is no number keeps the value it had.
        {"250", false, nullptr, 250},
        {"abc", false, nullptr, 80},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.threshold);
        TApplicationSettingsForm f(nullptr, s);
        f.show();
        f.Frame->DiskSpaceWarningActive->setChecked(c.checked);
        // The click handler is called directly after setChecked so that the threshold field shows
        // or hides as the next check expects.
        f.Frame->DiskSpaceWarningActiveClick();
        EXPECT_EQ(f.Frame->DiskSpaceWarningThreshold->isVisibleTo(&f), c.checked);
        f.Frame->DiskSpaceWarningThreshold->setText(c.threshold);
        // Clears answers and records left by the previous row, so the empty check below sees only
        // this click.
        Gui::ClearNextMessageBoxAnswer();
        Gui::TakeMessageBoxRecords();
        Gui::SetNextMessageBoxAnswer(Gui::MsgResult::Ok);
        QTest::mouseClick(f.OKBtn, Qt::LeftButton);
        // Accepted exactly when the row expects no refusal.
        EXPECT_EQ(f.result() == QDialog::Accepted, c.refusal == nullptr);
        if (c.refusal) {
            EXPECT_EQ(Gui::LastMessageBox().text, c.refusal);
            // A refusal puts the focus on the threshold field.
            EXPECT_EQ(f.focusWidget(), f.Frame->DiskSpaceWarningThreshold);
        } else {
            EXPECT_TRUE(Gui::TakeMessageBoxRecords().empty());
            // For example " 7\t" stores 7, unchecked "250" stores 250 unchecked for range, and
            // unchecked "abc" keeps 80.
            EXPECT_EQ(f.GetApplicationSettings().DiskSpaceWarningThreshold, c.value);
        }
        // Clears the Ok left unused when OK was accepted without a box.
        Gui::ClearNextMessageBoxAnswer();
    }
}

} // namespace
