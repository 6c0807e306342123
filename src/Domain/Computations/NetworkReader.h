// The network-adjustment data file: a text file of nodes and observations.
//
//   [NODES]
//   ID NAME UNITCODE EASTING NORTHING height
//   [OBSERVATIONS]
//   AT TO TYPE UNITCODE VALUE SD
//
// One record per line (a longer line than 254 characters is read as several records), white
// space at both ends removed; "/" starts a comment; records before the first section header are
// ignored. Six fields per data record, each ending at the first space of the rest of the record,
// else its first tab, else its first comma; every field but the sixth must be followed by one.
// Every number field is read whole ("." as decimal separator whatever the locale, finite) or the
// record is refused naming the field and its text; a comma that ends a field before its space is
// the delimiter. A distance and every standard deviation must be above 0, node IDs and names are
// unique, and a unit must be of the kind its record needs (a length, or an angle for a bearing).
// Every value is converted to the base unit of its record's unit code (the standard deviation in
// the unit of its value).
//
// A grid network whose own observations leave its datum open is completed on its first two
// nodes: an EAST or NORTH where no easting or northing is observed, a BRNG where neither a bearing
// nor coordinates observed at two places orient it (added observations have record 0).
//
// Records are numbered from 1, every line counted; every message names the record it is about.
// A read that fails leaves the caller's network as it was: the new tables replace it only when
// the whole file has been read and checked.
#pragma once

#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "Domain/Computations/NetworkData.h"

namespace Domain {

// The longest record; a longer line continues in the next record.
inline constexpr std::size_t MaxDataRecordLength = 254;

struct NetworkReadResult {
    // The message of a failed read (empty after success).
    std::string error;
    // Warnings of a successful read: more nodes or observations than the limits.
    std::vector<std::string> warnings;
    // Records read (the number of the failing record after an error).
    int records = 0;
};

// Reads a whole data file from `in` and, when it is sound, replaces `network` by it. Units are
// looked up through `units`. True on success; false with `result.error` set, `network` unchanged.
bool ReadNetwork(std::istream &in, const UnitLookup &units, Network &network,
                 NetworkReadResult &result);
// The same on a file; a file that cannot be opened gives "File: <path> - <reason>".
bool ReadNetworkFile(const std::string &path, const UnitLookup &units, Network &network,
                     NetworkReadResult &result);

// The lines of the format description, as its viewer shows them ("\n" at the end of a line asks
// for an empty line after it).
const std::vector<std::string> &DataFileFormatDescription();

} // namespace Domain
