// The import and conversion engine on real files and the reference database built from the EPSG
// dataset: step lists, imports into a station file, converted files, the questions it asks and
// the runs it refuses.
#include "Domain/Stations/StationImport.h"

#include "Domain/EPSG/Geodesy/Epsg_geo.h"
#include "Domain/EPSG/Projections/Projection.h"
#include "Domain/EPSG/Projections/ProjectionFactory.h"
#include "Domain/Stations/StationExport.h"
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
    EXPECT_EQ(messages, (std::vector<std::string>{"Error computing output Geographic to Grid coordinates for Station p2",
                                                  Path("a.csv") + ": 1 records converted into " + Path("a.out.csv") +
                                                      ", 0 refused"}));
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
                            "This record has not been processed:", "p2,1,2", "",
                            Path("a.csv") + ": 2 stations imported, 1 records refused"}));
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
    EXPECT_TRUE(messages.empty()) << "no record was read";
    EXPECT_EQ(file->GetCount(), 0);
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
    std::ifstream reference(TestSupport::DataDir() / "stations" / "cs2cs_nad83_california3_ftus.txt");
    ASSERT_TRUE(reference) << "missing fixture";
    std::vector<std::array<double, 4>> rows;
    for (std::string line; std::getline(reference, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        const std::vector<std::string> v = SplitText(line, ' ', true);
        ASSERT_EQ(v.size(), 4u) << line;
        rows.push_back({TextToFloat(v[0], 0), TextToFloat(v[1], 0), TextToFloat(v[2], 0), TextToFloat(v[3], 0)});
    }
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
        EXPECT_NEAR(f.height, 100 * kFoot, 1e-9); // the height is in metres, and says so
        EXPECT_EQ(f.height_uom_code, 9001);
        EXPECT_EQ(m.grid_uom_code, 9001);
        EXPECT_EQ(m.elevation_uom_code, 9001);
        EXPECT_NEAR(m.height, f.height, 1e-6);
        for (const KelvarinStation *s : {&f, &m}) {
            EXPECT_NEAR(s->latitude / kDeg, rows[i][2], mmLat) << s->GetName();
            EXPECT_NEAR(s->longitude / kDeg, rows[i][3], mmLon) << s->GetName();
        }
        EXPECT_NEAR(f.X, m.X, 1e-3);
        EXPECT_NEAR(f.Z, m.Z, 1e-3);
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
    std::snprintf(expected, sizeof expected, "F0,30.480,%.3f,%.3f,30.480\r\nM0,30.480,%.3f,%.3f,30.480\r\n",
                  rows[0][0] * kFoot, rows[0][1] * kFoot, rows[0][0] * kFoot, rows[0][1] * kFoot);
    EXPECT_EQ(FileBytes(Path("export.csv")), expected);

    // Geographic values imported into the feet CRS: grid and elevation in feet, height in metres.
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
        EXPECT_EQ(g.elevation_uom_code, kFootCode);
        EXPECT_EQ(g.height_uom_code, 9001);
        EXPECT_EQ(g.grid_crs_code, 2227);
        EXPECT_EQ(g.geog_crs_code, 4269);
    }
    EXPECT_EQ(second.GetStation(0).height, 10.0);
    EXPECT_NEAR(second.GetStation(0).elevation, 10.0 / kFoot, 1e-9);

    // Converted to the feet CRS, a file holds the same units.
    StationImportProcessParms p = Parms(1, 4269, 2227, 0, ifDelimited, "nDdz", {"geo.csv"});
    p.parms.output_geog = p.parms.output_geocen = false;
    ASSERT_TRUE(Run(p));
    const std::string out = FileBytes(Path("geo.out.csv"));
    const std::vector<std::string> fields = SplitText(out.substr(0, out.find("\r\n")), ',', true);
    ASSERT_EQ(fields.size(), 5u) << out;
    EXPECT_NEAR(TextToFloat(fields[2], 0), rows[2][0], 1e-3 / kFoot);
    EXPECT_NEAR(TextToFloat(fields[4], 0), 10.0 / kFoot, 1e-3);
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
    };
    const Case cases[] = {
        {"d.csv", 4230, ifDelimited, "nDdz", "Q1,48.1,2.1,10\nQ2,2.1x,48.1,10\nQ3,abc,48.05,20.5\nQ4,48,2,5\n",
         {"Q1", "Q4"},
         {", record 2: Latitude degrees: \"2.1x\" is not a number",
          ", record 3: Latitude degrees: \"abc\" is not a number"}},
        {"f.txt", 23031, ifFixedWidth, "nn EEEEEEEE NNNNNNNNN vvvv",
         "F1 450000.0 5800000.0 10.0\nF2 450000,0 5800000.0 10.0\nF3 450000.0 5800000.0\nF4 450000.0 5800000.0 20.0\n",
         {"F1", "F4"},
         {", record 2: Easting: \"450000,0\" is not a number", ", record 3: Elevation: a number is required"}},
        {"a.p190", 23031, ifP190, "", main1 + "\r\n" + main2 + "\r\n" + receivers + "\r\n",
         {"SLINE1" + std::string(18, ' ') + "1", "SP  2 R12", "SP  2 R14"}, // a refused group, and the card goes on
         {", record 2: Easting: \"45OO00.0\" is not a number",
          ", record 3, receiver group 2: Northing: \"58OO200.0\" is not a number"}},
        {"a.s01", 23031, ifSPS, "", sps1 + "\n" + sps2 + "\n", {"SLINE0001"},
         {", record 2: Elevation: \"1x.5\" is not a number"}},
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
        expected.push_back(Path(c.file) + ": " + std::to_string(c.names.size()) + " stations imported, " +
                           std::to_string(c.refusals.size()) + " records refused");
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
        EXPECT_EQ(messages.back(), Path(c.file) + ": " + std::to_string(c.names.size()) + " records converted into " +
                                       Path(c.file).insert(Path(c.file).rfind('.'), ".out") + ", " +
                                       std::to_string(c.refusals.size()) + " refused");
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
