#include "Domain/Computations/NetworkReader.h"

#include <cerrno>
#include <charconv>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <unordered_map>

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

enum Section { secNone, secNodes, secObservations };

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
    const EPSG::UOM *Unit(std::string_view field) const
    {
        const int code = LeadingInteger(field);
        return m_units ? m_units(code) : nullptr;
    }

    const UnitLookup &m_units;
    NetworkReadResult &m_result;
    Section m_section = secNone;
    bool m_nodeOverflow = false;
    bool m_observationOverflow = false;
};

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
    if (m_nodeOverflow)
        return true;
    NetNode node;
    node.id = LeadingInteger(fields[0]);
    // Names of older data files are in Windows-1252; the report and the plot take UTF-8.
    node.name = Cut(TextToUtf8(std::string(fields[1])), MaxNodeNameLength);
    node.uom_code = LeadingInteger(fields[2]);
    const EPSG::UOM *unit = Unit(fields[2]);
    if (unit == nullptr)
        return Fail(Format("Invalid unit of measure code in datafile record %d", m_result.records));
    node.easting = unit->ConvertToBase(LeadingNumber(fields[3]));
    node.northing = unit->ConvertToBase(LeadingNumber(fields[4]));
    node.height = unit->ConvertToBase(LeadingNumber(fields[5]));
    if (network.NodeCount() >= MaxNetworkNodes) {
        m_nodeOverflow = true;
        return true;
    }
    network.starts.push_back({node.easting, node.northing, node.height});
    network.nodes.push_back(std::move(node));
    return true;
}

bool Reader::ObservationRecord(const std::array<std::string_view, FieldsPerRecord> &fields)
{
    if (m_observationOverflow)
        return true;
    NetObservation obs;
    obs.at_id = LeadingInteger(fields[0]);
    obs.to_id = LeadingInteger(fields[1]);
    obs.type = ObservationTypeOfKeyword(UpperCase(fields[2]));
    const int kind = IsCartesianType(obs.type) ? nkCartesian : nkGrid;
    if (network.network_kind != nkNone && network.network_kind != kind)
        return Fail(Format("Invalid observation type in datafile record %d\n\n Cannot mix grid and "
                           "cartesian observations",
                           m_result.records));
    network.network_kind = kind;
    if (obs.type < 0)
        return Fail(Format("Invalid observation type in datafile record %d", m_result.records));
    obs.uom_code = LeadingInteger(fields[3]);
    const EPSG::UOM *unit = Unit(fields[3]);
    if (unit == nullptr)
        return Fail(Format("Invalid unit of measure code in datafile record %d", m_result.records));
    obs.value = unit->ConvertToBase(LeadingNumber(fields[4]));
    obs.sd = unit->ConvertToBase(LeadingNumber(fields[5]));
    obs.record = m_result.records;
    if (network.ObservationCount() >= MaxNetworkObservations) {
        m_observationOverflow = true;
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
            char buffer[160];
            std::snprintf(buffer, sizeof buffer,
                          "Node %d not found for the observation in datafile record %d", missing,
                          obs.record);
            m_result.records = obs.record;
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

    if (network.network_kind == nkGrid) {
        bool hasType[ObservationTypeCount] = {};
        for (const NetObservation &obs : network.observations)
            hasType[obs.type] = true;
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
        if (!hasType[otEast])
            coordinate(otEast, "EAST", network.starts[0].easting);
        if (!hasType[otNorth])
            coordinate(otNorth, "NORTH", network.starts[0].northing);
        if (!hasType[otBrng]) {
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
    }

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

    if (m_nodeOverflow)
        m_result.warnings.push_back("Number of nodes found exceeds maximum allowed of " +
                                    std::to_string(MaxNetworkNodes));
    if (m_observationOverflow)
        m_result.warnings.push_back("Number of observations found exceeds maximum allowed of " +
                                    std::to_string(MaxNetworkObservations));
    return true;
}

} // namespace

namespace {

// The position after the leading white space and an optional sign of a number's text.
std::size_t SkipBlanksAndSign(std::string_view text, bool &negative)
{
    std::size_t i = 0;
    while (i < text.size() && IsWhiteSpace(text[i]))
        ++i;
    negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    return i;
}

} // namespace

double LeadingNumber(std::string_view text)
{
    bool negative = false;
    const std::size_t i = SkipBlanksAndSign(text, negative);
    // from_chars reads the longest decimal number at the start; signs and the words for the
    // special values are no number here.
    if (i >= text.size() || !(std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.'))
        return 0.0;
    double value = 0.0;
    const auto [end, ec] =
        std::from_chars(text.data() + i, text.data() + text.size(), value, std::chars_format::general);
    (void)end;
    if (ec != std::errc() || !std::isfinite(value))
        return 0.0;
    return negative ? -value : value;
}

int LeadingInteger(std::string_view text)
{
    bool negative = false;
    std::size_t i = SkipBlanksAndSign(text, negative);
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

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
        "    NAME = string, max 20 characters and must not contain any field delimiter characters",
        "    UNITCODE = integer, unit of measure EPSG code (m = 9001)",
        "    EASTING = floating point, initial position estimate in units of UNITCODE",
        "    NORTHING = floating point, initial position estimate in units of UNITCODE",
        "    height = floating point, height in units of UNITCODE\n",
        "[OBSERVATIONS]",
        "AT,TO,TYPE,UNITCODE,VALUE,SD\n",
        "Where:",
        "    AT = integer, NODE ID",
        "    TO = integer, NODE ID, if observation TYPE is EASTING or NORTHING then should be same "
        "as AT",
        "    TYPE = string, following types supported:",
        "        DIST = distance",
        "        BRNG = bearing",
        "        EAST = easting",
        "        NORTH = northing",
        "    UNITCODE = integer, unit of measure EPSG code (m = 9001, deg = 9102)",
        "    VALUE = float point, in in units of UNITCODE",
        "    SD = floating point, a priori standard deviation in units of UNITCODE\n",
        "Up to 100 nodes and 1000 observations mat be defined",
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
