// The grid window between stations of the national grids in the EPSG dataset: two stations on
// two planes are refused by name and nothing is computed; a zone in US survey feet and the same
// zone in metres, or one grid with its axes in another order, are one plane and computed.
#include <cmath>
#include <string>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "Gui/Computations/GridForwardDialog.h"
#include "Gui/Database/SelectionDialogs.h"
#include "StationWindowFixture.h"

namespace {

constexpr double Degree = 3.14159265358979323846 / 180;
constexpr double MetresPerUsFoot = 1200.0 / 3937.0;

void Choose(QComboBox *box, int index)
{
    box->setCurrentIndex(index);
    emit box->activated(index);
}

class GridForwardGridsTest : public StationWindowTest {
protected:
    // A station on the projected CRS, its easting and northing in the grid unit.
    KelvarinStation GridStation(const char *name, int geographic, int grid, int unit, double latDeg, double lonDeg,
                                double easting, double northing)
    {
        KelvarinStation s;
        s.SetName(name);
        s.geog_crs_code = geographic;
        s.geog_uom_code = 9102;
        s.latitude = latDeg * Degree;
        s.longitude = lonDeg * Degree;
        s.grid_crs_code = grid;
        s.grid_uom_code = unit;
        s.easting = easting;
        s.northing = northing;
        s.convergence = StationNotComputed;
        s.scale_factor = StationNotComputed;
        return s;
    }
};

TEST_F(GridForwardGridsTest, StationsOnTwoGridsAreRefusedByNameAndOnOneGridComputed)
{
    // cs2cs EPSG:4269 EPSG:2227 of 37.75 -122.25: 6055738.4462 2100284.3814 (US survey feet);
    // CA-02 lies 300 m east and 400 m north of it on the same zone in metres.
    const double caE = 6055738.4462 * MetresPerUsFoot, caN = 2100284.3814 * MetresPerUsFoot;
    const KelvarinStation records[] = {
        GridStation("CA-01", 4269, 2227, 9003, 37.75, -122.25, 6055738.4462, 2100284.3814),
        GridStation("CA-02", 4269, 26943, 9001, 37.7536, -122.2466, caE + 300, caN + 400),
        GridStation("U32-03", 4258, 25832, 9001, 49.6, 9.0, 500000, 5494000),
        GridStation("W32-03", 4326, 32632, 9001, 49.7, 9.0, 500000, 5505000),
        GridStation("CH-03", 4150, 2056, 9001, 46.95, 7.44, 2600000, 1200000),
        GridStation("FI-EN", 4258, 3067, 9001, 62.0, 27.0, 500000, 6874000),
        GridStation("FI-NE", 4258, 5048, 9001, 62.1, 27.0, 500300, 6874400),
    };
    for (const KelvarinStation &record : records)
        ASSERT_GE(Add(record), 0);

    Gui::TGridForwardDialog dialog(nullptr, file.get(), db);
    const std::string apart = ": the two stations cannot be computed together.";
    struct Case {
        int station1, station2;
        bool oneToTwo;
        std::string refusal; // empty: computed
    };
    const Case cases[] = {
        {0, 2, true,
         "Grids differ\n\nStation 1 (CA-01) lies on CRS 2227 NAD83 / California zone 3 (ftUS), station 2 "
         "(U32-03) on CRS 25832 ETRS89 / UTM zone 32N" + apart},
        // One projection on two datums.
        {2, 3, false,
         "Grids differ\n\nStation 2 (W32-03) lies on CRS 32632 WGS 84 / UTM zone 32N, station 1 (U32-03) on "
         "CRS 25832 ETRS89 / UTM zone 32N" + apart},
        {2, 4, true,
         "Grids differ\n\nStation 1 (U32-03) lies on CRS 25832 ETRS89 / UTM zone 32N, station 2 (CH-03) on "
         "CRS 2056 CH1903+ / LV95" + apart},
        {0, 1, true, ""},
        {5, 6, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.station1) + " " + std::to_string(c.station2));
        dialog.Distance->setText("1");
        dialog.Azimuth->setText("0");
        dialog.ScaleFactor->setText("1.5");
        Choose(dialog.Station1, c.station1);
        Choose(dialog.Station2, c.station2);
        Gui::TakeMessageBoxRecords();
        for (int i = 0; i < 2; ++i)
            Gui::QueueMessageBoxAnswer(Gui::MsgResult::Ok);
        QTest::mouseClick(c.oneToTwo ? dialog.Compute12Btn : dialog.Compute21Btn, Qt::LeftButton);
        Gui::ClearNextMessageBoxAnswer();
        const auto boxes = Gui::TakeMessageBoxRecords();
        if (!c.refusal.empty()) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, c.refusal);
            for (const QLineEdit *result : {dialog.Distance, dialog.Azimuth, dialog.ScaleFactor}) {
                EXPECT_TRUE(result->text().isEmpty()) << result->objectName().toStdString();
                EXPECT_NE(result->palette().color(QPalette::Base), Gui::FreshColour);
            }
            // Each point keeps its station's coordinates in the station's unit.
            const KelvarinStation &to = records[c.oneToTwo ? c.station2 : c.station1];
            const QLineEdit *toEasting = c.oneToTwo ? dialog.E2 : dialog.E1;
            EXPECT_EQ(toEasting->text(), QString::number(to.easting, 'g', 15));
            EXPECT_EQ(Gui::GetSelectedComboCode(c.oneToTwo ? dialog.Units2 : dialog.Units1), to.grid_uom_code);
            continue;
        }
        EXPECT_TRUE(boxes.empty()) << boxes.front().text;
        EXPECT_NEAR(dialog.Distance->text().toDouble(), 500.0, 0.0001);
        EXPECT_EQ(dialog.Distance->palette().color(QPalette::Base), Gui::FreshColour);
    }
}

} // namespace
