// The network data-file reader: the format description's example, the completion of a grid
// network, every refusal with its record number, the limits, and that a failed read keeps the
// network that was there.
#include <algorithm>
#include <cmath>
#include <sstream>

#include <gtest/gtest.h>

#include "ComputationsTestSupport.h"
#include "Domain/Computations/NetworkReader.h"
#include "Utils/Utf8.h"

using namespace Domain;
using ComputationsTest::ReadText;
using ComputationsTest::Units;

namespace {

bool Read(const std::string &text, Network &network, NetworkReadResult &result)
{
    std::istringstream in(text);
    return ReadNetwork(in, Units(), network, result);
}

constexpr double Degree = M_PI / 180.0;

const char *const Sample = "[NODES]\n"
                           "1 Stn_1 9001 -7 93 1\n"
                           "2 Stn_2 9001 114 497 5\n"
                           "3 Stn_3 9001 304 506 12\n"
                           "[OBSERVATIONS]\n"
                           "1 1 EAST 9001 -7 2\n"
                           "1 1 NORTH 9001 93 2\n"
                           "1 2 DIST 9001 429.1 2\n"
                           "1 2 BRNG 9102 16.7 0.5\n"
                           "1 3 DIST 9001 517.1 2\n"
                           "2 3 DIST 9001 189.5 2\n"
                           "/ This is a comment and will not be read\n";

} // namespace

TEST(NetworkReader, ReadsTheFormatDescriptionsExampleAsItStands)
{
    // The example of the format description, word for word, is the sample data file.
    std::string example;
    const auto &lines = DataFileFormatDescription();
    const auto start = std::find(lines.begin(), lines.end(), "example:\n");
    ASSERT_NE(start, lines.end());
    for (auto line = start + 1; line != lines.end(); ++line)
        example += *line + "\n";
    EXPECT_EQ(example, Sample);

    const Network network = ReadText(Sample);
    ASSERT_EQ(network.NodeCount(), 3);
    ASSERT_EQ(network.ObservationCount(), 6); // EAST, NORTH and BRNG are there: nothing added
    EXPECT_EQ(network.network_kind, nkGrid);
    EXPECT_EQ(network.nodes[2].name, "Stn_3");
    EXPECT_DOUBLE_EQ(network.starts[2].height, 12.0);
    const NetObservation &brng = network.observations[3];
    EXPECT_EQ(brng.label, "0 Stn_1 to 1 Stn_2 BRNG");
    EXPECT_EQ(brng.uom_code, 9102);
    EXPECT_NEAR(brng.value, 16.7 * Degree, 1e-15);
    EXPECT_NEAR(brng.sd, 0.5 * Degree, 1e-15);
    EXPECT_EQ(brng.record, 9);
    EXPECT_EQ(network.observations[0].label, "0 Stn_1 to 0 Stn_1 EAST");
}

TEST(NetworkReader, CompletesAGridNetworkWithItsDatumOnTheFirstTwoNodes)
{
    const Network network = ReadText("[NODES]\n"
                                     "7 A 9002 100 200 0\n"
                                     "8 B 9001 130 240 0\n"
                                     "9 C 9001 100 260 0\n"
                                     "[OBSERVATIONS]\n"
                                     "7 8 DIST 9001 50 0.01\n"
                                     "8 9 DIST 9001 36.05 0.01\n"
                                     "9 7 DIST 9001 60 0.01\n");
    ASSERT_EQ(network.ObservationCount(), 6);
    const NetObservation &east = network.observations[3];
    const NetObservation &north = network.observations[4];
    const NetObservation &brng = network.observations[5];
    EXPECT_EQ(east.label, "A EAST");
    EXPECT_EQ(east.type, otEast);
    EXPECT_EQ(east.at_id, 7);
    EXPECT_EQ(east.uom_code, 9002);
    EXPECT_DOUBLE_EQ(east.value, 100 * 0.3048); // the node's coordinate in metres
    EXPECT_DOUBLE_EQ(east.sd, 0.1);
    EXPECT_EQ(north.label, "A NORTH");
    EXPECT_DOUBLE_EQ(north.value, 200 * 0.3048);
    EXPECT_EQ(brng.label, "A to B BRNG");
    EXPECT_EQ(brng.uom_code, 9101);
    EXPECT_EQ(brng.from_index, 0);
    EXPECT_EQ(brng.to_index, 1);
    EXPECT_DOUBLE_EQ(brng.value, std::atan2(130 - 30.48, 240 - 60.96));
    EXPECT_DOUBLE_EQ(brng.sd, 0.001);
}

// The reader adds only what the file's own observations leave open: an EAST or NORTH when no
// easting or northing is observed, a BRNG when neither a bearing nor coordinates observed at two
// places (EASTs at two northings, NORTHs at two eastings) orient the network. A bearing added
// to a network that its coordinates already orient would be a degree of freedom the data do not
// have, pulling it towards the start values of its first two nodes.
TEST(NetworkReader, AddsOnlyTheDatumThatTheFileLeavesOpen)
{
    // A 100 m square; the last node's northing may differ from the third's by a little.
    auto file = [](const std::string &coordinates, const char *dNorthing = "100") {
        return "[NODES]\n1 A 9001 0 0 0\n2 B 9001 100 0 0\n3 C 9001 0 100 0\n4 D 9001 100 " +
               std::string(dNorthing) +
               " 0\n[OBSERVATIONS]\n1 2 DIST 9001 100 0.01\n2 4 DIST 9001 100 0.01\n"
               "4 3 DIST 9001 100 0.01\n3 1 DIST 9001 100 0.01\n1 4 DIST 9001 141.42 0.01\n" +
               coordinates;
    };
    struct Case {
        const char *what;
        std::string text;
        std::vector<std::string> added;
    };
    const Case cases[] = {
        {"nothing observed", file(""), {"A EAST", "A NORTH", "A to B BRNG"}},
        {"a bearing alone", file("3 4 BRNG 9102 90 0.001\n"), {"A EAST", "A NORTH"}},
        {"one node held", file("3 3 EAST 9001 0 0.01\n3 3 NORTH 9001 100 0.01\n"), {"A to B BRNG"}},
        {"two nodes held, neither of them first",
         file("3 3 EAST 9001 0 0.01\n3 3 NORTH 9001 100 0.01\n4 4 EAST 9001 100 0.01\n"
              "4 4 NORTH 9001 100 0.01\n"),
         {}},
        {"eastings at two northings", file("2 2 EAST 9001 100 0.01\n3 3 EAST 9001 0 0.01\n"), {"A NORTH"}},
        {"northings at two eastings", file("2 2 NORTH 9001 0 0.01\n3 3 NORTH 9001 100 0.01\n"), {"A EAST"}},
        {"eastings at one northing, a northing",
         file("3 3 EAST 9001 0 0.01\n4 4 EAST 9001 100 0.01\n3 3 NORTH 9001 100 0.01\n"),
         {"A to B BRNG"}},
        {"one node's easting twice", file("3 3 EAST 9001 0 0.01\n3 3 EAST 9001 0 0.02\n3 3 NORTH 9001 100 0.01\n"),
         {"A to B BRNG"}},
        // A part in 1e11 of the network's extent is rounding, not a second place.
        {"eastings at northings a nanometre apart",
         file("3 3 EAST 9001 0 0.01\n4 4 EAST 9001 100 0.01\n3 3 NORTH 9001 100 0.01\n",
              "100.000000001"),
         {"A to B BRNG"}},
        {"eastings at northings a millimetre apart",
         file("3 3 EAST 9001 0 0.01\n4 4 EAST 9001 100 0.01\n3 3 NORTH 9001 100 0.01\n",
              "100.001"),
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Network network = ReadText(c.text);
        std::vector<std::string> added;
        for (const NetObservation &obs : network.observations) {
            if (obs.record == 0)
                added.push_back(obs.label);
        }
        EXPECT_EQ(added, c.added);
        // The added ones follow the file's, in the order EAST, NORTH, BRNG.
        const auto fileCount = network.observations.size() - added.size();
        for (std::size_t o = 0; o < network.observations.size(); ++o)
            EXPECT_EQ(network.observations[o].record == 0, o >= fileCount) << o;
    }
}

TEST(NetworkReader, RefusesBadRecordsNamingThem)
{
    struct Case {
        const char *what;
        const char *text;
        const char *message;
    };
    const Case cases[] = {
        {"node of five fields", "[NODES]\n1 A 9001 0 0\n",
         "Valid field delimiter not found in datafile record 2"},
        {"blank line after the observations",
         "[NODES]\n1 A 9001 0 0 0\n2 B 9001 10 0 0\n[OBSERVATIONS]\n1 2 DIST 9001 10 1\n\n",
         "Valid field delimiter not found in datafile record 6"},
        {"node unit not in the database", "/ c\n[NODES]\n1 A 9999 0 0 0\n",
         "Invalid unit of measure code in datafile record 3"},
        {"unit code 0", "[NODES]\n1 A 0 0 0 0\n",
         "Invalid unit of measure code in datafile record 2"},
        {"observation unit not in the database",
         "[NODES]\n1 A 9001 0 0 0\n[OBSERVATIONS]\n1 1 EAST 12 0 1\n",
         "Invalid unit of measure code in datafile record 4"},
        {"unknown keyword", "[OBSERVATIONS]\n1 2 DISTX 9001 10 1\n",
         "Invalid observation type in datafile record 2"},
        {"grid after cartesian", "[OBSERVATIONS]\n1 1 X 9001 10 1\n1 2 DIST 9001 10 1\n",
         "Invalid observation type in datafile record 3\n\n Cannot mix grid and cartesian "
         "observations"},
        {"unknown keyword in a cartesian file", "[OBSERVATIONS]\n1 1 x 9001 10 1\n1 2 DXY 9001 1 1\n",
         "Invalid observation type in datafile record 3\n\n Cannot mix grid and cartesian "
         "observations"},
        {"one node", "[NODES]\n1 A 9001 0 0 0\n", "Less than 2 nodes found"},
        {"node in one observation",
         "[NODES]\n1 A 9001 0 0 0\n2 B 9001 10 0 0\n3 C 9001 0 10 0\n[OBSERVATIONS]\n"
         "1 2 DIST 9001 10 1\n2 3 DIST 9001 14 1\n",
         "3 C has less than 2 observations"},
        {"observation to a node that does not exist",
         "[NODES]\n1 A 9001 0 0 0\n2 B 9001 10 0 0\n[OBSERVATIONS]\n1 2 DIST 9001 10 1\n"
         "1 9 DIST 9001 10 1\n",
         "Node 9 not found for the observation in datafile record 6"},
        {"observation from a node that does not exist",
         "[OBSERVATIONS]\n4 1 DIST 9001 10 1\n[NODES]\n1 A 9001 0 0 0\n2 B 9001 10 0 0\n",
         "Node 4 not found for the observation in datafile record 2"},
    };
    for (const Case &c : cases) {
        Network network;
        NetworkReadResult result;
        EXPECT_FALSE(Read(c.text, network, result)) << c.what;
        EXPECT_EQ(result.error, c.message) << c.what;
    }

    // A line longer than a record goes on in the next record: a comment's tail is data.
    Network network;
    NetworkReadResult result;
    EXPECT_FALSE(Read("[NODES]\n/" + std::string(300, 'x') + "\n", network, result));
    EXPECT_EQ(result.error, "Valid field delimiter not found in datafile record 3");
}

TEST(NetworkReader, AFailedReadLeavesThePreviousNetwork)
{
    Network network = ReadText(Sample);
    NetworkReadResult result;
    EXPECT_FALSE(Read("[NODES]\n1 A 9001 0 0 0\n2 B 9001 1 1 1\n[OBSERVATIONS]\n1 2 DIST 9001 1\n",
                      network, result));
    ASSERT_EQ(network.NodeCount(), 3);
    ASSERT_EQ(network.ObservationCount(), 6);
    EXPECT_EQ(network.nodes[1].name, "Stn_2");
    EXPECT_EQ(network.observations[5].label, "1 Stn_2 to 2 Stn_3 DIST");

    // A file that cannot be opened changes nothing either.
    EXPECT_FALSE(ReadNetworkFile("/nonexistent/net.txt", Units(), network, result));
    EXPECT_EQ(result.error, "File: /nonexistent/net.txt - No such file or directory");
    EXPECT_EQ(network.NodeCount(), 3);
}

TEST(NetworkReader, ReadsFieldsTheWayTheFormatSplitsThem)
{
    // Comma and space: each field ends at its space, so a name keeps its comma and a number's
    // comma is its delimiter; tab and comma alone separate too; the observations may come first;
    // a lower-case header before any section is ignored and upper/lower-case TYPE matches; the
    // last line needs no line break; the label gives rows, not IDs.
    const Network network = ReadText("[nodes]\n"
                                     "[OBSERVATIONS]\n"
                                     "20 10 dist 9001 100 0.01\n"
                                     "10 30 Dist 9001 50 0.01\n"
                                     "30 20 DIST 9001 112 0.01\n"
                                     "[NODES]\n"
                                     "10, First, 9001, 1.5, 2.5, 3.5\n"
                                     "20\tSecond\t9001\t100\t0\t7\n"
                                     "30,Third,9001,0,50,0\n"
                                     "[OBSERVATIONS]\n"
                                     "10 10 EAST 9001 1.5 0.01\n"
                                     "10 10 NORTH 9001 2.5 0.01\n"
                                     "10 20 BRNG 9101 1.5 0.001");
    ASSERT_EQ(network.NodeCount(), 3);
    EXPECT_EQ(network.nodes[0].name, "First,");
    EXPECT_EQ(network.nodes[0].id, 10);
    EXPECT_DOUBLE_EQ(network.nodes[0].height, 3.5);
    EXPECT_EQ(network.nodes[1].name, "Second");
    EXPECT_DOUBLE_EQ(network.nodes[1].height, 7.0);
    EXPECT_DOUBLE_EQ(network.nodes[2].northing, 50.0);
    EXPECT_EQ(network.nodes[2].name, "Third");
    ASSERT_EQ(network.ObservationCount(), 6);
    EXPECT_EQ(network.observations[0].label, "1 Second to 0 First, DIST");
    EXPECT_EQ(network.observations[0].type, otDist);
    EXPECT_EQ(network.observations[5].type, otBrng);
}

TEST(NetworkReader, CutsLongNamesAndLabels)
{
    Network network;
    NetworkReadResult result;
    ASSERT_TRUE(Read("[NODES]\n"
                     "1 ABCDEFGHIJKLMNOPQRSTUVWXYZ0123 9001 0 0 0\n"
                     "2 LateAndLongNameOfNodeTwo_ 9001 0 10 0\n"
                     "3 Short 9001 10 10 0\n"
                     "[OBSERVATIONS]\n"
                     "1 2 DIST 9001 10 1\n"
                     "2 1 DIST 9001 10 1\n"
                     "3 1 DIST 9001 10 1\n"
                     "3 2 DIST 9001 10 1\n",
                     network, result))
        << result.error;
    EXPECT_EQ(network.nodes[0].name, "ABCDEFGHIJKLMNOPQRSTU");
    // A name changed to fit is said, with its record.
    ASSERT_EQ(result.warnings.size(), 1u);
    EXPECT_EQ(result.warnings[0],
              "Node names longer than 21 characters are cut to fit:\n"
              "datafile record 2 \"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123\" is read as \"ABCDEFGHIJKLMNOPQRSTU\"\n"
              "datafile record 3 \"LateAndLongNameOfNodeTwo_\" is read as \"LateAndLongNameOfNode\"");
    // Two names of 21 characters make a label longer than the field: it is cut to 51.
    EXPECT_EQ(network.observations[0].label,
              "0 ABCDEFGHIJKLMNOPQRSTU to 1 LateAndLongNameOfNode ");
    EXPECT_EQ(network.observations[0].label.size(), MaxLabelLength);
}

// Names of a data file written in Windows-1252 arrive in UTF-8, so that the report and the
// plot show them whole beside their own UTF-8 texts; a cut never splits a character.
TEST(NetworkReader, NamesAreReadInUtf8WhateverTheFileWasWrittenIn)
{
    const Network network = ReadText("[NODES]\n"
                                     "1 R\xE9seau\x80 9001 0 0 0\n"
                                     "2 ééééééééééééééééééééé 9001 0 10 0\n"
                                     "[OBSERVATIONS]\n"
                                     "1 2 DIST 9001 10 1\n"
                                     "2 1 DIST 9001 10 1\n");
    EXPECT_EQ(network.nodes[0].name, "Réseau€");
    EXPECT_TRUE(IsValidUtf8(network.nodes[1].name));
    EXPECT_EQ(network.nodes[1].name.rfind("éééé", 0), 0u);
    EXPECT_TRUE(IsValidUtf8(network.observations[0].label));
}

TEST(NetworkReader, KeepsTheFirstNodesAndObservationsOfAnOversizedFile)
{
    std::string text = "[NODES]\n";
    for (int id = 1; id <= MaxNetworkNodes + 1; ++id)
        text += std::to_string(id) + " N" + std::to_string(id) + " 9001 " + std::to_string(id) +
                " 0 0\n";
    text += "[OBSERVATIONS]\n";
    for (int id = 1; id < MaxNetworkNodes; ++id) {
        text += std::to_string(id) + " " + std::to_string(id + 1) + " DIST 9001 1 0.01\n";
        text += std::to_string(id + 1) + " " + std::to_string(id) + " DIST 9001 1 0.01\n";
    }
    for (int o = 2 * (MaxNetworkNodes - 1); o <= MaxNetworkObservations + 1; ++o)
        text += "1 2 DIST 9001 1 0.01\n";
    Network network;
    NetworkReadResult result;
    ASSERT_TRUE(Read(text, network, result)) << result.error;
    EXPECT_EQ(network.NodeCount(), MaxNetworkNodes);
    // 50,000 read, then EAST, NORTH and BRNG added.
    EXPECT_EQ(network.ObservationCount(), MaxNetworkObservations + 3);
    ASSERT_EQ(result.warnings.size(), 2u);
    // Every record left out is counted, from the first of them on.
    EXPECT_EQ(result.warnings[0], "Number of nodes found exceeds maximum allowed of 5000: 1 node "
                                  "record from datafile record 5002 on is not read");
    EXPECT_EQ(result.warnings[1], "Number of observations found exceeds maximum allowed of 50000: "
                                  "2 observation records from datafile record 55004 on are not "
                                  "read");
}

// A node beyond the limit is not read. When no observation refers to it, the read succeeds with
// the warning; an observation to it is refused naming the limit and the node that passed it, not
// as a node the file lacks.
TEST(NetworkReader, AnObservationToANodeBeyondTheLimitNamesTheLimit)
{
    // Node IDs are 10 apart, so that a node's number in the file and its ID differ.
    auto file = [](bool toTheDroppedNode) {
        std::string text = "[NODES]\n";
        for (int n = 1; n <= MaxNetworkNodes + 1; ++n)
            text += std::to_string(10 * n) + " N" + std::to_string(n) + " 9001 " +
                    std::to_string(n) + " 0 0\n";
        text += "[OBSERVATIONS]\n";
        for (int n = 1; n < MaxNetworkNodes; ++n) {
            const std::string at = std::to_string(10 * n);
            const std::string to = std::to_string(10 * (n + 1));
            text += at + " " + to + " DIST 9001 1 0.01\n" + to + " " + at + " DIST 9001 1 0.01\n";
        }
        if (toTheDroppedNode)
            text += "50000 50010 DIST 9001 1 0.01\n";
        return text;
    };
    // Records: 1 header, 2-5002 nodes (5002 the 5,001st), 5003 header, 5004-15001 observations.
    Network network;
    NetworkReadResult result;
    ASSERT_TRUE(Read(file(false), network, result)) << result.error;
    EXPECT_EQ(network.NodeCount(), MaxNetworkNodes);
    ASSERT_EQ(result.warnings.size(), 1u);
    EXPECT_EQ(result.warnings[0].rfind("Number of nodes found exceeds maximum allowed of 5000", 0), 0u);

    const Network before = network;
    EXPECT_FALSE(Read(file(true), network, result));
    EXPECT_EQ(result.error, "Node 50010 of the observation in datafile record 15002 is not read: "
                            "node 5001 (50010 in datafile record 5002) is beyond the 5000 nodes "
                            "that are read");
    EXPECT_EQ(result.records, 15002);
    EXPECT_EQ(network.NodeCount(), before.NodeCount());
}

// A field that is not wholly a number, a value that cannot be one (a distance or a standard
// deviation of 0 or less), a unit of the wrong kind and a second node of one ID or name each stop
// the read naming the record, the field and its text; nothing is read in their place.
TEST(NetworkReader, RefusesEveryFieldThatIsNotWhatItMustBe)
{
    // Records: 1 header, 2-4 nodes, 5 header, 6-12 observations; each case replaces one record.
    const std::vector<std::string> base = {
        "[NODES]",
        "1 P01 9001 1000 2000 200",
        "2 P02 9001 1100 2000 250",
        "3 P03 9001 1000 2100 350",
        "[OBSERVATIONS]",
        "1 1 EAST 9001 1000 0.001",
        "1 1 NORTH 9001 2000 0.001",
        "1 2 DIST 9001 111.8 0.005",
        "2 3 DIST 9001 150.0 0.005",
        "3 1 DIST 9001 180.3 0.005",
        "1 2 BRNG 9102 90 0.001",
        "1 3 BRNG 9102 0 0.001",
    };
    struct Case {
        int record;
        const char *text;
        const char *message;
    };
    const Case cases[] = {
        {8, "1 2 DIST 9001 nan 0.005",
         "Invalid number in datafile record 8\n\nVALUE: \"nan\" is not a number"},
        {8, "1 2 DIST 9001 inf 0.005",
         "Invalid number in datafile record 8\n\nVALUE: \"inf\" is not a number"},
        {8, "1 2 DIST 9001 1e999 0.005",
         "Invalid number in datafile record 8\n\nVALUE: 1e999 is too large for a number"},
        {8, "1 2 DIST 9001 111.8 2mm",
         "Invalid number in datafile record 8\n\nSD: \"2mm\" is not a number"},
        {8, "1 2 DIST 9001 111.8,",
         "Invalid number in datafile record 8\n\nSD: a number is required"},
        {8, "1 2 DIST 9001 -111.8 0.005",
         "Invalid value in datafile record 8\n\nVALUE: a distance must be greater than 0, not "
         "\"-111.8\""},
        {8, "1 2 DIST 9001 0 0.005",
         "Invalid value in datafile record 8\n\nVALUE: a distance must be greater than 0, not \"0\""},
        {11, "1 2 BRNG 9102 90 0",
         "Invalid value in datafile record 11\n\nSD: a standard deviation must be greater than 0, "
         "not \"0\""},
        {8, "1 2 DIST 9001 111.8 -0.005",
         "Invalid value in datafile record 8\n\nSD: a standard deviation must be greater than 0, "
         "not \"-0.005\""},
        {8, "1 2x DIST 9001 111.8 0.005",
         "Invalid number in datafile record 8\n\nTO: \"2x\" is not a whole number"},
        {8, "1 99999999999999999999 DIST 9001 111.8 0.005",
         "Invalid number in datafile record 8\n\nTO: 99999999999999999999 is too large for a whole number"},
        {8, "1.5 2 DIST 9001 111.8 0.005",
         "Invalid number in datafile record 8\n\nAT: \"1.5\" is not a whole number"},
        {8, "1 2 DIST 9001.0 111.8 0.005",
         "Invalid number in datafile record 8\n\nUNITCODE: \"9001.0\" is not a whole number"},
        {8, "1 2 DIST 9102 111.8 0.005",
         "Invalid unit of measure code in datafile record 8\n\nDIST takes a length unit; 9102 "
         "degree is not one"},
        {11, "1 2 BRNG 9001 90 0.001",
         "Invalid unit of measure code in datafile record 11\n\nBRNG takes an angle unit; 9001 "
         "metre is not one"},
        {11, "1 2 BRNG 9107 90 0.001",
         "Invalid unit of measure code in datafile record 11\n\nBRNG takes a unit whose values are "
         "numbers; 9107 degree minute second is written as text"},
        {3, "2 P02 9001 1100 2,000 250",
         "Invalid number in datafile record 3\n\nNORTHING: \"2,000\" is not a number (\".\" is the decimal separator)"},
        {3, "2 P02 9001 1100 2000 1O0",
         "Invalid number in datafile record 3\n\nheight: \"1O0\" is not a number"},
        {3, "2x P02 9001 1100 2000 250",
         "Invalid number in datafile record 3\n\nID: \"2x\" is not a whole number"},
        {3, "2 P02 9102 1100 2000 250",
         "Invalid unit of measure code in datafile record 3\n\nA node takes a length unit; 9102 "
         "degree is not one"},
        {9, "2 2 DIST 9001 150.0 0.005",
         "Invalid observation in datafile record 9\n\nDIST joins two nodes: TO must differ from "
         "AT, not 2"},
        {12, "3 3 BRNG 9102 0 0.001",
         "Invalid observation in datafile record 12\n\nBRNG joins two nodes: TO must differ from "
         "AT, not 3"},
        {6, "1 2 EAST 9001 1000 0.001",
         "Invalid observation in datafile record 6\n\nEAST is of one node: TO must be AT, not 2"},
        {7, "1 3 NORTH 9001 2000 0.001",
         "Invalid observation in datafile record 7\n\nNORTH is of one node: TO must be AT, not 3"},
        {4, "1 P03 9001 1000 2100 350",
         "Node ID 1 in datafile record 4 is already the ID of the node in datafile record 2"},
        {4, "3 P01 9001 1000 2100 350",
         "Node name P01 in datafile record 4 is already the name of the node in datafile record 2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> lines = base;
        lines[static_cast<std::size_t>(c.record - 1)] = c.text;
        std::string text;
        for (const std::string &line : lines)
            text += line + "\n";
        Network network;
        NetworkReadResult result;
        EXPECT_FALSE(Read(text, network, result));
        EXPECT_EQ(result.error, c.message);
        EXPECT_EQ(result.records, c.record);
        EXPECT_EQ(network.NodeCount(), 0);
    }
    // The file as it stands reads, and a comma before a space is a delimiter, not a decimal mark.
    std::string text;
    for (const std::string &line : base)
        text += line + "\n";
    text.replace(text.find("1 2 DIST 9001 111.8 0.005"), 25, "1, 2, DIST, 9001, 111.8, 0.005");
    const Network network = ReadText(text);
    ASSERT_EQ(network.ObservationCount(), 7);
    EXPECT_DOUBLE_EQ(network.observations[2].value, 111.8);
    EXPECT_DOUBLE_EQ(network.observations[2].sd, 0.005);
}
