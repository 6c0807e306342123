// A batch of stations when memory runs out inside it: every allocation from the Nth on fails, N
// taken in turn through the batch's start and each of its adds, and then memory comes back and
// the batch is committed. A batch that lost a station refuses and says why, also when not even
// the words of the failure could be made, and the file keeps none of it; a batch that lost
// nothing puts all of it in the file.
#include "Domain/Stations/StationFile.h"

#include "StationTestSupport.h"
#include "support/FailingAllocations.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using StationTest::MakeStation;
using StationTest::WriteBytes;

const std::vector<KelvarinStation> &Added()
{
    static const std::vector<KelvarinStation> added = {MakeStation(0, "A1"), MakeStation(0, "A2"),
                                                       MakeStation(0, "A3"), MakeStation(0, "A4")};
    return added;
}

// A station file of three stations, read.
struct ThreeStations {
    ThreeStations() : path((dir / "stations.stn").string())
    {
        std::string bytes;
        for (int code : {1001, 1002, 1003}) {
            const KelvarinStation s = MakeStation(code, "S" + std::to_string(code));
            bytes.append(reinterpret_cast<const char *>(&s), sizeof s);
        }
        WriteBytes(path, bytes);
        EXPECT_TRUE(file.Read()) << file.GetErrorText();
    }
    TestSupport::TempDir dir;
    std::string path;
    StationFile file{path, nullptr};
};

// The names of the stations the file on disk holds, read by a file object of its own.
std::vector<std::string> NamesOnDisk(const std::string &path)
{
    StationFile fresh(path, nullptr);
    EXPECT_TRUE(fresh.Read()) << fresh.GetErrorText();
    std::vector<std::string> names;
    for (const KelvarinStation &record : fresh.GetRecords())
        names.push_back(record.GetName());
    return names;
}

struct BatchRun {
    bool reached = false; // the allocation to fail was reached
    bool failed = false;  // the batch said it failed
    std::string error;    // and why
    int committed = 0;    // what Commit gave, memory back
};

// Begins a batch on the file and adds the four stations, every allocation from the `first`th on
// failing (0: none fails); then commits with memory back. `allocations` receives the number the
// start and the adds made.
BatchRun BatchOf4(StationFile &file, std::size_t expected, std::uint64_t first, std::uint64_t *allocations = nullptr)
{
    BatchRun run;
    const std::vector<KelvarinStation> &added = Added(); // made before the count
    std::optional<StationFile::Batch> batch;              // in place: no allocation of the test's own
    {
        TestSupport::FailedAllocationsFrom failing(first);
        batch.emplace(file, expected);
        for (const KelvarinStation &record : added)
            batch->Add(record);
        const std::uint64_t counted = failing.Stop();
        if (allocations != nullptr)
            *allocations = counted;
    }
    run.reached = TestSupport::AllocationWasFailed();
    run.failed = batch->Failed();
    run.error = batch->GetError();
    run.committed = batch->Commit();
    return run;
}

// With no room made ahead (0 expected) the third add needs memory for the records; with room for
// four, the adds need none, and what fails is the start.
TEST(StationBatchFailures, ABatchThatLostAStationRefusesAndTheFileKeepsNoneOfIt)
{
    const std::vector<std::string> before = {"S1001", "S1002", "S1003"};
    const std::vector<std::string> after = {"S1001", "S1002", "S1003", "A1", "A2", "A3", "A4"};
    for (const std::size_t expected : {std::size_t{0}, std::size_t{4}}) {
        std::uint64_t allocations = 0;
        {
            ThreeStations clean;
            const BatchRun run = BatchOf4(clean.file, expected, 0, &allocations);
            ASSERT_FALSE(run.failed) << run.error;
            ASSERT_EQ(run.committed, 3);
            ASSERT_EQ(NamesOnDisk(clean.path), after);
        }
        ASSERT_GT(allocations, 0u);
        for (std::uint64_t n = 1; n <= allocations; ++n) {
            SCOPED_TRACE("expected " + std::to_string(expected) + ", every allocation from " + std::to_string(n) +
                         " of " + std::to_string(allocations) + " failed");
            ThreeStations o;
            const BatchRun run = BatchOf4(o.file, expected, n);
            EXPECT_TRUE(run.reached);
            if (run.committed < 0) {
                EXPECT_FALSE(run.error.empty()) << "the batch failed without a reason";
                EXPECT_FALSE(o.file.GetErrorText().empty()) << "Commit refused without a reason";
                EXPECT_EQ(NamesOnDisk(o.path), before) << "a refused batch changed the file";
                EXPECT_EQ(o.file.GetCount(), 3);
            } else {
                EXPECT_FALSE(run.failed) << "a failed batch was committed: " << run.error;
                EXPECT_EQ(run.committed, 3);
                EXPECT_EQ(NamesOnDisk(o.path), after) << "the file took part of the batch";
                EXPECT_EQ(o.file.GetCount(), 7);
            }
            if (HasFailure())
                return; // the first N that fails says it all
        }
    }
}

} // namespace
