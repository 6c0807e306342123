// The reader on units looked up in an EPSG database, as the adjustment window reads files.
#include <cmath>
#include <sstream>

#include <gtest/gtest.h>

#include "ComputationsTestSupport.h"
#include "Domain/Computations/NetworkReader.h"
#include "Domain/EPSG/Database/RefDbFixture.h"

using namespace Domain;

TEST(NetworkReaderDatabase, LooksUnitsUpInTheDatabase)
{
    const auto db = RefDb::Open();
    const UnitLookup units = MakeDatabaseUnitLookup(db.get());
    Network network;
    NetworkReadResult result;
    ASSERT_TRUE(ReadNetworkFile(ComputationsTest::DataFile("sample.txt").string(), units, network,
                                result))
        << result.error;
    EXPECT_NEAR(network.observations[3].value, 16.7 * M_PI / 180.0, 1e-13);

    // A code that the database lacks, and no database at all, are the same refusal.
    std::istringstream unknown("[NODES]\n1 A 9001 0 0 0\n2 B 9 0 0 0\n");
    EXPECT_FALSE(ReadNetwork(unknown, units, network, result));
    EXPECT_EQ(result.error, "Invalid unit of measure code in datafile record 3");
    std::istringstream closed("[NODES]\n1 A 9001 0 0 0\n");
    EXPECT_FALSE(ReadNetwork(closed, MakeDatabaseUnitLookup(nullptr), network, result));
    EXPECT_EQ(result.error, "Invalid unit of measure code in datafile record 2");
    EXPECT_EQ(network.NodeCount(), 3); // still the sample
}
