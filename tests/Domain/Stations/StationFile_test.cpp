#include "Domain/Stations/StationFile.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

TEST(StationFile, ReadCreatesAMissingFileEmptyAndLeavesAnExistingOneAlone)
{
    TestSupport::TempDir dir;
    const fs::path missing = dir / "Default.stn";
    {
        StationFile file(missing.string(), nullptr);
        EXPECT_FALSE(fs::exists(missing)); // the constructor touches nothing
        EXPECT_TRUE(file.Read());
        EXPECT_TRUE(fs::exists(missing));
        EXPECT_EQ(fs::file_size(missing), 0u);
    }

    const fs::path existing = dir / "Survey.stn";
    const std::string bytes(2 * 1788, 'S');
    std::ofstream(existing, std::ios::binary) << bytes;
    {
        StationFile file(existing.string(), nullptr);
        EXPECT_TRUE(file.Read());
    }
    std::ifstream in(existing, std::ios::binary);
    std::ostringstream kept;
    kept << in.rdbuf();
    EXPECT_EQ(kept.str(), bytes);

    StationFile nowhere((dir / "no" / "such" / "folder.stn").string(), nullptr);
    EXPECT_FALSE(nowhere.Read());
}

} // namespace
