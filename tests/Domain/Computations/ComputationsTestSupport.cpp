/*
 * Builds the fixtures the computation tests share: an in-memory unit lookup, paths under the test
 * data directory, networks read from text or files, and the expected results of an independent
 * adjustment parsed line by line. Read failures are reported through gtest expectations, so the
 * test fails but the function still returns its network.
 */
#include "ComputationsTestSupport.h"

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "Domain/Computations/NetworkReader.h"
#include "Domain/EPSG/Entities/EntityTypes.h"
#include "support/TestSupport.h"

namespace ComputationsTest {

using Domain::EPSG::UOM;

Domain::UnitLookup Units(double degreeFactorB)
{
    using Domain::EPSG::utAngle;
    using Domain::EPSG::utLength;
    // The map is owned by a shared pointer that the returned lambda captures, so the lookup stays
    // valid after Units returns.
    const auto units = std::make_shared<std::map<int, std::shared_ptr<UOM>>>();
    units->emplace(9001, std::make_shared<UOM>(9001, "metre", utLength, 9001, 1.0, 1.0));
    units->emplace(9002, std::make_shared<UOM>(9002, "foot", utLength, 9001, 0.3048, 1.0));
    units->emplace(9101, std::make_shared<UOM>(9101, "radian", utAngle, 9101, 1.0, 1.0));
    units->emplace(9102, std::make_shared<UOM>(9102, "degree", utAngle, 9101, degreeFactorB, 180.0));
    // Angles written as text ("45 30 00"): no factor.
    units->emplace(9107, std::make_shared<UOM>(9107, "degree minute second", utAngle, 9102, 0.0, 0.0));
    return [units](int code) -> const UOM * {
        const auto found = units->find(code);
        // An unknown code gives nullptr instead of inserting an entry.
        return found == units->end() ? nullptr : found->second.get();
    };
}

std::filesystem::path DataFile(const std::string &name)
{
    return TestSupport::DataDir() / "computations" / name;
}

Domain::Network ReadText(const std::string &text)
{
    std::istringstream in(text);
    Domain::Network network;
    Domain::NetworkReadResult result;
    // EXPECT rather than ASSERT: the test goes on after a read failure, with the reader's error
    // text in the message.
    EXPECT_TRUE(Domain::ReadNetwork(in, Units(), network, result)) << result.error;
    return network;
}

Domain::Network ReadDataFile(const std::string &name, const Domain::UnitLookup &units)
{
    Domain::Network network;
    Domain::NetworkReadResult result;
    EXPECT_TRUE(Domain::ReadNetworkFile(DataFile(name).string(), units, network, result))
        << result.error;
    return network;
}

Expected ReadExpected(const std::string &name)
{
    Expected expected;
    std::ifstream in(DataFile(name + ".expected"));
    EXPECT_TRUE(in.good()) << name;
    std::string line;
    // A line whose first word is none of the four keys is skipped.
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string key;
        fields >> key;
        if (key == "options") {
            Domain::AdjustmentOptions &o = expected.options;
            int scale, reject, weight;
            // Field order: convergence, pass limit, auto-scale flag, confidence index, power
            // index, auto-reject flag, auto-weight flag. Each flag is read as an int, and any
            // nonzero value turns it on.
            fields >> o.convergence >> o.max_iterations >> scale >> o.confidence_index >>
                o.power_index >> reject >> weight;
            o.auto_scale = scale != 0;
            o.auto_reject = reject != 0;
            o.auto_weight = weight != 0;
        } else if (key == "summary") {
            fields >> expected.nodes >> expected.observations >> expected.variance_factor >>
                expected.dof >> expected.passes;
        } else if (key == "node") {
            // The row number is read and dropped, so the vectors are indexed by their order in the
            // file.
            int row;
            ExpectedNode n;
            fields >> row >> n.e >> n.n >> n.h >> n.semi_major >> n.semi_minor >> n.orientation >>
                n.reliability >> n.reliability_obs;
            expected.node.push_back(n);
        } else if (key == "obs") {
            int row;
            ExpectedObservation o;
            fields >> row >> o.state >> o.sd >> o.residual >> o.sv >> o.w >> o.mde;
            expected.obs.push_back(o);
        }
    }
    return expected;
}

} // namespace ComputationsTest
