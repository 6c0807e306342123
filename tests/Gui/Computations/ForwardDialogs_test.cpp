// The geodetic and grid forward/inverse dialogs on the station file: the GRS 1980 example both
// ways, mixed units, saving a point as a station with its details window (and a save that cannot
// be written), the stations' detail buttons, the grid forward problem and the scale factor of
// coincident stations.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <numbers>
#include <vector>

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "ComputationsFixture.h"
#include "Domain/EPSG/Database/Tables/UOM_EPSG_DAO.h"
#include "Domain/EPSG/Entities/UOM.h"
#include "Domain/Stations/StationFile.h"
#include "Gui/Computations/GeodeticForwardDialog.h"
#include "Gui/Computations/GridForwardDialog.h"
#include "Gui/Database/SelectionDialogs.h"
#include "Gui/Stations/StationDetails.h"
#include "Readability.h"
#include "support/StationFiles.h"

using namespace ComputationsTest;

namespace {

constexpr double Degree = std::numbers::pi / 180;
constexpr double ArcSec = Degree / 3600;

double DMS(int d, int m, double s)
{
    const double value = (std::abs(d) + m / 60.0 + s / 3600.0) * Degree;
    return d < 0 ? -value : value;
}

// Flinders Peak and Buninyong on GDA94 (GRS 1980).
const double FlindersLat = DMS(-37, 57, 3.72030), FlindersLon = DMS(144, 25, 29.52440);
const double BuninyongLat = DMS(-37, 39, 10.15610), BuninyongLon = DMS(143, 55, 35.38390);

KelvarinStation Station(const char *name, double lat, double lon, double e = 0, double n = 0)
{
    KelvarinStation record;
    record.SetName(name);
    record.geog_crs_code = 4283;
    record.geog_uom_code = 9108;
    record.latitude = lat;
    record.longitude = lon;
    record.grid_uom_code = 9001;
    record.easting = e;
    record.northing = n;
    return record;
}

// The message a click on `button` gives, answered with OK: the last one said by that click, none
// when it says nothing.
std::string MessageOnClick(QAbstractButton *button)
{
    Gui::TakeMessageBoxRecords();
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
    QTest::mouseClick(button, Qt::LeftButton);
    const std::vector<Gui::MessageBoxRecord> said = Gui::TakeMessageBoxRecords();
    Gui::ClearNextMessageBoxAnswer();
    return said.empty() ? std::string() : said.back().text;
}

// The one details window open, on that station, at that page.
void ExpectDetailsOn(int index, const QWidget *page)
{
    const std::vector<Gui::TStationDetails *> windows = DetailsWindows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0]->GetStationIndex(), index);
    EXPECT_EQ(windows[0]->PageControl->currentWidget(), page);
}

class ForwardDialogsTest : public ComputationsWindowTest {
protected:
    void SetUp() override
    {
        ComputationsWindowTest::SetUp();
        std::filesystem::create_directories(stationDir);
        stations = std::make_unique<StationFile>((stationDir / "project.stn").string(), nullptr);
        ASSERT_TRUE(stations->Read());
    }
    void TearDown() override
    {
        // The details windows observe the station file: they go first.
        CloseDetailsWindows();
        ComputationsWindowTest::TearDown();
        stations.reset();
    }
    // Appends the records to the station file, in order.
    void AddStations(std::initializer_list<KelvarinStation> records)
    {
        for (KelvarinStation record : records)
            ASSERT_GE(stations->AddStation(record), 0);
    }
    const Domain::EPSG::UOM *Unit(int code) { return db->UOMDAO->GetByCode(code); }
    QString Text(int code, double radians, int axis)
    {
        return QString::fromStdString(Unit(code)->FormatBaseValue(radians, axis));
    }
    // GRS 1980 (or `ellipsoid`) on both sides, Flinders Peak as point 1 and Buninyong as point 2.
    void PlaceFlindersAndBuninyong(Gui::TGeodeticForwardDialog &dialog, int ellipsoid = 7019)
    {
        ChooseCode(dialog.Ellipsoid1, ellipsoid);
        ChooseCode(dialog.Ellipsoid2, ellipsoid);
        ChooseCode(dialog.Units1, 9108);
        ChooseCode(dialog.Units2, 9108);
        dialog.Lat1->setText(Text(9108, FlindersLat, 1));
        dialog.Lon1->setText(Text(9108, FlindersLon, 2));
        dialog.Lat2->setText(Text(9108, BuninyongLat, 1));
        dialog.Lon2->setText(Text(9108, BuninyongLon, 2));
    }
    double Parse(int code, const QLineEdit *edit)
    {
        return Unit(code)->ParseTextToBase(edit->text().toStdString());
    }

    std::filesystem::path stationDir = dir / "stations";
    std::unique_ptr<StationFile> stations;
};

} // namespace

TEST_F(ForwardDialogsTest, GeodeticInverseAndDirectOnTheGrs1980Example)
{
    Gui::TGeodeticForwardDialog dialog(nullptr, stations.get(), db.get());
    PlaceFlindersAndBuninyong(dialog);

    QTest::mouseClick(dialog.Compute12Btn, Qt::LeftButton);
    EXPECT_TRUE(Gui::TakeMessageBoxRecords().empty());
    EXPECT_NEAR(Parse(9001, dialog.Distance), 54972.271, 0.0006);
    EXPECT_NEAR(Parse(9107, dialog.Azimuth), DMS(306, 52, 5.37), 0.006 * ArcSec);
    EXPECT_NEAR(Parse(9107, dialog.BackAzimuth), DMS(127, 10, 25.07), 0.006 * ArcSec);
    EXPECT_EQ(dialog.GroupBox12->title(), "1 to 2");
    EXPECT_EQ(dialog.Lat2->palette().color(QPalette::Base), Gui::FreshColour);

    // A unit change rewrites the texts in the new unit and marks nothing stale.
    ChooseCode(dialog.Units1, 9102);
    EXPECT_NEAR(dialog.Lat1->text().toDouble(), FlindersLat / Degree, 1e-6);
    EXPECT_EQ(dialog.Lat2->palette().color(QPalette::Base), Gui::FreshColour);
    EXPECT_EQ(dialog.Distance->palette().color(QPalette::Base), Gui::FreshColour);
    ChooseCode(dialog.Units1, 9108);
    EXPECT_EQ(dialog.Lat1->text(), Text(9108, FlindersLat, 1)); // converted back whole, not from a rounded text

    // An edit of point 1 makes the results stale; the direct problem from 1 recomputes point 2.
    dialog.Lat2->clear();
    dialog.Lon2->clear();
    EXPECT_EQ(dialog.Distance->palette().color(QPalette::Base), Gui::StaleColour);
    QTest::mouseClick(dialog.Compute2Btn, Qt::LeftButton);
    EXPECT_NEAR(Parse(9108, dialog.Lat2), BuninyongLat, 0.0001 * ArcSec);
    EXPECT_NEAR(Parse(9108, dialog.Lon2), BuninyongLon, 0.0001 * ArcSec);
    EXPECT_NEAR(Parse(9107, dialog.BackAzimuth), DMS(127, 10, 25.07), 0.01 * ArcSec);

    // From 2 back to 1: the azimuth at Buninyong, and the caption tells the direction.
    QTest::mouseClick(dialog.Compute21Btn, Qt::LeftButton);
    EXPECT_NEAR(Parse(9107, dialog.Azimuth), DMS(127, 10, 25.07), 0.01 * ArcSec);
    EXPECT_NEAR(Parse(9107, dialog.BackAzimuth), DMS(306, 52, 5.37), 0.01 * ArcSec);
    EXPECT_EQ(dialog.GroupBox12->title(), "2 to 1");
}

// The dialog open while the active database switches computes with the new one (whose GRS 1980
// is 100 m larger), and names the chosen ellipsoid and units a database lacks.
TEST_F(ForwardDialogsTest, GeodeticDialogFollowsADatabaseSwitch)
{
    std::filesystem::create_directories(dir.Path() / "larger");
    std::filesystem::create_directories(dir.Path() / "bare");
    auto larger = DatabaseFiles::OpenUser(DatabaseFiles::WriteReferenceFile(
        dir.Path() / "larger",
        std::string(ComputationsTest::GeodesyRows()) +
            "UPDATE epsg_ellipsoid SET semi_major_axis = 6378237.0 WHERE ellipsoid_code = 7019;",
        "epsg_user_v10.db"));
    auto bare = DatabaseFiles::OpenUser(
        DatabaseFiles::WriteReferenceFile(dir.Path() / "bare", "", "epsg_user_v10.db"));
    Gui::TGeodeticForwardDialog dialog(nullptr, stations.get(), db.get());
    PlaceFlindersAndBuninyong(dialog);
    QTest::mouseClick(dialog.Compute12Btn, Qt::LeftButton);
    const double onReference = Parse(9001, dialog.Distance);
    EXPECT_NEAR(onReference, 54972.271, 0.0006);

    Gui::DBForm::FollowActiveDatabase(larger.get());
    EXPECT_EQ(dialog.GetDatabase(), larger.get());
    EXPECT_TRUE(Gui::TakeMessageBoxRecords().empty());
    QTest::mouseClick(dialog.Compute12Btn, Qt::LeftButton);
    // Distances scale with the ellipsoid: 100 m on 6378 km.
    EXPECT_NEAR(Parse(9001, dialog.Distance), onReference * 6378237.0 / 6378137.0, 0.01);

    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
    Gui::DBForm::FollowActiveDatabase(bare.get());
    const auto boxes = Gui::TakeMessageBoxRecords();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("GRS 1980"), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("degree minute second hemisphere"), std::string::npos)
        << boxes[0].text;
    Gui::DBForm::FollowActiveDatabase(db.get());
}

TEST_F(ForwardDialogsTest, GeodeticToPointTextsAreReadInTheirOwnUnit)
{
    Gui::TGeodeticForwardDialog dialog(nullptr, stations.get(), db.get());
    ChooseCode(dialog.Ellipsoid1, 7019);
    ChooseCode(dialog.Ellipsoid2, 7019);
    ChooseCode(dialog.Units2, 9102); // decimal degrees for point 2
    dialog.Lat1->setText(Text(9108, FlindersLat, 1));
    dialog.Lon1->setText(Text(9108, FlindersLon, 2));
    dialog.Lat2->setText(QString::number(BuninyongLat / Degree, 'f', 10));
    dialog.Lon2->setText(QString::number(BuninyongLon / Degree, 'f', 10));

    QTest::mouseClick(dialog.Compute12Btn, Qt::LeftButton);
    EXPECT_NEAR(Parse(9001, dialog.Distance), 54972.271, 0.0006);
    EXPECT_EQ(Gui::GetSelectedComboCode(dialog.Units2), 9108);
    EXPECT_NEAR(Parse(9108, dialog.Lat2), BuninyongLat, 0.001 * ArcSec);
}

TEST_F(ForwardDialogsTest, GeodeticErrorsLeaveTheDialogUsable)
{
    Gui::TGeodeticForwardDialog dialog(nullptr, stations.get(), db.get());
    EXPECT_EQ(MessageOnClick(dialog.Compute12Btn), "Invalid Ellipsoid\n\nEllipsoid 1: none is chosen");
    EXPECT_EQ(dialog.focusWidget(), dialog.Ellipsoid1);

    ChooseCode(dialog.Ellipsoid1, 7019);
    ChooseCode(dialog.Ellipsoid2, 7030);
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Cancel);
    QTest::mouseClick(dialog.Compute12Btn, Qt::LeftButton);
    EXPECT_EQ(Gui::LastMessageBox().text,
              "Ellipsoids differ\n\nComputation will be performed on GRS 1980");
    // A question the user answers, titled as one, not as an error.
    EXPECT_EQ(Gui::LastMessageBox().kind, Gui::mkWarning);
    EXPECT_EQ(Gui::GetSelectedComboCode(dialog.Ellipsoid2), 7030);

    // OK computes on the from-point's ellipsoid, which point 2 then shows.
    dialog.Lat1->setText(Text(9108, FlindersLat, 1));
    dialog.Lon1->setText(Text(9108, FlindersLon, 2));
    dialog.Lat2->setText(Text(9108, BuninyongLat, 1));
    dialog.Lon2->setText(Text(9108, BuninyongLon, 2));
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
    QTest::mouseClick(dialog.Compute12Btn, Qt::LeftButton);
    EXPECT_EQ(Gui::GetSelectedComboCode(dialog.Ellipsoid2), 7019);
    EXPECT_NEAR(Parse(9001, dialog.Distance), 54972.271, 0.0006);
}

// An ellipsoid stored in years is refused by name before a geodesic is computed on it (its
// axes taken as 2e14 m gave a distance of 3.9e12 m).
TEST_F(ForwardDialogsTest, GeodeticRefusesAnEllipsoidInAUnitThatIsNoLength)
{
    const auto file = DatabaseFiles::WriteReferenceFile(
        dir.Path(),
        std::string(GeodesyRows()) +
            "INSERT INTO epsg_unitofmeasure VALUES (1029, 'year', 'time', 1029, 31556925.445, 1.0, NULL, 'EPSG', "
            "'EPSG', '2024-06-01', '', 0);"
            "INSERT INTO epsg_ellipsoid VALUES (40100, 'Year spheroid', 6378137.0, 1029, 298.257, NULL, 1, NULL, "
            "'', 'USER', '2024-06-01', '', 0);",
        "epsg_years.db");
    auto years = DatabaseFiles::OpenReference(file);
    Gui::TGeodeticForwardDialog dialog(nullptr, stations.get(), years.get());
    PlaceFlindersAndBuninyong(dialog, 40100);
    EXPECT_EQ(MessageOnClick(dialog.Compute12Btn),
              "Unable to compute\n\nEllipsoid \"Year spheroid\" (40100): Unit of Measure: year is not a unit of length");
    EXPECT_EQ(dialog.Distance->text(), "");
    EXPECT_EQ(dialog.focusWidget(), dialog.Ellipsoid1);
}

// Two stations whose longitudes are counted from different prime meridians (Paris, Greenwich) on
// one ellipsoid are refused by name; on one meridian they compute.
TEST_F(ForwardDialogsTest, GeodeticInverseRefusesStationsOfTwoPrimeMeridians)
{
    std::filesystem::create_directories(dir.Path() / "paris");
    auto paris = DatabaseFiles::OpenReference(DatabaseFiles::WriteReferenceFile(
        dir.Path() / "paris",
        std::string(ComputationsTest::GeodesyRows()) +
            "INSERT INTO epsg_primemeridian VALUES (8903, 'Paris', 2.33722917, 9102, NULL, 'EPSG', 'EPSG',"
            " '2024-06-01', '', 0);"
            "INSERT INTO epsg_datum VALUES (6900, 'GDA94 Paris', 'geodetic', NULL, NULL, 7019, 8903, 0, '',"
            " NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0, NULL, '1994-01-01', NULL, NULL, NULL);"
            "INSERT INTO epsg_coordinatereferencesystem VALUES (4900, 'GDA94 (Paris)', NULL, 'geographic 2D',"
            " 6422, 6900, NULL, NULL, NULL, NULL, '', NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0, 1);",
        "epsg_v10.db"));
    KelvarinStation onParis = Station("Buninyong (Paris)", BuninyongLat, BuninyongLon - 2.33722917 * Degree);
    onParis.geog_crs_code = 4900;
    AddStations({Station("Flinders Peak", FlindersLat, FlindersLon), onParis,
                 Station("Buninyong", BuninyongLat, BuninyongLon)});
    Gui::TGeodeticForwardDialog dialog(nullptr, stations.get(), paris.get());
    Choose(dialog.Station1, 0);
    Choose(dialog.Station2, 1);
    EXPECT_EQ(Gui::GetSelectedComboCode(dialog.Ellipsoid2), 7019);
    EXPECT_EQ(MessageOnClick(dialog.Compute12Btn),
              "Prime meridians differ\n\nThe longitude of station 1 is counted from Greenwich, that of station 2 "
              "from Paris: the two stations cannot be computed together.");
    EXPECT_EQ(dialog.Distance->text(), "");

    Choose(dialog.Station2, 2);
    QTest::mouseClick(dialog.Compute12Btn, Qt::LeftButton);
    EXPECT_NEAR(Parse(9001, dialog.Distance), 54972.271, 0.0006);
}

// A station on a CRS the database lacks (one of the other database) has no ellipsoid here: its
// point shows the CRS's code in place of one, never the ellipsoid of the station chosen before,
// and a computation from it is refused naming that CRS.
TEST_F(ForwardDialogsTest, GeodeticStationOnACRSTheDatabaseLacksNamesItAndComputesNothing)
{
    KelvarinStation elsewhere = Station("Elsewhere", BuninyongLat, BuninyongLon);
    elsewhere.geog_crs_code = 40000;
    AddStations({Station("Flinders Peak", FlindersLat, FlindersLon), elsewhere});
    Gui::TGeodeticForwardDialog dialog(nullptr, stations.get(), db.get());
    Choose(dialog.Station1, 0);
    ASSERT_EQ(Gui::GetSelectedComboCode(dialog.Ellipsoid1), 7019);
    Choose(dialog.Station1, 1);
    EXPECT_EQ(dialog.Ellipsoid1->currentIndex(), -1);
    EXPECT_EQ(dialog.Ellipsoid1->placeholderText(), "Ellipsoid of CRS 40000 (not in the active database)");
    Choose(dialog.Station2, 0);
    EXPECT_EQ(MessageOnClick(dialog.Compute12Btn),
              "Invalid Ellipsoid\n\nEllipsoid 1: Ellipsoid of CRS 40000 (not in the active database)");
    EXPECT_EQ(dialog.Distance->text(), "");

    // The box speaks of the station chosen now: one without a CRS names no CRS.
    KelvarinStation withoutCRS = Station("No CRS", BuninyongLat, BuninyongLon);
    withoutCRS.geog_crs_code = 0;
    AddStations({withoutCRS});
    ASSERT_EQ(stations->GetStation(2).geog_crs_code, 0);
    Choose(dialog.Station1, 2);
    EXPECT_EQ(dialog.Ellipsoid1->placeholderText(), "");
    EXPECT_EQ(MessageOnClick(dialog.Compute12Btn), "Invalid Ellipsoid\n\nEllipsoid 1: none is chosen");
}

TEST_F(ForwardDialogsTest, GeodeticSaveAddsAUserStation)
{
    KelvarinStation flinders = Station("Flinders Peak", FlindersLat, FlindersLon);
    ASSERT_GE(stations->AddStation(flinders), 0);
    Gui::TGeodeticForwardDialog dialog(nullptr, stations.get(), db.get());
    ASSERT_EQ(dialog.Station1->count(), 1);
    Choose(dialog.Station1, 0);
    EXPECT_EQ(dialog.Lat1->text(), Text(9108, FlindersLat, 1));
    EXPECT_EQ(Gui::GetSelectedComboCode(dialog.Ellipsoid1), 7019);
    ChooseCode(dialog.Ellipsoid2, 7019);
    dialog.Distance->setText("54972.271");
    dialog.Azimuth->setText(Text(9107, DMS(306, 52, 5.37), 0));
    QTest::mouseClick(dialog.Compute2Btn, Qt::LeftButton);

    // Saving point 1 has no template on side 2.
    EXPECT_EQ(MessageOnClick(dialog.Save1Btn),
              "Unknown Coordinate Reference System\n\nStation 2: no station is chosen to copy the CRS from");
    EXPECT_EQ(stations->GetCount(), 1);
    EXPECT_TRUE(DetailsWindows().empty());

    // The new station opens in its details window on the geocentric page, ready to compute.
    QTest::mouseClick(dialog.Save2Btn, Qt::LeftButton);
    ASSERT_EQ(stations->GetCount(), 2);
    const auto windows = DetailsWindows();
    ASSERT_EQ(windows.size(), 1u);
    ExpectDetailsOn(1, windows[0]->CartSheet);
    EXPECT_TRUE(windows[0]->GeoComputeButton->isEnabled());
    EXPECT_EQ(windows[0]->Name->text(), "Flinders Peak");
    const KelvarinStation &saved = stations->GetStation(1);
    EXPECT_EQ(saved.GetDataSource(), "USER");
    EXPECT_GE(saved.code, 34000);
    EXPECT_NE(saved.code, stations->GetStation(0).code);
    EXPECT_EQ(saved.geog_crs_code, 4283);
    EXPECT_EQ(saved.geog_uom_code, 9108);
    EXPECT_NEAR(saved.latitude, BuninyongLat, 0.001 * ArcSec);
    EXPECT_NEAR(saved.longitude, BuninyongLon, 0.001 * ArcSec);
    EXPECT_EQ(dialog.Station1->count(), 2);
    EXPECT_EQ(dialog.Station1->currentIndex(), 0);
    EXPECT_EQ(dialog.Station2->count(), 2);
}

TEST_F(ForwardDialogsTest, ASaveThatCannotBeWrittenIsReported)
{
    KelvarinStation a = Station("A", FlindersLat, FlindersLon, 1000, 2000);
    a.grid_crs_code = 32631; // a grid to place the saved grid point on: the save gets as far as the write
    ASSERT_GE(stations->AddStation(a), 0);
    Gui::TGridForwardDialog grid(nullptr, stations.get(), db.get());
    Gui::TGeodeticForwardDialog geodetic(nullptr, stations.get(), db.get());
    Choose(grid.Station1, 0);
    grid.E2->setText("1100");
    grid.N2->setText("2100");
    Choose(geodetic.Station1, 0);
    ChooseCode(geodetic.Ellipsoid2, 7019);
    geodetic.Lat2->setText(Text(9108, BuninyongLat, 1));
    geodetic.Lon2->setText(Text(9108, BuninyongLon, 2));
    std::filesystem::remove_all(stationDir); // the file's folder is gone: no write can succeed

    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
    QTest::mouseClick(grid.Save2Btn, Qt::LeftButton);
    EXPECT_EQ(Gui::LastMessageBox().text.rfind("Unable to save the station", 0), 0u);
    EXPECT_EQ(Gui::LastMessageBox().text.find("No position"), std::string::npos) << Gui::LastMessageBox().text;
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
    QTest::mouseClick(geodetic.Save2Btn, Qt::LeftButton);
    EXPECT_EQ(Gui::LastMessageBox().text.rfind("Unable to save the station", 0), 0u);
    EXPECT_EQ(stations->GetCount(), 1);
    EXPECT_EQ(grid.Station2->count(), 1);
    EXPECT_TRUE(DetailsWindows().empty());
}

TEST_F(ForwardDialogsTest, GridForwardOf100MetresNorth)
{
    KelvarinStation a = Station("A", FlindersLat, FlindersLon, 1000, 2000);
    ASSERT_GE(stations->AddStation(a), 0);
    Gui::TGridForwardDialog dialog(nullptr, stations.get(), db.get());
    Choose(dialog.Station2, 0);
    dialog.E1->setText("1000");
    dialog.N1->setText("2000");
    dialog.Distance->setText("100");
    dialog.Azimuth->setText("0");
    QTest::mouseClick(dialog.Compute2Btn, Qt::LeftButton);
    EXPECT_EQ(dialog.E2->text(), "1000");
    EXPECT_EQ(dialog.N2->text(), "2100");
    EXPECT_EQ(dialog.Station2->currentIndex(), -1);
    EXPECT_EQ(dialog.GroupBox12->title(), "1 to 2");
    EXPECT_EQ(dialog.N2->palette().color(QPalette::Base), Gui::FreshColour);

    // Saving point 2 in feet: the station holds the feet.
    ChooseCode(dialog.Units2, 9002);
    EXPECT_NEAR(dialog.N2->text().toDouble(), 2100 / 0.3048, 0.01);
    QTest::mouseClick(dialog.Save2Btn, Qt::LeftButton);
    ASSERT_EQ(stations->GetCount(), 2);
    // It opens in its details window on the grid page, ready to compute from the grid.
    const auto windows = DetailsWindows();
    ASSERT_EQ(windows.size(), 1u);
    ExpectDetailsOn(1, windows[0]->GridSheet);
    EXPECT_TRUE(windows[0]->GridComputeButton->isEnabled());
    EXPECT_EQ(stations->GetStation(1).grid_uom_code, 9002);
    // The value the box holds, not its text of 15 digits read back.
    EXPECT_EQ(stations->GetStation(1).northing, Unit(9001)->ConvertValue(Unit(9002), 2100.0));
    EXPECT_EQ(stations->GetStation(1).GetDataSource(), "USER");

    // Without a unit the numbers are in none: nothing is saved under another station's unit.
    dialog.Units1->setCurrentIndex(-1);
    EXPECT_EQ(MessageOnClick(dialog.Save1Btn),
              "Select Unit of Measure for Grid Coordinates\n\nUnits 1: no unit of the database is chosen");
    EXPECT_EQ(stations->GetCount(), 2);
}

TEST_F(ForwardDialogsTest, GridInverseReadsTheToPointInItsOwnUnit)
{
    Gui::TGridForwardDialog dialog(nullptr, stations.get(), db.get());
    dialog.E1->setText("0");
    dialog.N1->setText("0");
    ChooseCode(dialog.Units2, 9002);
    dialog.E2->setText(QString::number(300 / 0.3048, 'g', 15));
    dialog.N2->setText(QString::number(400 / 0.3048, 'g', 15));
    QTest::mouseClick(dialog.Compute12Btn, Qt::LeftButton);
    EXPECT_EQ(dialog.Distance->text(), "500.000");
    EXPECT_EQ(Gui::GetSelectedComboCode(dialog.Units2), 9001);
    EXPECT_EQ(dialog.E2->text().toDouble(), 300);
}

TEST_F(ForwardDialogsTest, GridScaleFactorOfCoincidentStationsCannotBeComputed)
{
    AddStations({Station("A", FlindersLat, FlindersLon, 1000, 2000),
                 Station("B", FlindersLat, FlindersLon, 1030, 2040)});
    Gui::TGridForwardDialog dialog(nullptr, stations.get(), db.get());
    Choose(dialog.Station1, 0);
    Choose(dialog.Station2, 1);
    dialog.ScaleFactor->setText("keep");
    EXPECT_EQ(MessageOnClick(dialog.Compute12Btn), "Cannot compute scale factor");
    EXPECT_EQ(dialog.Distance->text(), "50.000");
    // What the box held is no factor of these stations: it goes, and the box is not fresh.
    EXPECT_EQ(dialog.ScaleFactor->text(), "");
    EXPECT_EQ(dialog.ScaleFactor->palette().color(QPalette::Base), Gui::StaleColour);

    // Apart on the ellipsoid, the factor is plane over geodesic distance.
    KelvarinStation c = Station("C", BuninyongLat, BuninyongLon, 1000 - 43981.27, 2000 + 32979.88);
    ASSERT_GE(stations->AddStation(c), 0);
    Choose(dialog.Station2, 2);
    QTest::mouseClick(dialog.Compute12Btn, Qt::LeftButton);
    const double plane = std::hypot(43981.27, 32979.88);
    EXPECT_EQ(dialog.ScaleFactor->text(), QString::number(plane / 54972.271, 'f', 6));
}

// Two stations on one grid whose positions are on a CRS the database lacks: the plane distance
// is theirs, the scale factor needs that CRS's ellipsoid and is refused naming the CRS.
TEST_F(ForwardDialogsTest, GridScaleFactorOnACRSTheDatabaseLacksNamesIt)
{
    KelvarinStation a = Station("A", FlindersLat, FlindersLon, 1000, 2000);
    KelvarinStation b = Station("B", BuninyongLat, BuninyongLon, 1030, 2040);
    a.geog_crs_code = b.geog_crs_code = 40000;
    AddStations({a, b});
    Gui::TGridForwardDialog dialog(nullptr, stations.get(), db.get());
    Choose(dialog.Station1, 0);
    Choose(dialog.Station2, 1);
    EXPECT_EQ(MessageOnClick(dialog.Compute12Btn),
              "Cannot compute scale factor\n\nStation 1: CRS 40000 (not in the active database)");
    EXPECT_EQ(dialog.Distance->text(), "50.000");
    EXPECT_EQ(dialog.ScaleFactor->text(), "");
}

TEST_F(ForwardDialogsTest, StationButtonsOpenTheChosenStationsDetails)
{
    AddStations({Station("A", FlindersLat, FlindersLon, 1000, 2000),
                 Station("B", BuninyongLat, BuninyongLon, 1030, 2040)});
    Gui::TGeodeticForwardDialog geodetic(nullptr, stations.get(), db.get());
    Gui::TGridForwardDialog grid(nullptr, stations.get(), db.get());
    struct Case {
        const char *dialog;
        QComboBox *station;
        QToolButton *button;
        int chosen;
    };
    // Each side's button opens the station chosen on that side, on its first page.
    const Case cases[] = {
        {"geodetic 1", geodetic.Station1, geodetic.Station1FormBtn, 1},
        {"geodetic 2", geodetic.Station2, geodetic.Station2FormBtn, 0},
        {"grid 1", grid.Station1, grid.Station1FormBtn, 0},
        {"grid 2", grid.Station2, grid.Station2FormBtn, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dialog);
        for (QComboBox *box : {geodetic.Station1, geodetic.Station2, grid.Station1, grid.Station2})
            Choose(box, 1 - c.chosen);
        Choose(c.station, c.chosen);
        QTest::mouseClick(c.button, Qt::LeftButton);
        const auto windows = DetailsWindows();
        ASSERT_EQ(windows.size(), 1u);
        ExpectDetailsOn(c.chosen, windows[0]->GeogSheet);
        EXPECT_EQ(windows[0]->Name->text(), c.chosen == 0 ? "A" : "B");
        CloseDetailsWindows();
    }
}

namespace {

// The texts a mistyping surveyor leaves in a box: none of them is a value of any unit.
const char *const BadTexts[] = {"4x8 abc", "1o000", "--1", "", "1e999", "nan", "12,5"};

struct RefusalCase {
    const char *name;
    QPushButton *button;
    QLineEdit *field;
    std::string fieldName; // as the error box names it
    std::string expected;  // what the field takes
    std::vector<QLineEdit *> results;
};

std::string Refusal(const RefusalCase &c, const std::string &text)
{
    // A decimal comma is said to be one.
    const std::string note = text == "12,5" ? " (\".\" is the decimal separator)" : "";
    return text.empty() ? c.fieldName + ": " + c.expected + " is required"
                        : c.fieldName + ": \"" + text + "\" is not " + c.expected + note;
}

// For each case and bad text: a good computation first (its results shown fresh), then the bad
// text in one field; the computation stops with the field's error box, the focus on the field
// (marked stale), and every box it would have written empty and not fresh.
void ExpectEveryBadTextRefused(QWidget &dialog, const std::vector<RefusalCase> &cases,
                               const std::function<void()> &fillGood)
{
    dialog.show();
    for (const RefusalCase &c : cases) {
        for (const char *bad : BadTexts) {
            SCOPED_TRACE(std::string(c.name) + " with \"" + bad + "\"");
            fillGood();
            QTest::mouseClick(c.button, Qt::LeftButton);
            ASSERT_TRUE(Gui::TakeMessageBoxRecords().empty());
            for (QLineEdit *result : c.results)
                ASSERT_FALSE(result->text().isEmpty()) << result->objectName().toStdString();

            c.field->setText(bad);
            Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
            QTest::mouseClick(c.button, Qt::LeftButton);
            const auto boxes = Gui::TakeMessageBoxRecords();
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].kind, Gui::mkError);
            EXPECT_EQ(boxes[0].text, Refusal(c, bad));
            EXPECT_EQ(dialog.focusWidget(), c.field);
            EXPECT_EQ(c.field->text(), bad);
            EXPECT_EQ(c.field->palette().color(QPalette::Base), Gui::StaleColour);
            for (QLineEdit *result : c.results) {
                EXPECT_TRUE(result->text().isEmpty()) << result->objectName().toStdString();
                EXPECT_NE(result->palette().color(QPalette::Base), Gui::FreshColour)
                    << result->objectName().toStdString();
            }
            Gui::ClearNextMessageBoxAnswer();
        }
    }
}

} // namespace

TEST_F(ForwardDialogsTest, GeodeticComputationsRefuseTextsThatAreNoValues)
{
    Gui::TGeodeticForwardDialog d(nullptr, stations.get(), db.get());
    const auto fillGood = [&] {
        PlaceFlindersAndBuninyong(d);
        d.Distance->setText("54972.271");
        d.Azimuth->setText(Text(9107, DMS(306, 52, 5.37), 0));
    };
    const std::string hemisphere = "an angle in degree minute second hemisphere";
    const std::vector<RefusalCase> cases = {
        {"direct, latitude 1", d.Compute2Btn, d.Lat1, "Latitude 1", hemisphere, {d.Lat2, d.Lon2, d.BackAzimuth}},
        {"direct, longitude 1", d.Compute2Btn, d.Lon1, "Longitude 1", hemisphere, {d.Lat2, d.Lon2, d.BackAzimuth}},
        {"direct, distance", d.Compute2Btn, d.Distance, "Distance", "a length in metre", {d.Lat2, d.Lon2, d.BackAzimuth}},
        {"direct, azimuth", d.Compute1Btn, d.Azimuth, "Azimuth", "an angle in degree minute second", {d.Lat1, d.Lon1, d.BackAzimuth}},
        {"inverse, latitude 2", d.Compute12Btn, d.Lat2, "Latitude 2", hemisphere, {d.Distance, d.Azimuth, d.BackAzimuth}},
        {"inverse, longitude 1", d.Compute21Btn, d.Lon1, "Longitude 1", hemisphere, {d.Distance, d.Azimuth, d.BackAzimuth}},
    };
    ExpectEveryBadTextRefused(d, cases, fillGood);

    // The message names the field and quotes what was typed.
    fillGood();
    d.Lat1->setText("4x8 abc");
    EXPECT_EQ(MessageOnClick(d.Compute2Btn),
              "Latitude 1: \"4x8 abc\" is not an angle in degree minute second hemisphere");

    // Saving a point whose text is no angle adds no station.
    AddStations({Station("Flinders Peak", FlindersLat, FlindersLon)});
    Choose(d.Station1, 0);
    d.Lat2->setText("1o000");
    EXPECT_EQ(MessageOnClick(d.Save2Btn), "Latitude 2: \"1o000\" is not an angle in degree minute second hemisphere");
    EXPECT_EQ(stations->GetCount(), 1);
    EXPECT_TRUE(DetailsWindows().empty());
}

TEST_F(ForwardDialogsTest, GridComputationsRefuseTextsThatAreNoValues)
{
    Gui::TGridForwardDialog d(nullptr, stations.get(), db.get());
    const auto fillGood = [&] {
        ChooseCode(d.Units1, 9001);
        ChooseCode(d.Units2, 9001);
        d.E1->setText("1000");
        d.N1->setText("2000");
        d.E2->setText("1300");
        d.N2->setText("2400");
        d.Distance->setText("100");
        d.Azimuth->setText("0");
    };
    const std::vector<RefusalCase> cases = {
        {"forward, easting 1", d.Compute2Btn, d.E1, "Easting 1", "a length in metre", {d.E2, d.N2}},
        {"forward, distance", d.Compute2Btn, d.Distance, "Distance", "a length in metre", {d.E2, d.N2}},
        {"forward, azimuth", d.Compute1Btn, d.Azimuth, "Azimuth", "an angle in degree minute second", {d.E1, d.N1}},
        {"inverse, northing 1", d.Compute12Btn, d.N1, "Northing 1", "a length in metre", {d.Distance, d.Azimuth}},
        {"inverse, easting 2", d.Compute12Btn, d.E2, "Easting 2", "a length in metre", {d.Distance, d.Azimuth}},
    };
    ExpectEveryBadTextRefused(d, cases, fillGood);

    // In feet the refusal names the unit the text is read in.
    fillGood();
    ChooseCode(d.Units1, 9002);
    d.N1->setText("12,5");
    EXPECT_EQ(MessageOnClick(d.Compute12Btn), "Northing 1: \"12,5\" is not a length in foot (\".\" is the decimal separator)");

    // Saving a point whose text is no number adds no station.
    EXPECT_EQ(MessageOnClick(d.Save1Btn), "Northing 1: \"12,5\" is not a length in foot (\".\" is the decimal separator)");
    EXPECT_EQ(stations->GetCount(), 0);
    EXPECT_TRUE(DetailsWindows().empty());
}

namespace {

// A computation whose result is no finite number, typed as the user types it.
struct NonFiniteCase {
    const char *name;
    std::vector<std::pair<QLineEdit *, const char *>> typed;
    std::vector<std::pair<QComboBox *, int>> units; // chosen before computing
    QPushButton *button;
    std::string said;
    std::vector<QLineEdit *> results;
};

// Each case is typed into the window and computed: it stops with "Unable to compute" naming the
// result, as a field that does not read stops it, and the boxes it would have written are empty
// and not fresh (they held a value before, which is not the new result either).
void ExpectNonFiniteResultsRefused(QWidget &dialog, const std::vector<NonFiniteCase> &cases)
{
    dialog.show();
    for (const NonFiniteCase &c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto &[box, code] : c.units)
            ChooseCode(box, code);
        for (const auto &[edit, text] : c.typed) {
            edit->clear();
            QTest::keyClicks(edit, text);
        }
        for (QLineEdit *result : c.results)
            result->setText("1");
        Gui::TakeMessageBoxRecords();
        Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
        QTest::mouseClick(c.button, Qt::LeftButton);
        const auto boxes = Gui::TakeMessageBoxRecords();
        Gui::ClearNextMessageBoxAnswer();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].kind, Gui::mkError);
        EXPECT_EQ(boxes[0].text, "Unable to compute\n\n" + c.said);
        for (QLineEdit *result : c.results) {
            EXPECT_TRUE(result->text().isEmpty()) << result->objectName().toStdString() << ": "
                                                  << result->text().toStdString();
            EXPECT_NE(result->palette().color(QPalette::Base), Gui::FreshColour)
                << result->objectName().toStdString();
        }
    }
}

} // namespace

// A point or a distance beyond the largest double (about 1.8e308) is no result: the leg of the
// surveyor who typed an exponent too many, the distance between two such points, and a distance
// that is finite in metres but none in feet.
TEST_F(ForwardDialogsTest, GridResultsThatAreNoFiniteNumbersAreRefused)
{
    Gui::TGridForwardDialog d(nullptr, stations.get(), db.get());
    const std::vector<NonFiniteCase> cases = {
        {"forward", {{d.E1, "1.7e308"}, {d.N1, "5500000"}, {d.Distance, "1e308"}, {d.Azimuth, "45 0 0"}},
         {}, d.Compute2Btn, "Easting 2: the result is not a finite number", {d.E2, d.N2}},
        {"inverse", {{d.E1, "1.7e308"}, {d.N1, "5500000"}, {d.E2, "-1.7e308"}, {d.N2, "0"}},
         {}, d.Compute12Btn, "Distance: the result is not a finite number", {d.Distance, d.Azimuth}},
        {"inverse in feet", {{d.E1, "0"}, {d.N1, "0"}, {d.E2, "1e308"}, {d.N2, "0"}},
         {{d.DistanceUnits, 9002}}, d.Compute21Btn, "Distance: the result is not a finite number",
         {d.Distance, d.Azimuth}},
    };
    ExpectNonFiniteResultsRefused(d, cases);
}

// The geodesic itself never gives more than the ellipsoid allows, but a distance of 55 km is no
// finite number in a length unit of 1e-305 m that a user database defines.
TEST_F(ForwardDialogsTest, GeodeticResultsThatAreNoFiniteNumbersAreRefused)
{
    auto tiny = DatabaseFiles::OpenReference(DatabaseFiles::WriteReferenceFile(
        dir.Path(),
        std::string(GeodesyRows()) +
            "INSERT INTO epsg_unitofmeasure VALUES (40300, 'minute metre', 'length', 9001, 1.0, 1e305, NULL,"
            " '', 'USER', '2024-06-01', '', 0);",
        "epsg_tiny.db"));
    Gui::TGeodeticForwardDialog d(nullptr, stations.get(), tiny.get());
    PlaceFlindersAndBuninyong(d);
    const std::vector<NonFiniteCase> cases = {
        {"inverse", {}, {{d.DistanceUnits, 40300}}, d.Compute12Btn, "Distance: the result is not a finite number",
         {d.Distance, d.Azimuth, d.BackAzimuth}},
    };
    ExpectNonFiniteResultsRefused(d, cases);
    // In metres it is one.
    ChooseCode(d.DistanceUnits, 9001);
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok); // were it refused
    QTest::mouseClick(d.Compute12Btn, Qt::LeftButton);
    EXPECT_TRUE(Gui::TakeMessageBoxRecords().empty());
    EXPECT_NEAR(Parse(9001, d.Distance), 54972.271, 0.0006);
}

TEST_F(ForwardDialogsTest, GeodeticDistanceIsShownToATenthOfAMillimetre)
{
    Gui::TGeodeticForwardDialog dialog(nullptr, stations.get(), db.get());
    PlaceFlindersAndBuninyong(dialog);
    struct Case {
        int unit;
        double metresPerUnit;
        const char *pattern; // the digits the text shows
    };
    for (const Case c : {Case{9001, 1.0, "^54972\\.27\\d{1,2}$"}, Case{9002, 0.3048, "^180355\\.\\d{3,4}$"}}) {
        SCOPED_TRACE(c.unit);
        ChooseCode(dialog.DistanceUnits, c.unit);
        QTest::mouseClick(dialog.Compute12Btn, Qt::LeftButton);
        const QString text = dialog.Distance->text();
        EXPECT_TRUE(QRegularExpression(c.pattern).match(text).hasMatch()) << text.toStdString();
        EXPECT_NEAR(text.toDouble() * c.metresPerUnit, 54972.271, 0.0006);
    }
}

TEST_F(ForwardDialogsTest, GridScaleFactorIsOnlyForThePointsOfTheSelectedStations)
{
    AddStations({Station("A", FlindersLat, FlindersLon, 1000, 2000),
                 Station("C", BuninyongLat, BuninyongLon, 1000 - 43981.27, 2000 + 32979.88)});
    Gui::TGridForwardDialog dialog(nullptr, stations.get(), db.get());
    Choose(dialog.Station1, 0);
    Choose(dialog.Station2, 1);
    QTest::mouseClick(dialog.Compute12Btn, Qt::LeftButton);
    EXPECT_EQ(dialog.ScaleFactor->text(),
              QString::number(std::hypot(43981.27, 32979.88) / 54972.271, 'f', 6));

    // Point 2 typed elsewhere with station C still selected: the distance is the typed point's,
    // and the stations' factor does not pass for it.
    dialog.E2->setText("0");
    dialog.N2->setText("0");
    QTest::mouseClick(dialog.Compute12Btn, Qt::LeftButton);
    EXPECT_TRUE(Gui::TakeMessageBoxRecords().empty());
    EXPECT_EQ(dialog.Distance->text(), QString::number(std::hypot(1000.0, 2000.0), 'f', 3));
    EXPECT_TRUE(dialog.ScaleFactor->text().isEmpty());

    // The same station in feet is still the station.
    Choose(dialog.Station2, 1);
    ChooseCode(dialog.Units2, 9002);
    ChooseCode(dialog.Units1, 9002);
    QTest::mouseClick(dialog.Compute21Btn, Qt::LeftButton);
    EXPECT_EQ(dialog.ScaleFactor->text(),
              QString::number(std::hypot(43981.27, 32979.88) / 54972.271, 'f', 6));
}

// A value is light green only while it belongs to what the window shows: the scale factor of one
// pair of stations is not fresh after a forward leg, nor beside another pair; a geodesic
// computed on one ellipsoid is not fresh once a point takes another.
TEST_F(ForwardDialogsTest, AValueTheLastComputationDidNotGiveIsNeverShownFresh)
{
    const auto fresh = [](const QLineEdit *edit) { return edit->palette().color(QPalette::Base) == Gui::FreshColour; };
    AddStations({Station("A", FlindersLat, FlindersLon, 1000, 2000),
                 Station("C", BuninyongLat, BuninyongLon, 1000 - 43981.27, 2000 + 32979.88),
                 Station("B", FlindersLat, FlindersLon, 1030, 2040)});
    Gui::TGridForwardDialog grid(nullptr, stations.get(), db.get());
    Choose(grid.Station1, 0);
    Choose(grid.Station2, 1);
    QTest::mouseClick(grid.Compute12Btn, Qt::LeftButton);
    const QString factor = QString::number(std::hypot(43981.27, 32979.88) / 54972.271, 'f', 6);
    EXPECT_EQ(grid.ScaleFactor->text(), factor);
    EXPECT_TRUE(fresh(grid.ScaleFactor));

    // A forward leg from A: point 2 is no longer C, and the factor of A and C is not its.
    grid.Distance->setText("100");
    grid.Azimuth->setText("0");
    QTest::mouseClick(grid.Compute2Btn, Qt::LeftButton);
    EXPECT_EQ(grid.N2->text(), "2100");
    EXPECT_TRUE(fresh(grid.N2));
    EXPECT_FALSE(fresh(grid.ScaleFactor));
    // A further leg the other way leaves it so.
    QTest::mouseClick(grid.Compute1Btn, Qt::LeftButton);
    EXPECT_FALSE(fresh(grid.ScaleFactor));

    // The pair again gives the factor afresh; another pair whose factor cannot be computed
    // leaves none.
    Choose(grid.Station1, 0);
    Choose(grid.Station2, 1);
    QTest::mouseClick(grid.Compute21Btn, Qt::LeftButton);
    EXPECT_EQ(grid.ScaleFactor->text(), factor);
    EXPECT_TRUE(fresh(grid.ScaleFactor));
    Choose(grid.Station2, 2);
    EXPECT_EQ(MessageOnClick(grid.Compute12Btn), "Cannot compute scale factor");
    EXPECT_EQ(grid.ScaleFactor->text(), "");
    EXPECT_FALSE(fresh(grid.ScaleFactor));
    EXPECT_TRUE(fresh(grid.Distance));

    // The geodetic window: another ellipsoid for a point makes what was computed on the former
    // one stale, the other point's coordinates too when they were computed.
    Gui::TGeodeticForwardDialog geodetic(nullptr, stations.get(), db.get());
    PlaceFlindersAndBuninyong(geodetic);
    QTest::mouseClick(geodetic.Compute12Btn, Qt::LeftButton);
    EXPECT_NEAR(Parse(9001, geodetic.Distance), 54972.271, 0.0006);
    for (const QLineEdit *edit : {geodetic.Distance, geodetic.Azimuth, geodetic.BackAzimuth})
        EXPECT_TRUE(fresh(edit)) << edit->objectName().toStdString();
    ChooseCode(geodetic.Ellipsoid2, 7030);
    for (const QLineEdit *edit : {geodetic.Lat1, geodetic.Lon1, geodetic.Distance, geodetic.Azimuth, geodetic.BackAzimuth})
        EXPECT_FALSE(fresh(edit)) << edit->objectName().toStdString();
}

// Long unit and ellipsoid names (the dataset has names of 35 characters and more) do not widen the
// windows past a screen 1,280 pixels wide: the lists are as wide as a usual name.
TEST_F(ForwardDialogsTest, LongNamesDoNotWidenTheWindowsPastTheScreen)
{
    const auto folder = dir / "long names";
    std::filesystem::create_directories(folder);
    auto longNames = DatabaseFiles::OpenReference(DatabaseFiles::WriteReferenceFile(
        folder,
        std::string(ComputationsTest::GeodesyRows()) +
            "INSERT INTO epsg_unitofmeasure VALUES (9042, 'British chain (Sears 1922 truncated) of old maps',"
            " 'length', 9001, 20.116756, 1.0, NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);"
            "INSERT INTO epsg_ellipsoid VALUES (7057, 'International 1924 Authalic Sphere of old maps',"
            " 6371228.0, 9001, NULL, 6371228.0, 0, NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);"));
    Gui::TGeodeticForwardDialog geodetic(nullptr, stations.get(), longNames.get());
    Gui::TGridForwardDialog grid(nullptr, stations.get(), longNames.get());
    for (QWidget *dialog : {static_cast<QWidget *>(&geodetic), static_cast<QWidget *>(&grid)}) {
        SCOPED_TRACE(dialog->windowTitle().toStdString());
        EXPECT_LE(dialog->minimumSizeHint().width(), 1270);
    }
    EXPECT_NE(geodetic.Ellipsoid1->findText("International 1924 Authalic Sphere of old maps"), -1);
}

// Back azimuths lie in [0, 360): where the geodesic reaches point 2 heading due south (over a
// pole, or antipodal on the equator), pointing back is due north, 0 in every unit, never a full
// turn; a back azimuth a hair west of north stays below it. The inverse and the direct problem
// along the azimuth found agree.
TEST_F(ForwardDialogsTest, BackAzimuthsLieFromZeroToBelowAFullTurn)
{
    Gui::TGeodeticForwardDialog dialog(nullptr, stations.get(), db.get());
    ChooseCode(dialog.Ellipsoid1, 7019);
    ChooseCode(dialog.Ellipsoid2, 7019);
    ChooseCode(dialog.Units1, 9102);
    ChooseCode(dialog.Units2, 9102);
    struct Case {
        const char *name;
        const char *lat1, *lon1, *lat2, *lon2;
        bool dueNorth;
    };
    const Case cases[] = {
        {"antipodal on the equator", "0", "0", "0", "180", true},
        {"over the pole from 89 N", "89", "0", "89", "180", true},
        {"over the pole from 60 N", "60", "0", "60", "180", true},
        {"a hair west of north", "10", "0", "9", "0.0000001", false},
    };
    for (int unit : {9107, 9102, 9104}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + " in unit " + std::to_string(unit));
            ChooseCode(dialog.AzimuthUnits, unit);
            dialog.Lat1->setText(c.lat1);
            dialog.Lon1->setText(c.lon1);
            dialog.Lat2->setText(c.lat2);
            dialog.Lon2->setText(c.lon2);
            QTest::mouseClick(dialog.Compute12Btn, Qt::LeftButton);
            ASSERT_TRUE(Gui::TakeMessageBoxRecords().empty());
            const QString back = dialog.BackAzimuth->text();
            if (c.dueNorth) {
                EXPECT_EQ(back, Text(unit, 0.0, 0));
            } else {
                EXPECT_GT(Parse(unit, dialog.BackAzimuth), 2 * std::numbers::pi - 1e-6) << back.toStdString();
                EXPECT_LT(Parse(unit, dialog.BackAzimuth), 2 * std::numbers::pi) << back.toStdString();
            }
            dialog.Lat2->clear();
            dialog.Lon2->clear();
            QTest::mouseClick(dialog.Compute2Btn, Qt::LeftButton);
            ASSERT_TRUE(Gui::TakeMessageBoxRecords().empty());
            EXPECT_EQ(dialog.BackAzimuth->text(), back);
        }
    }
}

// A unit change converts the value a box holds and shows it in the new unit's form: two points
// 3000 and 4000 US survey feet apart are 1524.003 m, and 5000.000 US survey feet again (not the
// metres' text converted, 4999.9998425); computing from what the boxes hold brings point 2 back
// whole, and a typed point goes to metres and back as typed.
TEST_F(ForwardDialogsTest, AUnitChangeConvertsTheValueABoxHolds)
{
    Gui::TGridForwardDialog dialog(nullptr, stations.get(), db.get());
    ChooseCode(dialog.Units1, 9003);
    ChooseCode(dialog.Units2, 9003);
    dialog.E1->setText("6000000");
    dialog.N1->setText("2100000");
    dialog.E2->setText("6003000");
    dialog.N2->setText("2104000");
    QTest::mouseClick(dialog.Compute12Btn, Qt::LeftButton);
    EXPECT_EQ(dialog.Distance->text(), "1524.003");
    const QString azimuth = dialog.Azimuth->text();

    ChooseCode(dialog.DistanceUnits, 9003);
    EXPECT_EQ(dialog.Distance->text(), "5000.000");
    ChooseCode(dialog.AzimuthUnits, 9102);
    EXPECT_EQ(dialog.Azimuth->text(), "36.86989765");
    ChooseCode(dialog.AzimuthUnits, 9107);
    EXPECT_EQ(dialog.Azimuth->text(), azimuth);
    for (const QLineEdit *edit : {dialog.Distance, dialog.Azimuth})
        EXPECT_EQ(edit->palette().color(QPalette::Base), Gui::FreshColour);

    dialog.E2->clear();
    dialog.N2->clear();
    QTest::mouseClick(dialog.Compute2Btn, Qt::LeftButton);
    EXPECT_EQ(dialog.E2->text(), "6003000");
    EXPECT_EQ(dialog.N2->text(), "2104000");

    ChooseCode(dialog.Units1, 9001);
    EXPECT_NEAR(dialog.E1->text().toDouble(), 6000000 * 1200.0 / 3937.0, 1e-6);
    ChooseCode(dialog.Units1, 9003);
    EXPECT_EQ(dialog.E1->text(), "6000000");
    EXPECT_EQ(dialog.N1->text(), "2100000");
}

// A unit change that a value cannot follow is refused by name, as a unit of another kind is:
// 1e308 metres are no number of feet. The unit box goes back to the unit the value is written
// in and the value stays as typed, in every unit box of both windows. Regression: the box
// showed "INF", turning the unit back left "INF", and Compute then blamed the box.
TEST_F(ForwardDialogsTest, AUnitChangeAValueCannotFollowIsRefused)
{
    Gui::TGridForwardDialog grid(nullptr, stations.get(), db.get());
    Gui::TGeodeticForwardDialog geodetic(nullptr, stations.get(), db.get());
    struct Case {
        const char *field;
        QLineEdit *edit;
        QComboBox *units;
        int unit;    // the unit the value is typed in
        int refused; // the unit it cannot be shown in
        const char *text;
    };
    const Case cases[] = {
        {"Distance", grid.Distance, grid.DistanceUnits, 9001, 9002, "1e308"},
        {"Easting 2", grid.E2, grid.Units2, 9001, 9002, "-1e308"},
        {"Northing 1", grid.N1, grid.Units1, 9001, 9003, "1.5e308"},
        {"Distance", geodetic.Distance, geodetic.DistanceUnits, 9001, 9002, "1e308"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " in " + std::to_string(c.refused));
        ChooseCode(c.units, c.unit);
        c.edit->setText(c.text);
        Gui::TakeMessageBoxRecords();
        Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
        ChooseCode(c.units, c.refused);
        const std::vector<Gui::MessageBoxRecord> said = Gui::TakeMessageBoxRecords();
        Gui::ClearNextMessageBoxAnswer();
        ASSERT_EQ(said.size(), 1u);
        EXPECT_EQ(said[0].text.rfind(std::string(c.field) + ": ", 0), 0u) << said[0].text;
        EXPECT_NE(said[0].text.find(Unit(c.refused)->GetName()), std::string::npos) << said[0].text;
        EXPECT_EQ(Gui::GetSelectedComboCode(c.units), c.unit);
        EXPECT_EQ(c.edit->text(), c.text);
        // Chosen again, its own unit shows the same value.
        ChooseCode(c.units, c.unit);
        EXPECT_DOUBLE_EQ(c.edit->text().toDouble(), std::stod(c.text));
    }

    // Computing from point 1 in feet takes point 2 into feet: refused in the same words, and
    // point 2 keeps its metres, from which a computation in metres then goes.
    grid.E1->setText("0");
    grid.N1->setText("0");
    grid.E2->setText("1e308");
    grid.N2->setText("0");
    ChooseCode(grid.Units1, 9002);
    ChooseCode(grid.Units2, 9001);
    const std::string refusal = MessageOnClick(grid.Compute12Btn);
    EXPECT_EQ(refusal.rfind("Unable to compute\n\nEasting 2: ", 0), 0u) << refusal;
    EXPECT_EQ(Gui::GetSelectedComboCode(grid.Units2), 9001);
    EXPECT_EQ(grid.E2->text().toDouble(), 1e308);
    ChooseCode(grid.Units1, 9001);
    ChooseCode(grid.DistanceUnits, 9001);
    EXPECT_EQ(MessageOnClick(grid.Compute12Btn), "");
    EXPECT_NEAR(Parse(9001, grid.Distance) / 1e308, 1.0, 1e-9);
}

// The unit lists offer units of their boxes' kind, lengths or angles, and none of the rates.
TEST_F(ForwardDialogsTest, UnitListsOfferTheirKindAndNoRates)
{
    Gui::TGeodeticForwardDialog geodetic(nullptr, stations.get(), db.get());
    Gui::TGridForwardDialog grid(nullptr, stations.get(), db.get());
    struct Case {
        const QComboBox *box;
        std::vector<int> listed, notListed;
    };
    const std::vector<int> lengths{9001, 9002, 9003}, angles{9101, 9102, 9107, 9108};
    const std::vector<int> lengthRates{1026, 1042}, angleRates{1035, 1043};
    const Case cases[] = {
        {geodetic.Units1, angles, angleRates},      {geodetic.Units2, angles, angleRates},
        {geodetic.AzimuthUnits, angles, angleRates}, {geodetic.DistanceUnits, lengths, lengthRates},
        {grid.Units1, lengths, lengthRates},         {grid.Units2, lengths, lengthRates},
        {grid.DistanceUnits, lengths, lengthRates},  {grid.AzimuthUnits, angles, angleRates},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.box->window()->windowTitle().toStdString() + " " + c.box->objectName().toStdString());
        std::vector<int> codes;
        for (int i = 0; i < c.box->count(); ++i)
            codes.push_back(c.box->itemData(i).toInt());
        for (int code : c.listed)
            EXPECT_NE(std::find(codes.begin(), codes.end(), code), codes.end()) << code;
        for (int code : c.notListed)
            EXPECT_EQ(std::find(codes.begin(), codes.end(), code), codes.end()) << code;
    }
}

namespace {

// Both dialogs open on a station file of four stations, A to D (codes 34000 to 34003), and
// another copy of the program on the same file, which changes it under them.
class StationPicksTest : public ForwardDialogsTest {
protected:
    void SetUp() override
    {
        ForwardDialogsTest::SetUp();
        OpenFourStations(stationDir);
    }
    void TearDown() override
    {
        CloseDialogs();
        ForwardDialogsTest::TearDown();
    }
    // A fresh station file in `folder` with A to D, and both dialogs shown on it.
    void OpenFourStations(const std::filesystem::path &folder)
    {
        CloseDialogs();
        CloseDetailsWindows();
        std::filesystem::create_directories(folder);
        path = (folder / "project.stn").string();
        stations = std::make_unique<StationFile>(path, nullptr);
        ASSERT_TRUE(stations->Read());
        // The four lie on one grid, on which the grid window computes between them and a grid
        // point saved as a copy of one is placed.
        KelvarinStation four[] = {
            Station("A", FlindersLat, FlindersLon, 1000, 2000),
            Station("B", FlindersLat + 0.01 * Degree, FlindersLon, 1000, 3111),
            Station("C", BuninyongLat, BuninyongLon, 1000 - 43981.27, 2000 + 32979.88),
            Station("D", BuninyongLat - 0.2 * Degree, BuninyongLon + 0.1 * Degree, 9000, -20000)};
        for (KelvarinStation &s : four)
            s.grid_crs_code = 32631;
        AddStations({four[0], four[1], four[2], four[3]});
        geodetic = std::make_unique<Gui::TGeodeticForwardDialog>(nullptr, stations.get(), db.get());
        grid = std::make_unique<Gui::TGridForwardDialog>(nullptr, stations.get(), db.get());
        geodetic->show();
        grid->show();
    }
    void CloseDialogs()
    {
        geodetic.reset();
        grid.reset();
    }
    // Chooses the station of that name for the point in both dialogs.
    void PickInBoth(int point, const char *name)
    {
        for (QComboBox *box : {point == 0 ? geodetic->Station1 : geodetic->Station2,
                               point == 0 ? grid->Station1 : grid->Station2}) {
            const int index = box->findText(name);
            ASSERT_GE(index, 0) << name;
            Choose(box, index);
        }
    }
    // The file as another copy of the program, or anyone, reads it now.
    std::vector<KelvarinStation> OnDisk() const
    {
        StationFile reader(path, nullptr);
        EXPECT_TRUE(reader.Read());
        return reader.GetRecords();
    }
    static void ExpectPick(const QComboBox *box, int code, const std::string &name)
    {
        SCOPED_TRACE(box->window()->objectName().toStdString() + " " + box->objectName().toStdString());
        EXPECT_EQ(box->currentData().toInt(), code);
        EXPECT_EQ(box->currentText().toStdString(), name);
    }

    std::string path;
    std::unique_ptr<Gui::TGeodeticForwardDialog> geodetic;
    std::unique_ptr<Gui::TGridForwardDialog> grid;
};

constexpr int CodeB = 34001, CodeC = 34002, CodeD = 34003;

} // namespace

// Stations C and D are chosen; another copy then deletes a station before them, or another
// program puts one in before them, or the other copy renames C. Whether this copy reads the file
// again (as when the program comes back to the front) or finds the change at its own save, C and
// D stay chosen: the scale factor is still theirs, and each save copies the station chosen on the
// other side, never the one that took its place in the list.
TEST_F(StationPicksTest, PicksFollowTheirStationsWhenAnotherCopyChangesTheFile)
{
    struct Change {
        const char *name;
        std::function<void(StationFile &other, const std::string &path)> make;
        std::string nameOfC;
    };
    const Change changes[] = {
        {"A deleted", [](StationFile &other, const std::string &) { ASSERT_TRUE(other.DeleteStation(0)); }, "C"},
        {"X put in before A",
         [](StationFile &other, const std::string &path) {
             std::vector<KelvarinStation> records = other.GetRecords();
             KelvarinStation x = Station("X", FlindersLat, FlindersLon, 1, 1);
             x.code = 34100;
             records.insert(records.begin(), x);
             TestSupport::WriteStationFileAsAnotherProgram(path, records);
         },
         "C"},
        {"C renamed",
         [](StationFile &other, const std::string &) {
             other.EditStation(2).SetName("C renamed");
             ASSERT_TRUE(other.WriteAndNotify(2));
         },
         "C renamed"},
    };
    int folder = 0;
    for (const Change &change : changes) {
        for (const bool readAgain : {true, false}) {
            SCOPED_TRACE(std::string(change.name) + (readAgain ? ", file read again" : ", found at a save"));
            OpenFourStations(dir / ("office" + std::to_string(++folder)));
            PickInBoth(0, "C");
            PickInBoth(1, "D");
            QTest::mouseClick(grid->Compute12Btn, Qt::LeftButton);
            const QString factor = grid->ScaleFactor->text();
            ASSERT_FALSE(factor.isEmpty());

            StationFile other(path, nullptr);
            ASSERT_TRUE(other.Read());
            change.make(other, path);
            const std::size_t before = OnDisk().size();
            if (readAgain) {
                ASSERT_TRUE(stations->Refresh());
            }
            // Point 2 saved as a copy of point 1's station: C, whatever stands where C stood.
            QTest::mouseClick(geodetic->Save2Btn, Qt::LeftButton);
            EXPECT_TRUE(Gui::TakeMessageBoxRecords().empty());
            for (const QComboBox *box : {geodetic->Station1, grid->Station1})
                ExpectPick(box, CodeC, change.nameOfC);
            for (const QComboBox *box : {geodetic->Station2, grid->Station2})
                ExpectPick(box, CodeD, "D");

            QTest::mouseClick(grid->Compute12Btn, Qt::LeftButton);
            EXPECT_EQ(grid->ScaleFactor->text(), factor);
            // Point 1 saved as a copy of point 2's station, D.
            QTest::mouseClick(grid->Save1Btn, Qt::LeftButton);
            const std::vector<KelvarinStation> disk = OnDisk();
            ASSERT_EQ(disk.size(), before + 2);
            const KelvarinStation &copyOfC = disk[before], &copyOfD = disk[before + 1];
            // The copy of C saved before this copy saw a rename carries the name it knew.
            EXPECT_EQ(copyOfC.GetName().rfind("C", 0), 0u) << copyOfC.GetName();
            EXPECT_NEAR(copyOfC.latitude, BuninyongLat - 0.2 * Degree, 1e-4 * ArcSec);
            EXPECT_EQ(copyOfD.GetName(), "D");
            EXPECT_EQ(copyOfD.grid_crs_code, 32631);
            EXPECT_EQ(copyOfD.easting, 1000 - 43981.27);
            // The copy holds its own point: the latitude of its grid coordinates, not D's.
            EXPECT_GT(std::fabs(copyOfD.latitude - (BuninyongLat - 0.2 * Degree)), Degree);
            CloseDetailsWindows();
        }
    }
}

// B, chosen for point 1, is deleted by another copy: no other station takes its place, each
// visible dialog says so once, point 1 keeps B's coordinates as a typed point, the grid's scale
// factor (B and C's) goes, and the saves of point 2 no longer copy B.
TEST_F(StationPicksTest, AChosenStationDeletedElsewhereLeavesNoStationAndIsSaid)
{
    PickInBoth(0, "B");
    PickInBoth(1, "C");
    QTest::mouseClick(grid->Compute12Btn, Qt::LeftButton);
    ASSERT_FALSE(grid->ScaleFactor->text().isEmpty());
    const QString latB = geodetic->Lat1->text(), eastingB = grid->E1->text();

    StationFile other(path, nullptr);
    ASSERT_TRUE(other.Read());
    ASSERT_TRUE(other.DeleteStation(1));
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
    ASSERT_TRUE(stations->Refresh());
    const auto said = Gui::TakeMessageBoxRecords();
    ASSERT_EQ(said.size(), 2u);
    const std::string headline = "Station \"B\" (34001), chosen for point 1, is no longer in the station file.\n\n"
                                 "Point 1 keeps its coordinates as a typed point.";
    EXPECT_EQ(said[0].text, headline);
    EXPECT_EQ(said[1].text, headline + " The scale factor between the two stations is cleared. Saving point 2 "
                                       "now copies no station: the new station takes the station file's default CRS.");
    for (const QComboBox *box : {geodetic->Station1, grid->Station1})
        EXPECT_EQ(box->currentIndex(), -1) << box->objectName().toStdString();
    ExpectPick(geodetic->Station2, CodeC, "C");
    EXPECT_EQ(geodetic->Lat1->text(), latB);
    EXPECT_EQ(grid->E1->text(), eastingB);
    EXPECT_TRUE(grid->ScaleFactor->text().isEmpty());
    EXPECT_EQ(grid->ScaleFactor->palette().color(QPalette::Base), Gui::StaleColour);

    // Computed from the typed point; the scale factor needs two stations.
    QTest::mouseClick(geodetic->Compute12Btn, Qt::LeftButton);
    QTest::mouseClick(grid->Compute12Btn, Qt::LeftButton);
    EXPECT_TRUE(Gui::TakeMessageBoxRecords().empty());
    EXPECT_FALSE(geodetic->Distance->text().isEmpty());
    EXPECT_FALSE(grid->Distance->text().isEmpty());
    EXPECT_TRUE(grid->ScaleFactor->text().isEmpty());

    // The geodetic save needs a station to copy; the grid save makes a station of its own.
    EXPECT_EQ(MessageOnClick(geodetic->Save2Btn),
              "Unknown Coordinate Reference System\n\nStation 1: no station is chosen to copy the CRS from");
    ASSERT_EQ(OnDisk().size(), 3u);
    Gui::TakeMessageBoxRecords();
    QTest::mouseClick(grid->Save2Btn, Qt::LeftButton);
    const std::vector<KelvarinStation> disk = OnDisk();
    ASSERT_EQ(disk.size(), 4u);
    EXPECT_EQ(disk[3].GetName(), "");
    EXPECT_EQ(disk[3].geog_crs_code, 0);
    CloseDetailsWindows();

    // Point 1's details button has no station to open, and says so.
    EXPECT_EQ(MessageOnClick(grid->Station1FormBtn), "Station Details\n\nStation 1: no station is chosen");
    EXPECT_TRUE(DetailsWindows().empty());
    Gui::TakeMessageBoxRecords();

    // A hidden dialog (closed from its title bar) says nothing.
    PickInBoth(1, "D");
    grid->hide();
    ASSERT_TRUE(other.Read());
    ASSERT_TRUE(other.DeleteStation(2));
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
    ASSERT_TRUE(stations->Refresh());
    ASSERT_EQ(Gui::TakeMessageBoxRecords().size(), 1u);
    EXPECT_EQ(grid->Station2->currentIndex(), -1);
}

// B, chosen for point 1, is deleted by another copy, which then imports S002: S002 takes B's code
// but is another station (another name, another place), so neither dialog chooses it, and each
// says that B went. C, chosen for point 2 and renamed there, stays chosen. So whether this copy
// reads the file again or finds the change at a save of its own.
TEST_F(StationPicksTest, AStationGivenTheCodeOfAChosenOneElsewhereIsNeverChosenInItsPlace)
{
    for (const bool readAgain : {true, false}) {
        SCOPED_TRACE(readAgain ? "file read again" : "found at a save");
        OpenFourStations(dir / (readAgain ? "read again" : "saved"));
        PickInBoth(0, "B");
        PickInBoth(1, "C");

        StationFile other(path, nullptr);
        ASSERT_TRUE(other.Read());
        ASSERT_TRUE(other.DeleteStation(1));
        other.EditStation(1).SetName("C renamed");
        ASSERT_TRUE(other.WriteAndNotify(1));
        KelvarinStation s002 = Station("S002", BuninyongLat + Degree, BuninyongLon, 5000, 6000);
        ASSERT_EQ(other.GetStation(other.AddStation(s002)).code, CodeB);

        Gui::TakeMessageBoxRecords();
        Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
        Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
        if (readAgain) {
            ASSERT_TRUE(stations->Refresh());
        } else {
            KelvarinStation mine = Station("M", FlindersLat, FlindersLon + Degree);
            ASSERT_GE(stations->AddStation(mine), 0);
        }
        const auto said = Gui::TakeMessageBoxRecords();
        EXPECT_EQ(said.size(), 2u);
        for (const auto &message : said)
            EXPECT_EQ(message.text.rfind("Station \"B\" (34001), chosen for point 1, is no longer in the station file.", 0),
                      0u)
                << message.text;
        for (const QComboBox *box : {geodetic->Station1, grid->Station1})
            EXPECT_EQ(box->currentIndex(), -1) << box->window()->objectName().toStdString();
        for (const QComboBox *box : {geodetic->Station2, grid->Station2})
            ExpectPick(box, CodeC, "C renamed");
        EXPECT_TRUE(grid->ScaleFactor->text().isEmpty());
        // The details button of point 1 opens no station: not S002.
        EXPECT_EQ(MessageOnClick(grid->Station1FormBtn), "Station Details\n\nStation 1: no station is chosen");
        EXPECT_TRUE(DetailsWindows().empty());
        Gui::TakeMessageBoxRecords();
    }
}

// B, chosen for point 1, is renamed by another copy, then moved, then left without a position,
// each change read in a look of its own: each version is the station of the look before, and B
// stays chosen. The other copy then deletes it and gives its code to P8, another station without
// a position: unplaced stations are told apart by name, so P8 is never chosen in B's place.
TEST_F(StationPicksTest, APickFollowsItsStationLookByLookAndUnplacedStationsAreToldApartByName)
{
    PickInBoth(0, "B");
    StationFile other(path, nullptr);
    ASSERT_TRUE(other.Read());
    const auto look = [&](const std::function<void(KelvarinStation &)> &change) {
        change(other.EditStation(other.IndexOfCode(CodeB)));
        ASSERT_TRUE(other.WriteAndNotify(other.IndexOfCode(CodeB)));
        for (int i = 0; i < 4; ++i)
            Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
        ASSERT_TRUE(stations->Refresh());
        Gui::ClearNextMessageBoxAnswer();
    };
    look([](KelvarinStation &b) { b.SetName("B renamed"); });
    look([](KelvarinStation &b) { b.latitude = b.latitude + 1e-6; });
    look([](KelvarinStation &b) {
        b.latitude = 0.0;
        b.longitude = 0.0;
        b.easting = 0.0;
        b.northing = 0.0;
    });
    for (const QComboBox *box : {geodetic->Station1, grid->Station1})
        ExpectPick(box, CodeB, "B renamed");
    Gui::TakeMessageBoxRecords();

    ASSERT_TRUE(other.DeleteStation(other.IndexOfCode(CodeB)));
    KelvarinStation p8 = Station("P8", 0.0, 0.0);
    p8.geog_crs_code = other.GetStation(0).geog_crs_code;
    ASSERT_EQ(other.GetStation(other.AddStation(p8)).code, CodeB);
    for (int i = 0; i < 4; ++i)
        Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
    ASSERT_TRUE(stations->Refresh());
    Gui::ClearNextMessageBoxAnswer();
    const auto said = Gui::TakeMessageBoxRecords();
    EXPECT_EQ(said.size(), 2u);
    for (const auto &message : said)
        EXPECT_EQ(message.text.rfind("Station \"B renamed\" (34001), chosen for point 1, is no longer in the station file.",
                                     0),
                  0u)
            << message.text;
    for (const QComboBox *box : {geodetic->Station1, grid->Station1})
        EXPECT_EQ(box->currentIndex(), -1) << box->window()->objectName().toStdString();
}

// A chosen station that another copy moves is shown again where its point still holds what the
// station gave it, and what was computed from the old values turns stale; a point whose boxes
// the user typed into keeps the typed values.
TEST_F(StationPicksTest, AStationChangedElsewhereIsShownAgainUnlessItsPointWasTyped)
{
    PickInBoth(0, "B");
    PickInBoth(1, "C");
    grid->E1->setText("5000");
    QTest::mouseClick(geodetic->Compute12Btn, Qt::LeftButton);
    ASSERT_EQ(geodetic->Distance->palette().color(QPalette::Base), Gui::FreshColour);

    StationFile other(path, nullptr);
    ASSERT_TRUE(other.Read());
    for (const int position : {1, 2}) {
        KelvarinStation &moved = other.EditStation(position);
        moved.latitude += 0.001 * Degree;
        moved.easting += 250;
        moved.northing -= 125;
    }
    ASSERT_TRUE(other.Write());
    ASSERT_TRUE(stations->Refresh());
    EXPECT_TRUE(Gui::TakeMessageBoxRecords().empty());

    EXPECT_EQ(geodetic->Lat1->text(), Text(9108, FlindersLat + 0.011 * Degree, 1));
    EXPECT_EQ(geodetic->Lat2->text(), Text(9108, BuninyongLat + 0.001 * Degree, 1));
    EXPECT_EQ(geodetic->Distance->palette().color(QPalette::Base), Gui::StaleColour);
    EXPECT_EQ(grid->E1->text(), "5000");
    EXPECT_EQ(grid->N1->text(), "3111");
    EXPECT_EQ(grid->E2->text(), QString::number(1000 - 43981.27 + 250, 'g', 15));
    ExpectPick(grid->Station1, CodeB, "B");
}

namespace {

// Escape and Ctrl+W do what Close does in both forward/inverse windows, from whatever field has
// the focus.
TEST_F(ForwardDialogsTest, EscapeAndTheCloseKeyCloseTheWindows)
{
    for (const QKeyCombination key : {QKeyCombination(Qt::Key_Escape), QKeyCombination(Qt::CTRL | Qt::Key_W)}) {
        QPointer<Gui::TTwoPointDialog> dialogs[] = {new Gui::TGeodeticForwardDialog(nullptr, stations.get(), db.get()),
                                                    new Gui::TGridForwardDialog(nullptr, stations.get(), db.get())};
        for (const QPointer<Gui::TTwoPointDialog> &dialog : dialogs) {
            SCOPED_TRACE(dialog->windowTitle().toStdString() + " " + QKeySequence(key).toString().toStdString());
            dialog->show();
            dialog->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
            dialog->Distance->setFocus();
            QTest::keyClick(dialog->Distance, key.key(), key.keyboardModifiers());
            EXPECT_FALSE(dialog->isVisible());
            Flush();
            EXPECT_TRUE(dialog.isNull());
            delete dialog.data();
        }
    }
}

// Tab goes through each group top to bottom, its fields before the buttons that use them, then
// to the next group and Close.
TEST_F(ForwardDialogsTest, TabFollowsTheGroups)
{
    Gui::TGridForwardDialog grid(nullptr, stations.get(), db.get());
    EXPECT_EQ(GuiTest::TabOrderFrom(grid.Station1),
              (QStringList{"Station1", "Station1FormBtn", "E1", "N1", "Units1", "Units1FormBtn", "Compute1Btn",
                           "Save1Btn", "Distance", "DistanceUnits", "DistanceUnitsFormBtn", "Azimuth",
                           "AzimuthUnits", "AzimuthUnitsFormBtn", "ScaleFactor", "Compute12Btn", "Compute21Btn",
                           "Station2", "Station2FormBtn", "E2", "N2", "Units2", "Units2FormBtn", "Compute2Btn",
                           "Save2Btn", "CloseBtn"}));
    Gui::TGeodeticForwardDialog geodetic(nullptr, stations.get(), db.get());
    const QStringList order = GuiTest::TabOrderFrom(geodetic.Station1);
    EXPECT_EQ(order.mid(0, 10), (QStringList{"Station1", "Station1FormBtn", "Lat1", "Lon1", "Units1", "Units1FormBtn",
                                             "Ellipsoid1", "Ellipsoid1FormBtn", "Compute1Btn", "Save1Btn"}));
    EXPECT_FALSE(order.contains("BackAzimuth")); // read only, no tab stop
    EXPECT_EQ(order.back(), "CloseBtn");
}

} // namespace
// On a dark desktop and on a light one the boxes of both windows read as they are drawn: computed
// (fresh) and edited-away (stale) values keep dark letters on their light grounds, at 4.5:1 or more.
TEST_F(ForwardDialogsTest, FreshAndStaleBoxesReadOnDarkAndLightDesktops)
{
    AddStations({Station("A", FlindersLat, FlindersLon, 1000, 2000)});
    for (const auto &[desktop, palette] : GuiTest::Desktops()) {
        GuiTest::ApplicationPalette applied(palette);

        Gui::TGeodeticForwardDialog geodetic(nullptr, stations.get(), db.get());
        geodetic.show();
        PlaceFlindersAndBuninyong(geodetic);
        QTest::mouseClick(geodetic.Compute12Btn, Qt::LeftButton);
        ASSERT_EQ(geodetic.Distance->palette().color(QPalette::Base), Gui::FreshColour);
        for (QLineEdit *edit : {geodetic.Lat1, geodetic.Distance, geodetic.Azimuth})
            GuiTest::ExpectReadable(edit, desktop + ", fresh");
        geodetic.Lat2->setText("-37");
        ASSERT_EQ(geodetic.Distance->palette().color(QPalette::Base), Gui::StaleColour);
        for (QLineEdit *edit : {geodetic.Distance, geodetic.Azimuth})
            GuiTest::ExpectReadable(edit, desktop + ", stale");

        Gui::TGridForwardDialog grid(nullptr, stations.get(), db.get());
        grid.show();
        Choose(grid.Station2, 0);
        grid.E1->setText("1000");
        grid.N1->setText("2000");
        grid.Distance->setText("100");
        grid.Azimuth->setText("0");
        QTest::mouseClick(grid.Compute2Btn, Qt::LeftButton);
        ASSERT_EQ(grid.N2->palette().color(QPalette::Base), Gui::FreshColour);
        for (QLineEdit *edit : {grid.E2, grid.N2, grid.Distance})
            GuiTest::ExpectReadable(edit, desktop + ", fresh");
        grid.N1->setText("2001");
        ASSERT_EQ(grid.Distance->palette().color(QPalette::Base), Gui::StaleColour);
        GuiTest::ExpectReadable(grid.Distance, desktop + ", stale");
    }
}
