// The adjustment report: the sample's whole report as a golden file, numbered names that never
// write over a file, checked writes, the date line, the orientation column and a large observation
// table formatted on several threads.
#include <csignal>
#include <cstdio>
#include <fstream>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>

#include <gtest/gtest.h>

#include "ComputationsTestSupport.h"
#include "Domain/Computations/NetworkAdjustment.h"
#include "Domain/Computations/NetworkReport.h"
#include "support/FailingAllocations.h"
#include "support/TestSupport.h"

using namespace Domain;
using namespace ComputationsTest;

namespace {

DateTime At(int year, int month, int day, int hour, int minute)
{
    DateTimeParts parts;
    parts.year = year;
    parts.month = month;
    parts.day = day;
    parts.hour = hour;
    parts.minute = minute;
    DateTime value = 0;
    EXPECT_TRUE(TryEncodeDateTime(parts, value));
    return value;
}

std::string ReadFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> ReadLines(const std::filesystem::path &path)
{
    std::istringstream text(ReadFile(path));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    return lines;
}

AdjustmentResult AdjustSampleBeside(const std::filesystem::path &data, double pi = M_PI)
{
    std::filesystem::copy_file(DataFile("sample.txt"), data,
                               std::filesystem::copy_options::overwrite_existing);
    const UnitLookup units = Units(pi);
    Network network = ReadDataFile("sample.txt", units);
    AdjustmentReportSettings report;
    report.data_file_path = data.string();
    report.clock = [] { return At(2026, 12, 14, 17, 18); };
    return AdjustNetwork(network, AdjustmentOptions{}, units, report);
}

// Files written while it lives stop growing at 600 bytes, as on a full disk; the write past that
// fails with EFBIG rather than the signal that would end the test.
class SmallFileSizeLimit {
public:
    SmallFileSizeLimit() : m_previous(std::signal(SIGXFSZ, SIG_IGN))
    {
        m_held = getrlimit(RLIMIT_FSIZE, &m_old) == 0;
        rlimit small = m_old;
        small.rlim_cur = 600;
        m_held = m_held && setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~SmallFileSizeLimit()
    {
        if (m_held)
            setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_previous);
    }
    SmallFileSizeLimit(const SmallFileSizeLimit &) = delete;
    SmallFileSizeLimit &operator=(const SmallFileSizeLimit &) = delete;
    bool Held() const { return m_held; }

private:
    rlimit m_old{};
    void (*m_previous)(int);
    bool m_held = false;
};

} // namespace

TEST(NetworkReport, TheSamplesReportIsTheGoldenFile)
{
    // The EPSG data holds the degree's pi to 15 digits; the report must not depend on the last
    // of them (Stn_1 is held by its coordinates alone: no other observation moves it, and its
    // Obs Num is -1, not an observation named by rounding).
    for (const double pi : {M_PI, 3.14159265358979}) {
        SCOPED_TRACE(pi);
        TestSupport::TempDir dir;
        const AdjustmentResult result = AdjustSampleBeside(dir / "net.txt", pi);
        ASSERT_TRUE(result.solved) << result.error;
        EXPECT_TRUE(result.report_error.empty()) << result.report_error;
        EXPECT_EQ(result.report_file_name, (dir / "net.00.adjust.log").string());
        EXPECT_EQ(ReadFile(dir / "net.00.adjust.log"), ReadFile(DataFile("sample.00.adjust.log")));
    }
}

TEST(NetworkReport, TakesTheFirstFreeNumberAndNeverWritesOverAFile)
{
    TestSupport::TempDir dir;
    for (int number = 0; number <= 9; ++number) {
        std::ofstream((dir / ("net.0" + std::to_string(number) + ".adjust.log")).string())
            << "keep " << number;
    }
    const AdjustmentResult tenth = AdjustSampleBeside(dir / "net.txt");
    EXPECT_EQ(tenth.report_file_name, (dir / "net.10.adjust.log").string());
    EXPECT_EQ(ReadFile(dir / "net.03.adjust.log"), "keep 3");

    std::filesystem::remove(dir / "net.03.adjust.log");
    const AdjustmentResult freed = AdjustSampleBeside(dir / "net.txt");
    EXPECT_EQ(freed.report_file_name, (dir / "net.03.adjust.log").string());

    // A name taken by something that is no file (a folder) is passed over, not opened.
    TestSupport::TempDir other;
    std::filesystem::create_directory(other / "net.00.adjust.log");
    const AdjustmentResult past = AdjustSampleBeside(other / "net.txt");
    EXPECT_EQ(past.report_file_name, (other / "net.01.adjust.log").string());
}

TEST(NetworkReport, AReportThatCannotBeWrittenIsReported)
{
    // No folder to create it in: nothing is computed.
    Network network = ReadDataFile("sample.txt");
    AdjustmentReportSettings nowhere;
    nowhere.data_file_path = "/nonexistent/folder/net.txt";
    const AdjustmentResult refused = AdjustNetwork(network, AdjustmentOptions{}, Units(), nowhere);
    EXPECT_FALSE(refused.started);
    EXPECT_EQ(refused.report_error.rfind("Unable to create the adjustment report:\n\n"
                                        "/nonexistent/folder/net.00.adjust.log",
                                        0),
              0u)
        << refused.report_error;

    // A write that fails half-way (the file size limit stands in for a full disk): the
    // adjustment still ends and says that the report is incomplete.
    TestSupport::TempDir dir;
    AdjustmentResult full;
    {
        const SmallFileSizeLimit limit;
        ASSERT_TRUE(limit.Held());
        full = AdjustSampleBeside(dir / "net.txt");
    }
    EXPECT_TRUE(full.solved);
    EXPECT_EQ(full.report_error.rfind("Unable to write the adjustment report:\n\n" +
                                          (dir / "net.00.adjust.log").string(),
                                      0),
              0u)
        << full.report_error;
}

// A write that fails when no memory is left (the disk is full) is still a failure: known by its
// flag, said in the fewest words, and never raised from Write or Close.
TEST(NetworkReport, AWriteThatFailsWithoutMemoryIsStillAFailure)
{
    TestSupport::TempDir dir;
    std::optional<SmallFileSizeLimit> limit(std::in_place);
    ASSERT_TRUE(limit->Held());
    NetworkReport report;
    const bool created = report.Create((dir / "net.txt").string());
    const std::string piece(4096, 'x');
    bool closed = true;
    bool threw = false;
    {
        TestSupport::FailedAllocationsFrom failing(1);
        try {
            report.Write(piece);
            closed = report.Close();
        } catch (const std::bad_alloc &) {
            threw = true;
        }
    }
    limit.reset();
    ASSERT_TRUE(created) << report.Error();
    EXPECT_FALSE(threw);
    EXPECT_FALSE(closed);
    EXPECT_TRUE(report.Failed());
    EXPECT_FALSE(report.Error().empty());
}

TEST(NetworkReport, DateLineOnTheTwelveHourClock)
{
    struct Case {
        DateTime when;
        const char *text;
    };
    const Case cases[] = {
        {At(2026, 12, 14, 17, 18), "Monday 14 December 2026 - 05:18pm"},
        {At(2024, 2, 29, 0, 5), "Thursday 29 February 2024 - 12:05am"},
        {At(2000, 1, 1, 12, 0), "Saturday 01 January 2000 - 12:00pm"},
        {At(1899, 12, 30, 9, 59), "Saturday 30 December 1899 - 09:59am"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatReportDate(c.when), c.text);

    // The names given, in their places: Sunday first, January first.
    DateNames german;
    german.days = {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"};
    german.months = {"Januar", "Februar", "M\u00e4rz", "April",   "Mai",      "Juni",
                     "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
    EXPECT_EQ(FormatReportDate(At(2026, 12, 15, 23, 16), german), "Dienstag 15 Dezember 2026 - 11:16pm");
    EXPECT_EQ(FormatReportDate(At(2026, 3, 1, 0, 5), german), "Sonntag 01 M\u00e4rz 2026 - 12:05am");
    EXPECT_EQ(FormatReportDate(At(2000, 1, 1, 12, 0), german), "Samstag 01 Januar 2000 - 12:00pm");
}

TEST(NetworkReport, NodeSummaryColumns)
{
    Network network;
    network.network_kind = nkGrid;
    network.nodes.resize(3);
    network.nodes[0].name = "A";
    network.nodes[1].name = "TwentyOneCharactersXY";
    network.nodes[2].name = "C";
    network.nodes[1].easting = 1234.56;
    std::vector<NodeEllipse> ellipses(3);
    ellipses[0].orientation = -0.5;
    ellipses[1].orientation = 0.5;
    const std::vector<double> reliability = {0.0, 12.345, 0.0};
    const std::vector<int> observation = {-1, 4, -1};

    TestSupport::TempDir dir;
    NetworkReport report;
    ASSERT_TRUE(report.Create((dir / "n.txt").string()));
    report.NodeSummary(network, ellipses, reliability, observation);
    ASSERT_TRUE(report.Close());
    const std::vector<std::string> all = ReadLines(dir / "n.00.adjust.log");
    ASSERT_EQ(all.size(), 6u);
    char header[200];
    std::snprintf(header, sizeof header, "%4s %-20s %12s %12s %13s %13s %15s %16s %7s", "Num",
                  "Name", "Easting (m)", "Northing (m)", "95% SMA (m)", "95% SMinA (m)",
                  "Orientation (\u00B0)", "Ext. Reliability", "Obs Num");
    EXPECT_EQ(all[2], header);
    // -0.5 rad is shown as 331.4 degrees, 0.5 rad as 28.6.
    EXPECT_EQ(all[3], "   0 A                             0.0          0.0           0.0"
                      "           0.0           331.4              0.0      -1");
    // A name of 21 characters pushes the rest of its line one place to the right.
    EXPECT_EQ(all[4], "   1 TwentyOneCharactersXY       1234.6          0.0           0.0"
                      "           0.0            28.6             12.3       4");
}

// A table of more rows than one piece is formatted in pieces side by side, on as many threads as
// there are processors: it is written in the order of its rows, each row once, also when a
// shorter table follows a longer one (the pieces are kept from one table to the next).
TEST(NetworkReport, ALargeObservationTableIsWrittenInTheOrderOfItsRows)
{
    std::vector<NetObservation> observations(5000);
    for (std::size_t i = 0; i < observations.size(); ++i) {
        observations[i].label = "obs" + std::to_string(i);
        observations[i].value = static_cast<double>(i);
    }
    const auto rowsOf = [&](std::size_t count) {
        std::vector<NetworkReport::ObservationRow> rows;
        for (std::size_t i = 0; i < count; ++i)
            rows.push_back({static_cast<int>(i), &observations[i], nullptr, 1.0, 1.0, 0.0, 0.0, 0.0});
        return rows;
    };
    const std::size_t tables[] = {5000, 2100};

    TestSupport::TempDir dir;
    NetworkReport report;
    ASSERT_TRUE(report.Create((dir / "n.txt").string()));
    for (const std::size_t count : tables)
        report.ObservationLines(rowsOf(count));
    ASSERT_TRUE(report.Close());

    const std::vector<std::string> written = ReadLines(dir / "n.00.adjust.log");
    std::vector<std::string> expected;
    for (const std::size_t count : tables) {
        for (std::size_t i = 0; i < count; ++i) {
            char text[96];
            std::snprintf(text, sizeof text, "%4zu %-40s %13.5f", i, observations[i].label.c_str(),
                          static_cast<double>(i));
            expected.emplace_back(text);
        }
    }
    ASSERT_EQ(written.size(), expected.size());
    for (std::size_t i = 0; i < written.size(); ++i)
        ASSERT_EQ(written[i].substr(0, expected[i].size()), expected[i]) << "line " << i;
}

TEST(NetworkReport, ARejectionRepeatsItsPassAndIsListedOnce)
{
    TestSupport::TempDir dir;
    const std::filesystem::path data = dir / "blunder.txt";
    std::filesystem::copy_file(DataFile("grid6_blunder.txt"), data);
    Network network = ReadDataFile("grid6_blunder.txt");
    AdjustmentReportSettings settings;
    settings.data_file_path = data.string();
    const AdjustmentResult result =
        AdjustNetwork(network, ReadExpected("grid6_blunder").options, Units(), settings);
    ASSERT_TRUE(result.solved);
    const std::string text = ReadFile(result.report_file_name);
    auto count = [&text](const std::string &what) {
        std::size_t n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    };
    // Passes 1 and 2 move the nodes; pass 3 converges with the blunder in it, rejects it and is
    // repeated without it; the repeat moves the nodes back by the blunder's pull, and pass 5
    // converges with nothing left to reject.
    EXPECT_EQ(count("\nITERATION 3\n"), 2u);
    for (const char *once : {"\nITERATION 1\n", "\nITERATION 2\n", "\nITERATION 4\n", "\nITERATION 5\n"})
        EXPECT_EQ(count(once), 1u) << once;
    EXPECT_EQ(count("\nITERATION "), 6u);
    const std::string label = network.observations[7].label;
    EXPECT_EQ(count("\nObservation 7 " + label + " Autorejected - normalized residual "), 1u);
    EXPECT_NE(text.find("\nOBSERVATIONS AUTO-REJECTED/AUTO-WEIGHTED:\n   7 " + label +
                        " Auto-rejected in iteration 3\n\nNODE SUMMARY:"),
              std::string::npos);
    // Listed in the observation tables of the passes up to its rejection only.
    EXPECT_EQ(count("   7 " + label + " "), 3u + 1u);
}

namespace {

// Names reach the report as the data file spelled them: UTF-8, or Windows-1252 from an older
// program. The report is UTF-8 either way, and its columns count characters.
TEST(NetworkReport, IsWrittenInUtf8WithColumnsOfCharacters)
{
    TestSupport::TempDir dir;
    NetworkReport report;
    ASSERT_TRUE(report.Create((dir / "net.txt").string()));
    report.Write(PadRight("Réseau €", 10) + "|\n");
    report.Write(PadRight("Orientation (°)", 17) + "|\n");
    ASSERT_TRUE(report.Close());
    EXPECT_EQ(ReadFile(dir / "net.00.adjust.log"), "Réseau €  |\nOrientation (°)  |\n");
}

} // namespace
