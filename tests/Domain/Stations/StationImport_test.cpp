// The import and conversion engine on real files and the reference database built from the EPSG
// dataset: step lists, imports into a station file, converted files, the questions it asks and
// the runs it refuses.
#include "Domain/Stations/StationImport.h"

#include "Domain/EPSG/Geodesy/Epsg_geo.h"
#include "Domain/EPSG/Projections/Projection.h"
#include "Domain/EPSG/Projections/ProjectionFactory.h"
#include "Domain/Stations/StationFile.h"
#include "StationDbFixture.h"
#include "StationTestSupport.h"
#include "support/TestSupport.h"
#include "Utils/Angularutils.h"
#include "Utils/Stringutils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Domain::StationImport;
using Domain::StationImportPrompter;
using StationTest::Crs;
using StationTest::FileBytes;
using StationTest::Operation;
using StationTest::ScriptedPrompter;
using StationTest::WriteBytes;

constexpr double kDeg = 3.14159265358979323846 / 180.0;

std::string Card(std::initializer_list<std::pair<int, std::string>> parts)
{
    std::string card(80, ' ');
    for (const auto &[column, text] : parts)
        card.replace(static_cast<std::size_t>(column - 1), text.size(), text);
    return card;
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
        {4978, 4978, 0, ifDelimited, "nXYZ", V{GeographicTransformation}},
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
    EXPECT_EQ(a.convergence, 0.0);
    EXPECT_EQ(a.scale_factor, 0.0);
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
    EXPECT_EQ(s.height, 12.5);
    EXPECT_EQ(s.grid_crs_code, 23031);
    EXPECT_EQ(s.geog_crs_code, 4230);
    std::string error;
    std::unique_ptr<Domain::EPSG::Projection> utm(Domain::EPSG::CreateProjection(Crs(23031), error));
    ASSERT_TRUE(utm) << error;
    double E = 0, N = 0, conv, k;
    ASSERT_TRUE(utm->TryForward(s.latitude, s.longitude, &E, &N, &conv, &k));
    EXPECT_NEAR(E, 450000.0, 1e-6);
    EXPECT_NEAR(N, 5800000.0, 1e-6);
    EXPECT_NE(s.X, 0.0);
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
    EXPECT_NEAR(TextToFloat(fields[3], 0), h, 1.5e-3);
    EXPECT_EQ(fields[4], "450000.000");
    EXPECT_EQ(fields[5], "5800000.000");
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
    EXPECT_EQ(prompter.boxes[0].text, "Replace all existing files?");
    EXPECT_EQ(FileBytes(Path("b.out.csv")).substr(0, 2), "q,");

    prompter.boxes.clear();
    fs::remove(Path("a.out.csv"));
    EXPECT_FALSE(Run(Parms(1, 4326, 4326, 0, ifDelimited, "nDdz", {"a.csv", "missing.csv"})));
    EXPECT_EQ(FileBytes(Path("a.out.csv")).substr(0, 2), "p,"); // the first file is complete
    ASSERT_EQ(prompter.boxes.size(), 1u);
    EXPECT_EQ(prompter.boxes[0].text, "Unable to open file:\n\n" + Path("missing.csv"));
}

TEST_F(StationImportTest, AFailingPointIsReportedAndEndsItsFile)
{
    // 90 degrees from the central meridian on the equator: no UTM coordinates exist there.
    WriteBytes(Path("a.csv"), "p1,1,3,0\np2,0,93,0\np3,2,3,0\n");
    ASSERT_TRUE(Run(Parms(1, 4326, 32631, 0, ifDelimited, "nDdz", {"a.csv"})));
    EXPECT_EQ(messages, std::vector<std::string>{"Error computing output Geographic to Grid coordinates for Station p2"});
    const std::string out = FileBytes(Path("a.out.csv"));
    EXPECT_EQ(out.rfind("p1,", 0), 0u);
    EXPECT_EQ(out.find("p3"), std::string::npos);
}

TEST_F(StationImportTest, WrongFieldCountsAreReportedAndSkipped)
{
    const std::string longName(300, 'L');
    WriteBytes(Path("a.csv"), "p1,1,2,3\np2,1,2\n" + longName + ",1,2,3\n");
    auto file = OpenStationFile();
    ASSERT_TRUE(Run(Parms(0, 4326, 0, 0, ifDelimited, "nDdz", {"a.csv"}), file.get()));
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "WARNING: Number of fields in record 2 is 3 but number of fields in format description is 4",
                            "This record has not been processed:", "p2,1,2", ""}));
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
    EXPECT_EQ(messages.size(), 4u * 999);

    prompter.answers = {StationImportPrompter::IdNo};
    EXPECT_FALSE(Run(Parms(0, 4326, 0, 0, ifDelimited, "nDdz", {"1000.csv"}), file.get()));
    ASSERT_EQ(prompter.boxes.size(), 1u);
    EXPECT_EQ(prompter.boxes[0].kind, 'I');
    EXPECT_EQ(prompter.boxes[0].text, "1000 stations will be imported\n\nContinue?");
    EXPECT_EQ(prompter.boxes[0].buttons, StationImportPrompter::YesNo);
    EXPECT_TRUE(messages.empty());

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

    // Converted to P1/90 on WGS 84 / UTM 31N: header card, the two warning lines, the cards.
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
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], header);
    EXPECT_EQ(lines[1].substr(0, 6), "H2600 ");
    EXPECT_EQ(lines[2].substr(0, 6), "H2600 ");
    for (const std::string &line : lines)
        EXPECT_EQ(line.size(), 80u) << line;
    EXPECT_EQ(lines[3].substr(0, 25), main.substr(0, 25));
    EXPECT_EQ(lines[3].substr(64), main.substr(64));
    EXPECT_EQ(lines[4].substr(0, 5), "R  12");
    EXPECT_EQ(lines[4].substr(79), "1");

    // Converted to delimited lines: the header card is dropped, each receiver has a line.
    p.parms.output_format = ofComma;
    p.parms.output_geog = p.parms.output_geog_height = p.parms.output_grid_elev = p.parms.output_geocen = false;
    prompter.answers = {StationImportPrompter::IdYes};
    ASSERT_TRUE(Run(p));
    const std::string text = FileBytes(Path("line.out.p190"));
    EXPECT_EQ(text.substr(0, 6), "H2600 ");
    EXPECT_NE(text.find("\r\nSP  1234 R14,"), std::string::npos) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6); // two warnings, four points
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
