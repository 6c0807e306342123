// libFuzzer target: the network-adjustment data-file reader on arbitrary bytes. Every unit code
// is known (metre-like), so the fuzzer reaches past the unit checks into the field splitting,
// the ID matching, the completion of a grid network and the observation counts. A network that
// reads is then adjusted for one pass without a report: the adjustment must refuse or solve what
// the reader accepts, never crash.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "Domain/Computations/NetworkAdjustment.h"
#include "Domain/Computations/NetworkReader.h"
#include "Domain/EPSG/Entities/EntityTypes.h"
#include "Domain/EPSG/Entities/UOM.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const Domain::EPSG::UOM metre(9001, "metre", Domain::EPSG::utLength, 9001, 1.0, 1.0);
    static const Domain::EPSG::UOM degree(9102, "degree", Domain::EPSG::utAngle, 9101,
                                          3.14159265358979323846, 180.0);
    const Domain::UnitLookup units = [](int code) -> const Domain::EPSG::UOM * {
        if (code == 9102)
            return &degree;
        return code == 0 ? nullptr : &metre;
    };
    std::istringstream in(std::string(reinterpret_cast<const char *>(data), size));
    Domain::Network network;
    Domain::NetworkReadResult result;
    if (!Domain::ReadNetwork(in, units, network, result))
        return 0;
    // Small networks only: the adjustment's cost is not what is being fuzzed.
    if (network.NodeCount() <= 50 && network.ObservationCount() <= 200) {
        Domain::AdjustmentOptions options;
        options.max_iterations = 1;
        Domain::AdjustNetwork(network, options, units, Domain::AdjustmentReportSettings{});
    }
    return 0;
}
