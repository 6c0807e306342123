// The import and conversion engine on real files and the reference database built from the EPSG
// dataset: step lists, imports into a station file, converted files, the questions it asks and
// the runs it refuses.
#include "Domain/Stations/StationImport.h"

#include "Domain/EPSG/Geodesy/Epsg_geo.h"
#include "Domain/EPSG/Grids/NTv2GridFile.h"
#include "Domain/EPSG/Projections/Projection.h"
#include "Domain/EPSG/Projections/ProjectionFactory.h"
#include "Domain/Stations/StationExport.h"
#include "Domain/Stations/StationFile.h"
#include "StationDbFixture.h"
#include "support/FailingAllocations.h"
#include "support/KilledChild.h"
#include "StationTestSupport.h"
#include "support/TestSupport.h"
#include "Utils/Angularutils.h"
#include "Utils/Stringutils.h"
#include "Utils/Utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Domain::FileSummary;
using Domain::StationImport;
using Domain::StationImportPrompter;
using StationTest::Card;
using StationTest::Crs;
using StationTest::FileBytes;
using StationTest::Operation;
using StationTest::ScriptedPrompter;
using StationTest::WriteBytes;

constexpr double kDeg = 3.14159265358979323846 / 180.0;
// How a summary says that a receiver card holds three points.
const std::string kReceiverNote = " (3 for each receiver card, one per receiver group)";
// How a summary ends for a run without a transformation.
const std::string kNoTransformation = "; transformation: none";

// The rows of a reference file of tests/data/stations ("#" lines are comments), each of `columns`
// numbers; none when the file is missing or a row is not that.
std::vector<std::vector<double>> ReferenceRows(const std::string &name, std::size_t columns)
{
    std::ifstream in(TestSupport::DataDir() / "stations" / name);
    std::vector<std::vector<double>> rows;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        const std::vector<std::string> v = SplitText(line, ' ', true);
        if (v.size() != columns) {
            ADD_FAILURE() << name << ": " << line;
            return {};
        }
        std::vector<double> row;
        for (const std::string &text : v)
            row.push_back(TextToFloat(text, 0));
        rows.push_back(row);
    }
    return rows;
}

// The bytes of a station file of three stations, S1001 to S1003 under codes 1001 to 1003.
std::string ThreeStationsFile()
{
    std::string bytes;
    for (int code : {1001, 1002, 1003}) {
        const KelvarinStation s = StationTest::MakeStation(code, "S" + std::to_string(code));
        bytes.append(reinterpret_cast<const char *>(&s), sizeof s);
    }
    return bytes;
}

class StationImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        if (StationTest::ReferenceDb(&why) == nullptr)
            GTEST_SKIP() << why;
    }

    // Parameters of a run from `from` to `to` (0: none) through operation `op` (0: none).
    StationImportProcessParms Parms(int mode, int from, int to, int op, int fileType, const std::string &format,
                                    const std::vector<std::string> &files, const std::string &delimiter = ",")
    {
        StationImportProcessParms p;
        p.mode = mode;
        p.input_crs = Crs(from);
        p.output_crs = to != 0 ? Crs(to) : nullptr;
        p.transformation = op != 0 ? Operation(op) : nullptr;
        p.parms.input_file_type = fileType;
        p.parms.format_string = format;
        p.parms.delimiter = delimiter;
        p.parms.from_crs_code = from;
        p.parms.to_crs_code = to;
        for (const std::string &name : files)
            p.input_files.push_back((dir / name).string());
        return p;
    }

    std::string Path(const std::string &name) const { return (dir / name).string(); }

    // Prepares and runs; the engine's messages are kept.
    bool Run(const StationImportProcessParms &p, StationFile *file = nullptr)
    {
        StationImport run(p, StationTest::ReferenceDb(), file, nullptr, &prompter);
        const bool ok = run.Prepare() && run.Run();
        messages = run.GetMessages();
        results = run.GetResults();
        return ok;
    }

    std::unique_ptr<StationFile> OpenStationFile()
    {
        auto file = std::make_unique<StationFile>(Path("stations.stn"), Crs(4326));
        EXPECT_TRUE(file->Read());
        return file;
    }

    TestSupport::TempDir dir;
    ScriptedPrompter prompter;
    std::vector<std::string> messages;
    std::vector<Domain::StationImportFileResult> results;
};

TEST_F(StationImportTest, StepListsFollowTheKindsOfTheTwoCRSs)
{
    using V = std::vector<ImportProcessStep>;
    struct Case {
        int from, to, op, fileType;
        const char *format;
        V steps;
    };
    const Case cases[] = {
        {4230, 0, 0, ifDelimited, "nDdz", V{InputGeographicToGrid, InputGeographicToGeocentric}},
        {4230, 32631, 1133, ifDelimited, "nDdz",
         V{GeographicTransformation, OutputGeographicToGrid, OutputGeographicToGeocentric}},
        {23031, 0, 0, ifDelimited, "nENv", V{InputGridToGeographic, InputGeographicToGeocentric}},
        {23031, 0, 0, ifDelimited, "nDdz", V{InputGeographicToGrid, InputGeographicToGeocentric}},
        {23031, 0, 0, ifP190, "", V{InputGridToGeographic, InputGeographicToGeocentric}},
        {23031, 4326, 1133, ifDelimited, "nENv",
         V{InputGridToGeographic, GeographicTransformation, OutputGeographicToGrid, OutputGeographicToGeocentric}},
        {4978, 0, 0, ifDelimited, "nXYZ", V{InputGeocentricToGeographic}},
        {4978, 4978, 0, ifDelimited, "nXYZ", V{GeographicTransformation, OutputGeocentricToGeographic}},
        {4978, 32631, 0, ifDelimited, "nXYZ",
         V{InputGeocentricToGeographic, GeographicTransformation, OutputGeographicToGrid,
           OutputGeographicToGeocentric}},
    };
    for (const Case &c : cases) {
        const StationImportProcessParms p = Parms(0, c.from, c.to, c.op, c.fileType, c.format, {});
        StationImport run(p, StationTest::ReferenceDb(), nullptr, nullptr, &prompter);
        ASSERT_TRUE(run.Prepare()) << c.from << " -> " << c.to;
        EXPECT_EQ(run.GetSteps(), c.steps) << c.from << " -> " << c.to << " " << c.format;
    }
    EXPECT_TRUE(prompter.boxes.empty());
}

TEST_F(StationImportTest, DifferentDatumsWithoutAnOperationAreRefused)
{
    const StationImportProcessParms p = Parms(1, 4230, 32631, 0, ifDelimited, "nDdz", {"a.csv"});
    WriteBytes(Path("a.csv"), "p,50,2,0\n");
    EXPECT_FALSE(Run(p));
    ASSERT_EQ(prompter.boxes.size(), 1u);
    EXPECT_EQ(prompter.boxes[0].kind, 'E');
    EXPECT_NE(prompter.boxes[0].text.find("ED50"), std::string::npos) << prompter.boxes[0].text;
    EXPECT_FALSE(fs::exists(Path("a.out.csv")));
}

TEST_F(StationImportTest, ImportOfGeographicValuesStoresThemWithGeocentricOnTheSameCRS)
{
    WriteBytes(Path("geo.csv"), "/ comment\nA,50.5,2.25,100\nB,-10,-20.5,0");
    auto file = OpenStationFile();
    ASSERT_TRUE(Run(Parms(0, 4230, 0, 0, ifDelimited, "nDdz", {"geo.csv"}), file.get()));
    ASSERT_EQ(file->GetCount(), 2); // a last line without a line end counts
    const KelvarinStation &a = file->GetStation(0);
    EXPECT_EQ(a.GetName(), "A");
    EXPECT_EQ(a.code, 34000);
    EXPECT_NEAR(a.latitude, 50.5 * kDeg, 1e-15);
    EXPECT_NEAR(a.longitude, 2.25 * kDeg, 1e-15);
    EXPECT_EQ(a.height, 100.0);
    EXPECT_EQ(a.geog_crs_code, 4230);
    EXPECT_EQ(a.grid_crs_code, 0);
    EXPECT_EQ(a.convergence, StationNotComputed); // no grid: nothing to compute them on
    EXPECT_EQ(a.scale_factor, StationNotComputed);
    double X, Y, Z;
    std::string error;
    ASSERT_TRUE(Domain::EPSG::GeographicToGeocentric(Crs(4230), a.latitude, a.longitude, 100, &X, &Y, &Z, error));
    EXPECT_EQ(a.X, X);
    EXPECT_EQ(a.Y, Y);
    EXPECT_EQ(a.Z, Z);
    EXPECT_NEAR(file->GetStation(1).longitude, -20.5 * kDeg, 1e-15);

    StationFile again(Path("stations.stn"), nullptr);
    ASSERT_TRUE(again.Read());
    EXPECT_EQ(again.GetCount(), 2);
}

TEST_F(StationImportTest, ImportOfGridValuesKeepsThemAndAddsTheInverse)
{
    WriteBytes(Path("grid.txt"), "P1   450000.0  5800000.0  12.5\r\n");
    auto file = OpenStationFile();
    ASSERT_TRUE(Run(Parms(0, 23031, 0, 0, ifFixedWidth, "nnnnnEEEEEEEE  NNNNNNNNN  vvvv", {"grid.txt"}),
                    file.get()));
    ASSERT_EQ(file->GetCount(), 1);
    const KelvarinStation &s = file->GetStation(0);
    EXPECT_EQ(s.GetName(), "P1");
    EXPECT_EQ(s.easting, 450000.0);
    EXPECT_EQ(s.northing, 5800000.0);
    EXPECT_EQ(s.elevation, 12.5);
    EXPECT_EQ(s.height_uom_code, 0); // an elevation is no ellipsoidal height
    EXPECT_EQ(s.grid_crs_code, 23031);
    EXPECT_EQ(s.geog_crs_code, 4230);
    std::string error;
    std::unique_ptr<Domain::EPSG::Projection> utm(Domain::EPSG::CreateProjection(Crs(23031), error));
    ASSERT_TRUE(utm) << error;
    double E = 0, N = 0, conv, k;
    ASSERT_TRUE(utm->TryForward(s.latitude, s.longitude, &E, &N, &conv, &k));
    EXPECT_NEAR(E, 450000.0, 1e-6);
    EXPECT_NEAR(N, 5800000.0, 1e-6);
    EXPECT_EQ(s.geocen_uom_code, 0); // nor are X, Y, Z computed from one
}

TEST_F(StationImportTest, ConversionFromGridThroughATransformationWritesTheOutputCRS)
{
    WriteBytes(Path("in.csv"), "/ header kept\nP1,450000,5800000,10\n");
    StationImportProcessParms p = Parms(1, 23031, 4326, 1133, ifDelimited, "nENv", {"in.csv"});
    p.parms.output_dmsh = false;
    p.parms.ndp_deg = 9;
    p.parms.output_geocen = false;
    ASSERT_TRUE(Run(p)) << (prompter.boxes.empty() ? "" : prompter.boxes[0].text);
    const std::string out = FileBytes(Path("in.out.csv"));
    ASSERT_EQ(out.substr(0, 15), "/ header kept\r\n");

    // The same point by hand: inverse UTM on ED50, then the three shifts of 1133.
    std::string error;
    std::unique_ptr<Domain::EPSG::Projection> utm(Domain::EPSG::CreateProjection(Crs(23031), error));
    double lat, lon, X, Y, Z, h;
    ASSERT_TRUE(utm->TryInverse(450000, 5800000, &lat, &lon));
    ASSERT_TRUE(Domain::EPSG::GeographicToGeocentric(Crs(4230), lat, lon, 10, &X, &Y, &Z, error));
    ASSERT_TRUE(Domain::EPSG::GeocentricToGeographic(Crs(4326), X - 87, Y - 98, Z - 121, &lat, &lon, &h, error));
    const std::vector<std::string> fields = SplitText(out.substr(15), ',', true);
    ASSERT_EQ(fields.size(), 7u) << out;
    EXPECT_EQ(fields[0], "P1");
    EXPECT_NEAR(TextToFloat(fields[1], 0), lat / kDeg, 2e-9);
    EXPECT_NEAR(TextToFloat(fields[2], 0), lon / kDeg, 2e-9);
    EXPECT_EQ(fields[3], ""); // the elevation was the shift's approximate height, and is no height
    // WGS 84 has no easting and northing: the ED50 ones are not written in their place.
    EXPECT_EQ(fields[4], "");
    EXPECT_EQ(fields[5], "");
    EXPECT_EQ(fields[6], "10.000");
    EXPECT_EQ(out.substr(out.size() - 2), "\r\n");
}

TEST_F(StationImportTest, GeocentricInputReachesAProjectedOutput)
{
    // A point of WGS 84 given geocentric, converted to WGS 84 / UTM zone 31N.
    double X, Y, Z;
    std::string error;
    ASSERT_TRUE(Domain::EPSG::GeographicToGeocentric(Crs(4326), 52 * kDeg, 3 * kDeg, 45, &X, &Y, &Z, error));
    char line[200];
    std::snprintf(line, sizeof line, "G1 %.4f %.4f %.4f\n", X, Y, Z);
    WriteBytes(Path("xyz.txt"), line);
    StationImportProcessParms p = Parms(1, 4978, 32631, 0, ifDelimited, "nXYZ", {"xyz.txt"}, " ");
    p.parms.output_option = 0;
    p.parms.file_name_modifier = "_utm";
    p.parms.output_delimiter = ',';
    ASSERT_TRUE(Run(p));
    const std::string out = FileBytes(Path("xyz_utm.txt"));
    EXPECT_EQ(out.substr(0, 35), "G1,52,00,00.0000,N,003,00,00.0000,E") << out;
    EXPECT_NE(out.find(",45.000,500000.000,"), std::string::npos) << out; // on the central meridian
}

TEST_F(StationImportTest, OutputNamesAndTheRefusalToOverwriteTheInput)
{
    StationImportProcessParms p = Parms(1, 4326, 4326, 0, ifDelimited, "nDdz", {"a.csv", "points"});
    p.parms.file_name_modifier = "_wgs";
    StationImport run(p, StationTest::ReferenceDb(), nullptr, nullptr, &prompter);
    EXPECT_EQ(run.OutputPathFor(Path("a.csv")), Path("a_wgs.csv"));
    EXPECT_EQ(run.OutputPathFor(Path("points")), Path("points_wgs"));
    EXPECT_EQ(run.OutputPathFor(Path("survey.txt")), Path("survey_wgs.txt"));

    p.parms.output_option = 1;
    p.parms.output_folder = "converted";
    StationImport toFolder(p, StationTest::ReferenceDb(), nullptr, nullptr, &prompter);
    EXPECT_EQ(toFolder.OutputPathFor(Path("a.csv")), (dir / "converted" / "a.csv").string());

    // Empty modifier, or the input's own folder: refused before any file is opened.
    WriteBytes(Path("a.csv"), "p,1,2,3\n");
    const std::string before = FileBytes(Path("a.csv"));
    for (const auto &[option, text] : {std::pair{0, ""}, std::pair{1, "."}, std::pair{1, ""}}) {
        StationImportProcessParms same = Parms(1, 4326, 4326, 0, ifDelimited, "nDdz", {"a.csv"});
        same.parms.output_option = option;
        (option == 0 ? same.parms.file_name_modifier : same.parms.output_folder) = text;
        prompter.boxes.clear();
        EXPECT_FALSE(Run(same));
        ASSERT_EQ(prompter.boxes.size(), 1u);
        EXPECT_NE(prompter.boxes[0].text.find("would replace its input"), std::string::npos);
    }
    EXPECT_EQ(FileBytes(Path("a.csv")), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
}

TEST_F(StationImportTest, ConversionIntoARelativeFolderBesideTheInput)
{
    WriteBytes(Path("a.csv"), "p,1,2,3\n");
    StationImportProcessParms p = Parms(1, 4326, 4326, 0, ifDelimited, "nDdz", {"a.csv"});
    p.parms.output_option = 1;
    p.parms.output_folder = "output";
    p.parms.use_mask_for_output = true;
    p.parms.output_dmsh = false;
    p.parms.ndp_deg = 2;
    ASSERT_TRUE(Run(p));
    EXPECT_EQ(FileBytes((dir / "output" / "a.csv").string()), "p,1.00,2.00,3.000\r\n");
}

TEST_F(StationImportTest, ExistingOutputIsAskedAboutAndSurvivesAFailedRun)
{
    WriteBytes(Path("a.csv"), "p,1,2,3\nq,4,5,6\n");
    WriteBytes(Path("a.out.csv"), "precious");
    const StationImportProcessParms p = Parms(1, 4326, 4326, 0, ifDelimited, "nDdz", {"a.csv"});

    prompter.answers = {StationImportPrompter::IdNo};
    EXPECT_FALSE(Run(p));
    ASSERT_EQ(prompter.boxes.size(), 1u);
    EXPECT_EQ(prompter.boxes[0].kind, 'W');
    EXPECT_EQ(prompter.boxes[0].text, "File exists: " + Path("a.out.csv") + " \n\nOverwrite?");
    EXPECT_EQ(prompter.boxes[0].buttons, StationImportPrompter::YesNoCancel | StationImportPrompter::DefaultSecond);
    EXPECT_EQ(FileBytes(Path("a.out.csv")), "precious");

    // Yes, but the disk fills up: the error names the file and the old content stays.
    prompter.boxes.clear();
    prompter.answers = {StationImportPrompter::IdYes};
    {
        StationTest::FileSizeLimit limit(20);
        EXPECT_FALSE(Run(p));
    }
    ASSERT_EQ(prompter.boxes.size(), 2u);
    EXPECT_EQ(prompter.boxes[1].kind, 'E');
    EXPECT_EQ(prompter.boxes[1].text.rfind("Unable to write output file:\n\n" + Path("a.out.csv"), 0), 0u);
    EXPECT_EQ(FileBytes(Path("a.out.csv")), "precious");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 2);

    prompter.boxes.clear();
    prompter.answers = {StationImportPrompter::IdYes};
    EXPECT_TRUE(Run(p));
    EXPECT_NE(FileBytes(Path("a.out.csv")), "precious");
}

TEST_F(StationImportTest, SeveralInputsAskOnceAndAMissingSecondFileStopsTheRun)
{
    WriteBytes(Path("a.csv"), "p,1,2,3\n");
    WriteBytes(Path("b.csv"), "q,1,2,3\n");
    WriteBytes(Path("a.out.csv"), "old a");
    WriteBytes(Path("b.out.csv"), "old b");
    prompter.answers = {StationImportPrompter::IdYes};
    ASSERT_TRUE(Run(Parms(1, 4326, 4326, 0, ifDelimited, "nDdz", {"a.csv", "b.csv"})));
    ASSERT_EQ(prompter.boxes.size(), 1u);
    EXPECT_EQ(prompter.boxes[0].text, "These files exist and would be replaced:\n\n" + Path("a.out.csv") + "\n" +
                                          Path("b.out.csv") + "\n\nReplace all existing files?");
    EXPECT_EQ(prompter.boxes[0].buttons, StationImportPrompter::YesNoCancel | StationImportPrompter::DefaultSecond);
    EXPECT_EQ(FileBytes(Path("b.out.csv")).substr(0, 2), "q,");

    prompter.boxes.clear();
    fs::remove(Path("a.out.csv"));
    EXPECT_FALSE(Run(Parms(1, 4326, 4326, 0, ifDelimited, "nDdz", {"a.csv", "missing.csv"})));
    EXPECT_EQ(FileBytes(Path("a.out.csv")).substr(0, 2), "p,"); // the first file is complete
    ASSERT_EQ(prompter.boxes.size(), 1u);
    EXPECT_EQ(prompter.boxes[0].text,
              "Unable to open file:\n\n" + Path("missing.csv") + "\n\nNo such file or directory");
}

TEST_F(StationImportTest, WrongFieldCountsAreReportedAndSkipped)
{
    const std::string longName(300, 'L');
    WriteBytes(Path("a.csv"), "p1,1,2,3\np2,1,2\n" + longName + ",1,2,3\n");
    auto file = OpenStationFile();
    ASSERT_TRUE(Run(Parms(0, 4326, 0, 0, ifDelimited, "nDdz", {"a.csv"}), file.get()));
    EXPECT_EQ(messages,
              (std::vector<std::string>{
                  "WARNING: Number of fields in record 2 of " + Path("a.csv") +
                      " is 3 but number of fields in format description is 4",
                  "This record has not been processed:", "p2,1,2", "",
                  Path("a.csv") + ", record 3: name \"" + longName + "\" is stored as \"" + std::string(80, 'L') +
                      "\" (cut from 300 characters to the field's 80)",
                  Path("a.csv") + ": 3 records read: 2 stations imported (1 with a changed name), 1 refused, 0 skipped" +
                      kNoTransformation}));
    ASSERT_EQ(file->GetCount(), 2); // a line of 300 characters is one record
    EXPECT_EQ(file->GetStation(1).GetName(), std::string(80, 'L'));
}

TEST_F(StationImportTest, AStationFileThatCannotBeWrittenStopsTheImport)
{
    WriteBytes(Path("a.csv"), "p1,1,2,3\np2,4,5,6\n");
    auto file = OpenStationFile();
    {
        StationTest::FileSizeLimit limit(1000); // not even one record fits
        EXPECT_FALSE(Run(Parms(0, 4326, 0, 0, ifDelimited, "nDdz", {"a.csv"}), file.get()));
    }
    EXPECT_EQ(file->GetCount(), 0);
    EXPECT_EQ(fs::file_size(Path("stations.stn")), 0u);
    ASSERT_EQ(prompter.boxes.size(), 1u); // once, not once per station
    EXPECT_EQ(prompter.boxes[0].text.rfind("Unable to write station file:\n\n", 0), 0u);
    EXPECT_NE(prompter.boxes[0].text.find("None of the 2 stations read from " + Path("a.csv") + " has been added."),
              std::string::npos)
        << prompter.boxes[0].text;
}

// An import inside which an allocation fails, each in turn (spread over them in the ordinary
// run), adds all its stations or none: the station file, the records in memory and their index
// agree, and a failure is said; the same import run again adds them all.
TEST_F(StationImportTest, AnImportThatFailsInsideAddsAllItsStationsOrNone)
{
    std::string input;
    for (int i = 0; i < 20; ++i)
        input += "p" + std::to_string(i) + "," + std::to_string(i) + ",2,3\n";
    WriteBytes(Path("a.csv"), input);
    const std::string threeStations = ThreeStationsFile();
    const StationImportProcessParms parms = Parms(0, 4326, 0, 0, ifDelimited, "nDdz", {"a.csv"});
    const auto fresh = [&] {
        WriteBytes(Path("stations.stn"), threeStations);
        prompter.boxes.clear();
        return OpenStationFile();
    };
    const auto agrees = [&](const StationFile &file, const std::string &context) {
        const std::string disk = StationTest::FileBytes(Path("stations.stn"));
        const auto &records = file.GetRecords();
        EXPECT_TRUE(disk == std::string(reinterpret_cast<const char *>(records.data()),
                                        records.size() * sizeof(KelvarinStation)))
            << context << ": the records in memory are not those of the file";
        for (std::size_t i = 0; i < records.size(); ++i)
            EXPECT_EQ(file.IndexOfCode(records[i].code), static_cast<int>(i)) << context;
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 2) << context;
    };
    {
        auto file = fresh(); // the reference database's records read once
        ASSERT_TRUE(Run(parms, file.get()));
    }
    std::uint64_t allocations = 0;
    {
        auto file = fresh();
        TestSupport::FailedAllocation counting(0);
        const bool ok = Run(parms, file.get());
        allocations = counting.Stop();
        ASSERT_TRUE(ok);
        ASSERT_EQ(file->GetCount(), 23);
    }
    for (const std::uint64_t n : TestSupport::AllocationsToFail(allocations, 30, 60)) {
        const std::string context = "allocation " + std::to_string(n) + " of " + std::to_string(allocations);
        auto file = fresh();
        bool ok = false, threw = false;
        {
            TestSupport::FailedAllocation failing(n);
            try {
                ok = Run(parms, file.get());
            } catch (const std::bad_alloc &) {
                threw = true; // the window's handler says "Not enough memory to finish the command"
            }
        }
        agrees(*file, context);
        if (ok || (threw && file->GetCount() == 23)) {
            // Made whole (a throw once the stations are in place is the summary's, not theirs).
            EXPECT_EQ(file->GetCount(), 23) << context;
        } else {
            EXPECT_EQ(file->GetCount(), 3) << context;
            if (!threw) {
                EXPECT_FALSE(prompter.boxes.empty()) << context << ": a failed import said nothing";
            }
            ASSERT_TRUE(Run(parms, file.get())) << context << ", run again";
            EXPECT_EQ(file->GetCount(), 23) << context << ", run again";
            agrees(*file, context + ", run again");
        }
        if (HasFailure())
            return;
    }
}

// A station file that cannot be written is said before a record is read, and nothing is taken.
TEST_F(StationImportTest, AReadOnlyStationFileIsSaidBeforeAnyRecordIsRead)
{
    WriteBytes(Path("a.csv"), "p1,1,2,3\np2,4,5,6\n");
    auto file = OpenStationFile();
    fs::permissions(Path("stations.stn"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_FALSE(Run(Parms(0, 4326, 0, 0, ifDelimited, "nDdz", {"a.csv"}), file.get()));
    ASSERT_EQ(prompter.boxes.size(), 1u);
    EXPECT_EQ(prompter.boxes[0].text.rfind("Unable to write station file:\n\n", 0), 0u) << prompter.boxes[0].text;
    EXPECT_NE(prompter.boxes[0].text.find("read-only"), std::string::npos) << prompter.boxes[0].text;
    ASSERT_EQ(messages.size(), 1u) << "no record was read";
    EXPECT_EQ(messages[0].rfind(Path("a.csv") + ": not imported: unable to write the station file (", 0), 0u)
        << messages[0];
    EXPECT_EQ(file->GetCount(), 0);
}

// Opens the failure windows of an import that asks first: window A from the answer to the
// question until the first record is read (the batch begins there), window B while the first
// record is read and stored. In A the `failA`th allocation fails; in B every one from the
// `failB`th on (0: none). What each window counted is kept.
struct FailureWindows : StationImportPrompter, Domain::StationImportObserver {
    int ErrorBox(const std::string &, int) override { return IdOk; }
    int WarningBox(const std::string &, int) override { return IdOk; }
    int InformationBox(const std::string &, int) override
    {
        TestSupport::StartCountingAllocations(failA); // last: nothing of the test's own counted
        return IdYes;
    }
    void ImportProgress(int) override
    {
        if (++calls == 1) {
            countedA = TestSupport::StopCountingAllocations();
            failedA = TestSupport::AllocationWasFailed();
            TestSupport::StartFailingAllocationsFrom(failB);
        } else if (calls == 2) {
            countedB = TestSupport::StopCountingAllocations();
        }
    }
    std::uint64_t failA = 0, failB = 0;
    int calls = 0;
    std::uint64_t countedA = 0, countedB = 0;
    bool failedA = false;
};

// The room of a batch is a help, and a batch without it needs memory for its first station: when
// that runs out, the batch holds no station and has lost one. Such an import adds nothing and
// says so; it never reports the station imported. Each allocation between the question and the
// first record is failed in turn; where the import goes on without it (the room was not made),
// every allocation from the Nth on fails as the first record is read and stored.
TEST_F(StationImportTest, AnImportWhoseBatchLostAStationReportsNothingImported)
{
    // One station and 999 records that hold none: 1000 records, so the import asks first.
    std::string input = "p1,1,2,3\n";
    for (int i = 0; i < 999; ++i)
        input += "x\n";
    WriteBytes(Path("a.csv"), input);
    const std::string threeStations = ThreeStationsFile();
    const StationImportProcessParms parms = Parms(0, 4326, 0, 0, ifDelimited, "nDdz", {"a.csv"});
    struct Outcome {
        bool ok = false, threw = false;
        FailureWindows windows;
        int count = 0; // stations in the file on disk
    };
    const auto run = [&](std::uint64_t failA, std::uint64_t failB) {
        auto outcome = std::make_unique<Outcome>();
        WriteBytes(Path("stations.stn"), threeStations);
        auto file = OpenStationFile();
        outcome->windows.failA = failA;
        outcome->windows.failB = failB;
        {
            StationImport import(parms, StationTest::ReferenceDb(), file.get(), &outcome->windows,
                                 &outcome->windows);
            const bool prepared = import.Prepare();
            try {
                outcome->ok = prepared && import.Run();
            } catch (const std::bad_alloc &) {
                outcome->threw = true;
            }
            // A throw may leave a window open.
            if (outcome->windows.calls == 0) {
                outcome->windows.countedA = TestSupport::StopCountingAllocations();
                outcome->windows.failedA = TestSupport::AllocationWasFailed();
            }
            TestSupport::StopCountingAllocations();
            results = import.GetResults();
        }
        StationFile fresh(Path("stations.stn"), nullptr);
        EXPECT_TRUE(fresh.Read());
        outcome->count = fresh.GetCount();
        EXPECT_EQ(file->GetCount(), outcome->count) << "the records in memory are not those of the file";
        return outcome;
    };
    const auto clean = run(0, 0);
    ASSERT_TRUE(clean->ok);
    ASSERT_EQ(clean->count, 4);
    ASSERT_GT(clean->windows.countedA, 0u);
    int roomless = 0; // runs in which the room was not made and the import went on
    for (std::uint64_t a = 1; a <= clean->windows.countedA; ++a) {
        const auto withoutA = run(a, 0);
        ASSERT_TRUE(withoutA->windows.failedA) << "allocation " << a << " was not reached";
        if (!withoutA->ok) {
            EXPECT_EQ(withoutA->count, 3) << "allocation " << a; // the batch could not begin
            continue;
        }
        ASSERT_EQ(withoutA->count, 4) << "allocation " << a;
        ++roomless;
        for (std::uint64_t b = 1; b <= withoutA->windows.countedB; ++b) {
            const std::string context = "allocation " + std::to_string(a) + " failed, then every one from " +
                                        std::to_string(b) + " of " + std::to_string(withoutA->windows.countedB);
            const auto o = run(a, b);
            ASSERT_EQ(results.size(), 1u) << context;
            const Domain::StationImportFileResult &result = results[0];
            if (o->count == 4) {
                EXPECT_TRUE(o->ok || o->threw) << context;
                EXPECT_TRUE(o->threw || (result.written && result.done == 1)) << context;
            } else if (!result.not_run.empty()) {
                // The input could not be read on (its reader ran out of memory): the file is said
                // not run, and that nothing of it was added.
                EXPECT_EQ(o->count, 3) << context;
                EXPECT_FALSE(result.written) << context;
                const std::string said = FileSummary(result, false);
                EXPECT_EQ(said.rfind("a.csv: not imported: ", 0), 0u) << context << ": " << said;
                EXPECT_NE(said.find("nothing of it was added"), std::string::npos) << context << ": " << said;
            } else {
                EXPECT_EQ(o->count, 3) << context;
                EXPECT_FALSE(o->ok) << context << ": the station is not in the file, yet the import succeeded";
                EXPECT_FALSE(result.written) << context;
                EXPECT_EQ(result.done, 0) << context << ": reported imported, yet not in the file";
            }
            if (HasFailure())
                return;
        }
    }
    EXPECT_GT(roomless, 0) << "no run went on without the batch's room";
}

TEST_F(StationImportTest, ImportsOf1000StationsOrMoreAskFirst)
{
    // Records of the wrong shape count as expected stations but add none, so the runs stay quick.
    std::string lines;
    for (int i = 0; i < 999; ++i)
        lines += "x\n";
    WriteBytes(Path("999.csv"), lines);
    WriteBytes(Path("1000.csv"), lines + "x\n");
    auto file = OpenStationFile();
    EXPECT_TRUE(Run(Parms(0, 4326, 0, 0, ifDelimited, "nDdz", {"999.csv"}), file.get()));
    EXPECT_TRUE(prompter.boxes.empty());
    EXPECT_EQ(messages.size(), 4u * 999 + 2); // and the summary, which says no record was read

    prompter.answers = {StationImportPrompter::IdNo};
    EXPECT_FALSE(Run(Parms(0, 4326, 0, 0, ifDelimited, "nDdz", {"1000.csv"}), file.get()));
    ASSERT_EQ(prompter.boxes.size(), 1u);
    EXPECT_EQ(prompter.boxes[0].kind, 'I');
    EXPECT_EQ(prompter.boxes[0].text, "1000 stations will be imported\n\nContinue?");
    EXPECT_EQ(prompter.boxes[0].buttons, StationImportPrompter::YesNo);
    EXPECT_EQ(messages, std::vector<std::string>{Path("1000.csv") +
                                                 ": not imported: the import of its 1000 stations was declined"});

    StationImportProcessParms fromSecond = Parms(0, 4326, 0, 0, ifDelimited, "nDdz", {"1000.csv"});
    fromSecond.parms.start_record = 2;
    prompter.boxes.clear();
    EXPECT_TRUE(Run(fromSecond, file.get()));
    EXPECT_TRUE(prompter.boxes.empty());
}

TEST_F(StationImportTest, P190MainCardWithAFullReceiverCardGivesFourStations)
{
    const std::string header = Card({{1, "H0100SURVEY AREA"}});
    const std::string main = Card({{1, "SLINE1"}, {20, "  1234"}, {26, "5221"}, {30, "00.00N"}, {36, "00216"},
                                   {41, "00.00E"}, {47, " 450000.0"}, {56, "5800000.0"}, {65, "  12.5"}});
    const std::string receivers =
        Card({{1, "R"}, {2, "  12"}, {6, " 450100.0"}, {15, "5800100.0"}, {24, "  10"}, {28, "  13"},
              {32, " 450200.0"}, {41, "5800200.0"}, {50, "  11"}, {54, "  14"}, {58, " 450300.0"},
              {67, "5800300.0"}, {76, "   9"}, {80, "1"}});
    WriteBytes(Path("line.p190"), header + "\r\n" + main + "\r\n" + receivers + "\r\n");
    auto file = OpenStationFile();
    ASSERT_TRUE(Run(Parms(0, 23031, 0, 0, ifP190, "", {"line.p190"}), file.get()));
    ASSERT_EQ(file->GetCount(), 4);
    EXPECT_EQ(file->GetStation(0).GetName(), "SLINE1" + std::string(15, ' ') + "1234");
    EXPECT_EQ(file->GetStation(1).GetName(), "SP  1234 R12");
    EXPECT_EQ(file->GetStation(2).GetName(), "SP  1234 R13");
    EXPECT_EQ(file->GetStation(3).GetName(), "SP  1234 R14");
    EXPECT_EQ(file->GetStation(0).elevation, 12.5); // as read, not the computed height
    EXPECT_EQ(file->GetStation(3).easting, 450300.0);
    EXPECT_EQ(file->GetStation(3).elevation, 9.0);
    EXPECT_EQ(file->GetStation(3).grid_crs_code, 23031);

    // Converted to P1/90 on WGS 84 / UTM 31N: header card, the two warning lines, the line naming
    // the CRS and the operation, the cards.
    StationImportProcessParms p = Parms(1, 23031, 32631, 1133, ifP190, "", {"line.p190"});
    p.parms.output_format = ofP190;
    ASSERT_TRUE(Run(p));
    const std::string out = FileBytes(Path("line.out.p190"));
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < out.size();) {
        const std::size_t end = out.find("\r\n", at);
        lines.push_back(out.substr(at, end - at));
        at = end + 2;
    }
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], header);
    EXPECT_EQ(lines[1].substr(0, 6), "H2600 ");
    EXPECT_EQ(lines[2].substr(0, 6), "H2600 ");
    EXPECT_EQ(lines[3], Card({{1, "H2600 EPSG:32631 WGS 84 / UTM zone 31N by EPSG:1133 ED50 to WGS 84 (1) forward"}}));
    for (const std::string &line : lines)
        EXPECT_EQ(line.size(), 80u) << line;
    EXPECT_EQ(lines[4].substr(0, 25), main.substr(0, 25));
    EXPECT_EQ(lines[4].substr(64), main.substr(64));
    EXPECT_EQ(lines[5].substr(0, 5), "R  12");
    EXPECT_EQ(lines[5].substr(79), "1");

    // Converted to delimited lines: the header card is dropped, each receiver has a line.
    p.parms.output_format = ofComma;
    p.parms.output_geog = p.parms.output_geog_height = p.parms.output_grid_elev = p.parms.output_geocen = false;
    prompter.answers = {StationImportPrompter::IdYes};
    ASSERT_TRUE(Run(p));
    const std::string text = FileBytes(Path("line.out.p190"));
    EXPECT_EQ(text.substr(0, 6), "H2600 ");
    EXPECT_NE(text.find("\r\nSP  1234 R14,"), std::string::npos) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 7); // three header lines, four points
}

TEST_F(StationImportTest, SPSHeaderWithoutVersion21SwitchesToTheOlderNameWidth)
{
    const std::string s = Card({{1, "S"}, {2, "LINE0001"}, {12, "  101.0"}, {24, "1A"}, {27, "XY"},
                                {47, " 450000.0"}, {56, " 5800000.0"}, {66, "  12.5"}});
    for (const auto &[header, name] :
         {std::pair{std::string("H00 SPS format version num.     SPS V2.1"), std::string("SLINE0001    101.0     1A")},
          std::pair{std::string("H00 SPS format version num.     SPS001"), std::string("SLINE0001    101.0     1A XY")}}) {
        WriteBytes(Path("a.s01"), header + "\n" + s + "\n");
        TestSupport::TempDir own;
        StationFile file((own / "s.stn").string(), nullptr);
        ASSERT_TRUE(file.Read());
        ASSERT_TRUE(Run(Parms(0, 23031, 0, 0, ifSPS, "", {"a.s01"}), &file));
        ASSERT_EQ(file.GetCount(), 1);
        EXPECT_EQ(file.GetStation(0).GetName(), name);
        EXPECT_EQ(file.GetStation(0).elevation, 12.5);
    }
}

struct ProgressRecorder : Domain::StationImportObserver {
    void ImportProgress(int percent) override { seen.push_back(percent); }
    std::vector<int> seen;
};

TEST_F(StationImportTest, ProgressRisesToAHundredPercent)
{
    WriteBytes(Path("a.csv"), "p,1,2,3\nq,1,2,3\n");
    ProgressRecorder progress;
    const StationImportProcessParms p = Parms(1, 4326, 4326, 0, ifDelimited, "nDdz", {"a.csv"});
    StationImport run(p, StationTest::ReferenceDb(), nullptr, &progress, &prompter);
    ASSERT_TRUE(run.Prepare());
    ASSERT_TRUE(run.Run());
    EXPECT_EQ(progress.seen, (std::vector<int>{0, 50, 100}));
}

// A conversion killed part way leaves nothing in its output folder: its output is written to an
// unnamed file that only the end of the run names. Where the file system gives only named
// temporary files, the one left is removed by the next conversion into that output.
TEST_F(StationImportTest, AConversionKilledPartWayLeavesNoFileInItsOutputFolder)
{
    std::string points;
    for (int i = 0; i < 20000; ++i)
        points += "p" + std::to_string(i) + ",1,2,3\n";
    WriteBytes(Path("a.csv"), points);
    StationImportProcessParms p = Parms(1, 4326, 4326, 0, ifDelimited, "nDdz", {"a.csv"});
    p.parms.output_option = 1;
    p.parms.output_folder = (dir / "out").string();
    fs::create_directories(dir / "out");
    // Killed once a tenth of the file is converted.
    struct KillAt : Domain::StationImportObserver {
        explicit KillAt(const std::function<void()> &kill) : kill(kill) {}
        void ImportProgress(int percent) override
        {
            if (percent >= 10)
                kill();
        }
        const std::function<void()> &kill;
    };
    const auto killedRun = [&] {
        return TestSupport::KillPartWay([&](const std::function<void()> &killHere) {
            KillAt observer(killHere);
            StationImport run(p, StationTest::ReferenceDb(), nullptr, &observer, &prompter);
            if (run.Prepare())
                run.Run();
        });
    };
    const auto names = [&] {
        std::vector<std::string> found;
        for (const auto &entry : fs::directory_iterator(dir / "out"))
            found.push_back(entry.path().filename().string());
        return found;
    };
    ASSERT_TRUE(killedRun());
    EXPECT_TRUE(names().empty()) << names().front();

    AtomicFileWriter::AllowUnnamedTemporaryFiles(false);
    ASSERT_TRUE(killedRun());
    AtomicFileWriter::AllowUnnamedTemporaryFiles(true);
    ASSERT_EQ(names().size(), 1u);
    EXPECT_EQ(names().front().rfind(".a.csv.", 0), 0u) << names().front();
    ASSERT_TRUE(Run(p));
    EXPECT_EQ(names(), std::vector<std::string>{"a.csv"});
}

} // namespace

namespace {

// ED50 to WGS 84 / UTM zone 31N through ED50 to WGS 84 (1), file to file, against PROJ's cs2cs on
// the same definition (tests/data/stations/cs2cs_ed50_to_utm31n.txt says how its values were
// made). PROJ passes the heights of these 2D CRSs through, so eastings and northings are compared.
TEST_F(StationImportTest, AgreesWithCs2csWithinAMillimetre)
{
    std::ifstream reference(TestSupport::DataDir() / "stations" / "cs2cs_ed50_to_utm31n.txt");
    ASSERT_TRUE(reference) << "missing fixture";
    std::string input;
    std::vector<std::array<double, 2>> expected;
    int n = 0;
    for (std::string line; std::getline(reference, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        const std::vector<std::string> v = SplitText(line, ' ', true);
        ASSERT_EQ(v.size(), 6u) << line;
        input += "P" + std::to_string(++n) + "," + v[1] + "," + v[0] + "," + v[2] + "\n";
        expected.push_back({TextToFloat(v[3], 0), TextToFloat(v[4], 0)});
    }
    ASSERT_EQ(expected.size(), 4u);
    WriteBytes(Path("ed50.csv"), input);
    StationImportProcessParms p = Parms(1, 4230, 32631, 1133, ifDelimited, "nDdz", {"ed50.csv"});
    p.parms.output_geog = p.parms.output_geog_height = p.parms.output_grid_elev = p.parms.output_geocen = false;
    ASSERT_TRUE(Run(p));
    std::istringstream out(FileBytes(Path("ed50.out.csv")));
    std::size_t i = 0;
    for (std::string line; std::getline(out, line); ++i) {
        const std::vector<std::string> v = SplitText(line, ',', true);
        ASSERT_EQ(v.size(), 3u) << line;
        ASSERT_LT(i, expected.size());
        EXPECT_NEAR(TextToFloat(v[1], 0), expected[i][0], 1e-3) << line;
        EXPECT_NEAR(TextToFloat(v[2], 0), expected[i][1], 1e-3) << line;
    }
    EXPECT_EQ(i, expected.size());
}

} // namespace

namespace {

// Counts what the station file tells its observers.
struct ChangeCounter : StationFileObserver {
    void StationFileChanged(int position) override { positions.push_back(position); }
    std::vector<int> positions;
};

// NAD83 / California zone 3 in US survey feet (2227) beside the same zone in metres (26943):
// imported values keep the unit they are in, the station's unit codes say which, the height is in
// metres, and the positions agree with PROJ's cs2cs (tests/data/stations/cs2cs_nad83_california3_ftus.txt).
TEST_F(StationImportTest, GridValuesAreStoredInTheUnitOfTheirCRS)
{
    constexpr double kFoot = 1200.0 / 3937.0; // US survey foot in metres
    constexpr int kFootCode = 9003;
    const std::vector<std::vector<double>> rows = ReferenceRows("cs2cs_nad83_california3_ftus.txt", 4);
    ASSERT_EQ(rows.size(), 4u);
    // 1 mm on the ground in degrees of latitude, and of longitude at 38 degrees.
    const double mmLat = 1e-3 / 111000.0, mmLon = 1e-3 / (111000.0 * std::cos(38 * kDeg));

    // The first two rows: grid values read in feet, and the same points written in metres.
    std::string feet, metres;
    for (int i = 0; i < 2; ++i) {
        char line[200];
        std::snprintf(line, sizeof line, "F%d,%.5f,%.5f,100\n", i, rows[i][0], rows[i][1]);
        feet += line;
        std::snprintf(line, sizeof line, "M%d,%.5f,%.5f,%.6f\n", i, rows[i][0] * kFoot, rows[i][1] * kFoot,
                      100 * kFoot);
        metres += line;
    }
    WriteBytes(Path("feet.csv"), feet);
    WriteBytes(Path("metres.csv"), metres);
    auto file = OpenStationFile();
    ASSERT_TRUE(Run(Parms(0, 2227, 0, 0, ifDelimited, "nENv", {"feet.csv"}), file.get()));
    ASSERT_TRUE(Run(Parms(0, 26943, 0, 0, ifDelimited, "nENv", {"metres.csv"}), file.get()));
    ASSERT_EQ(file->GetCount(), 4);
    for (int i = 0; i < 2; ++i) {
        const KelvarinStation &f = file->GetStation(i);
        const KelvarinStation &m = file->GetStation(2 + i);
        EXPECT_EQ(f.easting, rows[i][0]);
        EXPECT_EQ(f.northing, rows[i][1]);
        EXPECT_EQ(f.elevation, 100.0);
        EXPECT_EQ(f.grid_uom_code, kFootCode);
        EXPECT_EQ(f.elevation_uom_code, kFootCode);
        EXPECT_EQ(f.grid_crs_code, 2227);
        EXPECT_EQ(f.height_uom_code, 0); // an elevation is no ellipsoidal height
        EXPECT_EQ(m.grid_uom_code, 9001);
        EXPECT_EQ(m.elevation_uom_code, 9001);
        EXPECT_NEAR(m.elevation, f.elevation * kFoot, 1e-6); // the same elevation in its own unit
        EXPECT_EQ(m.height_uom_code, 0);
        for (const KelvarinStation *s : {&f, &m}) {
            EXPECT_NEAR(s->latitude / kDeg, rows[i][2], mmLat) << s->GetName();
            EXPECT_NEAR(s->longitude / kDeg, rows[i][3], mmLon) << s->GetName();
        }
    }

    // Back to geographic from the stored values in their stored unit.
    std::string error;
    std::unique_ptr<Domain::EPSG::Projection> lcc(Domain::EPSG::CreateProjection(Crs(2227), error));
    ASSERT_TRUE(lcc) << error;
    double lat = 0, lon = 0;
    ASSERT_TRUE(lcc->InverseFromCRSUnits(file->GetStation(0).easting, file->GetStation(0).northing, &lat, &lon));
    EXPECT_NEAR(lat / kDeg, rows[0][2], mmLat);
    EXPECT_NEAR(lon / kDeg, rows[0][3], mmLon);

    // Exported, every length in metres: the feet station and the metre station read alike.
    StationExportParms exportParms;
    exportParms.output_geog = false;
    const std::vector<KelvarinStation> both = {file->GetStation(0), file->GetStation(2)};
    ASSERT_TRUE(ExportStations(Path("export.csv"), StationTest::ReferenceDb(), exportParms, both, error)) << error;
    char expected[200];
    std::snprintf(expected, sizeof expected, "F0,,%.3f,%.3f,30.480\r\nM0,,%.3f,%.3f,30.480\r\n",
                  rows[0][0] * kFoot, rows[0][1] * kFoot, rows[0][0] * kFoot, rows[0][1] * kFoot);
    EXPECT_EQ(FileBytes(Path("export.csv")), expected);

    // Geographic values imported into the feet CRS: grid in feet, height in metres, and no
    // elevation made of the height.
    WriteBytes(Path("geo.csv"), "G2,37.5,-122.25,10\nG3,38.1,-121.0,0\n");
    TestSupport::TempDir other;
    StationFile second((other / "s.stn").string(), nullptr);
    ASSERT_TRUE(second.Read());
    ASSERT_TRUE(Run(Parms(0, 4269, 2227, 0, ifDelimited, "nDdz", {"geo.csv"}), &second));
    ASSERT_EQ(second.GetCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const KelvarinStation &g = second.GetStation(i);
        EXPECT_NEAR(g.easting, rows[2 + i][0], 1e-3 / kFoot) << g.GetName();
        EXPECT_NEAR(g.northing, rows[2 + i][1], 1e-3 / kFoot) << g.GetName();
        EXPECT_EQ(g.grid_uom_code, kFootCode);
        EXPECT_EQ(g.elevation_uom_code, 0);
        EXPECT_EQ(g.height_uom_code, 9001);
        EXPECT_EQ(g.grid_crs_code, 2227);
        EXPECT_EQ(g.geog_crs_code, 4269);
    }
    EXPECT_EQ(second.GetStation(0).height, 10.0);
    EXPECT_EQ(second.GetStation(0).elevation, 0.0);

    // Converted to the feet CRS, a file holds the same units.
    StationImportProcessParms p = Parms(1, 4269, 2227, 0, ifDelimited, "nDdz", {"geo.csv"});
    p.parms.output_geog = p.parms.output_geocen = false;
    ASSERT_TRUE(Run(p));
    const std::string out = FileBytes(Path("geo.out.csv"));
    const std::vector<std::string> fields = SplitText(out.substr(0, out.find("\r\n")), ',', true);
    ASSERT_EQ(fields.size(), 5u) << out;
    EXPECT_NEAR(TextToFloat(fields[2], 0), rows[2][0], 1e-3 / kFoot);
    EXPECT_EQ(fields[1], "10.000"); // the height, in metres
    EXPECT_EQ(fields[4], "");
}

// One coordinate file per format with good and bad records: the bad ones are neither imported nor
// converted, each is named with its file, record and field, and the rest of the file goes on.
TEST_F(StationImportTest, RecordsWhoseFieldsDoNotReadAreRefusedAndTheOthersGoOn)
{
    const std::string main1 = Card({{1, "SLINE1"}, {20, "     1"}, {26, "5221"}, {30, "00.00N"}, {36, "00216"},
                                    {41, "00.00E"}, {47, " 450000.0"}, {56, "5800000.0"}, {65, "  12.5"}});
    const std::string main2 = Card({{1, "SLINE1"}, {20, "     2"}, {26, "5221"}, {30, "00.00N"}, {36, "00216"},
                                    {41, "00.00E"}, {47, " 45OO00.0"}, {56, "5800000.0"}, {65, "  12.5"}});
    const std::string receivers = Card({{1, "R"}, {2, "  12"}, {6, " 450100.0"}, {15, "5800100.0"}, {24, "  10"},
                                        {28, "  13"}, {32, " 450200.0"}, {41, "58OO200.0"}, {50, "  11"},
                                        {54, "  14"}, {58, " 450300.0"}, {67, "5800300.0"}, {76, "  12"}});
    const std::string sps1 = Card({{1, "S"}, {2, "LINE0001"}, {47, " 450000.0"}, {56, " 5800000.0"}, {66, "  12.5"}});
    const std::string sps2 = Card({{1, "S"}, {2, "LINE0002"}, {47, " 450000.0"}, {56, " 5800000.0"}, {66, "  1x.5"}});
    struct Case {
        const char *file;
        int crs, type;
        const char *format;
        std::string content;
        std::vector<std::string> names;   // imported, in order
        std::vector<std::string> refusals; // after the file's path
        int read;
        std::string readNote = "";
    };
    const Case cases[] = {
        {"d.csv", 4230, ifDelimited, "nDdz", "Q1,48.1,2.1,10\nQ2,2.1x,48.1,10\nQ3,abc,48.05,20.5\nQ4,48,2,5\n",
         {"Q1", "Q4"},
         {", record 2: Latitude degrees: \"2.1x\" is not a number",
          ", record 3: Latitude degrees: \"abc\" is not a number"},
         4},
        {"f.txt", 23031, ifFixedWidth, "nn EEEEEEEE NNNNNNNNN vvvv",
         "F1 450000.0 5800000.0 10.0\nF2 450000,0 5800000.0 10.0\nF3 450000.0 5800000.0\nF4 450000.0 5800000.0 20.0\n",
         {"F1", "F4"},
         {", record 2: Easting: \"450000,0\" is not a number (\".\" is the decimal separator)", ", record 3: Elevation: a number is required"},
         4},
        {"a.p190", 23031, ifP190, "", main1 + "\r\n" + main2 + "\r\n" + receivers + "\r\n",
         {"SLINE1" + std::string(18, ' ') + "1", "SP  2 R12", "SP  2 R14"}, // a refused group, and the card goes on
         {", record 2: Easting: \"45OO00.0\" is not a number",
          ", record 3, receiver group 2: Northing: \"58OO200.0\" is not a number"},
         5,
         kReceiverNote},
        {"a.s01", 23031, ifSPS, "", sps1 + "\n" + sps2 + "\n", {"SLINE0001"},
         {", record 2: Elevation: \"1x.5\" is not a number"},
         2},
    };
    for (const Case &c : cases) {
        WriteBytes(Path(c.file), c.content);
        TestSupport::TempDir own;
        StationFile file((own / "s.stn").string(), nullptr);
        ASSERT_TRUE(file.Read());
        ASSERT_TRUE(Run(Parms(0, c.crs, 0, 0, c.type, c.format, {c.file}), &file)) << c.file;
        std::vector<std::string> names;
        for (const KelvarinStation &s : file.GetRecords())
            names.push_back(s.GetName());
        EXPECT_EQ(names, c.names) << c.file;
        std::vector<std::string> expected;
        for (const std::string &refusal : c.refusals)
            expected.push_back(Path(c.file) + refusal);
        expected.push_back(Path(c.file) + ": " + std::to_string(c.read) + " records read" + c.readNote + ": " +
                           std::to_string(c.names.size()) + " stations imported, " +
                           std::to_string(c.refusals.size()) + " refused, 0 skipped" + kNoTransformation);
        EXPECT_EQ(messages, expected) << c.file;

        // Converted, the same records are left out of the output.
        StationImportProcessParms p = Parms(1, c.crs, 32631, 1133, c.type, c.format, {c.file});
        p.parms.output_format = ofComma;
        p.parms.output_geog = p.parms.output_geog_height = p.parms.output_grid_elev = p.parms.output_geocen = false;
        ASSERT_TRUE(Run(p)) << c.file;
        const std::string out = FileBytes(Path(c.file).insert(Path(c.file).rfind('.'), ".out"));
        std::vector<std::string> written;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("H26", 0) != 0)
                written.push_back(line.substr(0, line.find(',')));
        EXPECT_EQ(written, c.names) << c.file << "\n" << out;
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.back(), Path(c.file) + ": " + std::to_string(c.read) + " records read" + c.readNote + ": " +
                                       std::to_string(c.names.size()) + " converted into " +
                                       Path(c.file).insert(Path(c.file).rfind('.'), ".out") + ", " +
                                       std::to_string(c.refusals.size()) +
                                       " refused, 0 skipped; transformation: 1133 ED50 to WGS 84 (1)");
    }
}

// A picture picked as a delimited coordinate file: no record reads, nothing is added or written.
TEST_F(StationImportTest, AFileWithoutOneReadableRecordAddsNothing)
{
    const char bytes[] = "BM\x36\x04\0\0\0\0\x36\0\0\0\x28\0\n\x01,\x02,\x03,\x04\n\xff\xfe,\x10,2,,\n\0\0,\x7f,1,1\n";
    WriteBytes(Path("picture.bmp"), std::string(bytes, sizeof bytes - 1));
    auto file = OpenStationFile();
    ChangeCounter changes;
    file->AttachObserver(&changes);
    ASSERT_TRUE(Run(Parms(0, 4326, 0, 0, ifDelimited, "nDdz", {"picture.bmp"}), file.get()));
    file->DetachObserver(&changes);
    EXPECT_EQ(file->GetCount(), 0);
    EXPECT_TRUE(changes.positions.empty());
    EXPECT_EQ(fs::file_size(Path("stations.stn")), 0u);
    ASSERT_GE(messages.size(), 2u);
    for (const std::string &message : messages)
        EXPECT_EQ(std::count_if(message.begin(), message.end(), [](char c) { return c >= 0 && c < ' '; }), 0)
            << message;
    EXPECT_EQ(messages.back(), Path("picture.bmp") +
                                   " holds no records in the chosen format (Delimited fields): nothing has been "
                                   "imported.");

    // Converted: no output file is left, and one of that name stays as it was.
    WriteBytes(Path("picture.out.bmp"), "kept");
    prompter.answers = {StationImportPrompter::IdYes};
    ASSERT_TRUE(Run(Parms(1, 4326, 4326, 0, ifDelimited, "nDdz", {"picture.bmp"})));
    EXPECT_EQ(FileBytes(Path("picture.out.bmp")), "kept");
    EXPECT_NE(messages.back().find("nothing has been written"), std::string::npos) << messages.back();
}

// A file a German spreadsheet wrote (";" between fields, "," in the numbers): each record says
// that "." is the decimal separator, and so does the closing line, imported and converted alike.
// A file where only some records are so says it of those records only.
TEST_F(StationImportTest, ACommaDecimalFileSaysThatTheDecimalSeparatorIsAPoint)
{
    WriteBytes(Path("german.csv"), "Turm;52,5;13,25;34,1\nMast;52,75;13,5;40\n");
    auto file = OpenStationFile();
    ASSERT_TRUE(Run(Parms(0, 4326, 0, 0, ifDelimited, "nDdz", {"german.csv"}, ";"), file.get()));
    EXPECT_EQ(file->GetCount(), 0);
    const std::vector<std::string> expected{
        Path("german.csv") + ", record 1: Latitude degrees: \"52,5\" is not a number (\".\" is the decimal separator)",
        Path("german.csv") + ", record 2: Latitude degrees: \"52,75\" is not a number (\".\" is the decimal separator)",
        Path("german.csv") + ": 2 records read: 0 stations imported, 2 refused, 0 skipped" + kNoTransformation,
        Path("german.csv") + ": every record holds a number with \",\" for a decimal point (\".\" is the decimal "
                             "separator): nothing has been imported."};
    EXPECT_EQ(messages, expected);

    ASSERT_TRUE(Run(Parms(1, 4326, 4326, 0, ifDelimited, "nDdz", {"german.csv"}, ";")));
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages.front(), expected.front());
    EXPECT_EQ(messages.back(), Path("german.csv") + ": every record holds a number with \",\" for a decimal point "
                                                    "(\".\" is the decimal separator): nothing has been written.");

    // One record with a letter in a number: the closing line does not blame the separator.
    WriteBytes(Path("mixed.csv"), "Turm;52,5;13,25;34,1\nMast;52x;13.5;40\n");
    ASSERT_TRUE(Run(Parms(0, 4326, 0, 0, ifDelimited, "nDdz", {"mixed.csv"}, ";"), file.get()));
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[1], Path("mixed.csv") + ", record 2: Latitude degrees: \"52x\" is not a number");
    EXPECT_EQ(messages.back(), Path("mixed.csv") + " holds no records in the chosen format (Delimited fields): "
                                                   "nothing has been imported.");
}

// Each input file reaches the station file in one write, and its observers hear of it once.
TEST_F(StationImportTest, AnImportWritesTheStationFileOncePerInputFile)
{
    std::string a, b;
    for (int i = 0; i < 3000; ++i)
        a += "A" + std::to_string(i) + "," + std::to_string(40 + i * 1e-4) + ",2.5,10\n";
    for (int i = 0; i < 5; ++i)
        b += "B" + std::to_string(i) + ",41,3,0\n";
    WriteBytes(Path("a.csv"), a);
    WriteBytes(Path("b.csv"), b);
    auto file = OpenStationFile();
    ChangeCounter changes;
    file->AttachObserver(&changes);
    prompter.answers = {StationImportPrompter::IdYes}; // 3,000 stations: go on
    ASSERT_TRUE(Run(Parms(0, 4326, 0, 0, ifDelimited, "nDdz", {"a.csv", "b.csv"}), file.get()));
    file->DetachObserver(&changes);
    EXPECT_EQ(changes.positions, (std::vector<int>{0, 3000}));
    ASSERT_EQ(file->GetCount(), 3005);
    EXPECT_EQ(file->GetStation(2999).code, 34000 + 2999);
    EXPECT_EQ(file->GetStation(3004).GetName(), "B4");
    EXPECT_EQ(file->IndexOfCode(34000 + 3004), 3004);
    EXPECT_EQ(fs::file_size(Path("stations.stn")), 3005 * StationRecordSize);
}

} // namespace

namespace {

std::vector<std::string> Lines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> Names(const StationFile &file)
{
    std::vector<std::string> names;
    for (const KelvarinStation &s : file.GetRecords())
        names.push_back(s.GetName());
    return names;
}

// A P1/90 main card of point `point` with its grid values and elevation field (columns 65-70).
std::string MainCard(const std::string &point, const std::string &easting, const std::string &northing,
                     const std::string &elevation = "  12.5")
{
    return Card({{1, "SLINE1"}, {20, std::string(6 - point.size(), ' ') + point}, {26, "5554"}, {30, "00.00N"},
                 {36, "00250"}, {41, "00.00E"}, {47, easting}, {56, northing}, {65, elevation}});
}

// Writes a one-grid NTv2 file in seconds from `south`..`north`, `west`..`east` (degrees, east
// positive) with one shift at every node, its header running from GRS 1980 to Clarke 1880 (IGN).
void WriteConstantNTv2(const fs::path &path, double south, double north, double west, double east, double inc,
                       double latShift, double lonShiftWest)
{
    std::ostringstream s;
    s << "NUM_OREC 11\nNUM_SREC 11\nNUM_FILE 1\nGS_TYPE SECONDS\nVERSION TEST1.0\nSYSTEM_F RGF93\nSYSTEM_T NTF\n"
      << "MAJOR_F 6378137.0\nMINOR_F 6356752.314\nMAJOR_T 6378249.2\nMINOR_T 6356515.0\n";
    const int rows = static_cast<int>(std::lround((north - south) / inc)) + 1;
    const int cols = static_cast<int>(std::lround((east - west) / inc)) + 1;
    s << "SUB_NAME TEST\nPARENT NONE\nCREATED 20260101\nUPDATED 20260101\nS_LAT " << south * 3600 << "\nN_LAT "
      << north * 3600 << "\nE_LONG " << -east * 3600 << "\nW_LONG " << -west * 3600 << "\nLAT_INC " << inc * 3600
      << "\nLONG_INC " << inc * 3600 << "\nGS_COUNT " << rows * cols << "\n";
    for (int i = 0; i < rows * cols; ++i)
        s << latShift << " " << lonShiftWest << " 0 0\n";
    s << "END\n";
    const fs::path ascii = fs::path(path).replace_extension(".gsa");
    WriteBytes(ascii.string(), s.str());
    int error = -1;
    NTv2GridFile *grid = NTv2Open(ascii.string(), 1, 1, &error);
    ASSERT_NE(grid, nullptr) << error;
    EXPECT_EQ(NTv2WriteBinary(grid, path.string(), NTV2_ORDER_LITTLE), 0);
    NTv2Close(grid);
    fs::remove(ascii);
}

// RGF93 v1 to NTF (2) reads rgf93_ntf.gsb from the databases folder's NTv2 folder: here a grid
// over France from 42 to 50.5 degrees north that moves every point 1.5" north and 3" east.
void WriteFranceGrid()
{
    const fs::path grids = fs::path(StationTest::ReferenceDb()->GetDatabaseFolder()) / "NTv2";
    fs::create_directories(grids);
    WriteConstantNTv2(grids / "rgf93_ntf.gsb", 42.0, 50.5, -5.0, 8.0, 0.25, 1.5, -3.0);
}

// Every record is accounted for: a point that cannot be converted is refused like a record that
// does not read (file, record, the step and why), the rest of its file goes on, and what the
// summary counts adds up to the records read, in an import and in a conversion. UTM has no
// coordinates 90 degrees from its central meridian on the equator; the cards' Lambert-93 points
// north of 50.5 degrees lie outside the grid of the transformation.
TEST_F(StationImportTest, APointThatDoesNotConvertIsRefusedAndTheFileGoesOn)
{
    WriteFranceGrid();
    const std::string utm31 = "WGS 84 / UTM zone 31N";
    const std::string gridStep = "Error computing Geographic coordinate transformation for Station ";
    const std::string sline = "SLINE1" + std::string(18, ' ');
    struct Case {
        const char *file;
        int from, to, op, type;
        const char *format;
        std::string content;
        std::vector<std::string> names;
        std::vector<std::string> refusals; // after the file's path; each begins the message
        long read, skipped;
    };
    const Case cases[] = {
        {"d.csv", 4326, 32631, 0, ifDelimited, "nDdz", "/ comment\np1,1,3,0\np2,0,93,0\np3,2,3,0\n",
         {"p1", "p3"},
         {", record 3: Error computing output Geographic to Grid coordinates for Station p2: latitude and longitude "
          "outside the domain of the projection of " + utm31},
         4, 1},
        {"f.txt", 4326, 32631, 0, ifFixedWidth, "nn DDDDD ddddd zz", "F1  1.00  3.00 0\nF2  0.00 93.00 0\nF3  2.00  3.00 0\n",
         {"F1", "F3"},
         {", record 2: Error computing output Geographic to Grid coordinates for Station F2: latitude and longitude "
          "outside the domain of the projection of " + utm31},
         3, 0},
        {"a.p190", 2154, 4275, 15958, ifP190, "",
         Card({{1, "H0100SURVEY AREA"}}) + "\r\n" + MainCard("1", " 652469.0", "6862035.3") + "\r\n" +
             MainCard("2", " 700000.0", "7323856.4") + "\r\n" +
             Card({{1, "R"}, {2, "  12"}, {6, " 652500.0"}, {15, "6862000.0"}, {24, "  10"}, {28, "  13"},
                   {32, " 700000.0"}, {41, "7323856.4"}, {50, "  11"}, {54, "  14"}, {58, " 842666.7"},
                   {67, "6519924.4"}, {76, "  12"}}) +
             "\r\n" + MainCard("3", " 842666.7", "6519924.4") + "\r\n",
         {sline + "1", "SP  2 R12", "SP  2 R14", sline + "3"},
         {", record 3: " + gridStep + sline + "2", ", record 4, receiver group 2: " + gridStep + "SP  2 R13"},
         7, 1},
        {"a.s01", 2154, 4275, 15958, ifSPS, "",
         "H00 SPS format version num.     SPS V2.1\n" +
             Card({{1, "S"}, {2, "LINE0001"}, {47, " 652469.0"}, {56, " 6862035.3"}, {66, "  12.5"}}) + "\n" +
             Card({{1, "S"}, {2, "LINE0002"}, {47, " 700000.0"}, {56, " 7323856.4"}, {66, "  12.5"}}) + "\n" +
             Card({{1, "S"}, {2, "LINE0003"}, {47, " 842666.7"}, {56, " 6519924.4"}, {66, "  12.5"}}) + "\n",
         {"SLINE0001", "SLINE0003"},
         {", record 3: " + gridStep + "SLINE0002"},
         4, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        WriteBytes(Path(c.file), c.content);
        TestSupport::TempDir own;
        StationFile file((own / "s.stn").string(), nullptr);
        ASSERT_TRUE(file.Read());
        // An import into a new CRS.
        ASSERT_TRUE(Run(Parms(0, c.from, c.to, c.op, c.type, c.format, {c.file}), &file));
        EXPECT_EQ(Names(file), c.names);
        std::vector<std::string> expected;
        for (const std::string &refusal : c.refusals)
            expected.push_back(Path(c.file) + refusal);
        const std::string note = c.type == ifP190 ? kReceiverNote : "";
        const std::string transformation =
            c.op == 0 ? kNoTransformation : "; transformation: " + std::to_string(c.op) + " RGF93 v1 to NTF (2)";
        const auto counts = [&](const std::string &done) {
            return std::to_string(c.read) + " records read" + note + ": " + done + ", " +
                   std::to_string(c.refusals.size()) + " refused, " + std::to_string(c.skipped) + " skipped" +
                   transformation;
        };
        expected.push_back(Path(c.file) + ": " + counts(std::to_string(c.names.size()) + " stations imported"));
        // Each refusal begins with its expected text (a transformation may add its own reason).
        const auto expectMessages = [&] {
            ASSERT_EQ(messages.size(), expected.size()) << messages.back();
            for (std::size_t i = 0; i + 1 < expected.size(); ++i)
                EXPECT_EQ(messages[i].substr(0, expected[i].size()), expected[i]);
            EXPECT_EQ(messages.back(), expected.back());
        };
        expectMessages();
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].read, results[0].done + results[0].refused + results[0].skipped);

        // Converted: the same points are written, the same records refused.
        StationImportProcessParms p = Parms(1, c.from, c.to, c.op, c.type, c.format, {c.file});
        p.parms.output_format = ofComma;
        p.parms.output_geog = p.parms.output_geog_height = p.parms.output_grid_elev = p.parms.output_geocen = false;
        ASSERT_TRUE(Run(p));
        const std::string output = Path(c.file).insert(Path(c.file).rfind('.'), ".out");
        std::vector<std::string> written;
        for (const std::string &line : Lines(FileBytes(output)))
            if (line.rfind("H", 0) != 0 && line.rfind("/", 0) != 0) // headers and comments are copied
                written.push_back(line.substr(0, line.find(',')));
        EXPECT_EQ(written, c.names);
        expected.back() = Path(c.file) + ": " + counts(std::to_string(c.names.size()) + " converted into " + output);
        expectMessages();
    }
}

// A latitude outside -90..90 or a longitude outside -180..180 degrees is refused by name however
// the file writes it, and never brought into range; the ends themselves are taken.
TEST_F(StationImportTest, AnglesOutsideTheirRangeAreRefusedHoweverWritten)
{
    const char *const latitudeRefusals[] = {"latitude 90.0000001 is outside -90..90 degrees",
                                            "latitude 95.0000000 is outside -90..90 degrees",
                                            "latitude -95.0000000 is outside -90..90 degrees"};
    struct Case {
        const char *name;
        int crs, type;
        const char *format;
        std::vector<std::string> records; // 90, -90, then three outside
        std::vector<std::string> refusals;
    };
    const auto card = [](const std::string &latitude) {
        return Card({{1, "SLINE1"}, {20, "     1"}, {26, latitude}, {36, "00250"}, {41, "00.00E"},
                     {47, " 450000.0"}, {56, "5800000.0"}, {65, "  12.5"}});
    };
    const std::vector<std::string> lat(std::begin(latitudeRefusals), std::end(latitudeRefusals));
    const Case cases[] = {
        {"signed degrees", 4326, ifDelimited, "nDdz",
         {"A,90,3,0", "A,-90,3,0", "A,90.0000001,3,0", "A,95,3,0", "A,-95,3,0"}, lat},
        {"degrees and hemisphere", 4326, ifDelimited, "nDHdhz",
         {"A,90,N,3,E,0", "A,90,S,3,E,0", "A,90.0000001,N,3,E,0", "A,95,n,3,E,0", "A,95,S,3,E,0"}, lat},
        {"degrees, minutes, seconds", 4326, ifDelimited, "nDMSHdmshz",
         {"A,90,0,0,N,3,0,0,E,0", "A,90,0,0,S,3,0,0,E,0", "A,90,0,0.00036,N,3,0,0,E,0", "A,95,0,0,N,3,0,0,E,0",
          "A,-95,0,0,N,3,0,0,E,0"},
         lat},
        {"degrees and minutes", 4326, ifDelimited, "nDMHdmhz",
         {"A,90,0,N,3,0,E,0", "A,90,0,S,3,0,E,0", "A,90,0.000006,N,3,0,E,0", "A,95,0,N,3,0,E,0",
          "A,95,0,S,3,0,E,0"},
         lat},
        {"fixed width", 4326, ifFixedWidth, "n DDD MM SSSSSS H ddd",
         {"A  90 00 00.000 N 003", "A  90 00 00.000 S 003", "A  90 00 00.001 N 003", "A  95 00 00.000 N 003",
          "A -95 00 00.000 N 003"},
         {"latitude 90.0000003 is outside -90..90 degrees", lat[1], lat[2]}},
        {"P1/90 main card", 23031, ifP190, "",
         {card("9000 0.00N"), card("9000 0.00S"), card("9000 0.01N"), card("9500 0.00N"), card("9500 0.00S")},
         {"latitude 90.0000028 is outside -90..90 degrees", lat[1], lat[2]}},
        {"longitudes", 4326, ifDelimited, "nDdz",
         {"A,1,180,0", "A,1,-180,0", "A,1,180.0000001,0", "A,1,190,0", "A,1,-540,0"},
         {"longitude 180.0000001 is outside -180..180 degrees", "longitude 190.0000000 is outside -180..180 degrees",
          "longitude -540.0000000 is outside -180..180 degrees"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string content;
        for (const std::string &record : c.records)
            content += record + "\n";
        WriteBytes(Path("angles.txt"), content);
        TestSupport::TempDir own;
        StationFile file((own / "s.stn").string(), nullptr);
        ASSERT_TRUE(file.Read());
        ASSERT_TRUE(Run(Parms(0, c.crs, 0, 0, c.type, c.format, {"angles.txt"}), &file));
        EXPECT_EQ(file.GetCount(), 2);
        std::vector<std::string> expected;
        for (std::size_t i = 0; i < c.refusals.size(); ++i)
            expected.push_back(Path("angles.txt") + ", record " + std::to_string(i + 3) + ": " + c.refusals[i]);
        expected.push_back(Path("angles.txt") + ": 5 records read: 2 stations imported, 3 refused, 0 skipped" +
                           kNoTransformation);
        EXPECT_EQ(messages, expected);
    }

    // Imported into a new CRS, the record between two good ones is refused and both good ones go in.
    WriteBytes(Path("lat95.csv"), "GA,50,3,0\nLAT95B,95,3,0\nGB,51,3,0\n");
    TestSupport::TempDir own;
    StationFile file((own / "s.stn").string(), nullptr);
    ASSERT_TRUE(file.Read());
    ASSERT_TRUE(Run(Parms(0, 4326, 32631, 0, ifDelimited, "nDdz", {"lat95.csv"}), &file));
    EXPECT_EQ(Names(file), (std::vector<std::string>{"GA", "GB"}));
    EXPECT_EQ(messages, (std::vector<std::string>{
                            Path("lat95.csv") + ", record 2: latitude 95.0000000 is outside -90..90 degrees",
                            Path("lat95.csv") + ": 3 records read: 2 stations imported, 1 refused, 0 skipped" +
                                kNoTransformation}));
}

// Cards hold eastings and northings: converted to a CRS that has none (WGS 84 geographic), a card
// output is refused before anything is written, and a delimited output leaves them empty; the
// input's ED50 values are never written as if they were WGS 84's.
TEST_F(StationImportTest, CardsConvertedToACRSWithoutGridNeverCarryTheInputsGridValues)
{
    WriteBytes(Path("a.p190"),
               MainCard("1001", " 490620.2", "6195096.7") + "\r\n" +
                   Card({{1, "R"}, {2, "  12"}, {6, " 450100.0"}, {15, "5800100.0"}, {24, "  10"}}) + "\r\n");
    WriteBytes(Path("a.s01"),
               Card({{1, "S"}, {2, "LINE0001"}, {47, " 490620.2"}, {56, " 6195096.7"}, {66, "  12.5"}}) + "\n");
    struct Case {
        const char *file;
        int type, format;
        char delimiter;
    };
    const Case cases[] = {
        {"a.p190", ifP190, ofP190, 0},   {"a.p190", ifP190, ofSpace, ' '}, {"a.p190", ifP190, ofComma, ','},
        {"a.p190", ifP190, ofTab, '\t'}, {"a.s01", ifSPS, ofSPS, 0},       {"a.s01", ifSPS, ofSpace, ' '},
        {"a.s01", ifSPS, ofComma, ','},  {"a.s01", ifSPS, ofTab, '\t'},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.file) + " format " + std::to_string(c.format));
        const std::string output = Path(c.file).insert(Path(c.file).rfind('.'), ".out");
        fs::remove(output);
        prompter.boxes.clear();
        StationImportProcessParms p = Parms(1, 23031, 4326, 1311, c.type, "", {c.file});
        p.parms.output_format = c.format;
        p.parms.output_delimiter = OutputDelimiterOf(c.format);
        p.parms.output_geog_height = p.parms.output_geocen = false;
        p.parms.output_dmsh = false;
        if (c.delimiter == 0) {
            EXPECT_FALSE(Run(p));
            ASSERT_EQ(prompter.boxes.size(), 1u);
            EXPECT_EQ(prompter.boxes[0].kind, 'E');
            EXPECT_NE(prompter.boxes[0].text.find("WGS 84\n\nis not a projected CRS"), std::string::npos)
                << prompter.boxes[0].text;
            EXPECT_FALSE(fs::exists(output));
            continue;
        }
        ASSERT_TRUE(Run(p));
        EXPECT_TRUE(prompter.boxes.empty());
        std::size_t points = 0;
        for (const std::string &line : Lines(FileBytes(output))) {
            if (line.rfind("H26", 0) == 0)
                continue;
            ++points;
            // name, latitude, longitude, easting, northing, elevation
            const std::vector<std::string> fields = SplitText(line, c.delimiter, true);
            ASSERT_EQ(fields.size(), 6u) << line;
            EXPECT_EQ(fields[3], "") << line;
            EXPECT_EQ(fields[4], "") << line;
            EXPECT_FALSE(fields[1].empty()) << line; // the point has WGS 84 latitude and longitude
        }
        EXPECT_EQ(points, c.type == ifP190 ? 2u : 1u);
        const std::string out = FileBytes(output);
        for (const char *input : {"490620", "6195096", "450100", "5800100"})
            EXPECT_EQ(out.find(input), std::string::npos) << input << "\n" << out;
    }
}

// Between two projected CRSs the cards keep their layout and their grid values agree with PROJ's
// cs2cs on the same transformation to the card's rounding
// (tests/data/stations/cs2cs_ed50_utm31n_1311.txt).
TEST_F(StationImportTest, CardsConvertedBetweenProjectedCRSsAgreeWithCs2cs)
{
    // Input easting and northing, output easting, northing and height.
    const std::vector<std::vector<double>> expected = ReferenceRows("cs2cs_ed50_utm31n_1311.txt", 5);
    ASSERT_EQ(expected.size(), 4u);
    // Half the last decimal of a card's "%9.1f", and what PROJ's own rounding to 0.1 mm adds.
    constexpr double kCardRounding = 0.05 + 1e-4;

    WriteBytes(Path("a.p190"),
               MainCard("1001", " 490620.2", "6195096.7") + "\r\n" + MainCard("1002", " 450000.0", "5800000.0") +
                   "\r\n" +
                   Card({{1, "R"}, {2, "  12"}, {6, " 450100.0"}, {15, "5800100.0"}, {24, "  10"}, {28, "  13"},
                         {32, " 450200.0"}, {41, "5800200.0"}, {50, "  11"}}) +
                   "\r\n");
    StationImportProcessParms p = Parms(1, 23031, 32631, 1311, ifP190, "", {"a.p190"});
    p.parms.output_format = ofP190;
    ASSERT_TRUE(Run(p));
    const std::vector<std::string> cards = Lines(FileBytes(Path("a.out.p190")));
    ASSERT_EQ(cards.size(), 6u); // three header lines, two main cards, the receiver card
    std::vector<std::array<double, 2>> got;
    for (std::size_t i = 3; i < 5; ++i)
        got.push_back({TextToFloat(cards[i].substr(46, 9), 0), TextToFloat(cards[i].substr(55, 9), 0)});
    for (int g = 0; g < 2; ++g)
        got.push_back({TextToFloat(cards[5].substr(5 + 26 * g, 9), 0), TextToFloat(cards[5].substr(14 + 26 * g, 9), 0)});
    EXPECT_EQ(cards[5].substr(53), std::string(27, ' ')); // the third group is not there
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i][0], expected[i][2], kCardRounding) << i;
        EXPECT_NEAR(got[i][1], expected[i][3], kCardRounding) << i;
    }

    WriteBytes(Path("a.s01"),
               Card({{1, "S"}, {2, "LINE0001"}, {47, " 490620.2"}, {56, " 6195096.7"}, {66, "  12.5"}}) + "\n");
    StationImportProcessParms sps = Parms(1, 23031, 32631, 1311, ifSPS, "", {"a.s01"});
    sps.parms.output_format = ofSPS;
    ASSERT_TRUE(Run(sps));
    const std::vector<std::string> records = Lines(FileBytes(Path("a.out.s01")));
    ASSERT_EQ(records.size(), 4u);
    EXPECT_NEAR(TextToFloat(records[3].substr(46, 9), 0), expected[0][2], kCardRounding);
    EXPECT_NEAR(TextToFloat(records[3].substr(55, 10), 0), expected[0][3], kCardRounding);
    EXPECT_EQ(records[3].substr(65), Card({{66, "  12.5"}}).substr(65));
}

// A blank elevation is no elevation: the station keeps none and a converted card keeps the field
// as read. A card cut inside its elevation, or with text there, is refused by name.
TEST_F(StationImportTest, ABlankElevationIsNoneAndACardCutInsideItIsRefused)
{
    const std::string blank = MainCard("1", " 450000.0", "5800000.0", "      ");
    WriteBytes(Path("a.p190"), blank + "\r\n" + MainCard("2", " 450000.0", "5800000.0", "  80.0").substr(0, 66) +
                                   "\r\n" + MainCard("3", " 450000.0", "5800000.0", "  8x.0") + "\r\n" +
                                   MainCard("4", " 450000.0", "5800000.0", "   0.0") + "\r\n");
    TestSupport::TempDir own;
    StationFile file((own / "s.stn").string(), nullptr);
    ASSERT_TRUE(file.Read());
    ASSERT_TRUE(Run(Parms(0, 23031, 0, 0, ifP190, "", {"a.p190"}), &file));
    ASSERT_EQ(file.GetCount(), 2);
    EXPECT_EQ(file.GetStation(0).elevation_uom_code, 0); // none
    EXPECT_EQ(file.GetStation(0).elevation, 0.0);
    EXPECT_EQ(file.GetStation(1).elevation_uom_code, 9001); // a zero that was written
    EXPECT_EQ(messages, (std::vector<std::string>{
                            Path("a.p190") + ", record 2: Elevation: the field is cut (columns 65-70, the card "
                                             "ends at column 66)",
                            Path("a.p190") + ", record 3: Elevation: \"8x.0\" is not a number",
                            Path("a.p190") + ": 4 records read: 2 stations imported, 2 refused, 0 skipped" +
                                kNoTransformation}));

    // Converted, the card keeps its blank field; a delimited line has an empty one.
    StationImportProcessParms p = Parms(1, 23031, 32631, 1311, ifP190, "", {"a.p190"});
    p.parms.output_format = ofP190;
    ASSERT_TRUE(Run(p));
    const std::vector<std::string> cards = Lines(FileBytes(Path("a.out.p190")));
    ASSERT_EQ(cards.size(), 5u);
    EXPECT_EQ(cards[3].substr(64), blank.substr(64));
    p.parms.output_format = ofComma;
    p.parms.output_geog = p.parms.output_geog_height = p.parms.output_geocen = false;
    prompter.answers = {StationImportPrompter::IdYes};
    ASSERT_TRUE(Run(p));
    const std::vector<std::string> lines = Lines(FileBytes(Path("a.out.p190")));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[3].substr(lines[3].size() - 1), ",") << lines[3]; // name, E, N, no elevation
    EXPECT_EQ(lines[4].substr(lines[4].size() - 6), ",0.000") << lines[4];
}

// A blank receiver group holds no point and ends nothing: the receiver after it is imported and
// converted, to a delimited line of its own or to its group in place on the card, equal to PROJ's
// cs2cs on the same transformation (tests/data/stations/cs2cs_ed50_utm31n_1311.txt), and the
// counts add up with the blank group skipped.
TEST_F(StationImportTest, AReceiverAfterABlankGroupIsImportedAndConverted)
{
    const std::vector<std::vector<double>> expected = ReferenceRows("cs2cs_ed50_utm31n_1311.txt", 5);
    ASSERT_EQ(expected.size(), 4u);
    const std::string header = Card({{1, "H0100SURVEY AREA"}});
    const std::string receivers = Card({{1, "R"}, {2, "  12"}, {6, " 450100.0"}, {15, "5800100.0"}, {24, "  10"},
                                        {54, "  14"}, {58, " 450200.0"}, {67, "5800200.0"}, {76, "   9"}, {80, "1"}});
    WriteBytes(Path("a.p190"),
               header + "\r\n" + MainCard("1001", " 490620.2", "6195096.7") + "\r\n" + receivers + "\r\n");
    const std::string sline = "SLINE1" + std::string(15, ' ');
    const std::vector<std::string> names = {sline + "1001", "SP  1001 R12", "SP  1001 R14"};
    // Header card, main card, three groups: the header and the blank group are skipped.
    const auto expectCounts = [&] {
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].read, 5);
        EXPECT_EQ(results[0].done, 3);
        EXPECT_EQ(results[0].refused, 0);
        EXPECT_EQ(results[0].skipped, 2);
    };

    TestSupport::TempDir own;
    StationFile file((own / "s.stn").string(), nullptr);
    ASSERT_TRUE(file.Read());
    ASSERT_TRUE(Run(Parms(0, 23031, 0, 0, ifP190, "", {"a.p190"}), &file));
    EXPECT_EQ(Names(file), names);
    ASSERT_EQ(file.GetCount(), 3);
    EXPECT_EQ(file.GetStation(2).easting, 450200.0);
    EXPECT_EQ(file.GetStation(2).northing, 5800200.0);
    EXPECT_EQ(file.GetStation(2).elevation, 9.0);
    EXPECT_EQ(messages, (std::vector<std::string>{Path("a.p190") + ": 5 records read" + kReceiverNote +
                                                  ": 3 stations imported, 0 refused, 2 skipped" + kNoTransformation}));
    expectCounts();

    // To P1/90: the blank group stays blank, the third is converted in its place.
    constexpr double kCardRounding = 0.05 + 1e-4;
    StationImportProcessParms p = Parms(1, 23031, 32631, 1311, ifP190, "", {"a.p190"});
    p.parms.output_format = ofP190;
    ASSERT_TRUE(Run(p));
    const std::vector<std::string> cards = Lines(FileBytes(Path("a.out.p190")));
    ASSERT_EQ(cards.size(), 6u); // header card, three header lines, main card, receiver card
    const std::string &card = cards[5];
    ASSERT_EQ(card.size(), 80u);
    EXPECT_EQ(card.substr(0, 5), "R  12");
    EXPECT_EQ(card.substr(27, 26), std::string(26, ' '));
    EXPECT_EQ(card.substr(53, 4), "  14");
    EXPECT_NEAR(TextToFloat(card.substr(57, 9), 0), expected[3][2], kCardRounding) << card;
    EXPECT_NEAR(TextToFloat(card.substr(66, 9), 0), expected[3][3], kCardRounding) << card;
    EXPECT_EQ(card.substr(75), "   91");
    expectCounts();

    // To delimited lines: a line for each receiver.
    p.parms.output_format = ofComma;
    p.parms.output_geog = p.parms.output_geog_height = p.parms.output_grid_elev = p.parms.output_geocen = false;
    prompter.answers = {StationImportPrompter::IdYes};
    ASSERT_TRUE(Run(p));
    std::vector<std::string> written;
    std::vector<std::string> last;
    for (const std::string &line : Lines(FileBytes(Path("a.out.p190")))) {
        if (line.rfind("H2600", 0) == 0)
            continue;
        last = SplitText(line, ',', false);
        written.push_back(last.front());
    }
    EXPECT_EQ(written, names);
    ASSERT_EQ(last.size(), 3u); // name, easting, northing
    EXPECT_NEAR(TextToFloat(last[1], 0), expected[3][2], 1e-3);
    EXPECT_NEAR(TextToFloat(last[2], 0), expected[3][3], 1e-3);
    expectCounts();
}

// The program reads back what it writes: a converted card whose middle group was refused (written
// as blanks) is imported with both its other receivers.
TEST_F(StationImportTest, AConvertedCardWithARefusedMiddleGroupReadsBackWhole)
{
    WriteBytes(Path("a.p190"),
               MainCard("1001", " 490620.2", "6195096.7") + "\r\n" +
                   Card({{1, "R"}, {2, "  12"}, {6, " 450100.0"}, {15, "5800100.0"}, {24, "  10"}, {28, "  13"},
                         {32, " 45O150.0"}, {41, "5800150.0"}, {50, "  11"}, {54, "  14"}, {58, " 450200.0"},
                         {67, "5800200.0"}, {76, "   9"}}) +
                   "\r\n");
    StationImportProcessParms p = Parms(1, 23031, 32631, 1311, ifP190, "", {"a.p190"});
    p.parms.output_format = ofP190;
    ASSERT_TRUE(Run(p));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], Path("a.p190") + ", record 2, receiver group 2: Easting: \"45O150.0\" is not a number");
    const std::vector<std::string> cards = Lines(FileBytes(Path("a.out.p190")));
    ASSERT_EQ(cards.size(), 5u);
    ASSERT_EQ(cards[4].substr(27, 26), std::string(26, ' '));

    TestSupport::TempDir own;
    StationFile file((own / "s.stn").string(), nullptr);
    ASSERT_TRUE(file.Read());
    ASSERT_TRUE(Run(Parms(0, 32631, 0, 0, ifP190, "", {"a.out.p190"}), &file));
    EXPECT_EQ(Names(file), (std::vector<std::string>{"SLINE1" + std::string(15, ' ') + "1001", "SP  1001 R12",
                                                     "SP  1001 R14"}));
    ASSERT_EQ(file.GetCount(), 3);
    EXPECT_EQ(file.GetStation(2).easting, TextToFloat(cards[4].substr(57, 9), 0));
    EXPECT_EQ(file.GetStation(2).northing, TextToFloat(cards[4].substr(66, 9), 0));
    EXPECT_EQ(file.GetStation(2).elevation, 9.0);
    EXPECT_EQ(file.GetStation(2).grid_crs_code, 32631);
    // Three header lines, the main card and the three groups: the headers and the blank group
    // are skipped.
    EXPECT_EQ(messages, (std::vector<std::string>{Path("a.out.p190") + ": 7 records read" + kReceiverNote +
                                                  ": 3 stations imported, 0 refused, 4 skipped" + kNoTransformation}));
}

// A point outside the grid of an NTv2 transformation is refused with its record, and the points
// after it are converted; first in the file or among others, it ends nothing.
TEST_F(StationImportTest, APointOutsideTheGridIsRefusedAndTheFileGoesOn)
{
    WriteFranceGrid();
    WriteBytes(Path("cities.csv"), "MADRID,40.4168,-3.7038,0\nPARIS,48.8566,2.3522,0\nLONDON,51.5074,-0.1278,0\n"
                                   "NORTHSEA,53,3,0\nLYON,45.764,4.8357,0\n");
    StationImportProcessParms p = Parms(1, 4171, 4275, 15958, ifDelimited, "nDdz", {"cities.csv"});
    p.parms.output_dmsh = false;
    p.parms.output_geog_height = p.parms.output_grid = p.parms.output_grid_elev = p.parms.output_geocen = false;
    ASSERT_TRUE(Run(p)) << (prompter.boxes.empty() ? "" : prompter.boxes[0].text);
    const std::vector<std::string> lines = Lines(FileBytes(Path("cities.out.csv")));
    ASSERT_EQ(lines.size(), 2u) << FileBytes(Path("cities.out.csv"));
    // Shifted by the grid: 1.5" north and 3" east.
    EXPECT_EQ(lines[0], "PARIS," + FloatToFixedText(48.8566 + 1.5 / 3600, 8) + "," +
                            FloatToFixedText(2.3522 + 3.0 / 3600, 8));
    EXPECT_EQ(lines[1].substr(0, 5), "LYON,");
    ASSERT_EQ(messages.size(), 4u);
    for (const auto &[index, record, name] : {std::tuple{0, 1, "MADRID"}, std::tuple{1, 3, "LONDON"},
                                              std::tuple{2, 4, "NORTHSEA"}}) {
        const std::string prefix = Path("cities.csv") + ", record " + std::to_string(record) +
                                   ": Error computing Geographic coordinate transformation for Station " + name;
        EXPECT_EQ(messages[index].substr(0, prefix.size()), prefix);
    }
    const std::string transformation = "; transformation: 15958 RGF93 v1 to NTF (2)";
    EXPECT_EQ(messages[3], Path("cities.csv") + ": 5 records read: 2 converted into " + Path("cities.out.csv") +
                               ", 3 refused, 0 skipped" + transformation);

    // Imported, the same: no station of the three, both others.
    TestSupport::TempDir own;
    StationFile file((own / "s.stn").string(), nullptr);
    ASSERT_TRUE(file.Read());
    ASSERT_TRUE(Run(Parms(0, 4171, 4275, 15958, ifDelimited, "nDdz", {"cities.csv"}), &file));
    EXPECT_EQ(Names(file), (std::vector<std::string>{"PARIS", "LYON"}));
    EXPECT_EQ(messages.back(),
              Path("cities.csv") + ": 5 records read: 2 stations imported, 3 refused, 0 skipped" + transformation);

    // A file none of whose points lies on the grid writes nothing, and says why.
    WriteBytes(Path("away.csv"), "MADRID,40.4168,-3.7038,0\nNORTHSEA,53,3,0\n");
    ASSERT_TRUE(Run(Parms(1, 4171, 4275, 15958, ifDelimited, "nDdz", {"away.csv"})));
    EXPECT_FALSE(fs::exists(Path("away.out.csv")));
    EXPECT_EQ(messages.back(), Path("away.csv") + ": no point could be converted: nothing has been written.");
}

// Receiver groups and SPS records hold grid values only: with a geographic input CRS they are
// refused by name (never placed at latitude and longitude 0), while main cards are converted.
TEST_F(StationImportTest, GridOnlyRecordsInAGeographicInputCRSAreRefused)
{
    WriteBytes(Path("a.p190"), MainCard("1", " 450000.0", "5800000.0") + "\r\n" +
                                   Card({{1, "R"}, {2, "  12"}, {6, " 450100.0"}, {15, "5800100.0"}, {24, "  10"},
                                         {28, "  13"}, {32, " 450200.0"}, {41, "5800200.0"}, {50, "  11"}}) +
                                   "\r\n");
    WriteBytes(Path("a.s01"), Card({{1, "S"}, {2, "LINE0001"}, {47, " 450000.0"}, {56, " 5800000.0"}}) + "\n");
    TestSupport::TempDir own;
    StationFile file((own / "s.stn").string(), nullptr);
    ASSERT_TRUE(file.Read());
    ASSERT_TRUE(Run(Parms(0, 4230, 0, 0, ifP190, "", {"a.p190"}), &file));
    ASSERT_EQ(file.GetCount(), 1);
    EXPECT_NEAR(file.GetStation(0).latitude, (55 + 54 / 60.0) * kDeg, 1e-12);
    const std::string reason = "a receiver group holds grid coordinates only, and the input CRS ED50 is not projected";
    EXPECT_EQ(messages, (std::vector<std::string>{
                            Path("a.p190") + ", record 2, receiver group 1: " + reason,
                            Path("a.p190") + ", record 2, receiver group 2: " + reason,
                            Path("a.p190") + ": 4 records read" + kReceiverNote +
                                ": 1 stations imported, 2 refused, 1 skipped" + kNoTransformation}));
    ASSERT_TRUE(Run(Parms(0, 4230, 0, 0, ifSPS, "", {"a.s01"}), &file));
    EXPECT_EQ(file.GetCount(), 1);
    EXPECT_EQ(messages.front(), Path("a.s01") + ", record 1: an SPS record holds grid coordinates only, and the "
                                                "input CRS ED50 is not projected");
}

} // namespace

namespace {

// The comma-separated fields of a line.
std::vector<std::string> Fields(const std::string &line) { return SplitText(line, ',', false); }

// A byte-order mark says how a file is written and is no part of its first name. A name the
// station file cannot hold whole (Greek and Chinese are outside Windows-1252; an 85-byte name is
// longer than the 80 characters of the field) is said for its record with what is stored, and
// counted; the cut falls between characters ("ü" is one byte in the field). A conversion writes
// every name whole in UTF-8, also from a file in Windows-1252, whose comment it decodes alike.
TEST_F(StationImportTest, NamesAreKeptWholeOrTheChangeIsSaidForTheirRecord)
{
    const std::string longName = std::string(79, 'A') + "\xC3\xBC" + "BBBB"; // 85 bytes, "ü" at bytes 80-81
    ASSERT_EQ(longName.size(), 85u);
    WriteBytes(Path("names.csv"), "\xEF\xBB\xBF" "B001,52.5,7.25,10\r\n"
                                  "\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1 \xCE\xA3\xCF\x84\xCE\xB1\xCE\xB8\xCE\xBC"
                                  "\xCF\x8C\xCF\x82,37.97,23.72,70\r\n"
                                  "\xE5\x8C\x97\xE4\xBA\xAC\xE7\xAB\x99,39.9,116.4,44\r\n" +
                                      longName + ",52.6,7.5,5\r\nStra\xC3\x9F" "e,52.7,7.75,3\r\n");
    WriteBytes(Path("latin1.csv"), "/ Vermessung G\xF6ttingen\r\nM\xFCller,51.5,9.9,150\r\n"); // Windows-1252
    const std::string greek = "\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1 \xCE\xA3\xCF\x84\xCE\xB1\xCE\xB8\xCE\xBC\xCF\x8C\xCF\x82";
    const std::string chinese = "\xE5\x8C\x97\xE4\xBA\xAC\xE7\xAB\x99";
    const std::string kept = std::string(79, 'A') + "\xC3\xBC";

    auto file = OpenStationFile();
    ASSERT_TRUE(Run(Parms(0, 4326, 0, 0, ifDelimited, "nDdz", {"names.csv", "latin1.csv"}), file.get()));
    EXPECT_EQ(Names(*file), (std::vector<std::string>{"B001", "????? ???????", "???", kept, "Stra\xC3\x9F" "e",
                                                       "M\xC3\xBCller"}));
    const KelvarinStation &cut = file->GetStation(3);
    EXPECT_EQ(std::string(cut.name, 81), std::string(79, 'A') + "\xFC" + std::string(1, '\0'));
    const std::string outside = " (characters outside Windows-1252 stored as \"?\")";
    EXPECT_EQ(messages, (std::vector<std::string>{
                            Path("names.csv") + ", record 2: name \"" + greek + "\" is stored as \"????? ???????\"" +
                                outside,
                            Path("names.csv") + ", record 3: name \"" + chinese + "\" is stored as \"???\"" + outside,
                            Path("names.csv") + ", record 4: name \"" + longName + "\" is stored as \"" + kept +
                                "\" (cut from 84 characters to the field's 80)",
                            Path("names.csv") + ": 5 records read: 5 stations imported (3 with a changed name), "
                                                "0 refused, 0 skipped" + kNoTransformation,
                            Path("latin1.csv") + ": 2 records read: 1 stations imported, 0 refused, 1 skipped" +
                                kNoTransformation}));
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].renamed, 3);

    // Converted: UTF-8 whatever the input, no byte-order mark, every name as it was written.
    StationImportProcessParms p = Parms(1, 4326, 32632, 0, ifDelimited, "nDdz", {"names.csv", "latin1.csv"});
    p.parms.output_format = ofComma;
    p.parms.output_geog = p.parms.output_geog_height = p.parms.output_grid_elev = p.parms.output_geocen = false;
    ASSERT_TRUE(Run(p));
    const std::string names = FileBytes(Path("names.out.csv"));
    const std::string latin1 = FileBytes(Path("latin1.out.csv"));
    EXPECT_TRUE(IsValidUtf8(names));
    EXPECT_TRUE(IsValidUtf8(latin1));
    std::vector<std::string> written;
    for (const std::string &line : Lines(names))
        written.push_back(Fields(line)[0]);
    EXPECT_EQ(written, (std::vector<std::string>{"B001", greek, chinese, longName, "Stra\xC3\x9F" "e"}));
    const std::vector<std::string> lines = Lines(latin1);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "/ Vermessung G\xC3\xB6ttingen");
    EXPECT_EQ(Fields(lines[1])[0], "M\xC3\xBCller");
    EXPECT_EQ(messages.size(), 2u); // the summaries: no name changed
}

// A value the record does not hold is written as an empty field, never as a zero: without a
// height there is no height, no elevation computed from it and no X, Y, Z; without an epoch no
// epoch; a geographic output has no easting and northing. An elevation without a grid is written
// in metres, as its field's label says, also from a grid in US survey feet.
TEST_F(StationImportTest, AValueTheRecordDoesNotHoldIsWrittenEmpty)
{
    struct Case {
        const char *name;
        int from, to;
        const char *format, *record;
        // name | height | easting, northing | elevation | X, Y, Z | epoch: which are empty
        bool height, grid, elevation, xyz, epoch;
        const char *elevationText = nullptr;
    };
    const Case cases[] = {
        {"no height", 4326, 32632, "nDd", "P,52.5,7.25", false, true, false, false, false},
        // A height is no elevation, nor an elevation a height: neither is made of the other.
        {"height", 4326, 32632, "nDdz", "P,52.5,7.25,10", true, true, false, true, false},
        {"height and epoch", 4326, 32632, "nDdze", "P,52.5,7.25,10,2020.5", true, true, false, true, true},
        {"grid without elevation", 32632, 4326, "nEN", "P,381209.395,5818091.445", false, false, false, false,
         false},
        {"grid with elevation", 32632, 4326, "nENv", "P,381209.395,5818091.445,12", false, false, true, false,
         false, "12.000"},
        {"grid with height", 32632, 4326, "nENz", "P,381209.395,5818091.445,12", true, false, false, true, false},
        {"feet to geographic", 2227, 4269, "nENv", "P,6561666.667,2000000,100", false, false, true, false, false,
         "30.480"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(Path("v.csv"), std::string(c.record) + "\n");
        StationImportProcessParms p = Parms(1, c.from, c.to, 0, ifDelimited, c.format, {"v.csv"});
        p.parms.output_format = ofComma;
        p.parms.output_name = p.parms.output_geog_height = p.parms.output_grid = p.parms.output_grid_elev =
            p.parms.output_geocen = p.parms.output_epoch = true;
        p.parms.output_geog = false;
        prompter.answers = {StationImportPrompter::IdYes}; // the file of the case before
        ASSERT_TRUE(Run(p));
        const std::vector<std::string> lines = Lines(FileBytes(Path("v.out.csv")));
        ASSERT_EQ(lines.size(), 1u);
        const std::vector<std::string> f = Fields(lines[0]);
        ASSERT_EQ(f.size(), 9u) << lines[0];
        EXPECT_EQ(!f[1].empty(), c.height) << lines[0];
        EXPECT_EQ(!f[2].empty() && !f[3].empty(), c.grid) << lines[0];
        EXPECT_EQ(!f[4].empty(), c.elevation) << lines[0];
        EXPECT_EQ(!f[5].empty() && !f[6].empty() && !f[7].empty(), c.xyz) << lines[0];
        EXPECT_EQ(!f[8].empty(), c.epoch) << lines[0];
        if (c.elevationText) {
            EXPECT_EQ(f[4], c.elevationText);
        }
    }

    // Imported, a station without a height has no elevation either.
    WriteBytes(Path("v.csv"), "P,52.5,7.25\n");
    auto file = OpenStationFile();
    ASSERT_TRUE(Run(Parms(0, 4326, 32632, 0, ifDelimited, "nDd", {"v.csv"}), file.get()));
    ASSERT_EQ(file->GetCount(), 1);
    EXPECT_EQ(file->GetStation(0).elevation_uom_code, 0);
}

// Blank lines, and lines of blanks only, hold no point: they are skipped, not refused. Every
// message about a record names its file, the field count's too.
TEST_F(StationImportTest, BlankLinesAreSkippedAndEveryRecordMessageNamesItsFile)
{
    WriteBytes(Path("blank.csv"), "P1,52.5,7.25\r\n\r\nP2,52.6,7.3\r\n   \r\nP3,52.7,7.35\r\n\t\r\nP4,52.8,7.4\r\n"
                                  "P5,52.9,7.45,3,4\r\n\r\nP6,53,7.5\r\nP7,53.1,7.55\r\n \t \r\nP8,53.2,7.6\r\nP9,53.3,7.65\r\n");
    WriteBytes(Path("blank.txt"), "F1 52.5 7.25\n\n    \nF2 52.6 7.30\n");
    StationImportProcessParms p = Parms(1, 4326, 32632, 0, ifDelimited, "nDd", {"blank.csv"});
    p.parms.output_format = ofComma;
    ASSERT_TRUE(Run(p));
    EXPECT_EQ(Lines(FileBytes(Path("blank.out.csv"))).size(), 8u);
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "WARNING: Number of fields in record 8 of " + Path("blank.csv") +
                                " is 5 but number of fields in format description is 3",
                            "This record has not been processed:", "P5,52.9,7.45,3,4", "",
                            Path("blank.csv") + ": 14 records read: 8 converted into " + Path("blank.out.csv") +
                                ", 1 refused, 5 skipped" + kNoTransformation}));

    auto file = OpenStationFile();
    ASSERT_TRUE(Run(Parms(0, 4326, 0, 0, ifFixedWidth, "nn DDDD ddddd", {"blank.txt"}), file.get()));
    EXPECT_EQ(Names(*file), (std::vector<std::string>{"F1", "F2"}));
    EXPECT_EQ(messages, std::vector<std::string>{Path("blank.txt") +
                                                 ": 4 records read: 2 stations imported, 0 refused, 2 skipped" +
                                                 kNoTransformation});
}

// A fixed-width record in UTF-8 counts its columns in characters: the field after a name with
// "ü" starts where the format puts it, not a byte later.
TEST_F(StationImportTest, FixedWidthColumnsCountCharacters)
{
    WriteBytes(Path("fixed.txt"), "M\xC3\xBCller 52.12345 7.25000\nMuller 52.54321 7.50000\n");
    auto file = OpenStationFile();
    ASSERT_TRUE(Run(Parms(0, 4326, 0, 0, ifFixedWidth, "nnnnnn DDDDDDDD ddddddd", {"fixed.txt"}), file.get()));
    ASSERT_EQ(file->GetCount(), 2);
    EXPECT_EQ(file->GetStation(0).GetName(), "M\xC3\xBCller");
    EXPECT_NEAR(file->GetStation(0).latitude, 52.12345 * kDeg, 1e-15);
    EXPECT_NEAR(file->GetStation(1).latitude, 52.54321 * kDeg, 1e-15);
}

// Every file of a run is accounted for: one whose output exists and is kept is skipped and said
// so; after a Cancel or a file that cannot be opened, the files not converted are each named.
TEST_F(StationImportTest, EveryFileOfARunIsConvertedSkippedOrSaidNotConverted)
{
    for (const char *name : {"f1.csv", "f2.csv", "f3.csv"})
        WriteBytes(Path(name), "P,52.5,7.25\n");
    WriteBytes(Path("f2.out.csv"), "old");
    StationImportProcessParms p = Parms(1, 4326, 32632, 0, ifDelimited, "nDd", {"f1.csv", "f2.csv", "f3.csv"});
    p.parms.output_format = ofComma;
    prompter.answers = {StationImportPrompter::IdCancel};
    EXPECT_FALSE(Run(p));
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(FileSummary(results[1], true),
              Path("f2.csv") + ": not converted: " + Path("f2.out.csv") + " exists and was not replaced; the run "
                                                                           "was stopped");
    EXPECT_EQ(FileSummary(results[2], true), Path("f3.csv") + ": not converted: the run stopped at " + Path("f2.csv"));
    EXPECT_EQ(messages.back(), FileSummary(results[2], true));
    EXPECT_EQ(FileBytes(Path("f2.out.csv")), "old");
    EXPECT_FALSE(fs::exists(Path("f3.out.csv")));

    fs::remove(Path("f1.out.csv"));
    fs::remove(Path("f2.out.csv"));
    p.input_files = {Path("f1.csv"), Path("missing.csv"), Path("f3.csv")};
    EXPECT_FALSE(Run(p));
    ASSERT_EQ(results.size(), 3u);
    EXPECT_TRUE(results[0].written);
    EXPECT_EQ(FileSummary(results[1], true),
              Path("missing.csv") + ": refused: the file cannot be opened (No such file or directory)");
    EXPECT_EQ(FileSummary(results[2], true),
              Path("f3.csv") + ": not converted: the run stopped at " + Path("missing.csv"));
}

// The summary of each file names the operation its points went through, by code and name, and
// says when it is deprecated or applied in reverse; "none" where none ran.
TEST_F(StationImportTest, TheSummaryNamesTheTransformationEachFileWentThrough)
{
    WriteBytes(Path("t.csv"), "P,52.5,7.25\n");
    StationImportProcessParms p = Parms(1, 4326, 25832, 1149, ifDelimited, "nDd", {"t.csv"});
    p.parms.output_format = ofComma;
    p.parms.output_geog = p.parms.output_geog_height = p.parms.output_grid_elev = p.parms.output_geocen = false;
    p.reversed = true; // 1149 runs from ETRS89 to WGS 84
    ASSERT_TRUE(Run(p));
    const std::string summary = Path("t.csv") + ": 1 records read: 1 converted into " + Path("t.out.csv") +
                                ", 0 refused, 0 skipped; transformation: ";
    EXPECT_EQ(messages.back(), summary + "1149 ETRS89 to WGS 84 (1), applied in reverse");
    const std::vector<std::string> through1149 = Fields(Lines(FileBytes(Path("t.out.csv")))[0]);

    p.transformation = Operation(1571);
    prompter.answers = {StationImportPrompter::IdYes};
    ASSERT_TRUE(Run(p));
    EXPECT_EQ(messages.back(), summary + "1571 Amersfoort to ETRS89 (1), deprecated, applied in reverse");
    // It shifts by some 200 m where 1149 shifts by nothing: the summary is what tells them apart.
    const std::vector<std::string> through1571 = Fields(Lines(FileBytes(Path("t.out.csv")))[0]);
    ASSERT_EQ(through1149.size(), through1571.size());
    EXPECT_GT(std::hypot(TextToFloat(through1571[1], 0) - TextToFloat(through1149[1], 0),
                         TextToFloat(through1571[2], 0) - TextToFloat(through1149[2], 0)),
              100.0);

    auto file = OpenStationFile();
    StationImportProcessParms import = Parms(0, 4326, 25832, 1149, ifDelimited, "nDd", {"t.csv"});
    import.reversed = true;
    ASSERT_TRUE(Run(import, file.get()));
    EXPECT_EQ(messages.back(), Path("t.csv") + ": 1 records read: 1 stations imported, 0 refused, 0 skipped; "
                                               "transformation: 1149 ETRS89 to WGS 84 (1), applied in reverse");
}

} // namespace

// A time-dependent transformation works at the epoch of each point: a format without an epoch
// field is refused before anything is read, never computed at an epoch of 0.
TEST_F(StationImportTest, ATimeDependentTransformationNeedsTheEpochOfEachPoint)
{
    WriteBytes(Path("epoch.csv"), "A,-2694892.461,-4297418.105,3854579.873,2010.0\r\n");
    WriteBytes(Path("none.csv"), "A,-2694892.461,-4297418.105,3854579.873\r\n");
    // ITRF2008 to NAD83(2011) (1), 7807, is a time-dependent coordinate frame rotation.
    StationImportProcessParms p = Parms(1, 5332, 6317, 7807, ifDelimited, "nXYZe", {"epoch.csv"});
    p.parms.output_epoch = true;
    ASSERT_TRUE(Run(p)) << (prompter.boxes.empty() ? "" : prompter.boxes[0].text);
    const std::vector<std::string> fields = SplitText(FileBytes(Path("epoch.out.csv")), ',', true);
    ASSERT_EQ(fields.size(), 17u);
    // cs2cs EPSG:5332 EPSG:6317 at 2010.0, and EPSG:5332 EPSG:6319 for the latitude, longitude and
    // height of the point written.
    const auto degrees = [&](int first) {
        return TextToFloat(fields[first], 0) + TextToFloat(fields[first + 1], 0) / 60 +
               TextToFloat(fields[first + 2], 0) / 3600;
    };
    EXPECT_EQ(fields[4], "N");
    EXPECT_NEAR(degrees(1), 37.416651568, 3e-8); // seconds with 4 decimals
    EXPECT_EQ(fields[8], "W");
    EXPECT_NEAR(degrees(5), 122.091633124, 3e-8);
    EXPECT_NEAR(TextToFloat(fields[9], 0), 590.558956541, 1e-3);
    EXPECT_NEAR(TextToFloat(fields[13], 0), -2694891.6783, 1e-3);
    EXPECT_NEAR(TextToFloat(fields[14], 0), -4297419.3745, 1e-3);
    EXPECT_NEAR(TextToFloat(fields[15], 0), 3854579.8940, 1e-3);

    for (const int mode : {1, 0}) {
        SCOPED_TRACE(mode);
        prompter.boxes.clear();
        TestSupport::TempDir folder;
        StationFile file((folder.Path() / "s.stn").string(), Crs(4326));
        ASSERT_TRUE(file.Read());
        StationImportProcessParms q = Parms(mode, 5332, 6317, 7807, ifDelimited, "nXYZ", {"none.csv"});
        EXPECT_FALSE(Run(q, mode == 0 ? &file : nullptr));
        ASSERT_EQ(prompter.boxes.size(), 1u);
        EXPECT_NE(prompter.boxes[0].text.find("7807 ITRF2008 to NAD83(2011) (1)"), std::string::npos);
        EXPECT_NE(prompter.boxes[0].text.find("epoch field (e)"), std::string::npos) << prompter.boxes[0].text;
        EXPECT_FALSE(fs::exists(Path("none.out.csv")));
        EXPECT_EQ(file.GetCount(), 0);
    }
}
// A record with latitude, longitude and an elevation but no height keeps its elevation, in the
// unit of the grid it is written with (a projected input CRS's own unit as read).
TEST_F(StationImportTest, AnElevationReadBesideLatitudeAndLongitudeIsKept)
{
    WriteBytes(Path("a.csv"), "A,37.5,-122.0,100\r\n");
    struct Case {
        int from, to;
        const char *written;     // the elevation converted, in the output grid's unit or metres
        int storedUnit;          // the unit of the elevation imported in the input CRS
    };
    const Case cases[] = {
        {2227, 2227, "100.000", 9003},
        {2227, 4269, "30.480", 9003},
        {4269, 2227, "328.083", 9001},
        {4269, 4269, "100.000", 9001},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        StationImportProcessParms p = Parms(1, c.from, c.to, 0, ifDelimited, "nDdv", {"a.csv"});
        p.parms.output_dmsh = false;
        ASSERT_TRUE(Run(p));
        const std::vector<std::string> fields = SplitText(FileBytes(Path("a.out.csv")), ',', true);
        ASSERT_EQ(fields.size(), 10u);
        EXPECT_EQ(fields[6], c.written);
        fs::remove(Path("a.out.csv"));

        fs::remove(Path("stations.stn"));
        const std::unique_ptr<StationFile> file = OpenStationFile();
        ASSERT_TRUE(Run(Parms(0, c.from, 0, 0, ifDelimited, "nDdv", {"a.csv"}), file.get()));
        ASSERT_EQ(file->GetCount(), 1);
        EXPECT_EQ(file->GetStation(0).elevation, 100.0);
        EXPECT_EQ(file->GetStation(0).elevation_uom_code, c.storedUnit);
    }
}

// A file whose reading fails is not written, in part or empty: its line says why, and the run
// stops there.
TEST_F(StationImportTest, AFileThatCannotBeReadToItsEndWritesNothing)
{
    // Opens, but every read of it fails (nothing is mapped at address 0).
    const std::string unreadable = "/proc/self/mem";
    std::ifstream probe(unreadable, std::ios::binary);
    char byte;
    if (!probe || probe.read(&byte, 1))
        GTEST_SKIP() << unreadable << " reads here";
    WriteBytes(Path("after.csv"), "A,52.5,13.4,100\r\n");
    for (const int mode : {1, 0}) {
        SCOPED_TRACE(mode);
        prompter.boxes.clear();
        fs::remove(Path("stations.stn"));
        const std::unique_ptr<StationFile> file = OpenStationFile();
        StationImportProcessParms p = Parms(mode, 4326, mode == 1 ? 4326 : 0, 0, ifDelimited, "nDdz", {"after.csv"});
        p.input_files.insert(p.input_files.begin(), unreadable);
        p.parms.output_option = 1;
        p.parms.output_folder = Path("out");
        fs::create_directory(Path("out"));
        EXPECT_FALSE(Run(p, mode == 0 ? file.get() : nullptr));
        EXPECT_TRUE(fs::is_empty(Path("out")));
        EXPECT_EQ(file->GetCount(), 0);
        ASSERT_EQ(prompter.boxes.size(), 1u);
        EXPECT_NE(prompter.boxes[0].text.find("Input/output error"), std::string::npos) << prompter.boxes[0].text;
        const std::string verb = mode == 1 ? "converted" : "imported";
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[0], unreadable + ": not " + verb +
                                   ": reading failed after record 0 (Input/output error), and nothing of it was " +
                                   (mode == 1 ? "written" : "added"));
        EXPECT_EQ(messages[1], Path("after.csv") + ": not " + verb + ": the run stopped at " + unreadable);
    }
}

// A converted card file keeps the header records of its input, which name the input CRS, and
// below the two warnings says which CRS its coordinates are in and by which operation, and in
// which direction, they were converted: P1/90 and SPS cards, and a delimited file from cards.
TEST_F(StationImportTest, ConvertedCardFilesNameTheirCRSAndOperation)
{
    const std::vector<std::string> p190Header = {
        Card({{1, "H0100SURVEY AREA"}, {33, "NORTH SEA BLOCK 31"}}),
        Card({{1, "H1400GEODETIC DATUM AS SURVEYED"}, {33, "ED50"}}),
        Card({{1, "H1800PROJECTION"}, {33, "EPSG:23031"}}),
        Card({{1, "H1900ZONE"}, {33, "31N"}})};
    const std::vector<std::string> spsHeader = {Card({{1, "H00 SPS format version num."}, {33, "SPS V2.1"}}),
                                                Card({{1, "H13 Geodetic datum"}, {33, "ED50 23031"}})};
    std::string p190, sps;
    for (const std::string &card : p190Header)
        p190 += card + "\r\n";
    p190 += MainCard("1001", " 490620.2", "6195096.7") + "\r\n";
    for (const std::string &record : spsHeader)
        sps += record + "\n";
    sps += Card({{1, "S"}, {2, "LINE0001"}, {47, " 490620.2"}, {56, " 6195096.7"}, {66, "  12.5"}}) + "\n";
    WriteBytes(Path("line01.p190"), p190);
    WriteBytes(Path("line01.s01"), sps);

    const std::string forward = "EPSG:32631 WGS 84 / UTM zone 31N by EPSG:1311 ED50 to WGS 84 (18) forward";
    struct Case {
        const char *file;
        int type, outputFormat, from, to;
        bool reversed;
        std::string tag, crsLine;
    };
    const Case cases[] = {
        {"line01.p190", ifP190, ofP190, 23031, 32631, false, "H2600 ", forward},
        {"line01.s01", ifSPS, ofSPS, 23031, 32631, false, "H26   ", forward},
        {"line01.s01", ifSPS, ofComma, 23031, 32631, false, "H26   ", forward},
        {"line01.p190", ifP190, ofP190, 32631, 23031, true, "H2600 ",
         "EPSG:23031 ED50 / UTM zone 31N by EPSG:1311 ED50 to WGS 84 (18) reverse"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.file) + " output " + std::to_string(c.outputFormat));
        const std::string output = Path(c.file).insert(Path(c.file).rfind('.'), ".out");
        fs::remove(output);
        StationImportProcessParms p = Parms(1, c.from, c.to, 1311, c.type, "", {c.file});
        p.reversed = c.reversed;
        p.parms.output_format = c.outputFormat;
        p.parms.output_delimiter = OutputDelimiterOf(c.outputFormat);
        ASSERT_TRUE(Run(p));
        const std::vector<std::string> lines = Lines(FileBytes(output));
        const std::vector<std::string> &header = c.type == ifP190 ? p190Header : spsHeader;
        ASSERT_EQ(lines.size(), header.size() + 4);
        for (std::size_t i = 0; i < header.size(); ++i)
            EXPECT_EQ(lines[i], header[i]); // as read: they say what the input was
        const std::size_t at = header.size();
        EXPECT_EQ(lines[at], c.tag + "WARNING: File converted using ZELQ Kelvarin." + std::string(30, ' '));
        EXPECT_EQ(lines[at + 1], c.tag + "WARNING: Coordinates may not be in the CRS given in the header." +
                                     std::string(11, ' '));
        EXPECT_EQ(lines[at + 2], Card({{1, c.tag + c.crsLine}}));
        // The coordinates below are those of the CRS named: not the input's.
        EXPECT_EQ(lines[at + 3].find("490620.2"), std::string::npos) << lines[at + 3];
    }
}

// A file of another format is not converted: a comma-separated file and a P1/90 file given as
// SPS, an SPS file given as P1/90, an empty file. Nothing is written for them (an output of that
// name stays as it was), the summary names each and says why, and the genuine files of the same
// run, headers first and a bad record among their data, are converted.
TEST_F(StationImportTest, AFileOfAnotherFormatIsNotConvertedAndSaysWhy)
{
    const std::string sRecord = Card({{1, "S"}, {2, "LINE0001"}, {47, " 490620.2"}, {56, " 6195096.7"}, {66, "  12.5"}});
    const std::string badRecord = Card({{1, "S"}, {2, "LINE0002"}, {47, " 49O620.2"}, {56, " 6195096.7"}});
    WriteBytes(Path("points.s01"), "CH01,490620.2,6195096.7,12.5\r\nCH02,490630.2,6195106.7,13.5\r\n"
                                   "CH03,490640.2,6195116.7,14.5\r\n");
    WriteBytes(Path("line01.s01"), Card({{1, "H0100SURVEY AREA"}}) + "\r\n" +
                                       MainCard("1001", " 490620.2", "6195096.7") + "\r\n" +
                                       MainCard("1002", " 490630.2", "6195106.7") + "\r\n");
    WriteBytes(Path("empty.s01"), "");
    WriteBytes(Path("genuine.s01"), Card({{1, "H00 SPS format version num."}, {33, "SPS V2.1"}}) + "\n" +
                                        Card({{1, "H26 a comment"}}) + "\n" + sRecord + "\n" + badRecord + "\n" +
                                        sRecord + "\n");
    WriteBytes(Path("sps.p190"), Card({{1, "H00 SPS format version num."}, {33, "SPS V2.1"}}) + "\n" + sRecord + "\n");
    WriteBytes(Path("genuine.p190"), Card({{1, "H0100SURVEY AREA"}}) + "\r\n" + Card({{1, "H2600 a comment"}}) +
                                         "\r\n" + MainCard("1001", " 490620.2", "6195096.7") + "\r\n" +
                                         MainCard("1002", " 49O630.2", "6195106.7") + "\r\n" +
                                         MainCard("1003", " 490640.2", "6195116.7") + "\r\n");
    const auto output = [&](const std::string &name) { return Path(name).insert(Path(name).rfind('.'), ".out"); };
    const std::string none = ", and nothing of it was written";
    struct Case {
        const char *file;
        int type;
        std::string summary; // empty: converted
    };
    const Case cases[] = {
        {"points.s01", ifSPS,
         ": not converted: none of its 3 records is an SPS source or receiver record (S or R in column 1)" + none},
        {"line01.s01", ifSPS,
         ": not converted: record 1 is a UKOOA P1/90 header card (H0100), not an SPS record" + none},
        {"empty.s01", ifSPS, ": not converted: it holds no records" + none},
        {"genuine.s01", ifSPS, ""},
        {"sps.p190", ifP190, ": not converted: record 1 is an SPS header record (H00), not a UKOOA P1/90 card" + none},
        {"genuine.p190", ifP190, ""},
    };
    for (const int type : {ifSPS, ifP190}) {
        SCOPED_TRACE(type);
        std::vector<std::string> files;
        for (const Case &c : cases)
            if (c.type == type) {
                files.push_back(c.file);
                WriteBytes(output(c.file), "kept");
            }
        StationImportProcessParms p = Parms(1, 23031, 32631, 1311, type, "", files);
        p.parms.output_format = type == ifSPS ? ofSPS : ofP190;
        prompter.answers = {StationImportPrompter::IdYes}; // replace the existing outputs
        ASSERT_TRUE(Run(p));
        ASSERT_EQ(results.size(), files.size());
        for (std::size_t i = 0; i < files.size(); ++i) {
            const Case &c = *std::find_if(std::begin(cases), std::end(cases),
                                          [&](const Case &k) { return k.file == files[i]; });
            SCOPED_TRACE(c.file);
            if (c.summary.empty()) {
                EXPECT_TRUE(results[i].written);
                EXPECT_EQ(results[i].done, 2);
                EXPECT_EQ(results[i].refused, 1);
                EXPECT_EQ(results[i].skipped, 2);
                EXPECT_NE(FileBytes(output(c.file)), "kept");
                continue;
            }
            EXPECT_FALSE(results[i].written);
            EXPECT_EQ(FileSummary(results[i], true), Path(c.file) + c.summary);
            EXPECT_NE(std::find(messages.begin(), messages.end(), Path(c.file) + c.summary), messages.end());
            EXPECT_EQ(FileBytes(output(c.file)), "kept");
        }
    }

    // The relation file of an SPS set holds no point, and is copied into the converted set.
    const std::string relation = Card({{1, "X"}, {2, "TAPE01"}, {8, "   1011"}, {16, "LINE0001"}});
    WriteBytes(Path("line01.x01"), Card({{1, "H00 SPS format version num."}, {33, "SPS V2.1"}}) + "\n" + relation +
                                       "\n" + relation + "\n");
    {
        StationImportProcessParms p = Parms(1, 23031, 32631, 1311, ifSPS, "", {"line01.x01"});
        p.parms.output_format = ofSPS;
        ASSERT_TRUE(Run(p));
        ASSERT_EQ(results.size(), 1u);
        EXPECT_TRUE(results[0].written);
        EXPECT_EQ(results[0].done, 0);
        EXPECT_EQ(results[0].refused, 0);
        EXPECT_EQ(results[0].skipped, 3);
        const std::string copied = FileBytes(output("line01.x01"));
        EXPECT_NE(copied.find(relation + "\r\n" + relation + "\r\n"), std::string::npos) << copied;
    }

    // Imported, a P1/90 file given as SPS adds nothing either; without an output file there is
    // nothing to keep.
    fs::remove(output("line01.s01"));
    auto file = OpenStationFile();
    ASSERT_TRUE(Run(Parms(0, 23031, 0, 0, ifSPS, "", {"line01.s01"}), file.get()));
    EXPECT_EQ(file->GetCount(), 0);
    EXPECT_EQ(messages, std::vector<std::string>{Path("line01.s01") +
                                                 ": not imported: record 1 is a UKOOA P1/90 header card (H0100), not "
                                                 "an SPS record, and nothing of it was added"});
    EXPECT_FALSE(fs::exists(output("line01.s01")));
}

// An elevation is no ellipsoidal height: through a horizontal shift (CH1903+ / LV95 to ETRS89 /
// UTM zone 32N through EPSG 1647, whose geocentric translations move an ellipsoidal height by
// some 50 m) it comes out as it went in, and serves only as the approximate height of the shift,
// as cs2cs takes its third value; no height is made of it. A height read beside the grid values
// is kept and moved as the ellipsoidal height it is (cct). Imported alike, on the input CRS and
// through the shift.
TEST_F(StationImportTest, AnElevationComesOutOfAShiftAsReadAndAHeightIsShiftedAsOne)
{
    if (Operation(1647) == nullptr)
        GTEST_SKIP() << "EPSG 1647 is not in the reference database";
    const std::vector<std::vector<double>> rows = ReferenceRows("cs2cs_ch1903plus_utm32n_1647.txt", 6);
    ASSERT_EQ(rows.size(), 3u);
    const char *const values[] = {"1376.402", "408.120", "375.000"};
    std::string input;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        char line[100];
        std::snprintf(line, sizeof line, "CH%02zu,%.3f,%.3f,%s\n", i + 1, rows[i][0], rows[i][1], values[i]);
        input += line;
    }
    WriteBytes(Path("ch.csv"), input);

    for (const char *format : {"nENv", "nENz"}) {
        SCOPED_TRACE(format);
        const bool height = format[3] == 'z';
        // Converted: name | height | easting, northing | elevation.
        StationImportProcessParms p = Parms(1, 2056, 25832, 1647, ifDelimited, format, {"ch.csv"});
        p.parms.output_format = ofComma;
        p.parms.output_name = p.parms.output_geog_height = p.parms.output_grid = p.parms.output_grid_elev = true;
        p.parms.output_geog = p.parms.output_geocen = p.parms.output_epoch = false;
        prompter.answers = {StationImportPrompter::IdYes}; // the file of the format before
        ASSERT_TRUE(Run(p));
        const std::vector<std::string> lines = Lines(FileBytes(Path("ch.out.csv")));
        ASSERT_EQ(lines.size(), rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const std::vector<std::string> f = Fields(lines[i]);
            ASSERT_EQ(f.size(), 5u) << lines[i];
            EXPECT_NEAR(TextToFloat(f[2], 0), rows[i][3], 1e-3) << lines[i];
            EXPECT_NEAR(TextToFloat(f[3], 0), rows[i][4], 1e-3) << lines[i];
            if (height) {
                EXPECT_NEAR(TextToFloat(f[1], 0), rows[i][5], 1e-3) << lines[i];
                EXPECT_EQ(f[4], "") << lines[i];
            } else {
                EXPECT_EQ(f[1], "") << lines[i];
                EXPECT_EQ(f[4], values[i]) << lines[i];
            }
        }

        // Imported on the input CRS, and through the shift onto the output CRS.
        for (const int to : {0, 25832}) {
            SCOPED_TRACE(to);
            TestSupport::TempDir own;
            StationFile file((own / "s.stn").string(), nullptr);
            ASSERT_TRUE(file.Read());
            ASSERT_TRUE(Run(Parms(0, 2056, to, to != 0 ? 1647 : 0, ifDelimited, format, {"ch.csv"}), &file));
            ASSERT_EQ(file.GetCount(), static_cast<int>(rows.size()));
            for (std::size_t i = 0; i < rows.size(); ++i) {
                const KelvarinStation &s = file.GetStation(static_cast<int>(i));
                const double read = TextToFloat(values[i], 0);
                if (height) {
                    EXPECT_EQ(s.height_uom_code, 9001) << s.GetName();
                    EXPECT_NEAR(s.height, to != 0 ? rows[i][5] : read, to != 0 ? 1e-3 : 0.0) << s.GetName();
                    EXPECT_EQ(s.geocen_uom_code, 9001) << s.GetName();
                    EXPECT_EQ(s.elevation_uom_code, 0) << s.GetName();
                } else {
                    EXPECT_EQ(s.height_uom_code, 0) << s.GetName();
                    EXPECT_EQ(s.height, 0.0) << s.GetName();
                    EXPECT_EQ(s.geocen_uom_code, 0) << s.GetName(); // nothing to compute X, Y, Z from
                    EXPECT_EQ(s.elevation, read) << s.GetName();
                    EXPECT_EQ(s.elevation_uom_code, 9001) << s.GetName();
                }
                if (to != 0) {
                    EXPECT_EQ(s.grid_crs_code, 25832);
                    EXPECT_NEAR(s.easting, rows[i][3], 1e-3) << s.GetName();
                    EXPECT_NEAR(s.northing, rows[i][4], 1e-3) << s.GetName();
                }
            }
        }
    }
}

// A water depth (P1/90 columns 65-70, a receiver group's depth) is no height at all: a card 3,000
// m deep converts to the position of the same card without a depth, which is cs2cs's position
// for a height of 0 (tests/data/stations/cs2cs_ed50_utm31n_1311.txt); taken as a height it would
// move 5 cm. An SPS elevation serves as the shift's approximate height, as with cs2cs. Depths and
// elevations are written and stored as read, and no height is made of them.
TEST_F(StationImportTest, ADepthIsNoHeightAndCardElevationsAreWrittenAsRead)
{
    const std::vector<std::vector<double>> expected = ReferenceRows("cs2cs_ed50_utm31n_1311.txt", 5);
    ASSERT_EQ(expected.size(), 4u);
    const std::string deep = MainCard("1", " 490620.2", "6195096.7", "3000.0");
    const std::string dry = MainCard("2", " 490620.2", "6195096.7", "      ");
    const std::string receivers = Card({{1, "R"}, {2, "  12"}, {6, " 450100.0"}, {15, "5800100.0"}, {24, "3000"},
                                        {28, "  13"}, {32, " 450200.0"}, {41, "5800200.0"}, {50, "    "}});
    WriteBytes(Path("d.p190"), deep + "\r\n" + dry + "\r\n" + receivers + "\r\n");

    // Card output: the deep card's converted columns are the dry card's.
    StationImportProcessParms p = Parms(1, 23031, 32631, 1311, ifP190, "", {"d.p190"});
    p.parms.output_format = ofP190;
    ASSERT_TRUE(Run(p));
    std::vector<std::string> cards = Lines(FileBytes(Path("d.out.p190")));
    ASSERT_EQ(cards.size(), 6u); // the three header lines, two main cards, a receiver card
    EXPECT_EQ(cards[3].substr(25, 39), cards[4].substr(25, 39));
    EXPECT_EQ(cards[3].substr(64), deep.substr(64));

    // Delimited output: name | height | easting, northing | elevation.
    p.parms.output_format = ofComma;
    p.parms.output_name = p.parms.output_geog_height = p.parms.output_grid = p.parms.output_grid_elev = true;
    p.parms.output_geog = p.parms.output_geocen = p.parms.output_epoch = false;
    prompter.answers = {StationImportPrompter::IdYes};
    ASSERT_TRUE(Run(p));
    const std::vector<std::string> lines = Lines(FileBytes(Path("d.out.p190")));
    ASSERT_EQ(lines.size(), 7u); // the three header lines, two main cards, two receiver groups
    struct Row {
        std::size_t line, reference;
        const char *elevation;
    };
    for (const Row &r : {Row{3, 0, "3000.000"}, Row{4, 0, ""}, Row{5, 2, "3000.000"}, Row{6, 3, ""}}) {
        const std::vector<std::string> f = Fields(lines[r.line]);
        ASSERT_EQ(f.size(), 5u) << lines[r.line];
        EXPECT_EQ(f[1], "") << lines[r.line];
        EXPECT_NEAR(TextToFloat(f[2], 0), expected[r.reference][2], 1e-3) << lines[r.line];
        EXPECT_NEAR(TextToFloat(f[3], 0), expected[r.reference][3], 1e-3) << lines[r.line];
        EXPECT_EQ(f[4], r.elevation) << lines[r.line];
    }
    EXPECT_EQ(lines[3].substr(lines[3].find(',')), lines[4].substr(lines[4].find(',')) + "3000.000");

    // Imported: depths as read, no height.
    TestSupport::TempDir own;
    StationFile file((own / "s.stn").string(), nullptr);
    ASSERT_TRUE(file.Read());
    ASSERT_TRUE(Run(Parms(0, 23031, 32631, 1311, ifP190, "", {"d.p190"}), &file));
    ASSERT_EQ(file.GetCount(), 4);
    for (int i : {0, 2}) {
        EXPECT_EQ(file.GetStation(i).elevation, 3000.0);
        EXPECT_EQ(file.GetStation(i).elevation_uom_code, 9001);
    }
    for (const KelvarinStation &s : file.GetRecords()) {
        EXPECT_EQ(s.height_uom_code, 0) << s.GetName();
        EXPECT_EQ(s.geocen_uom_code, 0) << s.GetName();
    }

    // An SPS elevation is the shift's approximate height, and comes out as read:
    //   echo "490620.2 6195096.7 1376.4" | cs2cs <the fixture's two CRSs> -f "%.4f"
    //   490528.6076 6194884.2772 1376.4000
    WriteBytes(Path("e.s01"),
               Card({{1, "S"}, {2, "LINE0001"}, {47, " 490620.2"}, {56, " 6195096.7"}, {66, "1376.4"}}) + "\n");
    StationImportProcessParms sps = Parms(1, 23031, 32631, 1311, ifSPS, "", {"e.s01"});
    sps.parms.output_format = ofComma;
    sps.parms.output_name = sps.parms.output_geog_height = sps.parms.output_grid = sps.parms.output_grid_elev = true;
    sps.parms.output_geog = sps.parms.output_geocen = sps.parms.output_epoch = false;
    ASSERT_TRUE(Run(sps));
    const std::vector<std::string> records = Lines(FileBytes(Path("e.out.s01")));
    ASSERT_EQ(records.size(), 4u);
    const std::vector<std::string> f = Fields(records[3]);
    ASSERT_EQ(f.size(), 5u) << records[3];
    EXPECT_EQ(f[1], "");
    EXPECT_NEAR(TextToFloat(f[2], 0), 490528.6076, 1e-3);
    EXPECT_NEAR(TextToFloat(f[3], 0), 6194884.2772, 1e-3);
    EXPECT_EQ(f[4], "1376.400");
}

namespace {

// A space-separated export with empty fields (an elevation and an epoch a station does not have)
// imports again with the format it was written in: every record, the same values, and what was
// absent stays absent.
TEST_F(StationImportTest, AnExportWithEmptyFieldsImportsAgainWithItsFormat)
{
    KelvarinStation a = StationTest::MakeStation(1, "A"), b = StationTest::MakeStation(2, "B");
    a.grid_crs_code = b.grid_crs_code = 32756;
    a.easting = 334567.891;
    a.northing = 6291234.5;
    a.elevation = 80.25;
    a.epoch = 2010.5;
    b.easting = 334600.125;
    b.northing = 6291300.75;
    b.elevation_uom_code = 0; // no elevation
    b.epoch = 0.0;            // no epoch
    StationExportParms written;
    written.output_geog = written.output_geog_height = written.output_geocen = false;
    written.output_name = written.output_grid = written.output_grid_elev = written.output_epoch = true;
    written.delimiter = ' ';
    std::string error;
    ASSERT_TRUE(ExportStations(Path("export.txt"), StationTest::ReferenceDb(), written, {a, b}, error)) << error;
    ASSERT_EQ(FileBytes(Path("export.txt")),
              "A 334567.891 6291234.500 80.250 2010.50\r\nB 334600.125 6291300.750  \r\n");

    TestSupport::TempDir own;
    StationFile file((own / "s.stn").string(), nullptr);
    ASSERT_TRUE(file.Read());
    ASSERT_TRUE(Run(Parms(0, 32756, 0, 0, ifDelimited, "nENve", {"export.txt"}, " "), &file));
    EXPECT_EQ(messages, std::vector<std::string>{Path("export.txt") +
                                                 ": 2 records read: 2 stations imported, 0 refused, 0 skipped" +
                                                 kNoTransformation});
    ASSERT_EQ(file.GetCount(), 2);
    const KelvarinStation &readA = file.GetStation(0), &readB = file.GetStation(1);
    EXPECT_EQ(readA.GetName(), "A");
    EXPECT_DOUBLE_EQ(readA.easting, 334567.891);
    EXPECT_DOUBLE_EQ(readA.northing, 6291234.5);
    EXPECT_DOUBLE_EQ(readA.elevation, 80.25);
    EXPECT_EQ(readA.elevation_uom_code, 9001);
    EXPECT_DOUBLE_EQ(readA.epoch, 2010.5);
    EXPECT_EQ(readB.GetName(), "B");
    EXPECT_DOUBLE_EQ(readB.easting, 334600.125);
    EXPECT_DOUBLE_EQ(readB.northing, 6291300.75);
    EXPECT_EQ(readB.elevation_uom_code, 0) << "no elevation was written, none is read";
    EXPECT_EQ(readB.epoch, 0.0);

    // Exported again the same way, the file is the same.
    ASSERT_TRUE(ExportStations(Path("again.txt"), StationTest::ReferenceDb(), written, {readA, readB}, error))
        << error;
    EXPECT_EQ(FileBytes(Path("again.txt")), FileBytes(Path("export.txt")));
}

} // namespace

// A transformation that carries a point beyond a pole refuses it with that reason, counted as
// refused; one that carries a longitude across 180 degrees writes it within -180..180, so that
// the converted file reads back (Anguilla 1957 to WGS 84 (1): offsets of -18" and +4.4").
TEST_F(StationImportTest, AShiftAcrossTheAntimeridianOrBeyondAPoleWritesWhatReadsBack)
{
    WriteBytes(Path("edge.csv"), "S,-90,10,0\nE,17,179.9999,0\nA,18,-63,0\n");
    StationImportProcessParms p = Parms(1, 4600, 4326, 1447, ifDelimited, "nDdz", {"edge.csv"});
    p.parms.output_format = ofComma;
    ASSERT_TRUE(Run(p));
    const std::string output = Path("edge.out.csv");
    ASSERT_EQ(messages.size(), 2u) << messages.back();
    EXPECT_EQ(messages[0].substr(0, Path("edge.csv").size() + 11), Path("edge.csv") + ", record 1:");
    EXPECT_NE(messages[0].find("the result lies beyond a pole: latitude -90.0050000 is outside -90..90 degrees"),
              std::string::npos)
        << messages[0];
    EXPECT_EQ(messages[1], Path("edge.csv") + ": 3 records read: 2 converted into " + output +
                               ", 1 refused, 0 skipped; transformation: 1447 Anguilla 1957 to WGS 84 (1)");
    // 179.9999 + 4.4" = 180.0011222 degrees, written as the same meridian 179.9988778 W.
    const std::vector<std::string> lines = Lines(FileBytes(output));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(0, 41), "E,16,59,42.0000,N,179,59,55.9600,W,0.000,");
    EXPECT_EQ(lines[1].substr(0, 41), "A,17,59,42.0000,N,062,59,55.6000,W,0.000,");
}
