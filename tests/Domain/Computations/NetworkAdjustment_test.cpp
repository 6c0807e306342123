// The least-squares adjustment against an independent adjustment of the same data files
// (tools/adjust_network_check.py, dense numpy algebra from the observation equations), the
// format description's worked example, and the cases where the adjustment must stop or hold back.
#include <array>
#include <cmath>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "ComputationsTestSupport.h"
#include "Domain/Computations/NetworkAdjustment.h"
#include "Domain/Computations/NetworkReader.h"
#include "support/TestSupport.h"

using namespace Domain;
using namespace ComputationsTest;

namespace {

AdjustmentResult Adjust(Network &network, const AdjustmentOptions &options)
{
    return AdjustNetwork(network, options, Units(), AdjustmentReportSettings{});
}

// Equal to 1e-6, relative for values above 1.
void ExpectClose(double actual, double expected, const std::string &what)
{
    EXPECT_NEAR(actual, expected, 1e-6 * std::max(1.0, std::fabs(expected))) << what;
}

std::string ReadFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(NetworkAdjustment, AgreesWithTheIndependentAdjustment)
{
    struct Case {
        const char *fixture;
        const char *data;
    };
    // The sample has no redundancy; grid6 is a redundant grid at one height; its blunder of
    // 0.5 m in one distance is rejected (or reweighted); heights has stations far apart in
    // height, where bearings must be differentiated on the plane; cartesian holds every type from
    // X to DZ; grid48 is large enough for the factor of its normal matrix to be sparse, so the
    // cofactors come from the selected inverse, not a full one; trilateration and intersection
    // have one degree of freedom and a blunder that no test can localise, held_later is held by
    // the coordinates of its last two stations, and held_later_blunder adds a station whose
    // distances hold a blunder that is; two_intersections has two degrees of freedom, one
    // station's three observations sharing a blunder, and one_distance a single testable
    // observation whose rejection would leave none.
    const Case cases[] = {
        {"sample", "sample.txt"},
        {"grid6", "grid6.txt"},
        {"grid6_blunder", "grid6_blunder.txt"},
        {"grid6_blunder_weight", "grid6_blunder.txt"},
        {"heights", "heights.txt"},
        {"cartesian", "cartesian.txt"},
        {"grid48", "grid48.txt"},
        {"trilateration", "trilateration.txt"},
        {"trilateration_weight", "trilateration.txt"},
        {"intersection", "intersection.txt"},
        {"held_later", "held_later.txt"},
        {"held_later_blunder", "held_later_blunder.txt"},
        {"two_intersections", "two_intersections.txt"},
        {"one_distance", "one_distance.txt"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fixture);
        const Expected expected = ReadExpected(c.fixture);
        Network network = ReadDataFile(c.data);
        ASSERT_EQ(network.NodeCount(), expected.nodes);
        ASSERT_EQ(network.ObservationCount(), expected.observations);
        const AdjustmentResult result = Adjust(network, expected.options);
        ASSERT_TRUE(result.started) << result.error;
        ASSERT_TRUE(result.solved) << result.error;
        EXPECT_EQ(result.passes, expected.passes);
        EXPECT_EQ(result.degrees_of_freedom, expected.dof);
        ExpectClose(result.variance_factor, expected.variance_factor, "variance factor");
        const int k = network.UnknownsPerNode();
        for (int i = 0; i < network.NodeCount(); ++i) {
            const std::string node = "node " + std::to_string(i);
            const NetNode &n = network.nodes[static_cast<std::size_t>(i)];
            const ExpectedNode &e = expected.node[static_cast<std::size_t>(i)];
            // Coordinates to a tenth of a micrometre, wherever the network lies: a part in a
            // million of a grid coordinate far from its origin would be metres.
            EXPECT_NEAR(n.easting, e.e, 1e-7) << node << " E";
            EXPECT_NEAR(n.northing, e.n, 1e-7) << node << " N";
            EXPECT_NEAR(n.height, e.h, 1e-7) << node << " H";
            const NodeEllipse &ell = result.node_ellipses[static_cast<std::size_t>(i)];
            ExpectClose(ell.semi_major, e.semi_major, node + " semi-major");
            ExpectClose(ell.semi_minor, e.semi_minor, node + " semi-minor");
            // A circle has no orientation worth comparing.
            if (e.semi_major - e.semi_minor > 1e-6 * e.semi_major) {
                ExpectClose(ell.orientation, e.orientation, node + " orientation");
            }
            double reliability = 0.0;
            int observation = -1;
            NodeExternalReliability(result, i, k, reliability, observation);
            ExpectClose(reliability, e.reliability, node + " external reliability");
            // Which observation gives it is only told apart where the values are; a node that no
            // observation moves names none.
            if (e.reliability_obs < 0 || (e.reliability > 1e-6 && e.reliability < 10000.0)) {
                EXPECT_EQ(observation, e.reliability_obs) << node;
            }
        }
        for (int o = 0; o < network.ObservationCount(); ++o) {
            const auto i = static_cast<std::size_t>(o);
            const std::string obs = "observation " + std::to_string(o);
            const ExpectedObservation &e = expected.obs[i];
            EXPECT_EQ(network.observations[i].state, e.state) << obs;
            ExpectClose(result.obs_sd[i], e.sd, obs + " SD");
            if (e.state == osAutoRejected)
                continue; // its statistics are those of the pass that rejected it
            ExpectClose(network.observations[i].residual, e.residual, obs + " residual");
            ExpectClose(result.residual_sd[i], e.sv, obs + " s_v");
            ExpectClose(result.w_stats[i], e.w, obs + " w");
            ExpectClose(result.mde[i], e.mde, obs + " MDE");
        }
    }
}

TEST(NetworkAdjustment, SolvesTheFormatDescriptionsExample)
{
    // No redundancy: Stn_2 lies 429.1 m in space from Stn_1, 4 m higher, on the bearing 16.7°.
    Network network = ReadDataFile("sample.txt");
    const AdjustmentResult result = Adjust(network, AdjustmentOptions{});
    ASSERT_TRUE(result.solved);
    const double plane = std::sqrt(429.1 * 429.1 - 4.0 * 4.0);
    EXPECT_NEAR(network.nodes[1].easting, -7 + plane * std::sin(16.7 * M_PI / 180), 1e-9);
    EXPECT_NEAR(network.nodes[1].northing, 93 + plane * std::cos(16.7 * M_PI / 180), 1e-9);
    EXPECT_NEAR(network.nodes[1].easting, 116.3010, 5e-5);
    EXPECT_NEAR(network.nodes[1].northing, 503.9838, 5e-5);
    EXPECT_NEAR(network.nodes[2].easting, 305.6703, 5e-5);
    EXPECT_NEAR(network.nodes[2].northing, 504.7143, 5e-5);
    // No redundancy: there is no variance factor (the report says so in words).
    EXPECT_EQ(result.degrees_of_freedom, 0);
    EXPECT_EQ(result.variance_factor, 0.0);
    // The w-test at 99.9 % takes the two-sided normal quantile, and delta0 adds the power's.
    EXPECT_DOUBLE_EQ(result.critical_value, 3.291);
    EXPECT_DOUBLE_EQ(result.delta0, 3.291 + 0.842);
    EXPECT_EQ(CriticalValueText(6), "3.291");
    EXPECT_EQ(CriticalValueText(2), "1.960");
}

TEST(NetworkAdjustment, ABearingNearTheSouthWrapsItsMisclosure)
{
    // Observed 3.1 rad; the start values put the bearing at about -3.1 rad. Without the wrap the
    // misclosure of 6.2 rad would throw the point to the wrong side.
    Network network = ReadText("[NODES]\n1 A 9001 0 0 0\n2 B 9001 -4.2 -100 0\n"
                               "[OBSERVATIONS]\n1 1 EAST 9001 0 0.01\n1 1 NORTH 9001 0 0.01\n"
                               "1 2 DIST 9001 100 0.01\n1 2 BRNG 9101 3.1 0.0001\n");
    AdjustmentOptions options;
    options.convergence = 1e-9;
    const AdjustmentResult result = Adjust(network, options);
    ASSERT_TRUE(result.solved);
    EXPECT_NEAR(network.nodes[1].easting, 100 * std::sin(3.1), 1e-7);
    EXPECT_NEAR(network.nodes[1].northing, 100 * std::cos(3.1), 1e-7);
}

TEST(NetworkAdjustment, ASingularNetworkHasNoSolutionAndNoEllipses)
{
    // Cartesian baselines without any observed X: the X of the network is free.
    Network network = ReadText("[NODES]\n1 C1 9001 0 0 0\n2 C2 9001 10 0 0\n3 C3 9001 0 10 0\n"
                               "[OBSERVATIONS]\n1 1 Y 9001 0 0.01\n1 1 Z 9001 0 0.01\n"
                               "1 2 DX 9001 10 0.01\n1 2 DY 9001 0 0.01\n1 2 DZ 9001 0 0.01\n"
                               "2 3 DX 9001 -10 0.01\n2 3 DY 9001 10 0.01\n2 3 DZ 9001 0 0.01\n");
    TestSupport::TempDir dir;
    const std::string data = (dir / "free.txt").string();
    AdjustmentReportSettings report;
    report.data_file_path = data;
    const AdjustmentResult result = AdjustNetwork(network, AdjustmentOptions{}, Units(), report);
    EXPECT_TRUE(result.started);
    EXPECT_FALSE(result.solved);
    EXPECT_EQ(result.error.rfind("Singular matrix\n\nCannot solve for node C", 0), 0u) << result.error;
    EXPECT_TRUE(result.node_ellipses.empty());
    EXPECT_TRUE(result.ext_reliability.empty());
    // The nodes keep the coordinates they had when the solve failed.
    EXPECT_DOUBLE_EQ(network.nodes[1].easting, 10.0);
    const std::string text = ReadFile(dir / "free.00.adjust.log");
    EXPECT_NE(text.find("NO SOLUTION: Singular matrix - Cannot solve for node C"), std::string::npos)
        << text;
    EXPECT_EQ(text.find("MAX NODE MOVEMENT"), std::string::npos);
}

// A station observed at the other end of the doubles (about 1.8e308) from where the file puts it has
// a misclosure, and so a correction, that is no finite number: no solution, named by its node, and
// the nodes keep the coordinates of the file.
TEST(NetworkAdjustment, CorrectionsThatAreNoFiniteNumbersAreNoSolution)
{
    Network network = ReadText("[NODES]\n1 West 9001 -1.7e308 1000 0\n2 East 9001 1400 1300 0\n"
                               "[OBSERVATIONS]\n1 1 EAST 9001 1.7e308 0.01\n1 1 NORTH 9001 1000 0.01\n"
                               "2 2 EAST 9001 1400 0.01\n2 2 NORTH 9001 1300 0.01\n");
    // At 1.7e308 no correction finer than 1e294 is resolved: that is the finest criterion.
    AdjustmentOptions options;
    options.convergence = FinestConvergence(network);
    EXPECT_EQ(options.convergence, 1e294);
    const AdjustmentResult result = Adjust(network, options);
    EXPECT_TRUE(result.started);
    EXPECT_FALSE(result.solved);
    EXPECT_EQ(result.error, "Unable to compute\n\nNode West: the result is not a finite number");
    EXPECT_TRUE(result.node_ellipses.empty());
    EXPECT_EQ(network.nodes[0].easting, -1.7e308);
    EXPECT_EQ(network.nodes[1].easting, 1400.0);
}

// Options that no network needs are refused before anything is written, naming the field and
// its range: a pass limit beyond what converges, and a criterion finer than the coordinates
// resolve (a nanometre; a coarser power of ten for coordinates beyond 1,000 km).
TEST(NetworkAdjustment, RefusesOptionsOutOfTheirRangeBeforeWritingAnything)
{
    const Network sample = ReadDataFile("sample.txt");          // coordinates of some 500 m
    const Network geocentric = ReadDataFile("cartesian.txt");   // of some 4,900 km
    const Network far = ReadText("[NODES]\n1 A 9001 0 1e7 0\n2 B 9001 100 1e7 0\n"
                                 "[OBSERVATIONS]\n1 1 EAST 9001 0 0.01\n1 1 NORTH 9001 1e7 0.01\n"
                                 "1 2 DIST 9001 100 0.01\n1 2 BRNG 9101 1.5707963 0.0001\n");
    EXPECT_EQ(FinestConvergence(sample), 1e-9);
    EXPECT_EQ(FinestConvergence(geocentric), 1e-8);
    EXPECT_EQ(FinestConvergence(far), 1e-8);

    struct Case {
        const char *what;
        const Network *network;
        double convergence;
        int max_iterations;
        const char *field; // the field named, nullptr when accepted
        const char *range; // what the message says of the range
    };
    const Case cases[] = {
        {"both out of range: the first field is named", &sample, 1e-300, 2147483647, "Convergence", "0.000000001 m"},
        {"largest int", &sample, 0.1, 2147483647, "Max Iterations", "from 1 to 100"},
        {"just above the limit", &sample, 0.1, MaxIterationsLimit + 1, "Max Iterations", "from 1 to 100"},
        {"no pass", &sample, 0.1, 0, "Max Iterations", "from 1 to 100"},
        {"negative passes", &sample, 0.1, -5, "Max Iterations", "from 1 to 100"},
        {"zero", &sample, 0.0, 10, "Convergence", "0.000000001 m"},
        {"negative", &sample, -0.1, 10, "Convergence", "0.000000001 m"},
        {"no number", &sample, std::nan(""), 10, "Convergence", "0.000000001 m"},
        {"just below a nanometre", &sample, 0.99e-9, 10, "Convergence", "0.000000001 m"},
        {"a nanometre at 4,900 km", &geocentric, 1e-9, 10, "Convergence", "0.00000001 m"},
        {"the bounds themselves", &sample, 1e-9, MaxIterationsLimit, nullptr, ""},
        {"one pass", &sample, 0.1, 1, nullptr, ""},
        {"the finest at 4,900 km", &geocentric, 1e-8, 10, nullptr, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Network network = *c.network;
        TestSupport::TempDir dir;
        AdjustmentOptions options;
        options.convergence = c.convergence;
        options.max_iterations = c.max_iterations;
        AdjustmentReportSettings report;
        report.data_file_path = (dir / "net.txt").string();
        const AdjustmentResult result = AdjustNetwork(network, options, Units(), report);
        if (c.field == nullptr) {
            EXPECT_TRUE(result.started) << result.error;
            EXPECT_TRUE(result.solved) << result.error;
            EXPECT_TRUE(std::filesystem::exists(dir / "net.00.adjust.log"));
            EXPECT_TRUE(ConvergenceRefusal(c.convergence, *c.network).empty());
            EXPECT_TRUE(MaxIterationsRefusal(c.max_iterations).empty());
            continue;
        }
        EXPECT_FALSE(result.started);
        EXPECT_FALSE(result.solved);
        EXPECT_EQ(result.passes, 0);
        EXPECT_EQ(result.error.rfind(std::string(c.field) + ":", 0), 0u) << result.error;
        EXPECT_NE(result.error.find(c.range), std::string::npos) << result.error;
        EXPECT_TRUE(result.node_ellipses.empty());
        EXPECT_FALSE(std::filesystem::exists(dir / "net.00.adjust.log"));
        // The nodes are where they were.
        for (std::size_t i = 0; i < network.nodes.size(); ++i)
            EXPECT_EQ(network.nodes[i].easting, c.network->nodes[i].easting);
    }
}

// The option texts as the window holds them: a text that does not read is refused naming the
// field and its range (the network's floor for Convergence), a whole number beyond the int range
// as too large or too small, never as "not a whole number"; a text that reads and lies in the
// range gives its value.
TEST(NetworkAdjustment, OptionTextsAreReadOrRefusedNamingTheFieldAndItsRange)
{
    const Network sample = ReadDataFile("sample.txt");        // finest criterion 1e-9
    const Network geocentric = ReadDataFile("cartesian.txt"); // finest criterion 1e-8
    struct Case {
        const char *text;
        const Network *network; // Convergence; nullptr for Max Iterations
        const char *refusal;    // nullptr: read
        double value;
    };
    const Case cases[] = {
        {"abc", nullptr, "Max Iterations: \"abc\" is not a whole number from 1 to 100", 0},
        {"10.5", nullptr, "Max Iterations: \"10.5\" is not a whole number from 1 to 100", 0},
        {"", nullptr, "Max Iterations: a whole number from 1 to 100 is required", 0},
        {" \t", nullptr, "Max Iterations: a whole number from 1 to 100 is required", 0},
        {"99999999999999999999", nullptr,
         "Max Iterations: 99999999999999999999 is too large for a whole number from 1 to 100", 0},
        {"2147483648", nullptr, "Max Iterations: 2147483648 is too large for a whole number from 1 to 100", 0},
        {"-2147483649", nullptr, "Max Iterations: -2147483649 is too small for a whole number from 1 to 100", 0},
        {"2147483647", nullptr, "Max Iterations: 2147483647 is not from 1 to 100", 0},
        {"101", nullptr, "Max Iterations: 101 is not from 1 to 100", 0},
        {"0", nullptr, "Max Iterations: 0 is not from 1 to 100", 0},
        {" 100 ", nullptr, nullptr, 100},
        {"+1", nullptr, nullptr, 1},
        {"nan", &sample, "Convergence: \"nan\" is not a number from 0.000000001 m up", 0},
        {"inf", &sample, "Convergence: \"inf\" is not a number from 0.000000001 m up", 0},
        {"-INF", &sample, "Convergence: \"-INF\" is not a number from 0.000000001 m up", 0},
        {"abc", &geocentric, "Convergence: \"abc\" is not a number from 0.00000001 m up", 0},
        {"", &sample, "Convergence: a number from 0.000000001 m up is required", 0},
        {"1e999", &sample, "Convergence: 1e999 is too large for a number from 0.000000001 m up", 0},
        {"-1e999", &sample, "Convergence: -1e999 is too small for a number from 0.000000001 m up", 0},
        {"1e-999", &sample, "Convergence: 1e-999 is too near 0 for a number from 0.000000001 m up", 0},
        {"1e-10", &sample,
         "Convergence: 1E-10 is not from 0.000000001 m up (the coordinates of this network resolve no finer "
         "correction)",
         0},
        {"1e-9", &sample, nullptr, 1e-9},
        {"1e300", &sample, nullptr, 1e300},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        double value = -1.0;
        std::string refusal;
        if (c.network) {
            refusal = ReadConvergence(c.text, *c.network, value);
        } else {
            int whole = -1;
            refusal = ReadMaxIterations(c.text, whole);
            value = whole;
        }
        EXPECT_EQ(refusal, c.refusal ? c.refusal : "");
        EXPECT_EQ(value, c.refusal ? -1.0 : c.value); // a refused text leaves the value alone
    }
}

TEST(NetworkAdjustment, AutoWeightingEndsAndLeavesAnExactObservationAlone)
{
    // The blunder, held exactly (SD 0, as a network built without the reader may have it),
    // pushes its error onto the others: it keeps its SD and state, others are reweighted, each
    // on a converged solution, and the repeats end.
    Network network = ReadDataFile("grid6_blunder.txt");
    network.observations[7].sd = 0.0;
    AdjustmentOptions options;
    options.convergence = 1e-6;
    options.auto_weight = true;
    options.auto_reject = false;
    const AdjustmentResult result = Adjust(network, options);
    ASSERT_TRUE(result.solved);
    EXPECT_EQ(network.observations[7].state, osUsed);
    EXPECT_EQ(result.obs_sd[7], 0.0);
    EXPECT_GT(result.repeats, 0);
    EXPECT_LE(result.repeats, options.max_iterations * network.ObservationCount());
    for (const NetObservation &obs : network.observations)
        EXPECT_NE(obs.state, osAutoRejected);
}

// With the window's defaults (convergence 0.1, Auto-Reject, 99.9 %) the first pass moves the
// nodes by half a metre, the second converges with the blunder far above the critical value: it
// is rejected there, the pass repeated, and the result is the one a tight criterion gives.
TEST(NetworkAdjustment, AutoRejectActsOnTheFirstConvergedPass)
{
    Network network = ReadDataFile("grid6_blunder.txt");
    const AdjustmentOptions defaults;
    ASSERT_EQ(defaults.convergence, 0.1);
    ASSERT_TRUE(defaults.auto_reject);
    const AdjustmentResult result = Adjust(network, defaults);
    ASSERT_TRUE(result.solved) << result.error;
    EXPECT_TRUE(result.converged);
    EXPECT_EQ(network.observations[7].label, "1 P2 to 4 P5 DIST");
    for (int o = 0; o < network.ObservationCount(); ++o)
        EXPECT_EQ(network.observations[static_cast<std::size_t>(o)].state, o == 7 ? osAutoRejected : osUsed) << o;
    EXPECT_EQ(result.action_pass[7], 2);
    EXPECT_EQ(result.repeats, 1);
    for (const int o : result.used_observations)
        EXPECT_LT(std::fabs(result.w_stats[static_cast<std::size_t>(o)]), result.critical_value) << o;

    const Expected tight = ReadExpected("grid6_blunder");
    EXPECT_NEAR(result.variance_factor, tight.variance_factor, 1e-3);
    for (int i = 0; i < network.NodeCount(); ++i) {
        EXPECT_NEAR(network.nodes[static_cast<std::size_t>(i)].easting, tight.node[static_cast<std::size_t>(i)].e, 1e-4);
        EXPECT_NEAR(network.nodes[static_cast<std::size_t>(i)].northing, tight.node[static_cast<std::size_t>(i)].n, 1e-4);
    }
}

// A run that the pass limit ends before it converges tests nothing, rejects nothing and says
// that its results are not final, with the largest correction and the criterion.
TEST(NetworkAdjustment, ARunStoppedByThePassLimitSaysItDidNotConverge)
{
    TestSupport::TempDir dir;
    const auto data = dir / "blunder.txt";
    std::filesystem::copy_file(DataFile("grid6_blunder.txt"), data);
    Network network = ReadDataFile("grid6_blunder.txt");
    AdjustmentOptions options;
    options.max_iterations = 1; // the first pass moves P4 by 0.512 m
    AdjustmentReportSettings report;
    report.data_file_path = data.string();
    const AdjustmentResult result = AdjustNetwork(network, options, Units(), report);
    ASSERT_TRUE(result.solved);
    EXPECT_FALSE(result.converged);
    EXPECT_EQ(result.passes, 1);
    EXPECT_EQ(result.repeats, 0);
    EXPECT_EQ(network.observations[7].state, osUsed);
    EXPECT_EQ(ConvergenceText(result),
              "Not converged after 1 pass: largest correction 0.512 m, criterion 0.100 m; the "
              "results are not final");
    const std::string text = ReadFile(result.report_file_name);
    EXPECT_NE(text.find("\n" + ConvergenceText(result) + "\n\nOBSERVATIONS AUTO-REJECTED/AUTO-WEIGHTED:\n"
                        "\nNODE SUMMARY (NOT FINAL):\n"),
              std::string::npos)
        << text;

    // Criteria below a millimetre are shown to their own digits.
    options.convergence = 1e-6;
    options.max_iterations = 3;
    Network again = ReadDataFile("grid6_blunder.txt");
    const AdjustmentResult three = Adjust(again, options);
    EXPECT_EQ(ConvergenceText(three).rfind("Not converged after 3 passes: largest correction 0.", 0), 0u);
    EXPECT_NE(ConvergenceText(three).find(" m, criterion 0.0000010 m; the results are not final"),
              std::string::npos)
        << ConvergenceText(three);
}

// The reader completes the datum that a file's own observations leave incomplete, on its first
// two nodes; the report lists what it added, and what it holds, since every ellipse is relative
// to it. A file that holds its own datum gets no such section.
TEST(NetworkAdjustment, TheReportNamesTheDatumTheReaderAdded)
{
    const std::string nodes = "[NODES]\n1 A 9001 0 0 0\n2 B 9001 100 0 0\n3 C 9001 0 100 0\n"
                              "[OBSERVATIONS]\n1 2 DIST 9001 100 0.01\n2 3 DIST 9001 141.42 0.01\n"
                              "3 1 DIST 9001 100 0.01\n";
    struct Case {
        const char *what;
        std::string text;
        const char *section; // empty: none
    };
    const Case cases[] = {
        {"no coordinate observed", nodes,
         "\nDATUM ADDED BY THE READER (the file's own observations leave it incomplete):\n"
         "   3 A EAST SD 0.100 m\n"
         "   4 A NORTH SD 0.100 m\n"
         "   5 A to B BRNG SD 0.001 rad\n"
         "The network is held at node A; its error ellipses are relative to this node.\n"
         "Its orientation is held by the bearing from A to B that their start coordinates give.\n"
         "\nITERATION 1\n"},
        {"one node's coordinates observed", nodes + "3 3 EAST 9001 0 0.001\n3 3 NORTH 9001 100 0.001\n",
         "\nDATUM ADDED BY THE READER (the file's own observations leave it incomplete):\n"
         "   5 A to B BRNG SD 0.001 rad\n"
         "Its orientation is held by the bearing from A to B that their start coordinates give.\n"
         "\nITERATION 1\n"},
        {"eastings at two northings, no northing", nodes + "2 2 EAST 9001 100 0.001\n3 3 EAST 9001 0 0.001\n",
         "\nDATUM ADDED BY THE READER (the file's own observations leave it incomplete):\n"
         "   5 A NORTH SD 0.100 m\n"
         "Its northings are held at node A.\n"
         "\nITERATION 1\n"},
        {"two nodes' coordinates observed",
         nodes + "2 2 EAST 9001 100 0.001\n2 2 NORTH 9001 0 0.001\n3 3 EAST 9001 0 0.001\n"
                 "3 3 NORTH 9001 100 0.001\n",
         ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TestSupport::TempDir dir;
        Network network = ReadText(c.text);
        AdjustmentReportSettings report;
        report.data_file_path = (dir / "net.txt").string();
        const AdjustmentResult result = AdjustNetwork(network, AdjustmentOptions{}, Units(), report);
        ASSERT_TRUE(result.solved) << result.error;
        const std::string text = ReadFile(result.report_file_name);
        if (*c.section == '\0')
            EXPECT_EQ(text.find("DATUM ADDED"), std::string::npos) << text;
        else
            EXPECT_NE(text.find(c.section), std::string::npos) << text;
    }
}

// Small networks against their least-squares solutions (tools/adjust_network_check.py, kept here
// as a table), adjusted with the window's defaults but a tight criterion. Two have one degree of
// freedom, where every testable |w| is the same: a blunder shows but no observation can be blamed
// for it, so none is rejected and the run says so. two_intersections has two, but the blunder
// lies among the three observations that alone fix one station: they share its |w|, and none is
// rejected either. In one_distance the distance is the only observation tested: it alone is
// above the critical value, but its rejection would leave no redundancy. held_later is held by
// the EAST/NORTH of its last two stations: the file orients it, the reader adds nothing, and
// nothing pulls it towards the start values of its first two. In held_later_blunder a blunder
// the data do single out is still rejected.
TEST(NetworkAdjustment, RejectsOnlyWhatTheDataLocaliseAndAddsOnlyTheMissingDatum)
{
    struct Case {
        const char *data;
        int observations; // after reading: none is added to any of these
        int dof;
        double variance_factor;
        std::vector<int> unlocalised; // rows sharing the largest |w|, not rejected
        double shared_w;              // their |w|
        int rejected;                 // -1: none
        std::vector<std::array<double, 2>> nodes;
        const char *said; // what the report says of an unlocalised blunder; empty: nothing
    };
    const Case cases[] = {
        {"trilateration.txt", 9, 1, 75.82801634, {4, 5, 6, 7, 8}, 8.707928361, -1,
         {{1000.0, 1000.0}, {2400.0, 1100.0}, {1900.0821409, 2300.0069212},
          {1099.9301938, 2099.9783649}},
         "\nA blunder is indicated but cannot be localised: rejecting an observation would leave "
         "no redundancy to test the others.\nLargest normalized residual:\n"
         "   4 0 Bucky to 2 Sandy DIST -8.708\n"
         "   5 1 Shelly to 2 Sandy DIST 8.708\n"
         "   6 0 Bucky to 3 Melody DIST 8.708\n"
         "   7 1 Shelly to 3 Melody DIST -8.708\n"
         "   8 2 Sandy to 3 Melody DIST 8.708\n"
         "No observation is rejected for it.\n"},
        // The held northings are tested too: their w is the others' to seven digits.
        {"intersection.txt", 7, 1, 150.0436252, {1, 3, 4, 5, 6}, 12.24922957, -1,
         {{5000.0, 8000.0}, {5900.0, 7600.0}, {5550.0275978, 8699.9921337}},
         "\nA blunder is indicated but cannot be localised: rejecting an observation would leave "
         "no redundancy to test the others.\n"},
        // Far from the grid's origin; the held northings' |w| (5.114) is below Crest's.
        {"two_intersections.txt", 10, 2, 26.75984602, {4, 5, 6}, 7.315402390, -1,
         {{500000.0, 5000000.0}, {501200.0, 5000100.0}, {500599.8339016, 5000900.1170245},
          {500499.9972557, 4999299.9994718}},
         "\nA blunder is indicated but cannot be localised: 3 observations share the largest "
         "normalized residual.\n"
         "   4 0 Ridge to 2 Crest DIST -7.315\n"
         "   5 1 Ford to 2 Crest DIST 7.315\n"
         "   6 0 Ridge to 2 Crest BRNG 7.315\n"
         "No observation is rejected for it.\n"},
        {"one_distance.txt", 5, 1, 99.99999998, {4}, 9.999999999, -1,
         {{1000.0, 1000.0}, {1400.0, 1300.0}},
         "\nA blunder is indicated but cannot be localised: rejecting an observation would leave "
         "no redundancy to test the others.\nLargest normalized residual:\n"
         "   4 0 West to 1 East DIST 10.000\n"
         "No observation is rejected for it.\n"},
        {"held_later.txt", 10, 2, 0.2504116884, {}, 0.0, -1,
         {{3200.0018069, 4100.0030979}, {4100.0036430, 4299.9991726},
          {2999.9998589, 2999.9999882}, {4200.0001411, 3100.0000118}},
         ""},
        {"held_later_blunder.txt", 14, 3, 0.557836386, {}, 0.0, 11,
         {{3200.0002934, 4099.9999288}, {4099.9999807, 4300.0006532},
          {3619.9995854, 3740.0041710}, {2999.9999171, 2999.9999931},
          {4200.0000829, 3100.0000069}},
         ""},
    };
    AdjustmentOptions options; // Auto-Reject at 99.9 %
    options.convergence = 1e-6;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.data);
        Network network = ReadDataFile(c.data);
        ASSERT_EQ(network.ObservationCount(), c.observations);
        for (const NetObservation &obs : network.observations)
            EXPECT_NE(obs.record, 0) << obs.label << " added by the reader";

        TestSupport::TempDir dir;
        AdjustmentReportSettings report;
        report.data_file_path = (dir / "net.txt").string();
        const AdjustmentResult result = AdjustNetwork(network, options, Units(), report);
        ASSERT_TRUE(result.solved) << result.error;
        const std::string text = ReadFile(result.report_file_name);
        if (*c.said == '\0')
            EXPECT_EQ(text.find("cannot be localised"), std::string::npos) << text;
        else
            EXPECT_NE(text.find(c.said), std::string::npos) << text;
        EXPECT_EQ(text.find("Autorejected") != std::string::npos, c.rejected >= 0) << text;
        EXPECT_TRUE(result.converged);
        EXPECT_EQ(result.degrees_of_freedom, c.dof);
        EXPECT_NEAR(result.variance_factor, c.variance_factor, 1e-8 * c.variance_factor);
        EXPECT_EQ(result.blunder_not_localised, !c.unlocalised.empty());
        EXPECT_EQ(result.unlocalised, c.unlocalised);
        for (const int o : c.unlocalised) {
            EXPECT_NEAR(std::fabs(result.w_stats[static_cast<std::size_t>(o)]), c.shared_w, 1e-6 * c.shared_w) << o;
            EXPECT_GT(std::fabs(result.w_stats[static_cast<std::size_t>(o)]), result.critical_value) << o;
        }
        for (int o = 0; o < network.ObservationCount(); ++o) {
            EXPECT_EQ(network.observations[static_cast<std::size_t>(o)].state,
                      o == c.rejected ? osAutoRejected : osUsed)
                << o;
        }
        ASSERT_EQ(network.NodeCount(), static_cast<int>(c.nodes.size()));
        for (int i = 0; i < network.NodeCount(); ++i) {
            // A tenth of a micrometre: the last digit of the table.
            const NetNode &node = network.nodes[static_cast<std::size_t>(i)];
            EXPECT_NEAR(node.easting, c.nodes[static_cast<std::size_t>(i)][0], 1e-7) << node.name;
            EXPECT_NEAR(node.northing, c.nodes[static_cast<std::size_t>(i)][1], 1e-7) << node.name;
        }
    }
}

TEST(NetworkAdjustment, NeverScalesWithoutRedundancy)
{
    // r = 0 gives the variance factor 100000 as a marker: scaling by it made every SD 316 times
    // larger a pass.
    Network network = ReadDataFile("sample.txt");
    AdjustmentOptions options;
    options.convergence = ConvergenceFloor; // the finest criterion: passes go on while they move
    options.auto_scale = true;
    const AdjustmentResult result = Adjust(network, options);
    ASSERT_TRUE(result.solved);
    for (int o = 0; o < network.ObservationCount(); ++o)
        EXPECT_EQ(result.obs_sd[static_cast<std::size_t>(o)],
                  network.observations[static_cast<std::size_t>(o)].sd);

    // With redundancy every pass that does not converge scales by the root of its factor.
    Network grid = ReadDataFile("grid6.txt");
    options.max_iterations = 1;
    const AdjustmentResult scaled = Adjust(grid, options);
    ASSERT_TRUE(scaled.solved);
    EXPECT_NEAR(scaled.obs_sd[2], grid.observations[2].sd * std::sqrt(scaled.variance_factor),
                1e-15);
}

TEST(NetworkAdjustment, EveryComputationStartsFromTheFile)
{
    Network network = ReadDataFile("grid6_blunder.txt");
    const Expected expected = ReadExpected("grid6_blunder");
    Adjust(network, expected.options);
    ASSERT_EQ(network.observations[7].state, osAutoRejected);
    AdjustmentOptions plain = expected.options;
    plain.auto_reject = false;
    const AdjustmentResult again = Adjust(network, plain);
    EXPECT_EQ(network.observations[7].state, osUsed);
    EXPECT_EQ(again.used_observations.size(), static_cast<std::size_t>(network.ObservationCount()));
    Network fresh = ReadDataFile("grid6_blunder.txt");
    Adjust(fresh, plain);
    EXPECT_EQ(network.nodes[4].easting, fresh.nodes[4].easting);
}

TEST(NetworkAdjustment, ErrorEllipsesFromCofactors)
{
    // Cofactors 4 along north and 1 along east: the semi-major axis (2 x 2.447) points north.
    NodeEllipse north = GridErrorEllipse(1.0, 4.0, 0.0);
    EXPECT_DOUBLE_EQ(north.semi_major, 2 * 2.447);
    EXPECT_DOUBLE_EQ(north.semi_minor, 2.447);
    EXPECT_DOUBLE_EQ(north.orientation, 0.0);
    // Along east: the swap keeps the orientation of the formula (the axis of the larger value).
    NodeEllipse east = GridErrorEllipse(4.0, 1.0, 0.0);
    EXPECT_DOUBLE_EQ(east.semi_major, 2 * 2.447);
    EXPECT_NEAR(std::fabs(east.orientation), M_PI / 2, 1e-15);
    // Correlated: the axis along the bearing 45°.
    NodeEllipse diagonal = GridErrorEllipse(2.5, 2.5, 1.5);
    EXPECT_NEAR(diagonal.orientation, M_PI / 4, 1e-15);
    EXPECT_NEAR(diagonal.semi_major, 2.447 * 2.0, 1e-12);
    EXPECT_NEAR(diagonal.semi_minor, 2.447 * 1.0, 1e-12);
    // Cartesian: the plane of the largest axis gives semi-major and orientation.
    const double q[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 9}};
    NodeEllipse spatial = CartesianErrorEllipse(q);
    EXPECT_DOUBLE_EQ(spatial.semi_major, 3 * 2.447);
    EXPECT_DOUBLE_EQ(spatial.semi_minor, 2.447);
}
