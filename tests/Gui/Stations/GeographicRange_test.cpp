// Latitudes and longitudes typed into the windows, in every kind of angle unit, on the reference
// database: a value on the globe is taken, one beyond -90..90 or -180..180 degrees is refused by
// the field's name like a text that does not read, and nothing is computed or stored.
#include <cmath>
#include <numbers>
#include <string>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "Domain/EPSG/Database/Tables/UOM_EPSG_DAO.h"
#include "Domain/EPSG/Entities/UOM.h"
#include "Gui/Computations/GeodeticForwardDialog.h"
#include "Gui/Database/ColumnControls.h"
#include "Gui/Database/SelectionDialogs.h"
#include "Gui/Stations/StationDetails.h"
#include "Gui/Stations/StationForm.h"
#include "StationWindowFixture.h"

namespace {

constexpr double Degree = std::numbers::pi / 180;

// The angle units of the lists, one of each way of writing an angle: radians, decimal degrees,
// grads, degree-minute-second with and without a hemisphere letter, the packed sexagesimal
// number, and the hemisphere letter before and after decimal degrees.
constexpr int AngleUnits[] = {9101, 9102, 9105, 9107, 9108, 9110, 9116, 9117, 9120};

struct RangeCase {
    int axis; // 0 latitude, 1 longitude
    double degrees;
    bool taken;
};

const RangeCase Cases[] = {
    {0, 90, true},          {0, -90, true},       {0, 90.0000001, false},
    {0, 95, false},         {0, -95, false},      {1, 180, true},
    {1, -180, true},        {1, 180.0000001, false}, {1, 190, false},
    {1, -190, false},
};

std::string Trace(int unit, const RangeCase &c)
{
    return "unit " + std::to_string(unit) + (c.axis == 0 ? ", latitude " : ", longitude ") +
           std::to_string(c.degrees);
}

void Type(QLineEdit *edit, const QString &text)
{
    edit->clear();
    QTest::keyClicks(edit, text);
}

void ChooseCode(QComboBox *box, int code)
{
    Gui::SelectComboCode(box, code);
    emit box->activated(box->currentIndex());
}

class GeographicRangeTest : public StationWindowTest {
protected:
    const Domain::EPSG::UOM *Unit(int code) { return db->UOMDAO->GetByCode(code); }
    // The angle as the unit writes it, as typed: a longitude beyond 180 degrees keeps its
    // hemisphere ("190 00 00.000000 E"), where the unit's own longitude text would wrap it.
    QString Text(int code, double degrees, int axis)
    {
        QString text = QString::fromStdString(Unit(code)->FormatBaseValue(degrees * Degree, 1));
        if (axis == 1)
            text.replace('N', 'E').replace('S', 'W');
        return text;
    }
    // On ED50 without a grid CRS: a pole or the antimeridian is a position to compute from.
    KelvarinStation Station()
    {
        KelvarinStation s = Ed50Station("A", 50.0, 2.25, 100);
        s.grid_crs_code = 0;
        return s;
    }
    static std::string Refusal(const std::string &field, const RangeCase &c)
    {
        return field + ": " + (c.axis == 0 ? "latitude " : "longitude ");
    }
};

TEST_F(GeographicRangeTest, TheStationDetailsStoreOnlyPositionsOnTheGlobe)
{
    ASSERT_EQ(Add(Station()), 0);
    ASSERT_TRUE(Gui::ShowStationForm(nullptr, 0, 0, 100, 200, db, file.get()));
    Gui::TStationDetails *w = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<Gui::TStationDetails *>(top); d && d->isVisible())
            w = d;
    ASSERT_NE(w, nullptr);
    const std::string label[] = {"Latitude", "Longitude"};

    for (int unit : AngleUnits) {
        for (const RangeCase &c : Cases) {
            SCOPED_TRACE(Trace(unit, c));
            const std::string before = Read(Path("stations.stn"));
            w->ShowEntity();
            Gui::SelectComboCode(w->GeoUnits, unit);
            ASSERT_EQ(Gui::GetSelectedComboCode(w->GeoUnits), unit);
            Type(c.axis == 0 ? w->Lat : w->Lon, Text(unit, c.degrees, c.axis));

            // Computing from it: refused alike, the geocentric values stay stale.
            auto boxes = BoxesOf([&] { QTest::mouseClick(w->GeoComputeButton, Qt::LeftButton); });
            if (c.taken) {
                EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].text);
            } else {
                ASSERT_EQ(boxes.size(), 1u);
                EXPECT_EQ(boxes[0].text.rfind(Refusal(label[c.axis], c), 0), 0u) << boxes[0].text;
                EXPECT_NE(boxes[0].text.find(c.axis == 0 ? "is outside -90..90 degrees"
                                                         : "is outside -180..180 degrees"),
                          std::string::npos)
                    << boxes[0].text;
                EXPECT_TRUE(Gui::TStationDetails::IsStale(w->X));
            }

            boxes = BoxesOf([&] { QTest::mouseClick(w->SaveBtn, Qt::LeftButton); });
            StationFile disk(Path("stations.stn"), nullptr);
            ASSERT_TRUE(disk.Read());
            if (c.taken) {
                EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].text);
                const double stored = c.axis == 0 ? disk.GetStation(0).latitude : disk.GetStation(0).longitude;
                EXPECT_NEAR(stored / Degree, c.degrees, 1e-9);
                EXPECT_EQ(disk.GetStation(0).geog_uom_code, unit);
            } else {
                ASSERT_EQ(boxes.size(), 1u);
                EXPECT_EQ(boxes[0].text.rfind(Refusal(label[c.axis], c), 0), 0u) << boxes[0].text;
                EXPECT_EQ(Read(Path("stations.stn")), before);
            }
            // Back to the stored station for the next case.
            const int code = file->GetStation(0).code;
            file->EditStation(0) = Station();
            file->EditStation(0).code = code;
            ASSERT_TRUE(file->WriteAndNotify(0));
        }
    }
}

TEST_F(GeographicRangeTest, TheGeodeticDialogComputesOnlyFromPositionsOnTheGlobe)
{
    Gui::TGeodeticForwardDialog dialog(nullptr, file.get(), db);
    dialog.show();
    ChooseCode(dialog.Ellipsoid1, 7022); // International 1924
    ChooseCode(dialog.Ellipsoid2, 7022);
    const std::string label[] = {"Latitude 1", "Longitude 1"};

    for (int unit : AngleUnits) {
        for (const RangeCase &c : Cases) {
            SCOPED_TRACE(Trace(unit, c));
            ChooseCode(dialog.Units1, unit);
            ChooseCode(dialog.Units2, unit);
            // The other coordinate of point 1 and all of point 2 well inside the globe.
            dialog.Lat1->setText(Text(unit, c.axis == 0 ? c.degrees : 10, 0));
            dialog.Lon1->setText(Text(unit, c.axis == 1 ? c.degrees : 10, 1));
            dialog.Lat2->setText(Text(unit, 20, 0));
            dialog.Lon2->setText(Text(unit, 30, 1));

            // Inverse: distance and azimuths from point 1 to point 2.
            dialog.Distance->setText("junk");
            auto boxes = BoxesOf([&] { QTest::mouseClick(dialog.Compute12Btn, Qt::LeftButton); });
            if (c.taken) {
                EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].text);
                EXPECT_GT(dialog.Distance->text().toDouble(), 1000.0);
            } else {
                ASSERT_EQ(boxes.size(), 1u);
                EXPECT_EQ(boxes[0].text.rfind(Refusal(label[c.axis], c), 0), 0u) << boxes[0].text;
                EXPECT_TRUE(dialog.Distance->text().isEmpty());
            }

            // Direct: point 2 from point 1.
            dialog.Distance->setText("1000");
            dialog.Azimuth->setText("45 00 00"); // degree minute second, the dialog's azimuth unit
            dialog.Lat2->setText("junk");
            boxes = BoxesOf([&] { QTest::mouseClick(dialog.Compute2Btn, Qt::LeftButton); });
            if (c.taken) {
                EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].text);
                EXPECT_FALSE(dialog.Lat2->text().isEmpty());
                EXPECT_NE(dialog.Lat2->text(), "junk");
            } else {
                ASSERT_EQ(boxes.size(), 1u);
                EXPECT_EQ(boxes[0].text.rfind(Refusal(label[c.axis], c), 0), 0u) << boxes[0].text;
                EXPECT_TRUE(dialog.Lat2->text().isEmpty());
            }
        }
    }
}

// Saving a typed point as a station: a latitude beyond the pole is refused by name and the
// station file keeps its one station.
TEST_F(GeographicRangeTest, TheGeodeticDialogSavesNoStationBeyondThePole)
{
    ASSERT_EQ(Add(Ed50Station("A", 50.0, 2.25, 100)), 0);
    Gui::TGeodeticForwardDialog dialog(nullptr, file.get(), db);
    dialog.show();
    dialog.Station2->setCurrentIndex(0);
    emit dialog.Station2->activated(0);
    ChooseCode(dialog.Units1, 9108);
    dialog.Lat1->setText("95 00 00.000000 N");
    dialog.Lon1->setText("2 15 00.000000 E");
    const auto boxes = BoxesOf([&] { QTest::mouseClick(dialog.Save1Btn, Qt::LeftButton); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Latitude 1: latitude 95.0000000 is outside -90..90 degrees");
    EXPECT_EQ(file->GetCount(), 1);
}

} // namespace
