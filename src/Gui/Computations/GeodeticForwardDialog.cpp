/*
 * Runs the direct and inverse geodesic problems between two points on one ellipsoid. The
 * constructor builds two latitude/longitude groups with a unit box and an ellipsoid box each, plus
 * a back-azimuth result. It fills the lists and then attaches the dialog to the station file.
 * Choosing a station writes its values through ShowStationValues, and every edit marks the boxes
 * it invalidates as stale. ComputeBtnClick checks the ellipsoids, units and prime meridians before
 * calling GeodesicDirect or GeodesicInverse and showing the results. SaveBtnClick stores one point
 * as a copy of the other point's station with new coordinates.
 */
#include "Gui/Computations/GeodeticForwardDialog.h"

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

#include "Domain/EPSG/Database/EPSG_DB.h"
#include "Domain/EPSG/Database/Filters.h"
#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Ellipsoid_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/UOM_EPSG_DAO.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Entities/Datum.h"
#include "Domain/EPSG/Entities/Ellipsoid.h"
#include "Domain/EPSG/Entities/PrimeMeridian.h"
#include "Domain/EPSG/Entities/RecordRules.h"
#include "Domain/EPSG/Entities/UOM.h"
#include "Domain/EPSG/Geodesy/Epsg_geo.h"
#include "Gui/Database/ColumnControls.h"
#include "Gui/Database/DBFormFactory.h"
#include "Gui/Database/SelectionDialogs.h"
#include "Gui/FieldReaders.h"
#include "Gui/Logic/StationDetailsRules.h"
#include "Gui/MessageBoxes.h"

using namespace Domain::EPSG;

namespace Gui {

namespace {

// The entity kind that EllipsoidFormBtnClick passes to ShowDBFormAt to open the form of the chosen
// ellipsoid.
constexpr int EllipsoidEntityType = 11;

} // namespace

TGeodeticForwardDialog::TGeodeticForwardDialog(QWidget *owner, StationFile *stationFile,
                                               EPSG_DB *db)
    : TTwoPointDialog(owner, stationFile, db)
{
    setObjectName("GeodeticForwardDialog");
    // While the flag is set InputChange returns at once, so the signals fired while boxes are
    // built, filled and selected below mark nothing stale. It is cleared only after all of that is
    // done.
    m_updating = true;
    BuildFrame("Geodetic Forward/Inverse", 592, 393);
    BuildPointGroup(0, "Lat", "Latitude:", "Lon", "Longitude:", Lat1, Lon1, &Ellipsoid1,
                    &Ellipsoid1FormBtn);
    BuildPointGroup(1, "Lat", "Latitude:", "Lon", "Longitude:", Lat2, Lon2, &Ellipsoid2,
                    &Ellipsoid2FormBtn);
    BackAzimuth = BuildResultGroup("BackAzimuth", "Back Azimuth:", false);
    BackAzimuth->setReadOnly(true);
    BackAzimuth->setFocusPolicy(Qt::NoFocus);

    // Fills the unit, ellipsoid and station lists before the selections below are made in them.
    ShowEntity();
    // Both ellipsoid boxes start with no choice, so Compute refuses until one is chosen, whether
    // by the user or from a station.
    Ellipsoid1->setCurrentIndex(-1);
    Ellipsoid2->setCurrentIndex(-1);
    // Point coordinates start in degrees-minutes-seconds with hemisphere, the azimuth in
    // degrees-minutes-seconds and the distance in metres.
    SelectUnit(Units1, uomDegreeMinuteSecondHemisphere);
    SelectUnit(Units2, uomDegreeMinuteSecondHemisphere);
    SelectUnit(DistanceUnits, uomMetre);
    SelectUnit(AzimuthUnits, uomDegreeMinuteSecond);
    for (QComboBox *box : {Units1, Units2, AzimuthUnits})
        FitListToNames(box, UsualAngleUnitNames());
    FitListToNames(DistanceUnits, UsualLengthUnitNames());

    ConnectControls({Lat1, Lon1, Lat2, Lon2, Distance, Azimuth});
    // Both ellipsoid boxes share one handler, which receives the box as sender.
    // QComboBox::activated is emitted only on a user's choice, so the programmatic selections in
    // ShowStationValues and ComputeBtnClick do not reach Ellipsoid1Change.
    for (QComboBox *box : {Ellipsoid1, Ellipsoid2})
        connect(box, &QComboBox::activated, this, [this, box] { Ellipsoid1Change(box); });
    for (QToolButton *b : {Ellipsoid1FormBtn, Ellipsoid2FormBtn})
        connect(b, &QToolButton::clicked, this, [this, b] { EllipsoidFormBtnClick(b); });

    m_updating = false;
    // Only once construction is complete, and only when a station file was given, does the dialog
    // observe the file.
    if (m_stationFile)
        m_stationFile->AttachObserver(this);
}

TGeodeticForwardDialog::~TGeodeticForwardDialog() = default;

void TGeodeticForwardDialog::ShowEntity()
{
    FillUnitAndEllipsoidLists();
    FillStationLists();
}

// Without a database the lists are left untouched. Latitude, longitude and azimuth boxes are
// offered angle units only; the distance box is offered length units only.
void TGeodeticForwardDialog::FillUnitAndEllipsoidLists()
{
    EPSG_DB *db = GetDatabase();
    if (!db)
        return;
    for (QComboBox *box : {Units1, Units2, AzimuthUnits})
        FillComboWithFilteredEntities(box, db->UOMDAO.get(), FilterMeasureUnits(FilterMeasureUnits::Angle));
    FillComboWithFilteredEntities(DistanceUnits, db->UOMDAO.get(), FilterMeasureUnits(FilterMeasureUnits::Length));
    for (QComboBox *box : {Ellipsoid1, Ellipsoid2})
        FillComboWithEntities(box, db->EllipsoidDAO.get());
}

void TGeodeticForwardDialog::InputChange(QObject *sender)
{
    if (m_updating)
        return;
    // A station choice writes that station's values into its point. A cleared choice, with no
    // station selected, writes nothing but still marks the other boxes stale.
    if (sender == Station1 || sender == Station2) {
        const int point = GetTag(sender);
        if (const KelvarinStation *station = SelectedStation(StationBox(point)))
            ShowStation(point, *station);
    } else {
        NoteInput(sender);
    }
    MarkStale(sender);
}

// The record's unit is selected only when the database knows its code. Latitude and longitude are
// then shown through ShowBaseValue in whichever unit the box holds.
void TGeodeticForwardDialog::ShowStationValues(int point, const KelvarinStation &record)
{
    if (UOM *unit = UnitOfCode(record.geog_uom_code))
        SelectUnit(UnitBox(point), unit->GetCode());
    // A unit the database lacks: the coordinates are shown in the unit the box holds.
    if (const UOM *shown = SelectedUnit(UnitBox(point))) {
        ShowBaseValue(LatBox(point), shown, record.latitude, vfLatitude);
        ShowBaseValue(LonBox(point), shown, record.longitude, vfLongitude);
    }
    QComboBox *box = EllipsoidBox(point);
    // Blocks the ellipsoid box's signals so that setting it to the station's ellipsoid is not
    // taken as a change of its own.
    const QSignalBlocker block(box);
    // What the box says without a choice is of this station only, never of one chosen before.
    SetComboPlaceholder(box, QString());
    // Three cases: the CRS's ellipsoid is selected when the database has it; a non-zero code it
    // lacks leaves the box empty with a placeholder naming that code; with code 0 the box keeps
    // its current choice.
    if (Ellipsoid *ellipsoid = EllipsoidOfCRS(record.geog_crs_code)) {
        SelectComboCode(box, ellipsoid->GetCode());
    } else if (record.geog_crs_code != 0) {
        // A CRS of the other database: its code stands in the box, and the ellipsoid shown for
        // the station before is not taken for its own.
        box->setCurrentIndex(-1);
        SetComboPlaceholder(box, QString::fromStdString("Ellipsoid of " + NotInActiveDatabaseText("CRS", record.geog_crs_code)));
    }
}

// Compares only the four fields this dialog shows: two records that differ elsewhere show the same
// boxes.
bool TGeodeticForwardDialog::ShowsOtherValues(const KelvarinStation &a, const KelvarinStation &b) const
{
    return a.latitude != b.latitude || a.longitude != b.longitude ||
           a.geog_uom_code != b.geog_uom_code || a.geog_crs_code != b.geog_crs_code;
}

// Example: an edit of Lat1, Lon1 or Station1 marks point 2, the distance, azimuth and back azimuth
// stale. An edit of the distance or azimuth marks both points stale. Any other sender, such as a
// unit box, marks nothing.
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

// A point's latitude and longitude share its unit box, and the back azimuth follows the azimuth
// unit. The names are the labels used in messages about a conversion.
void TGeodeticForwardDialog::UOMChange(QObject *sender)
{
    if (sender == Units1)
        ConvertUnitTexts(Units1, {{Lat1, vfLatitude, "Latitude 1"}, {Lon1, vfLongitude, "Longitude 1"}});
    else if (sender == Units2)
        ConvertUnitTexts(Units2, {{Lat2, vfLatitude, "Latitude 2"}, {Lon2, vfLongitude, "Longitude 2"}});
    else if (sender == DistanceUnits)
        ConvertUnitTexts(DistanceUnits, {{Distance, vfDistance, "Distance"}});
    else if (sender == AzimuthUnits)
        ConvertUnitTexts(AzimuthUnits, {{Azimuth, vfAzimuth, "Azimuth"}, {BackAzimuth, vfAzimuth, "Back Azimuth"}});
}

// Serves both ellipsoid boxes. The point's station is deselected with its signals blocked, so
// InputChange is not run for the deselection, because the station's values belong to its own
// ellipsoid.
void TGeodeticForwardDialog::Ellipsoid1Change(QObject *sender)
{
    QComboBox *station = sender == Ellipsoid1 ? Station1 : Station2;
    {
        const QSignalBlocker block(station);
        station->setCurrentIndex(-1);
    }
    // What was computed on the former ellipsoid is not this one's: stale, as after an edit of
    // the point.
    MarkStale(sender == Ellipsoid1 ? Lat1 : Lat2);
}

// Three parts, in order: ComputeDirection sets the from-point f, the to-point t and whether the
// problem is direct; the ellipsoid, unit and prime-meridian checks refuse before anything is read;
// the values are then read, computed and shown. Results are written while m_updating is held by an
// UpdatingScope.
void TGeodeticForwardDialog::ComputeBtnClick(QObject *sender)
{
    int f = 0, t = 1;
    bool direct = false;
    if (!ComputeDirection(sender, f, t, direct))
        return;
    UpdatingScope updating(m_updating);

    const std::string from = std::to_string(f + 1), to = std::to_string(t + 1);
    QComboBox *fromEllipsoid = EllipsoidBox(f);
    QComboBox *toEllipsoid = EllipsoidBox(t);
    // With no ellipsoid chosen, the message is the placeholder ShowStationValues left for a CRS
    // the database lacks, or "none is chosen" when that placeholder is empty.
    if (fromEllipsoid->currentIndex() < 0) {
        const std::string missing = fromEllipsoid->placeholderText().toStdString();
        RefuseFieldWithMessage(fromEllipsoid, "Invalid Ellipsoid\n\nEllipsoid " + from + ": " +
                                                  (missing.empty() ? "none is chosen" : missing));
        return;
    }
    // Only after the user confirms is the to-point moved onto the from-point's ellipsoid. Its
    // station is deselected first, because the station's coordinates are on the other ellipsoid.
    if (toEllipsoid->currentIndex() != fromEllipsoid->currentIndex()) {
        // A question, not an error: the user may go on with the from-point's ellipsoid.
        if (WarningBox("Ellipsoids differ\n\nComputation will be performed on " +
                           fromEllipsoid->currentText().toStdString(),
                       MsgButtons::OkCancel) != MsgResult::Ok)
            return;
        StationBox(t)->setCurrentIndex(-1);
        const QSignalBlocker block(toEllipsoid);
        toEllipsoid->setCurrentIndex(fromEllipsoid->currentIndex());
    }
    if (!TakeFromUnit(f, t, {{LatBox(t), vfLatitude, "Latitude " + to}, {LonBox(t), vfLongitude, "Longitude " + to}}))
        return;

    const UOM *unit = SelectedUnit(UnitBox(f));
    const UOM *distanceUnit = SelectedUnit(DistanceUnits);
    const UOM *azimuthUnit = SelectedUnit(AzimuthUnits);
    Ellipsoid *ellipsoid = nullptr;
    // Any exception from the lookup leaves ellipsoid null; the check below then refuses with "not
    // found in the database".
    if (EPSG_DB *db = GetDatabase(); db && db->EllipsoidDAO) {
        try {
            ellipsoid = db->EllipsoidDAO->GetByCode(GetSelectedComboCode(fromEllipsoid));
        } catch (const std::exception &) {
        }
    }
    // Each entry pairs a condition with the box to point at and the message for its refusal; the
    // ellipsoid is dereferenced only after this check has passed.
    if (!NeededBoxesFound({{unit != nullptr, UnitBox(f), NoUnitChosen("Units " + from)},
                           {distanceUnit != nullptr, DistanceUnits, NoUnitChosen("Distance units")},
                           {azimuthUnit != nullptr, AzimuthUnits, NoUnitChosen("Azimuth units")},
                           {ellipsoid != nullptr, fromEllipsoid,
                            "Ellipsoid " + from + ": not found in the database"}}))
        return;
    // These are the boxes this computation writes. Direct gives the to-point and the back azimuth;
    // inverse gives the distance and both azimuths. Every refusal from here on clears them.
    const auto results = direct ? std::vector<QLineEdit *>{LatBox(t), LonBox(t), BackAzimuth}
                                : std::vector<QLineEdit *>{Distance, Azimuth, BackAzimuth};
    // An ellipsoid in a unit that is no length (years) has no size to compute a geodesic on.
    if (const std::string refusal = EllipsoidRefusal(*ellipsoid); !refusal.empty()) {
        ClearResults(results);
        RefuseFieldWithMessage(fromEllipsoid, "Unable to compute\n\n" + refusal);
        return;
    }
    // A single refusal shared by the direct and inverse calls when the geodesic routine returns
    // false.
    const auto unableToCompute = [&] {
        ClearResults(results);
        RefuseFieldWithMessage(fromEllipsoid, "Unable to compute\n\nEllipsoid " + from + ": " +
                                                  ellipsoid->GetName() +
                                                  " gives no geodesic between these points");
    };
    // The longitudes of two stations counted from different prime meridians (Paris, Greenwich)
    // are not one geodesic's: refused rather than computed as if they were.
    if (!direct) {
        // Typed points have no datum and are not checked here: only when both points are selected
        // stations whose datums are found are their prime meridians compared.
        const KelvarinStation *stationFrom = SelectedStation(StationBox(f));
        const KelvarinStation *stationTo = SelectedStation(StationBox(t));
        const Datum *datumFrom = stationFrom ? DatumOfCRS(stationFrom->geog_crs_code) : nullptr;
        const Datum *datumTo = stationTo ? DatumOfCRS(stationTo->geog_crs_code) : nullptr;
        if (datumFrom && datumTo && datumFrom->primeMeridianCode != datumTo->primeMeridianCode) {
            const auto meridian = [](const Datum *datum) {
                return datum->primeMeridian ? datum->primeMeridian->GetName()
                                            : "prime meridian " + std::to_string(datum->primeMeridianCode);
            };
            ClearResults(results);
            RefuseFieldWithMessage(StationBox(t), "Prime meridians differ\n\nThe longitude of station " + from + " is counted from " +
                                                      meridian(datumFrom) + ", that of station " + to + " from " +
                                                      meridian(datumTo) +
                                                      ": the two stations cannot be computed together.");
            return;
        }
    }
    double fromLat = 0, fromLon = 0;
    // The from-point is read in its own unit box's unit; in the inverse case the to-point below is
    // read in that same unit.
    if (!ReadUnitFields({{LatBox(f), "Latitude " + from, unit, &fromLat, 0},
                         {LonBox(f), "Longitude " + from, unit, &fromLon, 1}},
                        results))
        return;

    if (direct) {
        double distance = 0, azimuth = 0;
        if (!ReadUnitFields({{Distance, "Distance", distanceUnit, &distance},
                             {Azimuth, "Azimuth", azimuthUnit, &azimuth}},
                            results))
            return;
        {
            // The computed point is no longer the selected station, so the to-station is cleared
            // with its signals blocked.
            const QSignalBlocker block(StationBox(t));
            StationBox(t)->setCurrentIndex(-1);
        }
        double lat = 0, lon = 0, back = 0;
        if (!GeodesicDirect(ellipsoid, fromLat, fromLon, distance, azimuth, &lat, &lon, &back)) {
            unableToCompute();
            return;
        }
        if (!ShowResults({{LatBox(t), "Latitude " + to, unit, lat, vfLatitude},
                          {LonBox(t), "Longitude " + to, unit, lon, vfLongitude},
                          {BackAzimuth, "Back Azimuth", azimuthUnit, back, vfAzimuth}},
                         results))
            return;
    } else {
        double toLat = 0, toLon = 0;
        if (!ReadUnitFields({{LatBox(t), "Latitude " + to, unit, &toLat, 0},
                             {LonBox(t), "Longitude " + to, unit, &toLon, 1}},
                            results))
            return;
        double distance = 0, azimuth = 0, back = 0;
        if (!GeodesicInverse(ellipsoid, fromLat, fromLon, toLat, toLon, &distance, &azimuth, &back)) {
            unableToCompute();
            return;
        }
        if (!ShowResults({{Distance, "Distance", distanceUnit, distance, vfDistance},
                          {Azimuth, "Azimuth", azimuthUnit, azimuth, vfAzimuth},
                          {BackAzimuth, "Back Azimuth", azimuthUnit, back, vfAzimuth}},
                         results))
            return;
    }
    // After a successful computation every input and result box is marked fresh, including the
    // boxes the computation only read.
    for (QLineEdit *edit : {Lat1, Lon1, Lat2, Lon2, Distance, Azimuth, BackAzimuth})
        SetColour(edit, FreshColour);
    // The result group's title shows the direction that was computed.
    GroupBox12->setTitle(f == 0 ? "1 to 2" : "2 to 1");
}

// The saved point takes its CRS and the rest of its record from the other point's station. That
// station must exist and its CRS's ellipsoid must be in the database.
void TGeodeticForwardDialog::SaveBtnClick(QObject *sender)
{
    const int saved = sender == Save1Btn ? 0 : 1;
    const int other = 1 - saved;
    // The new station copies the other point's station: its CRS must be the one of the
    // ellipsoid the point was computed on. A refusal names the box that is wrong.
    const std::string point = std::to_string(saved + 1), otherPoint = std::to_string(other + 1);
    const KelvarinStation *station = SelectedStation(StationBox(other));
    Ellipsoid *ellipsoid = station ? EllipsoidOfCRS(station->geog_crs_code) : nullptr;
    const std::string unknown = "Unknown Coordinate Reference System\n\n";
    if (!station || !ellipsoid) {
        RefuseFieldWithMessage(StationBox(other),
                               unknown + "Station " + otherPoint +
                                   (station ? ": its CRS has no ellipsoid in the database"
                                            : ": no station is chosen to copy the CRS from"));
        return;
    }
    // The comparison is by name: the other point's ellipsoid box must show the ellipsoid of that
    // station's CRS.
    if (ellipsoid->GetName() != EllipsoidBox(other)->currentText().toStdString()) {
        RefuseFieldWithMessage(EllipsoidBox(other), unknown + "Ellipsoid " + otherPoint + ": not " +
                                                        ellipsoid->GetName() + ", the ellipsoid of station " +
                                                        station->GetName());
        return;
    }
    const UOM *unit = SelectedUnit(UnitBox(saved));
    if (!unit) {
        RefuseFieldWithMessage(UnitBox(saved), unknown + "Units " + point + ": no unit is chosen");
        return;
    }
    double latitude = 0, longitude = 0;
    if (!ReadUnitField(LatBox(saved), "Latitude " + point, unit, latitude, true, 0) ||
        !ReadUnitField(LonBox(saved), "Longitude " + point, unit, longitude, true, 1))
        return;
    // The copy keeps the other station's fields. Only the geographic unit, latitude, longitude and
    // data source are replaced before SaveStation takes the copy as given geographically.
    KelvarinStation record = *station;
    record.geog_uom_code = unit->GetCode();
    record.latitude = latitude;
    record.longitude = longitude;
    record.SetDataSource("USER");
    SaveStation(record, Domain::StationGiven::Geographic, GeocentricPage);
}

// Opens the unit form at the code selected in the unit box that belongs to the pressed button.
void TGeodeticForwardDialog::UnitsFormBtnClick(QObject *sender)
{
    ShowDBFormAt(UomEntityType, this, GetSelectedComboCode(UnitBoxOfButton(sender)), 0, 0,
                 GetDatabase());
}

void TGeodeticForwardDialog::EllipsoidFormBtnClick(QObject *sender)
{
    QComboBox *box = sender == Ellipsoid1FormBtn ? Ellipsoid1 : Ellipsoid2;
    ShowDBFormAt(EllipsoidEntityType, this, GetSelectedComboCode(box), 0, 0, GetDatabase());
}

} // namespace Gui
