// Station export on real files, with units from the reference database.
#include "Domain/Stations/StationExport.h"

#include "StationDbFixture.h"
#include "StationTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using StationTest::FileBytes;
using StationTest::MakeStation;

// Factor from degrees to radians: the station's latitude and longitude are held in radians, so
// SetUp and the tests give them as degrees times kDeg.
constexpr double kDeg = 3.14159265358979323846 / 180.0;

// Builds parms with every output group off except the one named by the member pointer, e.g.
// Only(&StationExportParms::output_epoch) makes each line the epoch alone, "2010.50"; the
// delimiter and decimals keep their defaults.
StationExportParms Only(bool StationExportParms::*flag)
{
    StationExportParms p;
    // All eight group flags are cleared first, so a group that is on by default cannot leak into
    // the line.
    p.output_name = p.output_geog = p.output_dmsh = p.output_geog_height = false;
    p.output_grid = p.output_grid_elev = p.output_geocen = p.output_epoch = false;
    p.*flag = true;
    return p;
}

class StationExportTest : public ::testing::Test {
protected:
    // Skips every test of the fixture, with the database's reason, when the reference database
    // cannot be built; otherwise fills each group of one station so that a missing field in a line
    // comes from the parms alone.
    void SetUp() override
    {
        std::string why;
        db = StationTest::ReferenceDb(&why);
        if (db == nullptr)
            GTEST_SKIP() << why;
        station = MakeStation(34000, "PT 1");
        station.latitude = -33.5 * kDeg;
        station.longitude = 151.25 * kDeg;
        station.height = 100.0;
        station.easting = 334567.891;
        station.northing = 6291234.5;
        station.elevation = 80.25;
        station.X = -4646000.1234;
        station.Y = 2553000.5;
        station.Z = -3500000.0;
        station.epoch = 2010.5;
        station.grid_crs_code = 32756;
    }

    // The exported text of the stations, or the error text.
    std::string Export(const StationExportParms &parms, const std::vector<KelvarinStation> &stations,
                       Domain::EPSG::EPSG_DB *database)
    {
        // Each call writes the same file in the test's own directory, replacing the previous
        // export.
        const std::string path = (dir / "export.txt").string();
        std::string error;
        // Cleared so that the notes checked after a call are that call's notes only.
        notes.clear();
        if (!ExportStations(path, database, parms, stations, error, &notes))
            return "error: " + error;
        return FileBytes(path);
    }

    TestSupport::TempDir dir;
    Domain::EPSG::EPSG_DB *db = nullptr;
    KelvarinStation station;
    std::vector<std::string> notes;
};

TEST_F(StationExportTest, LinesHoldTheChosenGroupsInTheirFormats)
{
    StationExportParms dms;
    dms.output_dmsh = true;
    StationExportParms decimal;
    decimal.ndp_deg = 0;
    decimal.delimiter = '\t';
    StationExportParms spaced = Only(&StationExportParms::output_name);
    spaced.delimiter = ' ';
    StationExportParms elevationAndEpoch = Only(&StationExportParms::output_grid_elev);
    elevationAndEpoch.output_epoch = true;

    struct Case {
        const char *what;
        StationExportParms parms;
        std::string line;
    };
    // Each line ends in CRLF; the defaults write name, decimal degrees to 8 places, height,
    // easting, northing and elevation to 3 places, e.g. -33.5 degrees becomes -33.50000000, and in
    // DMS 33,30,00.0000,S.
    const Case cases[] = {
        {"defaults", StationExportParms(),
         "PT 1,-33.50000000,151.25000000,100.000,334567.891,6291234.500,80.250"},
        {"dms", dms, "PT 1,33,30,00.0000,S,151,15,00.0000,E,100.000,334567.891,6291234.500,80.250"},
        {"blank in name", spaced, "PT_1"},
        {"geocentric only", Only(&StationExportParms::output_geocen), "-4646000.123,2553000.500,-3500000.000"},
        {"epoch only", Only(&StationExportParms::output_epoch), "2010.50"},
        {"elevation and epoch", elevationAndEpoch, "80.250,2010.50"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Export(c.parms, {station}, db), c.line + "\r\n") << c.what;

    station.latitude = 45.2 * kDeg;
    station.longitude = -1.7 * kDeg;
    // With ndp_deg 0 the degrees round to whole numbers: 45.2 gives 45 and -1.7 gives -2;
    // tab-delimited.
    EXPECT_EQ(Export(decimal, {station}, db), "PT 1\t45\t-2\t100.000\t334567.891\t6291234.500\t80.250\r\n");
}

TEST_F(StationExportTest, NamesAreDataWithOnlyTheDelimiterReplaced)
{
    // A name is written as its bytes: only the delimiter is replaced (a comma becomes an
    // underscore), percent sequences stay text, an empty name is an empty field and UTF-8 passes
    // unchanged.
    StationExportParms p = Only(&StationExportParms::output_name);
    p.output_epoch = true;
    KelvarinStation comma = station, percent = station, empty = station, accented = station;
    comma.SetName("A,B");
    percent.SetName("100%s %n");
    empty.SetName("");
    accented.SetName("Z\xC3\xBCrich");
    EXPECT_EQ(Export(p, {station, comma, percent, empty, accented}, db),
              "PT 1,2010.50\r\nA_B,2010.50\r\n100%s %n,2010.50\r\n,2010.50\r\nZ\xC3\xBCrich,2010.50\r\n");
}

TEST_F(StationExportTest, LengthsAreConvertedToMetresWithTheirOwnUnits)
{
    StationExportParms p = Only(&StationExportParms::output_geog_height);
    p.output_grid_elev = true;
    station.height = 100.0;
    station.height_uom_code = 9002; // foot
    station.elevation = 100.0;
    station.elevation_uom_code = 9001;
    // A height of 100 in foot (9002) is 100 x 0.3048 = 30.480 m; an elevation in metre (9001)
    // stays 100.000.
    EXPECT_EQ(Export(p, {station}, db), "30.480,100.000\r\n");

    // A length whose unit is not known is no length in metres: an empty field, and a note.
    for (int unknown : {1234, 9102 /* degree */}) {
        SCOPED_TRACE(unknown);
        station.height_uom_code = unknown;
        EXPECT_EQ(Export(p, {station}, db), ",100.000\r\n");
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(notes[0], "1 of 1 stations have no length unit that the database holds: those fields are empty.");
    }
    // No unit at all: the station has no height (an elevation was all its record held).
    station.height_uom_code = 0;
    // Code 0 reads as no height at all, which gets a note of its own rather than the note about an
    // unknown unit.
    EXPECT_EQ(Export(p, {station}, db), ",100.000\r\n");
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0], "1 of 1 stations have no ellipsoidal height: those fields are empty.");
    station.height_uom_code = 9002;
    // Without a database, foot cannot be converted, so the height is empty again.
    EXPECT_EQ(Export(p, {station}, nullptr), ",100.000\r\n") << "without a database only metres are known";

    // Grid and geocentric groups the same.
    StationExportParms all = Only(&StationExportParms::output_grid);
    all.output_geocen = true;
    station.grid_uom_code = 1234;
    station.geocen_uom_code = 9003; // US survey foot
    // An unknown grid unit empties easting and northing; US survey foot (9003) converts X, Y, Z,
    // e.g. -4646000.1234 x 1200/3937 gives -1416103.670.
    EXPECT_EQ(Export(all, {station}, db), ",,-1416103.670,778156.109,-1066802.134\r\n");
}

TEST_F(StationExportTest, SecondsThatRoundTo60CarryIntoTheMinute)
{
    StationExportParms p = Only(&StationExportParms::output_geog);
    p.output_dmsh = true;
    // 59.99999 seconds rounds to 60.0000 at four places, so it carries: 10 20 59.99999 N becomes
    // 10 21 00.0000 N, and 5 59 59.99996 W becomes 006 00 00.0000 W, with longitude degrees padded
    // to three digits.
    station.latitude = (10 + 20 / 60.0 + 59.99999 / 3600.0) * kDeg;
    station.longitude = -(5 + 59 / 60.0 + 59.99996 / 3600.0) * kDeg;
    EXPECT_EQ(Export(p, {station}, db), "10,21,00.0000,N,006,00,00.0000,W\r\n");
}

TEST_F(StationExportTest, RefusalsComeInOrderAndWriteNothing)
{
    StationExportParms none = Only(&StationExportParms::output_name);
    none.output_name = false;
    std::string error = "untouched";
    const std::string path = (dir / "x.txt").string();
    // The refusals are checked in this order: no fields, then no stations, then no file, then the
    // open. Each call passes inputs that fail only at the next check.
    EXPECT_FALSE(ExportStations("", db, none, {}, error));
    EXPECT_EQ(error, "No output fields selected.");
    EXPECT_FALSE(ExportStations("", db, StationExportParms(), {}, error));
    EXPECT_EQ(error, "No stations to export.");
    EXPECT_FALSE(ExportStations("", db, StationExportParms(), {station}, error));
    EXPECT_EQ(error, "No file specified.");
    const std::string unreachable = (dir / "no" / "x.txt").string();
    EXPECT_FALSE(ExportStations(unreachable, db, StationExportParms(), {station}, error));
    // The message begins with the path and a blank line, then the system's reason; the missing
    // directory is not created.
    EXPECT_EQ(error.rfind("Unable to open output file :" + unreachable + ".\n\n", 0), 0u) << error;
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(fs::exists(dir / "no"));

    error = "untouched";
    ASSERT_TRUE(ExportStations(path, db, StationExportParms(), {station}, error));
    // A successful export leaves the error text as it was.
    EXPECT_EQ(error, "untouched");
}

TEST_F(StationExportTest, AnExistingFileIsReplacedOnlyByACompleteExport)
{
    const std::string path = (dir / "export.txt").string();
    StationTest::WriteBytes(path, "previous export");
    std::string error;
    {
        // A 10-byte size limit makes the write of two stations fail. The previous file stays whole
        // and nothing is left beside it, since the directory still holds one entry.
        StationTest::FileSizeLimit limit(10);
        EXPECT_FALSE(ExportStations(path, db, StationExportParms(), {station, station}, error));
    }
    EXPECT_EQ(error.rfind("Unable to write output file :" + path + ".", 0), 0u) << error;
    EXPECT_EQ(FileBytes(path), "previous export");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);

    // With the limit gone, a complete export does replace the file.
    ASSERT_TRUE(ExportStations(path, db, Only(&StationExportParms::output_name), {station}, error));
    EXPECT_EQ(FileBytes(path), "PT 1\r\n");
}

// An export over a file the user made read-only is refused with the reason and changes nothing.
TEST_F(StationExportTest, AReadOnlyFileIsNotReplaced)
{
    const std::string path = (dir / "export.txt").string();
    StationTest::WriteBytes(path, "previous export");
    // Owner- and group-read only. The refused export must neither write the file nor restore write
    // permission, as checked below.
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read);
    std::string error;
    EXPECT_FALSE(ExportStations(path, db, StationExportParms(), {station}, error));
    EXPECT_EQ(error.rfind("Unable to open output file :" + path + ".", 0), 0u) << error;
    EXPECT_NE(error.find("read-only"), std::string::npos) << error;
    EXPECT_EQ(FileBytes(path), "previous export");
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::group_read);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

// A value a station never had is an empty field, never a 0 that reads as data; the notes count them.
TEST_F(StationExportTest, ValuesAStationDoesNotHaveAreEmptyFields)
{
    // Each copy lacks one group: a zero grid CRS code, a zero geographic CRS code, or a zero
    // epoch.
    KelvarinStation noGrid = station, noGeographic = station, noEpoch = station;
    noGrid.SetName("NOGRID");
    noGrid.grid_crs_code = 0;
    noGrid.easting = noGrid.northing = noGrid.elevation = 0.0;
    noGeographic.SetName("NOGEO");
    noGeographic.geog_crs_code = 0;
    noEpoch.SetName("NOEPOCH");
    noEpoch.epoch = 0.0;
    const std::vector<KelvarinStation> stations = {station, noGrid, noGeographic, noEpoch};

    StationExportParms all;
    all.output_geocen = all.output_epoch = true;
    // No geographic CRS empties latitude, longitude, height and X, Y, Z. No grid CRS with zero
    // values empties easting, northing and elevation. The notes come in the order geographic,
    // grid, elevation, epoch, each counting the stations out of all exported.
    EXPECT_EQ(Export(all, stations, db),
              "PT 1,-33.50000000,151.25000000,100.000,334567.891,6291234.500,80.250,-4646000.123,2553000.500,"
              "-3500000.000,2010.50\r\n"
              "NOGRID,-33.50000000,151.25000000,100.000,,,,-4646000.123,2553000.500,-3500000.000,2010.50\r\n"
              "NOGEO,,,,334567.891,6291234.500,80.250,,,,2010.50\r\n"
              "NOEPOCH,-33.50000000,151.25000000,100.000,334567.891,6291234.500,80.250,-4646000.123,2553000.500,"
              "-3500000.000,\r\n");
    EXPECT_EQ(notes, (std::vector<std::string>{"1 of 4 stations have no geographic coordinates: those fields are empty.",
                                               "1 of 4 stations have no grid coordinates: those fields are empty.",
                                               "1 of 4 stations have no elevation: those fields are empty.",
                                               "1 of 4 stations have no epoch: those fields are empty."}));

    // DMS keeps its eight columns; a field the user did not ask for is not counted.
    StationExportParms dms = Only(&StationExportParms::output_geog);
    dms.output_dmsh = true;
    dms.delimiter = ' ';
    // A station without geographic coordinates still writes eight DMS columns, so seven blank
    // delimiters. The grid groups are off, so NOGRID adds no grid note.
    EXPECT_EQ(Export(dms, {noGeographic, noGrid}, db), "       \r\n33 30 00.0000 S 151 15 00.0000 E\r\n");
    EXPECT_EQ(notes, std::vector<std::string>{"1 of 2 stations have no geographic coordinates: those fields are empty."});

    // An elevation read from a geographic file has no grid CRS with it, and is still written.
    KelvarinStation elevationOnly = noGrid;
    elevationOnly.SetName("ELEV");
    elevationOnly.elevation = 42.5;
    // With a zero grid CRS, 42.5 is still written while NOGRID's 0.0 is empty, leaving a line of
    // CRLF alone.
    EXPECT_EQ(Export(Only(&StationExportParms::output_grid_elev), {elevationOnly, noGrid}, db),
              "42.500\r\n\r\n");
    EXPECT_EQ(notes, std::vector<std::string>{"1 of 2 stations have no elevation: those fields are empty."});

    // The note names what is empty: eastings and northings written without an elevation are no
    // stations without grid coordinates.
    KelvarinStation gridOnly = station;
    gridOnly.SetName("GRIDONLY");
    // Elevation unit code 0 means no elevation, while easting and northing are written. The notes
    // count NOGRID under grid, and both GRIDONLY and NOGRID under elevation.
    gridOnly.elevation_uom_code = 0;
    StationExportParms grid = Only(&StationExportParms::output_grid);
    grid.output_grid_elev = true;
    EXPECT_EQ(Export(grid, {station, gridOnly, noGrid}, db),
              "334567.891,6291234.500,80.250\r\n334567.891,6291234.500,\r\n,,\r\n");
    EXPECT_EQ(notes, (std::vector<std::string>{"1 of 3 stations have no grid coordinates: those fields are empty.",
                                               "2 of 3 stations have no elevation: those fields are empty."}));
}

} // namespace
