/*
 * Tests the shell's mediators against real Qt widgets. WinParmsMediator restores a placement saved
 * in a temporary INI file on a form's first show, keeping it inside the screen's work area. It
 * also writes the placement back on resize, on close and in its destructor. The combo-box,
 * table-view, progress-bar and help-menu mediators are each driven through their own API and
 * checked on the widget they wrap. The last test answers the modal Printer Setup dialog from a
 * zero timer and checks what the printer and the chosen printer keep afterwards.
 */
#include <filesystem>
#include <memory>
#include <fstream>
#include <string>
#include <vector>

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QProgressBar>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include "App/IniSettings.h"
#include "GuiTestApp.h"
#include "Printers.h"
#include "Gui/MessageBoxes.h"
#include "Gui/Shell/Graphicsutils.h"
#include "Gui/Shell/HelpMenuMediator.h"
#include "Gui/Shell/ListMediators.h"
#include "Gui/Shell/Printing.h"
#include "Gui/Shell/ProgressBarMediator.h"
#include "Gui/Shell/WinParmsMediator.h"
#include "support/TestSupport.h"
#include "Utils/Pathutils.h"
#include "Utils/UiHooks.h"

namespace {

using Gui::WinParmsMediator;

// The rectangle every restored frame must fit inside: the primary screen minus the areas it
// reserves.
QRect WorkArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// Each test gets its own INI file in a temporary folder. The destructor clears the application
// main form because a test sets it to a widget that is destroyed at the end of that test.
class WinParmsTest : public ::testing::Test {
protected:
    WinParmsTest() { GuiTest::EnsureApplication(); }
    ~WinParmsTest() override { SetApplicationMainForm(nullptr); }

    void Save(const App::WindowParms &p)
    {
        // Writes under the same window name the mediators are given, so a mediator created
        // afterwards reads this placement.
        App::IniSettings ini(ini_);
        ini.WriteWindowParms("Window", "TestWindow", p);
    }
    App::WindowParms Saved() const
    {
        // Opens the file anew on each call, so every read sees what the mediator has written since
        // the last one.
        const App::IniSettings ini(ini_, true, 100);
        return ini.ReadWindowParms("Window", "TestWindow");
    }

    TestSupport::TempDir dir;
    std::string ini_ = (dir / "settings.ini").string();
};

TEST_F(WinParmsTest, ShowRestoresTheSavedPlacementKeptWithinTheWorkArea)
{
    // The frame the platform puts around a shown window's client area.
    QWidget probe;
    probe.show();
    // Expected frames are built as a client size plus this frame margin, so the cases hold
    // whatever decorations the platform adds.
    const QSize extra = probe.frameGeometry().size() - probe.size();
    // A frame around a client area of w x h.
    const auto frame = [extra](int x, int y, int w, int h) {
        return QRect(x, y, w + extra.width(), h + extra.height());
    };
    struct Case {
        App::WindowParms saved;
        QRect expected; // the frame: left, top, width, height
    };
    const QRect work = WorkArea();
    // Judged by the expected frames, a saved placement reads top, left, height, width, then a
    // value left at 0 and Visible. In the last case the frame is pushed back so that its right and
    // bottom edges end at the work area's right and bottom edges.
    const Case cases[] = {
        {{120, 40, 300, 400, 0, true}, frame(40, 120, 400, 300)},
        {{-50, -10, 300, 400, 0, true}, frame(0, 0, 400, 300)},
        {{10, 10, 300, 5000, 0, true}, QRect(work.left(), 10, work.width(), 300 + extra.height())},
        {{10, 10, 5000, 300, 0, true}, QRect(10, work.top(), 300 + extra.width(), work.height())},
        // Stored by a window whose title bar was above the screen, and past the bottom right.
        {{-20, 400, 200, 300, 0, true}, frame(400, work.top(), 300, 200)},
        {{work.bottom() + 500, work.right() + 900, 200, 300, 0, true},
         frame(work.right() + 1 - 300 - extra.width(), work.bottom() + 1 - 200 - extra.height(),
               300, 200)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.saved.Width);
        Save(c.saved);
        QWidget form;
        // A starting geometry unlike every expected one, so a placement that was never applied
        // cannot pass.
        form.move(3, 4);
        form.resize(111, 99);
        auto mediator = std::make_unique<WinParmsMediator>(&form, "TestWindow", ini_);
        // The saved placement is applied by the first show, not by constructing the mediator.
        form.show();
        EXPECT_EQ(form.frameGeometry(), c.expected);
        EXPECT_TRUE(work.contains(form.frameGeometry()));
    }
}

TEST_F(WinParmsTest, TinyOrMissingPlacementsAreNotApplied)
{
    // A height of 9 or a width of 5 is too small to apply, so the form keeps the geometry it had
    // before it was shown.
    for (const App::WindowParms saved : {App::WindowParms{50, 50, 9, 400, 0, true},
                                         App::WindowParms{50, 50, 300, 5, 0, true}}) {
        Save(saved);
        QWidget form;
        form.move(30, 40);
        form.resize(200, 150);
        WinParmsMediator mediator(&form, "TestWindow", ini_);
        form.show();
        EXPECT_EQ(form.pos(), QPoint(30, 40));
        EXPECT_EQ(form.size(), QSize(200, 150));
    }
}

TEST_F(WinParmsTest, DefaultPlacementIsBesideTheMainWindowAndSavedAtOnce)
{
    QWidget main;
    main.move(0, 30);
    main.resize(200, 100);
    // Gives the default placement a window to stand beside; the fixture's destructor unsets it.
    SetApplicationMainForm(&main);
    QWidget form;
    form.resize(150, 120);
    WinParmsMediator mediator(&form, "TestWindow", ini_);
    EXPECT_FALSE(mediator.PlacementExists());
    // With nothing saved, the form is moved to the right of the main window's frame at the same
    // top, here (frame width, 30), and that placement is written at once.
    mediator.ApplyDefaultPlacement();
    EXPECT_TRUE(mediator.PlacementExists());
    EXPECT_EQ(form.pos(), QPoint(main.frameGeometry().width(), 30));
    // The first show restores the placement just written, so the position does not move.
    form.show(); // the first show keeps it
    EXPECT_EQ(form.pos(), QPoint(main.frameGeometry().width(), 30));

    // A placement that exists is left for the first show.
    form.move(7, 8);
    // A saved placement now exists, so this call leaves the form where it is.
    mediator.ApplyDefaultPlacement();
    EXPECT_EQ(form.pos(), QPoint(7, 8));
}

TEST_F(WinParmsTest, ResizeAfterShowCloseAndTheDestructorSave)
{
    auto form = std::make_unique<QWidget>();
    form->resize(200, 150);
    auto mediator = std::make_unique<WinParmsMediator>(form.get(), "TestWindow", ini_);
    // Before the first show, geometry changes are not written.
    form->resize(210, 150); // before the first show: not saved
    EXPECT_FALSE(mediator->PlacementExists());
    form->show();
    // After the show, each resize is written immediately; Saved() rereads the file to see it.
    form->resize(260, 170);
    EXPECT_EQ(Saved().Width, 260);
    EXPECT_EQ(Saved().Height, 170);
    form->move(33, 44);
    form->close();
    EXPECT_EQ(Saved().Left, 33);
    EXPECT_EQ(Saved().Top, 44);
    form->move(55, 66);
    const QPoint last = form->pos();
    // Destroying the mediator writes the position the form had last.
    mediator.reset();
    EXPECT_EQ(Saved().Left, last.x());
    EXPECT_EQ(Saved().Top, last.y());
    EXPECT_TRUE(Saved().Visible);
}

TEST(SingleColumnCombo, IndexesOutsideTheListSelectTheFirstItem)
{
    GuiTest::EnsureApplication();
    QComboBox combo;
    Gui::SingleColumnComboMediator m(&combo);
    m.SetItems({"a", "b", "c"});
    EXPECT_EQ(m.GetCount(), 3);
    struct Case {
        int given, selected;
    };
    // Every case first selects index 2, so a call that changed nothing would fail. Indexes 3 and 5
    // lie past the three items and -2 is below -1, so they select item 0; only -1 clears the
    // selection.
    for (const Case c : {Case{1, 1}, Case{5, 0}, Case{3, 0}, Case{-1, -1}, Case{-2, 0}}) {
        SCOPED_TRACE(c.given);
        m.SetItemIndex(2);
        m.SetItemIndex(c.given);
        EXPECT_EQ(m.GetItemIndex(), c.selected);
    }
    m.SetItemIndex(-1);
    // With no item selected, the tag reads as -1.
    EXPECT_EQ(m.GetSelectedTag(), -1);
}

TEST(SingleColumnCombo, SelectByTagTakesTheFirstMatchElseTheFallback)
{
    GuiTest::EnsureApplication();
    QComboBox combo;
    Gui::SingleColumnComboMediator m(&combo);
    m.BeginUpdate();
    m.Clear();
    m.AddItem("three", 3);
    m.AddItem("seven", 7);
    m.AddItem("seven again", 7);
    m.EndUpdate();
    // Tag 7 is on items 1 and 2, and the first match wins.
    m.SelectByTag(7, 0);
    EXPECT_EQ(m.GetItemIndex(), 1);
    EXPECT_EQ(m.GetSelectedTag(), 7);
    // Tag 9 is on no item, so the fallback index is selected: 2 here, then 0, whose tag is 3.
    m.SelectByTag(9, 2);
    EXPECT_EQ(m.GetItemIndex(), 2);
    m.SelectByTag(9, 0);
    EXPECT_EQ(m.GetItemIndex(), 0);
    EXPECT_EQ(m.GetSelectedTag(), 3);
}

TEST(YesNoCombo, ReadsBackWhatWasSet)
{
    GuiTest::EnsureApplication();
    QComboBox combo;
    // The mediator fills the combo itself, No at index 0 and Yes at index 1, so the value maps to
    // the index.
    Gui::YesNoSingleColumnComboMediator m(&combo);
    ASSERT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.itemText(0), "No");
    EXPECT_EQ(combo.itemText(1), "Yes");
    m.SetValue(true);
    EXPECT_TRUE(m.GetValue());
    m.SetValue(false);
    EXPECT_FALSE(m.GetValue());
}

TEST(AdvListView, RowsComeFromTheWindowAndSelectionsReadInRowOrder)
{
    GuiTest::EnsureApplication();
    QTableView view;
    Gui::AdvListViewMediator m(&view);
    // The last argument is the column's tag, the value handed to the cell callback. The Name
    // column is given a width of 0.
    m.AddColumn("Code", 60, 1);
    m.AddColumn("Name", 0, 2);
    // Cells are asked for when the view shows them, from the row and the column's tag, so the
    // model stores no text. Row 12 of the Name column gives "N12".
    m.SetCellText([](int row, int tag) {
        return (tag == 1 ? "C" : "N") + std::to_string(row);
    });
    m.SetItemCount(20);
    view.resize(300, 200);
    view.show();

    EXPECT_EQ(view.model()->rowCount(), 20);
    EXPECT_EQ(view.model()->headerData(1, Qt::Horizontal).toString(), "Name");
    EXPECT_EQ(view.model()->index(12, 1).data().toString(), "N12");
    EXPECT_EQ(view.horizontalHeader()->sectionSize(0), 60);
    // Setting a nonzero count selects row 0.
    EXPECT_EQ(m.GetSelectedIndices(), std::vector<int>{0}); // row 0 selected by the count
    EXPECT_EQ(m.GetItemIndex(), 0);

    m.ClearSelection();
    EXPECT_TRUE(m.GetSelectedIndices().empty());
    auto *sel = view.selectionModel();
    // Rows are selected in the order 4, 1, 9, yet the mediator reports them sorted in row order.
    for (int row : {4, 1, 9})
        sel->select(view.model()->index(row, 0),
                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(m.GetSelectedIndices(), (std::vector<int>{1, 4, 9}));

    // Emptying the list also empties the selection, and the item index becomes -1.
    m.SetItemCount(0);
    EXPECT_TRUE(m.GetSelectedIndices().empty());
    EXPECT_EQ(m.GetItemIndex(), -1);
}

TEST(ProgressBar, ChangesOnlyWhenThePercentageChangesAndClearsAfterCompletion)
{
    GuiTest::EnsureApplication();
    QProgressBar bar;
    Gui::ProgressBarMediator m(&bar);
    EXPECT_EQ(bar.maximum(), 100);
    // SetPosition reports whether the bar changed. The bar starts at 0, so setting 0 reports
    // false, and setting 1 twice reports true only the first time.
    EXPECT_FALSE(m.SetPosition(0));
    EXPECT_TRUE(m.SetPosition(1));
    EXPECT_FALSE(m.SetPosition(1));
    EXPECT_EQ(bar.value(), 1);

    // Completing fills the bar and leaves a reset pending.
    m.Complete();
    EXPECT_EQ(bar.value(), 100);
    EXPECT_TRUE(m.ResetPending());
    // A position set while the reset is pending still shows, but the reset later clears it to 0.
    EXPECT_TRUE(m.SetPosition(30));
    EXPECT_EQ(bar.value(), 30);
    m.ResetTimerTimer(); // what the pending timer does when it fires
    EXPECT_EQ(bar.value(), 0);
    EXPECT_FALSE(m.ResetPending());
}

// Appends each callback's name to calls, in the order the menu invokes them.
class RecordingObserver : public Gui::HelpMenuMediator::Observer {
public:
    void OnlineServices() override { calls += "online;"; }
    void About() override { calls += "about;"; }
    void CheckForUpdates() override { calls += "updates;"; }
    std::string calls;
};

TEST(HelpMenu, HoldsTheMainWindowsItemsAndDispatchesTheirClicks)
{
    GuiTest::EnsureApplication();
    QMenu menu;
    menu.addAction("stale");
    RecordingObserver observer;
    // The menu's existing "stale" action is gone from the captions below, so the mediator replaces
    // what the menu held.
    Gui::HelpMenuMediator m("Kelvarin", &menu, &observer, HelpMenuItems{false, true, false});
    QStringList captions;
    for (QAction *a : menu.actions())
        captions << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(captions, (QStringList{"&Manual", "&Release Notes", "-", "Check For &Updates", "&About"}));
    EXPECT_EQ(m.FindItem(Gui::HelpMenuMediator::ManualTag)->shortcut(),
              QKeySequence(QKeySequence::HelpContents));

    // Each item's trigger reaches the observer, and the order of calls is kept.
    m.FindItem(Gui::HelpMenuMediator::AboutTag)->trigger();
    m.FindItem(Gui::HelpMenuMediator::CheckForUpdatesTag)->trigger();
    EXPECT_EQ(observer.calls, "about;updates;");
    EXPECT_EQ(m.FindItem(Gui::HelpMenuMediator::OnlineServicesTag), nullptr);

    // The manual is not installed beside the test program.
    Gui::SetNextMessageBoxAnswer(Gui::MsgResult::Ok);
    m.FindItem(Gui::HelpMenuMediator::ManualTag)->trigger();
    EXPECT_EQ(Gui::LastMessageBox().kind, Gui::mkError);
    EXPECT_EQ(Gui::LastMessageBox().text,
              "Unable to find file:\n\n" + GetApplicationFolder() + "/Manual/Kelvarin_Manual.pdf");

    // A document that is there but that no program of the desktop opens: named in a message.
    const std::string notes = GetApplicationFolder() + "/HelpMenuProbe_Release.pdf";
    // A minimal PDF placed where the mediator named HelpMenuProbe looks for its release notes, so
    // the file is found.
    std::ofstream(notes) << "%PDF-1.4\n";
    std::vector<std::string> opened;
    // The hook records the path it is asked to open and returns false, as when no program of the
    // desktop opens the file.
    Utils::SetShellOpenHook([&opened](const std::string &path) {
        opened.push_back(path);
        return false;
    });
    QMenu probeMenu;
    Gui::HelpMenuMediator probe("HelpMenuProbe", &probeMenu, nullptr, HelpMenuItems{false, true, false});
    Gui::SetNextMessageBoxAnswer(Gui::MsgResult::Ok);
    probe.FindItem(Gui::HelpMenuMediator::ReleaseNotesTag)->trigger();
    // Hook and file are undone before the checks, so a failing check does not leave them for later
    // tests.
    Utils::SetShellOpenHook(nullptr);
    std::filesystem::remove(notes);
    EXPECT_EQ(opened, std::vector<std::string>{notes});
    EXPECT_EQ(Gui::LastMessageBox().kind, Gui::mkError);
    EXPECT_EQ(Gui::LastMessageBox().text,
              "Unable to open file:\n\n" + notes + "\n\nNo program on this desktop opens it.");

    QMenu full;
    Gui::HelpMenuMediator all("Kelvarin", &full, nullptr, HelpMenuItems{true, true, true});
    EXPECT_EQ(full.actions().size(), 8);
    all.FindItem(Gui::HelpMenuMediator::OnlineServicesTag)->trigger(); // no observer: nothing
}

} // namespace

namespace {

// Printer Setup offers the printers installed now, the default one first chosen, with their paper
// and orientation; its button accepts the choice (it does not print), which the printer takes.
// Cancel keeps what was chosen before.
TEST(PrinterSetup, ChoosesThePrinterPaperAndOrientationWithoutPrinting)
{
    GuiTest::EnsureApplication();
    GuiTest::FakePrinters printers({"Office", "Plotter"}, "Plotter");
    const TestSupport::TempDir dir;
    QPrinter printer(QPrinter::HighResolution);
    // Output goes to a PDF in a temporary folder, so no device is printed to.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString((dir.Path() / "x.pdf").string()));
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);

    QString title, shownPrinter, shownPaper;
    QStringList names, buttons;
    bool portrait = false;
    // ShowPrinterSetup blocks in the dialog's event loop, so a zero timer queued just before it
    // runs inside that loop. The timer records what the dialog shows, picks Office, Letter and
    // Landscape, then clicks OK or Cancel.
    const auto choose = [&](bool ok) {
        QTimer::singleShot(0, [&, ok] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            title = dialog->windowTitle();
            auto *printerBox = dialog->findChild<QComboBox *>("PrinterBox");
            auto *paperBox = dialog->findChild<QComboBox *>("PaperBox");
            ASSERT_NE(printerBox, nullptr);
            ASSERT_NE(paperBox, nullptr);
            names.clear();
            for (int i = 0; i < printerBox->count(); ++i)
                names << printerBox->itemText(i);
            shownPrinter = printerBox->currentText();
            shownPaper = paperBox->currentText();
            portrait = dialog->findChild<QRadioButton *>("PortraitBtn")->isChecked();
            buttons.clear();
            for (QPushButton *button : dialog->findChildren<QPushButton *>())
                buttons << button->text().remove('&');
            printerBox->setCurrentText("Office");
            // Paper items carry the QPageSize id as their data.
            paperBox->setCurrentIndex(paperBox->findData(int(QPageSize::Letter)));
            dialog->findChild<QRadioButton *>("LandscapeBtn")->setChecked(true);
            QTest::mouseClick(dialog->findChild<QPushButton *>(ok ? "OkButton" : "CancelButton"),
                              Qt::LeftButton);
        });
        return Gui::ShowPrinterSetup(printer, nullptr);
    };

    // Cancel returns false and discards the choices made in the dialog: no printer is chosen and
    // the page stays A4.
    EXPECT_FALSE(choose(false));
    EXPECT_EQ(title, "Printer Setup");
    EXPECT_EQ(names, QStringList({"Office", "Plotter"}));
    EXPECT_EQ(shownPrinter, "Plotter");
    EXPECT_EQ(shownPaper, QPageSize(QPageSize::A4).name());
    EXPECT_TRUE(portrait);
    EXPECT_FALSE(buttons.contains("Print")) << buttons.join("|").toStdString();
    EXPECT_TRUE(Gui::ChosenPrinter().printer.isEmpty());
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A4);

    EXPECT_TRUE(choose(true));
    EXPECT_EQ(Gui::ChosenPrinter().printer, "Office");
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::Letter);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    // Opened again, it shows what was chosen.
    EXPECT_TRUE(choose(true));
    EXPECT_EQ(shownPrinter, "Office");
    EXPECT_EQ(shownPaper, QPageSize(QPageSize::Letter).name());
    EXPECT_FALSE(portrait);
}

} // namespace
