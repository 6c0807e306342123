// Units, data files and the independent fixtures of the network-adjustment tests.
#pragma once

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Domain/Computations/NetworkAdjustment.h"
#include "Domain/Computations/NetworkData.h"
#include "Domain/EPSG/Entities/UOM.h"

namespace ComputationsTest {

// Metre, foot, radian and degree, without a database. The degree's factor b is pi unless given
// (the EPSG data holds pi to 15 digits).
Domain::UnitLookup Units(double degreeFactorB = M_PI);

// tests/data/computations/<name>.
std::filesystem::path DataFile(const std::string &name);

// Reads a data text into a network; fails the test (and returns an empty network) on error.
Domain::Network ReadText(const std::string &text);
Domain::Network ReadDataFile(const std::string &name, const Domain::UnitLookup &units = Units());

// What the independent adjustment (tools/adjust_network_check.py) gives for one data file.
struct ExpectedNode {
    double e, n, h, semi_major, semi_minor, orientation, reliability;
    int reliability_obs;
};
struct ExpectedObservation {
    int state;
    double sd, residual, sv, w, mde;
};
struct Expected {
    Domain::AdjustmentOptions options;
    int nodes = 0, observations = 0, dof = 0, passes = 0;
    double variance_factor = 0.0;
    std::vector<ExpectedNode> node;
    std::vector<ExpectedObservation> obs;
};
Expected ReadExpected(const std::string &name);

} // namespace ComputationsTest
