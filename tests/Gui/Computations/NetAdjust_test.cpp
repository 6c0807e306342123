// The network adjustment window: options, the sample read through Data > Import from File and
// computed with its report, a failed read that keeps the network, and a refused computation.
#include <filesystem>
#include <clocale>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <QLocale>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QFileDialog>
#include <QStatusBar>
#include "Gui/Shell/LogTextCore.h"
#include <QToolButton>
#include <QTest>

#include "ComputationsFixture.h"
#include "Gui/Computations/ImportDataDialog.h"
#include "Gui/Computations/NetAdjustForm.h"
#include "Gui/Computations/NetworkPlot.h"
#include "Gui/Logic/MenuKeys.h"
#include "Gui/Shell/LogViewForm.h"
#include "Readability.h"
#include "support/TestSupport.h"

using namespace ComputationsTest;

namespace {

std::string ReadFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

DateTime ReportTime()
{
    DateTimeParts parts;
    parts.year = 2026;
    parts.month = 12;
    parts.day = 14;
    parts.hour = 17;
    parts.minute = 18;
    DateTime value = 0;
    TryEncodeDateTime(parts, value);
    return value;
}

// Data > Import from File with `path` typed into the dialog and OK pressed.
void ImportFile(Gui::TNetAdjust &window, const std::string &path)
{
    WhenModalOf<Gui::TImportDataDialog>([path](Gui::TImportDataDialog *dialog) {
        dialog->FileName->setText(QString::fromStdString(path));
        QTest::mouseClick(dialog->OkBtn, Qt::LeftButton);
    });
    window.ImportfromFile1->trigger();
}

class NetAdjustTest : public ComputationsWindowTest {
protected:
    std::unique_ptr<Gui::TNetAdjust> MakeWindow()
    {
        auto window = std::make_unique<Gui::TNetAdjust>(nullptr, dir.Path().string(), db.get());
        window->SetReportClock(ReportTime);
        return window;
    }
    std::string Sample()
    {
        const auto path = dir / "net.txt";
        std::filesystem::copy_file(TestSupport::DataDir() / "computations/sample.txt", path,
                                   std::filesystem::copy_options::overwrite_existing);
        return path.string();
    }
};

} // namespace

TEST_F(NetAdjustTest, OptionsOfANewWindow)
{
    auto window = MakeWindow();
    EXPECT_EQ(window->windowTitle(), "Network Adjustment");
    // 99.9 % two-sided is 3.291, not 3.03.
    EXPECT_EQ(window->CriticalVal->text(), "3.291");
    EXPECT_FALSE(window->ComputeBtn->isEnabled());
    EXPECT_FALSE(window->ViewLog->isEnabled());
    EXPECT_TRUE(window->AutoReject->isChecked());
    EXPECT_FALSE(window->AutoWeight->isChecked());

    window->ConfidenceList->setCurrentIndex(2);
    EXPECT_EQ(window->CriticalVal->text(), "1.960");
    window->PowerList->setCurrentIndex(0);
    EXPECT_EQ(window->CriticalVal->text(), "1.960");

    window->show();
    window->AutoWeight->click();
    EXPECT_TRUE(window->AutoWeight->isChecked());
    EXPECT_FALSE(window->AutoReject->isChecked());
    window->AutoReject->click();
    EXPECT_TRUE(window->AutoReject->isChecked());
    EXPECT_FALSE(window->AutoWeight->isChecked());
    window->AutoReject->click();
    EXPECT_FALSE(window->AutoReject->isChecked());
    EXPECT_FALSE(window->AutoWeight->isChecked());
}

TEST_F(NetAdjustTest, TheSampleIsImportedComputedAndReported)
{
    auto window = MakeWindow();
    const std::string data = Sample();
    ImportFile(*window, data);

    ASSERT_EQ(window->GetNetwork().NodeCount(), 3);
    EXPECT_EQ(window->GetNetwork().ObservationCount(), 6);
    EXPECT_TRUE(window->ComputeBtn->isEnabled());
    EXPECT_EQ(window->windowTitle(), "Network Adjustment: net");
    EXPECT_EQ(window->StatusBar->currentMessage().toStdString(), data);
    Gui::TNetworkPlot *plot = window->Plot();
    EXPECT_TRUE(plot->isVisible());
    EXPECT_EQ(plot->NodeCount(), 3);
    EXPECT_FALSE(plot->HasEllipses());

    QTest::mouseClick(window->ComputeBtn, Qt::LeftButton);
    ASSERT_TRUE(window->GetResult().solved) << window->GetResult().error;
    EXPECT_TRUE(Gui::TakeMessageBoxRecords().empty());
    EXPECT_EQ(window->ReportFileName(), (dir / "net.00.adjust.log").string());
    EXPECT_EQ(ReadFile(dir / "net.00.adjust.log"),
              ReadFile(TestSupport::DataDir() / "computations/sample.00.adjust.log"));
    EXPECT_TRUE(window->ViewLog->isEnabled());
    EXPECT_TRUE(plot->HasEllipses());
    // The sample has no redundancy: the window and the plot (and every page of it) say that
    // nothing was tested.
    EXPECT_EQ(window->StatusBar->currentMessage().toStdString(),
              "Converged after 3 passes; no redundancy: the observations are not tested");
    EXPECT_EQ(plot->Notice(), "No redundancy: the observations are not tested");
    EXPECT_FALSE(plot->DrawnNotice().isEmpty());
    // Stn_2 lands where the sample's distance and bearing put it.
    EXPECT_NEAR(window->GetNetwork().nodes[1].easting, 116.3010, 1e-4);
    EXPECT_NEAR(window->GetNetwork().nodes[1].northing, 503.9838, 1e-4);

    // The report opened in a viewer captioned with its name; View Adjustment Log opens another.
    auto viewers = [&window] {
        int count = 0;
        for (auto *view : window->findChildren<TLogView *>())
            count += view->windowTitle().toStdString() == window->ReportFileName() ? 1 : 0;
        return count;
    };
    EXPECT_EQ(viewers(), 1);
    window->ViewLog->trigger();
    EXPECT_EQ(viewers(), 2);

    // A second computation writes the next report and never touches the first.
    QTest::mouseClick(window->ComputeBtn, Qt::LeftButton);
    EXPECT_EQ(window->ReportFileName(), (dir / "net.01.adjust.log").string());
    EXPECT_TRUE(std::filesystem::exists(dir / "net.00.adjust.log"));
}

// On a German or a Turkish desktop the report's date names its day and month in that language;
// the numbers around them stay as they are.
TEST_F(NetAdjustTest, TheReportDateIsInTheDesktopsLanguage)
{
    const QLocale desktop;
    struct Case {
        QLocale locale;
        const char *line;
    } cases[] = {
        {QLocale(QLocale::German, QLocale::Germany), "Montag 14 Dezember 2026 - 05:18pm"},
        {QLocale(QLocale::Turkish, QLocale::Turkey), "Pazartesi 14 Aral\u0131k 2026 - 05:18pm"},
    };
    int number = 0;
    for (const Case &c : cases) {
        QLocale::setDefault(c.locale); // as the desktop's language is to the program
        auto window = MakeWindow();
        ImportFile(*window, Sample());
        QTest::mouseClick(window->ComputeBtn, Qt::LeftButton);
        QLocale::setDefault(desktop);
        ASSERT_TRUE(window->GetResult().solved) << window->GetResult().error;
        const std::string name = "net.0" + std::to_string(number++) + ".adjust.log";
        EXPECT_EQ(window->ReportFileName(), (dir / name).string());
        std::istringstream report(ReadFile(dir / name));
        std::string title, date, blank;
        std::getline(report, title);
        std::getline(report, date);
        EXPECT_EQ(date, c.line);
        // The rest of the report is what any desktop writes.
        EXPECT_NE(ReadFile(dir / name).find("0.0"), std::string::npos);
        EXPECT_EQ(ReadFile(dir / name).find(",0"), std::string::npos);
    }
}

// As the program runs on a German or a Turkish desktop (the process started under that locale,
// which the application takes up, the C library's numbers included): the report's date in that
// language and every number of it with ".". Run so by the tests registered for those locales;
// on any other desktop there is nothing here to see.
TEST_F(NetAdjustTest, TheReportDateFollowsTheSystemLocale)
{
    const std::map<QLocale::Language, std::string> lines{
        {QLocale::German, "Montag 14 Dezember 2026 - 05:18pm"},
        {QLocale::Turkish, "Pazartesi 14 Aral\u0131k 2026 - 05:18pm"},
    };
    const auto line = lines.find(QLocale::system().language());
    if (line == lines.end())
        GTEST_SKIP() << "run under de_DE.UTF-8 or tr_TR.UTF-8";
    // The C library writes numbers with the desktop's "," too: the report must not use it.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",")
        << "the C library's locale " << std::setlocale(LC_NUMERIC, nullptr) << " is not installed";
    auto window = MakeWindow();
    ImportFile(*window, Sample());
    QTest::mouseClick(window->ComputeBtn, Qt::LeftButton);
    ASSERT_TRUE(window->GetResult().solved) << window->GetResult().error;
    const std::string report = ReadFile(dir / "net.00.adjust.log");
    const std::string english = ReadFile(TestSupport::DataDir() / "computations/sample.00.adjust.log");
    const std::size_t dateEnd = report.find('\n', report.find('\n') + 1);
    ASSERT_NE(dateEnd, std::string::npos);
    EXPECT_EQ(report.substr(report.find('\n') + 1, dateEnd - report.find('\n') - 1), line->second);
    // Past the date the report is the one an English desktop writes, byte for byte.
    EXPECT_EQ(report.substr(dateEnd), english.substr(english.find('\n', english.find('\n') + 1)));
}

TEST_F(NetAdjustTest, AFailedReadKeepsTheNetworkItHad)
{
    auto window = MakeWindow();
    ImportFile(*window, Sample());
    QTest::mouseClick(window->ComputeBtn, Qt::LeftButton);
    ASSERT_TRUE(window->Plot()->HasEllipses());

    const auto broken = dir / "broken.txt";
    std::ofstream(broken) << "[NODES]\n1 A 9001 0 0 0\n2 B 9999 10 0 0\n";
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
    ImportFile(*window, broken.string());
    EXPECT_EQ(Gui::LastMessageBox().text, "Invalid unit of measure code in datafile record 3");
    EXPECT_EQ(window->GetNetwork().NodeCount(), 3);
    EXPECT_EQ(window->Plot()->NodeCount(), 3);
    EXPECT_FALSE(window->Plot()->HasEllipses());
    EXPECT_FALSE(window->ComputeBtn->isEnabled());
    EXPECT_FALSE(window->WorkArraysAllocated());
    EXPECT_EQ(window->windowTitle(), "Network Adjustment: net");
    EXPECT_TRUE(window->ViewLog->isEnabled());

    // A file that cannot be opened changes nothing but the path shown.
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
    ImportFile(*window, (dir / "missing.txt").string());
    EXPECT_NE(Gui::LastMessageBox().text.find("missing.txt"), std::string::npos);
    EXPECT_EQ(window->GetNetwork().NodeCount(), 3);
    EXPECT_EQ(window->StatusBar->currentMessage().toStdString(), (dir / "missing.txt").string());
}

TEST_F(NetAdjustTest, AMaxIterationsThatIsNoNumberIsRefusedWithoutEllipses)
{
    auto window = MakeWindow();
    ImportFile(*window, Sample());
    window->MaxIterations->setText("none");
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
    QTest::mouseClick(window->ComputeBtn, Qt::LeftButton);
    EXPECT_EQ(Gui::LastMessageBox().kind, Gui::mkError);
    EXPECT_FALSE(window->GetResult().started);
    EXPECT_FALSE(window->Plot()->HasEllipses());
    EXPECT_FALSE(std::filesystem::exists(dir / "net.00.adjust.log"));
    EXPECT_FALSE(window->ViewLog->isEnabled());
}

// Every option that is a number is read whole before anything runs: no pass, no report. A text
// that does not read is refused naming the field and its range, a number too large for its type
// as too large.
TEST_F(NetAdjustTest, OptionTextsThatAreNoNumbersStopTheComputation)
{
    auto window = MakeWindow();
    ImportFile(*window, Sample());
    window->show();
    struct Case {
        QLineEdit *field;
        const char *text;
        const char *message;
    };
    const Case cases[] = {
        {window->ConCriterion, "abc", "Convergence: \"abc\" is not a number from 0.000000001 m up"},
        {window->ConCriterion, "4x8 abc", "Convergence: \"4x8 abc\" is not a number from 0.000000001 m up"},
        {window->ConCriterion, "1o000", "Convergence: \"1o000\" is not a number from 0.000000001 m up"},
        {window->ConCriterion, "--1", "Convergence: \"--1\" is not a number from 0.000000001 m up"},
        {window->ConCriterion, "", "Convergence: a number from 0.000000001 m up is required"},
        {window->ConCriterion, "1e999", "Convergence: 1e999 is too large for a number from 0.000000001 m up"},
        {window->ConCriterion, "nan", "Convergence: \"nan\" is not a number from 0.000000001 m up"},
        {window->ConCriterion, "inf", "Convergence: \"inf\" is not a number from 0.000000001 m up"},
        {window->ConCriterion, "0,1",
         "Convergence: \"0,1\" is not a number from 0.000000001 m up (\".\" is the decimal separator)"},
        {window->ConCriterion, "52,5",
         "Convergence: \"52,5\" is not a number from 0.000000001 m up (\".\" is the decimal separator)"},
        {window->MaxIterations, "abc", "Max Iterations: \"abc\" is not a whole number from 1 to 100"},
        {window->MaxIterations, "10.5", "Max Iterations: \"10.5\" is not a whole number from 1 to 100"},
        {window->MaxIterations, "1o", "Max Iterations: \"1o\" is not a whole number from 1 to 100"},
        {window->MaxIterations, "1,5", "Max Iterations: \"1,5\" is not a whole number from 1 to 100"},
        {window->MaxIterations, "8,5", "Max Iterations: \"8,5\" is not a whole number from 1 to 100"},
        {window->MaxIterations, "", "Max Iterations: a whole number from 1 to 100 is required"},
        {window->MaxIterations, "99999999999999999999",
         "Max Iterations: 99999999999999999999 is too large for a whole number from 1 to 100"},
        {window->MaxIterations, "-99999999999999999999",
         "Max Iterations: -99999999999999999999 is too small for a whole number from 1 to 100"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        window->ConCriterion->setText("0.1");
        window->MaxIterations->setText("10");
        c.field->setText(c.text);
        Gui::TakeMessageBoxRecords();
        Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
        QTest::mouseClick(window->ComputeBtn, Qt::LeftButton);
        const auto boxes = Gui::TakeMessageBoxRecords();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].kind, Gui::mkError);
        EXPECT_EQ(boxes[0].text, c.message);
        EXPECT_EQ(window->focusWidget(), c.field);
        EXPECT_FALSE(window->GetResult().started);
        EXPECT_FALSE(std::filesystem::exists(dir / "net.00.adjust.log"));
        Gui::ClearNextMessageBoxAnswer();
    }
    // With whole numbers it runs.
    window->ConCriterion->setText(" 0.1 ");
    window->MaxIterations->setText("10");
    QTest::mouseClick(window->ComputeBtn, Qt::LeftButton);
    EXPECT_TRUE(window->GetResult().started);
    EXPECT_TRUE(std::filesystem::exists(dir / "net.00.adjust.log"));
}

// Options that no network needs are refused at once, before anything runs, by a message that
// names the field and its range: a criterion no pass reaches with a pass limit of 2^31 - 1 would
// run for a day and fill the disk with its report.
TEST_F(NetAdjustTest, OptionsOutOfTheirRangeAreRefusedAtOnce)
{
    auto window = MakeWindow();
    ImportFile(*window, Sample());
    window->show();
    struct Case {
        const char *convergence;
        const char *maxIterations;
        QLineEdit *refused; // nullptr: accepted
        const char *field;
        const char *range;
    };
    const Case cases[] = {
        {"1e-300", "2147483647", window->ConCriterion, "Convergence", "from 0.000000001 m up"},
        {"0.1", "2147483647", window->MaxIterations, "Max Iterations", "from 1 to 100"},
        {"0.1", "101", window->MaxIterations, "Max Iterations", "from 1 to 100"},
        {"0.1", "0", window->MaxIterations, "Max Iterations", "from 1 to 100"},
        {"0.1", "-1", window->MaxIterations, "Max Iterations", "from 1 to 100"},
        {"0.00000000099", "10", window->ConCriterion, "Convergence", "from 0.000000001 m up"},
        {"0", "10", window->ConCriterion, "Convergence", "from 0.000000001 m up"},
        {"-0.1", "10", window->ConCriterion, "Convergence", "from 0.000000001 m up"},
        {"1e-9", "100", nullptr, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.convergence) + " " + c.maxIterations);
        std::filesystem::remove(dir / "net.00.adjust.log");
        window->ConCriterion->setText(c.convergence);
        window->MaxIterations->setText(c.maxIterations);
        window->ComputeBtn->setFocus();
        Gui::TakeMessageBoxRecords();
        Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
        QTest::mouseClick(window->ComputeBtn, Qt::LeftButton);
        const auto boxes = Gui::TakeMessageBoxRecords();
        Gui::ClearNextMessageBoxAnswer();
        if (c.refused == nullptr) {
            EXPECT_TRUE(window->GetResult().started) << window->GetResult().error;
            EXPECT_TRUE(window->GetResult().solved);
            EXPECT_TRUE(std::filesystem::exists(dir / "net.00.adjust.log"));
            continue;
        }
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].kind, Gui::mkError);
        EXPECT_EQ(boxes[0].text.rfind(std::string(c.field) + ":", 0), 0u) << boxes[0].text;
        EXPECT_NE(boxes[0].text.find(c.range), std::string::npos) << boxes[0].text;
        EXPECT_EQ(window->focusWidget(), c.refused);
        EXPECT_FALSE(window->IsComputing());
        EXPECT_FALSE(window->GetResult().started);
        EXPECT_FALSE(std::filesystem::exists(dir / "net.00.adjust.log"));
    }
}

// Every menu of the window opens with Alt and a letter of its own.
TEST_F(NetAdjustTest, EveryMenuOpensWithAltAndALetterOfItsOwn)
{
    auto window = MakeWindow();
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    std::set<char> letters;
    const QList<QAction *> menus = window->MainMenu->actions();
    ASSERT_EQ(menus.size(), 3);
    for (QAction *menu : menus) {
        SCOPED_TRACE(menu->text().toStdString());
        const char letter = Gui::MenuKeyOf(menu->text().toStdString());
        ASSERT_NE(letter, 0);
        EXPECT_TRUE(letters.insert(letter).second);
        for (QAction *item : menu->menu()->actions())
            EXPECT_NE(Gui::MenuKeyOf(item->text().toStdString()), 0) << item->text().toStdString();

        QTest::keyClick(window.get(), static_cast<Qt::Key>(Qt::Key_A + (letter - 'A')), Qt::AltModifier);
        EXPECT_TRUE(GuiTest::WaitFor([&] { return menu->menu()->isVisible(); }));
        QTest::keyClick(menu->menu(), Qt::Key_Escape);
        QTest::keyClick(window->MainMenu, Qt::Key_Escape);
        EXPECT_TRUE(GuiTest::WaitFor([&] { return !menu->menu()->isVisible(); }));
    }
}

TEST_F(NetAdjustTest, TheDataFileDialogShowsTheChosenFileAndTheFormat)
{
    const std::string data = Sample();
    Gui::TImportDataDialog dialog(nullptr, dir.Path().string(), "");
    EXPECT_EQ(dialog.windowTitle(), "Import Data");
    EXPECT_TRUE(dialog.FileName->text().isEmpty());
    WhenModalOf<QFileDialog>([data](QFileDialog *files) {
        auto *edit = files->findChild<QLineEdit *>("fileNameEdit");
        ASSERT_NE(edit, nullptr);
        edit->setText(QString::fromStdString(data));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    QTest::mouseClick(dialog.Browse, Qt::LeftButton);
    EXPECT_EQ(dialog.GetFileName(), data);
    EXPECT_EQ(dialog.RichEdit->toPlainText().toStdString(), ReadFile(data));

    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
    EXPECT_FALSE(dialog.LoadPreview((dir / "missing.txt").string()));
    EXPECT_EQ(Gui::LastMessageBox().text, "Unable to open file:\n\n" + (dir / "missing.txt").string());
    EXPECT_EQ(dialog.RichEdit->toPlainText().toStdString(), ReadFile(data));

    dialog.FormatBtn->click();
    auto *view = dialog.findChild<TLogView *>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->windowTitle(), "Data file format description");
    EXPECT_TRUE(view->MainLog->toPlainText().startsWith("[NODES]\nID,NAME,UNITCODE,EASTING,NORTHING,height\n\nWhere:"));
    EXPECT_TRUE(view->MainLog->isReadOnly());
}

TEST_F(NetAdjustTest, AReportThatCannotBeCreatedIsReported)
{
    auto window = MakeWindow();
    std::filesystem::create_directories(dir / "job");
    const auto data = dir / "job" / "net.txt";
    std::filesystem::copy_file(TestSupport::DataDir() / "computations/sample.txt", data);
    ImportFile(*window, data.string());
    ASSERT_TRUE(window->ComputeBtn->isEnabled());
    std::filesystem::remove_all(dir / "job"); // no folder for the report

    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
    QTest::mouseClick(window->ComputeBtn, Qt::LeftButton);
    const auto boxes = Gui::TakeMessageBoxRecords();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, Gui::mkError);
    EXPECT_NE(boxes[0].text.find("net"), std::string::npos) << boxes[0].text;
    EXPECT_FALSE(window->ViewLog->isEnabled());
    EXPECT_TRUE(window->ReportFileName().empty());
    EXPECT_FALSE(window->Plot()->HasEllipses());
}

// A station observed at the other end of the doubles (about 1.8e308) from where the file puts it
// has a correction that is no number: the computation says so by its node, as a refused option is
// said, and shows no result: the stations stay where the file puts them, with no ellipses.
TEST_F(NetAdjustTest, CorrectionsThatAreNoFiniteNumbersAreRefused)
{
    auto window = MakeWindow();
    const auto path = dir / "far.txt";
    {
        std::ofstream out(path);
        out << "[NODES]\n1 West 9001 -1.7e308 1000 0\n2 East 9001 1400 1300 0\n"
               "[OBSERVATIONS]\n1 1 EAST 9001 1.7e308 0.01\n1 1 NORTH 9001 1000 0.01\n"
               "2 2 EAST 9001 1400 0.01\n2 2 NORTH 9001 1300 0.01\n";
    }
    ImportFile(*window, path.string());
    ASSERT_TRUE(window->ComputeBtn->isEnabled());
    // No finer criterion than 1e294 is resolved at 1.7e308: a finer one is refused first.
    Gui::TakeMessageBoxRecords();
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
    QTest::mouseClick(window->ComputeBtn, Qt::LeftButton);
    auto boxes = Gui::TakeMessageBoxRecords();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind("Convergence: 0.1 is not from 1E294 m up", 0), 0u) << boxes[0].text;
    EXPECT_FALSE(window->GetResult().started);
    Gui::ClearNextMessageBoxAnswer();

    window->ConCriterion->setText("1e294");
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
    QTest::mouseClick(window->ComputeBtn, Qt::LeftButton);
    boxes = Gui::TakeMessageBoxRecords();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, Gui::mkError);
    EXPECT_EQ(boxes[0].text, "Unable to compute\n\nNode West: the result is not a finite number");
    EXPECT_EQ(window->StatusBar->currentMessage().toStdString(), "No solution");
    EXPECT_FALSE(window->GetResult().solved);
    EXPECT_EQ(window->GetNetwork().nodes[0].easting, -1.7e308);
    EXPECT_EQ(window->GetNetwork().nodes[1].easting, 1400.0);
    EXPECT_FALSE(window->Plot()->HasEllipses());
}

// With the options a new window offers (convergence 0.1, Auto-Reject, 99.9 %) the blunder of
// grid6_blunder.txt is rejected, and the report says in which pass.
TEST_F(NetAdjustTest, TheDefaultOptionsRejectABlunder)
{
    auto window = MakeWindow();
    EXPECT_EQ(window->ConCriterion->text(), "0.1");
    const auto path = dir / "blunder.txt";
    std::filesystem::copy_file(TestSupport::DataDir() / "computations/grid6_blunder.txt", path);
    ImportFile(*window, path.string());
    QTest::mouseClick(window->ComputeBtn, Qt::LeftButton);
    ASSERT_TRUE(window->GetResult().solved) << window->GetResult().error;
    const Domain::NetObservation &blunder = window->GetNetwork().observations[7];
    EXPECT_EQ(blunder.label, "1 P2 to 4 P5 DIST");
    EXPECT_EQ(blunder.state, Domain::osAutoRejected);
    const std::string report = ReadFile(window->ReportFileName());
    EXPECT_NE(report.find("\nOBSERVATIONS AUTO-REJECTED/AUTO-WEIGHTED:\n   7 1 P2 to 4 P5 DIST Auto-rejected in "
                          "iteration 2\n\nNODE SUMMARY:"),
              std::string::npos)
        << report;
}

// The adjustment runs on a thread of its own: while it runs the window goes on handling its
// events, shows in its status bar which pass it is in, and offers nothing that would act on the
// network half computed; a close asked for meanwhile waits for the result.
TEST_F(NetAdjustTest, ComputingShowsItsPassesAndActsOnNothingUntilTheResultIsShown)
{
    auto window = MakeWindow();
    const auto path = dir / "blunder.txt";
    std::filesystem::copy_file(TestSupport::DataDir() / "computations/grid6_blunder.txt", path);
    ImportFile(*window, path.string());
    window->show();

    struct Seen {
        std::string message;
        bool computing, compute, import;
    };
    std::vector<Seen> seen;
    QObject::connect(window->StatusBar, &QStatusBar::messageChanged, window.get(), [&](const QString &text) {
        seen.push_back({text.toStdString(), window->IsComputing(), window->ComputeBtn->isEnabled(),
                        window->ImportfromFile1->isEnabled()});
        if (window->IsComputing()) {
            // A second Compute and a close while the first runs: neither acts now.
            QTest::mouseClick(window->ComputeBtn, Qt::LeftButton);
            window->close();
        }
    });
    QTest::mouseClick(window->ComputeBtn, Qt::LeftButton);

    // Pass 1 moves the nodes, pass 2 converges and rejects the blunder, its repeat moves them
    // back from the blunder's pull and pass 3 converges clean.
    const std::vector<std::string> expected = {
        "Computing", "Computing: iteration 1", "Computing: iteration 2",
        "Computing: iteration 2, 1 automatic action", "Computing: iteration 3, 1 automatic action",
        "Converged after 3 passes, 1 observation auto-rejected"};
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].message, expected[i]);
        const bool last = i + 1 == seen.size();
        EXPECT_EQ(seen[i].computing, !last);
        EXPECT_EQ(seen[i].compute, last);
        EXPECT_EQ(seen[i].import, last);
    }
    // One computation, one report; the window closed once the result was there.
    EXPECT_EQ(window->ReportFileName(), (dir / "blunder.00.adjust.log").string());
    EXPECT_FALSE(std::filesystem::exists(dir / "blunder.01.adjust.log"));
    EXPECT_EQ(window->GetNetwork().observations[7].state, Domain::osAutoRejected);
    EXPECT_TRUE(window->Plot()->HasEllipses());
    EXPECT_FALSE(window->isVisible());
}

// A network of one degree of freedom with a blunder: every tested observation shares the largest
// |w|, so none is rejected; the status bar and the report say why.
TEST_F(NetAdjustTest, ABlunderThatCannotBeLocalisedRejectsNothingAndSaysSo)
{
    auto window = MakeWindow();
    const auto path = dir / "trilateration.txt";
    std::filesystem::copy_file(TestSupport::DataDir() / "computations/trilateration.txt", path);
    ImportFile(*window, path.string());
    ASSERT_EQ(window->GetNetwork().ObservationCount(), 9); // held by the file: nothing added
    ASSERT_TRUE(window->AutoReject->isChecked());
    QTest::mouseClick(window->ComputeBtn, Qt::LeftButton);

    ASSERT_TRUE(window->GetResult().converged);
    EXPECT_TRUE(Gui::TakeMessageBoxRecords().empty());
    EXPECT_EQ(window->StatusBar->currentMessage().toStdString(),
              "Converged after " + std::to_string(window->GetResult().passes) +
                  " passes; a blunder is indicated but cannot be localised: no observation is rejected or reweighted for it");
    for (const Domain::NetObservation &obs : window->GetNetwork().observations)
        EXPECT_EQ(obs.state, Domain::osUsed) << obs.label;
    const std::string report = ReadFile(window->ReportFileName());
    EXPECT_NE(report.find("\nA blunder is indicated but cannot be localised: rejecting an "
                          "observation would leave no redundancy to test the others.\n"
                          "Largest normalized residual:\n"
                          "   4 0 Bucky to 2 Sandy DIST -8.708\n"
                          "   5 1 Shelly to 2 Sandy DIST 8.708\n"
                          "   6 0 Bucky to 3 Melody DIST 8.708\n"
                          "   7 1 Shelly to 3 Melody DIST -8.708\n"
                          "   8 2 Sandy to 3 Melody DIST 8.708\n"
                          "No observation is rejected for it.\n"
                          "\nVARIANCE FACTOR: 75.828\nDEGREES OF FREEDOM: 1\n"),
              std::string::npos)
        << report;
    EXPECT_EQ(report.find("Autorejected"), std::string::npos);
}

// A run that the pass limit ends says so in a warning, in the status bar, in the plot's caption
// and in the report.
TEST_F(NetAdjustTest, ARunThatDidNotConvergeSaysItsResultsAreNotFinal)
{
    auto window = MakeWindow();
    const auto path = dir / "blunder.txt";
    std::filesystem::copy_file(TestSupport::DataDir() / "computations/grid6_blunder.txt", path);
    ImportFile(*window, path.string());
    window->MaxIterations->setText("1");
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
    QTest::mouseClick(window->ComputeBtn, Qt::LeftButton);

    const std::string text = "Not converged after 1 pass: largest correction 0.512 m, criterion "
                             "0.100 m; the results are not final";
    const auto boxes = Gui::TakeMessageBoxRecords();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, Gui::mkWarning);
    EXPECT_EQ(boxes[0].text, text);
    EXPECT_EQ(window->StatusBar->currentMessage().toStdString(), text);
    EXPECT_EQ(window->StatusBar->toolTip().toStdString(), text);
    EXPECT_EQ(window->Plot()->windowTitle(), "Network Adjustment: blunder (not final)");
    // The drawing says it too: on the screen and on a page printed or saved.
    EXPECT_EQ(window->Plot()->Notice(), "Not final: not converged after 1 pass");
    EXPECT_FALSE(window->Plot()->DrawnNotice().isEmpty());
    const std::string report = ReadFile(window->ReportFileName());
    EXPECT_NE(report.find("\n" + text + "\n"), std::string::npos);
    EXPECT_NE(report.find("\nNODE SUMMARY (NOT FINAL):\n"), std::string::npos);
    // Nothing was tested on a solution that is not there.
    EXPECT_EQ(window->GetNetwork().observations[7].state, Domain::osUsed);

    // Run to the end, the same window and plot show a final result and say nothing more.
    window->MaxIterations->setText("10");
    QTest::mouseClick(window->ComputeBtn, Qt::LeftButton);
    ASSERT_TRUE(window->GetResult().converged);
    EXPECT_EQ(window->Plot()->windowTitle(), "Network Adjustment: blunder");
    EXPECT_EQ(window->Plot()->Notice(), "");
    EXPECT_TRUE(window->Plot()->DrawnNotice().isEmpty());
    EXPECT_EQ(window->StatusBar->currentMessage().toStdString(),
              "Converged after 3 passes, 1 observation auto-rejected");
}

// A status message longer than the window is wide goes on over more lines, the window as designed
// and with a larger font (14 pt): every word is shown, none cut at the window's edge.
TEST_F(NetAdjustTest, TheStatusLineShowsALongMessageWhole)
{
    for (const int points : {0, 14}) {
        SCOPED_TRACE(points ? "14 pt" : "the usual font");
        const QFont font = GuiTest::FontOfPoints(points);
        GuiTest::ApplicationFont applied(font);
        auto window = MakeWindow();
        window->show();
        const auto path = dir / ("blunder" + std::to_string(points) + ".txt");
        std::filesystem::copy_file(TestSupport::DataDir() / "computations/grid6_blunder.txt", path);
        ImportFile(*window, path.string());
        window->MaxIterations->setText("1");
        Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
        QTest::mouseClick(window->ComputeBtn, Qt::LeftButton);
        Gui::TakeMessageBoxRecords();

        const QString message = window->StatusBar->currentMessage();
        auto *line = window->StatusBar->findChild<QLabel *>("StatusText");
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->text(), message);
        ASSERT_GT(line->fontMetrics().horizontalAdvance(message), window->width()); // longer than the window
        EXPECT_TRUE(GuiTest::WaitFor([&] {
            return line->isVisible() && line->height() >= line->heightForWidth(line->width()) &&
                   line->geometry().right() < window->StatusBar->width();
        })) << line->height() << " < " << line->heightForWidth(line->width());
        window->close();
    }
}

namespace {

// The plot window's tool bar as the user sees it: every control whole inside the window, each
// text as wide as it is in its font, and each ellipse legend square drawn in its class colour.
void ExpectToolBarInside(Gui::TNetworkPlot *plot)
{
    // A change of width or font is laid out when the events it posted have run: wait until every
    // label of the tool bar has its text's width (a window whose layout never gets there fails
    // below, naming the label).
    GuiTest::WaitFor([plot] {
        for (auto *label : plot->ToolBar->findChildren<QLabel *>())
            if (label->isVisible() && !label->text().isEmpty() &&
                label->contentsRect().width() < label->fontMetrics().horizontalAdvance(label->text()))
                return false;
        return true;
    });
    const QImage shot = plot->grab().toImage();
    const qreal ratio = shot.devicePixelRatio();
    for (QWidget *control : plot->ToolBar->findChildren<QWidget *>()) {
        if (!control->isVisible())
            continue;
        const QRect at(control->mapTo(plot, QPoint(0, 0)), control->size());
        EXPECT_TRUE(plot->rect().contains(at))
            << control->metaObject()->className() << " " << control->objectName().toStdString()
            << " at " << at.left() << ".." << at.right() << " in a window " << plot->width() << " wide";
        if (auto *label = qobject_cast<QLabel *>(control); label && !label->text().isEmpty()) {
            EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(label->text()))
                << label->text().toStdString();
        }
    }
    for (int i = 0; i < 4; ++i) {
        const QPoint centre = plot->Ellipse[i]->mapTo(plot, plot->Ellipse[i]->rect().center());
        EXPECT_EQ(shot.pixelColor((QPointF(centre) * ratio).toPoint()), plot->EllipseColour(i))
            << "legend square " << i;
    }
}

} // namespace

// The plot of an adjusted network opens at its designed width inside the screen with the usual
// font and with larger ones (12 and 14 pt): its tool bar goes on over more rows, so that the
// ellipse legend is whole inside the window; so too when the user makes the window narrower.
TEST_F(NetAdjustTest, TheEllipseLegendStaysInsideThePlotAtAnyFont)
{
    for (const int points : {0, 12, 14}) {
        SCOPED_TRACE(points ? std::to_string(points) + " pt" : "the usual font");
        GuiTest::ApplicationFont applied(GuiTest::FontOfPoints(points));
        auto window = MakeWindow();
        window->show();
        const auto path = dir / ("legend" + std::to_string(points) + ".txt");
        std::filesystem::copy_file(TestSupport::DataDir() / "computations/grid6_blunder.txt", path);
        ImportFile(*window, path.string());
        QTest::mouseClick(window->ComputeBtn, Qt::LeftButton);
        ASSERT_TRUE(window->GetResult().converged);
        Gui::TNetworkPlot *plot = window->Plot();
        ASSERT_TRUE(plot->HasEllipses());
        ASSERT_TRUE(GuiTest::WaitFor([plot] { return plot->isVisible() && plot->ToolBar->isVisible(); }));

        // Placed once it is shown: at its designed width, inside the screen.
        const QRect screen = plot->screen()->availableGeometry();
        EXPECT_TRUE(GuiTest::WaitFor(
            [&] { return plot->width() == 506 && screen.contains(plot->geometry()); }))
            << plot->width() << " wide, " << plot->geometry().left() << ".."
            << plot->geometry().right() << " on a screen to " << screen.right();
        ExpectToolBarInside(plot);

        plot->resize(340, 320);
        ASSERT_TRUE(GuiTest::WaitFor([plot] { return plot->width() == 340; })) << plot->width();
        // The image is drawn for the view that is left under the tool bar's rows, once the
        // layout has settled at the new width.
        const auto drawnForView = [plot] {
            return plot->PlotImage().deviceIndependentSize().toSize() == plot->ImageBase->size() - QSize(4, 4);
        };
        EXPECT_TRUE(GuiTest::WaitFor(drawnForView))
            << plot->PlotImage().width() << " for a view " << plot->ImageBase->width();
        ExpectToolBarInside(plot);
        window->close();
    }
}
