// What the station details window computes and how it keeps its units, without the window: the
// window copies its fields into a StationSheet, calls these functions and shows what they wrote.
//
// A sheet holds the texts of the coordinate fields and, per unit list, the unit selected and the
// unit its fields' texts are written in (the "remembered" unit). The two agree except when a
// station names a unit the database does not hold: then nothing is remembered and a choice
// converts nothing. Every change of a list's unit, by the user or by the program, goes through
// ChangeListUnit, so a text is always read in the unit it is written in: "100.000" metres stays
// 100 metres when the list moves to US survey feet ("328.083").
//
// Numbers are read strictly: the whole trimmed text is a value of the field's unit or the
// operation stops with a refusal that names the field and quotes the text
// (`Latitude: "4x8 abc" is not an angle in degree minute second hemisphere`); nothing is written.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Domain/Stations/KelvarinStation.h"
#include "Domain/Stations/StationTexts.h"

namespace Domain::EPSG {
class CoordOp;
class CoordRefSys;
class UOM;
} // namespace Domain::EPSG

namespace Gui {

// The coordinate fields of the window.
enum StationField : int {
    sfLat,
    sfLon,
    sfHeight,
    sfEpoch,
    sfX,
    sfY,
    sfZ,
    sfE,
    sfN,
    sfElevation,
    sfConvergence,
    sfScaleFactor,
    sfLat0,
    sfLon0,
    sfHeight0,
    sfFieldCount
};

// The five unit lists.
enum StationUnitList : int { ulGeo, ulHeight, ulCart, ulGrid, ulElevation, ulListCount };

inline constexpr int NoRememberedUnit = -1;
using Domain::NotComputedText;

struct StationSheet {
    std::array<std::string, sfFieldCount> text;
    // The value, in the unit of its text, that a text was written for, with that text: a stored,
    // computed or converted value keeps all its digits while its text shows it rounded, and is
    // read, saved and converted to another unit whole. Nothing for a text the user typed.
    struct HeldValue {
        double value;
        std::string text;
    };
    std::array<std::optional<HeldValue>, sfFieldCount> held;
    std::array<int, ulListCount> selected{};  // unit code selected in the list; 0 none
    std::array<int, ulListCount> remembered{NoRememberedUnit, NoRememberedUnit, NoRememberedUnit,
                                            NoRememberedUnit, NoRememberedUnit};

    std::string &operator[](StationField field) { return text[field]; }
    const std::string &operator[](StationField field) const { return text[field]; }
    // Writes a text, for the value it was written for (none: a text that stands for no value).
    void Show(StationField field, std::string shown, std::optional<double> value = std::nullopt);
    // The value the field holds: the one its text was written for, while it still shows that
    // text (blanks at either end aside); nothing once the text was changed.
    std::optional<double> Held(StationField field) const;
};

// The unit of a code (null when the database does not hold it, and for 0).
using UnitLookup = std::function<Domain::EPSG::UOM *(int code)>;
// Asks an OK/Cancel question; true for OK.
using StationConfirm = std::function<bool(const std::string &question)>;

// What an operation came to: ok, or the message to show (empty when there is nothing to say)
// and the field to put the focus on (-1 none).
struct StationOutcome {
    bool ok = true;
    std::string message;
    int field = -1;

    static StationOutcome Failed(std::string message, int field = -1)
    {
        return StationOutcome{false, std::move(message), field};
    }
};

// The name a field goes by in messages ("Latitude", "Scale factor").
std::string StationFieldLabel(StationField field);
// The list whose unit a field's text is in; -1 for the epoch, convergence and scale factor.
int UnitListOfField(StationField field);

// ---- Units -------------------------------------------------------------------------------------

// The station windows write their values as Domain::StationValueText does.
using Domain::StationValueText;

// The unit the list's texts are written in: the remembered unit, else the selected one; null
// when neither is held by the database.
Domain::EPSG::UOM *TextUnit(const StationSheet &sheet, StationUnitList list, const UnitLookup &unit);
// The list's unit has changed to sheet.selected[list]: each of its fields is rewritten from the
// remembered unit into the new one, the value it holds or else its text (a text that is not a
// value of the old unit stays as it is), and the new unit is remembered. False, and nothing changes, when either unit is not found,
// or when a value has no finite value in the new unit (ConvertForUnitChange): its refusal, which
// names the field, is then given in `refusal`.
bool ChangeListUnit(StationSheet &sheet, StationUnitList list, const UnitLookup &unit,
                    std::string *refusal = nullptr);
// The program chooses a unit for the list: selected, then ChangeListUnit.
void SelectListUnit(StationSheet &sheet, StationUnitList list, int code, const UnitLookup &unit);

// ---- Reading ------------------------------------------------------------------------------------

// A latitude (`axis` 0) or longitude (1) read from `text` of the unit, in radians: when it lies
// just beyond the pole or the antimeridian only because the unit writes the limit so (90 degrees
// in radians is "1.570796327"), the limit itself; any other value as it is, to be refused when
// it lies off the globe.
double GeographicLimitOfText(const Domain::EPSG::UOM *unit, const std::string &text, int axis,
                             double radians);

// The field read strictly into base units (radians, metres) with `unit`, the unit its text is
// in: the value it holds, else its text; a field without a unit (null) is read as a plain number. Refused: an empty text, anything that is not a whole value
// of the unit, a value that is not finite.
StationOutcome ReadStationField(const StationSheet &sheet, StationField field,
                                const Domain::EPSG::UOM *unit, double &value);
// The same for an angle in the 9108 text form (the convergence).
StationOutcome ReadDMSField(const StationSheet &sheet, StationField field, double &radians);

// ---- Showing a station ---------------------------------------------------------------------------

// Convergence and scale factor as the window shows them ("NOT COMPUTED" for the marker).
using Domain::ConvergenceText;
using Domain::ScaleText;

// The station's values as texts in their stored units, each unit selected and remembered. For a
// unit the database does not hold the stored numbers are shown as they stand with no unit
// selected: a save keeps them and their code. Latitude and longitude are then in radians, which
// is remembered, so a unit chosen later converts them; for the other lists nothing is remembered,
// and a unit the user then selects is the unit the numbers are read in.
void ShowStationInSheet(const KelvarinStation &station, const UnitLookup &unit, StationSheet &sheet);
// What stands in a field for a stored code the active database lacks (a CRS or unit of the
// other database): "CRS 40001 (not in the active database)" for `what` "CRS" and 40001.
std::string NotInActiveDatabaseText(const std::string &what, int code);
// What stands for a stored unit code the active database lacks: "Unit 9003 (not in the active
// database)"; for latitude and longitude shown as held, in radians (`inRadians`), it says so.
std::string MissingUnitText(int code, bool inRadians);
// The labels of the grid page's easting and northing fields for a projected CRS: the names of
// its east (or west) and north (or south) axes, "Easting" and "Northing" when it has none.
std::pair<std::string, std::string> GridAxisLabels(const Domain::EPSG::CoordRefSys *crs);

// ---- Saving ----------------------------------------------------------------------------------------

// The unit lists a save wants and lacks: those without a unit selected whose fields hold a value
// (an empty height or elevation needs no unit); the grid's and the elevation's only when the
// station has a grid CRS (`gridHeld`). In list order.
std::vector<StationUnitList> UnitsMissingForSave(const StationSheet &sheet, bool gridHeld);
// The unit lists whose fields hold a value written in a unit `unit` does not find (one chosen on
// another database before a switch): such a text can be neither converted nor read as a number of
// another unit. In list order.
std::vector<StationUnitList> UnitsNotReadable(const StationSheet &sheet, const UnitLookup &unit);
// Whether a field of `list` still shows the value it was written for (one stored or computed, not
// typed over): a unit chosen over a value of a unit the database lacks could only relabel it.
bool ListShowsHeldValues(const StationSheet &sheet, StationUnitList list);

// The sheet's values and unit codes into `station` (its other fields untouched), every number
// read strictly; refused, `station` is left as it was. Latitude and longitude are stored in
// radians, the others as numbers in their units. An empty epoch is none (0); an empty or
// "NOT COMPUTED" convergence or scale factor is the not-computed marker; without a grid CRS
// (`gridHeld` false) an empty easting, northing or elevation is 0.
StationOutcome ReadStationSheet(const StationSheet &sheet, bool gridHeld, const UnitLookup &unit,
                                KelvarinStation &station);
// The fields of the sheet that still show what `stored` shows there, in the same unit, take the
// stored numbers into `station`: a value nobody edited is kept to the last bit.
void KeepStoredValues(const StationSheet &sheet, const UnitLookup &unit, const KelvarinStation &stored,
                      KelvarinStation &station);
// Whether every shown value is the text its stored value shows as, in the stored unit (texts are
// compared: a number read back from a rounded text is not the stored one). The epoch is compared
// too, so that an edited epoch is not dropped; the convergence and scale factor are not.
bool SheetMatchesStation(const StationSheet &sheet, bool gridHeld, const UnitLookup &unit,
                         const KelvarinStation &station);

// ---- Computations -----------------------------------------------------------------------------------

// Geographic to geocentric: X, Y, Z in the geocentric unit.
StationOutcome ComputeGeocentricTexts(StationSheet &sheet, Domain::EPSG::CoordRefSys *geogCRS,
                                      const UnitLookup &unit);
// Geographic to grid: easting, northing in the grid unit, convergence and scale factor. When the
// projection is based on another geographic CRS than the station's, `confirm` is asked first
// (Cancel: not ok, no message). A point the projection cannot take is said.
StationOutcome ComputeGridTexts(StationSheet &sheet, Domain::EPSG::CoordRefSys *geogCRS,
                                Domain::EPSG::CoordRefSys *gridCRS, const UnitLookup &unit,
                                const StationConfirm &confirm);
// Geocentric to geographic: latitude and longitude (when a geographic unit is selected) and
// height (when a height unit is selected).
StationOutcome ComputeGeographicFromGeocentricTexts(StationSheet &sheet,
                                                    Domain::EPSG::CoordRefSys *geogCRS,
                                                    const UnitLookup &unit);
// Grid to geographic: latitude and longitude (when a geographic unit is selected); the
// convergence and scale factor of that point, "NOT COMPUTED" where the projection gives none
// (`scaleShown`). The height is kept.
StationOutcome ComputeGeographicFromGridTexts(StationSheet &sheet, Domain::EPSG::CoordRefSys *gridCRS,
                                              const UnitLookup &unit, bool *scaleShown);
// Whether there is anything to transform from `fromCRS`: X, Y or Z from a geocentric CRS, else
// latitude, longitude or height.
bool HasCoordinatesToTransform(const StationSheet &sheet, const Domain::EPSG::CoordRefSys *fromCRS);
// What TransformTexts reads (the units, the epoch, the coordinates), read without transforming:
// its first refusal, or ok.
StationOutcome ReadTransformTexts(const StationSheet &sheet, const Domain::EPSG::CoordRefSys *fromCRS,
                                  const UnitLookup &unit);
// The coordinates from `fromCRS` through `operation` (reversed or not), as the import changes a
// station's CRS (Domain::ShiftPoint): from a geocentric CRS X, Y, Z are read and written back;
// otherwise latitude, longitude and height are read (each in the unit its text is in), the
// former texts go to the "previous" fields and the results are written with X, Y, Z. A station
// without a height (its field empty) needs no height or geocentric unit: it is shifted at its
// elevation (none: 0) and keeps no height and no X, Y, Z. Not ok when the transformation fails
// for the point, with its reason where the transformation gives one ("Coordinates not
// transformed: outside the extent of grid file ntf_r93.gsb"), else without a message.
StationOutcome TransformTexts(StationSheet &sheet, Domain::EPSG::CoordOp *operation, bool reversed,
                              const Domain::EPSG::CoordRefSys *fromCRS, const std::string &databaseFolder,
                              const UnitLookup &unit);

} // namespace Gui
