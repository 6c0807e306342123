// The import/conversion dialog and the export dialog on real coordinate files, a real station
// file and the reference database: imports and conversions end to end, every check of a run as
// one table, the stop without a transformation, and exports.
#include <algorithm>
#include <map>
#include <functional>
#include <tuple>

#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTimer>
#include <QTableView>
#include <QStyleOptionViewItem>
#include <QFontMetrics>
#include <QToolButton>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include "Gui/Shell/LogTextCore.h"
#include <QTreeWidget>

#include "Domain/Stations/CoordinateFormats.h"
#include "Gui/Stations/ExportCoordinatesDialog.h"
#include "Gui/Stations/ImportCoordinatesDialog.h"
#include "Gui/Stations/RadioGroup.h"
#include "Gui/Stations/StationDetails.h"
#include "Gui/Stations/StationForm.h"
#include "Gui/Stations/StationWindowHooks.h"
#include "Gui/Database/DBTableForm.h"
#include "Gui/Database/SelectionDialogs.h"
#include "Gui/Database/ColumnControls.h"
#include "Gui/Logic/StationDetailsRules.h"
#include "StationTestSupport.h"
#include "StationWindowFixture.h"
#include "support/Volumes.h"
#include "Utils/Stringutils.h"

namespace {

namespace fs = std::filesystem;
using Gui::TExportCoordinatesDialog;
using Gui::TImportCoordinatesDialog;

struct Observer : Gui::ImportCoordinatesDialogObserver, Gui::ExportCoordinatesDialogObserver {
    void ImportParmsChanged(const StationImportParms &p) override { imports.push_back(p); }
    void ExportParmsChanged(const StationExportParms &p) override { exports.push_back(p); }
    std::vector<StationImportParms> imports;
    std::vector<StationExportParms> exports;
};

class ImportExportTest : public StationWindowTest {
protected:
    void SetUp() override
    {
        StationWindowTest::SetUp();
        if (IsSkipped())
            return;
        Gui::SetStationTableOpener([this](QWidget *, StationFile *f, Domain::EPSG::EPSG_DB *d) {
            tablesOpened.push_back({f, d});
        });
    }
    void TearDown() override
    {
        StationWindowTest::TearDown(); // the dialogs close (and report) while the observer lives
        Gui::SetStationTableOpener(nullptr);
    }

    // A dialog on delimited "nDdz" input from `from` to `to`.
    TImportCoordinatesDialog *Dialog(bool conversion, int from, int to, const std::string &format = "nDdz")
    {
        StationImportParms p;
        p.input_file_type = ifDelimited;
        p.format_string = format;
        p.from_crs_code = from;
        p.to_crs_code = to;
        p.output_geog = p.output_geog_height = p.output_grid_elev = p.output_geocen = false;
        auto *dialog = new TImportCoordinatesDialog(nullptr, &observer, file.get(), db, dir.Path().string(), &p,
                                                    conversion);
        dialog->show();
        return dialog;
    }

    // Stations of these names (in ED50), and an export window shown on them that writes their
    // names only, separated by blanks.
    TExportCoordinatesDialog *NameExportOf(std::initializer_list<const char *> names)
    {
        for (const char *name : names)
            Add(Ed50Station(name, 50.5, 2.25, 100));
        StationExportParms p;
        p.output_geog = p.output_geog_height = p.output_grid = p.output_grid_elev = false;
        p.delimiter = ' ';
        auto *dialog = new TExportCoordinatesDialog(nullptr, &observer, dir.Path().string(), file.get(), db, &p);
        dialog->show();
        return dialog;
    }

    Observer observer;
    std::vector<std::pair<StationFile *, Domain::EPSG::EPSG_DB *>> tablesOpened;
};

// Figures of PROJ 9 (Debian proj-bin):
//   printf "2.25 50.5 100\n3.5 51.0 12\n" | cs2cs +proj=longlat +ellps=intl +no_defs +to +proj=utm
//       +zone=31 +ellps=intl +units=m -f "%.4f"                                  (ED50 / UTM 31N)
//   the same with +datum=WGS84 on both sides                                     (WGS 84 / UTM 31N)
constexpr double Ed50E[] = {446806.9484, 535086.3888}, Ed50N[] = {5594607.6725, 5650059.5219};
constexpr double WgsE[] = {446809.4914, 535084.7072}, WgsN[] = {5594494.0283, 5649943.8597};

TEST_F(ImportExportTest, ImportInED50WithUtm31NStoresGridStationsAndOpensTheTable)
{
    Write(Path("points.csv"), "P1,50.5,2.25,100\r\nP2,51.0,3.5,12\r\n");
    TImportCoordinatesDialog *dialog = Dialog(false, 4230, 23031);
    EXPECT_EQ(dialog->windowTitle(), "Import Stations");
    EXPECT_EQ(dialog->OkBtn->text(), "Import");
    EXPECT_FALSE(dialog->OutputFields->isVisible());
    dialog->AddFiles({Path("points.csv")});
    EXPECT_EQ(dialog->RichEdit->toPlainText().left(16), "P1,50.5,2.25,100");
    QTest::mouseClick(dialog->OkBtn, Qt::LeftButton);

    StationFile disk(Path("stations.stn"), nullptr);
    ASSERT_TRUE(disk.Read());
    ASSERT_EQ(disk.GetCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const KelvarinStation &s = disk.GetStation(i);
        EXPECT_EQ(s.GetName(), "P" + std::to_string(i + 1));
        EXPECT_EQ(s.geog_crs_code, 4230);
        EXPECT_EQ(s.grid_crs_code, 23031);
        EXPECT_NEAR(s.easting, Ed50E[i], 1e-3);
        EXPECT_NEAR(s.northing, Ed50N[i], 1e-3);
    }
    ASSERT_EQ(tablesOpened.size(), 1u);
    EXPECT_EQ(tablesOpened[0].first, file.get());
    ASSERT_EQ(observer.imports.size(), 1u);
    EXPECT_EQ(observer.imports[0].from_crs_code, 4230);
    EXPECT_EQ(observer.imports[0].to_crs_code, 23031);
    EXPECT_TRUE(Gui::TakeMessageBoxRecords().empty());
}

// On CH1903+ / LV95 a height read beside the grid values is each station's height, and an
// elevation its elevation, which gives it no height.
TEST_F(ImportExportTest, AnImportOnAGridKeepsTheHeightsAndElevationsAsRead)
{
    Write(Path("ch.csv"), "CH01,2600000.000,1200000.000,1376.402\r\nCH02,2683000.000,1248000.000,408.120\r\n");
    for (const char *format : {"nENz", "nENv"}) {
        TImportCoordinatesDialog *dialog = Dialog(false, 2056, 0, format);
        dialog->AddFiles({Path("ch.csv")});
        QTest::mouseClick(dialog->OkBtn, Qt::LeftButton);
        dialog->close();
        Flush();
    }
    EXPECT_TRUE(Gui::TakeMessageBoxRecords().empty());

    StationFile disk(Path("stations.stn"), nullptr);
    ASSERT_TRUE(disk.Read());
    ASSERT_EQ(disk.GetCount(), 4);
    const double read[] = {1376.402, 408.120};
    for (int i = 0; i < 2; ++i) {
        const KelvarinStation &z = disk.GetStation(i);
        const KelvarinStation &v = disk.GetStation(2 + i);
        for (const KelvarinStation *s : {&z, &v}) {
            EXPECT_EQ(s->grid_crs_code, 2056);
            EXPECT_EQ(s->geog_crs_code, 4150);
        }
        EXPECT_EQ(z.height, read[i]);
        EXPECT_EQ(z.height_uom_code, 9001);
        EXPECT_EQ(z.elevation_uom_code, 0);
        EXPECT_EQ(v.elevation, read[i]);
        EXPECT_EQ(v.elevation_uom_code, 9001);
        EXPECT_EQ(v.height_uom_code, 0);
    }
}

TEST_F(ImportExportTest, ConversionOfTwoFilesWithRenameWritesBothOutputs)
{
    Write(Path("a.csv"), "P1,50.5,2.25,100\r\n");
    Write(Path("b.csv"), "P2,51.0,3.5,12\r\n");
    TImportCoordinatesDialog *dialog = Dialog(true, 4326, 32631);
    EXPECT_EQ(dialog->windowTitle(), "Coordinate File Conversion");
    EXPECT_EQ(dialog->OkBtn->text(), "Convert");
    EXPECT_FALSE(dialog->ClearToCRSButton->isVisible());
    dialog->AddFiles({Path("a.csv"), Path("b.csv"), Path("c.zip")});
    EXPECT_EQ(dialog->FileList->topLevelItemCount(), 2);
    // The three columns show whole, the date and the size as wide as their texts.
    QHeaderView *header = dialog->FileList->header();
    const auto right = [&] { return header->sectionViewportPosition(2) + header->sectionSize(2); };
    GuiTest::WaitFor([&] { return right() <= dialog->FileList->viewport()->width(); }, 2000);
    EXPECT_LE(right(), dialog->FileList->viewport()->width());
    for (const int column : {1, 2})
        EXPECT_GE(header->sectionSize(column),
                  dialog->FileList->fontMetrics().horizontalAdvance(dialog->FileList->topLevelItem(0)->text(column)))
            << column;
    // "Size" sorts ascending, then descending (b.csv is the smaller file).
    dialog->FileListColumnClick(2);
    EXPECT_EQ(dialog->GetFiles(), (std::vector<std::string>{Path("b.csv"), Path("a.csv")}));
    dialog->FileListColumnClick(2);
    EXPECT_EQ(dialog->GetFiles(), (std::vector<std::string>{Path("a.csv"), Path("b.csv")}));
    EXPECT_EQ(dialog->FileList->topLevelItem(1)->text(2), "16");
    dialog->OutputOptionChoice->Item(0)->click();
    dialog->OutputFolder->setText("_wgs");
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Yes);
    QTest::mouseClick(dialog->OkBtn, Qt::LeftButton);
    // It says what went where, and shows the last file on request.
    EXPECT_EQ(Gui::LastMessageBox().text,
              Path("a.csv") + ": 1 records read: 1 converted into " + Path("a_wgs.csv") +
                  ", 0 refused, 0 skipped; transformation: none\n" + Path("b.csv") +
                  ": 1 records read: 1 converted into " + Path("b_wgs.csv") +
                  ", 0 refused, 0 skipped; transformation: none\n\nView file now?");
    ASSERT_NE(dialog->GetFileView(), nullptr);
    EXPECT_EQ(dialog->GetFileView()->windowTitle().toStdString(), Path("b_wgs.csv"));

    int i = 0;
    for (const char *name : {"a_wgs.csv", "b_wgs.csv"}) {
        const std::vector<std::string> v = SplitText(Read(Path(name)), ',', true);
        ASSERT_EQ(v.size(), 3u) << name << ": " << Read(Path(name));
        EXPECT_EQ(v[0], "P" + std::to_string(i + 1));
        EXPECT_NEAR(TextToFloat(v[1], 0), WgsE[i], 1e-3) << name;
        EXPECT_NEAR(TextToFloat(v[2], 0), WgsN[i], 1e-3) << name;
        ++i;
    }
    EXPECT_TRUE(tablesOpened.empty()); // conversions open no station table
    ASSERT_EQ(observer.imports.size(), 1u);
    EXPECT_EQ(observer.imports[0].file_name_modifier, "_wgs");
    EXPECT_EQ(observer.imports[0].output_folder, "output");
}

// A File Conversion window open while the active database switches computes with the new one:
// here a user copy of UTM zone 31N whose false easting is 1 m more. A chosen CRS that the new
// database lacks is named at the switch.
TEST_F(ImportExportTest, AConversionOpenDuringADatabaseSwitchComputesWithTheNewDatabase)
{
    auto user = UserCopyWithEastingOneMetreMore(32631);
    ASSERT_NE(user, nullptr);

    Write(Path("a.csv"), "P1,50.5,2.25,100\r\n");
    TImportCoordinatesDialog *dialog = Dialog(true, 4326, 32631);
    dialog->AddFiles({Path("a.csv")});
    dialog->OutputOptionChoice->Item(0)->click();
    const auto easting = [&](const std::string &modifier) {
        dialog->OutputFolder->setText(QString::fromStdString(modifier));
        Gui::QueueMessageBoxAnswer(Gui::MsgResult::No); // no view of the file
        QTest::mouseClick(dialog->OkBtn, Qt::LeftButton);
        const std::vector<std::string> v = SplitText(Read(Path("a" + modifier + ".csv")), ',', true);
        return v.size() == 3 ? TextToFloat(v[1], 0) : 0.0;
    };
    EXPECT_NEAR(easting("_ref"), WgsE[0], 1e-3);
    Gui::DBForm::FollowActiveDatabase(user.get());
    EXPECT_EQ(dialog->GetDatabase(), user.get());
    EXPECT_NEAR(easting("_user"), WgsE[0] + 1, 1e-3);
    Gui::DBForm::FollowActiveDatabase(db);
    EXPECT_NEAR(easting("_ref2"), WgsE[0], 1e-3);

    dialog->SetInputCRS(4230); // ED50: the user database has no copy of it
    Gui::TakeMessageBoxRecords();
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
    Gui::DBForm::FollowActiveDatabase(user.get());
    const auto boxes = Gui::TakeMessageBoxRecords();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("the user database"), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("ED50"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(dialog->GetInputCRSCode(), 0);
    EXPECT_EQ(dialog->GetOutputCRSCode(), 32631);
    Gui::DBForm::FollowActiveDatabase(db);
}

// Every check before a run: the box, its text, and whether the options reached the project.
TEST_F(ImportExportTest, TheChecksOfARunStopWithTheirMessages)
{
    Write(Path("a.csv"), "P1,50.5,2.25,100\r\n");
    struct Case {
        bool conversion;
        int from, to, fileType;
        const char *format;
        bool withFile;
        Gui::MessageKind kind;
        const char *text;
        int answer = Gui::MsgResult::Ok;
    };
    const std::string geographic = "Input Coordinate Reference System is Geographic but format string does not specify ";
    const Case cases[] = {
        {false, 4230, 0, ifDelimited, "nDdz", false, Gui::mkWarning, "Please select some files to process."},
        {false, 0, 0, ifDelimited, "nDdz", true, Gui::mkInformation, "Select Input Coordinate Reference System"},
        {true, 4230, 0, ifDelimited, "nDdz", true, Gui::mkInformation, "Select Output Coordinate Reference System"},
        {false, 23031, 0, ifDelimited, "nEz", true, Gui::mkError,
         "Format string contains incomplete Grid coordinate specifiers"},
        {false, 23031, 0, ifP190, "nE", true, Gui::mkError,
         "Format string contains incomplete Grid coordinate specifiers"},
        {false, 4230, 0, ifDelimited, "nDz", true, Gui::mkError,
         "Format string contains incomplete Geographic coordinate specifiers"},
        {false, 4230, 0, ifDelimited, "nDdXY", true, Gui::mkError,
         "Format string contains incomplete Geocentric coordinate specifiers"},
        {false, 4230, 0, ifDelimited, "nENz", true, Gui::mkError, nullptr}, // + latitude text
        {false, 4230, 0, ifSPS, "", true, Gui::mkError,
         "Input Coordinate Reference System is Geographic but SPS format specifies Grid coordinates only"},
        {false, 23031, 0, ifDelimited, "nDdz", true, Gui::mkWarning,
         "Input Coordinate Reference System is Projected but format string does not specify Easting (E)\n\n"
         "Converting from geographical coordinates",
         Gui::MsgResult::Cancel},
        {false, 4230, 0, ifP190, "", true, Gui::mkWarning,
         "P1/90 R Records will not be converted because the Input Coordinate Reference System is "
         "Geographic\nContinue?",
         Gui::MsgResult::No},
    };
    for (const Case &c : cases) {
        observer.imports.clear();
        TImportCoordinatesDialog *dialog = Dialog(c.conversion, c.from, c.to, c.format);
        dialog->InputFileType->SetItemIndex(c.fileType);
        if (c.withFile)
            dialog->AddFiles({Path("a.csv")});
        Gui::QueueMessageBoxAnswer(c.answer);
        QTest::mouseClick(dialog->OkBtn, Qt::LeftButton);
        const auto boxes = Gui::TakeMessageBoxRecords();
        ASSERT_EQ(boxes.size(), 1u) << c.format;
        EXPECT_EQ(boxes[0].kind, c.kind) << c.format;
        EXPECT_EQ(boxes[0].text, c.text ? std::string(c.text) : geographic + "Degrees Latitude (D) or geocentric X coordinate");
        EXPECT_EQ(observer.imports.size(), c.withFile ? 1u : 0u) << c.format; // handed over before the checks
        dialog->close();
        Flush();
    }
    EXPECT_EQ(file->GetCount(), 0);
    EXPECT_TRUE(tablesOpened.empty());
}

TEST_F(ImportExportTest, FormatChoicesFollowTheInputAndTheOutputTextsAreKeptPerOption)
{
    TImportCoordinatesDialog *dialog = Dialog(true, 4326, 32631);
    dialog->InputFileType->Item(ifP190)->click();
    EXPECT_EQ(dialog->OutputFormatChoice->ItemIndex(), 3);
    dialog->InputFileType->Item(ifDelimited)->click();
    EXPECT_EQ(dialog->OutputFormatChoice->ItemIndex(), 1);
    EXPECT_TRUE(dialog->Delimiter->isVisible());

    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
    dialog->OutputFormatChoice->Item(4)->click();
    EXPECT_EQ(Gui::LastMessageBox().text, "Cannot output SPS format from non-SPS input");
    EXPECT_EQ(dialog->OutputFormatChoice->ItemIndex(), 1);

    dialog->OutputOptionChoice->Item(1)->click();
    dialog->OutputFolder->setText("converted");
    dialog->OutputOptionChoice->Item(0)->click();
    EXPECT_EQ(dialog->OutputFolder->text(), ".out");
    dialog->OutputFolder->setText("_b");
    dialog->OutputOptionChoice->Item(1)->click();
    EXPECT_EQ(dialog->OutputFolder->text(), "converted");
    EXPECT_TRUE(dialog->NewFolderBtn->isVisible());
    dialog->OutputOptionChoice->Item(0)->click();
    EXPECT_EQ(dialog->OutputFolder->text(), "_b");
    EXPECT_FALSE(dialog->NewFolderBtn->isVisible());

    // "Lat Lon" shows the number format; with neither chosen, decimal degrees.
    EXPECT_FALSE(dialog->Decimal->isVisible()); // "Lat Lon" is off in these options
    dialog->Decimal->setChecked(false);
    dialog->Dmsh->setChecked(false);
    dialog->OutputGeog->click();
    EXPECT_TRUE(dialog->Decimal->isChecked());
    EXPECT_TRUE(dialog->DegNDP->isVisible());
    dialog->Dmsh->click();
    EXPECT_FALSE(dialog->Decimal->isChecked());
    EXPECT_FALSE(dialog->DegNDP->isVisible());
    dialog->OutputGeog->click();
    EXPECT_FALSE(dialog->Dmsh->isVisible());

    // The progress bar never moves back during a run.
    dialog->ImportProgress(50);
    dialog->ImportProgress(30);
    EXPECT_EQ(dialog->ProgressBar->value(), 50);

    dialog->close();
    ASSERT_FALSE(observer.imports.empty());
    EXPECT_EQ(observer.imports.back().file_name_modifier, "_b");
    EXPECT_EQ(observer.imports.back().output_folder, "output");
}

// Different datums and no operation between them: the message, and the run does not go on to
// label unconverted values with the output CRS.
// Add Files shows the files of the format chosen, so that a comma-delimited file is seen at once;
// the file picked there is the one added.
TEST_F(ImportExportTest, AddFilesShowsTheFilesOfTheChosenFormat)
{
    Write(Path("points.csv"), "P1,50.5,2.25,100\n");
    TImportCoordinatesDialog *dialog = Dialog(false, 4230, 0);
    const struct {
        int type;
        const char *delimiter;
        const char *filter;
    } cases[] = {
        {ifDelimited, ",", "Comma delimited (*.csv *.CSV)"},
        {ifDelimited, "^t", "Space/tab delimited (*.txt *.TXT)"},
        {ifP190, ",", "UKOOA P1/9x (*.p1* *.P1*)"},
        {ifSPS, ",", "SPS source, receiver and relation (*.S* *.s* *.R* *.r* *.X* *.x*)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.filter);
        dialog->InputFileType->SetItemIndex(c.type);
        dialog->Delimiter->setText(c.delimiter);
        QString shown;
        GuiTest::WhenModalOpens([&](QWidget *modal) {
            auto *files = qobject_cast<QFileDialog *>(modal);
            ASSERT_NE(files, nullptr) << modal->metaObject()->className();
            shown = files->selectedNameFilter();
            files->reject();
        });
        QTest::mouseClick(dialog->AddFilesBtn, Qt::LeftButton);
        EXPECT_EQ(shown.toStdString(), c.filter);
    }
    // The SPS filter lets the three files of a delivery be picked together, and no others.
    GuiTest::WhenModalOpens([&](QWidget *modal) {
        auto *files = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(files, nullptr);
        const QString filter = files->selectedNameFilter();
        const QStringList patterns =
            filter.mid(filter.indexOf('(') + 1).chopped(1).split(' ', Qt::SkipEmptyParts);
        for (const char *name : {"day1.s", "DAY1.R", "day1.x", "line5.sps", "line5.rps", "line5.xps"})
            EXPECT_TRUE(QDir::match(patterns, name)) << name;
        for (const char *name : {"day1.txt", "day1.csv", "line5.p190"})
            EXPECT_FALSE(QDir::match(patterns, name)) << name;
        files->reject();
    });
    QTest::mouseClick(dialog->AddFilesBtn, Qt::LeftButton);

    dialog->InputFileType->SetItemIndex(ifDelimited);
    dialog->Delimiter->setText(",");
    GuiTest::WhenModalOpens([&](QWidget *modal) {
        auto *files = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(files, nullptr);
        files->selectFile(QString::fromStdString(Path("points.csv")));
        static_cast<QDialog *>(files)->accept(); // as the Open button does
    });
    QTest::mouseClick(dialog->AddFilesBtn, Qt::LeftButton);
    ASSERT_EQ(dialog->FileList->topLevelItemCount(), 1);
    EXPECT_NE(dialog->FileList->topLevelItem(0)->text(0).toStdString().find("points.csv"), std::string::npos);
}

TEST_F(ImportExportTest, NoTransformationBetweenDatumsStopsTheRun)
{
    Write(Path("a.csv"), "P1,50.5,2.25,100\r\n");
    TImportCoordinatesDialog *dialog = Dialog(true, 4230, 4283);
    dialog->AddFiles({Path("a.csv")});
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
    QTest::mouseClick(dialog->OkBtn, Qt::LeftButton);
    const auto boxes = Gui::TakeMessageBoxRecords();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, Gui::mkError);
    EXPECT_EQ(boxes[0].text, "Unable to find transformation from ED50 (geographic 2D) to GDA94 (geographic 2D)"
                             "\n\nCoordinates will not be converted.");
    EXPECT_FALSE(fs::exists(Path("a.out.csv")));
}

// A conversion whose output would be one of its inputs (its own, or another of the run, which
// would then be read as converted: also by a name that differs only in case) writes nothing.
TEST_F(ImportExportTest, AConversionOntoAnInputShowsAnErrorBox)
{
    struct Case {
        std::vector<const char *> inputs;
        const char *modifier;
        const char *said;
    } cases[] = {
        {{"a.csv"}, "", "would replace its input file:\n\n"},
        {{"a.csv", "a.out.csv"}, ".out", "would replace the input file\n\n"},
        {{"b.csv", "B.OUT.CSV"}, ".out", "would replace the input file\n\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.inputs.back());
        std::vector<std::string> inputs;
        for (const char *name : c.inputs) {
            inputs.push_back(Path(name));
            Write(inputs.back(), "P1,50.5,2.25,100\r\n");
        }
        TImportCoordinatesDialog *dialog = Dialog(true, 4326, 32631);
        dialog->AddFiles(inputs);
        dialog->OutputOptionChoice->Item(0)->click();
        dialog->OutputFolder->setText(c.modifier);
        Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
        QTest::mouseClick(dialog->OkBtn, Qt::LeftButton);
        const auto boxes = Gui::TakeMessageBoxRecords();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].kind, Gui::mkError);
        EXPECT_NE(boxes[0].text.find(c.said + inputs.back()), std::string::npos) << boxes[0].text;
        for (const std::string &input : inputs)
            EXPECT_EQ(Read(input), "P1,50.5,2.25,100\r\n");
        EXPECT_FALSE(fs::exists(Path("a.out.out.csv")));
        dialog->close();
    }
}

// The closing boxes of a conversion and of an export ask before opening the written file: Enter
// answers No, so no file opens unasked; the file is written all the same.
TEST_F(ImportExportTest, EnterInTheClosingBoxOpensNoFile)
{
    Write(Path("a.csv"), "P1,50.5,2.25,100\r\n");
    TImportCoordinatesDialog *conversion = Dialog(true, 4326, 32631);
    conversion->AddFiles({Path("a.csv")});
    conversion->OutputOptionChoice->Item(0)->click();
    conversion->OutputFolder->setText("_wgs");
    QString asked;
    GuiTest::WhenModalOf<QMessageBox>([&asked](QMessageBox *box) {
        asked = box->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
    QTest::mouseClick(conversion->OkBtn, Qt::LeftButton);
    EXPECT_TRUE(asked.endsWith("View file now?")) << asked.toStdString();
    EXPECT_TRUE(fs::exists(Path("a_wgs.csv")));
    EXPECT_EQ(conversion->GetFileView(), nullptr);

    TExportCoordinatesDialog *dialog = NameExportOf({"A"});
    QTest::mouseClick(dialog->IncAllBtn, Qt::LeftButton);
    dialog->FileName->setText(QString::fromStdString(Path("names.txt")));
    asked.clear();
    GuiTest::WhenModalOf<QMessageBox>([&asked](QMessageBox *box) {
        asked = box->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
    QTest::mouseClick(dialog->OkBtn, Qt::LeftButton);
    EXPECT_TRUE(asked.endsWith("View file now?")) << asked.toStdString();
    EXPECT_TRUE(fs::exists(Path("names.txt")));
    EXPECT_EQ(dialog->GetViewer(), nullptr);
}

TEST_F(ImportExportTest, ExportWithCommaToATxtNameWritesTheCsvFile)
{
    Add(Ed50Station("A", 50.5, 2.25, 100));
    Add(Ed50Station("B", 51.0, 3.5, 12));
    StationExportParms p;
    p.output_geog = p.output_geog_height = p.output_grid = p.output_grid_elev = false;
    p.output_epoch = true;
    auto *dialog = new TExportCoordinatesDialog(nullptr, &observer, dir.Path().string(), file.get(), db, &p);
    dialog->show();
    EXPECT_EQ(dialog->FileType->ItemIndex(), 2);
    EXPECT_FALSE(dialog->ExcludeBtn->isEnabled());
    QTest::mouseClick(dialog->IncAllBtn, Qt::LeftButton);
    EXPECT_EQ(dialog->SelectedFrame->GetCount(), 2);
    EXPECT_FALSE(dialog->IncludeBtn->isEnabled());
    dialog->FileName->setText(QString::fromStdString(Path("out.txt")));
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Yes);
    QTest::mouseClick(dialog->OkBtn, Qt::LeftButton);
    // The stations have no epoch: empty fields, and the closing box says so.
    EXPECT_EQ(Read(Path("out.csv")), "A,\r\nB,\r\n");
    EXPECT_EQ(Gui::LastMessageBox().text, "2 of 2 stations have no epoch: those fields are empty.\n\nView file now?");
    EXPECT_FALSE(fs::exists(Path("out.txt")));
    EXPECT_EQ(dialog->FileName->text().toStdString(), Path("out.txt"));
    ASSERT_NE(dialog->GetViewer(), nullptr);
    EXPECT_EQ(dialog->GetViewer()->windowTitle().toStdString(), Path("out.csv"));
    ASSERT_EQ(observer.exports.size(), 1u);
    EXPECT_EQ(observer.exports[0].delimiter, ',');
}

// A station on a CRS the database lacks (one of the other database) shows that CRS by its code
// in the export lists: its grid CRS when it has one, else its geographic CRS.
TEST_F(ImportExportTest, TheExportListsShowACRSTheDatabaseLacksByItsCode)
{
    KelvarinStation onGrid = Ed50Station("G", 50.5, 2.25, 100), geographic = onGrid;
    onGrid.geog_crs_code = 40000;
    onGrid.grid_crs_code = 40001;
    geographic.SetName("H");
    geographic.geog_crs_code = 40000;
    geographic.grid_crs_code = 0;
    Add(onGrid);
    Add(geographic);
    TExportCoordinatesDialog *dialog = NameExportOf({"A"});
    ASSERT_EQ(dialog->AvailableFrame->GetCount(), 3);
    std::map<std::string, std::string> crsOf;
    for (int row = 0; row < 3; ++row)
        crsOf[dialog->AvailableFrame->StationListData(row, 1)] = dialog->AvailableFrame->StationListData(row, 2);
    EXPECT_EQ(crsOf["G"], "CRS 40001 (not in the active database)");
    EXPECT_EQ(crsOf["H"], "CRS 40000 (not in the active database)");
    EXPECT_NE(crsOf["A"].find("ED50"), std::string::npos) << crsOf["A"];
}

// The choice is kept by station code: stations added or deleted meanwhile do not shift it.
TEST_F(ImportExportTest, TheExportSelectionFollowsTheStationsThroughDeletions)
{
    TExportCoordinatesDialog *dialog = NameExportOf({"A", "B", "C"});
    dialog->AvailableFrame->StationList->selectRow(2);
    QTest::mouseClick(dialog->IncludeBtn, Qt::LeftButton);
    ASSERT_TRUE(file->DeleteStation(0));
    KelvarinStation d = Ed50Station("D", 50.5, 2.25, 100);
    Add(d);
    EXPECT_EQ(dialog->SelectedFrame->GetAllIndices(), (std::vector<int>{1}));
    EXPECT_EQ(dialog->AvailableFrame->GetCount(), 2);
    dialog->FileName->setText(QString::fromStdString(Path("sel.txt")));
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::No);
    QTest::mouseClick(dialog->OkBtn, Qt::LeftButton);
    EXPECT_EQ(Read(Path("sel.txt")), "C\r\n");

    // Nothing chosen: the writer's message, the file untouched, the options still handed over.
    QTest::mouseClick(dialog->ExAllBtn, Qt::LeftButton);
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
    QTest::mouseClick(dialog->OkBtn, Qt::LeftButton);
    EXPECT_EQ(Gui::LastMessageBox().text, "No stations to export.");
    EXPECT_EQ(Read(Path("sel.txt")), "C\r\n");
    EXPECT_EQ(observer.exports.size(), 2u);
    dialog->close();
    EXPECT_EQ(observer.exports.size(), 3u);
}

// The rows picked in the export lists are held by station: another copy of the program deletes a
// station before them and renames one, and a sort moves them, yet ">" takes exactly the stations
// picked. A picked station that another copy deletes leaves no row picked, and "<" then moves none.
TEST_F(ImportExportTest, RowsPickedInTheExportListsFollowTheirStations)
{
    TExportCoordinatesDialog *dialog = NameExportOf({"A", "B", "C", "D"});
    QTableView *available = dialog->AvailableFrame->StationList;
    available->selectRow(2);
    available->selectionModel()->select(available->model()->index(3, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const auto pickedNames = [this](const Gui::TStationListFrame *frame) {
        std::vector<std::string> names;
        for (const int position : frame->GetSelectedIndices())
            names.push_back(file->GetStation(position).GetName());
        return names;
    };

    StationFile other(Path("stations.stn"), nullptr);
    ASSERT_TRUE(other.Read());
    ASSERT_TRUE(other.DeleteStation(0));
    other.EditStation(2).SetName("D2");
    ASSERT_TRUE(other.WriteAndNotify(2));
    ASSERT_TRUE(file->Refresh());
    EXPECT_EQ(pickedNames(dialog->AvailableFrame), (std::vector<std::string>{"C", "D2"}));
    // Sorted by name, descending: D2, C, B.
    dialog->AvailableFrame->StationListColumnClick(1);
    dialog->AvailableFrame->StationListColumnClick(1);
    ASSERT_EQ(dialog->AvailableFrame->StationListData(0, 1), "D2");
    EXPECT_EQ(pickedNames(dialog->AvailableFrame), (std::vector<std::string>{"D2", "C"}));

    QTest::mouseClick(dialog->IncludeBtn, Qt::LeftButton);
    EXPECT_EQ(dialog->AvailableFrame->GetCount(), 1);
    dialog->FileName->setText(QString::fromStdString(Path("picked.txt")));
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::No);
    QTest::mouseClick(dialog->OkBtn, Qt::LeftButton);
    EXPECT_EQ(Read(Path("picked.txt")), "C\r\nD2\r\n");

    dialog->SelectedFrame->StationList->selectRow(0);
    ASSERT_EQ(pickedNames(dialog->SelectedFrame), (std::vector<std::string>{"C"}));
    ASSERT_TRUE(other.Read());
    ASSERT_TRUE(other.DeleteStation(1));
    ASSERT_TRUE(file->Refresh());
    EXPECT_TRUE(dialog->SelectedFrame->GetSelectedIndices().empty());
    QTest::mouseClick(dialog->ExcludeBtn, Qt::LeftButton);
    EXPECT_EQ(dialog->SelectedFrame->GetCount(), 1);
    EXPECT_EQ(dialog->SelectedFrame->StationListData(0, 1), "D2");
    dialog->close();
}

// S001 to S009 (codes 34000 to 34008), each at a place of its own; S007 and S009 chosen for export
// and picked in "Stations to Export", S003 and S008 picked in "Stations Available". Another copy
// of the program deletes S003 and S009, renames S007, moves S008 and imports S002 and S010, which
// take the codes 34002 and 34008 of the deleted ones. Neither is chosen for export nor picked in
// their place; the renamed and the moved stations stay chosen and picked.
TEST_F(ImportExportTest, StationsGivenTheCodesOfPickedOnesElsewhereAreNeitherChosenNorPicked)
{
    // Grid coordinates of their own as well: a place is the same on either.
    const auto placed = [this](const std::string &name, double latDeg, double northing) {
        KelvarinStation s = Ed50Station(name, latDeg, 2.25, 100);
        s.easting = 400000;
        s.northing = northing;
        return s;
    };
    for (int i = 1; i <= 9; ++i) {
        KelvarinStation s = placed("S00" + std::to_string(i), 50.0 + 0.1 * i, 5500000 + 10000 * i);
        Add(s);
    }
    StationExportParms p;
    p.output_geog = p.output_geog_height = p.output_grid = p.output_grid_elev = false;
    p.delimiter = ' ';
    auto *dialog = new TExportCoordinatesDialog(nullptr, &observer, dir.Path().string(), file.get(), db, &p);
    dialog->show();
    const auto pick = [](Gui::TStationListFrame *frame, std::initializer_list<int> rows) {
        frame->StationList->clearSelection();
        for (const int row : rows)
            frame->StationList->selectionModel()->select(frame->StationList->model()->index(row, 0),
                                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    };
    const auto names = [this](const std::vector<int> &positions) {
        std::vector<std::string> found;
        for (const int position : positions)
            found.push_back(file->GetStation(position).GetName());
        std::sort(found.begin(), found.end());
        return found;
    };
    pick(dialog->AvailableFrame, {6, 8});
    QTest::mouseClick(dialog->IncludeBtn, Qt::LeftButton);
    pick(dialog->SelectedFrame, {0, 1});
    pick(dialog->AvailableFrame, {2, 6}); // S003 and S008
    ASSERT_EQ(names(dialog->SelectedFrame->GetSelectedIndices()), (std::vector<std::string>{"S007", "S009"}));
    ASSERT_EQ(names(dialog->AvailableFrame->GetSelectedIndices()), (std::vector<std::string>{"S003", "S008"}));

    StationFile other(Path("stations.stn"), nullptr);
    ASSERT_TRUE(other.Read());
    ASSERT_TRUE(other.DeleteStation(8));
    ASSERT_TRUE(other.DeleteStation(2));
    other.EditStation(5).SetName("S007b");
    other.EditStation(6).latitude = 0.8;
    other.EditStation(6).northing = 5000000;
    ASSERT_TRUE(other.WriteAndNotify(5));
    KelvarinStation s002 = placed("S002", 48.0, 5300000), s010 = placed("S010", 47.0, 5200000);
    ASSERT_EQ(other.GetStation(other.AddStation(s002)).code, 34002);
    ASSERT_EQ(other.GetStation(other.AddStation(s010)).code, 34008);
    ASSERT_TRUE(file->Refresh());

    EXPECT_EQ(names(dialog->SelectedFrame->GetAllIndices()), (std::vector<std::string>{"S007b"}));
    EXPECT_EQ(names(dialog->SelectedFrame->GetSelectedIndices()), (std::vector<std::string>{"S007b"}));
    EXPECT_EQ(names(dialog->AvailableFrame->GetSelectedIndices()), (std::vector<std::string>{"S008"}));
    // ">" takes the moved S008 alone; the export writes it and the renamed S007.
    QTest::mouseClick(dialog->IncludeBtn, Qt::LeftButton);
    EXPECT_EQ(names(dialog->SelectedFrame->GetAllIndices()), (std::vector<std::string>{"S007b", "S008"}));
    dialog->FileName->setText(QString::fromStdString(Path("chosen.txt")));
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::No);
    QTest::mouseClick(dialog->OkBtn, Qt::LeftButton);
    EXPECT_EQ(Read(Path("chosen.txt")), "S007b\r\nS008\r\n");
    dialog->close();
}

// A start record that does not read, or that is no record (0 is not taken for the first), is
// refused by a run, as typed ("1,5" is not record 15), and not remembered when the window closes.
TEST_F(ImportExportTest, AStartRecordThatDoesNotReadIsNeitherRunNorRemembered)
{
    Write(Path("points.csv"), "P1,50.5,2.25,100\n");
    TImportCoordinatesDialog *dialog = Dialog(false, 4230, 0);
    dialog->AddFiles({Path("points.csv")});
    const std::pair<const char *, const char *> cases[] = {
        {"2x", "Start record: \"2x\" is not a whole number from 1 up"},
        {"1,5", "Start record: \"1,5\" is not a whole number from 1 up"},
        {"8,5", "Start record: \"8,5\" is not a whole number from 1 up"},
        {"-5", "Start record: -5 is not from 1 up"},
        {"0", "Start record: 0 is not from 1 up"}, // last: what the window remembers
    };
    for (const auto &[typed, refusal] : cases) {
        dialog->StartRecord->clear();
        dialog->StartRecord->setFocus();
        QTest::keyClicks(dialog->StartRecord, typed);
        EXPECT_EQ(dialog->StartRecord->text().toStdString(), typed);
        Gui::TakeMessageBoxRecords();
        Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
        QTest::mouseClick(dialog->OkBtn, Qt::LeftButton);
        const auto boxes = Gui::TakeMessageBoxRecords();
        ASSERT_EQ(boxes.size(), 1u) << typed;
        EXPECT_EQ(boxes[0].text, refusal);
        EXPECT_EQ(file->GetCount(), 0);
    }
    dialog->close();
    Flush();
    ASSERT_FALSE(observer.imports.empty());
    EXPECT_EQ(observer.imports.back().start_record, 1);
}

// The station table opens on what an import stored: an import declined at its question, or one
// that stored nothing, opens none.
TEST_F(ImportExportTest, AnImportThatStoresNothingOpensNoStationTable)
{
    std::string many;
    for (int i = 0; i < 1000; ++i)
        many += "P" + std::to_string(i) + ",50.5,2.25,100\n";
    Write(Path("many.csv"), many);
    Write(Path("none.csv"), "P1,north,2.25,100\n");
    for (const char *name : {"many.csv", "none.csv"}) {
        SCOPED_TRACE(name);
        TImportCoordinatesDialog *dialog = Dialog(false, 4230, 0);
        dialog->AddFiles({Path(name)});
        Gui::QueueMessageBoxAnswer(Gui::MsgResult::No); // 1,000 stations: do not go on
        QTest::mouseClick(dialog->OkBtn, Qt::LeftButton);
        Gui::ClearNextMessageBoxAnswer();
        EXPECT_EQ(file->GetCount(), 0);
        EXPECT_TRUE(tablesOpened.empty());
        dialog->close();
        CloseAll();
    }
}

// The question an import of 1,000 stations asks is gone, the events the window system sent meanwhile
// (what the box uncovered) served and the dialog it covered painted again, before the first station
// is read: the run answers no events until it ends. The bar then goes on
// past the reading: it says when the stations are written to the station file and when the
// station table is filled.
TEST_F(ImportExportTest, TheImportsQuestionIsGoneBeforeTheRunAndTheBarGoesOnPastTheReading)
{
    std::string many;
    for (int i = 0; i < 1000; ++i)
        many += "P" + std::to_string(i) + ",50.5,2.25,100\n";
    Write(Path("many.csv"), many);
    TImportCoordinatesDialog *dialog = Dialog(false, 4230, 0);
    dialog->AddFiles({Path("many.csv")});

    struct PaintCounter : QObject {
        int paints = 0;
        bool served = false; // the event posted when the box was answered
        bool eventFilter(QObject *, QEvent *event) override
        {
            paints += event->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
        bool event(QEvent *event) override
        {
            served = served || event->type() == QEvent::User;
            return QObject::event(event);
        }
    } counter;
    dialog->installEventFilter(&counter);
    const auto boxShown = [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox *>(w) && w->isVisible())
                return true;
        return false;
    };
    struct Seen {
        int value;
        std::string format;
        bool boxShown;
        int paints;
        bool served;
    };
    std::vector<Seen> seen;
    // The real box, answered Yes once it is up.
    int paintsWhenAnswered = -1;
    std::size_t seenWhenAnswered = 0;
    std::string question;
    QTimer answerer;
    answerer.setInterval(10);
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || paintsWhenAnswered >= 0)
            return;
        question = box->text().toStdString();
        paintsWhenAnswered = counter.paints;
        seenWhenAnswered = seen.size();
        box->button(QMessageBox::Yes)->click();
        // As the window system tells a window what a closed box uncovered: in an event, which
        // reaches it only when events are served.
        QCoreApplication::postEvent(&counter, new QEvent(QEvent::User));
    });
    answerer.start();
    QObject::connect(dialog->ProgressBar, &QProgressBar::valueChanged, [&](int value) {
        seen.push_back({value, dialog->ProgressBar->format().toStdString(), boxShown(), counter.paints, counter.served});
    });
    QTest::mouseClick(dialog->OkBtn, Qt::LeftButton);
    answerer.stop();

    EXPECT_EQ(question, "1000 stations will be imported\n\nContinue?");
    EXPECT_EQ(file->GetCount(), 1000);
    // The first step of the bar after the answer.
    ASSERT_GT(seen.size(), seenWhenAnswered);
    EXPECT_FALSE(seen[seenWhenAnswered].boxShown);
    EXPECT_GT(seen[seenWhenAnswered].paints, paintsWhenAnswered) << "the dialog was painted before the run went on";
    EXPECT_TRUE(seen[seenWhenAnswered].served) << "the window system's events wait until the run ends";
    std::vector<std::string> stages;
    for (const Seen &s : seen)
        if (stages.empty() || stages.back() != s.format)
            stages.push_back(s.format);
    EXPECT_EQ(stages, (std::vector<std::string>{"%p%", "Writing " + file->GetFileName() + "  %p%",
                                                "Filling the station table  %p%"}));
    EXPECT_EQ(tablesOpened.size(), 1u);
    EXPECT_FALSE(dialog->ProgressBar->isVisible());
}

// With the hooks the main window installs: an import opens the station table at its last row, and
// the table's Form button opens the details of the row's station.
TEST_F(ImportExportTest, AnImportOpensTheStationTableWhoseFormOpensTheStation)
{
    Gui::InstallStationWindowHooks();
    Write(Path("points.csv"), "P1,50.5,2.25,100\r\nP2,51.0,3.5,12\r\nP3,51.5,3.0,1\r\n");
    TImportCoordinatesDialog *dialog = Dialog(false, 4230, 23031);
    dialog->AddFiles({Path("points.csv")});
    QTest::mouseClick(dialog->OkBtn, Qt::LeftButton);
    Gui::TDBTable *table = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *t = qobject_cast<Gui::TDBTable *>(w); t && t->isVisible())
            table = t;
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->CurrentType(), 27);
    EXPECT_EQ(table->RecordCount(), 3);
    EXPECT_EQ(table->CurrentRow(), 3);

    QTest::mouseClick(table->FormBtn, Qt::LeftButton);
    Gui::TStationDetails *details = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<Gui::TStationDetails *>(w); d && d->isVisible())
            details = d;
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->Name->text(), "P3");
    EXPECT_EQ(details->GetStationIndex(), 2);
}

// A new project's station table, open on its empty file while stations are imported into it:
// each column the user has not resized widens to show its heading and its longest value whole, as
// the table shown afresh does; the column the user dragged wider keeps the user's width.
TEST_F(ImportExportTest, TheOpenStationTableShowsTheValuesOfStationsImportedIntoIt)
{
    Gui::InstallStationWindowHooks();
    Gui::TDBTable *table = Gui::OpenStationTable(nullptr, file.get(), db);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(table));
    ASSERT_EQ(table->RecordCount(), 0);
    QHeaderView *header = table->Grid->horizontalHeader();
    const int nameColumn = 1; // STATION_NAME
    ASSERT_EQ(table->Table().Cell(0, nameColumn + 1), "STATION_NAME");

    // The user drags the right edge of the name column 60 pixels to the right.
    const int edge = header->sectionViewportPosition(nameColumn) + header->sectionSize(nameColumn) - 1;
    const int y = header->height() / 2;
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, {edge, y});
    QTest::mouseMove(header->viewport(), {edge + 30, y});
    QTest::mouseMove(header->viewport(), {edge + 60, y});
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, {edge + 60, y});
    const int userWidth = header->sectionSize(nameColumn);
    ASSERT_GT(userWidth, header->sectionSizeHint(nameColumn) + 40) << "the drag did not resize the column";

    std::string points;
    for (int i = 0; i < 200; ++i)
        points += "Pillar " + std::to_string(i + 1) + "," + std::to_string(44.6104735 + i * 1e-4) + "," +
                  std::to_string(2.0154839 + i * 1e-4) + ",100.25\r\n";
    Write(Path("points.csv"), points);
    TImportCoordinatesDialog *dialog = Dialog(false, 4230, 23031);
    dialog->AddFiles({Path("points.csv")});
    QTest::mouseClick(dialog->OkBtn, Qt::LeftButton);
    ASSERT_EQ(table->RecordCount(), 200);
    ASSERT_TRUE(table->isVisible());

    // A cell's text is drawn inside a margin of the style on either side.
    QStyleOptionViewItem option;
    option.initFrom(table->Grid);
    const int margins = 2 * (table->Grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, &option, table->Grid) + 1);
    const QFontMetrics metrics(table->Grid->font());
    for (int c = 0; c < header->count(); ++c) {
        const std::string heading = table->Table().Cell(0, c + 1);
        if (c == nameColumn) {
            EXPECT_EQ(header->sectionSize(c), userWidth) << heading << ": the user's width";
            continue;
        }
        std::string longest;
        for (int r = 1; r < table->Table().RowCount(); ++r)
            if (metrics.horizontalAdvance(QString::fromStdString(table->Table().Cell(r, c + 1))) >
                metrics.horizontalAdvance(QString::fromStdString(longest)))
                longest = table->Table().Cell(r, c + 1);
        EXPECT_GE(header->sectionSize(c), metrics.horizontalAdvance(QString::fromStdString(longest)) + margins)
            << heading << " shows \"" << longest << "\" in " << header->sectionSize(c) << " px";
        EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c)) << heading << " cuts its heading";
    }
    // Shown again (a change of the whole file), the table keeps the user's width.
    file->NotifyObservers(StationFile::AllStations);
    EXPECT_EQ(header->sectionSize(nameColumn), userWidth);
}

// Records the engine could not read are collected and shown in a log viewer after the run.
TEST_F(ImportExportTest, TheRunsMessagesAreShownInALogViewer)
{
    Write(Path("points.csv"), "P1,50.5,2.25,100\r\nP2,51.0\r\n");
    TImportCoordinatesDialog *dialog = Dialog(false, 4230, 0);
    dialog->AddFiles({Path("points.csv")});
    QTest::mouseClick(dialog->OkBtn, Qt::LeftButton);
    EXPECT_EQ(file->GetCount(), 1);
    ASSERT_NE(dialog->GetLogView(), nullptr);
    EXPECT_TRUE(dialog->GetLogView()->isVisible());
    EXPECT_FALSE(dialog->GetLogView()->MainLog->toPlainText().isEmpty());
    // Its caption says whose messages they are.
    EXPECT_EQ(dialog->GetLogView()->windowTitle(), "Import Stations messages: points.csv");
    EXPECT_FALSE(dialog->ProgressBar->isVisible());
    ASSERT_EQ(tablesOpened.size(), 1u);
}

TEST_F(ImportExportTest, AnImportWithoutAStationFileIsRefused)
{
    Write(Path("a.csv"), "P1,50.5,2.25,100\r\n");
    StationImportParms p;
    p.format_string = "nDdz";
    p.from_crs_code = 4230;
    auto *dialog = new TImportCoordinatesDialog(nullptr, &observer, nullptr, db, dir.Path().string(), &p, false);
    dialog->show();
    dialog->AddFiles({Path("a.csv")});
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
    QTest::mouseClick(dialog->OkBtn, Qt::LeftButton);
    EXPECT_EQ(Gui::LastMessageBox().kind, Gui::mkError);
    EXPECT_EQ(Gui::LastMessageBox().text, "No station file is open: the stations cannot be imported.");
    EXPECT_TRUE(tablesOpened.empty());
}

// Import and File Conversion share their options (the project keeps one set): the import window
// says which CRS its stations will be stored in, also when the new CRS came from a conversion.
TEST_F(ImportExportTest, TheImportSaysWhichCRSItsStationsWillBeStoredIn)
{
    TImportCoordinatesDialog *conversion = Dialog(true, 4230, 32631);
    EXPECT_FALSE(conversion->StoredCRS->isVisible());
    conversion->close();
    Flush();
    ASSERT_EQ(observer.imports.size(), 1u);

    auto *dialog = new TImportCoordinatesDialog(nullptr, &observer, file.get(), db, dir.Path().string(),
                                                &observer.imports.back(), false);
    dialog->show();
    EXPECT_TRUE(dialog->StoredCRS->isVisible());
    EXPECT_EQ(dialog->StoredCRS->text().toStdString(),
              "Stations will be converted and stored in: " + dialog->ToCRS->text().toStdString());
    EXPECT_NE(dialog->StoredCRS->text().indexOf("WGS 84 / UTM zone 31N"), -1);
    QTest::mouseClick(dialog->ClearToCRSButton, Qt::LeftButton);
    EXPECT_EQ(dialog->StoredCRS->text().toStdString(),
              "Stations will be stored in: " + dialog->FromCRS->text().toStdString() + " (as in the file)");
    dialog->SetOutputCRS(4230); // the file's own CRS converts nothing
    EXPECT_EQ(dialog->StoredCRS->text().toStdString(),
              "Stations will be stored in: " + dialog->FromCRS->text().toStdString() + " (as in the file)");

    // And the stations go where it said.
    Write(Path("points.csv"), "P1,50.5,2.25,100\r\n");
    dialog->AddFiles({Path("points.csv")});
    QTest::mouseClick(dialog->OkBtn, Qt::LeftButton);
    StationFile disk(Path("stations.stn"), nullptr);
    ASSERT_TRUE(disk.Read());
    ASSERT_EQ(disk.GetCount(), 1);
    EXPECT_EQ(disk.GetStation(0).geog_crs_code, 4230);
    EXPECT_EQ(disk.GetStation(0).grid_crs_code, 0);
}

// A conversion with good and bad records and a comment: the bad ones are not written, the log names
// them, and the closing box accounts for every record read, as the run's summary does. It used to
// count only those written and refused, so the comment went missing.
TEST_F(ImportExportTest, AConversionReportsTheRecordsItRefused)
{
    Write(Path("q.csv"),
          "Q1,50.5,2.25,100\r\nQ2,2.1x,48.1,10\r\nQ3,abc,48.05,20.5\r\nQ4,51.0,3.5,12\r\n/ end of the survey\r\n");
    TImportCoordinatesDialog *dialog = Dialog(true, 4326, 32631);
    dialog->AddFiles({Path("q.csv")});
    // A start record that is not a number stops the run before any file is written.
    dialog->StartRecord->setText("1x");
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
    QTest::mouseClick(dialog->OkBtn, Qt::LeftButton);
    EXPECT_EQ(Gui::LastMessageBox().text, "Start record: \"1x\" is not a whole number from 1 up");
    EXPECT_FALSE(fs::exists(Path("q.out.csv")));
    dialog->StartRecord->setText("1");
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::No);
    QTest::mouseClick(dialog->OkBtn, Qt::LeftButton);
    const std::string summary =
        Path("q.csv") + ": 5 records read: 2 converted into " + Path("q.out.csv") +
        ", 2 refused, 1 skipped; transformation: none";
    EXPECT_EQ(Gui::LastMessageBox().text, summary + "\n\nView file now?");
    EXPECT_EQ(dialog->GetFileView(), nullptr);
    const std::string out = Read(Path("q.out.csv"));
    EXPECT_EQ(out.substr(0, 3), "Q1,");
    EXPECT_NE(out.find("\r\nQ4,"), std::string::npos);
    EXPECT_EQ(out.find("Q2"), std::string::npos);
    EXPECT_EQ(out.find("Q3"), std::string::npos);
    ASSERT_NE(dialog->GetLogView(), nullptr);
    const QString log = dialog->GetLogView()->MainLog->toPlainText();
    EXPECT_NE(log.indexOf(QString::fromStdString(Path("q.csv") + ", record 2: Latitude degrees: \"2.1x\" is not a number")),
              -1)
        << log.toStdString();
    EXPECT_NE(log.indexOf(", record 3: Latitude degrees: \"abc\""), -1) << log.toStdString();
    EXPECT_NE(log.indexOf(QString::fromStdString(summary)), -1) << log.toStdString();
}

// The transformation chooser of a conversion as a user meets it: the rows it lists and whether
// one was selected when it opened; `choose` picks rows by code and presses OK (0: Cancel).
struct ChooserVisit {
    std::vector<int> codes;
    std::vector<std::string> names;
    int selectedAtOpen = -2;
    bool openAfterRefusal = false; // still open after OK on a row whose question was answered No
};
void AnswerTheChooser(ChooserVisit *visit, std::vector<int> choose)
{
    GuiTest::WhenModalOf<Gui::TTransformationListDialog>([visit, choose](Gui::TTransformationListDialog *list) {
        visit->selectedAtOpen = list->TransList->ItemIndex();
        for (int row = 0; row < list->TransList->RowCount(); ++row) {
            visit->codes.push_back(list->TransList->RowText(row, 0).toInt());
            visit->names.push_back(list->TransList->RowText(row, 1).toStdString());
        }
        for (std::size_t i = 0; i < choose.size(); ++i) {
            if (choose[i] == 0) {
                QTest::mouseClick(list->CancelButton, Qt::LeftButton);
                return;
            }
            const auto at = std::find(visit->codes.begin(), visit->codes.end(), choose[i]);
            ASSERT_NE(at, visit->codes.end()) << choose[i];
            list->TransList->SetItemIndex(static_cast<int>(at - visit->codes.begin()));
            QTest::mouseClick(list->OKButton, Qt::LeftButton);
            if (i + 1 < choose.size())
                visit->openAfterRefusal = list->isVisible();
        }
    });
}

// WGS 84 to ETRS89 / UTM 32N: the chooser lists 1149 and then the deprecated 1571, named so, with
// nothing chosen for the user. Choosing 1571 asks first (No leaves the list open); the run's log
// and its closing box name the operation used. Cancel says that none was chosen, not that none
// was found, and converts nothing. Where the dataset names what replaces a deprecated operation
// the question names it (AGD84 to GDA94 (3), superseded by (4)); a single deprecated operation is
// not taken without the list either (Samboja to WGS 84).
TEST_F(ImportExportTest, TheChooserListsDeprecatedOperationsLastAndAsksBeforeOne)
{
    Write(Path("p.csv"), "P1,52.5,7.25\r\n");
    TImportCoordinatesDialog *dialog = Dialog(true, 4326, 25832, "nDd");
    dialog->AddFiles({Path("p.csv")});
    dialog->OutputOptionChoice->Item(0)->click();
    const auto convert = [&](const std::string &modifier, std::vector<int> choose, std::vector<int> answers,
                             ChooserVisit &visit) {
        dialog->OutputFolder->setText(QString::fromStdString(modifier));
        AnswerTheChooser(&visit, std::move(choose));
        Gui::TakeMessageBoxRecords();
        for (const int answer : answers)
            Gui::QueueMessageBoxAnswer(answer);
        QTest::mouseClick(dialog->OkBtn, Qt::LeftButton);
        Gui::ClearNextMessageBoxAnswer();
        return Gui::TakeMessageBoxRecords();
    };
    const std::string question1571 = "1571 Amersfoort to ETRS89 (1) is deprecated.\n\nThe dataset names no operation "
                                     "in its place.\n\nA deprecated operation may give wrong results. Use it all the "
                                     "same?";
    const std::string summary = Path("p.csv") + ": 1 records read: 1 converted into ";

    ChooserVisit first;
    auto boxes = convert("_a", {1571, 1149}, {Gui::MsgResult::No, Gui::MsgResult::No}, first);
    EXPECT_EQ(first.codes, (std::vector<int>{1149, 1571}));
    EXPECT_EQ(first.names, (std::vector<std::string>{"ETRS89 to WGS 84 (1)", "Amersfoort to ETRS89 (1) (deprecated)"}));
    EXPECT_EQ(first.selectedAtOpen, -1);
    EXPECT_TRUE(first.openAfterRefusal);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].kind, Gui::mkWarning);
    EXPECT_EQ(boxes[0].text, question1571);
    // Enter answers No: taking a deprecated operation is never the default.
    EXPECT_EQ(boxes[0].buttons, Gui::MsgButtons::YesNo | Gui::MsgButtons::DefaultSecond);
    const std::string through1149 = "; transformation: 1149 ETRS89 to WGS 84 (1), applied in reverse";
    EXPECT_EQ(boxes[1].text, summary + Path("p_a.csv") + ", 0 refused, 0 skipped" + through1149 + "\n\nView file now?");
    ASSERT_NE(dialog->GetLogView(), nullptr);
    EXPECT_NE(dialog->GetLogView()->MainLog->toPlainText().indexOf(QString::fromStdString(through1149)), -1);

    ChooserVisit second;
    boxes = convert("_b", {1571}, {Gui::MsgResult::Yes, Gui::MsgResult::No}, second);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, question1571);
    EXPECT_EQ(boxes[1].text, summary + Path("p_b.csv") + ", 0 refused, 0 skipped; transformation: 1571 Amersfoort "
                                                         "to ETRS89 (1), deprecated, applied in reverse\n\nView file now?");

    ChooserVisit cancelled;
    boxes = convert("_c", {0}, {Gui::MsgResult::Ok}, cancelled);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, Gui::mkInformation);
    EXPECT_EQ(boxes[0].text, "No transformation from WGS 84 (geographic 2D) to ETRS89 (geographic 2D) was chosen "
                             "(2 were offered)\n\nCoordinates will not be converted.");
    EXPECT_FALSE(fs::exists(Path("p_c.csv")));

    // The replacement the dataset names, and a single deprecated operation.
    dialog->SetInputCRS(4203);
    dialog->SetOutputCRS(4283);
    ChooserVisit agd;
    boxes = convert("_d", {1559, 0}, {Gui::MsgResult::No, Gui::MsgResult::Ok}, agd);
    EXPECT_EQ(agd.codes, (std::vector<int>{1279, 1280, 1593, 1804, 1559}));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "1559 AGD84 to GDA94 (3) is deprecated.\n\nThe dataset names as superseding it:\n    "
                             "1593 AGD84 to GDA94 (4)\n\nA deprecated operation may give wrong results. Use it all "
                             "the same?");
    dialog->SetInputCRS(4125);
    dialog->SetOutputCRS(4326);
    ChooserVisit single;
    boxes = convert("_e", {0}, {Gui::MsgResult::Ok}, single);
    EXPECT_EQ(single.codes, std::vector<int>{1282});
    EXPECT_EQ(single.selectedAtOpen, -1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "No transformation from Samboja (geographic 2D) to WGS 84 (geographic 2D) was chosen "
                             "(1 was offered)\n\nCoordinates will not be converted.");
}

// Ten files, two of whose outputs exist and are kept: the closing box has a line for each file,
// the two named as skipped with their outputs, which are left as they were.
TEST_F(ImportExportTest, ATenFileRunNamesTheFilesItSkipped)
{
    std::vector<std::string> inputs;
    for (int i = 0; i < 10; ++i) {
        inputs.push_back(Path("f" + std::to_string(i) + ".csv"));
        Write(inputs.back(), "P" + std::to_string(i) + ",52.5,7.25\r\n");
    }
    Write(Path("f3.out.csv"), "kept 3");
    Write(Path("f7.out.csv"), "kept 7");
    TImportCoordinatesDialog *dialog = Dialog(true, 4326, 32632, "nDd");
    dialog->AddFiles(inputs);
    dialog->OutputOptionChoice->Item(0)->click();
    dialog->OutputFolder->setText(".out");
    for (int answer : {Gui::MsgResult::No, Gui::MsgResult::No, Gui::MsgResult::No})
        Gui::QueueMessageBoxAnswer(answer);
    QTest::mouseClick(dialog->OkBtn, Qt::LeftButton);
    const auto boxes = Gui::TakeMessageBoxRecords();
    ASSERT_EQ(boxes.size(), 3u);
    // Each question names the existing files it would replace; Enter keeps them.
    EXPECT_EQ(boxes[0].text, "These files exist and would be replaced:\n\n" + Path("f3.out.csv") + "\n" +
                                 Path("f7.out.csv") + "\n\nReplace all existing files?");
    EXPECT_EQ(boxes[1].text,
              "These files exist and would be replaced:\n\n" + Path("f7.out.csv") + "\n\nReplace all existing files?");
    EXPECT_EQ(boxes[0].buttons, Gui::MsgButtons::YesNoCancel | Gui::MsgButtons::DefaultSecond);
    const std::vector<std::string> lines = SplitText(boxes[2].text, '\n', false);
    ASSERT_GE(lines.size(), 10u) << boxes[2].text;
    for (int i = 0; i < 10; ++i) {
        const std::string output = Path("f" + std::to_string(i) + ".out.csv");
        if (i == 3 || i == 7)
            EXPECT_EQ(lines[i], inputs[i] + ": skipped: " + output + " exists and was not replaced");
        else
            EXPECT_EQ(lines[i], inputs[i] + ": 1 records read: 1 converted into " + output +
                                    ", 0 refused, 0 skipped; transformation: none");
    }
    EXPECT_EQ(Read(Path("f3.out.csv")), "kept 3");
    EXPECT_EQ(Read(Path("f7.out.csv")), "kept 7");
}

// Two inputs with one output into one "New folder": two crews' "points.csv", and names that
// differ only in case (one file on a FAT stick, ASCII or accented). The first input's converted
// file is written and kept; the second input is refused by name; the closing box says so, and the
// folder holds that one file with the first input's point. An output that existed before the
// run is named in the question, whose default is No.
TEST_F(ImportExportTest, TwoInputsWithOneOutputNeverReplaceWhatTheRunWrote)
{
    struct Case {
        const char *first, *second;
        bool existedBefore;
    };
    const Case cases[] = {
        {"Site 12/Control.csv", "work/CONTROL.CSV", false},
        {"Site 12/Control.csv", "work/CONTROL.CSV", true},
        {"crew a/points.csv", "crew b/points.csv", false},
        {"Größe/Büro.csv", "work/BÜRO.CSV", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.first) + " + " + c.second + (c.existedBefore ? ", existing" : ""));
        fs::remove_all(Path("Out Put"));
        for (const char *name : {c.first, c.second})
            fs::create_directories(fs::path(Path(name)).parent_path());
        Write(Path(c.first), "P1,50.5,2.25,100\r\n");
        Write(Path(c.second), "P2,51.0,3.5,12\r\n");
        const std::string out = Path("Out Put/" + fs::path(c.first).filename().string());
        const std::string secondOut = Path("Out Put/" + fs::path(c.second).filename().string());
        if (c.existedBefore) {
            fs::create_directories(Path("Out Put"));
            Write(out, "old\r\n");
        }
        TImportCoordinatesDialog *dialog = Dialog(true, 4326, 32631, "nDdz");
        dialog->AddFiles({Path(c.first), Path(c.second)});
        dialog->OutputOptionChoice->Item(1)->click();
        dialog->OutputFolder->setText(QString::fromStdString(Path("Out Put")));
        if (c.existedBefore)
            Gui::QueueMessageBoxAnswer(Gui::MsgResult::Yes);
        Gui::QueueMessageBoxAnswer(Gui::MsgResult::No);
        QTest::mouseClick(dialog->OkBtn, Qt::LeftButton);
        const auto boxes = Gui::TakeMessageBoxRecords();
        ASSERT_EQ(boxes.size(), c.existedBefore ? 2u : 1u);
        if (c.existedBefore) {
            EXPECT_EQ(boxes[0].kind, Gui::mkWarning);
            EXPECT_EQ(boxes[0].text, "These files exist and would be replaced:\n\n" + out +
                                         "\n\nReplace all existing files?");
            EXPECT_EQ(boxes[0].buttons, Gui::MsgButtons::YesNoCancel | Gui::MsgButtons::DefaultSecond);
        }
        EXPECT_EQ(boxes.back().text,
                  Path(c.first) + ": 1 records read: 1 converted into " + out +
                      ", 0 refused, 0 skipped; transformation: none\n" + Path(c.second) +
                      ": not converted: its converted file " + secondOut + " holds the points of " + Path(c.first) +
                      ", converted in this run, and was kept; convert this file into another folder or with "
                      "another file name modifier\n\nView file now?");
        std::vector<std::string> onDisk;
        for (const auto &entry : fs::directory_iterator(Path("Out Put")))
            onDisk.push_back(entry.path().string());
        ASSERT_EQ(onDisk, std::vector<std::string>{out});
        EXPECT_EQ(Read(out).substr(0, 3), "P1,") << Read(out);
        dialog->close();
    }
}

// A conversion that cannot write beside its input (a read-only stick) says so once, in an error
// box that gives the reason; no second box repeats it.
TEST_F(ImportExportTest, AnOutputThatCannotBeOpenedIsOneErrorWithItsReason)
{
    TestSupport::SmallVolume stick(1 << 20);
    if (!stick.IsMounted())
        GTEST_SKIP() << stick.Why();
    const std::string input = (stick.Path() / "a.csv").string();
    Write(input, "P1,50.5,2.25,100\r\n");
    if (!stick.Remount(1 << 20, true))
        GTEST_SKIP() << "the volume cannot be made read-only";
    TImportCoordinatesDialog *dialog = Dialog(true, 4326, 32631);
    dialog->AddFiles({input});
    dialog->OutputOptionChoice->Item(0)->click();
    dialog->OutputFolder->setText(".out");
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
    QTest::mouseClick(dialog->OkBtn, Qt::LeftButton);
    const auto boxes = Gui::TakeMessageBoxRecords();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, Gui::mkError);
    const std::string output = (stick.Path() / "a.out.csv").string();
    EXPECT_EQ(boxes[0].text.rfind("Unable to open output file:\n\n" + output + "\n\n", 0), 0u) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("Read-only file system"), std::string::npos) << boxes[0].text;
    EXPECT_FALSE(fs::exists(output));
}

// With NAD83 / California zone 3 (ftUS) as the output CRS the output fields name US survey feet
// for the easting, northing and elevation, which is what is written; a geographic output CRS has
// no easting and northing, and its elevation is written in metres.
TEST_F(ImportExportTest, TheOutputFieldsNameTheUnitsOfTheOutputCRS)
{
    // The file's elevation ("v"): a height is no elevation.
    TImportCoordinatesDialog *dialog = Dialog(true, 4269, 2227, "nDdv");
    const auto labels = [&] {
        return std::vector<std::string>{dialog->OutputHeight->text().toStdString(),
                                        dialog->OutputGrid->text().toStdString(),
                                        dialog->OutputElev->text().toStdString(),
                                        dialog->OutputXYZ->text().toStdString()};
    };
    EXPECT_EQ(labels(), (std::vector<std::string>{"Height (m)", "Easting Northing (ftUS)", "Elevation (ftUS)",
                                                  "X Y Z (m)"}));
    dialog->SetOutputCRS(4326);
    EXPECT_EQ(labels(), (std::vector<std::string>{"Height (m)", "Easting Northing (no grid)", "Elevation (m)",
                                                  "X Y Z (m)"}));
    dialog->SetOutputCRS(32631);
    EXPECT_EQ(labels(), (std::vector<std::string>{"Height (m)", "Easting Northing (m)", "Elevation (m)",
                                                  "X Y Z (m)"}));

    dialog->SetOutputCRS(2227);
    Write(Path("sf.csv"), "SF1,37.75,-122.25,71.5\r\n");
    dialog->AddFiles({Path("sf.csv")});
    dialog->OutputGeog->setChecked(false);
    dialog->OutputHeight->setChecked(false);
    dialog->OutputXYZ->setChecked(false);
    dialog->OutputGrid->setChecked(true);
    dialog->OutputElev->setChecked(true);
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::No);
    QTest::mouseClick(dialog->OkBtn, Qt::LeftButton);
    const std::vector<std::string> f = SplitText(Read(Path("sf.out.csv")), ',', true);
    ASSERT_EQ(f.size(), 4u) << Read(Path("sf.out.csv"));
    EXPECT_EQ(f[3], "234.580"); // 71.5 m in US survey feet
}

// Showing or hiding a row never moves the controls the user is about to click: the number format
// of "Lat Lon", the delimiter row, the output fields behind "Use input format", Browse, the
// progress bar and the unit labels of another output CRS each keep the others where they were.
TEST_F(ImportExportTest, ShowingOrHidingARowMovesNoOtherControl)
{
    TImportCoordinatesDialog *d = Dialog(true, 4326, 32631);
    const std::vector<QWidget *> controls = {
        d->FileList,     d->AddFilesBtn,  d->FromCRS,    d->ToCRS,       d->SelectToCRSBtn, d->OutputFolder,
        d->RichEdit,     d->Format,       d->StartRecord, d->InputFileType, d->OutputFormatChoice, d->OutputName,
        d->OutputGeog,   d->Decimal,      d->Dmsh,       d->DegNDP,      d->OutputHeight,   d->OutputGrid,
        d->OutputElev,   d->OutputXYZ,    d->OutputEpoch, d->OutputMask, d->FormatBtn,      d->OkBtn,
        d->CancelBtn};
    const auto places = [&] {
        for (int i = 0; i < 4; ++i) // nested layouts settle in turns
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        std::vector<QRect> rects{d->rect()};
        for (QWidget *w : controls)
            rects.push_back(QRect(w->mapTo(d, QPoint(0, 0)), w->size()));
        return rects;
    };
    const std::vector<std::pair<const char *, std::function<void()>>> steps = {
        {"Lat Lon on", [&] { d->OutputGeog->click(); }},
        {"Decimal deg", [&] { d->Decimal->click(); }},
        {"Dmsh", [&] { d->Dmsh->click(); }},
        {"Decimal deg again", [&] { d->Decimal->click(); }},
        {"Lat Lon off", [&] { d->OutputGeog->click(); }},
        {"Fixed width input", [&] { d->InputFileType->Item(ifFixedWidth)->click(); }},
        {"Use input format", [&] { d->OutputMask->click(); }},
        {"Output fields again", [&] { d->OutputMask->click(); }},
        {"Delimited input", [&] { d->InputFileType->Item(ifDelimited)->click(); }},
        {"New folder", [&] { d->OutputOptionChoice->Item(1)->click(); }},
        {"Rename", [&] { d->OutputOptionChoice->Item(0)->click(); }},
        {"Output CRS in feet", [&] { d->SetOutputCRS(2227); }},
        {"Geographic output CRS", [&] { d->SetOutputCRS(4326); }},
        {"Progress shown", [&] { d->ProgressBar->show(); }},
        {"Progress hidden", [&] { d->ProgressBar->hide(); }},
    };
    std::vector<QRect> before = places();
    for (const auto &[name, step] : steps) {
        SCOPED_TRACE(name);
        step();
        const std::vector<QRect> after = places();
        EXPECT_EQ(after[0], before[0]) << "the window";
        for (std::size_t i = 0; i < controls.size(); ++i)
            EXPECT_EQ(after[i + 1], before[i + 1]) << controls[i]->objectName().toStdString();
        before = after;
    }
    EXPECT_TRUE(d->DegNDP->isHidden()); // the steps did show and hide what they should
    EXPECT_FALSE(d->NewFolderBtn->isVisible());
}

// An import through the Import window: the byte-order mark is not part of the first name, and a
// name the station file cannot hold is said in the log with what is stored, and counted.
TEST_F(ImportExportTest, AnImportSaysWhichNamesTheStationFileCouldNotHold)
{
    const std::string greek = "\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1";
    Write(Path("bom.csv"), "\xEF\xBB\xBF" "B001,52.5,7.25,10\r\n" + greek + ",37.97,23.72,70\r\n");
    TImportCoordinatesDialog *dialog = Dialog(false, 4326, 0);
    dialog->AddFiles({Path("bom.csv")});
    EXPECT_TRUE(dialog->RichEdit->toPlainText().startsWith("B001,")); // shown as the run reads it
    QTest::mouseClick(dialog->OkBtn, Qt::LeftButton);
    StationFile disk(Path("stations.stn"), nullptr);
    ASSERT_TRUE(disk.Read());
    ASSERT_EQ(disk.GetCount(), 2);
    EXPECT_EQ(disk.GetStation(0).GetName(), "B001");
    EXPECT_EQ(disk.GetStation(1).GetName(), "?????");
    ASSERT_NE(dialog->GetLogView(), nullptr);
    const std::string log = dialog->GetLogView()->MainLog->toPlainText().toStdString();
    EXPECT_NE(log.find(Path("bom.csv") + ", record 2: name \"" + greek + "\" is stored as \"?????\""),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("2 stations imported (1 with a changed name), 0 refused, 0 skipped"), std::string::npos)
        << log;
}

} // namespace

namespace {

std::vector<Gui::TStationDetails *> DetailsWindows()
{
    std::vector<Gui::TStationDetails *> windows;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<Gui::TStationDetails *>(w); d && d->isVisible())
            windows.push_back(d);
    return windows;
}

Gui::TStationDetails *DetailsOf(int code)
{
    for (Gui::TStationDetails *d : DetailsWindows())
        if (d->GetStationCode() == code)
            return d;
    return nullptr;
}

} // namespace

// Stations imported into a grid in US survey feet (NAD83 / California zone 3) show their
// converted lengths in the foot's format and are closed untouched without a question; an edited
// one asks, naming the station and the file, and a save keeps the values nobody edited to the bit.
TEST_F(ImportExportTest, AStationImportedIntoFeetIsOnlyCalledEditedWhenItIs)
{
    // Each with a height and an elevation (in metres), as the format says.
    Write(Path("points.csv"), "CA001,34.05,-118.25,71.5,71.5\r\nCA002,34.06,-118.26,10,10\r\n"
                              "CA003,34.07,-118.27,82.231,82.231\r\n");
    TImportCoordinatesDialog *dialog = Dialog(false, 4269, 2227, "nDdzv");
    dialog->AddFiles({Path("points.csv")});
    QTest::mouseClick(dialog->OkBtn, Qt::LeftButton);
    ASSERT_EQ(file->GetCount(), 3);
    const KelvarinStation imported = file->GetStation(2);
    ASSERT_EQ(imported.grid_crs_code, 2227);
    ASSERT_EQ(imported.elevation_uom_code, 9003); // US survey foot
    EXPECT_NEAR(imported.elevation, 82.231 / 0.3048006096012192, 1e-9); // 269.786205833333
    Gui::TakeMessageBoxRecords();

    // Untouched, by Close and by the title bar: no question.
    for (bool byButton : {true, false}) {
        SCOPED_TRACE(byButton ? "Close" : "title bar");
        ASSERT_TRUE(Gui::ShowStationForm(nullptr, 2, 2, 100, 200, db, file.get()));
        Gui::TStationDetails *w = DetailsOf(imported.code);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Elevation->text(), "269.786"); // the foot's format, as the other lengths
        EXPECT_TRUE(w->IsUnchanged());
        if (byButton)
            QTest::mouseClick(w->CloseBtn, Qt::LeftButton);
        else
            w->close();
        Flush();
        EXPECT_TRUE(Gui::TakeMessageBoxRecords().empty());
        EXPECT_EQ(DetailsOf(imported.code), nullptr);
    }

    // Three stations edited: each question says which station of which file it is about.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(Gui::ShowStationForm(nullptr, 0, i, 100, 200, db, file.get()));
        Gui::TStationDetails *w = DetailsOf(file->GetStation(i).code);
        ASSERT_NE(w, nullptr);
        w->Remarks->setPlainText("checked");
    }
    for (int i = 0; i < 3; ++i) {
        const KelvarinStation &s = file->GetStation(i);
        Gui::QueueMessageBoxAnswer(Gui::MsgResult::Cancel);
        EXPECT_FALSE(DetailsOf(s.code)->close());
        const auto boxes = Gui::TakeMessageBoxRecords();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Record not saved\n\nStation " + std::to_string(s.code) + " " + s.GetName() +
                                     "\nin " + Path("stations.stn") + "\n\n Save now?");
    }

    // Saved with only the remarks edited: every number stays as it was stored.
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Yes);
    EXPECT_TRUE(DetailsOf(imported.code)->close());
    StationFile disk(Path("stations.stn"), nullptr);
    ASSERT_TRUE(disk.Read());
    const KelvarinStation &saved = disk.GetStation(2);
    EXPECT_EQ(saved.GetRemarks(), "checked");
    for (auto [name, before, after] :
         {std::tuple{"latitude", imported.latitude, saved.latitude},
          std::tuple{"longitude", imported.longitude, saved.longitude},
          std::tuple{"height", imported.height, saved.height}, std::tuple{"X", imported.X, saved.X},
          std::tuple{"easting", imported.easting, saved.easting},
          std::tuple{"northing", imported.northing, saved.northing},
          std::tuple{"elevation", imported.elevation, saved.elevation},
          std::tuple{"convergence", imported.convergence, saved.convergence},
          std::tuple{"scale factor", imported.scale_factor, saved.scale_factor}})
        EXPECT_EQ(before, after) << name;
}

// Stations imported with easting, northing and elevation (ETRS89 / UTM zone 32N) show the
// convergence and scale factor of their own point, as a computation from their grid coordinates
// in the details window gives them again; none shows a zero nobody computed.
TEST_F(ImportExportTest, GridStationsImportedShowTheirOwnConvergenceAndScaleFactor)
{
    Write(Path("u32.csv"), "U32-01,312345.0,5612345.0,101.2\r\nU32-03,712345.678,5712345.678,55.0\r\n");
    TImportCoordinatesDialog *dialog = Dialog(false, 25832, 0, "nENv");
    dialog->AddFiles({Path("u32.csv")});
    QTest::mouseClick(dialog->OkBtn, Qt::LeftButton);
    ASSERT_EQ(file->GetCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const KelvarinStation imported = file->GetStation(i);
        SCOPED_TRACE(imported.GetName());
        ASSERT_TRUE(Gui::ShowStationForm(nullptr, 2, i, 100, 200, db, file.get()));
        Gui::TStationDetails *w = DetailsOf(imported.code);
        ASSERT_NE(w, nullptr);
        const QString convergence = w->Convergence->text(), scale = w->ScaleFactor->text();
        EXPECT_EQ(convergence.toStdString(), Gui::ConvergenceText(imported.convergence));
        EXPECT_EQ(scale.toStdString(), Gui::ScaleText(imported.scale_factor));
        EXPECT_NE(convergence.toStdString(), Gui::ConvergenceText(0.0));
        EXPECT_NE(scale.toStdString(), Gui::ScaleText(0.0));
        EXPECT_NE(convergence, Gui::NotComputedText);
        // Computing again from the grid coordinates gives what the import stored.
        ASSERT_TRUE(w->GridComputeButton->isEnabled());
        QTest::mouseClick(w->GridComputeButton, Qt::LeftButton);
        EXPECT_EQ(w->Convergence->text(), convergence);
        EXPECT_EQ(w->ScaleFactor->text(), scale);
        EXPECT_EQ(w->Convergence->palette().color(QPalette::Base), w->E->palette().color(QPalette::Base));
        delete w;
    }
}

// A file that is no text (a picture picked by mistake) is not taken at Add Files: one message
// names it, it is not listed and nothing of it is shown. Text in Windows-1252 is taken.
TEST_F(ImportExportTest, AddFilesRefusesAFileThatIsNoText)
{
    // The signature and a whole IHDR chunk of a 16x16 picture, its CRC included.
    const char header[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x06\0\0\0\x1f\xf3\xff\x61";
    const std::string png(header, sizeof header - 1);
    ASSERT_EQ(png.size(), 33u);
    Write(Path("map.png"), png);
    Write(Path("cafe.csv"), "Caf\xE9,50.5,2.25,100\r\n"); // Windows-1252
    TImportCoordinatesDialog *dialog = Dialog(false, 4230, 0);

    GuiTest::WhenModalOpens([&](QWidget *modal) {
        auto *files = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(files, nullptr);
        files->selectNameFilter("All files (*)");
        files->selectFile(QString::fromStdString(Path("map.png")));
        static_cast<QDialog *>(files)->accept();
    });
    auto boxes = BoxesOf([&] { QTest::mouseClick(dialog->AddFilesBtn, Qt::LeftButton); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "This file is not a text file of coordinates and is not added:\n\n" +
                                 Path("map.png") + "\n    a NUL byte at byte 9");
    EXPECT_EQ(dialog->FileList->topLevelItemCount(), 0);
    EXPECT_TRUE(dialog->RichEdit->toPlainText().isEmpty());

    boxes = BoxesOf([&] { dialog->AddFiles({Path("map.png"), Path("cafe.csv")}); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(Path("map.png")), std::string::npos);
    ASSERT_EQ(dialog->FileList->topLevelItemCount(), 1);
    EXPECT_EQ(dialog->FileList->topLevelItem(0)->text(0).toStdString(), Path("cafe.csv"));
    EXPECT_TRUE(dialog->RichEdit->toPlainText().startsWith(QString::fromUtf8("Caf\xC3\xA9,"))); // as a run reads it
}

// The "..." buttons beside the CRS fields open the CRS's details, and are disabled while their
// field is empty (there is nothing they could open).
TEST_F(ImportExportTest, CRSDetailButtonsAreDisabledBesideAnEmptyCRS)
{
    TImportCoordinatesDialog *d = Dialog(true, 0, 0);
    EXPECT_TRUE(d->FromCRS->text().isEmpty());
    EXPECT_FALSE(d->FromCRSBtn->isEnabled());
    EXPECT_FALSE(d->ToCRSBtn->isEnabled());
    d->SetInputCRS(4230);
    d->SetOutputCRS(4326);
    EXPECT_TRUE(d->FromCRSBtn->isEnabled());
    EXPECT_TRUE(d->ToCRSBtn->isEnabled());
    QTest::mouseClick(d->ClearToCRSButton, Qt::LeftButton);
    EXPECT_TRUE(d->ToCRS->text().isEmpty());
    EXPECT_FALSE(d->ToCRSBtn->isEnabled());
}

// The decimals of decimal degrees are read whole and in their range before a conversion or an
// export writes anything: no default stands in for what was typed.
TEST_F(ImportExportTest, DegreeDecimalsThatDoNotReadStopTheRun)
{
    Write(Path("a.csv"), "P1,50.5,2.25,100\r\n");
    Add(Ed50Station("A", 50.5, 2.25, 100));
    TImportCoordinatesDialog *conversion = Dialog(true, 4326, 4326);
    conversion->AddFiles({Path("a.csv")});
    StationExportParms p;
    auto *exporter = new TExportCoordinatesDialog(nullptr, &observer, dir.Path().string(), file.get(), db, &p);
    exporter->show();
    QTest::mouseClick(exporter->IncAllBtn, Qt::LeftButton);
    exporter->FileName->setText(QString::fromStdString(Path("out.csv")));
    struct Window {
        QWidget *dialog;
        QLineEdit *decimals;
        QPushButton *ok;
        std::string written;
    };
    for (const Window &w : {Window{conversion, conversion->DegNDP, conversion->OkBtn, Path("a.out.csv")},
                            Window{exporter, exporter->DegNDP, exporter->OkBtn, Path("out.csv")}}) {
        w.dialog->findChild<QCheckBox *>("OutputGeog")->setChecked(true);
        w.dialog->findChild<QRadioButton *>("Decimal")->click();
        // Typed as a user types them: what the field does not take is kept and refused as typed
        // ("1,5" is not read as 15, nor "8,5" as 85).
        const std::pair<const char *, const char *> refused[] = {
            {"", "Deg NDP: a whole number from 0 to 17 is required"},
            {"x", "Deg NDP: \"x\" is not a whole number from 0 to 17"},
            {"1,5", "Deg NDP: \"1,5\" is not a whole number from 0 to 17"},
            {"8,5", "Deg NDP: \"8,5\" is not a whole number from 0 to 17"},
            {"1.5", "Deg NDP: \"1.5\" is not a whole number from 0 to 17"},
            {"18", "Deg NDP: 18 is not from 0 to 17"},
            {"99999999999999999999", "Deg NDP: 99999999999999999999 is too large for a whole number from 0 to 17"},
        };
        for (const auto &[text, message] : refused) {
            SCOPED_TRACE(std::string(w.dialog->metaObject()->className()) + " \"" + text + "\"");
            w.decimals->clear();
            w.decimals->setFocus();
            QTest::keyClicks(w.decimals, text);
            QTest::keyClick(w.decimals, Qt::Key_Tab); // editing finished
            EXPECT_EQ(w.decimals->text().toStdString(), text);
            Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
            QTest::mouseClick(w.ok, Qt::LeftButton);
            const auto boxes = Gui::TakeMessageBoxRecords();
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, message);
            EXPECT_FALSE(fs::exists(w.written));
            fs::remove(w.written); // so that a run that went on asks nothing next time
        }
        w.decimals->setText("3");
        Gui::QueueMessageBoxAnswer(Gui::MsgResult::No);
        QTest::mouseClick(w.ok, Qt::LeftButton);
        Gui::TakeMessageBoxRecords();
        EXPECT_NE(Read(w.written).find("50.500,"), std::string::npos) << Read(w.written);
    }
}

// A day's card files converted from ED50 / UTM 31N to WGS 84 / UTM 31N through 1311, as a user
// runs it: the converted P1/90 and SPS files keep their headers and say below them which CRS their
// coordinates are in and by which operation; a comma-separated file and a P1/90 file given as
// SPS, and an SPS file given as P1/90, are not converted, nothing is written for them, and the
// closing box and the log name each with the reason.
TEST_F(ImportExportTest, ConvertedCardFilesNameTheirCRSAndFilesOfAnotherFormatAreRefused)
{
    const std::string p190Header = StationTest::Card({{1, "H1400GEODETIC DATUM AS SURVEYED"}, {33, "ED50"}});
    const std::string mainCard = StationTest::Card({{1, "SLINE1"}, {20, "  1001"}, {26, "5554"}, {30, "00.00N"}, {36, "00250"},
                                         {41, "00.00E"}, {47, " 490620.2"}, {56, "6195096.7"}, {65, "  12.5"}});
    const std::string spsHeader = StationTest::Card({{1, "H00 SPS format version num."}, {33, "SPS V2.1"}});
    const std::string sRecord =
        StationTest::Card({{1, "S"}, {2, "LINE0001"}, {47, " 490620.2"}, {56, " 6195096.7"}, {66, "  12.5"}});
    Write(Path("line01.p190"), p190Header + "\r\n" + mainCard + "\r\n");
    Write(Path("line01.s01"), spsHeader + "\r\n" + sRecord + "\r\n");
    Write(Path("points.csv"), "CH01,490620.2,6195096.7,12.5\r\nCH02,490630.2,6195106.7,13.5\r\n");

    TImportCoordinatesDialog *dialog = Dialog(true, 23031, 32631);
    dialog->OutputOptionChoice->Item(0)->click();
    dialog->OutputFolder->setText(".out");
    const std::string crsLine = "EPSG:32631 WGS 84 / UTM zone 31N by EPSG:1311 ED50 to WGS 84 (18) forward";
    const std::string none = ", and nothing of it was written";
    // The line of the closing box of each file: empty for the file that is converted.
    using Files = std::vector<std::pair<std::string, std::string>>;
    struct Run {
        int type;
        Files files;
        const char *tag;
        const std::string &header;
    };
    const Run runs[] = {
        {ifSPS,
         Files{{"points.csv", ": not converted: none of its 2 records is an SPS source or receiver record (S or R in "
                              "column 1)" + none},
               {"line01.p190", ": not converted: record 1 is a UKOOA P1/90 header card (H1400), not an SPS record" +
                                   none},
               {"line01.s01", ""}},
         "H26   ", spsHeader},
        {ifP190,
         Files{{"line01.s01", ": not converted: record 1 is an SPS header record (H00), not a UKOOA P1/90 card" + none},
               {"line01.p190", ""}},
         "H2600 ", p190Header},
    };
    const auto outputOf = [&](const std::string &name) { return Path(name).insert(Path(name).rfind('.'), ".out"); };
    for (const Run &run : runs) {
        SCOPED_TRACE(run.type);
        dialog->InputFileType->Item(run.type)->click();
        EXPECT_EQ(dialog->OutputFormatChoice->ItemIndex(), run.type == ifSPS ? ofSPS : ofP190);
        dialog->SelectAllClick(); // the list's pop-up menu: Select All, Remove
        dialog->RemoveClick();
        std::vector<std::string> paths;
        for (const auto &[name, line] : run.files)
            paths.push_back(Path(name));
        dialog->AddFiles(paths);
        ChooserVisit visit;
        AnswerTheChooser(&visit, {1311});
        Gui::TakeMessageBoxRecords();
        Gui::QueueMessageBoxAnswer(Gui::MsgResult::No); // do not view the file
        QTest::mouseClick(dialog->OkBtn, Qt::LeftButton);
        const auto boxes = Gui::TakeMessageBoxRecords();
        ASSERT_EQ(boxes.size(), 1u);
        ASSERT_NE(dialog->GetLogView(), nullptr);
        const QString log = dialog->GetLogView()->MainLog->toPlainText();
        std::string closing, output;
        for (const auto &[name, line] : run.files) {
            if (line.empty()) {
                output = outputOf(name);
                closing += Path(name) + ": 2 records read: 1 converted into " + output +
                           ", 0 refused, 1 skipped; transformation: 1311 ED50 to WGS 84 (18)\n";
                continue;
            }
            closing += Path(name) + line + "\n";
            EXPECT_NE(log.indexOf(QString::fromStdString(Path(name) + line)), -1) << log.toStdString();
            EXPECT_FALSE(fs::exists(outputOf(name))) << name;
        }
        EXPECT_EQ(boxes[0].text, closing + "\nView file now?");
        const std::vector<std::string> lines = SplitText(Read(output), '\n', false);
        ASSERT_GE(lines.size(), 5u) << Read(output);
        EXPECT_EQ(lines[0], run.header + "\r");
        EXPECT_EQ(lines[3], StationTest::Card({{1, run.tag + crsLine}}) + "\r");
        fs::remove(output);
    }
}

namespace {

// A station imported with an elevation and no height opens in its details window with the
// elevation as read, and closes untouched without a question.
TEST_F(ImportExportTest, AStationImportedWithoutAHeightOpensAndClosesUntouched)
{
    Write(Path("ch.csv"), "CH01,2600000.000,1200000.000,1376.402\r\n");
    TImportCoordinatesDialog *dialog = Dialog(false, 2056, 0, "nENv");
    dialog->AddFiles({Path("ch.csv")});
    QTest::mouseClick(dialog->OkBtn, Qt::LeftButton);
    ASSERT_EQ(file->GetCount(), 1);
    ASSERT_EQ(file->GetStation(0).height_uom_code, 0);
    Gui::TakeMessageBoxRecords();

    ASSERT_TRUE(Gui::ShowStationForm(nullptr, 2, 0, 100, 200, db, file.get()));
    Gui::TStationDetails *w = DetailsOf(file->GetStation(0).code);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Elevation->text(), "1376.402");
    EXPECT_TRUE(w->IsUnchanged());
    QTest::mouseClick(w->CloseBtn, Qt::LeftButton);
    Flush();
    EXPECT_TRUE(Gui::TakeMessageBoxRecords().empty());
    EXPECT_EQ(DetailsOf(file->GetStation(0).code), nullptr);
}

} // namespace

namespace {

// Tab goes down the left column (files, CRSs, output, preview, format rows), then down the
// options beside it, then to the buttons; also where the window is too small for its contents
// and they scroll.
TEST_F(ImportExportTest, TabGoesDownEachColumnInTurn)
{
    TImportCoordinatesDialog *dialog = Dialog(true, 4230, 4326);
    const QStringList order = GuiTest::TabOrderFrom(dialog->FileList);
    const auto at = [&order](const char *name) { return order.indexOf(name); };
    for (const char *name : {"AddFilesBtn", "SelectToCRSBtn", "OutputFolder", "RichEdit", "Format", "StartRecord",
                             "OutputEpoch", "OkBtn", "CancelBtn"})
        ASSERT_GE(at(name), 0) << name;
    EXPECT_LT(at("AddFilesBtn"), at("FromCRSBtn"));
    EXPECT_LT(at("SelectToCRSBtn"), at("OutputFolder"));
    EXPECT_LT(at("StartRecord"), order.indexOf(QRegularExpression("^Output(Name|Geog)$")));
    EXPECT_LT(at("OutputEpoch"), at("FormatBtn"));
    EXPECT_LT(at("FormatBtn"), at("OkBtn"));
    EXPECT_EQ(order.back(), "CancelBtn");
    // No format radio (they have no names) comes between the files and the CRSs.
    for (qsizetype i = at("AddFilesBtn"); i < at("FromCRSBtn"); ++i)
        EXPECT_NE(order[i], "") << "an unnamed control at " << i;
}

} // namespace
