// One gross error costs one observation. A network of 12 stations (3 of them control, held by
// coordinates with a small SD) is simulated from known coordinates: 37 spatial distances and 60
// bearings computed exactly, plus small known noise. Each blunder of the table below is put into
// one observation; the adjustment with the window's options must reject exactly that one, and
// its coordinates must be those of an independent least-squares solution (dense Gauss-Newton
// with Eigen, written here from the observation equations) of the clean network without it.
#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include "ComputationsTestSupport.h"
#include "Domain/Computations/NetworkAdjustment.h"
#include "Domain/Computations/NetworkData.h"

using namespace Domain;
using ComputationsTest::Units;

namespace {

constexpr double Gon = M_PI / 200.0;
constexpr double DistanceSD = 0.003;   // m
constexpr double BearingSD = 1e-3 * Gon; // 1 mgon
constexpr double ControlSD = 0.001;    // m: control coordinates held, with a small SD

struct Station {
    const char *name;
    double e, n, h;
    bool control;
};

// Heights from 200 to 350 m: the distances are spatial.
const Station Truth[12] = {
    {"C1", 1000.000, 5000.000, 212.40, true},  {"P02", 1312.418, 5041.226, 238.15, false},
    {"P03", 1655.902, 4968.731, 301.77, false}, {"C2", 1968.335, 5052.904, 349.60, true},
    {"P05", 1037.614, 5323.557, 205.03, false}, {"P06", 1351.280, 5288.119, 260.91, false},
    {"P07", 1689.447, 5346.072, 322.48, false}, {"P08", 2004.158, 5301.653, 337.26, false},
    {"P09", 981.227, 5633.340, 227.84, false},  {"P10", 1322.905, 5605.418, 284.12, false},
    {"C3", 1671.236, 5662.785, 296.55, true},   {"P12", 1996.871, 5618.044, 318.39, false},
};
constexpr int StationCount = 12;

double SpatialDistance(const Station &a, const Station &b)
{
    return std::sqrt((b.e - a.e) * (b.e - a.e) + (b.n - a.n) * (b.n - a.n) + (b.h - a.h) * (b.h - a.h));
}

double Bearing(double dE, double dN) { return std::atan2(dE, dN); }

NetObservation Observation(int type, int from, int to, double value, double sd)
{
    NetObservation obs;
    obs.type = type;
    obs.from_index = from;
    obs.to_index = to;
    obs.at_id = from + 1;
    obs.to_id = to + 1;
    obs.uom_code = type == otBrng ? 9101 : 9001;
    obs.value = value;
    obs.sd = sd;
    obs.record = 100 + from * StationCount + to; // read from a file, not added
    obs.label = std::to_string(from) + " " + Truth[from].name + " to " + std::to_string(to) + " " +
                Truth[to].name + " " + ObservationKeyword(type);
    return obs;
}

// The clean network: 6 control coordinates, 37 distances (the shortest pairs), 60 bearings
// (the 30 shortest pairs, both ways); noise of known seed; start values up to 0.5 m off.
Network CleanNetwork()
{
    std::mt19937 random(41);
    std::normal_distribution<double> distanceNoise(0.0, 0.6 * DistanceSD);
    std::normal_distribution<double> bearingNoise(0.0, 0.6 * BearingSD);
    std::uniform_real_distribution<double> offset(-0.5, 0.5);

    Network network;
    network.network_kind = nkGrid;
    for (int i = 0; i < StationCount; ++i) {
        const Station &s = Truth[i];
        NetNode node;
        node.id = i + 1;
        node.name = s.name;
        node.uom_code = 9001;
        node.easting = s.e + (s.control ? 0.0 : offset(random));
        node.northing = s.n + (s.control ? 0.0 : offset(random));
        node.height = s.h;
        network.starts.push_back({node.easting, node.northing, node.height});
        network.nodes.push_back(node);
    }
    for (int i = 0; i < StationCount; ++i) {
        if (Truth[i].control) {
            network.observations.push_back(Observation(otEast, i, i, Truth[i].e, ControlSD));
            network.observations.push_back(Observation(otNorth, i, i, Truth[i].n, ControlSD));
        }
    }
    std::vector<std::pair<int, int>> pairs;
    for (int a = 0; a < StationCount; ++a) {
        for (int b = a + 1; b < StationCount; ++b)
            pairs.emplace_back(a, b);
    }
    std::sort(pairs.begin(), pairs.end(), [](auto x, auto y) {
        return SpatialDistance(Truth[x.first], Truth[x.second]) <
               SpatialDistance(Truth[y.first], Truth[y.second]);
    });
    for (int p = 0; p < 37; ++p) {
        const auto [a, b] = pairs[static_cast<std::size_t>(p)];
        network.observations.push_back(Observation(
            otDist, a, b, SpatialDistance(Truth[a], Truth[b]) + distanceNoise(random), DistanceSD));
    }
    for (int p = 0; p < 30; ++p) {
        const auto [a, b] = pairs[static_cast<std::size_t>(p)];
        for (const auto &[f, t] : {std::pair{a, b}, std::pair{b, a}}) {
            const double value = Bearing(Truth[t].e - Truth[f].e, Truth[t].n - Truth[f].n);
            network.observations.push_back(
                Observation(otBrng, f, t, value + bearingNoise(random), BearingSD));
        }
    }
    return network;
}

// The least-squares coordinates of the network's observations other than those `left_out`, by
// dense Gauss-Newton from the true coordinates until the corrections vanish; `cofactors`, when
// given, receives N^-1 at the solution.
Eigen::VectorXd IndependentSolution(const Network &network, const std::vector<int> &leftOut,
                                    Eigen::MatrixXd *cofactors = nullptr)
{
    const int u = 2 * StationCount;
    Eigen::VectorXd x(u);
    for (int i = 0; i < StationCount; ++i) {
        x[2 * i] = Truth[i].e;
        x[2 * i + 1] = Truth[i].n;
    }
    for (int iteration = 0; iteration < 50; ++iteration) {
        Eigen::MatrixXd N = Eigen::MatrixXd::Zero(u, u);
        Eigen::VectorXd b = Eigen::VectorXd::Zero(u);
        for (int o = 0; o < network.ObservationCount(); ++o) {
            if (std::find(leftOut.begin(), leftOut.end(), o) != leftOut.end())
                continue;
            const NetObservation &obs = network.observations[static_cast<std::size_t>(o)];
            const int f = obs.from_index;
            const int t = obs.to_index;
            Eigen::VectorXd a = Eigen::VectorXd::Zero(u);
            double computed = 0.0;
            const double dE = x[2 * t] - x[2 * f];
            const double dN = x[2 * t + 1] - x[2 * f + 1];
            const double dH = Truth[t].h - Truth[f].h;
            if (obs.type == otEast) {
                a[2 * f] = 1.0;
                computed = x[2 * f];
            } else if (obs.type == otNorth) {
                a[2 * f + 1] = 1.0;
                computed = x[2 * f + 1];
            } else if (obs.type == otDist) {
                computed = std::sqrt(dE * dE + dN * dN + dH * dH);
                a[2 * t] = dE / computed;
                a[2 * t + 1] = dN / computed;
                a[2 * f] = -a[2 * t];
                a[2 * f + 1] = -a[2 * t + 1];
            } else {
                const double plane2 = dE * dE + dN * dN;
                computed = Bearing(dE, dN);
                a[2 * t] = dN / plane2;
                a[2 * t + 1] = -dE / plane2;
                a[2 * f] = -a[2 * t];
                a[2 * f + 1] = -a[2 * t + 1];
            }
            double misclosure = obs.value - computed;
            if (obs.type == otBrng)
                misclosure = std::remainder(misclosure, 2.0 * M_PI);
            const double p = 1.0 / (obs.sd * obs.sd);
            N += p * a * a.transpose();
            b += p * misclosure * a;
        }
        const Eigen::VectorXd dx = N.ldlt().solve(b);
        x += dx;
        if (cofactors)
            *cofactors = N.inverse();
        if (dx.cwiseAbs().maxCoeff() < 1e-12)
            break;
    }
    return x;
}

int FindObservation(const Network &network, int type, const char *from, const char *to)
{
    for (int o = 0; o < network.ObservationCount(); ++o) {
        const NetObservation &obs = network.observations[static_cast<std::size_t>(o)];
        if (obs.type == type && network.nodes[static_cast<std::size_t>(obs.from_index)].name == from &&
            network.nodes[static_cast<std::size_t>(obs.to_index)].name == to)
            return o;
    }
    ADD_FAILURE() << "no observation " << from << " to " << to;
    return 0;
}

} // namespace

TEST(NetworkBlunders, OneGrossErrorCostsExactlyItsObservation)
{
    struct Case {
        const char *what;
        int type;
        const char *from;
        const char *to;
        double (*blunder)(double value);
    };
    const Case cases[] = {
        {"a bearing with two digits swapped (228.72 gon for 282.72)", otBrng, "P06", "P07",
         [](double v) { return v - 54.0 * Gon; }},
        {"a distance with its sign flipped", otDist, "P05", "P06", [](double v) { return -v; }},
        {"a distance 10 m off", otDist, "P02", "P06", [](double v) { return v + 10.0; }},
        {"a distance 5 cm off", otDist, "P10", "C3", [](double v) { return v + 0.05; }},
        {"a bearing 20 mgon off", otBrng, "P08", "P12", [](double v) { return v + 0.020 * Gon; }},
        {"a control coordinate 0.2 m off", otEast, "C2", "C2", [](double v) { return v + 0.2; }},
    };
    const AdjustmentOptions defaults; // the window's: 0.1 m, 10 passes, Auto-Reject at 99.9 %

    // The clean network rejects nothing and agrees with the independent solution.
    {
        Network clean = CleanNetwork();
        ASSERT_EQ(clean.ObservationCount(), 103);
        const AdjustmentResult result = AdjustNetwork(clean, defaults, Units(), {});
        ASSERT_TRUE(result.converged) << ConvergenceText(result);
        EXPECT_EQ(result.repeats, 0);
        EXPECT_EQ(result.used_observations.size(), 103u);
        const Eigen::VectorXd expected = IndependentSolution(clean, {});
        for (int i = 0; i < StationCount; ++i) {
            EXPECT_NEAR(clean.nodes[static_cast<std::size_t>(i)].easting, expected[2 * i], 2e-5) << i;
            EXPECT_NEAR(clean.nodes[static_cast<std::size_t>(i)].northing, expected[2 * i + 1], 2e-5) << i;
        }
    }

    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Network network = CleanNetwork();
        const int blunder = FindObservation(network, c.type, c.from, c.to);
        NetObservation &obs = network.observations[static_cast<std::size_t>(blunder)];
        obs.value = c.blunder(obs.value);

        const AdjustmentResult result = AdjustNetwork(network, defaults, Units(), {});
        ASSERT_TRUE(result.solved) << result.error;
        EXPECT_TRUE(result.converged) << ConvergenceText(result);
        for (int o = 0; o < network.ObservationCount(); ++o) {
            EXPECT_EQ(network.observations[static_cast<std::size_t>(o)].state,
                      o == blunder ? osAutoRejected : osUsed)
                << network.observations[static_cast<std::size_t>(o)].label;
        }
        EXPECT_EQ(result.repeats, 1);
        EXPECT_EQ(result.degrees_of_freedom, 103 - 1 - 2 * StationCount);

        // The clean network without the blunder, solved independently.
        const Eigen::VectorXd expected = IndependentSolution(CleanNetwork(), {blunder});
        for (int i = 0; i < StationCount; ++i) {
            const NetNode &node = network.nodes[static_cast<std::size_t>(i)];
            EXPECT_NEAR(node.easting, expected[2 * i], 2e-5) << node.name;
            EXPECT_NEAR(node.northing, expected[2 * i + 1], 2e-5) << node.name;
        }
    }
}

// Several blunders at once: each is rejected in a repeat of its own. Large ones pull the network
// and are followed by new passes; small ones are rejected one after the other from the same
// coordinates, as updates of one factorization. Either way the coordinates and error ellipses
// must be those of a fresh solution of the clean network without them.
TEST(NetworkBlunders, SeveralGrossErrorsCostTheirObservationsAndLeaveAFreshSolution)
{
    struct Blunder {
        int type;
        const char *from;
        const char *to;
        double by;
    };
    struct Case {
        const char *what;
        double convergence;
        double tolerance; // relative, of the ellipses: those of the last pass's coordinates
        std::vector<Blunder> blunders;
    };
    const Case cases[] = {
        {"large blunders, a pass limit to reach the solution", 1e-7, 1e-9,
         {{otDist, "P02", "P06", 10.0}, {otBrng, "P06", "P07", -54.0 * Gon},
          {otDist, "P10", "C3", 0.05}, {otBrng, "P08", "P12", 0.020 * Gon},
          {otDist, "P03", "P07", -0.2}, {otBrng, "P09", "P05", 0.5 * Gon},
          {otDist, "P08", "P12", 0.08}}},
        {"small blunders, rejected from the same coordinates", 0.1, 2e-4,
         {{otDist, "P10", "C3", 0.05}, {otBrng, "P08", "P12", 0.020 * Gon},
          {otDist, "P03", "P07", -0.06}, {otBrng, "P09", "P05", -0.025 * Gon},
          {otDist, "P08", "P12", 0.07}, {otBrng, "P02", "P03", 0.03 * Gon},
          {otDist, "P05", "P09", -0.05}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        AdjustmentOptions options;
        options.convergence = c.convergence;
        options.max_iterations = 50;

        Network network = CleanNetwork();
        std::vector<int> spoiled;
        for (const Blunder &b : c.blunders) {
            spoiled.push_back(FindObservation(network, b.type, b.from, b.to));
            network.observations[static_cast<std::size_t>(spoiled.back())].value += b.by;
        }
        // A bearing given whole turns off is the same bearing: no blunder.
        const int turned = FindObservation(network, otBrng, "C1", "P02");
        network.observations[static_cast<std::size_t>(turned)].value += 4.0 * M_PI;

        const AdjustmentResult result = AdjustNetwork(network, options, Units(), {});
        ASSERT_TRUE(result.solved) << result.error;
        EXPECT_TRUE(result.converged) << ConvergenceText(result);
        for (int o = 0; o < network.ObservationCount(); ++o) {
            const bool blunder = std::find(spoiled.begin(), spoiled.end(), o) != spoiled.end();
            EXPECT_EQ(network.observations[static_cast<std::size_t>(o)].state,
                      blunder ? osAutoRejected : osUsed)
                << network.observations[static_cast<std::size_t>(o)].label;
        }
        EXPECT_EQ(result.repeats, static_cast<int>(spoiled.size()));

        Eigen::MatrixXd Q;
        const Eigen::VectorXd expected = IndependentSolution(CleanNetwork(), spoiled, &Q);
        ASSERT_EQ(result.node_ellipses.size(), static_cast<std::size_t>(StationCount));
        for (int i = 0; i < StationCount; ++i) {
            const NetNode &node = network.nodes[static_cast<std::size_t>(i)];
            EXPECT_NEAR(node.easting, expected[2 * i], 2e-5) << node.name;
            EXPECT_NEAR(node.northing, expected[2 * i + 1], 2e-5) << node.name;
            const NodeEllipse fresh =
                GridErrorEllipse(Q(2 * i, 2 * i), Q(2 * i + 1, 2 * i + 1), Q(2 * i, 2 * i + 1));
            const NodeEllipse &ellipse = result.node_ellipses[static_cast<std::size_t>(i)];
            EXPECT_NEAR(ellipse.semi_major, fresh.semi_major, c.tolerance * fresh.semi_major) << node.name;
            EXPECT_NEAR(ellipse.semi_minor, fresh.semi_minor, c.tolerance * fresh.semi_minor) << node.name;
        }
    }
}

// Auto-Weight puts a blunder's w on the critical value, however little the others check it: the
// repeats end at once rather than creeping towards it, one pass of the whole network at a time.
TEST(NetworkBlunders, AutoWeightingEndsInFewRepeatsWhateverTheRedundancy)
{
    AdjustmentOptions options;
    options.auto_weight = true;
    options.auto_reject = false;
    // The same distance with ever smaller SDs: ever less redundancy.
    for (const double shrink : {1.0, 5.0, 20.0, 100.0}) {
        SCOPED_TRACE(shrink);
        const int spoiled = FindObservation(CleanNetwork(), otDist, "P10", "C3");
        Network clean = CleanNetwork();
        clean.observations[static_cast<std::size_t>(spoiled)].sd /= shrink;
        const AdjustmentResult before = AdjustNetwork(clean, options, Units(), {});
        ASSERT_EQ(before.repeats, 0);
        const auto i = static_cast<std::size_t>(spoiled);
        const double sd = clean.observations[i].sd;
        const double r = before.residual_sd[i] * before.residual_sd[i] / (sd * sd);

        Network network = clean;
        network.observations[i].value += 6.0 * sd / std::sqrt(r); // w about 6
        const AdjustmentResult result = AdjustNetwork(network, options, Units(), {});
        ASSERT_TRUE(result.converged) << ConvergenceText(result);
        EXPECT_EQ(network.observations[i].state, osAutoWeighted);
        EXPECT_LE(result.repeats, 3) << "redundancy number " << r;
        EXPECT_NEAR(std::fabs(result.w_stats[i]), result.critical_value, 1e-6);
        for (const int o : result.used_observations)
            EXPECT_LE(std::fabs(result.w_stats[static_cast<std::size_t>(o)]), result.critical_value * (1 + 1e-9));
    }
}
