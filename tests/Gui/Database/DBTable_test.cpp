// The data-table browser on the reference fixture (read-only), a user database holding the same
// rows and a station file in a temporary folder; rows checked in SQLite and in the file.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPaintEvent>
#include <QRegion>
#include <QTest>
#include <QTimer>

#include "WindowFixture.h"
#include "Domain/Stations/KelvarinStation.h"
#include "Domain/Stations/StationFile.h"
#include "Gui/Database/DBTableForm.h"
#include "Gui/Logic/DataTableRows.h"
#include "Gui/Logic/MenuKeys.h"
#include "Gui/Shell/GridDialogs.h"
#include "support/StationFiles.h"

using namespace Gui::MsgResult;
using Gui::TDBTable;

namespace {

class TableTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        stations = std::make_unique<StationFile>((dir.Path() / "Default.stn").string(), nullptr);
        stations->Read();
    }
    void TearDown() override
    {
        Flush();
        stations.reset();
        WindowTest::TearDown();
    }
    // Rows of the grid whose code column reads `code`.
    static std::vector<int> RowsOf(const TDBTable &table, int code)
    {
        std::vector<int> rows;
        for (int r = 1; r < table.Table().RowCount(); ++r)
            if (table.Table().Cell(r, 1) == std::to_string(code))
                rows.push_back(r);
        return rows;
    }
    // A station of that name at that latitude (radians) on WGS 84.
    static KelvarinStation Placed(const char *name, double latitude)
    {
        KelvarinStation s;
        s.SetName(name);
        s.geog_crs_code = 4326;
        s.latitude = latitude;
        s.longitude = 0.2;
        return s;
    }
    // Three user CRSs copied from 4230, their codes.
    std::vector<int> ThreeUserCRSs()
    {
        user->GetSQLite()->ExecuteScript(
            "INSERT INTO epsg_coordinatereferencesystem SELECT 40001, 'site A', area_of_use_code, "
            "coord_ref_sys_kind, coord_sys_code, datum_code, base_crs_code, projection_conv_code, "
            "cmpd_horizcrs_code, cmpd_vertcrs_code, crs_scope, remarks, information_source, "
            "data_source, revision_date, change_id, show_crs, deprecated FROM "
            "epsg_coordinatereferencesystem WHERE coord_ref_sys_code = 4230;"
            "INSERT INTO epsg_coordinatereferencesystem SELECT 40002, 'site B', area_of_use_code, "
            "coord_ref_sys_kind, coord_sys_code, datum_code, base_crs_code, projection_conv_code, "
            "cmpd_horizcrs_code, cmpd_vertcrs_code, crs_scope, remarks, information_source, "
            "data_source, revision_date, change_id, show_crs, deprecated FROM "
            "epsg_coordinatereferencesystem WHERE coord_ref_sys_code = 4230;"
            "INSERT INTO epsg_coordinatereferencesystem SELECT 40003, 'site C', area_of_use_code, "
            "coord_ref_sys_kind, coord_sys_code, datum_code, base_crs_code, projection_conv_code, "
            "cmpd_horizcrs_code, cmpd_vertcrs_code, crs_scope, remarks, information_source, "
            "data_source, revision_date, change_id, show_crs, deprecated FROM "
            "epsg_coordinatereferencesystem WHERE coord_ref_sys_code = 4230;");
        return {40001, 40002, 40003};
    }
    std::unique_ptr<StationFile> stations;
};

} // namespace

TEST_F(TableTest, FormAndGoOpenFormsOrSayTheCodeIsMissing)
{
    TDBTable table(nullptr, stations.get(), ref.get());
    table.ShowTable(6, true);
    EXPECT_GT(table.RecordCount(), 5);
    EXPECT_EQ(table.windowTitle().toStdString().rfind("Coordinate Reference System", 0), 0u);
    EXPECT_FALSE(table.NewBtn->isEnabled()) << "the reference takes no edits";
    EXPECT_FALSE(table.DeleteBtn->isEnabled());
    EXPECT_TRUE(table.FormBtn->isEnabled());
    table.QuickCode->setText("23031");
    Gui::TakeMessageBoxRecords();
    table.QuickCodeGoButton->click();
    EXPECT_TRUE(Gui::TakeMessageBoxRecords().empty());
    table.QuickCode->setText("999");
    Gui::SetNextMessageBoxAnswer(Ok);
    table.QuickCodeGoButton->click();
    EXPECT_EQ(Gui::LastMessageBox().text, "Unable to find code 999");
    // A code is a whole number: what is none is refused as typed, never read as code 15 or 0.
    for (const char *typed : {"1,5", "8,5", "23031x"}) {
        table.QuickCode->setText(typed);
        Gui::TakeMessageBoxRecords();
        Gui::SetNextMessageBoxAnswer(Ok);
        table.QuickCodeGoButton->click();
        const auto boxes = Gui::TakeMessageBoxRecords();
        ASSERT_EQ(boxes.size(), 1u) << typed;
        EXPECT_EQ(boxes[0].text, "Enter Code: \"" + std::string(typed) + "\" is not a whole number");
        EXPECT_EQ(table.focusWidget(), table.QuickCode) << typed;
    }
    // The station table of the reference still takes new stations.
    table.ShowTable(27, true);
    EXPECT_TRUE(table.NewBtn->isEnabled());
    EXPECT_FALSE(table.DeleteBtn->isEnabled()) << "no rows yet";
}

TEST_F(TableTest, NewCopyAndDeleteOfUserRecords)
{
    TDBTable table(nullptr, stations.get(), user.get());
    table.ShowTable(6, true);
    ASSERT_TRUE(table.NewBtn->isEnabled());
    const int before = Count("from epsg_coordinatereferencesystem");
    const auto rows23031 = RowsOf(table, 23031);
    ASSERT_FALSE(rows23031.empty());
    table.SelectRows(rows23031.front(), rows23031.front());
    table.CopyBtn->click();
    EXPECT_EQ(Count("from epsg_coordinatereferencesystem"), before + 1);
    const std::string copied = Query("select max(coord_ref_sys_code) from epsg_coordinatereferencesystem");
    EXPECT_GE(std::stoi(copied), 33000);
    EXPECT_FALSE(RowsOf(table, std::stoi(copied)).empty()) << "the notice redisplayed the table";
    table.NewBtn->click();
    EXPECT_EQ(Count("from epsg_coordinatereferencesystem"), before + 2);
    Flush();

    // An EPSG code among the selected rows: nothing goes.
    table.SelectRows(rows23031.front(), rows23031.front());
    Gui::SetNextMessageBoxAnswer(Ok);
    table.DeleteBtn->click();
    EXPECT_EQ(Gui::LastMessageBox().text, "Cannot delete EPSG data");
    EXPECT_EQ(Count("from epsg_coordinatereferencesystem"), before + 2);
    // The copy goes after one question.
    const auto rows = RowsOf(table, std::stoi(copied));
    table.SelectRows(rows.front(), rows.back());
    Gui::SetNextMessageBoxAnswer(Ok);
    table.DeleteBtn->click();
    EXPECT_EQ(Count("from epsg_coordinatereferencesystem where coord_ref_sys_code = " + copied), 0);
}

TEST_F(TableTest, AFilteredMultiRowDeleteTakesExactlyTheSelectedRecords)
{
    ThreeUserCRSs();
    TDBTable table(nullptr, stations.get(), user.get());
    table.ShowTable(6, true);
    // Keep the rows of "site A" and "site C" only with the filter, then delete both.
    user->GetSQLite()->ExecuteScript(
        "UPDATE epsg_coordinatereferencesystem SET coord_ref_sys_name = 'other' WHERE "
        "coord_ref_sys_code = 40002;");
    table.ShowTable(6, true);
    QTimer::singleShot(0, [&table] {
        TGridFilterDialog *filter = table.FilterDialog;
        filter->Column->setCurrentIndex(filter->Column->findText("COORD_REF_SYS_NAME"));
        filter->Value->setText("site");
        filter->MatchWhole->setChecked(false);
        filter->OkBtnClick();
    });
    table.FilterClick();
    ASSERT_EQ(table.Table().RowCount(), 3);
    EXPECT_EQ(RowsOf(table, 40001), std::vector<int>{1});
    EXPECT_EQ(RowsOf(table, 40003), std::vector<int>{2});
    table.SelectRows(1, 2);
    Gui::SetNextMessageBoxAnswer(Ok);
    table.DeleteBtn->click();
    EXPECT_EQ(Gui::LastMessageBox().text.rfind("Records ", 0), 0u);
    EXPECT_EQ(Count("from epsg_coordinatereferencesystem where coord_ref_sys_code in (40001, 40003)"), 0);
    EXPECT_EQ(Count("from epsg_coordinatereferencesystem where coord_ref_sys_code = 40002"), 1);
}

TEST_F(TableTest, ARecordStillUsedIsNotDeleted)
{
    ThreeUserCRSs();
    user->GetSQLite()->ExecuteScript(
        "UPDATE epsg_coordinatereferencesystem SET coord_ref_sys_kind = 'projected', "
        "coord_sys_code = 4400, datum_code = NULL, base_crs_code = 40001, projection_conv_code "
        "= 16031 WHERE coord_ref_sys_code = 40002;");
    TDBTable table(nullptr, stations.get(), user.get());
    table.ShowTable(6, true);
    // The base CRS: refused with its user, before the question.
    table.SelectRows(RowsOf(table, 40001).front(), RowsOf(table, 40001).front());
    Gui::QueueMessageBoxAnswer(Ok);
    table.DeleteBtn->click();
    const auto boxes = Gui::TakeMessageBoxRecords();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("still used by the following"), std::string::npos);
    EXPECT_NE(boxes[0].text.find("40002 - site B"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(Count("from epsg_coordinatereferencesystem where coord_ref_sys_code = 40001"), 1);
    // Its user goes (the base, which only it uses, is offered and kept), then the base may go
    // too.
    for (int code : {40002, 40001}) {
        table.SelectRows(RowsOf(table, code).front(), RowsOf(table, code).front());
        Gui::TakeMessageBoxRecords();
        Gui::QueueMessageBoxAnswer(Ok);
        Gui::QueueMessageBoxAnswer(No);
        table.DeleteBtn->click();
        Gui::ClearNextMessageBoxAnswer();
        if (code == 40002) {
            const auto asked = Gui::TakeMessageBoxRecords();
            ASSERT_EQ(asked.size(), 2u);
            EXPECT_NE(asked[1].text.find("Coordinate Reference System: 40001 - site A"),
                      std::string::npos)
                << asked[1].text;
            EXPECT_EQ(Count("from epsg_coordinatereferencesystem where coord_ref_sys_code = 40001"), 1);
        }
        EXPECT_EQ(Count("from epsg_coordinatereferencesystem where coord_ref_sys_code = " +
                        std::to_string(code)),
                  0);
    }
}

TEST_F(TableTest, AFailedDeleteKeepsEveryRecord)
{
    ThreeUserCRSs();
    user->GetSQLite()->ExecuteScript(
        "CREATE TRIGGER keep_b BEFORE DELETE ON epsg_coordinatereferencesystem WHEN "
        "old.coord_ref_sys_code = 40002 BEGIN SELECT RAISE(ABORT, 'kept'); END;");
    TDBTable table(nullptr, stations.get(), user.get());
    table.ShowTable(6, true);
    table.SelectRows(RowsOf(table, 40001).front(), RowsOf(table, 40003).back());
    Gui::QueueMessageBoxAnswer(Ok);
    Gui::QueueMessageBoxAnswer(Ok);
    table.DeleteBtn->click();
    // The failure says why.
    EXPECT_EQ(Gui::LastMessageBox().text.rfind("UNABLE TO DELETE DATA\n\n", 0), 0u);
    EXPECT_NE(Gui::LastMessageBox().text.find("kept"), std::string::npos);
    EXPECT_EQ(Count("from epsg_coordinatereferencesystem where coord_ref_sys_code in (40001, 40002, 40003)"), 3);
    EXPECT_EQ(RowsOf(table, 40001).size(), 1u);
}

TEST_F(TableTest, StationTableDeleteAndDump)
{
    TDBTable table(nullptr, stations.get(), user.get());
    table.ShowTable(27, true);
    ASSERT_GE(stations->AddNewStation(), 0);
    EXPECT_EQ(table.CurrentRow(), 1) << "nothing was picked: the new station is the current row";
    ASSERT_GE(stations->AddNewStation(), 0);
    EXPECT_EQ(table.RecordCount(), 2) << "the station file told the window";
    EXPECT_EQ(table.CurrentRow(), 1) << "a station added elsewhere leaves the pick where it was";
    stations->EditStation(0).code = 1200;
    stations->EditStation(1).SetRemarks("north, then east");
    ASSERT_TRUE(stations->WriteAndNotify(1));
    table.SelectRows(1, 1);
    Gui::SetNextMessageBoxAnswer(Ok);
    table.DeleteBtn->click();
    EXPECT_EQ(Gui::LastMessageBox().text, "Cannot delete EPSG data");
    EXPECT_EQ(stations->GetCount(), 2);

    const std::string path = (dir.Path() / "stations.csv").string();
    ASSERT_TRUE(table.DumpTable(path));
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string dump = text.str();
    EXPECT_EQ(dump.rfind(",STATION_CODE,STATION_NAME,", 0), 0u);
    EXPECT_NE(dump.find(",north; then east,"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("north, then"), std::string::npos);

    // The user station goes.
    table.SelectRows(2, 2);
    Gui::SetNextMessageBoxAnswer(Ok);
    table.DeleteBtn->click();
    // The question names the station (its row number changes with the sort), and Enter keeps it.
    EXPECT_EQ(Gui::LastMessageBox().text, "Record 2 will be permanently deleted:\n\nStation 34001\n\n CONFIRM DELETE?");
    EXPECT_EQ(Gui::LastMessageBox().buttons, Gui::MsgButtons::OkCancel | Gui::MsgButtons::DefaultSecond);
    EXPECT_EQ(stations->GetCount(), 1);
    EXPECT_EQ(table.RecordCount(), 1);
}

// A save, a delete and an add in the station file each change only the rows they concern: the
// grid is never reset, the cells told of are only those the save changed (one at a time: a grid
// repaints all it shows for a range of cells), a delete tells only the numbers of the later rows,
// and the table is then the one a fresh fill of the file gives. A picked station that is deleted
// leaves no row picked; one that stays keeps its pick.
TEST_F(TableTest, AOneStationChangeUpdatesOnlyItsRows)
{
    for (int i = 0; i < 6; ++i)
        ASSERT_GE(stations->AddNewStation(), 0);
    TDBTable table(nullptr, stations.get(), user.get());
    table.ShowTable(27, true);
    QAbstractItemModel *model = table.Grid->model();
    int resets = 0;
    // Cells told of as (row, column), and row headings as (first, last) rows.
    std::vector<std::pair<int, int>> changed, headings, removed, inserted;
    QObject::connect(model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(model, &QAbstractItemModel::dataChanged, [&](const QModelIndex &a, const QModelIndex &b) {
        for (int r = a.row(); r <= b.row(); ++r)
            for (int c = a.column(); c <= b.column(); ++c)
                changed.emplace_back(r, c);
    });
    QObject::connect(model, &QAbstractItemModel::headerDataChanged, [&](Qt::Orientation o, int a, int b) {
        if (o == Qt::Vertical)
            headings.emplace_back(a, b);
    });
    QObject::connect(model, &QAbstractItemModel::rowsRemoved,
                     [&](const QModelIndex &, int a, int b) { removed.emplace_back(a, b); });
    QObject::connect(model, &QAbstractItemModel::rowsInserted,
                     [&](const QModelIndex &, int a, int b) { inserted.emplace_back(a, b); });
    const auto matchesTheFile = [&] {
        Gui::TextTable fresh;
        Gui::FillStationTable(fresh, *stations, user.get());
        if (fresh.RowCount() != table.Table().RowCount())
            return false;
        for (int r = 0; r < fresh.RowCount(); ++r)
            for (int c = 0; c < fresh.ColumnCount(); ++c)
                if (fresh.Cell(r, c) != table.Table().Cell(r, c))
                    return false;
        return true;
    };
    using Rows = std::vector<std::pair<int, int>>;

    // A save of station 3 (grid row 4), as its details window saves it, that also empties the
    // cells of its geocentric coordinates (X, Y, Z and their unit: grid columns 9 to 12).
    table.SelectRows(2, 2);
    KelvarinStation edited = stations->GetStation(3);
    edited.SetName("Edited");
    edited.geocen_uom_code = 0;
    ASSERT_TRUE(stations->ReplaceStation(3, edited));
    EXPECT_EQ(changed, (Rows{{3, 1}, {3, 9}, {3, 10}, {3, 11}, {3, 12}}));
    EXPECT_EQ(headings, Rows{}) << "the row keeps its number";
    EXPECT_TRUE(matchesTheFile());
    EXPECT_EQ(table.Table().Cell(4, 2), "Edited");
    EXPECT_EQ(table.CurrentRow(), 2) << "the pick stays";
    // A save that changes nothing shown tells of no cell.
    changed.clear();
    ASSERT_TRUE(stations->ReplaceStation(3, edited));
    EXPECT_EQ(changed, Rows{});

    // A delete of station 1 (grid row 2, the picked one): that row goes, the later ones are
    // numbered again (their cells are as they were), and nothing is picked.
    ASSERT_TRUE(stations->DeleteStation(1));
    EXPECT_EQ(removed, (Rows{{1, 1}}));
    EXPECT_EQ(changed, Rows{});
    EXPECT_EQ(headings, (Rows{{1, 4}}));
    EXPECT_TRUE(matchesTheFile());
    EXPECT_EQ(table.CurrentRow(), 0);
    EXPECT_FALSE(table.Grid->selectionModel()->hasSelection());

    // An add: one row at the end, not picked in place of the station that is gone.
    ASSERT_GE(stations->AddNewStation(), 0);
    EXPECT_EQ(inserted, (Rows{{5, 5}}));
    EXPECT_TRUE(matchesTheFile());
    EXPECT_EQ(table.CurrentRow(), 0);
    EXPECT_FALSE(table.Grid->selectionModel()->hasSelection());
    EXPECT_EQ(resets, 0);

    // Deleted from the table itself: the picked rows go one by one, and the grid is not reset.
    removed.clear();
    table.SelectRows(2, 3);
    Gui::SetNextMessageBoxAnswer(Ok);
    table.DeleteBtn->click();
    EXPECT_EQ(stations->GetCount(), 4);
    EXPECT_EQ(removed, (Rows{{1, 1}, {1, 1}}));
    EXPECT_EQ(resets, 0);
    EXPECT_TRUE(matchesTheFile());
    EXPECT_FALSE(table.Grid->selectionModel()->hasSelection());
}

// Rows C and D of stations A to E (each at a place of its own) are picked; another copy of the
// program then changes the file and the table is shown again. The same stations stay picked
// wherever they now stand, renamed or moved, and Delete takes them, never the stations that took
// their rows; a station put in between them leaves only the current one picked; picked stations
// that are gone leave none, and Form, Copy and Delete say so. A station imported there that takes
// the code of a deleted picked station is not picked in its place.
TEST_F(TableTest, PickedStationsFollowTheirRecordsWhenAnotherCopyChangesTheFile)
{
    struct Case {
        const char *change;
        std::function<void(StationFile &other, const std::string &path)> make;
        std::vector<std::string> picked; // the names on the picked rows afterwards, in row order
        std::string question;            // what Delete asks ("" when it refuses)
        std::vector<std::string> left;   // the names on disk after Delete
    };
    const Case cases[] = {
        {"A deleted, D renamed",
         [](StationFile &other, const std::string &) {
             ASSERT_TRUE(other.DeleteStation(0));
             other.EditStation(2).SetName("D2");
             ASSERT_TRUE(other.WriteAndNotify(2));
         },
         {"C", "D2"},
         "Records 2 to 3 will be permanently deleted:\n\nStation 34002 C\nStation 34003 D2\n\n CONFIRM DELETE?",
         {"B", "E"}},
        {"X put in between C and D",
         [](StationFile &other, const std::string &path) {
             std::vector<KelvarinStation> records = other.GetRecords();
             KelvarinStation x = records[0];
             x.code = 34100;
             x.SetName("X");
             records.insert(records.begin() + 3, x);
             TestSupport::WriteStationFileAsAnotherProgram(path, records);
         },
         {"C"}, "Record 3 will be permanently deleted:\n\nStation 34002 C\n\n CONFIRM DELETE?", {"A", "B", "X", "D", "E"}},
        {"C and D deleted",
         [](StationFile &other, const std::string &) {
             ASSERT_TRUE(other.DeleteStation(2));
             ASSERT_TRUE(other.DeleteStation(2));
         },
         {}, "", {"A", "B", "E"}},
        {"C deleted, F imported takes its code, D moved",
         [](StationFile &other, const std::string &) {
             ASSERT_TRUE(other.DeleteStation(2));
             other.EditStation(2).latitude = 0.7;
             ASSERT_TRUE(other.WriteAndNotify(2));
             KelvarinStation f = Placed("F", 0.6);
             ASSERT_EQ(other.GetStation(other.AddStation(f)).code, 34002);
         },
         {"D"}, "Record 3 will be permanently deleted:\n\nStation 34003 D\n\n CONFIRM DELETE?", {"A", "B", "E", "F"}},
        {"C and D deleted, F and G imported take their codes",
         [](StationFile &other, const std::string &) {
             ASSERT_TRUE(other.DeleteStation(2));
             ASSERT_TRUE(other.DeleteStation(2));
             KelvarinStation f = Placed("F", 0.6), g = Placed("G", 0.7);
             ASSERT_GE(other.AddStation(f), 0);
             ASSERT_GE(other.AddStation(g), 0);
             ASSERT_EQ(other.GetStation(4).code, 34003);
         },
         {}, "", {"A", "B", "E", "F", "G"}},
    };
    const auto namesOnDisk = [](const std::string &path) {
        StationFile reader(path, nullptr);
        EXPECT_TRUE(reader.Read());
        std::vector<std::string> names;
        for (const KelvarinStation &s : reader.GetRecords())
            names.push_back(s.GetName());
        return names;
    };
    int folder = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.change);
        const auto office = dir.Path() / ("office" + std::to_string(++folder));
        std::filesystem::create_directories(office);
        const std::string path = (office / "project.stn").string();
        StationFile mine(path, nullptr);
        ASSERT_TRUE(mine.Read());
        double latitude = 0.1;
        for (const char *name : {"A", "B", "C", "D", "E"}) {
            KelvarinStation s = Placed(name, latitude += 0.01);
            ASSERT_GE(mine.AddStation(s), 0);
        }
        TDBTable table(nullptr, &mine, user.get());
        table.ShowTable(27, true);
        table.SelectRows(3, 4);

        StationFile other(path, nullptr);
        ASSERT_TRUE(other.Read());
        c.make(other, path);
        ASSERT_TRUE(mine.Refresh());
        std::vector<std::string> picked;
        for (const QModelIndex &index : table.Grid->selectionModel()->selectedRows())
            picked.push_back(table.Table().Cell(index.row() + 1, 2));
        std::sort(picked.begin(), picked.end());
        EXPECT_EQ(picked, c.picked);
        if (!c.picked.empty()) {
            EXPECT_EQ(table.Table().Cell(table.CurrentRow(), 2), c.picked.front());
        } else {
            EXPECT_EQ(table.CurrentRow(), 0);
            for (QPushButton *button : {table.FormBtn, table.CopyBtn}) {
                Gui::SetNextMessageBoxAnswer(Ok);
                button->click();
                const std::string said = Gui::LastMessageBox().text;
                EXPECT_TRUE(said.ends_with("\n\nNo record is chosen in the table.")) << said;
            }
        }
        Gui::TakeMessageBoxRecords();
        Gui::SetNextMessageBoxAnswer(Ok);
        table.DeleteBtn->click();
        EXPECT_EQ(Gui::LastMessageBox().text,
                  c.question.empty() ? "Unable to delete:\n\nNo record is chosen in the table." : c.question);
        EXPECT_EQ(namesOnDisk(path), c.left);
        Gui::ClearNextMessageBoxAnswer();
    }
}

// The station picked in the table is deleted by another copy of the program: the table shown
// again picks nothing, and nothing picks a row when the focus comes back to the grid, however it
// comes (a tab, a window closed over it, a click on the table's window): Delete finds nothing
// chosen, and S001 on row 1 is never offered.
TEST_F(TableTest, AGridWhosePickedStationIsGonePicksNothingWhenTheFocusComesBack)
{
    const auto office = dir.Path() / "focus";
    std::filesystem::create_directories(office);
    const std::string path = (office / "project.stn").string();
    StationFile mine(path, nullptr);
    ASSERT_TRUE(mine.Read());
    double latitude = 0.1;
    for (const char *name : {"S001", "S002", "S003"}) {
        KelvarinStation s = Placed(name, latitude += 0.01);
        ASSERT_GE(mine.AddStation(s), 0);
    }
    TDBTable table(nullptr, &mine, user.get());
    table.ShowTable(27, true);
    table.resize(600, 300);
    table.show();
    table.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&table));
    for (const Qt::FocusReason reason : {Qt::TabFocusReason, Qt::ActiveWindowFocusReason, Qt::OtherFocusReason}) {
        SCOPED_TRACE(reason);
        table.SelectRows(2, 2);
        table.Grid->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(table.CurrentRow(), 2);
        StationFile other(path, nullptr);
        ASSERT_TRUE(other.Read());
        const int picked = other.IndexOfCode(std::stoi(table.Table().Cell(2, 1)));
        ASSERT_TRUE(other.DeleteStation(picked));
        ASSERT_TRUE(mine.Refresh());
        EXPECT_EQ(table.CurrentRow(), 0);
        table.QuickCode->setFocus(Qt::TabFocusReason);
        table.Grid->setFocus(reason);
        ASSERT_TRUE(table.Grid->hasFocus());
        EXPECT_EQ(table.CurrentRow(), 0);
        EXPECT_FALSE(table.Grid->selectionModel()->hasSelection());
        Gui::TakeMessageBoxRecords();
        Gui::SetNextMessageBoxAnswer(Ok);
        table.DeleteBtn->click();
        EXPECT_EQ(Gui::LastMessageBox().text, "Unable to delete:\n\nNo record is chosen in the table.");
        Gui::ClearNextMessageBoxAnswer();
        // Put back for the next way of focusing.
        KelvarinStation again = Placed("S00X", latitude += 0.01);
        ASSERT_GE(mine.AddStation(again), 0);
    }
}

TEST_F(TableTest, AQueryThatFailsShowsItsErrorAndTheHeadingsOnly)
{
    user->GetSQLite()->ExecuteScript("ALTER TABLE epsg_ellipsoid RENAME COLUMN ellipsoid_name TO x;");
    TDBTable table(nullptr, stations.get(), user.get());
    Gui::SetNextMessageBoxAnswer(Ok);
    table.ShowTable(20, true);
    EXPECT_EQ(Gui::LastMessageBox().text.rfind("DB error", 0), 0u) << Gui::LastMessageBox().text;
    EXPECT_EQ(table.Table().RowCount(), 1);
    EXPECT_FALSE(table.DeleteBtn->isEnabled());
}

// A table the database lacks is said in place of an empty grid: in a reference database of an
// older builder's layout (none recorded) with the command that rebuilds it, in one of the
// current layout plainly, in the user database with where the dataset's tables are. A table it
// has is shown again in the grid.
TEST_F(TableTest, ATableTheDatabaseLacksIsSaidInPlaceOfAnEmptyGrid)
{
    const std::filesystem::path folder = dir.Path() / "current";
    std::filesystem::create_directories(folder);
    auto current = DatabaseFiles::OpenReference(DatabaseFiles::WriteReferenceFile(
        folder, "CREATE TABLE reference_layout (layout INTEGER NOT NULL);"
                "INSERT INTO reference_layout VALUES (2);"));
    const std::string lacks = " has no tables epsg_alias, epsg_namingsystem, which this table shows";
    struct Case {
        const char *what;
        Domain::EPSG::EPSG_DB *db;
        std::string expected;
    } cases[] = {
        {"an older builder's", ref.get(),
         "The reference database" + lacks +
             ": it was built by an older release of the reference builder.\n\n" + ref->GetPath() +
             "\n\n"},
        {"the current layout's", current.get(), "The reference database" + lacks + "."},
        {"the user database", user.get(),
         "The user database" + lacks +
             ": the EPSG dataset's own tables are kept in the reference database (Data > Database"
             " > Reference)."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TDBTable table(nullptr, stations.get(), c.db);
        table.ShowTable(0, true); // Alias
        const std::string note = table.MissingTableNote->text().toStdString();
        EXPECT_EQ(note.substr(0, c.expected.size()), c.expected) << note;
        EXPECT_TRUE(table.MissingTableNote->isVisibleTo(&table));
        EXPECT_FALSE(table.Grid->isVisibleTo(&table));
        EXPECT_EQ(table.RecordCount(), 0);
        if (c.db == ref.get()) {
            EXPECT_NE(note.find("    zelq_build_refdb --force "), std::string::npos) << note;
            EXPECT_NE(note.find(" " + ref->GetPath() + "\n\nThe file it replaces is not kept."),
                      std::string::npos)
                << note;
        }

        table.ShowTable(20, true); // Ellipsoid
        EXPECT_FALSE(table.MissingTableNote->isVisibleTo(&table));
        EXPECT_TRUE(table.Grid->isVisibleTo(&table));
        EXPECT_GT(table.RecordCount(), 0);
    }
}

namespace {

// Each menu of the window opens with a letter of its own, and each item in a menu has one.
TEST_F(TableTest, MenusAndItemsHaveLettersOfTheirOwn)
{
    TDBTable table(nullptr, stations.get(), user.get());
    table.ShowTable(27, true);
    std::set<char> menuKeys;
    for (QAction *menu : table.MainMenu->actions()) {
        const char key = Gui::MenuKeyOf(menu->text().toStdString());
        EXPECT_NE(key, 0) << menu->text().toStdString();
        EXPECT_TRUE(menuKeys.insert(key).second) << menu->text().toStdString();
        ASSERT_NE(menu->menu(), nullptr);
        std::set<char> itemKeys;
        for (QAction *item : menu->menu()->actions()) {
            if (item->isSeparator())
                continue;
            const char itemKey = Gui::MenuKeyOf(item->text().toStdString());
            EXPECT_NE(itemKey, 0) << item->text().toStdString();
            EXPECT_TRUE(itemKeys.insert(itemKey).second) << item->text().toStdString();
        }
    }
    EXPECT_EQ(menuKeys, (std::set<char>{'F', 'D', 'S', 'I'}));
}

// Tab into the grid shows where the focus is: a row is picked and in view.
TEST_F(TableTest, TheGridShowsItsFocusedRow)
{
    for (int i = 0; i < 40; ++i)
        ASSERT_GE(stations->AddNewStation(), 0);
    TDBTable table(nullptr, stations.get(), user.get());
    table.ShowTable(27, true);
    table.resize(600, 300);
    table.show();
    table.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&table));
    table.Grid->clearSelection();
    table.QuickCode->setFocus(Qt::TabFocusReason);
    table.Grid->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(table.Grid->hasFocus());
    ASSERT_TRUE(table.Grid->currentIndex().isValid());
    EXPECT_TRUE(table.Grid->selectionModel()->isRowSelected(table.Grid->currentIndex().row()));

    // A current row scrolled away comes back into view when the grid takes the focus again.
    table.QuickCode->setFocus(Qt::TabFocusReason);
    table.Grid->selectRow(39);
    table.Grid->scrollToTop();
    table.Grid->setFocus(Qt::TabFocusReason);
    const QRect row = table.Grid->visualRect(table.Grid->currentIndex());
    EXPECT_TRUE(table.Grid->viewport()->rect().intersects(row)) << row.y();
}

// Collects the regions the grid paints.
class PaintedRegions : public QObject {
public:
    explicit PaintedRegions(QWidget *viewport) { viewport->installEventFilter(this); }
    QRegion painted;
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent *>(event)->region();
            ++paints;
        }
        return false;
    }
};

// A save of one station repaints only the cells of its row that changed, and nothing at all when
// its row is out of view: a grid of many thousand stations costs no more to keep open than the
// save itself. A mark (a pixel asked to be painted) is painted before the save, so that nothing
// painted after it was asked before; and after it, so that what the save asked is painted with
// the mark, in the same paint.
TEST_F(TableTest, ASaveRepaintsOnlyTheCellsItChanged)
{
    for (int i = 0; i < 60; ++i)
        ASSERT_GE(stations->AddNewStation(), 0);
    TDBTable table(nullptr, stations.get(), user.get());
    table.ShowTable(27, true);
    table.resize(700, 400);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    QWidget *viewport = table.Grid->viewport();
    PaintedRegions regions(viewport);
    const QRect mark(0, 0, 1, 1);
    // Asks for the mark and waits until it is painted, with whatever else waited to be.
    const auto paintMark = [&] {
        const int before = regions.paints;
        viewport->update(mark);
        return GuiTest::WaitFor([&] { return regions.paints > before && regions.painted.contains(mark); });
    };
    // Renames the station at `position` as its details window saves it; the region painted then.
    const auto paintedAfterRenaming = [&](int position, const std::string &name) {
        EXPECT_TRUE(paintMark());
        regions.painted = QRegion();
        KelvarinStation s = stations->GetStation(position);
        s.SetName(name);
        EXPECT_TRUE(stations->ReplaceStation(position, s));
        EXPECT_TRUE(paintMark());
        return regions.painted;
    };

    // Row 3 in view: its name cell (grid column 1) and the mark. The names are short, so that in
    // any font they fit the column, which its heading sets, and widen nothing.
    const QRect nameCell = table.Grid->visualRect(table.Grid->model()->index(2, 1));
    ASSERT_TRUE(viewport->rect().contains(nameCell));
    table.SelectRows(3, 3); // picked, as the user picks a station to open its details
    const QRegion inView = paintedAfterRenaming(2, "Ab");
    EXPECT_EQ(table.Table().Cell(3, 2), "Ab");
    EXPECT_TRUE((inView - QRegion(nameCell.adjusted(-1, -1, 1, 1)) - QRegion(mark)).isEmpty())
        << "painted " << inView.boundingRect().width() << "x" << inView.boundingRect().height();
    EXPECT_TRUE(inView.intersects(nameCell));

    // The last row, out of view: only the mark.
    ASSERT_FALSE(viewport->rect().intersects(table.Grid->visualRect(table.Grid->model()->index(59, 1))));
    const QRegion outOfView = paintedAfterRenaming(59, "Cd");
    EXPECT_EQ(table.Table().Cell(60, 2), "Cd");
    EXPECT_EQ(outOfView, QRegion(mark));
}

} // namespace
