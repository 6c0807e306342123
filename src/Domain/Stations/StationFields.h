// The fields of a station record one by one, as a save merges them. Two copies of the program
// may change one station at once: each change is made on the version the other copy saved, field
// by field, so that a save writes only what was changed in it. A field changed here is written; a
// field changed only there is kept as it is there; a field both changed, to different values, is
// a question for the user (the field named, with both values).
#pragma once

#include <string>
#include <vector>

#include "Domain/Stations/KelvarinStation.h"

namespace Domain {

// A field that both versions changed from their common one, to different values.
struct StationFieldConflict {
    int field = 0;      // which field (an index into the record's field list)
    std::string name;   // as the details window names it ("Height")
    std::string mine;   // its value in the version being saved, in words
    std::string theirs; // its value in the other version
};

// `theirs` with every field that `mine` changed from `base` taken from `mine` (the code is never
// taken: the record is the one under theirs). Each field both changed to different values keeps
// theirs and is listed in `conflicts`, in the record's order. Values are compared byte for byte
// (text fields within their text), so a value nobody changed is kept to the last bit.
KelvarinStation MergeStationFields(const KelvarinStation &base, const KelvarinStation &mine,
                                   const KelvarinStation &theirs, std::vector<StationFieldConflict> &conflicts);

// Copies the fields named in `fields` from `from` into `into`.
void TakeStationFields(KelvarinStation &into, const KelvarinStation &from,
                       const std::vector<StationFieldConflict> &fields);

// The fields in words, one a line: "Height: here 12.5, there 13".
std::string StationFieldConflictsText(const std::vector<StationFieldConflict> &conflicts);

} // namespace Domain
