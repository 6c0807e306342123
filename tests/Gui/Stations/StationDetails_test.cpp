// The station details window on a real station file and the reference database: stale and fresh
// fields, the computations against PROJ's figures, save, the close question, New/Copy/Delete,
// navigation, the station held by code, and failed writes reported.
#include <array>
#include <cmath>
#include <cstring>
#include <algorithm>
#include <map>
#include <set>
#include <memory>

#include <QApplication>
#include <QFontMetrics>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRect>
#include <QTabWidget>
#include <QPointer>
#include <QTest>

#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/UOM_EPSG_DAO.h"
#include "Domain/EPSG/Entities/UOM.h"
#include "Domain/EPSG/Projections/Projection.h"
#include "Domain/EPSG/Projections/ProjectionFactory.h"
#include "Gui/Database/ColumnControls.h"
#include "Gui/Database/SelectionDialogs.h"
#include "Gui/Logic/EntitySearch.h"
#include <QTimer>
#include "Gui/Stations/ImportCoordinatesDialog.h"
#include "Gui/Stations/StationDetails.h"
#include "Gui/Stations/StationForm.h"
#include "Gui/Stations/StationWindowHooks.h"
#include "Readability.h"
#include "StationWindowFixture.h"
#include "Utils/Stringutils.h"

namespace {

using Gui::TStationDetails;
namespace fs = std::filesystem;

std::vector<TStationDetails *> OpenWindows()
{
    std::vector<TStationDetails *> windows;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<TStationDetails *>(w); d && d->isVisible())
            windows.push_back(d);
    return windows;
}

TStationDetails *WindowOf(int code)
{
    for (TStationDetails *d : OpenWindows())
        if (d->GetStationCode() == code)
            return d;
    return nullptr;
}

void Type(QLineEdit *edit, const QString &text)
{
    edit->clear();
    QTest::keyClicks(edit, text);
}

double Num(const QLineEdit *edit) { return edit->text().toDouble(); }

KelvarinStation OnDisk(const std::string &path);

// A user database with CRSs of its own, which the reference database lacks: geographic
// "Site ED50" on ED50's datum and "Site grid" on it with UTM zone 31N, and `units` copied from the
// reference. A station on them (the file's first) with its grid and elevation in US survey feet.
struct SiteStation {
    std::unique_ptr<Domain::EPSG::EPSG_DB> user;
    int geogCode = 0, gridCode = 0;
    KelvarinStation before; // as on disk
};

class StationDetailsTest : public StationWindowTest {
protected:
    void MakeSiteStation(SiteStation &site, std::initializer_list<int> units)
    {
        site.user = NewUserDatabase();
        ASSERT_NE(site.user, nullptr);
        Domain::EPSG::CRSManager manager;
        Domain::EPSG::CRSOptions geographic;
        geographic.kind = Domain::EPSG::crsGeographic2D;
        geographic.name = "Site ED50";
        geographic.geodeticDatum = Domain::EPSG::EntitySource(6230, db);
        geographic.coordinateSystem = Domain::EPSG::EntitySource(6422, db);
        ASSERT_TRUE(manager.SaveNewCRS(site.user.get(), geographic)) << manager.GetLastError();
        site.geogCode = geographic.result->GetCode();
        Domain::EPSG::CRSOptions grid;
        grid.kind = Domain::EPSG::crsProjected;
        grid.name = "Site grid";
        grid.baseCRS = Domain::EPSG::EntitySource(site.geogCode, site.user.get());
        grid.projection = Domain::EPSG::EntitySource(16031, db);
        grid.coordinateSystem = Domain::EPSG::EntitySource(4400, db);
        ASSERT_TRUE(manager.SaveNewCRS(site.user.get(), grid)) << manager.GetLastError();
        site.gridCode = grid.result->GetCode();
        ASSERT_EQ(db->CoordRefSysDAO->GetByCode(site.geogCode), nullptr);
        ASSERT_EQ(db->CoordRefSysDAO->GetByCode(site.gridCode), nullptr);
        for (int unit : units)
            manager.ImportEntity(db, site.user.get(), 15, unit);

        KelvarinStation s = Ed50Station("A", 50.123456789012, 2.25, 100.123456789);
        s.geog_crs_code = site.geogCode;
        s.grid_crs_code = site.gridCode;
        s.grid_uom_code = s.elevation_uom_code = 9003; // US survey feet
        s.easting = 1465895.123456789;
        s.northing = 18354695.987654321;
        s.elevation = 269.786205833333;
        ASSERT_EQ(Add(s), 0);
        site.before = OnDisk(Path("stations.stn"));
    }

    TStationDetails *Open(int position, int page = 0)
    {
        EXPECT_TRUE(Gui::ShowStationForm(nullptr, page, position, 100, 200, db, file.get()));
        return WindowOf(file->GetStation(position).code);
    }
};

// Figures of PROJ 9 (Debian proj-bin) on the same definition, made with
//   printf "2.25 50.5 100\n" | cs2cs +proj=longlat +ellps=intl +no_defs +to +proj=geocent +ellps=intl
//   printf "2.25 50.5 100\n" | cs2cs +proj=longlat +ellps=intl +no_defs +to +proj=utm +zone=31 +ellps=intl
constexpr double ExpectedX = 4062227.3069, ExpectedY = 159605.3456, ExpectedZ = 4898524.3963;
constexpr double ExpectedE = 446806.9484, ExpectedN = 5594607.6725;

TEST_F(StationDetailsTest, EditingLatitudeMakesTheOthersStaleAndComputeMakesThemFresh)
{
    KelvarinStation s = Ed50Station("A", 50.0, 2.25, 100);
    ASSERT_EQ(Add(s), 0);
    TStationDetails *w = Open(0, 1);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->CRS->text(), "ED50 / UTM zone 31N"); // the grid CRS's name when there is one
    EXPECT_EQ(w->PageControl->currentWidget(), w->CartSheet);
    EXPECT_TRUE(TStationDetails::IsFresh(w->X));

    Type(w->Height, "100"); // the height leaves the grid fields as they are
    EXPECT_TRUE(TStationDetails::IsStale(w->X));
    EXPECT_FALSE(TStationDetails::IsStale(w->E));

    Type(w->Lat, "");
    Type(w->Lat, "50.5");
    for (QLineEdit *edit : {w->X, w->Y, w->Z, w->E, w->N, w->Convergence, w->ScaleFactor})
        EXPECT_TRUE(TStationDetails::IsStale(edit)) << edit->objectName().toStdString();
    EXPECT_EQ(TStationDetails::StaleColour, QColor(255, 192, 192));
    EXPECT_TRUE(w->GeoComputeButton->isEnabled());
    EXPECT_EQ(w->GeoComputeButton->text(), TStationDetails::BothCaption);

    QTest::mouseClick(w->GeoComputeButton, Qt::LeftButton);
    EXPECT_NEAR(Num(w->X), ExpectedX, 1e-3);
    EXPECT_NEAR(Num(w->Y), ExpectedY, 1e-3);
    EXPECT_NEAR(Num(w->Z), ExpectedZ, 1e-3);
    EXPECT_NEAR(Num(w->E), ExpectedE, 1e-3);
    EXPECT_NEAR(Num(w->N), ExpectedN, 1e-3);
    EXPECT_NE(w->Convergence->text(), "NOT COMPUTED");
    for (QLineEdit *edit : {w->Lat, w->X, w->Y, w->Z, w->E, w->N, w->Convergence, w->ScaleFactor})
        EXPECT_TRUE(TStationDetails::IsFresh(edit)) << edit->objectName().toStdString();
    EXPECT_EQ(TStationDetails::FreshColour, QColor(192, 255, 192));
    EXPECT_FALSE(w->GeoComputeButton->isEnabled());
    EXPECT_TRUE(Gui::TakeMessageBoxRecords().empty());

    // Grid back to geographic: the latitude comes back and the height stays.
    Type(w->N, QString::number(ExpectedN, 'f', 4));
    Type(w->E, QString::number(ExpectedE, 'f', 4));
    w->Lat->setText("0");
    Type(w->Height, "100");
    QTest::mouseClick(w->GridComputeButton, Qt::LeftButton);
    EXPECT_NEAR(Num(w->Lat), 50.5, 1e-9);
    EXPECT_EQ(w->Height->text(), "100");
    EXPECT_NEAR(Num(w->X), ExpectedX, 1e-3);
}

// A station's window open while the active database switches computes with the new one (a user
// copy of ED50 / UTM zone 31N whose false easting is 1 m more) and keeps what was typed.
TEST_F(StationDetailsTest, AnOpenWindowComputesWithTheDatabaseSwitchedTo)
{
    auto user = UserCopyWithEastingOneMetreMore(23031);
    ASSERT_NE(user, nullptr);

    ASSERT_EQ(Add(Ed50Station("A", 50.0, 2.25, 100)), 0);
    TStationDetails *w = Open(0, 1);
    ASSERT_NE(w, nullptr);
    Type(w->Name, "Pillar 3");
    Gui::DBForm::FollowActiveDatabase(user.get());
    EXPECT_EQ(w->GetDatabase(), user.get());
    EXPECT_EQ(w->GetGridCRS(), user->CoordRefSysDAO->GetByCode(23031));
    EXPECT_EQ(w->Name->text(), "Pillar 3");
    Type(w->Lat, "50.5");
    QTest::mouseClick(w->GeoComputeButton, Qt::LeftButton);
    EXPECT_NEAR(Num(w->E), ExpectedE + 1, 1e-3);
    EXPECT_NEAR(Num(w->N), ExpectedN, 1e-3);
    EXPECT_TRUE(Gui::TakeMessageBoxRecords().empty());
    Gui::DBForm::FollowActiveDatabase(db);
}

// A user database whose copy of ED50 / UTM zone 31N lost the unit of its false easting (set in
// the database itself): the grid is not computed, and the message says which value of which
// conversion and CRS lacks its unit; the grid fields are not shown as computed.
TEST_F(StationDetailsTest, AProjectionWhoseStoredValueHasNoUnitIsRefusedWithItsName)
{
    auto user = UserCopyWithEastingOneMetreMore(23031);
    ASSERT_NE(user, nullptr);
    user->GetSQLite()->ExecuteCommand("update epsg_coordoperationparamvalue set uom_code = NULL where "
                                      "coord_op_code = 16031 and parameter_code = 8806");
    user->ResetCaches();

    ASSERT_EQ(Add(Ed50Station("A", 50.0, 2.25, 100)), 0);
    TStationDetails *w = Open(0, 1);
    ASSERT_NE(w, nullptr);
    Gui::DBForm::FollowActiveDatabase(user.get());
    ASSERT_EQ(w->GetDatabase(), user.get());
    const QString easting = w->E->text();
    Gui::TakeMessageBoxRecords();
    Type(w->Lat, "50.5");
    Gui::SetNextMessageBoxAnswer(Gui::MsgResult::Ok);
    QTest::mouseClick(w->GeoComputeButton, Qt::LeftButton);
    const std::vector<Gui::MessageBoxRecord> boxes = Gui::TakeMessageBoxRecords();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, Gui::mkError);
    EXPECT_NE(boxes[0].text.find("ED50 / UTM zone 31N\n\nThe value of parameter \"False easting\" (8806) of the "
                                 "conversion \"UTM zone 31N\" (16031) has no unit of measure: the projection "
                                 "cannot be computed until the value is given its unit."),
              std::string::npos)
        << boxes[0].text;
    EXPECT_EQ(w->E->text(), easting);
    EXPECT_FALSE(TStationDetails::IsFresh(w->E));
    EXPECT_FALSE(TStationDetails::IsFresh(w->Convergence));
    Gui::DBForm::FollowActiveDatabase(db);
}

TEST_F(StationDetailsTest, SaveReachesTheDiskAndAUnitChangeIsAnEdit)
{
    ASSERT_EQ(Add(Ed50Station("A", 50.0, 2.25, 100)), 0);
    TStationDetails *w = Open(0);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->IsUnchanged());
    Gui::SelectComboCode(w->GeoUnits, 9108); // degrees, minutes, seconds, hemisphere
    EXPECT_NE(w->Lat->text(), "50");
    EXPECT_FALSE(w->IsUnchanged());
    Type(w->Name, "Base pillar");
    EXPECT_EQ(w->windowTitle(), "Station 34000: Base pillar");
    Type(w->Epoch, "2024.5");
    QTest::mouseClick(w->SaveBtn, Qt::LeftButton);
    EXPECT_TRUE(w->IsUnchanged());

    StationFile disk(Path("stations.stn"), nullptr);
    ASSERT_TRUE(disk.Read());
    ASSERT_EQ(disk.GetCount(), 1);
    const KelvarinStation &saved = disk.GetStation(0);
    EXPECT_EQ(saved.GetName(), "Base pillar");
    EXPECT_EQ(saved.geog_uom_code, 9108);
    EXPECT_NEAR(saved.latitude * 180 / M_PI, 50.0, 1e-9);
    EXPECT_DOUBLE_EQ(saved.epoch, 2024.5);
    EXPECT_EQ(saved.convergence, StationNotComputed); // "NOT COMPUTED" stored as the marker
}

// A unit change converts the value a field holds, not its rounded text, and shows it in the new
// unit's form: stored values with more digits than shown, moved to US survey feet (and degrees
// minutes seconds) and saved, are the stored values converted; a typed text is read as typed.
TEST_F(StationDetailsTest, AUnitChangeConvertsTheValueTheFieldHolds)
{
    KelvarinStation s = Ed50Station("A", 50.123456789012, 2.25, 100.123456789);
    s.X = 4062227.306912345;
    s.easting = 446806.948365123;
    s.northing = 5594607.672512345;
    s.elevation = 10.98765432;
    ASSERT_EQ(Add(s), 0);
    TStationDetails *w = Open(0);
    ASSERT_NE(w, nullptr);
    const Domain::EPSG::UOM *metre = db->UOMDAO->GetByCode(9001), *foot = db->UOMDAO->GetByCode(9003);
    Type(w->Y, "100"); // typed: read as typed, in metres, then converted
    for (QComboBox *combo : {w->HeightUnits, w->CartUnits, w->GridUnits, w->ElevationUnits})
        Gui::SelectComboCode(combo, 9003);
    Gui::SelectComboCode(w->GeoUnits, 9108);
    EXPECT_EQ(w->E->text(), QString::fromStdString(FloatToFixedText(metre->ConvertValue(foot, s.easting), 3)));
    EXPECT_EQ(w->Height->text(), "328.488");
    // Back and forth shows the stored text again.
    Gui::SelectComboCode(w->ElevationUnits, 9001);
    EXPECT_EQ(w->Elevation->text(), "10.988");
    Gui::SelectComboCode(w->ElevationUnits, 9003);
    QTest::mouseClick(w->SaveBtn, Qt::LeftButton);
    EXPECT_TRUE(Gui::TakeMessageBoxRecords().empty());

    StationFile disk(Path("stations.stn"), nullptr);
    ASSERT_TRUE(disk.Read());
    const KelvarinStation &saved = disk.GetStation(0);
    EXPECT_EQ(saved.height_uom_code, 9003);
    EXPECT_EQ(saved.height, metre->ConvertValue(foot, s.height));
    EXPECT_EQ(saved.X, metre->ConvertValue(foot, s.X));
    EXPECT_EQ(saved.Y, metre->ConvertValue(foot, 100.0));
    EXPECT_EQ(saved.easting, metre->ConvertValue(foot, s.easting));
    EXPECT_EQ(saved.northing, metre->ConvertValue(foot, s.northing));
    EXPECT_EQ(saved.elevation, metre->ConvertValue(foot, s.elevation));
    EXPECT_EQ(saved.geog_uom_code, 9108);
    EXPECT_NEAR(saved.latitude, s.latitude, 1e-15); // the text holds its seconds to 6 decimals only
}

// Convergence and point scale factor computed in the window are saved as the projection gives
// them, not as read back from their texts (nine decimals of the scale, six of the seconds).
TEST_F(StationDetailsTest, ComputedConvergenceAndScaleAreSavedWhole)
{
    ASSERT_EQ(Add(Ed50Station("A", 50.0, 2.25, 100)), 0);
    TStationDetails *w = Open(0);
    ASSERT_NE(w, nullptr);
    const double lat = 50.123456789, lon = -2.987654321; // far west of the zone's meridian
    Type(w->Lat, QString::number(lat, 'f', 9));
    Type(w->Lon, QString::number(lon, 'f', 9));
    QTest::mouseClick(w->GeoComputeButton, Qt::LeftButton);
    QTest::mouseClick(w->SaveBtn, Qt::LeftButton);
    EXPECT_TRUE(Gui::TakeMessageBoxRecords().empty());

    std::string error;
    std::unique_ptr<Domain::EPSG::Projection> projection(
        Domain::EPSG::CreateProjection(db->CoordRefSysDAO->GetByCode(23031), error));
    ASSERT_NE(projection, nullptr) << error;
    StationFile disk(Path("stations.stn"), nullptr);
    ASSERT_TRUE(disk.Read());
    const KelvarinStation &saved = disk.GetStation(0);
    double E = 0, N = 0, convergence = 0, scale = 0;
    ASSERT_TRUE(projection->TryForward(saved.latitude, saved.longitude, &E, &N, &convergence, &scale));
    EXPECT_EQ(saved.easting, E);
    EXPECT_EQ(saved.convergence, convergence);
    EXPECT_EQ(saved.scale_factor, scale);

    // Shown again, unchanged, they stay as they were through another save.
    TStationDetails *again = Open(0);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->IsUnchanged());
    Type(again->Name, "B");
    QTest::mouseClick(again->SaveBtn, Qt::LeftButton);
    ASSERT_TRUE(disk.Read());
    EXPECT_EQ(disk.GetStation(0).convergence, convergence);
    EXPECT_EQ(disk.GetStation(0).scale_factor, scale);
}

// The unit lists offer units of their fields' kind: angles for latitude and longitude, lengths for
// the others, the sexagesimal and the grads among them, and none of the dataset's rates.
TEST_F(StationDetailsTest, UnitListsOfferTheirKindAndNoRates)
{
    ASSERT_EQ(Add(Ed50Station("A", 50.0, 2.25, 100)), 0);
    TStationDetails *w = Open(0);
    ASSERT_NE(w, nullptr);
    const auto codes = [](const QComboBox *combo) {
        std::set<int> listed;
        for (int i = 0; i < combo->count(); ++i)
            listed.insert(combo->itemData(i).toInt());
        return listed;
    };
    const auto expectListed = [&](const QComboBox *combo, std::initializer_list<int> in, std::initializer_list<int> out) {
        SCOPED_TRACE(combo->objectName().toStdString());
        const std::set<int> listed = codes(combo);
        for (int code : in)
            EXPECT_TRUE(listed.count(code)) << code;
        for (int code : out)
            EXPECT_FALSE(listed.count(code)) << code;
    };
    // Rates: metre per second, millimetres, centimetres and metres per year; radian per second,
    // milliarc-seconds and arc-seconds per year.
    expectListed(w->GeoUnits, {9101, 9102, 9105, 9108, 9110, 9121}, {1032, 1035, 1043, 9001});
    for (const QComboBox *combo : {w->HeightUnits, w->CartUnits, w->GridUnits, w->ElevationUnits})
        expectListed(combo, {9001, 9002, 9003, 1025, 9036}, {1026, 1027, 1034, 1042, 9102});
}

TEST_F(StationDetailsTest, ClosingWithChangesAsksAndCancelKeepsTheWindow)
{
    ASSERT_EQ(Add(Ed50Station("A", 50.0, 2.25, 100)), 0);
    const std::string before = Read(Path("stations.stn"));
    TStationDetails *w = Open(0);
    ASSERT_NE(w, nullptr);
    Type(w->Epoch, "2020"); // the epoch is not compared: no question
    Type(w->Height, "7");
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Cancel);
    EXPECT_FALSE(w->close());
    auto boxes = Gui::TakeMessageBoxRecords();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Record not saved\n\nStation 34000 A\nin " + Path("stations.stn") + "\n\n Save now?");
    EXPECT_TRUE(w->isVisible());

    Gui::QueueMessageBoxAnswer(Gui::MsgResult::No);
    EXPECT_TRUE(w->close());
    Flush();
    EXPECT_EQ(WindowOf(34000), nullptr);
    EXPECT_EQ(Read(Path("stations.stn")), before);
}

// Escape and Ctrl+W do what Close does: with an edit not saved they ask first, and Cancel keeps
// the window with the edit.
TEST_F(StationDetailsTest, EscapeAndTheCloseKeyAskAsCloseDoes)
{
    ASSERT_EQ(Add(Ed50Station("A", 50.0, 2.25, 100)), 0);
    const std::string before = Read(Path("stations.stn"));
    TStationDetails *w = Open(0);
    ASSERT_NE(w, nullptr);
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    Type(w->Height, "7");

    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Cancel);
    QTest::keyClick(w->Height, Qt::Key_Escape);
    auto boxes = Gui::TakeMessageBoxRecords();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind("Record not saved", 0), 0u) << boxes[0].text;
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->Height->text(), "7");

    Gui::QueueMessageBoxAnswer(Gui::MsgResult::No);
    QTest::keyClick(w->Name, Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(Gui::TakeMessageBoxRecords().size(), 1u);
    Flush();
    EXPECT_EQ(WindowOf(34000), nullptr);
    EXPECT_EQ(Read(Path("stations.stn")), before);

    // Nothing edited: Escape closes at once.
    w = Open(0);
    ASSERT_NE(w, nullptr);
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    QTest::keyClick(w->Lat, Qt::Key_Escape);
    EXPECT_TRUE(Gui::TakeMessageBoxRecords().empty());
    Flush();
    EXPECT_EQ(WindowOf(34000), nullptr);
}

// Tab goes down the rows of the top area, each field before its unit and "..." button, then into
// the page shown and to the button bar.
TEST_F(StationDetailsTest, TabFollowsTheRows)
{
    ASSERT_EQ(Add(Ed50Station("A", 50.0, 2.25, 100)), 0);
    TStationDetails *w = Open(0, 2);
    ASSERT_NE(w, nullptr);
    const QStringList order = GuiTest::TabOrderFrom(w->Name);
    EXPECT_EQ(order.mid(0, 12),
              (QStringList{"Name", "CRS", "CRSButton", "SelectGeogCRSButton", "Lat", "GeoUnits", "GeoUnitsBtn", "Lon",
                           "Height", "HeightUnits", "HeightUnitsBtn", "Epoch"}));
    const auto at = [&order](const char *name) { return order.indexOf(name); };
    EXPECT_LT(at("Epoch"), at("E"));
    EXPECT_LT(at("E"), at("N"));
    EXPECT_LT(at("N"), at("GridUnits"));
    EXPECT_LT(at("GridUnits"), at("Elevation"));
    EXPECT_LT(at("Elevation"), at("GridComputeButton"));
    EXPECT_LT(at("GridComputeButton"), at("NewBtn"));
    EXPECT_LT(at("NewBtn"), at("CloseBtn"));
}

TEST_F(StationDetailsTest, CopyTakesTheStoredRecordAndOpensTenPixelsDownAndRight)
{
    ASSERT_EQ(Add(Ed50Station("A", 50.0, 2.25, 100)), 0);
    ASSERT_EQ(Add(Ed50Station("B", 51.0, 3.5, 12)), 1);
    TStationDetails *first = Open(0);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->PreviousBtn->isEnabled());
    EXPECT_TRUE(first->NextBtn->isEnabled());
    Type(first->Name, "edited, not saved");
    const QPoint at = first->pos();
    QTest::mouseClick(first->CopyBtn, Qt::LeftButton);
    ASSERT_EQ(file->GetCount(), 3);
    const KelvarinStation &copy = file->GetStation(2);
    EXPECT_EQ(copy.GetName(), "A");
    EXPECT_EQ(copy.GetDataSource(), "USER");
    TStationDetails *opened = WindowOf(copy.code);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->pos(), at + QPoint(10, 10));
    // The copy's caption names its own code: the two windows are told apart.
    EXPECT_EQ(first->windowTitle(), "Station 34000: edited, not saved");
    EXPECT_EQ(opened->windowTitle(), "Station " + QString::number(copy.code) + ": A");
    EXPECT_FALSE(opened->NextBtn->isEnabled()); // the last station
    EXPECT_TRUE(opened->PreviousBtn->isEnabled());

    // New: a blank station with the next free code in a window of its own.
    QTest::mouseClick(opened->NewBtn, Qt::LeftButton);
    ASSERT_EQ(file->GetCount(), 4);
    EXPECT_NE(WindowOf(file->GetStation(3).code), nullptr);
    StationFile disk(Path("stations.stn"), nullptr);
    ASSERT_TRUE(disk.Read());
    EXPECT_EQ(disk.GetCount(), 4);
}

// A station shown again after a change elsewhere keeps nothing of what the window showed before:
// without a grid CRS its projection is empty, and no previous position stays.
// Showing a station again, or another, keeps nothing of what was shown: not the CRS names, not
// the previous position, not a value or unit of a list whose unit the database does not hold.
TEST_F(StationDetailsTest, ShowingAStationAgainLeavesNothingOfTheOneBefore)
{
    ASSERT_EQ(Add(Ed50Station("A", 50.0, 2.25, 100)), 0);
    TStationDetails *w = Open(0);
    ASSERT_NE(w, nullptr);
    ASSERT_FALSE(w->Projection->text().isEmpty());
    w->Lat0->setText("stale");
    file->EditStation(0).grid_crs_code = 0;
    ASSERT_TRUE(file->WriteAndNotify(0));
    w->ShowEntity();
    EXPECT_TRUE(w->Projection->text().isEmpty());
    EXPECT_TRUE(w->Lat0->text().isEmpty());
    EXPECT_EQ(w->CRS->text().toStdString(), "ED50");

    // A unit the database does not hold: the stored number, no unit, and a save keeps both
    // without asking (the unit is kept by its code, neither blank nor invalid).
    file->EditStation(0).height = 55.5;
    file->EditStation(0).height_uom_code = 1234;
    ASSERT_TRUE(file->WriteAndNotify(0));
    w->ShowEntity();
    EXPECT_EQ(w->Height->text(), "55.5");
    EXPECT_EQ(w->HeightUnits->currentIndex(), -1);
    EXPECT_TRUE(w->IsUnchanged());
    Type(w->Name, "A2");
    Gui::TakeMessageBoxRecords();
    QTest::mouseClick(w->SaveBtn, Qt::LeftButton);
    EXPECT_TRUE(Gui::TakeMessageBoxRecords().empty());
    StationFile disk(Path("stations.stn"), nullptr);
    ASSERT_TRUE(disk.Read());
    EXPECT_EQ(disk.GetStation(0).GetName(), "A2");
    EXPECT_EQ(disk.GetStation(0).height, 55.5);
    EXPECT_EQ(disk.GetStation(0).height_uom_code, 1234);

    // Shown again without a height (changed elsewhere): no unit, nothing said of the one before,
    // and no edit.
    file->EditStation(0).height = 0;
    file->EditStation(0).height_uom_code = 0;
    ASSERT_TRUE(file->WriteAndNotify(0));
    EXPECT_TRUE(w->Height->text().isEmpty());
    EXPECT_EQ(w->HeightUnits->currentIndex(), -1);
    EXPECT_TRUE(w->HeightUnits->placeholderText().isEmpty());
    EXPECT_TRUE(w->IsUnchanged());
}

TEST_F(StationDetailsTest, NextReplacesTheWindowAndDeleteClosesIt)
{
    ASSERT_EQ(Add(Ed50Station("A", 50.0, 2.25, 100)), 0);
    ASSERT_EQ(Add(Ed50Station("B", 51.0, 3.5, 12)), 1);
    TStationDetails *w = Open(0);
    ASSERT_NE(w, nullptr);
    // Unsaved edits are asked about also on the read-only reference database: Cancel stays.
    ASSERT_TRUE(db->IsReadOnly());
    Type(w->Name, "A2");
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Cancel);
    QTest::mouseClick(w->NextBtn, Qt::LeftButton);
    EXPECT_EQ(Gui::LastMessageBox().text, "Record not saved\n\nStation 34000 A\nin " + Path("stations.stn") + "\n\n Save now?");
    EXPECT_EQ(WindowOf(34000), w);
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::No);
    QTest::mouseClick(w->NextBtn, Qt::LeftButton);
    Flush();
    EXPECT_EQ(file->GetStation(0).GetName(), "A");
    EXPECT_EQ(WindowOf(34000), nullptr);
    TStationDetails *second = WindowOf(34001);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Name->text(), "B");

    Gui::QueueMessageBoxAnswer(Gui::MsgResult::No);
    QTest::mouseClick(second->DeleteBtn, Qt::LeftButton);
    EXPECT_EQ(file->GetCount(), 2);
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Yes);
    QTest::mouseClick(second->DeleteBtn, Qt::LeftButton);
    Flush();
    EXPECT_EQ(file->GetCount(), 1);
    EXPECT_EQ(WindowOf(34001), nullptr);
    // The question names the station, and Enter keeps it.
    const Gui::MessageBoxRecord asked = Gui::TakeMessageBoxRecords().back();
    EXPECT_EQ(asked.text, "Station 34001 B will be permanently deleted\n\n CONFIRM DELETE?");
    EXPECT_EQ(asked.buttons, Gui::MsgButtons::YesNo | Gui::MsgButtons::DefaultSecond);
}

// "<" and ">" open the next station where this window stands, in its size and on the page it
// shows, step after step; the window the user moved and resized is the one followed.
TEST_F(StationDetailsTest, NextAndPreviousKeepThePlaceAndThePage)
{
    for (const char *name : {"A", "B", "C"})
        Add(Ed50Station(name, 50.0, 2.25, 100));
    TStationDetails *w = Open(0);
    ASSERT_NE(w, nullptr);
    w->setGeometry(QRect(137, 211, w->width() + 40, w->height() + 30));
    struct Step {
        bool next;
        int page; // the page shown before the step
        int code; // the station the new window shows
    };
    const Step steps[] = {{true, 2, 34001}, {true, 3, 34002}, {false, 1, 34001}, {false, 0, 34000}};
    for (const Step &step : steps) {
        SCOPED_TRACE(step.code);
        w->PageControl->setCurrentIndex(step.page);
        const QRect geometry = w->geometry();
        const QRect frame = w->frameGeometry();
        const QPoint at = w->pos();
        QTest::mouseClick(step.next ? w->NextBtn : w->PreviousBtn, Qt::LeftButton);
        Flush();
        TStationDetails *opened = WindowOf(step.code);
        ASSERT_NE(opened, nullptr);
        ASSERT_EQ(OpenWindows().size(), 1u);
        EXPECT_EQ(opened->geometry(), geometry);
        EXPECT_EQ(opened->frameGeometry(), frame);
        EXPECT_EQ(opened->pos(), at);
        EXPECT_EQ(opened->PageControl->currentIndex(), step.page);
        w = opened;
    }
}

// Positions move when a station before them goes: the window keeps to its station's code.
TEST_F(StationDetailsTest, TheWindowFollowsItsStationWhenAnotherWindowDeletes)
{
    for (const char *name : {"A", "B", "C"})
        Add(Ed50Station(name, 50.0, 2.25, 100));
    TStationDetails *a = Open(0);
    TStationDetails *c = Open(2);
    TStationDetails *b = Open(1);
    ASSERT_TRUE(a && b && c);

    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Yes);
    QTest::mouseClick(a->DeleteBtn, Qt::LeftButton);
    EXPECT_EQ(c->GetStationIndex(), 1);
    EXPECT_EQ(c->GetStationCode(), 34002);
    EXPECT_FALSE(c->NextBtn->isEnabled());
    EXPECT_FALSE(b->PreviousBtn->isEnabled());

    // A save from the window of C writes C, now at position 1, and nothing else.
    Type(c->Name, "C moved");
    QTest::mouseClick(c->SaveBtn, Qt::LeftButton);
    ASSERT_EQ(file->GetCount(), 2);
    EXPECT_EQ(file->GetStation(0).GetName(), "B");
    EXPECT_EQ(file->GetStation(1).GetName(), "C moved");
    EXPECT_EQ(file->GetStation(1).code, 34002);

    // The window of a station deleted elsewhere says so and closes; it writes nothing.
    Gui::TakeMessageBoxRecords();
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Yes);
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
    ASSERT_TRUE(file->DeleteStation(1));
    Flush();
    EXPECT_EQ(WindowOf(34002), nullptr);
    const auto boxes = Gui::TakeMessageBoxRecords();
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().text.find("34002 \"C moved\" has been deleted"), std::string::npos) << boxes.back().text;
    EXPECT_EQ(file->GetCount(), 1);
    EXPECT_EQ(file->GetStation(0).GetName(), "B");
}

// A station file that can no longer be written (its name now taken by a folder): Save, New, Copy
// and Delete report the reason and open or close no window.
TEST_F(StationDetailsTest, FailedWritesAreReportedAndChangeNoWindow)
{
    ASSERT_EQ(Add(Ed50Station("A", 50.0, 2.25, 100)), 0);
    TStationDetails *w = Open(0);
    ASSERT_NE(w, nullptr);
    fs::remove(Path("stations.stn"));
    fs::create_directory(Path("stations.stn"));

    Type(w->Name, "lost?");
    Gui::TakeMessageBoxRecords();
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
    QTest::mouseClick(w->SaveBtn, Qt::LeftButton);
    auto boxes = Gui::TakeMessageBoxRecords();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind("UNABLE TO SAVE DATA\n\n", 0), 0u) << boxes[0].text;
    EXPECT_GT(boxes[0].text.size(), std::string("UNABLE TO SAVE DATA\n\n").size());
    EXPECT_EQ(file->GetStation(0).GetName(), "A"); // the record is what the disk holds
    EXPECT_FALSE(w->IsUnchanged());                // so the edit still shows as unsaved

    for (QPushButton *button : {w->NewBtn, w->CopyBtn}) {
        Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
        QTest::mouseClick(button, Qt::LeftButton);
        boxes = Gui::TakeMessageBoxRecords();
        ASSERT_EQ(boxes.size(), 1u) << button->objectName().toStdString();
        EXPECT_EQ(boxes[0].kind, Gui::mkError);
        EXPECT_EQ(file->GetCount(), 1);
        EXPECT_EQ(OpenWindows().size(), 1u);
    }
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Yes);
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
    QTest::mouseClick(w->DeleteBtn, Qt::LeftButton);
    Flush();
    EXPECT_EQ(file->GetCount(), 1);
    EXPECT_EQ(WindowOf(34000), w);
    EXPECT_EQ(Gui::TakeMessageBoxRecords().back().kind, Gui::mkError);
}

TEST_F(StationDetailsTest, ShowStationFormRefusesPositionsOutsideTheFileAndPlacesTheWindow)
{
    EXPECT_FALSE(Gui::ShowStationForm(nullptr, 0, 0, 0, 0, db, file.get()));
    ASSERT_EQ(Add(Ed50Station("A", 50.0, 2.25, 100)), 0);
    EXPECT_FALSE(Gui::ShowStationForm(nullptr, 0, 1, 0, 0, db, file.get()));
    EXPECT_FALSE(Gui::ShowStationForm(nullptr, 0, 0, 0, 0, db, nullptr));
    TStationDetails *w = Open(0, 2);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->pos(), QPoint(200, 100));
    EXPECT_EQ(w->PageControl->currentWidget(), w->GridSheet);
    EXPECT_TRUE(w->GridComputeButton->isEnabled());
    // One station: both arrows off.
    EXPECT_FALSE(w->PreviousBtn->isEnabled());
    EXPECT_FALSE(w->NextBtn->isEnabled());
    EXPECT_EQ(w->Axis1->text(), "Easting:");
}

constexpr double UsSurveyFoot = 1200.0 / 3937.0; // metres

// A station on NAD83 in degrees with heights and coordinates in metres and no grid CRS yet.
KelvarinStation Nad83Station(KelvarinStation s)
{
    s.geog_crs_code = 4269;
    s.grid_crs_code = 0;
    s.X = 1000;
    s.Y = 2000;
    s.Z = 3000;
    s.elevation = 10;
    return s;
}

// Picks `code` in the CRS search dialog that "Change" opens (through the recently used codes).
void ChooseInTheSearchDialog(Domain::EPSG::EPSG_DB *db, int code)
{
    Gui::CRSEntitySearch(5, db, true).RememberCode(code);
    QTimer::singleShot(0, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<Gui::TEntitySearchDialog *>(w); dialog && dialog->isVisible()) {
                QTest::mouseClick(dialog->OkBtn, Qt::LeftButton);
                return;
            }
        ADD_FAILURE() << "no search dialog";
    });
}

// "Change" to the CRS of `code`, each box it shows answered with `answer`: the boxes shown.
std::vector<Gui::MessageBoxRecord> ChangeTo(TStationDetails *w, Domain::EPSG::EPSG_DB *db, int code,
                                            int answer = Gui::MsgResult::Ok)
{
    ChooseInTheSearchDialog(db, code);
    Gui::TakeMessageBoxRecords();
    Gui::QueueMessageBoxAnswer(answer);
    QTest::mouseClick(w->SelectGeogCRSButton, Qt::LeftButton);
    Gui::ClearNextMessageBoxAnswer();
    return Gui::TakeMessageBoxRecords();
}

TEST_F(StationDetailsTest, ChangingToAProjectedCRSComputesTheGridAtOnce)
{
    KelvarinStation s = Ed50Station("A", 50.5, 2.25, 100);
    s.geog_crs_code = 4326;
    s.grid_crs_code = 0;
    ASSERT_EQ(Add(s), 0);
    TStationDetails *w = Open(0);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->CRS->text(), "WGS 84");
    ChooseInTheSearchDialog(db, 32631);
    QTest::mouseClick(w->SelectGeogCRSButton, Qt::LeftButton);
    EXPECT_EQ(w->CRS->text(), "WGS 84 / UTM zone 31N");
    EXPECT_EQ(w->Projection->text(), "UTM zone 31N");
    EXPECT_EQ(w->CRS0->text(), "WGS 84");
    EXPECT_EQ(Gui::GetSelectedComboCode(w->GridUnits), 9001);
    EXPECT_NEAR(Num(w->E), 446809.4914, 1e-3); // cs2cs, as in the import tests
    EXPECT_NEAR(Num(w->N), 5594494.0283, 1e-3);
    EXPECT_TRUE(TStationDetails::IsFresh(w->E));
    EXPECT_TRUE(Gui::TakeMessageBoxRecords().empty());
    QTest::mouseClick(w->SaveBtn, Qt::LeftButton);
    EXPECT_EQ(file->GetStation(0).grid_crs_code, 32631);
    EXPECT_EQ(file->GetStation(0).geog_crs_code, 4326);
}

// The station as stored on disk now.
KelvarinStation OnDisk(const std::string &path)
{
    StationFile disk(path, nullptr);
    EXPECT_TRUE(disk.Read());
    return disk.GetCount() > 0 ? disk.GetStation(0) : KelvarinStation();
}

// The record is `before` byte for byte but for its name, which is `name`.
void ExpectOnlyTheNameChanged(const KelvarinStation &saved, const KelvarinStation &before, const std::string &name)
{
    EXPECT_EQ(saved.GetName(), name);
    KelvarinStation expected = before;
    std::memcpy(expected.name, saved.name, sizeof expected.name);
    EXPECT_EQ(std::memcmp(&expected, &saved, sizeof saved), 0)
        << "geog " << saved.geog_crs_code << " grid " << saved.grid_crs_code;
}

// A station on the user database's own CRSs (a geographic CRS and a grid on it) while the
// reference database is active, which cannot show them: a save changes only what the user
// changed, and keeps both CRS codes, every unit and every number as stored; the question before
// it names the CRSs it could not show. So too in a window that showed them on the user database
// and followed a switch to the reference. A CRS the user changes is saved as changed.
TEST_F(StationDetailsTest, ASaveKeepsTheCRSsTheActiveDatabaseCannotShow)
{
    SiteStation site;
    MakeSiteStation(site, {9001, 9003, 9102}); // the station's units, in both databases
    ASSERT_FALSE(HasFatalFailure());
    auto &user = site.user;
    const int geogCode = site.geogCode, gridCode = site.gridCode;
    const KelvarinStation before = site.before;

    TStationDetails *w = Open(0);
    ASSERT_NE(w, nullptr);
    // Nothing of the active database to show: the "..." buttons are disabled, not dead.
    EXPECT_FALSE(w->CRSButton->isEnabled());
    EXPECT_FALSE(w->ProjectionBtn->isEnabled());
    // The CRSs kept by their codes are neither blank nor invalid: the save asks nothing.
    Type(w->Name, "A2");
    Gui::TakeMessageBoxRecords();
    QTest::mouseClick(w->SaveBtn, Qt::LeftButton);
    EXPECT_TRUE(Gui::TakeMessageBoxRecords().empty());
    const std::string code = std::to_string(geogCode), gridText = std::to_string(gridCode);
    ExpectOnlyTheNameChanged(OnDisk(Path("stations.stn")), before, "A2");
    EXPECT_TRUE(w->IsUnchanged());

    // The grid CRS not found is still the station's: an easting emptied is refused, never
    // stored as 0 under it.
    Type(w->E, "");
    Gui::TakeMessageBoxRecords();
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
    QTest::mouseClick(w->SaveBtn, Qt::LeftButton);
    EXPECT_EQ(Gui::LastMessageBox().text, FieldRefusal("Easting", "", "a length in US survey foot"));
    ExpectOnlyTheNameChanged(OnDisk(Path("stations.stn")), before, "A2");
    w->ShowEntity();

    // Shown on the user database, then on the reference again, which the window says lacks them.
    EXPECT_TRUE(BoxesOf([&] { Gui::DBForm::FollowActiveDatabase(user.get()); }).empty());
    EXPECT_EQ(w->CRS->text(), "Site grid");
    EXPECT_EQ(w->Projection->text(), "UTM zone 31N");
    EXPECT_TRUE(w->CRSButton->isEnabled());
    EXPECT_TRUE(w->ProjectionBtn->isEnabled());
    const auto boxes = BoxesOf([&] { Gui::DBForm::FollowActiveDatabase(db); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("Coordinate Reference System " + gridText + " Site grid"), std::string::npos)
        << boxes[0].text;
    Type(w->Name, "A3");
    QTest::mouseClick(w->SaveBtn, Qt::LeftButton);
    EXPECT_TRUE(Gui::TakeMessageBoxRecords().empty());
    ExpectOnlyTheNameChanged(OnDisk(Path("stations.stn")), before, "A3");

    // A change the user makes is saved: to a geographic CRS, the station has no grid. Its
    // coordinates, in a CRS this database lacks, cannot be transformed: the change asks, No
    // leaves the station as it was, Yes clears them for coordinates of the new CRS.
    const std::vector<Gui::MessageBoxRecord> asked = ChangeTo(w, db, 4230, Gui::MsgResult::No);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, "Unable to transform the coordinates from CRS " + code +
                                 " (not in the active database)\n\nYes: change to ED50 and clear the "
                                 "coordinates.\nNo: keep the station in CRS " +
                                 gridText + " (not in the active database) with its coordinates.");
    EXPECT_EQ(w->CRS->text().toStdString(), "CRS " + gridText + " (not in the active database)");
    EXPECT_TRUE(w->IsUnchanged());
    ChangeTo(w, db, 4230, Gui::MsgResult::Yes);
    EXPECT_EQ(w->CRS->text(), "ED50");
    EXPECT_TRUE(w->Lat->text().isEmpty());
    EXPECT_TRUE(w->Projection->text().isEmpty());
    Type(w->Lat, "50.5");
    Type(w->Lon, "2.25");
    Type(w->Height, "100");
    QTest::mouseClick(w->GeoComputeButton, Qt::LeftButton);
    Gui::TakeMessageBoxRecords();
    QTest::mouseClick(w->SaveBtn, Qt::LeftButton);
    EXPECT_TRUE(Gui::TakeMessageBoxRecords().empty());
    const KelvarinStation saved = OnDisk(Path("stations.stn"));
    EXPECT_EQ(saved.geog_crs_code, 4230);
    EXPECT_EQ(saved.grid_crs_code, 0);
    EXPECT_NEAR(saved.latitude * 180 / M_PI, 50.5, 1e-12);
    EXPECT_NEAR(saved.X, ExpectedX, 1e-3);
}

// Where the active database lacks a CRS or unit the station holds, its field shows the stored
// code, not a blank: the CRS and projection fields on the reference database, a unit list on a
// database without that unit. Showing them is no edit, the computations that need them say why
// they cannot be done, and the database that holds them shows their names again.
TEST_F(StationDetailsTest, TheCRSsAndUnitsTheActiveDatabaseLacksAreShownByTheirCodes)
{
    SiteStation site;
    MakeSiteStation(site, {9001, 9102}); // US survey feet only in the reference database
    ASSERT_FALSE(HasFatalFailure());
    const std::string grid = std::to_string(site.gridCode), geog = std::to_string(site.geogCode);
    const std::string missingGrid = "CRS " + grid + " (not in the active database)";
    const std::string missingFeet = "Unit 9003 (not in the active database)";
    TStationDetails *w = Open(0, 2);
    ASSERT_NE(w, nullptr);
    const auto expectShown = [&](const std::string &crs, const std::string &projection, const std::string &units) {
        EXPECT_EQ(w->CRS->text().toStdString(), crs);
        EXPECT_EQ(w->CRS->toolTip(), w->CRS->text()) << "a text longer than its field is shown whole";
        EXPECT_EQ(w->Projection->text().toStdString(), projection);
        for (QComboBox *list : {w->GridUnits, w->ElevationUnits}) {
            const bool missing = units == missingFeet;
            EXPECT_EQ(list->currentIndex() < 0, missing) << list->objectName().toStdString();
            EXPECT_EQ((missing ? list->placeholderText() : list->currentText()).toStdString(), units);
        }
        EXPECT_TRUE(w->IsUnchanged());
    };
    expectShown(missingGrid, "Projection of " + missingGrid, "US survey foot");
    EXPECT_EQ(w->E->text(), "1465895.123");

    // A computation that needs the CRS says which is missing, and computes nothing.
    Type(w->E, "1465895.123");
    Gui::TakeMessageBoxRecords();
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
    QTest::mouseClick(w->GridComputeButton, Qt::LeftButton);
    EXPECT_EQ(Gui::LastMessageBox().text, "Unable to compute\n\nCRS " + geog + " (not in the active database)");
    EXPECT_EQ(w->Lat->text().toStdString(), "50.12345679");

    // The user database: the CRS names, and the unit it lacks by its code, its values as stored.
    BoxesOf([&] { Gui::DBForm::FollowActiveDatabase(site.user.get()); });
    ASSERT_EQ(w->GetDatabase(), site.user.get());
    expectShown("Site grid", "UTM zone 31N", missingFeet);
    EXPECT_EQ(w->Elevation->text(), "269.786205833333");
    // Back on the reference database: the unit's name again, the CRSs by code.
    BoxesOf([&] { Gui::DBForm::FollowActiveDatabase(db); });
    expectShown(missingGrid, "Projection of " + missingGrid, "US survey foot");
    EXPECT_EQ(w->Elevation->text(), "269.786");

    // Saved on either database, the station keeps every code and value byte for byte.
    Type(w->Name, "A2");
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Yes);
    QTest::mouseClick(w->SaveBtn, Qt::LeftButton);
    ExpectOnlyTheNameChanged(OnDisk(Path("stations.stn")), site.before, "A2");
    BoxesOf([&] { Gui::DBForm::FollowActiveDatabase(site.user.get()); });
    EXPECT_EQ(w->CRS->text(), "Site grid");
    // The units it lacks are kept by their codes too: neither blank nor invalid, nothing asked.
    Type(w->Name, "A3");
    Gui::TakeMessageBoxRecords();
    QTest::mouseClick(w->SaveBtn, Qt::LeftButton);
    EXPECT_TRUE(Gui::TakeMessageBoxRecords().empty());
    ExpectOnlyTheNameChanged(OnDisk(Path("stations.stn")), site.before, "A3");
    BoxesOf([&] { Gui::DBForm::FollowActiveDatabase(db); });

    // So too in a window with an edit, which keeps its fields as they are across the switches.
    Type(w->Name, "A4");
    BoxesOf([&] { Gui::DBForm::FollowActiveDatabase(site.user.get()); });
    EXPECT_EQ(w->GridUnits->currentIndex(), -1);
    EXPECT_EQ(w->GridUnits->placeholderText().toStdString(), missingFeet);
    BoxesOf([&] { Gui::DBForm::FollowActiveDatabase(db); });
    for (QComboBox *list : {w->GridUnits, w->ElevationUnits})
        EXPECT_EQ(list->currentText().toStdString(), "US survey foot") << list->objectName().toStdString();
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Yes);
    QTest::mouseClick(w->SaveBtn, Qt::LeftButton);
    ExpectOnlyTheNameChanged(OnDisk(Path("stations.stn")), site.before, "A4");
}

// Values shown in a unit chosen on one database stay in it when another database, which lacks
// that unit, becomes active: a save there refuses them by their list and unit rather than store
// them as numbers of the station's unit (kilometres as US survey feet) or of a unit chosen now,
// and saves them once a database that holds the unit is active again.
TEST_F(StationDetailsTest, ValuesInAUnitTheActiveDatabaseLacksAreNotSavedInAnother)
{
    SiteStation site;
    MakeSiteStation(site, {9001, 9102}); // no kilometre, no grad
    ASSERT_FALSE(HasFatalFailure());
    TStationDetails *w = Open(0, 2);
    ASSERT_NE(w, nullptr);
    const Domain::EPSG::UOM *foot = db->UOMDAO->GetByCode(9003), *km = db->UOMDAO->GetByCode(9036);
    struct Case {
        QComboBox *list;
        int unit;
        const char *refusal;
    } cases[] = {
        {w->GridUnits, 9036, "Grid unit: the values are in unit 9036 (not in the active database)"},
        {w->GeoUnits, 9105, "Latitude and longitude unit: the values are in unit 9105 (not in the active database)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.refusal);
        Gui::SelectComboCode(c.list, c.unit);
        Type(w->Name, "A2");
        BoxesOf([&] { Gui::DBForm::FollowActiveDatabase(site.user.get()); });
        ASSERT_EQ(c.list->currentIndex(), -1);
        // Neither as they stand nor with a unit of this database chosen over them.
        for (bool metre : {false, true}) {
            if (metre)
                Gui::SelectComboCode(c.list, c.list == w->GeoUnits ? 9102 : 9001);
            Gui::TakeMessageBoxRecords();
            Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
            QTest::mouseClick(w->SaveBtn, Qt::LeftButton);
            const auto boxes = Gui::TakeMessageBoxRecords();
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text.rfind(c.refusal, 0), 0u) << boxes[0].text;
            EXPECT_EQ(w->focusWidget(), c.list);
            EXPECT_EQ(OnDisk(Path("stations.stn")).GetName(), site.before.GetName());
        }
        BoxesOf([&] { Gui::DBForm::FollowActiveDatabase(db); });
        Gui::SelectComboCode(c.list, c.unit);
    }
    // Back where the units are: saved in them.
    Gui::TakeMessageBoxRecords();
    QTest::mouseClick(w->SaveBtn, Qt::LeftButton);
    EXPECT_TRUE(Gui::TakeMessageBoxRecords().empty());
    const KelvarinStation saved = OnDisk(Path("stations.stn"));
    EXPECT_EQ(saved.GetName(), "A2");
    EXPECT_EQ(saved.grid_uom_code, 9036);
    EXPECT_EQ(saved.geog_uom_code, 9105);
    EXPECT_NEAR(saved.easting, foot->ConvertValue(km, site.before.easting), 1e-6);
    EXPECT_NEAR(saved.latitude, site.before.latitude, 1e-9);
}

// Values stored in a unit the active database lacks cannot be converted: a unit chosen over them
// would only relabel them (feet saved as metres). The choice is refused, naming the list and the
// unit, and the list goes back to the unit by its code; typed over, the values take the unit chosen.
TEST_F(StationDetailsTest, AUnitChosenOverValuesOfAUnitTheDatabaseLacksIsRefused)
{
    SiteStation site;
    MakeSiteStation(site, {9001, 9102}); // US survey feet only in the reference database
    ASSERT_FALSE(HasFatalFailure());
    TStationDetails *w = Open(0, 2);
    ASSERT_NE(w, nullptr);
    BoxesOf([&] { Gui::DBForm::FollowActiveDatabase(site.user.get()); });
    ASSERT_EQ(w->GridUnits->currentIndex(), -1);
    const QString easting = w->E->text(), elevation = w->Elevation->text();

    Gui::TakeMessageBoxRecords();
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
    Gui::SelectComboCode(w->GridUnits, 9001);
    auto boxes = Gui::TakeMessageBoxRecords();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind("Grid unit: the values are in unit 9003 (not in the active database) and cannot "
                                  "be converted to metre here",
                                  0),
              0u)
        << boxes[0].text;
    EXPECT_EQ(w->GridUnits->currentIndex(), -1);
    EXPECT_EQ(w->GridUnits->placeholderText(), "Unit 9003 (not in the active database)");
    EXPECT_EQ(w->E->text(), easting);
    EXPECT_TRUE(w->IsUnchanged());

    // An elevation typed anew is in the unit chosen for it.
    Type(w->Elevation, "250.5");
    Gui::SelectComboCode(w->ElevationUnits, 9001);
    EXPECT_TRUE(Gui::TakeMessageBoxRecords().empty());
    EXPECT_EQ(w->ElevationUnits->currentText(), "metre");
    EXPECT_EQ(w->Elevation->text(), "250.5");
    QTest::mouseClick(w->SaveBtn, Qt::LeftButton);
    EXPECT_TRUE(Gui::TakeMessageBoxRecords().empty());
    const KelvarinStation saved = OnDisk(Path("stations.stn"));
    EXPECT_EQ(saved.elevation_uom_code, 9001);
    EXPECT_EQ(saved.elevation, 250.5);
    EXPECT_EQ(saved.grid_uom_code, 9003);
    EXPECT_EQ(saved.easting, site.before.easting);
    EXPECT_NE(elevation, w->Elevation->text());
}

// A station imported without a height or an elevation holds none, so it needs no unit for them:
// its save asks nothing and keeps both without a unit. A value typed there without a unit is
// asked about, naming the unit.
TEST_F(StationDetailsTest, AnEmptyHeightOrElevationNeedsNoUnit)
{
    KelvarinStation s = Ed50Station("A", 50.0, 2.25, 0);
    s.height_uom_code = 0;
    s.elevation_uom_code = 0;
    s.elevation = 0;
    s.easting = 446806.9484;
    s.northing = 5594607.6725;
    ASSERT_EQ(Add(s), 0);
    const KelvarinStation before = OnDisk(Path("stations.stn"));
    TStationDetails *w = Open(0, 2);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->Height->text().isEmpty());
    ASSERT_TRUE(w->Elevation->text().isEmpty());
    Type(w->Name, "A2");
    Gui::TakeMessageBoxRecords();
    QTest::mouseClick(w->SaveBtn, Qt::LeftButton);
    EXPECT_TRUE(Gui::TakeMessageBoxRecords().empty());
    ExpectOnlyTheNameChanged(OnDisk(Path("stations.stn")), before, "A2");

    Type(w->Elevation, "12.5");
    Type(w->Height, "3");
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::No);
    QTest::mouseClick(w->SaveBtn, Qt::LeftButton);
    EXPECT_EQ(Gui::LastMessageBox().text,
              "Height unit and Elevation unit are blank or invalid.\n\nContinue with save?");
    EXPECT_EQ(w->focusWidget(), w->HeightUnits);
    ExpectOnlyTheNameChanged(OnDisk(Path("stations.stn")), before, "A2");
}

// A change to a CRS that no transformation reaches from the station's, or for which none of several
// is chosen, asks one question, which says why: No leaves the station as it was (CRS, units, coordinates, colours); Yes changes it with
// the coordinates cleared, marked as wanting values, and kept on the "Previous Geographic" page,
// and computes nothing from the empty fields. Projected or not, the same.
TEST_F(StationDetailsTest, ACRSChangeWithoutATransformationAsksOnceAndNoChangesNothing)
{
    const std::string none = "Unable to find transformation from ED50 (geographic 2D) to ";
    struct Case {
        const char *name;
        int target;
        int answer;
        std::string why, targetName;
        int axisUnit;
        bool cancelTheList; // the target has several transformations: none is chosen
    };
    const Case cases[] = {
        {"geographic, No", 4283, Gui::MsgResult::No, none + "GDA94 (geographic 2D)", "GDA94", 9001, false},
        {"geographic, Yes", 4283, Gui::MsgResult::Yes, none + "GDA94 (geographic 2D)", "GDA94", 9001, false},
        {"projected in feet, No", 2227, Gui::MsgResult::No, none + "NAD83 (geographic 2D)",
         "NAD83 / California zone 3 (ftUS)", 9003, false},
        {"projected in feet, Yes", 2227, Gui::MsgResult::Yes, none + "NAD83 (geographic 2D)",
         "NAD83 / California zone 3 (ftUS)", 9003, false},
        {"none chosen, No", 4326, Gui::MsgResult::No,
         "No transformation from ED50 (geographic 2D) to WGS 84 (geographic 2D) was chosen (39 were offered)", "WGS 84", 9001, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KelvarinStation s = Nad83Station(Ed50Station(c.name, 50.5, 2.25, 100));
        s.geog_crs_code = 4230;
        const int position = Add(s);
        TStationDetails *w = Open(position);
        ASSERT_NE(w, nullptr);
        const QString lat = w->Lat->text(), height = w->Height->text(), elevation = w->Elevation->text();
        if (c.cancelTheList)
            GuiTest::WhenModalOf<Gui::TTransformationListDialog>([](Gui::TTransformationListDialog *dialog) {
                QTest::mouseClick(dialog->CancelButton, Qt::LeftButton);
            });
        const auto boxes = ChangeTo(w, db, c.target, c.answer);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].buttons, Gui::MsgButtons::YesNo | Gui::MsgButtons::DefaultSecond); // Yes clears
        EXPECT_EQ(boxes[0].text, c.why + "\n\nYes: change to " + c.targetName +
                                     " and clear the coordinates.\nNo: keep the station in ED50 with its "
                                     "coordinates.");
        if (c.answer == Gui::MsgResult::No) {
            EXPECT_EQ(w->CRS->text(), "ED50");
            EXPECT_EQ(w->GetGeographicCRS()->GetCode(), 4230);
            EXPECT_EQ(w->GetGridCRS(), nullptr);
            EXPECT_EQ(w->Lat->text(), lat);
            EXPECT_EQ(w->Height->text(), height);
            EXPECT_EQ(Gui::GetSelectedComboCode(w->HeightUnits), 9001);
            for (QLineEdit *edit : {w->Lat, w->Lon, w->Height, w->X, w->Y, w->Z})
                EXPECT_TRUE(TStationDetails::IsFresh(edit)) << edit->objectName().toStdString();
            EXPECT_TRUE(w->IsUnchanged()); // closing asks nothing: nothing was changed
            continue;
        }
        EXPECT_EQ(w->CRS->text(), QString::fromStdString(c.targetName));
        for (QLineEdit *edit : {w->Lat, w->Lon, w->Height, w->X, w->Y, w->Z, w->E, w->N, w->Convergence,
                                w->ScaleFactor}) {
            EXPECT_TRUE(edit->text().isEmpty()) << edit->objectName().toStdString();
            EXPECT_TRUE(TStationDetails::IsStale(edit)) << edit->objectName().toStdString();
        }
        EXPECT_FALSE(w->GeoComputeButton->isEnabled());
        EXPECT_EQ(w->CRS0->text(), "ED50");
        EXPECT_EQ(w->Lat0->text(), lat);
        EXPECT_EQ(Gui::GetSelectedComboCode(w->HeightUnits), c.axisUnit);
        EXPECT_EQ(Gui::GetSelectedComboCode(w->ElevationUnits), c.axisUnit);
        if (c.axisUnit == 9003) {
            EXPECT_EQ(w->Height0->text(), "328.083"); // the cleared height, in the unit now shown
            EXPECT_EQ(w->Elevation->text(), "32.808");
        } else {
            EXPECT_EQ(w->Elevation->text(), elevation);
        }
    }
}

// A station file the user made read-only is not replaced by Save: the failure is shown with its
// reason and the file keeps its bytes and its mode.
TEST_F(StationDetailsTest, SaveOnAReadOnlyStationFileIsRefusedWithItsReason)
{
    ASSERT_EQ(Add(Ed50Station("A", 50.0, 2.25, 100)), 0);
    TStationDetails *w = Open(0);
    ASSERT_NE(w, nullptr);
    const auto readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const std::uintmax_t size = fs::file_size(Path("stations.stn"));
    fs::permissions(Path("stations.stn"), readOnly);

    Type(w->Name, "renamed");
    Gui::TakeMessageBoxRecords();
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
    QTest::mouseClick(w->SaveBtn, Qt::LeftButton);
    const auto boxes = Gui::TakeMessageBoxRecords();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind("UNABLE TO SAVE DATA\n\n", 0), 0u) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("read-only"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(fs::status(Path("stations.stn")).permissions() & fs::perms::all, readOnly);
    EXPECT_EQ(fs::file_size(Path("stations.stn")), size);
    StationFile disk(Path("stations.stn"), nullptr);
    ASSERT_TRUE(disk.Read());
    EXPECT_EQ(disk.GetStation(0).GetName(), "A");
    fs::permissions(Path("stations.stn"), readOnly | fs::perms::owner_write);
}

// A change to a CRS in US survey feet switches the height, geocentric, grid and elevation units to
// feet; the texts go with them, so 100 m stays 100 m, saved and shown, and a later change by hand
// converts from feet. Beside it the same change to a CRS in metres changes no text.
TEST_F(StationDetailsTest, ChangingToAFeetCRSKeepsEveryValueInItsUnit)
{
    ASSERT_EQ(Add(Nad83Station(Ed50Station("Feet", 37.75, -122.25, 100))), 0);
    ASSERT_EQ(Add(Nad83Station(Ed50Station("Metres", 37.75, -122.25, 100))), 1);
    TStationDetails *w = Open(0);
    ASSERT_NE(w, nullptr);
    ChooseInTheSearchDialog(db, 2227);
    QTest::mouseClick(w->SelectGeogCRSButton, Qt::LeftButton);
    EXPECT_TRUE(Gui::TakeMessageBoxRecords().empty());
    EXPECT_EQ(w->CRS->text(), "NAD83 / California zone 3 (ftUS)");
    for (QComboBox *combo : {w->HeightUnits, w->CartUnits, w->GridUnits, w->ElevationUnits})
        EXPECT_EQ(Gui::GetSelectedComboCode(combo), 9003) << combo->objectName().toStdString();
    EXPECT_EQ(w->Height->text(), "328.083"); // 100 m, in the foot's format
    EXPECT_EQ(w->X->text(), "3280.833");
    EXPECT_EQ(w->Elevation->text(), "32.808");
    // cs2cs EPSG:4269 EPSG:2227 of 37.75 -122.25: 6055738.4462 2100284.3814 (US survey feet)
    EXPECT_NEAR(Num(w->E), 6055738.4462, 1e-3);
    EXPECT_NEAR(Num(w->N), 2100284.3814, 1e-3);

    QTest::mouseClick(w->SaveBtn, Qt::LeftButton);
    EXPECT_TRUE(Gui::TakeMessageBoxRecords().empty());
    StationFile disk(Path("stations.stn"), nullptr);
    ASSERT_TRUE(disk.Read());
    const KelvarinStation &saved = disk.GetStation(0);
    EXPECT_EQ(saved.grid_crs_code, 2227);
    EXPECT_EQ(saved.height_uom_code, 9003);
    EXPECT_NEAR(saved.height * UsSurveyFoot, 100.0, 1e-3);
    EXPECT_EQ(saved.geocen_uom_code, 9003);
    EXPECT_NEAR(saved.X * UsSurveyFoot, 1000.0, 1e-3);
    EXPECT_EQ(saved.elevation_uom_code, 9003);
    EXPECT_NEAR(saved.elevation * UsSurveyFoot, 10.0, 1e-3);
    EXPECT_EQ(saved.grid_uom_code, 9003);
    EXPECT_NEAR(saved.easting, 6055738.4462, 1e-3);
    EXPECT_EQ(w->Height->text(), "328.083"); // the stored record shown again

    // By hand back to metres: converted from the unit the text is in.
    Gui::SelectComboCode(w->HeightUnits, 9001);
    EXPECT_EQ(w->Height->text(), "100.000");
    Gui::SelectComboCode(w->ElevationUnits, 9001);
    EXPECT_EQ(w->Elevation->text(), "10.000");

    TStationDetails *m = Open(1);
    ASSERT_NE(m, nullptr);
    ChooseInTheSearchDialog(db, 26910);
    QTest::mouseClick(m->SelectGeogCRSButton, Qt::LeftButton);
    EXPECT_EQ(Gui::GetSelectedComboCode(m->HeightUnits), 9001);
    EXPECT_EQ(m->Height->text(), "100.000");
    EXPECT_EQ(m->X->text(), "1000.000");
    // cs2cs EPSG:4269 EPSG:26910: 566071.3842 4178342.3445
    EXPECT_NEAR(Num(m->E), 566071.3842, 1e-3);
    EXPECT_NEAR(Num(m->N), 4178342.3445, 1e-3);
}

// Every number and angle field with each bad text, through Save and through each compute button:
// an error box that names the field and quotes the text, the focus on the field (marked stale),
// the station file untouched and no field computed.
TEST_F(StationDetailsTest, TextsThatAreNoNumbersAreRefusedBySaveAndEveryComputeButton)
{
    ASSERT_EQ(Add(Ed50Station("A", 50.0, 2.25, 100)), 0);
    TStationDetails *w = Open(0, 1);
    ASSERT_NE(w, nullptr);
    const std::string before = Read(Path("stations.stn"));
    const char *const badTexts[] = {"4x8 abc", "abc", "--1", "", "1e999", "nan", "52,5"};
    struct Row {
        QLineEdit *field;
        std::string label, expected;
        QPushButton *button;
    };
    const std::string angle = "an angle in degree", length = "a length in metre";
    const std::string number = "a number";
    const std::vector<Row> rows = {
        {w->Lat, "Latitude", angle, w->SaveBtn},          {w->Lon, "Longitude", angle, w->SaveBtn},
        {w->Height, "Height", length, w->SaveBtn},        {w->Epoch, "Epoch", number, w->SaveBtn},
        {w->X, "X", length, w->SaveBtn},                  {w->Y, "Y", length, w->SaveBtn},
        {w->Z, "Z", length, w->SaveBtn},                  {w->E, "Easting", length, w->SaveBtn},
        {w->N, "Northing", length, w->SaveBtn},           {w->Elevation, "Elevation", length, w->SaveBtn},
        {w->Lat, "Latitude", angle, w->GeoComputeButton}, {w->Lon, "Longitude", angle, w->GeoComputeButton},
        {w->Height, "Height", length, w->GeoComputeButton}, {w->X, "X", length, w->CartComputeButton},
        {w->Y, "Y", length, w->CartComputeButton},        {w->Z, "Z", length, w->CartComputeButton},
        {w->E, "Easting", length, w->GridComputeButton},  {w->N, "Northing", length, w->GridComputeButton}};
    QList<QLineEdit *> all = w->findChildren<QLineEdit *>();
    for (const Row &row : rows) {
        for (const char *bad : badTexts) {
            if (row.field == w->Epoch && std::string(bad).empty())
                continue; // an empty epoch is no epoch
            SCOPED_TRACE(row.label + " \"" + bad + "\" " + row.button->objectName().toStdString());
            w->ShowEntity();
            Type(row.field, bad);
            if (row.button == w->GeoComputeButton)
                w->GeoComputeButton->setText(TStationDetails::BothCaption);
            row.button->setEnabled(true);
            std::map<QLineEdit *, QString> texts;
            for (QLineEdit *edit : all)
                texts[edit] = edit->text();
            Gui::TakeMessageBoxRecords();
            Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
            QTest::mouseClick(row.button, Qt::LeftButton);
            const auto boxes = Gui::TakeMessageBoxRecords();
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].kind, Gui::mkError);
            // Written out, not built as the window builds it: a decimal comma is said to be one.
            const std::string typed = bad;
            const std::string said = typed.empty() ? row.label + ": " + row.expected + " is required"
                                                   : row.label + ": \"" + typed + "\" is not " + row.expected;
            EXPECT_EQ(boxes[0].text, typed == "52,5" ? said + " (\".\" is the decimal separator)" : said);
            EXPECT_EQ(w->focusWidget(), row.field);
            EXPECT_TRUE(TStationDetails::IsStale(row.field)); // not coloured as accepted
            for (QLineEdit *edit : all)
                EXPECT_EQ(edit->text(), texts[edit]) << edit->objectName().toStdString();
            EXPECT_EQ(Read(Path("stations.stn")), before);
        }
    }
    Gui::ClearNextMessageBoxAnswer();
}

// The latitude, longitude and height show a whole DMS value; the grid labels are never empty; a
// grid that cannot be computed is said.
TEST_F(StationDetailsTest, FieldsShowWholeValuesAndTheGridSaysWhyItIsNotComputed)
{
    KelvarinStation s = Ed50Station("A", -45.123456789, -172.987654321, -1234.5678);
    s.geog_uom_code = 9108;
    s.grid_crs_code = 0;
    ASSERT_EQ(Add(s), 0);
    TStationDetails *w = Open(0);
    ASSERT_NE(w, nullptr);
    w->layout()->activate();
    QCoreApplication::processEvents();
    for (QLineEdit *edit : {w->Lat, w->Lon, w->Height}) {
        SCOPED_TRACE(edit->objectName().toStdString());
        EXPECT_GE(edit->width(), TStationDetails::FieldWidthFor(edit, edit->text()));
        EXPECT_GT(edit->width(), edit->fontMetrics().horizontalAdvance(edit->text()));
    }
    EXPECT_EQ(w->Lat->text().size(), 17) << w->Lat->text().toStdString(); // six decimals of seconds
    EXPECT_EQ(w->Axis1->text(), "Easting:");
    EXPECT_EQ(w->Axis2->text(), "Northing:");
    for (QLabel *label : w->findChildren<QLabel *>()) {
        if (label != w->EPSGCode) {
            EXPECT_NE(label->text().trimmed(), ":");
        }
    }
}

// 90 degrees from the central meridian a transverse Mercator has no grid coordinates: the
// geocentric ones are computed and the window says why the grid ones are not.
TEST_F(StationDetailsTest, AGridThatCannotBeComputedIsSaid)
{
    ASSERT_EQ(Add(Ed50Station("A", 50.0, 2.25, 100)), 0);
    TStationDetails *w = Open(0, 1);
    ASSERT_NE(w, nullptr);
    const QString easting = w->E->text();
    Type(w->Lat, "0");
    Type(w->Lon, "93");
    ASSERT_EQ(w->GeoComputeButton->text(), TStationDetails::BothCaption);
    Gui::TakeMessageBoxRecords();
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
    QTest::mouseClick(w->GeoComputeButton, Qt::LeftButton);
    const auto boxes = Gui::TakeMessageBoxRecords();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Grid coordinates not computed: the projection of ED50 / UTM zone 31N cannot take "
                             "this latitude and longitude.");
    EXPECT_TRUE(TStationDetails::IsFresh(w->X));
    EXPECT_NEAR(Num(w->Y), (6378388.0 + 100.0) * std::sin(93 * M_PI / 180), 1e-3); // (a + h) sin(lon) on the equator
    EXPECT_TRUE(TStationDetails::IsStale(w->E));
    EXPECT_EQ(w->E->text(), easting);
}

// Answers the transformation list that opens next with the row of `code` (the CRS search dialog
// comes first).
void ChooseInTheTransformationList(int code, std::vector<int> *listed)
{
    GuiTest::WhenModalOf<Gui::TTransformationListDialog>([code, listed](Gui::TTransformationListDialog *dialog) {
        for (int row = 0; row < dialog->TransList->RowCount(); ++row) {
            listed->push_back(dialog->TransList->RowText(row, 0).toInt());
            if (listed->back() == code)
                dialog->TransList->SetItemIndex(row);
        }
        QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
    });
}

// A change to a CRS in feet on another datum: the height, switched to feet first, is read in
// feet by the transformation and comes out as the same height.
TEST_F(StationDetailsTest, TheTransformationReadsTheHeightInTheUnitItIsIn)
{
    KelvarinStation s = Ed50Station("A", 37.75, -122.25, 100);
    s.geog_crs_code = 4326;
    s.grid_crs_code = 0;
    ASSERT_EQ(Add(s), 0);
    TStationDetails *w = Open(0);
    ASSERT_NE(w, nullptr);
    std::vector<int> listed;
    // A latitude that does not read stops the change before anything is transformed or cleared.
    const QString latitude = w->Lat->text();
    const QString crs = w->CRS->text();
    Type(w->Lat, "4x8 abc");
    ChooseInTheTransformationList(1188, &listed);
    auto boxes = ChangeTo(w, db, 2227);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Latitude: \"4x8 abc\" is not an angle in degree");
    EXPECT_EQ(w->Lat->text(), "4x8 abc");
    EXPECT_FALSE(w->Height->text().isEmpty());
    EXPECT_EQ(w->Height0->text(), "");
    // Not even the CRS changes, so a later save cannot store these coordinates under 2227.
    EXPECT_EQ(w->CRS->text(), crs);

    w->Lat->setText(latitude);
    listed.clear();
    ChooseInTheSearchDialog(db, 2227);
    ChooseInTheTransformationList(1188, &listed); // NAD83 to WGS 84 (1): no shift
    QTest::mouseClick(w->SelectGeogCRSButton, Qt::LeftButton);
    ASSERT_NE(std::find(listed.begin(), listed.end(), 1188), listed.end());
    EXPECT_EQ(w->CRS->text(), "NAD83 / California zone 3 (ftUS)");
    EXPECT_EQ(Gui::GetSelectedComboCode(w->HeightUnits), 9003);
    EXPECT_NEAR(Num(w->Height) * UsSurveyFoot, 100.0, 1e-3); // WGS 84 and GRS 1980 differ by 0.1 mm here
    EXPECT_EQ(w->Height0->text(), "328.083"); // the former text, in the same unit
    EXPECT_NEAR(Num(w->E), 6055738.4462, 1e-3);
}

// A change to a CRS in feet whose grid cannot be computed for the station: the grid and elevation
// units go back, and the elevation with them; the height stays converted to feet.
TEST_F(StationDetailsTest, AFailedGridAfterACRSChangeTakesTheElevationBackInItsUnit)
{
    KelvarinStation s = Nad83Station(Ed50Station("A", 0.0, 9.0, 100)); // 90 degrees off the meridian
    ASSERT_EQ(Add(s), 0);
    TStationDetails *w = Open(0);
    ASSERT_NE(w, nullptr);
    const auto boxes = ChangeTo(w, db, 2236); // NAD83 / Florida East (ftUS): transverse Mercator, 81 W
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("Grid coordinates not computed"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(Gui::GetSelectedComboCode(w->GridUnits), 9001);
    EXPECT_EQ(Gui::GetSelectedComboCode(w->ElevationUnits), 9001);
    EXPECT_NEAR(Num(w->Elevation), 10.0, 1e-9);
    EXPECT_EQ(Gui::GetSelectedComboCode(w->HeightUnits), 9003);
    EXPECT_EQ(w->Height->text(), "328.083");
    Gui::SelectComboCode(w->ElevationUnits, 9003);
    EXPECT_EQ(w->Elevation->text(), "32.808");
}

// NTF (Paris): latitude and longitude in grads from the Paris meridian, read and written in grads,
// refused in grads, and computed to geocentric coordinates on Greenwich.
TEST_F(StationDetailsTest, GradsFromTheParisMeridianAreReadInGrads)
{
    KelvarinStation s = Ed50Station("Paris", 49.05, 1.35, 100); // 54.5 and 1.5 grads
    s.geog_crs_code = 4807;
    s.geog_uom_code = 9105;
    s.grid_crs_code = 0;
    ASSERT_EQ(Add(s), 0);
    TStationDetails *w = Open(0);
    ASSERT_NE(w, nullptr);
    EXPECT_NEAR(Num(w->Lat), 54.5, 1e-9);
    EXPECT_NEAR(Num(w->Lon), 1.5, 1e-9);

    const std::string before = Read(Path("stations.stn"));
    Type(w->Lat, "54,5");
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
    QTest::mouseClick(w->SaveBtn, Qt::LeftButton);
    EXPECT_EQ(Gui::LastMessageBox().text, "Latitude: \"54,5\" is not an angle in grad (\".\" is the decimal separator)");
    EXPECT_EQ(Read(Path("stations.stn")), before);

    Type(w->Lat, "54.5");
    Type(w->Height, "100");
    ASSERT_EQ(w->GeoComputeButton->text(), TStationDetails::GeocentricCaption);
    Gui::TakeMessageBoxRecords();
    QTest::mouseClick(w->GeoComputeButton, Qt::LeftButton);
    EXPECT_TRUE(Gui::TakeMessageBoxRecords().empty());
    // cs2cs +proj=longlat +ellps=clrk80ign +pm=paris +to +proj=geocent +ellps=clrk80ign of
    // 1.35 49.05 100: 4179836.5358 269362.3645 4793987.9471
    EXPECT_NEAR(Num(w->X), 4179836.5358, 1e-3);
    EXPECT_NEAR(Num(w->Y), 269362.3645, 1e-3);
    EXPECT_NEAR(Num(w->Z), 4793987.9471, 1e-3);
    QTest::mouseClick(w->SaveBtn, Qt::LeftButton);
    EXPECT_EQ(file->GetStation(0).geog_uom_code, 9105);
    EXPECT_NEAR(file->GetStation(0).latitude * 180 / M_PI, 49.05, 1e-12);
    EXPECT_NEAR(file->GetStation(0).X, 4179836.5358, 1e-3);
}

// Lets go of the watchers of modal windows that did not open, so that none answers a later one.
void DropModalWatchers()
{
    for (const QPointer<QTimer> &watcher : GuiTest::PendingModalWatchers())
        delete watcher.data();
    GuiTest::PendingModalWatchers().clear();
}

// The coordinates are transformed only from the CRS they are in. A station on RD New (Amersfoort)
// goes to NAD83(HARN) / Michigan Oblique Mercator, which no transformation reaches: cleared. New
// NAD83(HARN) values are typed and computed. A change to ETRS89-extended / LAEA Europe offers none
// of Amersfoort's nine transformations to ETRS89 (NAD83(HARN) has none) and, declined, leaves the
// station as typed, which Save stores. A change to WGS 84 / UTM 16N then lists the NAD83(HARN) to
// WGS 84 transformations only.
TEST_F(StationDetailsTest, ATransformationIsOfferedOnlyFromTheCRSTheCoordinatesAreIn)
{
    KelvarinStation s = Ed50Station("Pillar", 52.0, 5.0, 100);
    s.geog_crs_code = 4289;
    s.grid_crs_code = 28992;
    ASSERT_EQ(Add(s), 0);
    TStationDetails *w = Open(0);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->CRS->text(), "Amersfoort / RD New");

    auto boxes = ChangeTo(w, db, 3079, Gui::MsgResult::Yes);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind("Unable to find transformation from Amersfoort (geographic 2D) to "
                                  "NAD83(HARN) (geographic 2D)\n\n",
                                  0),
              0u)
        << boxes[0].text;
    EXPECT_EQ(w->CRS->text(), "NAD83(HARN) / Michigan Oblique Mercator");

    Type(w->Lat, "44.5");
    Type(w->Lon, "-85.5");
    Type(w->Height, "200");
    QTest::mouseClick(w->GeoComputeButton, Qt::LeftButton);
    EXPECT_TRUE(Gui::TakeMessageBoxRecords().empty());
    EXPECT_TRUE(TStationDetails::IsFresh(w->E));
    const QString easting = w->E->text();

    std::vector<int> listed;
    ChooseInTheTransformationList(0, &listed);
    boxes = ChangeTo(w, db, 3035, Gui::MsgResult::No);
    DropModalWatchers();
    EXPECT_TRUE(listed.empty()) << listed.size() << " transformations offered, the first " << listed.front();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind("Unable to find transformation from NAD83(HARN) (geographic 2D) to "
                                  "ETRS89 (geographic 2D)\n\n",
                                  0),
              0u)
        << boxes[0].text;
    EXPECT_EQ(w->CRS->text(), "NAD83(HARN) / Michigan Oblique Mercator");
    EXPECT_EQ(w->E->text(), easting);

    QTest::mouseClick(w->SaveBtn, Qt::LeftButton);
    EXPECT_TRUE(Gui::TakeMessageBoxRecords().empty());
    {
        StationFile disk(Path("stations.stn"), nullptr);
        ASSERT_TRUE(disk.Read());
        const KelvarinStation &saved = disk.GetStation(0);
        EXPECT_EQ(saved.geog_crs_code, 4152);
        EXPECT_EQ(saved.grid_crs_code, 3079);
        EXPECT_NEAR(saved.latitude * 180 / M_PI, 44.5, 1e-12);
        EXPECT_NEAR(saved.longitude * 180 / M_PI, -85.5, 1e-12);
        EXPECT_EQ(saved.height, 200.0);
        EXPECT_EQ(QString::number(saved.easting, 'f', 3), easting);
    }

    listed.clear();
    ChooseInTheTransformationList(1580, &listed); // NAD83(HARN) to WGS 84 (1)
    EXPECT_TRUE(ChangeTo(w, db, 32616).empty());
    ASSERT_GT(listed.size(), 1u);
    for (int code : listed) {
        const Domain::EPSG::CoordOp *operation = StationTest::Operation(code);
        ASSERT_NE(operation, nullptr) << code;
        EXPECT_EQ((std::set<int>{operation->sourceCRSCode, operation->targetCRSCode}), (std::set<int>{4152, 4326}))
            << code;
    }
    EXPECT_EQ(w->CRS->text(), "WGS 84 / UTM zone 16N");
    EXPECT_EQ(w->CRS0->text(), "NAD83(HARN) / Michigan Oblique Mercator");
    EXPECT_EQ(w->Lat0->text(), "44.50000000");
    QTest::mouseClick(w->SaveBtn, Qt::LeftButton);
    StationFile disk(Path("stations.stn"), nullptr);
    ASSERT_TRUE(disk.Read());
    EXPECT_EQ(disk.GetStation(0).geog_crs_code, 4326);
    EXPECT_EQ(disk.GetStation(0).grid_crs_code, 32616);
    EXPECT_NEAR(disk.GetStation(0).latitude * 180 / M_PI, 44.5, 1e-4); // a shift of about a metre
}

// One worksheet, one sign: west of the central meridian in the northern hemisphere true north lies
// east of grid north on RD New (oblique stereographic) as on UTM (Transverse Mercator), and both
// show E; east of the centre of CH1903+ / LV95 (Hotine variant B, azimuth 90 degrees) it lies west.
// Computed from the position and back from the grid (there from the shown easting and northing),
// the same to 0.0001". PROJ 9.1 (cs2cs EPSG:4289 EPSG:28992 and so on) gives the grid
// coordinates, and -0.305789287, -0.561731003 and +0.555712008 degrees as its meridian
// convergence (true north to grid north).
TEST_F(StationDetailsTest, ConvergenceHasOneSignAndLetterOnEveryGrid)
{
    struct Case {
        const char *name;
        int geogCRS, gridCRS;
        double lat, lon, E, N;
        std::string convergence; // to 0.0001"
        char letter;
    };
    const Case cases[] = {
        {"RD", 4289, 28992, 52.0, 5.0, 128383.4745, 445698.8043, "000 18 20.8414", 'E'},
        {"UTM", 4326, 32631, 48.5, 2.25, 444596.3031, 5372147.1677, "000 33 42.2316", 'E'},
        {"LV95", 4150, 2056, 46.5, 8.2, 2658365.3678, 1149996.2606, "000 33 20.5632", 'W'}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KelvarinStation s = Ed50Station(c.name, c.lat, c.lon, 0);
        s.geog_crs_code = c.geogCRS;
        s.grid_crs_code = c.gridCRS;
        const int position = Add(s);
        ASSERT_GE(position, 0);
        TStationDetails *w = Open(position);
        ASSERT_NE(w, nullptr);
        Type(w->Lat, QString::number(c.lat));
        QTest::mouseClick(w->GeoComputeButton, Qt::LeftButton);
        EXPECT_NEAR(Num(w->E), c.E, 1e-3);
        EXPECT_NEAR(Num(w->N), c.N, 1e-3);
        auto expectConvergence = [&c](const std::string &shown) {
            EXPECT_EQ(shown.substr(0, c.convergence.size()), c.convergence) << shown;
            EXPECT_EQ(shown.back(), c.letter) << shown;
        };
        expectConvergence(w->Convergence->text().toStdString());
        Type(w->E, w->E->text());
        QTest::mouseClick(w->GridComputeButton, Qt::LeftButton);
        EXPECT_NEAR(Num(w->Lat), c.lat, 1e-8);
        EXPECT_NEAR(Num(w->Lon), c.lon, 1e-8);
        expectConvergence(w->Convergence->text().toStdString());
        for (const auto &box : Gui::TakeMessageBoxRecords())
            ADD_FAILURE() << box.text;
        CloseAll();
        Gui::TakeMessageBoxRecords();
    }
}

// A sounding imported with an elevation and no height changes its CRS as the import would change
// it: the datum shift takes the elevation as its approximate height and keeps nothing of it, and
// nothing asks for a height or a unit for one. An elevation that does not read stops the change
// first. PROJ's figures, ETRS89 / UTM zone 32N to DHDN / 3-degree Gauss-Kruger zone 3 through
// DHDN to ETRS89 (2) (1776) reversed:
//   echo "512345.678 5594321.123 -0.960 0" | cct -d 4 +proj=pipeline +step +inv +proj=utm +zone=32
//       +ellps=GRS80 +step +proj=cart +ellps=GRS80 +step +inv +proj=helmert +x=598.1 +y=73.7
//       +z=418.2 +rx=0.202 +ry=0.045 +rz=-2.455 +s=6.7 +convention=position_vector
//       +step +inv +proj=cart +ellps=bessel +step +proj=tmerc +lon_0=9 +k=1 +x_0=3500000 +ellps=bessel
//   3512424.6798 5596119.9707 (9.1751487597 50.5019344177 in degrees before the last step)
TEST_F(StationDetailsTest, AStationWithoutAHeightChangesItsCRSAndStaysWithoutOne)
{
    Write(Path("soundings.csv"), "S0002,512345.678,5594321.123,-0.960\r\n");
    StationImportParms p;
    p.input_file_type = ifDelimited;
    p.format_string = "nENv";
    p.from_crs_code = 25832;
    p.to_crs_code = 0;
    Gui::SetStationTableOpener([](QWidget *, StationFile *, Domain::EPSG::EPSG_DB *) {});
    {
        Gui::TImportCoordinatesDialog dialog(nullptr, nullptr, file.get(), db, dir.Path().string(), &p, false);
        dialog.show();
        dialog.AddFiles({Path("soundings.csv")});
        QTest::mouseClick(dialog.OkBtn, Qt::LeftButton);
    }
    Gui::SetStationTableOpener(nullptr);
    ASSERT_EQ(file->GetCount(), 1);
    ASSERT_EQ(file->GetStation(0).height_uom_code, 0);
    ASSERT_EQ(file->GetStation(0).elevation, -0.96);
    Gui::TakeMessageBoxRecords();

    TStationDetails *w = Open(0, 2);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->CRS->text(), "ETRS89 / UTM zone 32N");
    Type(w->Elevation, "-0,960");
    auto boxes = ChangeTo(w, db, 31467);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind("Elevation: \"-0,960\"", 0), 0u) << boxes[0].text;
    EXPECT_EQ(w->CRS->text(), "ETRS89 / UTM zone 32N");

    Type(w->Elevation, "-0.960");
    std::vector<int> listed;
    ChooseInTheTransformationList(1776, &listed);
    boxes = ChangeTo(w, db, 31467);
    for (const auto &box : boxes)
        ADD_FAILURE() << box.text;
    ASSERT_NE(std::find(listed.begin(), listed.end(), 1776), listed.end());
    EXPECT_EQ(w->CRS->text(), "DHDN / 3-degree Gauss-Kruger zone 3");
    for (QLineEdit *edit : {w->Height, w->X, w->Y, w->Z, w->Height0})
        EXPECT_TRUE(edit->text().isEmpty()) << edit->objectName().toStdString();
    EXPECT_EQ(w->HeightUnits->currentIndex(), -1);
    EXPECT_EQ(w->CartUnits->currentIndex(), -1);
    EXPECT_EQ(w->Elevation->text(), "-0.960");
    EXPECT_NEAR(Num(w->E), 3512424.6798, 1e-3);
    EXPECT_NEAR(Num(w->N), 5596119.9707, 1e-3);

    QTest::mouseClick(w->SaveBtn, Qt::LeftButton);
    for (const auto &box : Gui::TakeMessageBoxRecords())
        ADD_FAILURE() << box.text;
    EXPECT_TRUE(w->IsUnchanged());
    StationFile disk(Path("stations.stn"), nullptr);
    ASSERT_TRUE(disk.Read());
    const KelvarinStation &saved = disk.GetStation(0);
    EXPECT_EQ(saved.geog_crs_code, 4314);
    EXPECT_EQ(saved.grid_crs_code, 31467);
    EXPECT_NEAR(saved.easting, 3512424.6798, 1e-3);
    EXPECT_NEAR(saved.northing, 5596119.9707, 1e-3);
    EXPECT_NEAR(saved.latitude * 180 / M_PI, 50.5019344177, 1e-8);
    EXPECT_NEAR(saved.longitude * 180 / M_PI, 9.1751487597, 1e-8);
    // No height, no unit for one, no X, Y, Z; the elevation as it was imported.
    EXPECT_EQ((std::array<double, 4>{saved.height, saved.X, saved.Y, saved.Z}), (std::array<double, 4>{}));
    EXPECT_EQ((std::array<int, 2>{saved.height_uom_code, saved.geocen_uom_code}), (std::array<int, 2>{}));
    EXPECT_EQ(saved.elevation, -0.96);
    EXPECT_EQ(saved.elevation_uom_code, 9001);
}

} // namespace

// On a dark desktop and on a light one the values read as they are drawn: fresh and stale fields
// keep dark letters on their light grounds, and the compute buttons' red is one that stands out
// from the button; each at 4.5:1 or more.
TEST_F(StationDetailsTest, FreshAndStaleValuesAndTheComputeButtonsReadOnDarkAndLightDesktops)
{
    ASSERT_EQ(Add(Ed50Station("A", 50.0, 2.25, 100)), 0);
    for (const auto &[desktop, palette] : GuiTest::Desktops()) {
        GuiTest::ApplicationPalette applied(palette);
        TStationDetails *w = Open(0, 1);
        ASSERT_NE(w, nullptr);
        // The buttons' letters are red, 4.5:1 or more on the desktop's button colour (the style
        // shades the button about it).
        const auto expectRedOnButton = [&desktop, &palette](QPushButton *button) {
            const QColor red = GuiTest::ReadRenderedText(button).text;
            EXPECT_GE(Gui::ContrastRatio(red, palette.color(QPalette::Button)), Gui::MinTextContrast)
                << desktop << ", " << button->objectName().toStdString() << ": " << red.name().toStdString();
            EXPECT_TRUE(red.hslHue() <= 10 || red.hslHue() >= 350) << desktop << ": " << red.name().toStdString();
            EXPECT_GT(red.hslSaturation(), 100) << desktop << ": " << red.name().toStdString();
        };
        for (QLineEdit *edit : {w->Lat, w->Lon, w->Height, w->X})
            GuiTest::ExpectReadable(edit, desktop + ", fresh");

        Type(w->Lat, "50.5");
        ASSERT_TRUE(TStationDetails::IsStale(w->X));
        GuiTest::ExpectReadable(w->X, desktop + ", stale");
        expectRedOnButton(w->GeoComputeButton);
        w->PageControl->setCurrentWidget(w->GridSheet);
        for (QLineEdit *edit : {w->E, w->N})
            GuiTest::ExpectReadable(edit, desktop + ", stale");

        QTest::mouseClick(w->GeoComputeButton, Qt::LeftButton);
        ASSERT_TRUE(TStationDetails::IsFresh(w->E));
        for (QLineEdit *edit : {w->E, w->N, w->Lat})
            GuiTest::ExpectReadable(edit, desktop + ", computed");
        Type(w->E, "446000");
        expectRedOnButton(w->GridComputeButton);
        CloseAll();
    }
}

// With a larger system font (14 pt) every line of the compute buttons is drawn whole, inside the
// button: the first and last lines are not cut by its edges.
TEST_F(StationDetailsTest, ComputeButtonsAreAsHighAsTheirLinesInALargerFont)
{
    ASSERT_EQ(Add(Ed50Station("A", 50.0, 2.25, 100)), 0);
    GuiTest::ApplicationFont applied(GuiTest::FontOfPoints(14));
    TStationDetails *w = Open(0, 1);
    ASSERT_NE(w, nullptr);
    w->PageControl->setCurrentWidget(w->CartSheet);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    for (QPushButton *button : {w->GeoComputeButton, w->CartComputeButton}) {
        const int lines = static_cast<int>(button->text().count('\n')) + 1;
        const QFontMetrics metrics(button->font());
        EXPECT_GE(button->height(), lines * metrics.height()) << button->objectName().toStdString();
        EXPECT_GE(button->height(), button->sizeHint().height()) << button->objectName().toStdString();
    }
}
