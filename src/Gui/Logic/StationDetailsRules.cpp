#include "Gui/Logic/StationDetailsRules.h"
#include "Gui/Logic/UnitChange.h"

#include <cmath>
#include <memory>

#include "Domain/EPSG/Entities/AngleTexts.h"
#include "Domain/EPSG/Entities/CoordAxis.h"
#include "Domain/EPSG/Entities/CoordOp.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Entities/CoordSys.h"
#include "Domain/EPSG/Entities/UOM.h"
#include "Domain/EPSG/Geodesy/Epsg_geo.h"
#include "Domain/EPSG/Projections/Projection.h"
#include "Domain/EPSG/Projections/ProjectionFactory.h"
#include "Domain/EPSG/Transformations/CoordinateTransformation.h"
#include "Domain/EPSG/Transformations/CoordinateTransformationFactory.h"
#include "Domain/Stations/StationPosition.h"
#include "Utils/Angularutils.h"
#include "Utils/Stringutils.h"

namespace Gui {

using Domain::EPSG::CoordRefSys;
using Domain::EPSG::UOM;

namespace {

std::string NameOf(const CoordRefSys *crs) { return crs ? crs->GetName() : std::string(); }

UOM *Lookup(const UnitLookup &unit, int code) { return code > 0 && unit ? unit(code) : nullptr; }

// The axis kind the angle texts use for a field: 1 latitude, 2 longitude, 0 anything else.
int AxisOf(StationField field)
{
    if (field == sfLat || field == sfLat0)
        return Domain::EPSG::axLatitude;
    if (field == sfLon || field == sfLon0)
        return Domain::EPSG::axLongitude;
    return Domain::EPSG::axNone;
}

// What a field of the unit takes, for the refusal.
std::string Expected(const UOM *unit) { return unit ? unit->ValueKindText() : "a number"; }

// The text read in the unit: the value in the unit itself, or in its base unit with `toBase`.
StationOutcome ReadText(const StationSheet &sheet, StationField field, const UOM *unit, bool toBase,
                        double &value)
{
    const std::string text = TrimText(sheet[field]);
    double v = 0.0;
    bool ok = false;
    if (const std::optional<double> held = sheet.Held(field)) {
        v = unit && toBase ? unit->ConvertToBase(*held) : *held;
        ok = std::isfinite(v);
    } else if (!text.empty()) {
        if (!unit)
            ok = TryFieldToFloat(text, v);
        else if (toBase)
            ok = unit->TryParseTextToBase(text, v);
        else
            ok = unit->TryParseValueText(text, v);
        ok = ok && std::isfinite(v);
    }
    if (!ok)
        return StationOutcome::Failed(FieldRefusal(StationFieldLabel(field), text, Expected(unit)), field);
    // A latitude or longitude read into radians (without a unit its text is radians) lies on
    // the globe or is refused like a text that does not read.
    const int axis = AxisOf(field);
    if ((toBase || !unit) && axis != Domain::EPSG::axNone) {
        const bool latitude = axis == Domain::EPSG::axLatitude;
        v = GeographicLimitOfText(unit, text, latitude ? 0 : 1, v);
        if (!(latitude ? LatitudeInRange(v) : LongitudeInRange(v)))
            return StationOutcome::Failed(
                StationFieldLabel(field) + ": " + AngleOutOfRangeReason(v, latitude ? 0 : 1), field);
    }
    value = v;
    return {};
}

// An optional field: empty gives `none`.
StationOutcome ReadOptional(const StationSheet &sheet, StationField field, const UOM *unit, double none,
                            double &value)
{
    if (TrimText(sheet[field]).empty()) {
        value = none;
        return {};
    }
    return ReadText(sheet, field, unit, false, value);
}

// The first refusal of a row of readings, or ok.
template <typename... Readings> StationOutcome FirstRefusal(Readings &&...readings)
{
    StationOutcome outcome;
    ((outcome.ok ? (void)(outcome = readings()) : (void)0), ...);
    return outcome;
}

const char *MissingUnitMessage(StationUnitList list)
{
    switch (list) {
    case ulGeo: return "Select Unit of Measure for Geographic Coordinates";
    case ulHeight: return "Select Unit of Measure for Height";
    case ulCart: return "Select Unit of Measure for Geocentric Coordinates";
    case ulGrid: return "Select Unit of Measure for Grid Coordinates";
    default: return "Select Unit of Measure for Elevation";
    }
}

// The selected unit of each list named, or the message for the first that has none.
StationOutcome SelectedUnits(const StationSheet &sheet, const UnitLookup &unit,
                             std::initializer_list<std::pair<StationUnitList, UOM **>> lists)
{
    for (const auto &[list, out] : lists) {
        *out = Lookup(unit, sheet.selected[list]);
        if (!*out)
            return StationOutcome::Failed(MissingUnitMessage(list));
    }
    return {};
}

// Writes the value in the selected unit of the list's fields; the texts are then in that unit.
void WriteBase(StationSheet &sheet, StationField field, const UOM *unit, double value)
{
    const double inUnit = unit->ConvertFromBase(value);
    sheet.Show(field, StationValueText(unit, inUnit, AxisOf(field)), inUnit);
}

void Remember(StationSheet &sheet, StationUnitList list) { sheet.remembered[list] = sheet.selected[list]; }

// Latitude and longitude (and the height when asked for) in radians and metres, each read in the
// unit its text is in.
StationOutcome ReadGeographic(const StationSheet &sheet, const UnitLookup &unit, double &lat, double &lon,
                              double *height)
{
    const UOM *geo = TextUnit(sheet, ulGeo, unit);
    return FirstRefusal([&] { return ReadStationField(sheet, sfLat, geo, lat); },
                        [&] { return ReadStationField(sheet, sfLon, geo, lon); },
                        [&] {
                            return height ? ReadStationField(sheet, sfHeight, TextUnit(sheet, ulHeight, unit), *height)
                                          : StationOutcome{};
                        });
}

StationOutcome ReadGeocentric(const StationSheet &sheet, const UnitLookup &unit, double &x, double &y, double &z)
{
    const UOM *cart = TextUnit(sheet, ulCart, unit);
    return FirstRefusal([&] { return ReadStationField(sheet, sfX, cart, x); },
                        [&] { return ReadStationField(sheet, sfY, cart, y); },
                        [&] { return ReadStationField(sheet, sfZ, cart, z); });
}

void WriteGeocentric(StationSheet &sheet, const UOM *cart, double x, double y, double z)
{
    WriteBase(sheet, sfX, cart, x);
    WriteBase(sheet, sfY, cart, y);
    WriteBase(sheet, sfZ, cart, z);
    Remember(sheet, ulCart);
}

// Latitude and longitude in the selected geographic unit, when one is selected.
void WriteGeographic(StationSheet &sheet, const UnitLookup &unit, double lat, double lon)
{
    if (const UOM *geo = Lookup(unit, sheet.selected[ulGeo])) {
        WriteBase(sheet, sfLat, geo, lat);
        WriteBase(sheet, sfLon, geo, lon);
        Remember(sheet, ulGeo);
    }
}

} // namespace

void StationSheet::Show(StationField field, std::string shown, std::optional<double> value)
{
    held[field] = value ? std::optional<HeldValue>(HeldValue{*value, shown}) : std::nullopt;
    text[field] = std::move(shown);
}

std::optional<double> StationSheet::Held(StationField field) const
{
    const std::optional<HeldValue> &kept = held[field];
    if (!kept || TrimText(text[field]) != TrimText(kept->text))
        return std::nullopt;
    return kept->value;
}

std::string StationFieldLabel(StationField field)
{
    static const char *const labels[sfFieldCount] = {
        "Latitude", "Longitude",   "Height",       "Epoch",             "X",
        "Y",        "Z",           "Easting",      "Northing",          "Elevation",
        "Convergence", "Scale factor", "Previous latitude", "Previous longitude", "Previous height"};
    return field >= 0 && field < sfFieldCount ? labels[field] : "";
}

int UnitListOfField(StationField field)
{
    switch (field) {
    case sfLat:
    case sfLon:
    case sfLat0:
    case sfLon0: return ulGeo;
    case sfHeight:
    case sfHeight0: return ulHeight;
    case sfX:
    case sfY:
    case sfZ: return ulCart;
    case sfE:
    case sfN: return ulGrid;
    case sfElevation: return ulElevation;
    default: return -1;
    }
}

// ---- Units -------------------------------------------------------------------------------------

UOM *TextUnit(const StationSheet &sheet, StationUnitList list, const UnitLookup &unit)
{
    if (UOM *remembered = Lookup(unit, sheet.remembered[list]))
        return remembered;
    return Lookup(unit, sheet.selected[list]);
}

bool ChangeListUnit(StationSheet &sheet, StationUnitList list, const UnitLookup &unit,
                    std::string *refusal)
{
    const UOM *oldUnit = Lookup(unit, sheet.remembered[list]);
    const UOM *newUnit = Lookup(unit, sheet.selected[list]);
    if (!oldUnit || !newUnit)
        return false;
    // Rewritten on a copy: a field that cannot follow leaves the sheet as it was.
    StationSheet changed = sheet;
    for (int f = 0; f < sfFieldCount; ++f) {
        const auto field = static_cast<StationField>(f);
        if (UnitListOfField(field) != list)
            continue;
        // The previous values are converted only when there are any.
        if ((field == sfLat0 || field == sfLon0) && sheet[sfLat0].empty())
            continue;
        if (field == sfHeight0 && sheet[sfHeight0].empty())
            continue;
        // The value the field holds, else its text; a text that is not a value of the old unit
        // stays as it is.
        const std::string text = TrimText(sheet[field]);
        double value = 0.0;
        if (const std::optional<double> held = sheet.Held(field))
            value = *held;
        else if (!oldUnit->TryParseValueText(text, value)) {
            changed.Show(field, text);
            continue;
        }
        const UnitChange change =
            ConvertForUnitChange(StationFieldLabel(field), *oldUnit, *newUnit, value);
        if (!change.refusal.empty()) {
            if (refusal)
                *refusal = change.refusal;
            return false;
        }
        changed.Show(field, StationValueText(newUnit, change.value, AxisOf(field)), change.value);
    }
    changed.remembered[list] = newUnit->GetCode();
    sheet = std::move(changed);
    return true;
}

void SelectListUnit(StationSheet &sheet, StationUnitList list, int code, const UnitLookup &unit)
{
    sheet.selected[list] = code;
    ChangeListUnit(sheet, list, unit);
}

// ---- Reading ------------------------------------------------------------------------------------

double GeographicLimitOfText(const UOM *unit, const std::string &text, int axis, double radians)
{
    const double limit = axis == 0 ? M_PI / 2 : M_PI;
    if (!unit || !std::isfinite(radians) || std::fabs(radians) <= limit)
        return radians;
    const double signedLimit = radians < 0 ? -limit : limit;
    return TrimText(text) == unit->FormatBaseValue(signedLimit, axis + 1) ? signedLimit : radians;
}

StationOutcome ReadStationField(const StationSheet &sheet, StationField field, const UOM *unit,
                                double &value)
{
    return ReadText(sheet, field, unit, true, value);
}

StationOutcome ReadDMSField(const StationSheet &sheet, StationField field, double &radians)
{
    const std::string text = TrimText(sheet[field]);
    double v = 0.0;
    if (text.empty() || !Domain::EPSG::TryDMSTextToRadians(text, v) || !std::isfinite(v))
        return StationOutcome::Failed(
            FieldRefusal(StationFieldLabel(field), text, "an angle in degree minute second hemisphere"),
            field);
    radians = v;
    return {};
}

// ---- Showing a station ---------------------------------------------------------------------------

namespace {

// Convergence and point scale factor, each text with the value it was written for: a save
// stores them as computed or stored, not as read back from their rounded texts.
void ShowGridFactors(StationSheet &sheet, double convergence, double scale)
{
    const auto held = [](double value) {
        return value == StationNotComputed ? std::nullopt : std::optional<double>(value);
    };
    sheet.Show(sfConvergence, ConvergenceText(convergence), held(convergence));
    sheet.Show(sfScaleFactor, ScaleText(scale), held(scale));
}

} // namespace

void ShowStationInSheet(const KelvarinStation &s, const UnitLookup &unit, StationSheet &sheet)
{
    // A unit the database does not hold: the stored numbers as they stand, no unit selected or
    // remembered, so that they are read back as they are and the stored code stays.
    auto take = [&](StationUnitList list, int code) -> const UOM * {
        const UOM *found = Lookup(unit, code);
        sheet.selected[list] = found ? code : 0;
        sheet.remembered[list] = found ? code : NoRememberedUnit;
        return found;
    };
    auto show = [&](StationField field, const UOM *u, double value) {
        sheet.Show(field, StationValueText(u, value, Domain::EPSG::axNone), value);
    };
    if (const UOM *geo = take(ulGeo, s.geog_uom_code)) {
        WriteBase(sheet, sfLat, geo, s.latitude);
        WriteBase(sheet, sfLon, geo, s.longitude);
    } else {
        // Latitude and longitude are held in radians whatever unit shows them: their texts are
        // in radians, and a unit chosen later converts from there.
        sheet.Show(sfLat, FloatToText(s.latitude), s.latitude);
        sheet.Show(sfLon, FloatToText(s.longitude), s.longitude);
        if (Lookup(unit, Domain::EPSG::uomRadian))
            sheet.remembered[ulGeo] = Domain::EPSG::uomRadian;
    }
    // A station without a height (none read, no unit) shows none, and no X, Y, Z computed from one.
    const UOM *heightUnit = take(ulHeight, s.height_uom_code);
    if (Domain::HoldsNoHeight(s))
        sheet.Show(sfHeight, std::string());
    else
        show(sfHeight, heightUnit, s.height);
    if (s.epoch == 0.0)
        sheet.Show(sfEpoch, std::string()); // the station has none
    else
        sheet.Show(sfEpoch, FloatToText(s.epoch), s.epoch);
    const UOM *cart = take(ulCart, s.geocen_uom_code);
    for (const auto &[field, value] : {std::pair{sfX, s.X}, std::pair{sfY, s.Y}, std::pair{sfZ, s.Z}}) {
        if (Domain::HoldsNoGeocentric(s))
            sheet.Show(field, std::string());
        else
            show(field, cart, value);
    }
    const UOM *grid = take(ulGrid, s.grid_uom_code);
    show(sfE, grid, s.easting);
    show(sfN, grid, s.northing);
    const UOM *elevationUnit = take(ulElevation, s.elevation_uom_code);
    if (Domain::HoldsNoElevation(s))
        sheet.Show(sfElevation, std::string()); // the station has none
    else
        show(sfElevation, elevationUnit, s.elevation);
    ShowGridFactors(sheet, s.convergence, s.scale_factor);
}

std::string NotInActiveDatabaseText(const std::string &what, int code)
{
    return what + " " + std::to_string(code) + " (not in the active database)";
}

std::string MissingUnitText(int code, bool inRadians)
{
    return NotInActiveDatabaseText("Unit", code) + (inRadians ? ": shown in radians" : "");
}

std::pair<std::string, std::string> GridAxisLabels(const CoordRefSys *crs)
{
    std::string first, second;
    if (crs && crs->coordSys) {
        const auto *a1 = crs->coordSys->axis1;
        const auto *a2 = crs->coordSys->axis2;
        if (a1 && (a1->IsEastAxis() || a1->IsWestAxis()))
            first = a1->GetName();
        else if (a2 && (a2->IsEastAxis() || a2->IsWestAxis()))
            first = a2->GetName();
        if (crs->coordSys->dimension > 1) {
            if (a2 && (a2->IsNorthAxis() || a2->IsSouthAxis()))
                second = a2->GetName();
            else if (a1 && (a1->IsNorthAxis() || a1->IsSouthAxis()))
                second = a1->GetName();
        }
    }
    return {first.empty() ? "Easting" : first, second.empty() ? "Northing" : second};
}

// ---- Saving ----------------------------------------------------------------------------------------

namespace {

// The fields a station holds (the previous position is only shown, never held).
constexpr StationField HeldFields[] = {sfLat, sfLon, sfHeight, sfX, sfY, sfZ, sfE, sfN, sfElevation};

// Whether a field the station holds in `list`'s unit has a text.
bool ListHoldsAValue(const StationSheet &sheet, StationUnitList list)
{
    for (StationField field : HeldFields)
        if (UnitListOfField(field) == list && !TrimText(sheet[field]).empty())
            return true;
    return false;
}

} // namespace

bool ListShowsHeldValues(const StationSheet &sheet, StationUnitList list)
{
    for (StationField field : HeldFields)
        if (UnitListOfField(field) == list && sheet.Held(field))
            return true;
    return false;
}

std::vector<StationUnitList> UnitsMissingForSave(const StationSheet &sheet, bool gridHeld)
{
    std::vector<StationUnitList> missing;
    for (int l = 0; l < ulListCount; ++l) {
        const auto list = static_cast<StationUnitList>(l);
        if (sheet.selected[list] != 0 || (!gridHeld && (list == ulGrid || list == ulElevation)))
            continue;
        if (ListHoldsAValue(sheet, list))
            missing.push_back(list);
    }
    return missing;
}

std::vector<StationUnitList> UnitsNotReadable(const StationSheet &sheet, const UnitLookup &unit)
{
    std::vector<StationUnitList> unreadable;
    for (int l = 0; l < ulListCount; ++l) {
        const auto list = static_cast<StationUnitList>(l);
        // Texts without a unit (NoRememberedUnit) are the stored numbers as they stand.
        if (sheet.remembered[list] <= 0 || Lookup(unit, sheet.remembered[list]))
            continue;
        if (ListHoldsAValue(sheet, list))
            unreadable.push_back(list);
    }
    return unreadable;
}

StationOutcome ReadStationSheet(const StationSheet &sheet, bool gridHeld, const UnitLookup &unit,
                                KelvarinStation &station)
{
    KelvarinStation s = station;
    for (const auto &[list, code] :
         {std::pair{ulGeo, &s.geog_uom_code}, std::pair{ulHeight, &s.height_uom_code},
          std::pair{ulCart, &s.geocen_uom_code}, std::pair{ulGrid, &s.grid_uom_code},
          std::pair{ulElevation, &s.elevation_uom_code}})
        if (sheet.selected[list] != 0)
            *code = sheet.selected[list];

    const UOM *geo = TextUnit(sheet, ulGeo, unit);
    const UOM *height = TextUnit(sheet, ulHeight, unit);
    const UOM *cart = TextUnit(sheet, ulCart, unit);
    const UOM *grid = TextUnit(sheet, ulGrid, unit);
    const UOM *elevation = TextUnit(sheet, ulElevation, unit);
    // Each reader fills a copy of one of the station's numbers, which is stored back.
    auto into = [](Unaligned<double> &held, auto read) { return [&held, read] { return ThroughCopy(held, read); }; };
    // Latitude and longitude go to radians; without a unit their texts are radians already.
    auto angle = [&](StationField field, Unaligned<double> &held) {
        return into(held, [&sheet, field, geo](double &value) { return ReadText(sheet, field, geo, true, value); });
    };
    auto optional = [&](StationField field, const UOM *u, double none, Unaligned<double> &held) {
        return into(held,
                    [&sheet, field, u, none](double &value) { return ReadOptional(sheet, field, u, none, value); });
    };
    auto gridValue = [&](StationField field, const UOM *u, Unaligned<double> &held) {
        return into(held, [&sheet, field, u, gridHeld](double &value) {
            return gridHeld ? ReadText(sheet, field, u, false, value) : ReadOptional(sheet, field, u, 0.0, value);
        });
    };
    // Without a unit an empty elevation is none: the station has no elevation.
    auto elevationValue = [&](const UOM *u, Unaligned<double> &held) {
        return into(held, [&sheet, u, gridHeld](double &value) {
            return gridHeld && sheet.selected[ulElevation] != 0 ? ReadText(sheet, sfElevation, u, false, value)
                                                                : ReadOptional(sheet, sfElevation, u, 0.0, value);
        });
    };
    auto marker = [&](StationField field, Unaligned<double> &held, bool dms) {
        return into(held, [&sheet, field, dms](double &value) -> StationOutcome {
            const std::string text = TrimText(sheet[field]);
            if (text.empty() || text == NotComputedText) {
                value = StationNotComputed;
                return {};
            }
            if (const std::optional<double> held = sheet.Held(field)) {
                value = *held;
                return {};
            }
            return dms ? ReadDMSField(sheet, field, value) : ReadText(sheet, field, nullptr, false, value);
        });
    };
    // Without a unit an empty height, or empty X, Y, Z, are none: the station has no height.
    auto length = [&](StationField field, StationUnitList list, const UOM *u, Unaligned<double> &held) {
        return into(held, [&sheet, field, list, u](double &value) {
            return sheet.selected[list] == 0 ? ReadOptional(sheet, field, u, 0.0, value)
                                             : ReadText(sheet, field, u, false, value);
        });
    };
    StationOutcome outcome =
        FirstRefusal(angle(sfLat, s.latitude), angle(sfLon, s.longitude), length(sfHeight, ulHeight, height, s.height),
                     optional(sfEpoch, nullptr, 0.0, s.epoch), length(sfX, ulCart, cart, s.X),
                     length(sfY, ulCart, cart, s.Y), length(sfZ, ulCart, cart, s.Z), gridValue(sfE, grid, s.easting),
                     gridValue(sfN, grid, s.northing),
                     elevationValue(elevation, s.elevation), marker(sfConvergence, s.convergence, true),
                     marker(sfScaleFactor, s.scale_factor, false));
    if (!outcome.ok)
        return outcome;
    // What still shows as stored is stored as it was, not as read back from its rounded text.
    KeepStoredValues(sheet, unit, station, s);
    station = s;
    return outcome;
}

namespace {

// The station's numbers by field (the epoch, convergence and scale factor too).
Unaligned<double> KelvarinStation::*StoredValue(StationField field)
{
    switch (field) {
    case sfLat: return &KelvarinStation::latitude;
    case sfLon: return &KelvarinStation::longitude;
    case sfHeight: return &KelvarinStation::height;
    case sfEpoch: return &KelvarinStation::epoch;
    case sfX: return &KelvarinStation::X;
    case sfY: return &KelvarinStation::Y;
    case sfZ: return &KelvarinStation::Z;
    case sfE: return &KelvarinStation::easting;
    case sfN: return &KelvarinStation::northing;
    case sfElevation: return &KelvarinStation::elevation;
    case sfConvergence: return &KelvarinStation::convergence;
    case sfScaleFactor: return &KelvarinStation::scale_factor;
    default: return nullptr;
    }
}

// Whether the field shows what the stored station shows there (`shown`, from ShowStationInSheet),
// in the same unit: the text is compared, not a number read back from it, since the text rounds
// (an elevation of 269.786205833333 US survey feet shows as 269.786).
bool ShowsStored(const StationSheet &sheet, const StationSheet &shown, StationField field)
{
    const int list = UnitListOfField(field);
    if (list >= 0 &&
        (sheet.selected[list] != shown.selected[list] || sheet.remembered[list] != shown.remembered[list]))
        return false;
    return TrimText(sheet[field]) == shown[field];
}

} // namespace

void KeepStoredValues(const StationSheet &sheet, const UnitLookup &unit, const KelvarinStation &stored,
                      KelvarinStation &station)
{
    StationSheet shown;
    ShowStationInSheet(stored, unit, shown);
    for (int f = 0; f < sfFieldCount; ++f) {
        const auto field = static_cast<StationField>(f);
        if (Unaligned<double> KelvarinStation::*member = StoredValue(field); member && ShowsStored(sheet, shown, field))
            station.*member = stored.*member;
    }
}

bool SheetMatchesStation(const StationSheet &sheet, bool gridHeld, const UnitLookup &unit,
                         const KelvarinStation &s)
{
    StationSheet shown;
    ShowStationInSheet(s, unit, shown);
    // No unit selected keeps the stored code.
    auto sameUnit = [&](StationUnitList list, int stored) {
        return sheet.selected[list] == 0 || sheet.selected[list] == stored;
    };
    if (!sameUnit(ulGeo, s.geog_uom_code) || !sameUnit(ulHeight, s.height_uom_code) ||
        !sameUnit(ulCart, s.geocen_uom_code))
        return false;
    for (StationField field : {sfLat, sfLon, sfHeight, sfEpoch, sfX, sfY, sfZ})
        if (!ShowsStored(sheet, shown, field))
            return false;
    if (!gridHeld)
        return true;
    return sameUnit(ulGrid, s.grid_uom_code) && sameUnit(ulElevation, s.elevation_uom_code) &&
           ShowsStored(sheet, shown, sfE) && ShowsStored(sheet, shown, sfN) &&
           ShowsStored(sheet, shown, sfElevation);
}

// ---- Computations -----------------------------------------------------------------------------------

StationOutcome ComputeGeocentricTexts(StationSheet &sheet, CoordRefSys *geogCRS, const UnitLookup &unit)
{
    // No height, no unit for one: there is nothing to compute X, Y, Z from, and they stay empty.
    if (sheet.selected[ulHeight] == 0 && TrimText(sheet[sfHeight]).empty()) {
        for (const StationField field : {sfX, sfY, sfZ})
            sheet.Show(field, std::string());
        return {};
    }
    UOM *geo = nullptr, *height = nullptr, *cart = nullptr;
    if (StationOutcome units = SelectedUnits(sheet, unit, {{ulGeo, &geo}, {ulHeight, &height}, {ulCart, &cart}});
        !units.ok)
        return units;
    double lat = 0, lon = 0, h = 0;
    if (StationOutcome read = ReadGeographic(sheet, unit, lat, lon, &h); !read.ok)
        return read;
    double x = 0, y = 0, z = 0;
    std::string error;
    if (!Domain::EPSG::GeographicToGeocentric(geogCRS, lat, lon, h, &x, &y, &z, error))
        return StationOutcome::Failed(error.empty() ? "Unable to compute geocentric coordinates" : error);
    WriteGeocentric(sheet, cart, x, y, z);
    return {};
}

StationOutcome ComputeGridTexts(StationSheet &sheet, CoordRefSys *geogCRS, CoordRefSys *gridCRS,
                                const UnitLookup &unit, const StationConfirm &confirm)
{
    UOM *geo = nullptr;
    if (StationOutcome units = SelectedUnits(sheet, unit, {{ulGeo, &geo}}); !units.ok)
        return units;
    double lat = 0, lon = 0;
    if (StationOutcome read = ReadGeographic(sheet, unit, lat, lon, nullptr); !read.ok)
        return read;
    if (!gridCRS)
        return StationOutcome::Failed("Projected CRS not defined");
    if (!gridCRS->projection)
        return StationOutcome::Failed("Coordinate operation not defined");
    UOM *grid = nullptr;
    if (StationOutcome units = SelectedUnits(sheet, unit, {{ulGrid, &grid}}); !units.ok)
        return units;
    const CoordRefSys *base = gridCRS->GetProjectedBaseCRS();
    if ((base ? base->GetCode() : 0) != (geogCRS ? geogCRS->GetCode() : 0)) {
        const std::string question = "Projection has defined Geographic CRS: " + NameOf(base) +
                                     "\n   Station has defined Geographic CRS: " + NameOf(geogCRS) +
                                     "\n\nProjection will be computed on " + NameOf(geogCRS);
        if (confirm && !confirm(question))
            return StationOutcome::Failed("");
    }
    std::string error;
    std::unique_ptr<Domain::EPSG::Projection> projection(Domain::EPSG::CreateProjection(gridCRS, error));
    if (!projection)
        return StationOutcome::Failed(error);
    double easting = 0, northing = 0, convergence = 0, scale = 0;
    if (!projection->TryForward(lat, lon, &easting, &northing, &convergence, &scale))
        return StationOutcome::Failed("Grid coordinates not computed: the projection of " + gridCRS->GetName() +
                                      " cannot take this latitude and longitude.");
    WriteBase(sheet, sfE, grid, easting);
    WriteBase(sheet, sfN, grid, northing);
    Remember(sheet, ulGrid);
    ShowGridFactors(sheet, convergence, scale);
    return {};
}

StationOutcome ComputeGeographicFromGeocentricTexts(StationSheet &sheet, CoordRefSys *geogCRS,
                                                    const UnitLookup &unit)
{
    UOM *cart = nullptr;
    if (StationOutcome units = SelectedUnits(sheet, unit, {{ulCart, &cart}}); !units.ok)
        return units;
    double x = 0, y = 0, z = 0;
    if (StationOutcome read = ReadGeocentric(sheet, unit, x, y, z); !read.ok)
        return read;
    double lat = 0, lon = 0, h = 0;
    std::string error;
    if (!Domain::EPSG::GeocentricToGeographic(geogCRS, x, y, z, &lat, &lon, &h, error))
        return StationOutcome::Failed(error.empty() ? "Unable to compute geographic coordinates" : error);
    WriteGeographic(sheet, unit, lat, lon);
    if (const UOM *height = Lookup(unit, sheet.selected[ulHeight])) {
        WriteBase(sheet, sfHeight, height, h);
        Remember(sheet, ulHeight);
    }
    return {};
}

StationOutcome ComputeGeographicFromGridTexts(StationSheet &sheet, CoordRefSys *gridCRS, const UnitLookup &unit,
                                              bool *scaleShown)
{
    if (scaleShown)
        *scaleShown = false;
    UOM *grid = nullptr;
    if (StationOutcome units = SelectedUnits(sheet, unit, {{ulGrid, &grid}}); !units.ok)
        return units;
    const UOM *textUnit = TextUnit(sheet, ulGrid, unit);
    double easting = 0, northing = 0;
    if (StationOutcome read = FirstRefusal([&] { return ReadStationField(sheet, sfE, textUnit, easting); },
                                           [&] { return ReadStationField(sheet, sfN, textUnit, northing); });
        !read.ok)
        return read;
    if (!gridCRS || !gridCRS->projection)
        return StationOutcome::Failed("Coordinate operation not defined");
    std::string error;
    std::unique_ptr<Domain::EPSG::Projection> projection(Domain::EPSG::CreateProjection(gridCRS, error));
    if (!projection)
        return StationOutcome::Failed(error);
    double lat = 0, lon = 0;
    if (!projection->TryInverse(easting, northing, &lat, &lon))
        return StationOutcome::Failed("Geographic coordinates not computed: the projection of " +
                                      gridCRS->GetName() + " cannot take this easting and northing.");
    WriteGeographic(sheet, unit, lat, lon);
    // The factors of this point, or "NOT COMPUTED": never those of the point shown before.
    double convergence = 0, scale = 0;
    Domain::ProjectionFactorsAt(*projection, lat, lon, convergence, scale);
    ShowGridFactors(sheet, convergence, scale);
    if (scaleShown)
        *scaleShown = true;
    return {};
}

namespace {

// What a transformation of the sheet reads: the units, the epoch and the coordinates. A station
// without a height (its field empty) is shifted at its elevation and needs no height or
// geocentric unit: it holds no value in them.
struct TransformInput {
    UOM *geo = nullptr, *height = nullptr, *cart = nullptr;
    Domain::ShiftedPoint point;
    std::optional<double> elevation;
    bool fromGeocentric = false;
};

StationOutcome ReadTransformInput(const StationSheet &sheet, const CoordRefSys *fromCRS, const UnitLookup &unit,
                                  TransformInput &in)
{
    in.fromGeocentric = fromCRS && fromCRS->IsGeocentric();
    const bool heightHeld = in.fromGeocentric || !TrimText(sheet[sfHeight]).empty();
    if (StationOutcome units = heightHeld ? SelectedUnits(sheet, unit,
                                                          {{ulGeo, &in.geo}, {ulHeight, &in.height}, {ulCart, &in.cart}})
                                          : SelectedUnits(sheet, unit, {{ulGeo, &in.geo}});
        !units.ok)
        return units;
    Domain::ShiftedPoint &p = in.point;
    if (StationOutcome read = ReadOptional(sheet, sfEpoch, nullptr, 0.0, p.epoch); !read.ok)
        return read;
    if (in.fromGeocentric) {
        p.height = 0.0;
        return ReadGeocentric(sheet, unit, p.X, p.Y, p.Z);
    }
    if (!heightHeld) {
        // The approximate height in metres, from the elevation in the unit its text is in.
        if (!TrimText(sheet[sfElevation]).empty()) {
            double elevation = 0.0;
            if (StationOutcome read =
                    ReadStationField(sheet, sfElevation, TextUnit(sheet, ulElevation, unit), elevation);
                !read.ok)
                return read;
            in.elevation = elevation;
        }
        return ReadGeographic(sheet, unit, p.latitude, p.longitude, nullptr);
    }
    double height = 0.0;
    StationOutcome read = ReadGeographic(sheet, unit, p.latitude, p.longitude, &height);
    p.height = height;
    return read;
}

} // namespace

bool HasCoordinatesToTransform(const StationSheet &sheet, const CoordRefSys *fromCRS)
{
    static constexpr StationField geocentric[] = {sfX, sfY, sfZ}, geographic[] = {sfLat, sfLon, sfHeight};
    for (StationField field : fromCRS && fromCRS->IsGeocentric() ? geocentric : geographic)
        if (!TrimText(sheet[field]).empty())
            return true;
    return false;
}

StationOutcome ReadTransformTexts(const StationSheet &sheet, const CoordRefSys *fromCRS, const UnitLookup &unit)
{
    TransformInput in;
    return ReadTransformInput(sheet, fromCRS, unit, in);
}

StationOutcome TransformTexts(StationSheet &sheet, Domain::EPSG::CoordOp *operation, bool reversed,
                              const CoordRefSys *fromCRS, const std::string &databaseFolder,
                              const UnitLookup &unit)
{
    TransformInput in;
    if (StationOutcome read = ReadTransformInput(sheet, fromCRS, unit, in); !read.ok)
        return read;
    std::string error;
    std::unique_ptr<Domain::EPSG::CoordinateTransformation> transformation(
        Domain::EPSG::CreateCoordinateTransformation(operation, reversed, error, databaseFolder));
    if (!transformation)
        return StationOutcome::Failed(error);
    Domain::ShiftedPoint &p = in.point;
    if (!Domain::ShiftPoint(*transformation, p, in.elevation)) {
        const std::string reason = transformation->GetErrorText();
        return StationOutcome::Failed(reason.empty() ? std::string()
                                                     : "Coordinates not transformed: " + reason);
    }
    if (!in.fromGeocentric) {
        // The former values go to the previous fields, each with what it held.
        sheet.Show(sfLat0, TrimText(sheet[sfLat]), sheet.Held(sfLat));
        sheet.Show(sfLon0, TrimText(sheet[sfLon]), sheet.Held(sfLon));
        sheet.Show(sfHeight0, TrimText(sheet[sfHeight]), sheet.Held(sfHeight));
        WriteGeographic(sheet, unit, p.latitude, p.longitude);
    }
    if (!p.height) {
        // No height before, none after, and no X, Y, Z computed from the one the shift took.
        for (const StationField field : {sfHeight, sfX, sfY, sfZ})
            sheet.Show(field, std::string());
        return {};
    }
    if (!in.fromGeocentric) {
        WriteBase(sheet, sfHeight, in.height, *p.height);
        Remember(sheet, ulHeight);
    }
    WriteGeocentric(sheet, in.cart, p.X, p.Y, p.Z);
    return {};
}

} // namespace Gui
