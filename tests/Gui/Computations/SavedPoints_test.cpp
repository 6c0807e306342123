// A point saved from the grid and the geodetic forward/inverse windows is a station with one
// position: driven through the real windows on the reference database built from the EPSG
// dataset, a forward leg from a station is saved, and the station file read back holds the new
// point's coordinates with everything derived from them (geographic or grid, geocentric,
// convergence, scale factor) equal to PROJ's at that point, under the template's name; nothing
// of the template's own point is left in it.
#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <geodesic.h>

#include "ComputationsFixture.h"
#include "Domain/EPSG/Database/Tables/UOM_EPSG_DAO.h"
#include "Domain/EPSG/Entities/UOM.h"
#include "Domain/Stations/StationFile.h"
#include "Gui/Computations/GeodeticForwardDialog.h"
#include "Gui/Computations/GridForwardDialog.h"
#include "Gui/Logic/StationDetailsRules.h"
#include "ProjOracle.h"
#include "support/ProjPoint.h"

using namespace ComputationsTest;

namespace {

constexpr double Degree = std::numbers::pi / 180;
constexpr double UsFoot = 1200.0 / 3937.0;

class SavedPointsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GuiTest::EnsureApplication();
        Gui::InstallUiHooks();
        Gui::ClearNextMessageBoxAnswer();
        Gui::TakeMessageBoxRecords();
        db = ProjOracle::ReferenceDatabase::Get().Db();
        if (!db)
            GTEST_SKIP() << "no reference database: " << ProjOracle::ReferenceDatabase::Get().Error();
        stations = std::make_unique<StationFile>((dir.Path() / "project.stn").string(), nullptr);
        ASSERT_TRUE(stations->Read());
    }
    void TearDown() override
    {
        CloseDetailsWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Gui::ClearNextMessageBoxAnswer();
        stations.reset();
    }

    // A station on the grid with every value of its own point, from PROJ.
    KelvarinStation GridStation(const char *name, int geog, int grid, int unit, double unitMetres, double easting,
                                double northing, double height)
    {
        KelvarinStation s;
        s.SetName(name);
        s.geog_crs_code = geog;
        s.grid_crs_code = grid;
        s.geog_uom_code = 9108;
        s.grid_uom_code = s.height_uom_code = s.elevation_uom_code = unit;
        s.geocen_uom_code = 9001;
        s.easting = easting;
        s.northing = northing;
        s.height = s.elevation = height;
        const ProjPoint::Geographic geo = ProjPoint::Inverse(grid, easting * unitMetres, northing * unitMetres);
        s.latitude = geo.latitude;
        s.longitude = geo.longitude;
        const ProjPoint::Geocentric xyz = ProjPoint::GeocentricOf("GRS80", s.latitude, s.longitude, height * unitMetres);
        s.X = xyz.X;
        s.Y = xyz.Y;
        s.Z = xyz.Z;
        const ProjPoint::Factors f = ProjPoint::FactorsAt(grid, s.latitude, s.longitude);
        s.convergence = f.convergence;
        s.scale_factor = f.scale;
        s.SetRemarks("set out in 2019");
        return s;
    }

    // The station file as a new reader finds it on disk.
    KelvarinStation SavedOnDisk(int index)
    {
        StationFile again(stations->GetFileName(), nullptr);
        EXPECT_TRUE(again.Read());
        EXPECT_EQ(again.GetCount(), index + 1);
        return again.GetCount() > index ? again.GetStation(index) : KelvarinStation();
    }

    TestSupport::TempDir dir;
    Domain::EPSG::EPSG_DB *db = nullptr;
    std::unique_ptr<StationFile> stations;
};

} // namespace

// A saved leg's point holds no height, elevation or geocentric coordinates: none are known.
static void ExpectNoHeight(const KelvarinStation &s)
{
    EXPECT_EQ(s.height, 0.0);
    EXPECT_EQ(s.height_uom_code, 0);
    EXPECT_EQ(s.elevation, 0.0);
    EXPECT_EQ(s.elevation_uom_code, 0);
    EXPECT_EQ(s.geocen_uom_code, 0);
}

TEST_F(SavedPointsTest, AGridForwardLegSavedIsAStationOfTheNewPointOnly)
{
    struct Case {
        const char *name;
        int geog, grid, unit;
        double unitMetres, easting, northing;
        int distanceUnit;
        const char *distance;
        int bearingUnit;
        const char *bearing;
        double bearingRadians;
    };
    const Case cases[] = {
        // 1000 US survey feet at 50 grads.
        {"CA-01", 4269, 2227, 9003, UsFoot, 6050000.0, 2110000.0, 9003, "1000", 9105, "50", std::numbers::pi / 4},
        // 305.8 metres at 123.75 degrees.
        {"U32-03", 4258, 25832, 9001, 1.0, 612345.678, 5712345.678, 9001, "305.8", 9102, "123.75",
         123.75 * Degree},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int index = stations->GetCount();
        KelvarinStation from = GridStation(c.name, c.geog, c.grid, c.unit, c.unitMetres, c.easting, c.northing, 100.0);
        ASSERT_GE(stations->AddStation(from), 0);
        Gui::TGridForwardDialog dialog(nullptr, stations.get(), db);
        Choose(dialog.Station1, index);
        ChooseCode(dialog.DistanceUnits, c.distanceUnit);
        ChooseCode(dialog.AzimuthUnits, c.bearingUnit);
        dialog.Distance->setText(c.distance);
        dialog.Azimuth->setText(c.bearing);
        QTest::mouseClick(dialog.Compute2Btn, Qt::LeftButton);
        QTest::mouseClick(dialog.Save2Btn, Qt::LeftButton);
        ASSERT_EQ(stations->GetCount(), index + 2) << Gui::LastMessageBox().text;

        const KelvarinStation saved = SavedOnDisk(index + 1);
        const double legUnits = db->UOMDAO->GetByCode(c.distanceUnit)->ConvertToBase(std::stod(c.distance)) /
                                c.unitMetres;
        EXPECT_NEAR(saved.easting, c.easting + legUnits * std::sin(c.bearingRadians), 1e-6);
        EXPECT_NEAR(saved.northing, c.northing + legUnits * std::cos(c.bearingRadians), 1e-6);
        EXPECT_EQ(saved.grid_uom_code, c.unit);
        EXPECT_EQ(saved.grid_crs_code, c.grid);
        EXPECT_EQ(saved.geog_crs_code, c.geog);
        ProjPoint::ExpectOnePosition(saved, c.unitMetres, c.unitMetres, "saved point");
        // The template's name and what is no coordinate stay; its point is gone, its height and
        // elevation too (a leg carries none), and with them the geocentric coordinates.
        EXPECT_EQ(saved.GetName(), c.name);
        EXPECT_EQ(saved.GetRemarks(), "set out in 2019");
        ExpectNoHeight(saved);
        EXPECT_NE(saved.latitude, from.latitude);
        EXPECT_NE(saved.scale_factor, from.scale_factor);
        // The details window that opens shows the saved point's factors.
        const auto windows = DetailsWindows();
        ASSERT_EQ(windows.size(), 1u);
        EXPECT_EQ(windows[0]->Convergence->text().toStdString(), Gui::ConvergenceText(saved.convergence));
        EXPECT_EQ(windows[0]->ScaleFactor->text().toStdString(), Gui::ScaleText(saved.scale_factor));
        for (const QLineEdit *none : {windows[0]->Height, windows[0]->Elevation, windows[0]->X})
            EXPECT_TRUE(none->text().isEmpty()) << none->objectName().toStdString();
        CloseDetailsWindows();
    }
}

TEST_F(SavedPointsTest, AGeodeticForwardLegSavedIsAStationOfTheNewPointOnly)
{
    KelvarinStation from = GridStation("U32-08", 4258, 25832, 9001, 1.0, 498765.432, 5654321.0, 250.0);
    ASSERT_GE(stations->AddStation(from), 0);
    Gui::TGeodeticForwardDialog dialog(nullptr, stations.get(), db);
    Choose(dialog.Station1, 0);
    ASSERT_EQ(Gui::GetSelectedComboCode(dialog.Ellipsoid1), 7019);
    ChooseCode(dialog.Ellipsoid2, 7019);
    ChooseCode(dialog.AzimuthUnits, 9102);
    dialog.Distance->setText("1000");
    dialog.Azimuth->setText("50");
    QTest::mouseClick(dialog.Compute2Btn, Qt::LeftButton);
    QTest::mouseClick(dialog.Save2Btn, Qt::LeftButton);
    ASSERT_EQ(stations->GetCount(), 2) << Gui::LastMessageBox().text;

    // The leg on GRS 1980 by PROJ's geodesic.
    geod_geodesic g;
    geod_init(&g, 6378137.0, 1 / 298.257222101);
    double lat2 = 0, lon2 = 0, azi2 = 0;
    geod_direct(&g, from.latitude / Degree, from.longitude / Degree, 50.0, 1000.0, &lat2, &lon2, &azi2);
    const KelvarinStation saved = SavedOnDisk(1);
    EXPECT_NEAR(saved.latitude, lat2 * Degree, ProjPoint::kAngle);
    EXPECT_NEAR(saved.longitude, lon2 * Degree, ProjPoint::kAngle);
    const ProjPoint::Grid grid = ProjPoint::Forward(25832, saved.latitude, saved.longitude);
    EXPECT_NEAR(saved.easting, grid.easting, ProjPoint::kMetres);
    EXPECT_NEAR(saved.northing, grid.northing, ProjPoint::kMetres);
    ProjPoint::ExpectOnePosition(saved, 1.0, 1.0, "saved point");
    EXPECT_EQ(saved.GetName(), "U32-08");
    ExpectNoHeight(saved);
    EXPECT_EQ(saved.grid_crs_code, 25832);
}

TEST_F(SavedPointsTest, APointWhosePositionCannotBeComputedIsNotSaved)
{
    // A template whose grid CRS the database does not hold: the grid point cannot be placed, and
    // nothing of the template's point is written under its coordinates.
    KelvarinStation from = GridStation("U32-09", 4258, 25832, 9001, 1.0, 500000.0, 5600000.0, 0.0);
    from.grid_crs_code = 999999;
    ASSERT_GE(stations->AddStation(from), 0);
    Gui::TGridForwardDialog dialog(nullptr, stations.get(), db);
    Choose(dialog.Station1, 0);
    dialog.E2->setText("500100");
    dialog.N2->setText("5600100");
    Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
    QTest::mouseClick(dialog.Save2Btn, Qt::LeftButton);
    EXPECT_EQ(Gui::LastMessageBox().text, "Unable to save the station:\n\nNo position can be computed for it: its "
                                          "grid CRS 999999 is not in the database");
    EXPECT_EQ(stations->GetCount(), 1);
    EXPECT_TRUE(DetailsWindows().empty());
}
