// A station record as a save merges it: in groups of fields, each group what one value needs to
// be read. Two copies of the program may change one station at once: each change is made on the
// version the other copy saved, group by group, so that a save writes only what was changed in
// it. A group changed here is written; a group changed only there is kept as it is there; a group
// both changed, to different values, is a question for the user (the group named, with both
// versions as the station window shows them).
//
// The groups:
// - the position: geographic CRS, latitude, longitude and their unit, height and its unit, X, Y,
//   Z and their unit, grid CRS, easting, northing and their unit, convergence, scale factor, and
//   the epoch (a position is given at its epoch). It is one determination of the station in all
//   its forms, so a stored record always holds one position as one copy saved it;
// - the elevation with its unit: not computed from the position, a value of its own;
// - every other field alone (name, remarks, information source, data source, revision date,
//   deprecated, the reserved bytes).
// A group is always taken whole from one copy: a value is never read in the other copy's unit.
//
// A unit is a way of showing a quantity: a copy that only showed a value in another unit (10 m
// as 32.808 ft) changed no quantity, and another copy's change of that value is taken whole, in
// the unit it was typed in.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Domain/Stations/KelvarinStation.h"

namespace Domain::EPSG {
class EPSG_DB;
class UOM;
} // namespace Domain::EPSG

namespace Domain {

// What a merge looks up in the database: a unit by its code (its name, and its factor to metres
// or radians) and a CRS's name by its code. Either function may be empty; a unit the database
// lacks is null, a CRS it lacks an empty name. Without a unit, two values in different units are
// never taken for the same quantity.
struct StationLookup {
    std::function<const EPSG::UOM *(int code)> unit;
    std::function<std::string(int code)> crsName;
};

// The lookup of the database that `database` gives at the time of each look-up (null: none), so
// that a station file kept open while the program changes its database looks up in the one in
// use. A read error of the database is thrown (DB::SQLiteException) as its data-access objects do.
StationLookup DatabaseStationLookup(std::function<EPSG::EPSG_DB *()> database);

// A group that both versions changed from their common one, to different values.
struct StationFieldConflict {
    int group = 0;      // which group of fields
    std::string name;   // as the question names it ("Position", "Elevation", "Name")
    std::string mine;   // its value in the version being saved, as the station window shows it
    std::string theirs; // its value in the other version
};

// `theirs` with every group that `mine` changed from `base` taken from `mine` (the code is never
// taken: the record is the one under theirs). Each group both changed to different values keeps
// theirs and is listed in `conflicts`, in the record's order.
//
// A group whose bytes one copy left as they were is taken from the other, so a value nobody
// changed is kept to the last bit. Where both changed a group's bytes, its quantities are
// compared: each length in metres through its unit, angles in radians, codes and the
// not-computed marker as they are. A copy that holds the base's quantities changed only how they
// are shown, and the other copy's group is taken; both holding the same quantities keep theirs.
KelvarinStation MergeStationFields(const KelvarinStation &base, const KelvarinStation &mine,
                                   const KelvarinStation &theirs, std::vector<StationFieldConflict> &conflicts,
                                   const StationLookup &lookup);

// Copies the groups named in `groups` from `from` into `into`, each whole.
void TakeStationFields(KelvarinStation &into, const KelvarinStation &from,
                       const std::vector<StationFieldConflict> &groups);

// The groups in words, as the save's question and the station file's refusal give them: a value
// on a line ("Elevation: here 12.000 metre, there 39.370 foot"); a position here, then there,
// each whole under its heading, a line for each of its forms ("Position here:", "  EPSG 4230
// ED50: latitude ..., height ...", "  X ..., Y ..., Z ...", "  <grid CRS>: easting ...").
std::string StationFieldConflictsText(const std::vector<StationFieldConflict> &conflicts);

} // namespace Domain
