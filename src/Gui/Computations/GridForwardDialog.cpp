#include "Gui/Computations/GridForwardDialog.h"

#include <vector>

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "Domain/Computations/GridComputations.h"
#include "Domain/EPSG/Database/EPSG_DB.h"
#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/UOM_EPSG_DAO.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Entities/Datum.h"
#include "Domain/EPSG/Entities/Ellipsoid.h"
#include "Domain/EPSG/Entities/UOM.h"
#include "Gui/Database/ColumnControls.h"
#include "Gui/Database/DBFormFactory.h"
#include "Gui/Database/SelectionDialogs.h"
#include "Gui/MessageBoxes.h"
#include "Gui/UiHooks.h"

using namespace Domain::EPSG;

namespace Gui {

namespace {

constexpr int LengthUnitFilter = 28;
constexpr int AngleUnitFilter = 29;
constexpr int UomEntityType = 15;

struct UpdatingScope {
    explicit UpdatingScope(bool &flag) : flag_(flag) { flag_ = true; }
    ~UpdatingScope() { flag_ = false; }
    bool &flag_;
};

// The general number text of a value: up to 15 significant digits.
QString GeneralText(double value)
{
    return QString::number(value, 'g', 15);
}

} // namespace

TGridForwardDialog::TGridForwardDialog(QWidget *owner, StationFile *stationFile, EPSG_DB *db)
    : TTwoPointDialog(owner, stationFile, db)
{
    setObjectName("GridForwardDialog");
    m_updating = true;
    BuildFrame("Grid Forward/Inverse", 592, 417);
    BuildPoint(0);
    BuildPoint(1);

    QGridLayout *grid = Grid(GroupBox12);
    Distance = ResultEdit(GroupBox12, "Distance");
    DistanceUnits = new QComboBox(GroupBox12);
    DistanceUnits->setObjectName("DistanceUnits");
    DistanceUnitsFormBtn = DetailButton(GroupBox12, "DistanceUnitsFormBtn", "UOM Details");
    Azimuth = ResultEdit(GroupBox12, "Azimuth");
    AzimuthUnits = new QComboBox(GroupBox12);
    AzimuthUnits->setObjectName("AzimuthUnits");
    AzimuthUnitsFormBtn = DetailButton(GroupBox12, "AzimuthUnitsFormBtn", "UOM Details");
    ScaleFactor = ResultEdit(GroupBox12, "ScaleFactor");
    grid->addWidget(new QLabel("Distance:", GroupBox12), 0, 0);
    grid->addWidget(Distance, 0, 1, 1, 2);
    grid->addWidget(new QLabel("Units:", GroupBox12), 1, 0);
    grid->addWidget(DistanceUnits, 1, 1);
    grid->addWidget(DistanceUnitsFormBtn, 1, 2);
    grid->addWidget(new QLabel("Azimuth:", GroupBox12), 2, 0);
    grid->addWidget(Azimuth, 2, 1, 1, 2);
    grid->addWidget(new QLabel("Units:", GroupBox12), 3, 0);
    grid->addWidget(AzimuthUnits, 3, 1);
    grid->addWidget(AzimuthUnitsFormBtn, 3, 2);
    grid->addWidget(new QLabel("Scale factor:", GroupBox12), 4, 0);
    grid->addWidget(ScaleFactor, 4, 1, 1, 2);
    grid->addWidget(Compute12Btn, 5, 0, 1, 3);
    grid->addWidget(Compute21Btn, 6, 0, 1, 3);
    grid->setRowStretch(7, 1);

    ShowEntity();
    SelectUnit(Units1, uomMetre);
    SelectUnit(Units2, uomMetre);
    SelectUnit(DistanceUnits, uomMetre);
    SelectUnit(AzimuthUnits, uomDegreeMinuteSecond);

    for (QLineEdit *edit : {E1, N1, E2, N2, Distance, Azimuth, ScaleFactor})
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { InputChange(edit); });
    for (QComboBox *box : {Station1, Station2})
        connect(box, &QComboBox::activated, this, [this, box] { InputChange(box); });
    for (QComboBox *box : {Units1, Units2, DistanceUnits, AzimuthUnits})
        connect(box, &QComboBox::activated, this, [this, box] { UOMChange(box); });
    for (QToolButton *b : {Units1FormBtn, Units2FormBtn, DistanceUnitsFormBtn, AzimuthUnitsFormBtn})
        connect(b, &QToolButton::clicked, this, [this, b] { UnitsFormBtnClick(b); });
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

TGridForwardDialog::~TGridForwardDialog() = default;

void TGridForwardDialog::BuildPoint(int point)
{
    QGroupBox *group = point == 0 ? GroupBox1 : GroupBox2;
    const std::string n = std::to_string(point + 1);
    auto *station = new QComboBox(group);
    station->setObjectName(QString::fromStdString("Station" + n));
    SetTag(station, point);
    QToolButton *stationBtn = DetailButton(group, ("Station" + n + "FormBtn").c_str(), "Station Details");
    QLineEdit *e = ResultEdit(group, ("E" + n).c_str());
    QLineEdit *nn = ResultEdit(group, ("N" + n).c_str());
    auto *units = new QComboBox(group);
    units->setObjectName(QString::fromStdString("Units" + n));
    QToolButton *unitsBtn = DetailButton(group, ("Units" + n + "FormBtn").c_str(), "UOM Details");

    QGridLayout *grid = Grid(group);
    grid->addWidget(station, 0, 0, 1, 2);
    grid->addWidget(stationBtn, 0, 2);
    grid->addWidget(new QLabel("Easting:", group), 1, 0);
    grid->addWidget(e, 1, 1, 1, 2);
    grid->addWidget(new QLabel("Northing:", group), 2, 0);
    grid->addWidget(nn, 2, 1, 1, 2);
    grid->addWidget(new QLabel("Units:", group), 3, 0);
    grid->addWidget(units, 3, 1);
    grid->addWidget(unitsBtn, 3, 2);
    grid->addWidget(point == 0 ? Compute1Btn : Compute2Btn, 4, 0, 1, 3);
    grid->addWidget(point == 0 ? Save1Btn : Save2Btn, 5, 0, 1, 3);
    grid->setRowStretch(6, 1);

    if (point == 0) {
        Station1 = station, Station1FormBtn = stationBtn, E1 = e, N1 = nn, Units1 = units;
        Units1FormBtn = unitsBtn;
    } else {
        Station2 = station, Station2FormBtn = stationBtn, E2 = e, N2 = nn, Units2 = units;
        Units2FormBtn = unitsBtn;
    }
}

void TGridForwardDialog::ShowEntity()
{
    FillUnitLists();
    FillStationLists();
}

void TGridForwardDialog::FillUnitLists()
{
    EPSG_DB *db = GetDatabase();
    if (!db)
        return;
    for (QComboBox *box : {Units1, Units2, DistanceUnits})
        FillComboWithFilteredEntities(box, db->UOMDAO.get(), LengthUnitFilter);
    FillComboWithFilteredEntities(AzimuthUnits, db->UOMDAO.get(), AngleUnitFilter);
}

void TGridForwardDialog::InputChange(QObject *sender)
{
    if (m_updating)
        return;
    if (sender == Station1 || sender == Station2) {
        const int point = GetTag(sender);
        if (const KelvarinStation *station = SelectedStation(StationBox(point))) {
            const KelvarinStation record = *station;
            if (UOM *unit = UnitOfCode(record.grid_uom_code))
                SelectUnit(UnitBox(point), unit->GetCode());
            NBox(point)->setText(GeneralText(record.northing));
            EBox(point)->setText(GeneralText(record.easting));
        }
    }
    MarkStale(sender);
}

void TGridForwardDialog::MarkStale(QObject *sender)
{
    std::vector<QLineEdit *> stale;
    if (sender == N1 || sender == E1 || sender == Station1)
        stale = {N2, E2, Distance, Azimuth, ScaleFactor};
    else if (sender == N2 || sender == E2 || sender == Station2)
        stale = {N1, E1, Distance, Azimuth, ScaleFactor};
    else if (sender == Distance || sender == Azimuth || sender == ScaleFactor)
        stale = {N1, E1, N2, E2};
    for (QLineEdit *edit : stale)
        SetColour(edit, StaleColour);
}

void TGridForwardDialog::UOMChange(QObject *sender)
{
    if (sender == Units1)
        ConvertUnitTexts(Units1, N1, 0, E1, 0);
    else if (sender == Units2)
        ConvertUnitTexts(Units2, N2, 0, E2, 0);
    else if (sender == DistanceUnits)
        ConvertUnitTexts(DistanceUnits, Distance, 0, nullptr, 0);
    else if (sender == AzimuthUnits)
        ConvertUnitTexts(AzimuthUnits, Azimuth, 0, nullptr, 0);
}

void TGridForwardDialog::ComputeBtnClick(QObject *sender)
{
    int f = 0, t = 1;
    bool forward = false;
    if (!ComputeDirection(sender, f, t, forward))
        return;
    UpdatingScope updating(m_updating);
    TakeFromUnit(f, t, NBox(t), 0, EBox(t), 0);

    const UOM *unit = SelectedUnit(UnitBox(f));
    const UOM *distanceUnit = SelectedUnit(DistanceUnits);
    const UOM *bearingUnit = SelectedUnit(AzimuthUnits);
    if (!unit || !distanceUnit || !bearingUnit) {
        ErrorBox("Unable to compute");
        return;
    }
    const double fromN = unit->ParseTextToBase(NBox(f)->text().toStdString());
    const double fromE = unit->ParseTextToBase(EBox(f)->text().toStdString());

    if (forward) {
        {
            const QSignalBlocker block(StationBox(t));
            StationBox(t)->setCurrentIndex(-1);
        }
        const double distance = distanceUnit->ParseTextToBase(Distance->text().toStdString());
        const double bearing = bearingUnit->ParseTextToBase(Azimuth->text().toStdString());
        double toE = 0, toN = 0;
        Domain::GridForward(fromE, fromN, distance, bearing, toE, toN);
        NBox(t)->setText(GeneralText(unit->ConvertFromBase(toN)));
        EBox(t)->setText(GeneralText(unit->ConvertFromBase(toE)));
    } else {
        const double toN = unit->ParseTextToBase(NBox(t)->text().toStdString());
        const double toE = unit->ParseTextToBase(EBox(t)->text().toStdString());
        double distance = 0, bearing = 0;
        Domain::GridInverse(fromE, fromN, toE, toN, distance, bearing);
        Distance->setText(QString::fromStdString(distanceUnit->FormatBaseValue(distance, 0)));
        Azimuth->setText(QString::fromStdString(bearingUnit->FormatBaseValue(bearing, 0)));

        const KelvarinStation *first = SelectedStation(Station1);
        const KelvarinStation *second = SelectedStation(Station2);
        if (first && second) {
            Ellipsoid *ellipsoid = nullptr;
            if (EPSG_DB *db = GetDatabase(); db && db->CoordRefSysDAO) {
                try {
                    CoordRefSys *crs = db->CoordRefSysDAO->GetByCode(first->geog_crs_code);
                    if (crs && crs->datum)
                        ellipsoid = crs->datum->ellipsoid;
                } catch (const std::exception &) {
                }
            }
            double factor = 0;
            if (ellipsoid && Domain::GridScaleFactor(ellipsoid, first->latitude, first->longitude,
                                                     second->latitude, second->longitude,
                                                     distance, factor))
                ScaleFactor->setText(QString::number(factor, 'f', 6));
            else
                ErrorBox("Cannot compute scale factor");
        }
    }
    for (QLineEdit *edit : {N1, E1, N2, E2, Distance, Azimuth, ScaleFactor})
        SetColour(edit, FreshColour);
    GroupBox12->setTitle(f == 0 ? "1 to 2" : "2 to 1");
}

void TGridForwardDialog::SaveBtnClick(QObject *sender)
{
    const int saved = sender == Save1Btn ? 0 : 1;
    const int other = 1 - saved;
    const UOM *unit = SelectedUnit(UnitBox(saved));
    KelvarinStation record;
    if (const KelvarinStation *station = SelectedStation(StationBox(other)))
        record = *station;
    if (unit) {
        record.grid_uom_code = unit->GetCode();
        record.northing = unit->ParseValueText(NBox(saved)->text().toStdString());
        record.easting = unit->ParseValueText(EBox(saved)->text().toStdString());
    } else {
        record.northing = ControlTextToFloat(NBox(saved), 0);
        record.easting = ControlTextToFloat(EBox(saved), 0);
    }
    record.SetDataSource("USER");
    if (!m_stationFile || m_stationFile->AddStation(record) < 0) {
        ErrorBox("Unable to save the station:\n\n" +
                 (m_stationFile ? m_stationFile->GetErrorText() : std::string("no station file")));
        return;
    }
    // The station details window would open on the new station's grid page here; the station
    // windows are not part of this program yet.
}

void TGridForwardDialog::UnitsFormBtnClick(QObject *sender)
{
    QComboBox *box = sender == Units1FormBtn   ? Units1
                     : sender == Units2FormBtn ? Units2
                     : sender == DistanceUnitsFormBtn ? DistanceUnits
                                                      : AzimuthUnits;
    ShowDBForm(UomEntityType, this, GetSelectedComboCode(box), GetDatabase());
}

} // namespace Gui
