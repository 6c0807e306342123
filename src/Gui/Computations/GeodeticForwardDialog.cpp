#include "Gui/Computations/GeodeticForwardDialog.h"

#include <cmath>
#include <numbers>
#include <vector>

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "Domain/EPSG/Database/EPSG_DB.h"
#include "Domain/EPSG/Database/Filters.h"
#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Ellipsoid_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/UOM_EPSG_DAO.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Entities/Datum.h"
#include "Domain/EPSG/Entities/Ellipsoid.h"
#include "Domain/EPSG/Entities/UOM.h"
#include "Domain/EPSG/Geodesy/Epsg_geo.h"
#include "Gui/Database/ColumnControls.h"
#include "Gui/Database/DBFormFactory.h"
#include "Gui/Database/SelectionDialogs.h"
#include "Gui/MessageBoxes.h"

using namespace Domain::EPSG;

namespace Gui {

namespace {

constexpr int LengthUnitFilter = 28;
constexpr int AngleUnitFilter = 29;
constexpr int UomEntityType = 15;
constexpr int EllipsoidEntityType = 11;

// Clears the updating flag on every way out of a handler.
struct UpdatingScope {
    explicit UpdatingScope(bool &flag) : flag_(flag) { flag_ = true; }
    ~UpdatingScope() { flag_ = false; }
    bool &flag_;
};

double Positive(double angle)
{
    return angle < 0 ? angle + 2 * std::numbers::pi : angle;
}

Ellipsoid *EllipsoidOfCRS(EPSG_DB *db, int code)
{
    if (!db || !db->CoordRefSysDAO || code == 0)
        return nullptr;
    try {
        CoordRefSys *crs = db->CoordRefSysDAO->GetByCode(code);
        if (crs && crs->datum)
            return crs->datum->ellipsoid;
    } catch (const std::exception &) {
    }
    return nullptr;
}

} // namespace

TGeodeticForwardDialog::TGeodeticForwardDialog(QWidget *owner, StationFile *stationFile,
                                               EPSG_DB *db)
    : TTwoPointDialog(owner, stationFile, db)
{
    setObjectName("GeodeticForwardDialog");
    m_updating = true;
    BuildFrame("Geodetic Forward/Inverse", 592, 393);
    BuildPoint(0);
    BuildPoint(1);

    QGridLayout *grid = Grid(GroupBox12);
    Distance = ResultEdit(GroupBox12, "Distance");
    DistanceUnits = new QComboBox(GroupBox12);
    DistanceUnits->setObjectName("DistanceUnits");
    DistanceUnitsFormBtn = DetailButton(GroupBox12, "DistanceUnitsFormBtn", "UOM Details");
    Azimuth = ResultEdit(GroupBox12, "Azimuth");
    BackAzimuth = ResultEdit(GroupBox12, "BackAzimuth");
    BackAzimuth->setReadOnly(true);
    BackAzimuth->setFocusPolicy(Qt::NoFocus);
    AzimuthUnits = new QComboBox(GroupBox12);
    AzimuthUnits->setObjectName("AzimuthUnits");
    AzimuthUnitsFormBtn = DetailButton(GroupBox12, "AzimuthUnitsFormBtn", "UOM Details");
    grid->addWidget(new QLabel("Distance:", GroupBox12), 0, 0);
    grid->addWidget(Distance, 0, 1, 1, 2);
    grid->addWidget(new QLabel("Units:", GroupBox12), 1, 0);
    grid->addWidget(DistanceUnits, 1, 1);
    grid->addWidget(DistanceUnitsFormBtn, 1, 2);
    grid->addWidget(new QLabel("Azimuth:", GroupBox12), 2, 0);
    grid->addWidget(Azimuth, 2, 1, 1, 2);
    grid->addWidget(new QLabel("Back Azimuth:", GroupBox12), 3, 0);
    grid->addWidget(BackAzimuth, 3, 1, 1, 2);
    grid->addWidget(new QLabel("Units:", GroupBox12), 4, 0);
    grid->addWidget(AzimuthUnits, 4, 1);
    grid->addWidget(AzimuthUnitsFormBtn, 4, 2);
    grid->addWidget(Compute12Btn, 5, 0, 1, 3);
    grid->addWidget(Compute21Btn, 6, 0, 1, 3);
    grid->setRowStretch(7, 1);

    ShowEntity();
    Ellipsoid1->setCurrentIndex(-1);
    Ellipsoid2->setCurrentIndex(-1);
    SelectUnit(Units1, uomDegreeMinuteSecondHemisphere);
    SelectUnit(Units2, uomDegreeMinuteSecondHemisphere);
    SelectUnit(DistanceUnits, uomMetre);
    SelectUnit(AzimuthUnits, uomDegreeMinuteSecond);

    for (QLineEdit *edit : {Lat1, Lon1, Lat2, Lon2, Distance, Azimuth})
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { InputChange(edit); });
    for (QComboBox *box : {Station1, Station2})
        connect(box, &QComboBox::activated, this, [this, box] { InputChange(box); });
    for (QComboBox *box : {Units1, Units2, DistanceUnits, AzimuthUnits})
        connect(box, &QComboBox::activated, this, [this, box] { UOMChange(box); });
    for (QComboBox *box : {Ellipsoid1, Ellipsoid2})
        connect(box, &QComboBox::activated, this, [this, box] { Ellipsoid1Change(box); });
    for (QToolButton *b : {Units1FormBtn, Units2FormBtn, DistanceUnitsFormBtn, AzimuthUnitsFormBtn})
        connect(b, &QToolButton::clicked, this, [this, b] { UnitsFormBtnClick(b); });
    for (QToolButton *b : {Ellipsoid1FormBtn, Ellipsoid2FormBtn})
        connect(b, &QToolButton::clicked, this, [this, b] { EllipsoidFormBtnClick(b); });
    for (QToolButton *b : {Station1FormBtn, Station2FormBtn})
        connect(b, &QToolButton::clicked, this, &TTwoPointDialog::StationFormBtnClick);
    for (QPushButton *b : {Compute1Btn, Compute2Btn, Compute12Btn, Compute21Btn})
        connect(b, &QPushButton::clicked, this, [this, b] { ComputeBtnClick(b); });
    for (QPushButton *b : {Save1Btn, Save2Btn})
        connect(b, &QPushButton::clicked, this, [this, b] { SaveBtnClick(b); });

    m_updating = false;
    if (m_stationFile)
        m_stationFile->AttachObserver(this);
}

TGeodeticForwardDialog::~TGeodeticForwardDialog() = default;

void TGeodeticForwardDialog::BuildPoint(int point)
{
    QGroupBox *group = point == 0 ? GroupBox1 : GroupBox2;
    const QString n = QString::number(point + 1);
    auto name = [&n](const char *base) { return (QString(base) + n).toStdString(); };
    auto *station = new QComboBox(group);
    station->setObjectName(QString::fromStdString(name("Station")));
    station->setMaxVisibleItems(12);
    SetTag(station, point);
    QToolButton *stationBtn = DetailButton(group, name("Station").append("FormBtn").c_str(), "Station Details");
    QLineEdit *lat = ResultEdit(group, name("Lat").c_str());
    QLineEdit *lon = ResultEdit(group, name("Lon").c_str());
    auto *units = new QComboBox(group);
    units->setObjectName(QString::fromStdString(name("Units")));
    QToolButton *unitsBtn = DetailButton(group, name("Units").append("FormBtn").c_str(), "UOM Details");
    auto *ellipsoid = new QComboBox(group);
    ellipsoid->setObjectName(QString::fromStdString(name("Ellipsoid")));
    QToolButton *ellipsoidBtn =
        DetailButton(group, name("Ellipsoid").append("FormBtn").c_str(), "Ellipsoid Details");

    QGridLayout *grid = Grid(group);
    grid->addWidget(station, 0, 0, 1, 2);
    grid->addWidget(stationBtn, 0, 2);
    grid->addWidget(new QLabel("Latitude:", group), 1, 0);
    grid->addWidget(lat, 1, 1, 1, 2);
    grid->addWidget(new QLabel("Longitude:", group), 2, 0);
    grid->addWidget(lon, 2, 1, 1, 2);
    grid->addWidget(new QLabel("Units:", group), 3, 0);
    grid->addWidget(units, 3, 1);
    grid->addWidget(unitsBtn, 3, 2);
    grid->addWidget(new QLabel("Ellipsoid:", group), 4, 0);
    grid->addWidget(ellipsoid, 4, 1);
    grid->addWidget(ellipsoidBtn, 4, 2);
    grid->addWidget(point == 0 ? Compute1Btn : Compute2Btn, 5, 0, 1, 3);
    grid->addWidget(point == 0 ? Save1Btn : Save2Btn, 6, 0, 1, 3);
    grid->setRowStretch(7, 1);

    if (point == 0) {
        Station1 = station, Station1FormBtn = stationBtn, Lat1 = lat, Lon1 = lon, Units1 = units;
        Units1FormBtn = unitsBtn, Ellipsoid1 = ellipsoid, Ellipsoid1FormBtn = ellipsoidBtn;
    } else {
        Station2 = station, Station2FormBtn = stationBtn, Lat2 = lat, Lon2 = lon, Units2 = units;
        Units2FormBtn = unitsBtn, Ellipsoid2 = ellipsoid, Ellipsoid2FormBtn = ellipsoidBtn;
    }
}

void TGeodeticForwardDialog::ShowEntity()
{
    FillUnitAndEllipsoidLists();
    FillStationLists();
}

void TGeodeticForwardDialog::FillUnitAndEllipsoidLists()
{
    EPSG_DB *db = GetDatabase();
    if (!db)
        return;
    for (QComboBox *box : {Units1, Units2, AzimuthUnits})
        FillComboWithFilteredEntities(box, db->UOMDAO.get(), AngleUnitFilter);
    FillComboWithFilteredEntities(DistanceUnits, db->UOMDAO.get(), LengthUnitFilter);
    for (QComboBox *box : {Ellipsoid1, Ellipsoid2})
        FillComboWithEntities(box, db->EllipsoidDAO.get());
}

void TGeodeticForwardDialog::InputChange(QObject *sender)
{
    if (m_updating)
        return;
    if (sender == Station1 || sender == Station2) {
        const int point = GetTag(sender);
        const KelvarinStation *station = SelectedStation(StationBox(point));
        if (station) {
            const KelvarinStation record = *station;
            if (UOM *unit = UnitOfCode(record.geog_uom_code))
                SelectUnit(UnitBox(point), unit->GetCode());
            // A unit the database lacks: the coordinates are shown in the unit the box holds.
            if (const UOM *shown = SelectedUnit(UnitBox(point))) {
                LatBox(point)->setText(QString::fromStdString(shown->FormatBaseValue(record.latitude, 1)));
                LonBox(point)->setText(QString::fromStdString(shown->FormatBaseValue(record.longitude, 2)));
            }
            if (Ellipsoid *ellipsoid = EllipsoidOfCRS(GetDatabase(), record.geog_crs_code)) {
                const QSignalBlocker block(EllipsoidBox(point));
                SelectComboCode(EllipsoidBox(point), ellipsoid->GetCode());
            }
        }
    }
    MarkStale(sender);
}

void TGeodeticForwardDialog::MarkStale(QObject *sender)
{
    std::vector<QLineEdit *> stale;
    if (sender == Lat1 || sender == Lon1 || sender == Station1)
        stale = {Lat2, Lon2, Distance, Azimuth, BackAzimuth};
    else if (sender == Lat2 || sender == Lon2 || sender == Station2)
        stale = {Lat1, Lon1, Distance, Azimuth, BackAzimuth};
    else if (sender == Distance || sender == Azimuth)
        stale = {Lat1, Lon1, Lat2, Lon2};
    for (QLineEdit *edit : stale)
        SetColour(edit, StaleColour);
}

void TGeodeticForwardDialog::UOMChange(QObject *sender)
{
    if (sender == Units1)
        ConvertUnitTexts(Units1, Lat1, 1, Lon1, 2);
    else if (sender == Units2)
        ConvertUnitTexts(Units2, Lat2, 1, Lon2, 2);
    else if (sender == DistanceUnits)
        ConvertUnitTexts(DistanceUnits, Distance, 0, nullptr, 0);
    else if (sender == AzimuthUnits)
        ConvertUnitTexts(AzimuthUnits, Azimuth, 0, BackAzimuth, 0);
}

void TGeodeticForwardDialog::Ellipsoid1Change(QObject *sender)
{
    QComboBox *station = sender == Ellipsoid1 ? Station1 : Station2;
    const QSignalBlocker block(station);
    station->setCurrentIndex(-1);
}

void TGeodeticForwardDialog::ComputeBtnClick(QObject *sender)
{
    int f = 0, t = 1;
    bool direct = false;
    if (!ComputeDirection(sender, f, t, direct))
        return;
    UpdatingScope updating(m_updating);

    QComboBox *fromEllipsoid = EllipsoidBox(f);
    QComboBox *toEllipsoid = EllipsoidBox(t);
    if (fromEllipsoid->currentIndex() < 0) {
        fromEllipsoid->setFocus();
        ErrorBox("Invalid Ellipsoid");
        return;
    }
    if (toEllipsoid->currentIndex() != fromEllipsoid->currentIndex()) {
        if (ErrorBox("Ellipsoids differ\n\nComputation will be performed on " +
                         fromEllipsoid->currentText().toStdString(),
                     MsgButtons::OkCancel) != MsgResult::Ok)
            return;
        StationBox(t)->setCurrentIndex(-1);
        const QSignalBlocker block(toEllipsoid);
        toEllipsoid->setCurrentIndex(fromEllipsoid->currentIndex());
    }
    TakeFromUnit(f, t, LatBox(t), 1, LonBox(t), 2);

    const UOM *unit = SelectedUnit(UnitBox(f));
    const UOM *distanceUnit = SelectedUnit(DistanceUnits);
    const UOM *azimuthUnit = SelectedUnit(AzimuthUnits);
    Ellipsoid *ellipsoid = nullptr;
    if (EPSG_DB *db = GetDatabase(); db && db->EllipsoidDAO) {
        try {
            ellipsoid = db->EllipsoidDAO->GetByCode(GetSelectedComboCode(fromEllipsoid));
        } catch (const std::exception &) {
        }
    }
    if (!unit || !distanceUnit || !azimuthUnit || !ellipsoid) {
        ErrorBox("Unable to compute");
        return;
    }
    const double fromLat = unit->ParseTextToBase(LatBox(f)->text().toStdString());
    const double fromLon = unit->ParseTextToBase(LonBox(f)->text().toStdString());

    if (direct) {
        {
            const QSignalBlocker block(StationBox(t));
            StationBox(t)->setCurrentIndex(-1);
        }
        const double distance = distanceUnit->ParseTextToBase(Distance->text().toStdString());
        const double azimuth = azimuthUnit->ParseTextToBase(Azimuth->text().toStdString());
        double lat = 0, lon = 0, back = 0;
        if (!GeodesicDirect(ellipsoid, fromLat, fromLon, distance, azimuth, &lat, &lon, &back)) {
            ErrorBox("Unable to compute");
            return;
        }
        LatBox(t)->setText(QString::fromStdString(unit->FormatBaseValue(lat, 1)));
        LonBox(t)->setText(QString::fromStdString(unit->FormatBaseValue(lon, 2)));
        BackAzimuth->setText(QString::fromStdString(azimuthUnit->FormatBaseValue(Positive(back), 0)));
    } else {
        const double toLat = unit->ParseTextToBase(LatBox(t)->text().toStdString());
        const double toLon = unit->ParseTextToBase(LonBox(t)->text().toStdString());
        double distance = 0, azimuth = 0, back = 0;
        if (!GeodesicInverse(ellipsoid, fromLat, fromLon, toLat, toLon, &distance, &azimuth, &back)) {
            ErrorBox("Unable to compute");
            return;
        }
        Distance->setText(QString::fromStdString(distanceUnit->FormatBaseValue(distance, 0)));
        Azimuth->setText(QString::fromStdString(azimuthUnit->FormatBaseValue(Positive(azimuth), 0)));
        BackAzimuth->setText(QString::fromStdString(azimuthUnit->FormatBaseValue(Positive(back), 0)));
    }
    for (QLineEdit *edit : {Lat1, Lon1, Lat2, Lon2, Distance, Azimuth, BackAzimuth})
        SetColour(edit, FreshColour);
    GroupBox12->setTitle(f == 0 ? "1 to 2" : "2 to 1");
}

void TGeodeticForwardDialog::SaveBtnClick(QObject *sender)
{
    const int saved = sender == Save1Btn ? 0 : 1;
    const int other = 1 - saved;
    const KelvarinStation *station = SelectedStation(StationBox(other));
    Ellipsoid *ellipsoid = station ? EllipsoidOfCRS(GetDatabase(), station->geog_crs_code) : nullptr;
    if (!station || !ellipsoid ||
        ellipsoid->GetName() != EllipsoidBox(other)->currentText().toStdString()) {
        ErrorBox("Unknown Coordinate Reference System");
        return;
    }
    const UOM *unit = SelectedUnit(UnitBox(saved));
    if (!unit) {
        ErrorBox("Unknown Coordinate Reference System");
        return;
    }
    KelvarinStation record = *station;
    record.geog_uom_code = unit->GetCode();
    record.latitude = unit->ParseTextToBase(LatBox(saved)->text().toStdString());
    record.longitude = unit->ParseTextToBase(LonBox(saved)->text().toStdString());
    record.SetDataSource("USER");
    if (!m_stationFile || m_stationFile->AddStation(record) < 0) {
        ErrorBox("Unable to save the station:\n\n" +
                 (m_stationFile ? m_stationFile->GetErrorText() : std::string("no station file")));
        return;
    }
    // The station details window would open on the new station here; the station windows are
    // not part of this program yet.
}

void TGeodeticForwardDialog::UnitsFormBtnClick(QObject *sender)
{
    QComboBox *box = sender == Units1FormBtn   ? Units1
                     : sender == Units2FormBtn ? Units2
                     : sender == DistanceUnitsFormBtn ? DistanceUnits
                                                      : AzimuthUnits;
    ShowDBFormAt(UomEntityType, this, GetSelectedComboCode(box), 0, 0, GetDatabase());
}

void TGeodeticForwardDialog::EllipsoidFormBtnClick(QObject *sender)
{
    QComboBox *box = sender == Ellipsoid1FormBtn ? Ellipsoid1 : Ellipsoid2;
    ShowDBFormAt(EllipsoidEntityType, this, GetSelectedComboCode(box), 0, 0, GetDatabase());
}

} // namespace Gui
