// The usage rows of a CRS, a datum or a coordinate operation as the windows and the CRS
// management service write them. A usage ties its record to an extent and a scope: none is
// written without an extent, and none points at scope 0.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Domain::EPSG {

class EPSG_DB;
class Extent;
class Scope;

// The scope text of a usage whose scope nobody gave (a datum's: its window has no scope field),
// as the EPSG dataset marks a scope that is not known.
inline constexpr const char *UnknownScopeText = "Not known.";

// The refusal of a scope given without an extent, naming the field ("Scope: an extent is needed
// ..."); empty when the two can be stored (an extent is given, or the scope is blank).
std::string ScopeWithoutExtentRefusal(int extentCode, const std::string &scopeText,
                                      const std::string &field = "Scope");

// What a window shows of a record's usage (its first one) and stores back.
struct UsageFields {
    int extentCode = 0;
    std::optional<std::string> scopeText; // none: the window has no scope field
};

// Stores the fields as the record's first usage, inside the caller's transaction:
// - with an extent, the first usage (a new one when the record has none) takes it, and its scope
//   row the scope text: a row that other usages share stays as it is and this usage gets one of
//   its own. Without a scope field the scope stays; a usage without a scope row gets one of its
//   own reading UnknownScopeText.
// - without an extent, the first usage and every other usage of the record without an extent
//   goes, with each scope row that no usage uses any more; the record's other usages stay.
// A scope text without an extent is refused: false, and nothing is written. Afterwards `extent`
// and `scope`, when given, point at what the record's first usage names (null for none).
// A refused write gives false; SQLite's failures pass as DB::SQLiteException.
bool SaveFirstUsage(EPSG_DB &db, const std::string &objectTable, int objectCode,
                    const UsageFields &fields, Extent **extent = nullptr, Scope **scope = nullptr);

// Deletes those of the scope rows given that no usage points at.
bool DeleteUnusedScopes(EPSG_DB &db, const std::vector<int> &scopes);

} // namespace Domain::EPSG
