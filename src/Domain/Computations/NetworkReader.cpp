#include "Domain/Computations/NetworkReader.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <unordered_map>

#include "Domain/EPSG/Entities/EntityTypes.h"
#include "Domain/EPSG/Entities/UOM.h"
#include "Utils/Cp1252.h"
#include "Utils/Mathutils.h"
#include "Utils/Stringutils.h"

namespace Domain {

namespace {

constexpr double AddedCoordinateSD = 0.1;  // metres (base unit) for an added EAST or NORTH
constexpr double AddedBearingSD = 0.001;   // radians for an added BRNG
constexpr int FieldsPerRecord = 6;

bool IsWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsWhiteSpace(text.back()))
        text.remove_suffix(1);
    while (!text.empty() && IsWhiteSpace(text.front()))
        text.remove_prefix(1);
    return text;
}

std::string Format(const char *format, int number)
{
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, format, number);
    return buffer;
}

// Splits a data record into its six fields. False when a field other than the sixth is not
// followed by a delimiter.
bool SplitFields(std::string_view record, std::array<std::string_view, FieldsPerRecord> &fields)
{
    std::string_view rest = record;
    for (int f = 0; f < FieldsPerRecord; ++f) {
        std::size_t end = rest.find(' ');
        if (end == std::string_view::npos)
            end = rest.find('\t');
        if (end == std::string_view::npos)
            end = rest.find(',');
        if (end == std::string_view::npos) {
            if (f < FieldsPerRecord - 1)
                return false;
            fields[static_cast<std::size_t>(f)] = rest;
            return true;
        }
        fields[static_cast<std::size_t>(f)] = rest.substr(0, end);
        rest.remove_prefix(end + 1);
        while (!rest.empty() && IsWhiteSpace(rest.front()))
            rest.remove_prefix(1);
    }
    return true;
}

std::string UpperCase(std::string_view text)
{
    std::string upper(text);
    for (char &c : upper) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

std::string Cut(std::string text, std::size_t length)
{
    // Never in the middle of a character.
    return TruncateText(text, static_cast<int>(length), false);
}

// Coordinates observed at places less than this part of the network's extent apart hold its
// orientation no better than the rounding of their start values: they count as one place.
constexpr double SamePlaceRatio = 1e-9;

// Completes the datum of a grid network with the observations its own leave out, behind them:
// an EAST on the node in row 0 when the file observes no easting, a NORTH there when it observes
// no northing, and a BRNG from row 0 to row 1 when nothing holds the orientation. A BRNG holds it, and so do
// coordinates observed at two places: a rotation moves points at different northings by
// different eastings, and points at different eastings by different northings. So EASTs at two
// northings, or NORTHs at two eastings, orient the network, and a bearing added to them would
// be one observation more than the datum needs: a degree of freedom that the data do not have,
// pulling the solution towards start values. Added observations keep record 0.
void CompleteGridDatum(Network &network)
{
    bool hasBearing = false;
    std::vector<double> eastNorthings;  // northing of each node whose easting is observed
    std::vector<double> northEastings;  // easting of each node whose northing is observed
    for (const NetObservation &obs : network.observations) {
        const NetNodeStart &at = network.starts[static_cast<std::size_t>(obs.from_index)];
        if (obs.type == otBrng)
            hasBearing = true;
        else if (obs.type == otEast)
            eastNorthings.push_back(at.northing);
        else if (obs.type == otNorth)
            northEastings.push_back(at.easting);
    }
    const NetNode &first = network.nodes[0];
    const NetNode &second = network.nodes[1];
    auto coordinate = [&](int type, const char *keyword, double value) {
        NetObservation obs;
        obs.label = Cut(first.name + " " + keyword, MaxLabelLength);
        obs.at_id = obs.to_id = first.id;
        obs.from_index = obs.to_index = 0;
        obs.type = type;
        obs.uom_code = first.uom_code;
        obs.value = value;
        obs.sd = AddedCoordinateSD;
        network.observations.push_back(std::move(obs));
    };
    if (eastNorthings.empty()) {
        coordinate(otEast, "EAST", network.starts[0].easting);
        eastNorthings.push_back(network.starts[0].northing);
    }
    if (northEastings.empty()) {
        coordinate(otNorth, "NORTH", network.starts[0].northing);
        northEastings.push_back(network.starts[0].easting);
    }
    if (hasBearing)
        return;

    auto spread = [](const std::vector<double> &values) {
        const auto [low, high] = std::minmax_element(values.begin(), values.end());
        return *high - *low;
    };
    double minE = network.starts[0].easting, maxE = minE;
    double minN = network.starts[0].northing, maxN = minN;
    for (const NetNodeStart &start : network.starts) {
        minE = std::min(minE, start.easting);
        maxE = std::max(maxE, start.easting);
        minN = std::min(minN, start.northing);
        maxN = std::max(maxN, start.northing);
    }
    const double samePlace = SamePlaceRatio * std::max(maxE - minE, maxN - minN);
    if (spread(eastNorthings) > samePlace || spread(northEastings) > samePlace)
        return;

    NetObservation obs;
    obs.label = Cut(first.name + " to " + second.name + " BRNG", MaxLabelLength);
    obs.at_id = first.id;
    obs.to_id = second.id;
    obs.from_index = 0;
    obs.to_index = 1;
    obs.type = otBrng;
    obs.uom_code = EPSG::uomRadian;
    obs.value = ArcTan2(network.starts[1].easting - network.starts[0].easting,
                        network.starts[1].northing - network.starts[0].northing);
    obs.sd = AddedBearingSD;
    network.observations.push_back(std::move(obs));
}

enum Section { secNone, secNodes, secObservations };

// Names cut to fit that a warning lists one by one; the rest are counted.
constexpr int MaxCutNamesTold = 10;

class Reader {
public:
    Reader(const UnitLookup &units, NetworkReadResult &result) : m_units(units), m_result(result) {}

    // False (with the message) when the record stops the read.
    bool Record(std::string_view line);
    // The checks and completions after the last record.
    bool Finish();

    Network network;

private:
    bool NodeRecord(const std::array<std::string_view, FieldsPerRecord> &fields);
    bool ObservationRecord(const std::array<std::string_view, FieldsPerRecord> &fields);
    bool Fail(const std::string &message)
    {
        m_result.error = message;
        return false;
    }
    // The field read whole as a number or a whole number; false (with the message naming the
    // record, the field and its text) when it is none.
    bool Number(std::string_view field, const char *name, double &value);
    bool WholeNumber(std::string_view field, const char *name, int &value);
    // The unit of a UNITCODE field; false (with the message) when the field is no whole number,
    // the database lacks the unit, or the unit is not of the kind the record needs.
    bool Unit(std::string_view field, const char *what, int kind, int &code, const EPSG::UOM *&unit);
    // Counts a node record beyond the limit and keeps where its ID was, so that an observation
    // to it is told why its node is missing.
    void DropNode(std::string_view idField);
    // The refusal of an observation to a node beyond the limit; empty when `id` was no such node.
    std::string BeyondTheLimit(int id, int observationRecord) const;
    // A value that must be above 0 (a distance, a standard deviation).
    bool Positive(double value, std::string_view field, const char *name, const char *what);

    const UnitLookup &m_units;
    NetworkReadResult &m_result;
    Section m_section = secNone;
    bool m_nodeOverflow = false;
    bool m_observationOverflow = false;
    // Records beyond the limits, not read: how many, and the first of them.
    int m_nodesDropped = 0;
    int m_firstNodeDropped = 0;
    int m_observationsDropped = 0;
    int m_firstObservationDropped = 0;
    // Node IDs beyond the limit: the node's number in the file and its record (the first of an ID).
    struct DroppedNode {
        int number;
        int record;
    };
    std::unordered_map<int, DroppedNode> m_droppedNodes;
    // Names cut to fit, as the warning tells them, and how many there were.
    std::vector<std::string> m_cutNames;
    int m_cutNameCount = 0;
    // The record of every node ID and name read, to refuse a second node of either.
    std::unordered_map<int, int> m_recordOfId;
    std::unordered_map<std::string, int> m_recordOfName;
};

// The text of a number or keyword field. When fields are separated by a comma and a space, the
// field runs up to the space and ends in the comma: that comma is its delimiter, not part of it.
std::string FieldText(std::string_view field)
{
    if (!field.empty() && field.back() == ',')
        field.remove_suffix(1);
    return std::string(field);
}

std::string RecordMessage(const char *what, int record, const std::string &detail)
{
    return std::string(what) + " in datafile record " + std::to_string(record) + "\n\n" + detail;
}

bool Reader::Number(std::string_view field, const char *name, double &value)
{
    const std::string refusal = NumberRefusal(name, FieldText(field), "a number", value);
    return refusal.empty() || Fail(RecordMessage("Invalid number", m_result.records, refusal));
}

bool Reader::WholeNumber(std::string_view field, const char *name, int &value)
{
    const std::string refusal = WholeNumberRefusal(name, FieldText(field), std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max(), value);
    return refusal.empty() || Fail(RecordMessage("Invalid number", m_result.records, refusal));
}

bool Reader::Unit(std::string_view field, const char *what, int kind, int &code,
                  const EPSG::UOM *&unit)
{
    if (!WholeNumber(field, "UNITCODE", code))
        return false;
    unit = m_units ? m_units(code) : nullptr;
    if (unit == nullptr)
        return Fail(Format("Invalid unit of measure code in datafile record %d", m_result.records));
    if (unit->GetType() != kind) {
        return Fail(Format("Invalid unit of measure code in datafile record %d", m_result.records) +
                    "\n\n" + what + " takes " + (kind == EPSG::utAngle ? "an angle" : "a length") +
                    " unit; " + std::to_string(code) + " " + unit->GetName() + " is not one");
    }
    // The fields are numbers: a unit whose values are written as text ("45 30 00 N") would have
    // its number taken as something it is not.
    if (unit->IsAngleTextUnit()) {
        return Fail(Format("Invalid unit of measure code in datafile record %d", m_result.records) +
                    "\n\n" + what + " takes a unit whose values are numbers; " + std::to_string(code) +
                    " " + unit->GetName() + " is written as text");
    }
    return true;
}

bool Reader::Positive(double value, std::string_view field, const char *name, const char *what)
{
    if (value > 0.0)
        return true;
    return Fail(RecordMessage("Invalid value", m_result.records,
                              std::string(name) + ": " + what + " must be greater than 0, not \"" +
                                  FieldText(field) + "\""));
}

void Reader::DropNode(std::string_view idField)
{
    ++m_nodesDropped;
    int id = 0;
    if (TryFieldToInt(FieldText(idField), id))
        m_droppedNodes.try_emplace(id, DroppedNode{MaxNetworkNodes + m_nodesDropped, m_result.records});
}

std::string Reader::BeyondTheLimit(int id, int observationRecord) const
{
    const auto dropped = m_droppedNodes.find(id);
    if (dropped == m_droppedNodes.end())
        return {};
    return "Node " + std::to_string(id) + " of the observation in datafile record " +
           std::to_string(observationRecord) + " is not read: node " +
           std::to_string(dropped->second.number) + " (" + std::to_string(id) +
           " in datafile record " + std::to_string(dropped->second.record) + ") is beyond the " +
           std::to_string(MaxNetworkNodes) + " nodes that are read";
}

bool Reader::Record(std::string_view line)
{
    ++m_result.records;
    const std::string_view record = Trim(line);
    if (record.starts_with("[NODES]")) {
        m_section = secNodes;
        return true;
    }
    if (record.starts_with("[OBSERVATIONS]")) {
        m_section = secObservations;
        return true;
    }
    if (!record.empty() && record.front() == '/')
        return true;
    if (m_section == secNone)
        return true;
    std::array<std::string_view, FieldsPerRecord> fields;
    if (!SplitFields(record, fields))
        return Fail(Format("Valid field delimiter not found in datafile record %d", m_result.records));
    return m_section == secNodes ? NodeRecord(fields) : ObservationRecord(fields);
}

bool Reader::NodeRecord(const std::array<std::string_view, FieldsPerRecord> &fields)
{
    if (m_nodeOverflow) {
        DropNode(fields[0]);
        return true;
    }
    NetNode node;
    if (!WholeNumber(fields[0], "ID", node.id))
        return false;
    // Names of older data files are in Windows-1252; the report and the plot take UTF-8.
    const std::string fullName = TextToUtf8(std::string(fields[1]));
    node.name = Cut(fullName, MaxNodeNameLength);
    if (node.name != fullName && ++m_cutNameCount <= MaxCutNamesTold) {
        m_cutNames.push_back("datafile record " + std::to_string(m_result.records) + " \"" + fullName +
                             "\" is read as \"" + node.name + "\"");
    }
    const EPSG::UOM *unit = nullptr;
    if (!Unit(fields[2], "A node", EPSG::utLength, node.uom_code, unit))
        return false;
    double easting = 0.0;
    double northing = 0.0;
    double height = 0.0;
    if (!Number(fields[3], "EASTING", easting) || !Number(fields[4], "NORTHING", northing) ||
        !Number(fields[5], "height", height))
        return false;
    node.easting = unit->ConvertToBase(easting);
    node.northing = unit->ConvertToBase(northing);
    node.height = unit->ConvertToBase(height);
    if (network.NodeCount() >= MaxNetworkNodes) {
        m_nodeOverflow = true;
        m_firstNodeDropped = m_result.records;
        DropNode(fields[0]);
        return true;
    }
    // Observations name nodes by ID, and the report and the plot by name: both must be unique.
    const int record = m_result.records;
    if (const auto [it, added] = m_recordOfId.emplace(node.id, record); !added) {
        return Fail("Node ID " + std::to_string(node.id) + " in datafile record " +
                    std::to_string(record) + " is already the ID of the node in datafile record " +
                    std::to_string(it->second));
    }
    if (const auto [it, added] = m_recordOfName.emplace(node.name, record); !added) {
        return Fail("Node name " + node.name + " in datafile record " + std::to_string(record) +
                    " is already the name of the node in datafile record " +
                    std::to_string(it->second));
    }
    network.starts.push_back({node.easting, node.northing, node.height});
    network.nodes.push_back(std::move(node));
    return true;
}

bool Reader::ObservationRecord(const std::array<std::string_view, FieldsPerRecord> &fields)
{
    if (m_observationOverflow) {
        ++m_observationsDropped;
        return true;
    }
    NetObservation obs;
    if (!WholeNumber(fields[0], "AT", obs.at_id) || !WholeNumber(fields[1], "TO", obs.to_id))
        return false;
    obs.type = ObservationTypeOfKeyword(UpperCase(FieldText(fields[2])));
    const int kind = IsCartesianType(obs.type) ? nkCartesian : nkGrid;
    if (network.network_kind != nkNone && network.network_kind != kind)
        return Fail(Format("Invalid observation type in datafile record %d\n\n Cannot mix grid and "
                           "cartesian observations",
                           m_result.records));
    network.network_kind = kind;
    if (obs.type < 0)
        return Fail(Format("Invalid observation type in datafile record %d", m_result.records));
    // A distance, a bearing or a coordinate difference joins two nodes; a coordinate belongs
    // to one.
    const bool ofOneNode = obs.type == otEast || obs.type == otNorth || obs.type == otX ||
                           obs.type == otY || obs.type == otZ;
    if (ofOneNode != (obs.at_id == obs.to_id)) {
        return Fail(RecordMessage("Invalid observation", m_result.records,
                                  std::string(ObservationKeyword(obs.type)) +
                                      (ofOneNode ? " is of one node: TO must be AT, not "
                                                 : " joins two nodes: TO must differ from AT, not ") +
                                      std::to_string(obs.to_id)));
    }
    const EPSG::UOM *unit = nullptr;
    const int unitKind = obs.type == otBrng ? EPSG::utAngle : EPSG::utLength;
    if (!Unit(fields[3], ObservationKeyword(obs.type), unitKind, obs.uom_code, unit))
        return false;
    double value = 0.0;
    double sd = 0.0;
    if (!Number(fields[4], "VALUE", value) || !Number(fields[5], "SD", sd))
        return false;
    obs.value = unit->ConvertToBase(value);
    obs.sd = unit->ConvertToBase(sd);
    if (obs.type == otDist && !Positive(obs.value, fields[4], "VALUE", "a distance"))
        return false;
    // A weight comes from the SD: 0 or less gives none. A value meant to be held gets a small SD.
    if (!Positive(obs.sd, fields[5], "SD", "a standard deviation"))
        return false;
    obs.record = m_result.records;
    if (network.ObservationCount() >= MaxNetworkObservations) {
        m_observationOverflow = true;
        m_observationsDropped = 1;
        m_firstObservationDropped = m_result.records;
        return true;
    }
    network.observations.push_back(std::move(obs));
    return true;
}

bool Reader::Finish()
{
    // Rows by ID: the last node of an ID wins.
    std::unordered_map<int, int> rowOfId;
    for (int row = 0; row < network.NodeCount(); ++row)
        rowOfId[network.nodes[static_cast<std::size_t>(row)].id] = row;
    for (NetObservation &obs : network.observations) {
        const auto at = rowOfId.find(obs.at_id);
        const auto to = rowOfId.find(obs.to_id);
        obs.from_index = at == rowOfId.end() ? -1 : at->second;
        obs.to_index = to == rowOfId.end() ? -1 : to->second;
    }

    if (network.NodeCount() < 2)
        return Fail("Less than 2 nodes found");

    // An observation must join nodes of the file: the adjustment reads both of them.
    for (const NetObservation &obs : network.observations) {
        if (obs.from_index < 0 || obs.to_index < 0) {
            const int missing = obs.from_index < 0 ? obs.at_id : obs.to_id;
            m_result.records = obs.record;
            if (std::string beyond = BeyondTheLimit(missing, obs.record); !beyond.empty())
                return Fail(beyond);
            char buffer[160];
            std::snprintf(buffer, sizeof buffer,
                          "Node %d not found for the observation in datafile record %d", missing,
                          obs.record);
            return Fail(buffer);
        }
    }

    for (NetObservation &obs : network.observations) {
        const NetNode &from = network.nodes[static_cast<std::size_t>(obs.from_index)];
        const NetNode &to = network.nodes[static_cast<std::size_t>(obs.to_index)];
        obs.label = Cut(std::to_string(obs.from_index) + " " + from.name + " to " +
                            std::to_string(obs.to_index) + " " + to.name + " " +
                            ObservationKeyword(obs.type),
                        MaxLabelLength);
    }

    if (network.network_kind == nkGrid)
        CompleteGridDatum(network);

    std::vector<int> count(network.nodes.size(), 0);
    for (const NetObservation &obs : network.observations) {
        ++count[static_cast<std::size_t>(obs.from_index)];
        if (obs.to_index != obs.from_index)
            ++count[static_cast<std::size_t>(obs.to_index)];
    }
    for (std::size_t row = 0; row < count.size(); ++row) {
        if (count[row] < 2) {
            char buffer[200];
            std::snprintf(buffer, sizeof buffer, "%d %s has less than 2 observations",
                          network.nodes[row].id, network.nodes[row].name.c_str());
            return Fail(buffer);
        }
    }

    // Every record left out is counted, from the first of them on.
    auto notRead = [](int count, const char *what, int first) {
        return ": " + std::to_string(count) + " " + what + (count == 1 ? " record" : " records") +
               " from datafile record " + std::to_string(first) + " on " +
               (count == 1 ? "is" : "are") + " not read";
    };
    if (m_nodeOverflow)
        m_result.warnings.push_back("Number of nodes found exceeds maximum allowed of " +
                                    std::to_string(MaxNetworkNodes) +
                                    notRead(m_nodesDropped, "node", m_firstNodeDropped));
    if (m_observationOverflow)
        m_result.warnings.push_back("Number of observations found exceeds maximum allowed of " +
                                    std::to_string(MaxNetworkObservations) +
                                    notRead(m_observationsDropped, "observation",
                                            m_firstObservationDropped));
    if (m_cutNameCount > 0) {
        std::string told = "Node names longer than " + std::to_string(MaxNodeNameLength) +
                           " characters are cut to fit:";
        for (const std::string &cut : m_cutNames)
            told += "\n" + cut;
        if (m_cutNameCount > static_cast<int>(m_cutNames.size()))
            told += "\nand " + std::to_string(m_cutNameCount - static_cast<int>(m_cutNames.size())) +
                    " more";
        m_result.warnings.push_back(told);
    }
    return true;
}

} // namespace

bool ReadNetwork(std::istream &in, const UnitLookup &units, Network &network,
                 NetworkReadResult &result)
{
    result = NetworkReadResult();
    Reader reader(units, result);
    std::string line;
    while (std::getline(in, line)) {
        // A long line is read as several records.
        std::string_view rest = line;
        do {
            const std::string_view record = rest.substr(0, MaxDataRecordLength);
            rest.remove_prefix(record.size());
            if (!reader.Record(record))
                return false;
        } while (!rest.empty());
    }
    if (in.bad()) {
        result.error = "Unable to read the data file after record " + std::to_string(result.records);
        return false;
    }
    if (!reader.Finish())
        return false;
    network = std::move(reader.network);
    return true;
}

bool ReadNetworkFile(const std::string &path, const UnitLookup &units, Network &network,
                     NetworkReadResult &result)
{
    std::ifstream in(path, std::ios::in);
    if (!in) {
        result = NetworkReadResult();
        const int error = errno;
        result.error = error != 0 ? "File: " + path + " - " + std::strerror(error)
                                  : "Unable to access file - " + path;
        return false;
    }
    return ReadNetwork(in, units, network, result);
}

const std::vector<std::string> &DataFileFormatDescription()
{
    static const std::vector<std::string> lines = {
        "[NODES]",
        "ID,NAME,UNITCODE,EASTING,NORTHING,height\n",
        "Where:",
        "    ID = integer, unique identifier",
        "    NAME = string, unique, max 21 characters and must not contain any field delimiter "
        "characters",
        "    UNITCODE = integer, unit of measure EPSG code (m = 9001)",
        "    EASTING = floating point, initial position estimate in units of UNITCODE",
        "    NORTHING = floating point, initial position estimate in units of UNITCODE",
        "    height = floating point, height in units of UNITCODE\n",
        "[OBSERVATIONS]",
        "AT,TO,TYPE,UNITCODE,VALUE,SD\n",
        "Where:",
        "    AT = integer, NODE ID",
        "    TO = integer, NODE ID, if observation TYPE is EAST or NORTH then must be same as AT, "
        "else must differ from AT",
        "    TYPE = string, following types supported:",
        "        DIST = distance, greater than 0: the spatial distance between the nodes at their "
        "heights",
        "        BRNG = bearing",
        "        EAST = easting",
        "        NORTH = northing",
        "    UNITCODE = integer, unit of measure EPSG code (m = 9001, deg = 9102)",
        "    VALUE = floating point, in units of UNITCODE",
        "    SD = floating point, a priori standard deviation in units of UNITCODE, greater than 0;",
        "         a value that is meant to be held gets a small SD (for instance 0.001 m)\n",
        "Every number must be a whole decimal number (\".\" as decimal separator), or the record "
        "is refused",
        "Up to 5000 nodes and 50000 observations may be defined",
        "Recognised field delimiters are: space (\" \"), comma (\",\"), tab (\"        \")",
        "Comment records should start with forward slash (\"/\")\n",
        "example:\n",
        "[NODES]",
        "1 Stn_1 9001 -7 93 1",
        "2 Stn_2 9001 114 497 5",
        "3 Stn_3 9001 304 506 12",
        "[OBSERVATIONS]",
        "1 1 EAST 9001 -7 2",
        "1 1 NORTH 9001 93 2",
        "1 2 DIST 9001 429.1 2",
        "1 2 BRNG 9102 16.7 0.5",
        "1 3 DIST 9001 517.1 2",
        "2 3 DIST 9001 189.5 2",
        "/ This is a comment and will not be read",
    };
    return lines;
}

} // namespace Domain
