/*
 * Runs forward and inverse computations on a grid between two points given by easting and
 * northing. Each point can be typed or taken from a station. An edit marks the boxes it
 * invalidates stale. ComputeBtnClick refuses two stations on different grids, then calls
 * GridForward or GridInverse in the from-point's unit. The scale factor is computed only for an
 * inverse between the two selected stations while both boxes still hold their stored coordinates.
 * Its box is emptied, or marked stale after a forward computation, otherwise. SaveBtnClick stores
 * one point, copying the other point's station when there is one.
 */
#include "Gui/Computations/GridForwardDialog.h"

#include "Gui/Shell/NameLists.h"

#include <cmath>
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
#include "Domain/EPSG/Database/Filters.h"
#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/UOM_EPSG_DAO.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Entities/Datum.h"
#include "Domain/EPSG/Entities/Ellipsoid.h"
#include "Domain/EPSG/Entities/UOM.h"
#include "Gui/Database/ColumnControls.h"
#include "Gui/Database/DBFormFactory.h"
#include "Gui/Database/SelectionDialogs.h"
#include "Gui/FieldReaders.h"
#include "Gui/Logic/StationDetailsRules.h"
#include "Gui/MessageBoxes.h"
#include "Gui/UiHooks.h"

using namespace Domain::EPSG;

namespace Gui {

TGridForwardDialog::TGridForwardDialog(QWidget *owner, StationFile *stationFile, EPSG_DB *db)
    : TTwoPointDialog(owner, stationFile, db)
{
    setObjectName("GridForwardDialog");
    m_updating = true;
    BuildFrame("Grid Forward/Inverse", 592, 417);
    // The grid points have no ellipsoid box, so null is passed for the box and its form button.
    BuildPointGroup(0, "E", "Easting:", "N", "Northing:", E1, N1, nullptr, nullptr);
    BuildPointGroup(1, "E", "Easting:", "N", "Northing:", E2, N2, nullptr, nullptr);
    // The scale factor box is connected with the inputs below, so its edits run InputChange and
    // mark both points stale.
    ScaleFactor = BuildResultGroup("ScaleFactor", "Scale factor:", true);

    ShowEntity();
    SelectUnit(Units1, uomMetre);
    SelectUnit(Units2, uomMetre);
    SelectUnit(DistanceUnits, uomMetre);
    SelectUnit(AzimuthUnits, uomDegreeMinuteSecond);
    for (QComboBox *box : {Units1, Units2, DistanceUnits})
        FitListToNames(box, UsualLengthUnitNames());
    FitListToNames(AzimuthUnits, UsualAngleUnitNames());

    ConnectControls({E1, N1, E2, N2, Distance, Azimuth, ScaleFactor});

    m_updating = false;
    if (m_stationFile)
        m_stationFile->AttachObserver(this);
}

TGridForwardDialog::~TGridForwardDialog() = default;

// Returns null when there is no database or CRS table, when the code is 0, or when the lookup
// throws.
const CoordRefSys *TGridForwardDialog::CRSOfCode(int code) const
{
    EPSG_DB *db = GetDatabase();
    if (!db || !db->CoordRefSysDAO || code == 0)
        return nullptr;
    try {
        return db->CoordRefSysDAO->GetByCode(code);
    } catch (const std::exception &) {
        return nullptr;
    }
}

// Pairs the station's grid CRS code with its CRS, which is null when CRSOfCode finds none.
Domain::StationGrid TGridForwardDialog::GridOfStation(const KelvarinStation &station) const
{
    return {station.grid_crs_code, CRSOfCode(station.grid_crs_code)};
}

// Tells whether the given base-unit coordinates are still the station's stored ones. Without a
// known grid unit the answer is false, so no factor is computed.
bool TGridForwardDialog::IsStationPoint(const KelvarinStation &station, double easting,
                                        double northing) const
{
    constexpr double Tolerance = 1e-3; // metres: a unit change rounds the texts
    const UOM *unit = UnitOfCode(station.grid_uom_code);
    if (!unit)
        return false;
    // Example: a station stored in feet with easting 1000 converts to 304.8; a box value of
    // 304.8004 differs by 0.0004 and passes, while a difference of 0.002 fails.
    return std::abs(unit->ConvertToBase(station.easting) - easting) <= Tolerance &&
           std::abs(unit->ConvertToBase(station.northing) - northing) <= Tolerance;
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
        FillComboWithFilteredEntities(box, db->UOMDAO.get(), FilterMeasureUnits(FilterMeasureUnits::Length));
    FillComboWithFilteredEntities(AzimuthUnits, db->UOMDAO.get(), FilterMeasureUnits(FilterMeasureUnits::Angle));
}

void TGridForwardDialog::InputChange(QObject *sender)
{
    if (m_updating)
        return;
    if (sender == Station1 || sender == Station2) {
        const int point = GetTag(sender);
        if (const KelvarinStation *station = SelectedStation(StationBox(point)))
            ShowStation(point, *station);
    } else {
        NoteInput(sender);
    }
    MarkStale(sender);
}

void TGridForwardDialog::ShowStationValues(int point, const KelvarinStation &record)
{
    if (UOM *unit = UnitOfCode(record.grid_uom_code))
        SelectUnit(UnitBox(point), unit->GetCode());
    // As stored, in the record's unit (or, when the database lacks it, as they stand).
    const UOM *unit = SelectedUnit(UnitBox(point));
    // ShowValue writes the stored numbers in the record's unit, unconverted, when that unit was
    // selected above.
    ShowValue(NBox(point), unit, record.northing, vfCoordinate);
    ShowValue(EBox(point), unit, record.easting, vfCoordinate);
}

// The geographic fields count too, since two records with the same grid coordinates can still give
// different scale factors.
bool TGridForwardDialog::ShowsOtherValues(const KelvarinStation &a, const KelvarinStation &b) const
{
    // The scale factor is taken from the stations' geographic positions.
    return a.easting != b.easting || a.northing != b.northing || a.grid_uom_code != b.grid_uom_code ||
           a.latitude != b.latitude || a.longitude != b.longitude || a.geog_crs_code != b.geog_crs_code;
}

// The message names the other point, 2 - point: a loss at point 0 names "point 2", and a loss at
// point 1 names "point 1".
std::string TGridForwardDialog::StationGone(int point)
{
    std::string said = "Saving point " + std::to_string(2 - point) +
                       " now copies no station: the new station takes the station file's default CRS.";
    // A shown factor no longer belongs to a pair of stations. It is cleared with signals blocked,
    // so InputChange and MarkStale do not run, and it is then marked stale by hand.
    if (!ScaleFactor->text().isEmpty()) {
        const QSignalBlocker block(ScaleFactor);
        ScaleFactor->clear();
        SetColour(ScaleFactor, StaleColour);
        said = "The scale factor between the two stations is cleared. " + said;
    }
    return said;
}

// Example: an edit of N1, E1 or Station1 marks point 2, the distance, the azimuth and the scale
// factor stale. An edit of the distance, azimuth or scale factor marks both points stale.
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

// The scale factor has no unit, so a unit change never converts it.
void TGridForwardDialog::UOMChange(QObject *sender)
{
    if (sender == Units1)
        ConvertUnitTexts(Units1, {{N1, vfCoordinate, "Northing 1"}, {E1, vfCoordinate, "Easting 1"}});
    else if (sender == Units2)
        ConvertUnitTexts(Units2, {{N2, vfCoordinate, "Northing 2"}, {E2, vfCoordinate, "Easting 2"}});
    else if (sender == DistanceUnits)
        ConvertUnitTexts(DistanceUnits, {{Distance, vfDistance, "Distance"}});
    else if (sender == AzimuthUnits)
        ConvertUnitTexts(AzimuthUnits, {{Azimuth, vfAzimuth, "Azimuth"}});
}

// Three parts, in order: the grid check refuses before TakeFromUnit, the unit checks follow, and
// the values are then read, computed and shown. In the inverse case the scale factor is then
// settled, and finally the colours of every box are set.
void TGridForwardDialog::ComputeBtnClick(QObject *sender)
{
    int f = 0, t = 1;
    bool forward = false;
    if (!ComputeDirection(sender, f, t, forward))
        return;
    UpdatingScope updating(m_updating);
    const std::string from = std::to_string(f + 1), to = std::to_string(t + 1);
    // Eastings and northings of two projections are no two points of one plane: a distance
    // between them is none. Refused before the points' boxes change; the results are emptied.
    if (!forward) {
        // Only two selected stations are checked; typed points carry no grid.
        const KelvarinStation *stationFrom = SelectedStation(StationBox(f));
        const KelvarinStation *stationTo = SelectedStation(StationBox(t));
        if (stationFrom && stationTo) {
            const Domain::StationGrid gridFrom = GridOfStation(*stationFrom);
            const Domain::StationGrid gridTo = GridOfStation(*stationTo);
            if (!Domain::OnOneGrid(gridFrom, gridTo)) {
                ClearResults({Distance, Azimuth, ScaleFactor});
                RefuseFieldWithMessage(StationBox(t), "Grids differ\n\nStation " + from + " (" + stationFrom->GetName() +
                                                          ") lies on " + Domain::GridName(gridFrom) + ", station " + to +
                                                          " (" + stationTo->GetName() + ") on " +
                                                          Domain::GridName(gridTo) +
                                                          ": the two stations cannot be computed together.");
                return;
            }
        }
    }
    if (!TakeFromUnit(f, t, {{NBox(t), vfCoordinate, "Northing " + to}, {EBox(t), vfCoordinate, "Easting " + to}}))
        return;

    const UOM *unit = SelectedUnit(UnitBox(f));
    const UOM *distanceUnit = SelectedUnit(DistanceUnits);
    const UOM *bearingUnit = SelectedUnit(AzimuthUnits);
    if (!NeededBoxesFound({{unit != nullptr, UnitBox(f), NoUnitChosen("Units " + from)},
                           {distanceUnit != nullptr, DistanceUnits, NoUnitChosen("Distance units")},
                           {bearingUnit != nullptr, AzimuthUnits, NoUnitChosen("Azimuth units")}}))
        return;
    // These are the boxes this computation writes: the to-point in a forward computation, and the
    // distance, azimuth and scale factor in an inverse one.
    const auto results = forward ? std::vector<QLineEdit *>{NBox(t), EBox(t)}
                                 : std::vector<QLineEdit *>{Distance, Azimuth, ScaleFactor};
    double fromN = 0, fromE = 0;
    if (!ReadUnitFields({{EBox(f), "Easting " + from, unit, &fromE},
                         {NBox(f), "Northing " + from, unit, &fromN}},
                        results))
        return;

    bool factorComputed = false;
    if (forward) {
        double distance = 0, bearing = 0;
        if (!ReadUnitFields({{Distance, "Distance", distanceUnit, &distance},
                             {Azimuth, "Azimuth", bearingUnit, &bearing}},
                            results))
            return;
        {
            const QSignalBlocker block(StationBox(t));
            StationBox(t)->setCurrentIndex(-1);
        }
        double toE = 0, toN = 0;
        // No result is checked here: unlike the geodesic case, GridForward and GridInverse are
        // called without a success test.
        Domain::GridForward(fromE, fromN, distance, bearing, toE, toN);
        if (!ShowResults({{EBox(t), "Easting " + to, unit, toE, vfCoordinate},
                          {NBox(t), "Northing " + to, unit, toN, vfCoordinate}},
                         results))
            return;
    } else {
        double toN = 0, toE = 0;
        if (!ReadUnitFields({{EBox(t), "Easting " + to, unit, &toE},
                             {NBox(t), "Northing " + to, unit, &toN}},
                            results))
            return;
        double distance = 0, bearing = 0;
        Domain::GridInverse(fromE, fromN, toE, toN, distance, bearing);
        if (!ShowResults({{Distance, "Distance", distanceUnit, distance, vfDistance},
                          {Azimuth, "Azimuth", bearingUnit, bearing, vfAzimuth}},
                         results))
            return;

        // The factor belongs to two stations' positions: only when both points are the
        // selected stations (their boxes hold the stored grid coordinates) is it theirs.
        const double E[2] = {f == 0 ? fromE : toE, f == 0 ? toE : fromE};
        // The points are reordered from from/to into point 1/point 2. Example: with f = 1, E[0] is
        // toE, because point 1 is then the to-point.
        const double N[2] = {f == 0 ? fromN : toN, f == 0 ? toN : fromN};
        const KelvarinStation *first = SelectedStation(Station1);
        const KelvarinStation *second = SelectedStation(Station2);
        if (first && second && IsStationPoint(*first, E[0], N[0]) &&
            IsStationPoint(*second, E[1], N[1])) {
            // The factor is computed on the ellipsoid of the first station's geographic CRS.
            Ellipsoid *ellipsoid = EllipsoidOfCRS(first->geog_crs_code);
            double factor = 0;
            if (ellipsoid && Domain::GridScaleFactor(ellipsoid, first->latitude, first->longitude,
                                                     second->latitude, second->longitude,
                                                     distance, factor)) {
                ScaleFactor->setText(QString::number(factor, 'f', 6));
                factorComputed = true;
            } else if (!ellipsoid && first->geog_crs_code != 0 &&
                       !CRSOfCode(first->geog_crs_code)) {
                // The station's position is on a CRS of the other database.
                ErrorBox("Cannot compute scale factor\n\nStation 1: " +
                         NotInActiveDatabaseText("CRS", first->geog_crs_code));
            } else {
                // The remaining failure cases share this message: a CRS code of 0, a CRS found
                // without an ellipsoid, or GridScaleFactor returning false.
                ErrorBox("Cannot compute scale factor");
            }
        }
        // A factor of other points (another pair, or these before a move) is not theirs.
        if (!factorComputed)
            ClearResults({ScaleFactor});
    }
    // The scale factor is left out of this list; its colour depends on whether it was computed in
    // this run.
    for (QLineEdit *edit : {N1, E1, N2, E2, Distance, Azimuth})
        SetColour(edit, FreshColour);
    // Only an inverse between the two stations gives the factor; a forward leg moves the
    // to-point off its station, so the factor shown no longer belongs to the points.
    SetColour(ScaleFactor, factorComputed ? FreshColour : StaleColour);
    GroupBox12->setTitle(f == 0 ? "1 to 2" : "2 to 1");
}

// The point is read in its own unit box's unit. When the other point has a selected station the
// record copies it; otherwise it starts as a default record.
void TGridForwardDialog::SaveBtnClick(QObject *sender)
{
    const int saved = sender == Save1Btn ? 0 : 1;
    const int other = 1 - saved;
    const UOM *unit = SelectedUnit(UnitBox(saved));
    const std::string point = std::to_string(saved + 1);
    if (!unit) {
        RefuseFieldWithMessage(UnitBox(saved), "Select Unit of Measure for Grid Coordinates\n\n" +
                                                   NoUnitChosen("Units " + point));
        return;
    }
    // Grid coordinates are kept in their unit: the values as typed, read in that unit.
    double northing = 0, easting = 0;
    if (!ReadUnitField(EBox(saved), "Easting " + point, unit, easting, false) ||
        !ReadUnitField(NBox(saved), "Northing " + point, unit, northing, false))
        return;
    // Only the grid unit, northing, easting and data source replace the copied values before
    // SaveStation takes the record as given on the grid.
    KelvarinStation record;
    if (const KelvarinStation *station = SelectedStation(StationBox(other)))
        record = *station;
    record.grid_uom_code = unit->GetCode();
    record.northing = northing;
    record.easting = easting;
    record.SetDataSource("USER");
    SaveStation(record, Domain::StationGiven::Grid, GridPage);
}

// Opens the unit form at the code selected in the unit box that belongs to the pressed button.
void TGridForwardDialog::UnitsFormBtnClick(QObject *sender)
{
    ShowDBForm(UomEntityType, this, GetSelectedComboCode(UnitBoxOfButton(sender)), GetDatabase());
}

} // namespace Gui
