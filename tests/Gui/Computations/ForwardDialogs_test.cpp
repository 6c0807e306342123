// The geodetic and grid forward/inverse dialogs on the station file: the GRS 1980 example both
// ways, mixed units, saving a point as a station (and a save that cannot be written), the grid
// forward problem and the scale factor of coincident stations.
#include <cmath>
#include <filesystem>
#include <numbers>

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "ComputationsFixture.h"
#include "Domain/EPSG/Database/Tables/UOM_EPSG_DAO.h"
#include "Domain/EPSG/Entities/UOM.h"
#include "Domain/Stations/StationFile.h"
#include "Gui/Computations/GeodeticForwardDialog.h"
#include "Gui/Computations/GridForwardDialog.h"
#include "Gui/Database/SelectionDialogs.h"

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

void Choose(QComboBox *box, int index)
{
    box->setCurrentIndex(index);
    emit box->activated(index);
}

void ChooseCode(QComboBox *box, int code)
{
    Gui::SelectComboCode(box, code);
    emit box->activated(box->currentIndex());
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
        ComputationsWindowTest::TearDown();
        stations.reset();
    }
    const Domain::EPSG::UOM *Unit(int code) { return db->UOMDAO->GetByCode(code); }
    QString Text(int code, double radians, int axis)
    {
        return QString::fromStdString(Unit(code)->FormatBaseValue(radians, axis));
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
    ChooseCode(dialog.Ellipsoid1, 7019);
    ChooseCode(dialog.Ellipsoid2, 7019);
    dialog.Lat1->setText(Text(9108, FlindersLat, 1));
    dialog.Lon1->setText(Text(9108, FlindersLon, 2));
    dialog.Lat2->setText(Text(9108, BuninyongLat, 1));
    dialog.Lon2->setText(Text(9108, BuninyongLon, 2));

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
    EXPECT_NEAR(Parse(9108, dialog.Lat1), FlindersLat, 0.001 * ArcSec);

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
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
    QTest::mouseClick(dialog.Compute12Btn, Qt::LeftButton);
    EXPECT_EQ(Gui::LastMessageBox().text, "Invalid Ellipsoid");

    ChooseCode(dialog.Ellipsoid1, 7019);
    ChooseCode(dialog.Ellipsoid2, 7030);
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Cancel);
    QTest::mouseClick(dialog.Compute12Btn, Qt::LeftButton);
    EXPECT_EQ(Gui::LastMessageBox().text,
              "Ellipsoids differ\n\nComputation will be performed on GRS 1980");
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
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
    QTest::mouseClick(dialog.Save1Btn, Qt::LeftButton);
    EXPECT_EQ(Gui::LastMessageBox().text, "Unknown Coordinate Reference System");
    EXPECT_EQ(stations->GetCount(), 1);

    QTest::mouseClick(dialog.Save2Btn, Qt::LeftButton);
    ASSERT_EQ(stations->GetCount(), 2);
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
    ASSERT_GE(stations->AddStation(a), 0);
    Gui::TGridForwardDialog grid(nullptr, stations.get(), db.get());
    Gui::TGeodeticForwardDialog geodetic(nullptr, stations.get(), db.get());
    Choose(grid.Station1, 0);
    Choose(geodetic.Station1, 0);
    ChooseCode(geodetic.Ellipsoid2, 7019);
    geodetic.Lat2->setText(Text(9108, BuninyongLat, 1));
    geodetic.Lon2->setText(Text(9108, BuninyongLon, 2));
    std::filesystem::remove_all(stationDir); // the file's folder is gone: no write can succeed

    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
    QTest::mouseClick(grid.Save2Btn, Qt::LeftButton);
    EXPECT_EQ(Gui::LastMessageBox().text.rfind("Unable to save the station", 0), 0u);
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
    QTest::mouseClick(geodetic.Save2Btn, Qt::LeftButton);
    EXPECT_EQ(Gui::LastMessageBox().text.rfind("Unable to save the station", 0), 0u);
    EXPECT_EQ(stations->GetCount(), 1);
    EXPECT_EQ(grid.Station2->count(), 1);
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
    EXPECT_EQ(stations->GetStation(1).grid_uom_code, 9002);
    EXPECT_EQ(stations->GetStation(1).northing, dialog.N2->text().toDouble());
    EXPECT_NEAR(stations->GetStation(1).northing, 2100 / 0.3048, 0.01);
    EXPECT_EQ(stations->GetStation(1).GetDataSource(), "USER");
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
    KelvarinStation a = Station("A", FlindersLat, FlindersLon, 1000, 2000);
    KelvarinStation b = Station("B", FlindersLat, FlindersLon, 1030, 2040);
    ASSERT_GE(stations->AddStation(a), 0);
    ASSERT_GE(stations->AddStation(b), 0);
    Gui::TGridForwardDialog dialog(nullptr, stations.get(), db.get());
    Choose(dialog.Station1, 0);
    Choose(dialog.Station2, 1);
    dialog.ScaleFactor->setText("keep");
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
    QTest::mouseClick(dialog.Compute12Btn, Qt::LeftButton);
    EXPECT_EQ(Gui::LastMessageBox().text, "Cannot compute scale factor");
    EXPECT_EQ(dialog.Distance->text(), "50.000");
    EXPECT_EQ(dialog.ScaleFactor->text(), "keep");
    EXPECT_EQ(dialog.ScaleFactor->palette().color(QPalette::Base), Gui::FreshColour);

    // Apart on the ellipsoid, the factor is plane over geodesic distance.
    KelvarinStation c = Station("C", BuninyongLat, BuninyongLon, 1000 - 43981.27, 2000 + 32979.88);
    ASSERT_GE(stations->AddStation(c), 0);
    Choose(dialog.Station2, 2);
    QTest::mouseClick(dialog.Compute12Btn, Qt::LeftButton);
    const double plane = std::hypot(43981.27, 32979.88);
    EXPECT_EQ(dialog.ScaleFactor->text(), QString::number(plane / 54972.271, 'f', 6));
}
