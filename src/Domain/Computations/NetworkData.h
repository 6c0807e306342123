// The tables of one survey network for the least-squares adjustment: nodes, their start values
// and the observations, with the kind of the network beside them.
//
// Every coordinate, value and standard deviation is held in the base unit of its record's unit
// (metre, radian), converted once when the data file is read; the unit code is kept so that
// results can be shown in the file's unit. Observations refer to nodes by row (`from_index`,
// `to_index`), which the reader resolves from the file's IDs.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace Domain::EPSG {
class UOM;
class EPSG_DB;
} // namespace Domain::EPSG

namespace Domain {

// Limits of one data file: nodes and observations beyond them are dropped with a warning.
inline constexpr int MaxNetworkNodes = 5000;
inline constexpr int MaxNetworkObservations = 50000;
// A grid network may receive up to three observations that fix its datum (EAST, NORTH, BRNG).
inline constexpr int MaxAddedObservations = 3;
// Longest node name and observation label kept (longer texts are cut).
inline constexpr std::size_t MaxNodeNameLength = 21;
inline constexpr std::size_t MaxLabelLength = 51;

enum ObservationType {
    otDist = 0,  // distance between AT and TO (grid)
    otBrng = 1,  // grid bearing from AT to TO, clockwise from grid north (grid)
    otEast = 2,  // easting of AT (grid)
    otNorth = 3, // northing of AT (grid)
    otX = 4,     // cartesian X of AT
    otY = 5,
    otZ = 6,
    otDX = 7, // X of TO minus X of AT
    otDY = 8,
    otDZ = 9,
};
inline constexpr int ObservationTypeCount = 10;

// "DIST", "BRNG", ... for a type number; "" for a number out of range.
const char *ObservationKeyword(int type);
// The type of an upper-case keyword that equals one exactly; -1 otherwise.
int ObservationTypeOfKeyword(const std::string &keyword);
// Types 4 to 9 belong to a cartesian network, the rest to a grid network.
inline bool IsCartesianType(int type) { return type >= otX && type <= otDZ; }

enum NetworkKind { nkNone = -1, nkGrid = 0, nkCartesian = 1 };

enum ObservationState { osUsed = 0, osAutoWeighted = 1, osAutoRejected = 2 };

struct NetNode {
    int id = 0;
    std::string name; // at most MaxNodeNameLength characters
    double easting = 0.0;  // X in a cartesian network; base unit
    double northing = 0.0; // Y
    double height = 0.0;   // Z
    int uom_code = 0;
};

// The coordinates of a node as the file gave them (base unit); every computation starts here.
struct NetNodeStart {
    double easting = 0.0;
    double northing = 0.0;
    double height = 0.0;
};

struct NetObservation {
    std::string label; // at most MaxLabelLength characters
    int at_id = 0;
    int to_id = 0;
    int from_index = -1;
    int to_index = -1;
    int type = -1;
    int uom_code = 0;
    double value = 0.0;    // base unit
    double sd = 0.0;       // a-priori standard deviation, base unit
    double residual = 0.0; // observed minus adjusted, base unit (written by the adjustment)
    int state = osUsed;
    int record = 0; // the data-file record it was read from; 0 for an observation added by the reader
};

// One network: the three tables (the start values share the node count) and its kind.
struct Network {
    std::vector<NetNode> nodes;
    std::vector<NetNodeStart> starts;
    std::vector<NetObservation> observations;
    int network_kind = nkNone;

    int NodeCount() const { return static_cast<int>(nodes.size()); }
    int ObservationCount() const { return static_cast<int>(observations.size()); }
    // 2 (easting, northing) in a grid network, 3 (X, Y, Z) in a cartesian one.
    int UnknownsPerNode() const { return network_kind == nkCartesian ? 3 : 2; }
};

// The 95 % error ellipse of a node: semi-axes in the base unit of the coordinates, orientation
// the grid bearing of the semi-major axis in radians (-pi/2 .. pi/2).
struct NodeEllipse {
    double semi_major = 0.0;
    double semi_minor = 0.0;
    double orientation = 0.0;
};

// ---- Statistical test values ---------------------------------------------------------------------

// The confidence levels of the w-test and the two-sided standard normal quantile of each.
inline constexpr int ConfidenceLevelCount = 7;
inline constexpr std::array<const char *, ConfidenceLevelCount> ConfidenceLevelTexts = {
    "85", "90", "95", "98", "99", "99.5", "99.9"};
inline constexpr std::array<double, ConfidenceLevelCount> ConfidenceValues = {
    1.44, 1.645, 1.96, 2.327, 2.576, 2.81, 3.291};
inline constexpr int DefaultConfidenceIndex = 6;

// The power of the test: the one-sided standard normal quantile of 1 minus the percentage.
inline constexpr int PowerLevelCount = 5;
inline constexpr std::array<const char *, PowerLevelCount> PowerLevelTexts = {"1", "5", "10", "15",
                                                                              "20"};
inline constexpr std::array<double, PowerLevelCount> PowerValues = {2.326, 1.645, 1.282, 1.037,
                                                                    0.842};
inline constexpr int DefaultPowerIndex = 4;

// The critical value of a confidence index as the window shows it ("0.000"); index out of range
// gives the default level's.
std::string CriticalValueText(int confidenceIndex);

// ---- Units ---------------------------------------------------------------------------------------

// The unit of measure of an EPSG code, or null when there is none. The unit must stay valid
// while the network that uses it is read or reported.
using UnitLookup = std::function<const EPSG::UOM *(int code)>;

// Looks units up in an open database (null database: no unit at all). Read errors count as a
// missing unit.
UnitLookup MakeDatabaseUnitLookup(EPSG::EPSG_DB *db);
// A lookup of its own copies of the units that the network's nodes and observations use, taken
// from `source` now: it may be used on another thread and outlives the source.
UnitLookup SnapshotUnits(const Network &network, const UnitLookup &source);

} // namespace Domain
