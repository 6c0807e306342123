// The station and NADCON tables of the data-table window, on the reference fixture and files in
// a temporary folder.
#include "Gui/Logic/DataTableRows.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include <gtest/gtest.h>

#include "DatabaseFiles.h"
#include "Domain/Stations/KelvarinStation.h"
#include "Domain/Stations/StationFile.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a fresh temporary folder with the reference fixture written into it and opened as
// ref. dir is declared before ref, so the database object is destroyed before the folder object.
class DataTableRowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ref = DatabaseFiles::OpenReference(DatabaseFiles::WriteReferenceFile(dir.Path()));
    }
    TestSupport::TempDir dir;
    std::unique_ptr<Domain::EPSG::EPSG_DB> ref;
};

// A NADCON header: identification, program, columns, rows, layers, then the five floats.
void WriteNadconHeader(const fs::path &path, int columns, int rows, float minLon, float dLon,
                       float minLat, float dLat)
{
    // 96 bytes in all: a 16-byte identification at offset 0, the program name at 56, three int32
    // counts at 64 and five floats at 76 (76 + 5 × 4 = 96).
    char bytes[96] = {};
    std::memcpy(bytes, "NADCON TEST GRID", 16);
    std::memcpy(bytes + 56, "NADGRD  ", 8);
    const std::int32_t counts[3] = {columns, rows, 1};
    std::memcpy(bytes + 64, counts, sizeof counts);
    const float limits[5] = {minLon, dLon, minLat, dLat, 0.0f};
    std::memcpy(bytes + 76, limits, sizeof limits);
    std::ofstream(path, std::ios::binary).write(bytes, sizeof bytes);
}

} // namespace

TEST_F(DataTableRowsTest, StationRowsShowGridColumnsOnlyWithAGridCRS)
{
    // The station file lives in the test's own folder, and it is read before any station is added
    // to it.
    StationFile stations((dir.Path() / "Default.stn").string(), nullptr);
    stations.Read();
    KelvarinStation plain;
    plain.SetName("no grid");
    plain.geog_crs_code = 23031; // a projected CRS shows its base CRS's name
    plain.geog_uom_code = 9102;
    plain.latitude = 0.5;
    plain.convergence = StationNotComputed;
    plain.scale_factor = StationNotComputed;
    plain.SetRemarks("north, then east");
    ASSERT_GE(stations.AddStation(plain), 0);
    KelvarinStation gridded = plain;
    gridded.SetName("on the grid");
    // Only this copy gets a grid CRS, so only its row should fill the grid columns 14 to 21.
    gridded.grid_crs_code = 23031;
    gridded.grid_uom_code = 9001;
    gridded.easting = 500000.0;
    gridded.epoch = 2024.5;
    ASSERT_GE(stations.AddStation(gridded), 0);

    Gui::TextTable grid;
    // The call returns the number of stations. The table holds one heading row plus one row per
    // station, and 27 columns: the row number and 26 fields.
    ASSERT_EQ(Gui::FillStationTable(grid, stations, ref.get()), 2);
    ASSERT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(grid.ColumnCount(), 27);
    EXPECT_EQ(grid.Cell(0, 1), "STATION_CODE");
    EXPECT_EQ(grid.Cell(0, 26), "DEPRECATED");
    EXPECT_EQ(grid.Cell(1, 0), "1") << "rows are numbered from 1, as in every table";
    EXPECT_EQ(grid.Cell(1, 1), "34000");
    EXPECT_EQ(grid.Cell(1, 3), "ED50");
    EXPECT_EQ(grid.Cell(1, 6), "degree");
    for (int c = 14; c <= 21; ++c)
        EXPECT_EQ(grid.Cell(1, c), "") << "column " << c;
    EXPECT_EQ(grid.Cell(1, 22), "north, then east");
    EXPECT_EQ(grid.Cell(1, 9), "") << "no epoch, not an epoch 0";
    EXPECT_EQ(grid.Cell(2, 9), "2024.5");
    // Column 14 shows the grid CRS's own projected name, while column 3 of the same row shows its
    // base CRS, ED50.
    EXPECT_EQ(grid.Cell(2, 14), "ED50 / UTM zone 31N");
    EXPECT_EQ(grid.Cell(2, 17), "metre");
    EXPECT_EQ(grid.Cell(2, 20), "NOT COMPUTED");
    EXPECT_EQ(grid.Cell(2, 21), "NOT COMPUTED");
    EXPECT_EQ(grid.Cell(2, 26), "No");
    // Rows 1 to 2 give the station codes in row order.
    EXPECT_EQ(Gui::CodesOfRows(grid, 1, 2), (std::vector<int>{34000, 34001}));
}

// A station on CRSs and units of another database (a user database's own codes) shows their
// codes where a name stands and its values as stored, never a blank row: the grid columns too.
TEST_F(DataTableRowsTest, CRSsAndUnitsTheDatabaseLacksAreShownByTheirCodes)
{
    StationFile stations((dir.Path() / "Default.stn").string(), nullptr);
    stations.Read();
    KelvarinStation s;
    s.SetName("elsewhere");
    s.geog_crs_code = 40000;
    s.geog_uom_code = 40010;
    s.latitude = 0.875;
    s.longitude = -0.0625;
    s.height_uom_code = 40011;
    s.height = 12.5;
    s.grid_crs_code = 40001;
    s.grid_uom_code = 9001;
    s.easting = 1465895.123456789;
    s.northing = 18354695.987654321;
    s.elevation_uom_code = 9003; // US survey feet, which this database lacks
    s.elevation = 269.786205833333;
    s.convergence = StationNotComputed;
    s.scale_factor = 0.9996;
    ASSERT_GE(stations.AddStation(s), 0);

    Gui::TextTable grid;
    ASSERT_EQ(Gui::FillStationTable(grid, stations, ref.get()), 1);
    // Easting and northing are cut to three decimals (18354695.987654321 rounds to 18354695.988).
    // The elevation in an unknown unit keeps every stored digit, and the angles in unknown unit
    // 40010 appear as stored radians.
    const std::map<int, std::string> expected = {
        {3, "CRS 40000 (not in the active database)"},
        {4, "0.875"},
        {5, "-0.0625"},
        {6, "Unit 40010 (not in the active database): shown in radians"},
        {7, "12.5"},
        {8, "Unit 40011 (not in the active database)"},
        {13, ""}, // no geocentric unit: none held
        {14, "CRS 40001 (not in the active database)"},
        {15, "1465895.123"},
        {16, "18354695.988"},
        {17, "metre"},
        {18, "269.786205833333"},
        {19, "Unit 9003 (not in the active database)"},
        {20, "NOT COMPUTED"},
    };
    // The heading is streamed with each failure, so a mismatch names its column.
    for (const auto &[column, text] : expected)
        EXPECT_EQ(grid.Cell(1, column), text) << grid.Cell(0, column);
}

TEST_F(DataTableRowsTest, NadconFilesWithUnreadableHeadersLeaveBlankRows)
{
    const fs::path folder = dir.Path() / "Nadcon";
    fs::create_directories(folder);
    // A grid of 4 columns and 3 rows starting at 40 N, 80 W, with a step of 0.25 degrees both
    // ways.
    WriteNadconHeader(folder / "test.las", 4, 3, -80.0f, 0.25f, 40.0f, 0.25f);
    std::ofstream(folder / "bad.los", std::ios::binary) << "short";
    std::ofstream(folder / "notes.txt") << "not a grid";
    Gui::TextTable grid;
    // The valid file and the too-short one each give a row, and notes.txt gives none, hence 2.
    ASSERT_EQ(Gui::FillNadconTable(grid, 33, ref.get()), 2);
    EXPECT_EQ(grid.Cell(0, 2), "AREA_SOUTH_BOUND_LAT");
    int good = -1, blank = -1;
    // The row holding test.las is the good one, and the only other row, from bad.los, is the blank
    // one.
    for (int r = 1; r < grid.RowCount(); ++r)
        (grid.Cell(r, 1) == "test.las" ? good : blank) = r;
    ASSERT_GT(good, 0);
    ASSERT_GT(blank, 0);
    EXPECT_EQ(grid.Cell(good, 2), "40");
    EXPECT_EQ(grid.Cell(good, 3), "40.75");
    EXPECT_EQ(grid.Cell(good, 4), "-80");
    EXPECT_EQ(grid.Cell(good, 5), "-79");
    EXPECT_EQ(grid.Cell(good, 6), "4");
    // An unreadable header blanks all nine cells, its file name and row number included.
    for (int c = 0; c < 9; ++c)
        EXPECT_EQ(grid.Cell(blank, c), "") << c;
    Gui::TextTable boxes;
    Gui::FillNadconTable(boxes, 34, ref.get());
    // Type 34 heads the same columns as bounding-box limits where type 33 names them as area
    // limits.
    EXPECT_EQ(boxes.Cell(0, 2), "BBOX_SOUTH_BOUND_LAT");
}
