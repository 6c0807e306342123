// NTv2 grid library and grid handle: real grids as distributed (read here independently, record
// by record), the same content rewritten in the other byte order, without pads and as ASCII,
// small hand-made grid trees, and truncated or corrupted files.

#include "Domain/EPSG/Grids/NTv2.h"
#include "Domain/EPSG/Grids/NTv2GridFile.h"

#include "Domain/EPSG/Grids/NTv2TestFiles.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Domain::EPSG::NTv2;
using namespace NTv2TestFiles;

namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
const fs::path kProjData = "/usr/share/proj";

std::string Num(double v)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string NumF(float v)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// The ASCII form, with comments and blank lines between the records as people write them.
std::string GsaText(const std::vector<TestGrid> &grids, const std::string &gsType = "SECONDS")
{
    std::ostringstream o;
    o << "# written by the test\n"
      << "NUM_OREC 11\nNUM_SREC 11\nNUM_FILE " << grids.size() << "\n"
      << "GS_TYPE  " << gsType << "   # unit of every angle\n"
      << "VERSION \"NTv2.0\"\nSYSTEM_F FROM\nSYSTEM_T TO\n\n"
      << "MAJOR_F 6378249.2\nMINOR_F 6356515.0\nMAJOR_T 6378137.0\nMINOR_T 6356752.314\n";
    for (const TestGrid &g : grids) {
        o << "\n   SUB_NAME " << g.name << "\nPARENT " << g.parent
          << "\nCREATED 20260101\nUPDATED 20260102\n"
          << "S_LAT " << Num(g.sLat) << "\nN_LAT " << Num(g.nLat) << "\nE_LONG " << Num(g.eLong)
          << "\nW_LONG " << Num(g.wLong) << "\nLAT_INC " << Num(g.latInc) << "\nLONG_INC "
          << Num(g.lonInc) << "\nGS_COUNT " << (g.gsCount >= 0 ? g.gsCount : g.Rows() * g.Columns())
          << "\n";
        for (std::size_t i = 0; i < g.latShift.size(); ++i) {
            o << NumF(g.latShift[i]) << ' ' << NumF(g.lonShift[i]);
            if (!g.latAcc.empty())
                o << "\t" << NumF(g.latAcc[i]) << "  " << NumF(g.lonAcc[i]);
            o << "\n";
        }
    }
    o << "END\n";
    return o.str();
}

void WriteFile(const fs::path &path, const std::string &bytes)
{
    std::ofstream f(path, std::ios::binary);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFileBytes(const fs::path &path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Reads a distributed grid file record by record (little-endian with pads, as all of the
// Debian proj-data grids are), without the library.
std::vector<TestGrid> ReadRawGsb(const fs::path &path)
{
    const std::string d = ReadFileBytes(path);
    auto i32 = [&](std::size_t off) {
        std::int32_t v;
        std::memcpy(&v, d.data() + off, 4);
        return v;
    };
    auto f64 = [&](std::size_t off) {
        double v;
        std::memcpy(&v, d.data() + off, 8);
        return v;
    };
    auto f32 = [&](std::size_t off) {
        float v;
        std::memcpy(&v, d.data() + off, 4);
        return v;
    };
    EXPECT_EQ(11, i32(8)) << "expected a little-endian grid";
    EXPECT_EQ("SECONDS ", d.substr(56, 8));
    std::vector<TestGrid> grids;
    std::size_t off = 176;
    for (int k = 0; k < i32(40); ++k) {
        TestGrid g;
        g.name = d.substr(off + 8, 8);
        g.parent = d.substr(off + 24, 8);
        g.sLat = f64(off + 72);
        g.nLat = f64(off + 88);
        g.eLong = f64(off + 104);
        g.wLong = f64(off + 120);
        g.latInc = f64(off + 136);
        g.lonInc = f64(off + 152);
        const int count = i32(off + 168);
        off += 176;
        for (int n = 0; n < count; ++n, off += 16) {
            g.latShift.push_back(f32(off));
            g.lonShift.push_back(f32(off + 4));
            g.latAcc.push_back(f32(off + 8));
            g.lonAcc.push_back(f32(off + 12));
        }
        grids.push_back(std::move(g));
    }
    return grids;
}

// Shifts a point given in degrees through the handle; returns false when it was not shifted.
bool ShiftDeg(const NTv2 &grid, double &latDeg, double &lonDeg, bool reverse)
{
    double lat = latDeg * kDegToRad, lon = lonDeg * kDegToRad;
    if (!grid.Shift(lat, lon, reverse))
        return false;
    latDeg = lat / kDegToRad;
    lonDeg = lon / kDegToRad;
    return true;
}

// The bilinear shift of a test grid at fractions (fx westwards, fy northwards) of cell (r, c), in
// degrees, longitude shift positive east.
void Bilinear(const TestGrid &g, int r, int c, double fx, double fy, double &dLat, double &dLon)
{
    auto interp = [&](auto at) {
        const double se = at(r, c), sw = at(r, c + 1), ne = at(r + 1, c), nw = at(r + 1, c + 1);
        return (se * (1 - fx) + sw * fx) * (1 - fy) + (ne * (1 - fx) + nw * fx) * fy;
    };
    dLat = interp([&](int rr, int cc) { return double(g.LatAt(rr, cc)); }) / 3600.0;
    dLon = -interp([&](int rr, int cc) { return double(g.LonAt(rr, cc)); }) / 3600.0;
}

struct RealGridCase {
    const char *file;
};

const RealGridCase kRealGrids[] = {
    {"ntf_r93.gsb"}, {"BETA2007.gsb"}, {"nzgd2kgrid0005.gsb"}, {"CHENYX06.gsb"}};

// Nodes to probe: the four corners, the middle and a spread of others.
std::vector<std::pair<int, int>> SampleNodes(const TestGrid &g, int count)
{
    const int rows = g.Rows(), cols = g.Columns();
    std::vector<std::pair<int, int>> nodes = {
        {0, 0}, {0, cols - 1}, {rows - 1, 0}, {rows - 1, cols - 1}, {rows / 2, cols / 2}};
    std::uint32_t seed = 12345;
    for (int i = 0; i < count; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const int r = static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(rows));
        seed = seed * 1664525u + 1013904223u;
        const int c = static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(cols));
        nodes.emplace_back(r, c);
    }
    return nodes;
}

class NTv2RealGrid : public ::testing::TestWithParam<RealGridCase> {
  protected:
    void SetUp() override
    {
        path = kProjData / GetParam().file;
        if (!fs::exists(path))
            GTEST_SKIP() << path << " is not installed (Debian package proj-data)";
        raw = ReadRawGsb(path);
        ASSERT_EQ(1u, raw.size());
    }
    fs::path path;
    std::vector<TestGrid> raw;
};

} // namespace

// --- Real grids -------------------------------------------------------------------------------

TEST_P(NTv2RealGrid, NodesTakeTheirOwnShiftsAndCellsInterpolateBilinearly)
{
    bool ok = false;
    NTv2 grid(path.string(), ok);
    ASSERT_TRUE(ok) << grid.GetErrorText();
    EXPECT_EQ("", grid.GetErrorText());
    const TestGrid &g = raw[0];

    for (const auto &[r, c] : SampleNodes(g, 60)) {
        SCOPED_TRACE("node " + std::to_string(r) + "," + std::to_string(c));
        double lat = g.NodeLat(r), lon = g.NodeLon(c);
        ASSERT_TRUE(ShiftDeg(grid, lat, lon, false));
        EXPECT_NEAR(g.NodeLat(r) + g.LatAt(r, c) / 3600.0, lat, 1e-11);
        // Given back within -180..180 (nzgd2kgrid0005.gsb's east edge is 180).
        EXPECT_NEAR(std::remainder(g.NodeLon(c) - g.LonAt(r, c) / 3600.0 - lon, 360.0), 0.0, 1e-11);
    }

    // Points inside cells, at uneven fractions, against the bilinear formula.
    const double fractions[][2] = {{0.5, 0.5}, {0.25, 0.75}, {0.9, 0.1}, {0.0, 0.3}, {0.6, 0.0}};
    for (const auto &[r0, c0] : SampleNodes(g, 20)) {
        const int r = std::min(r0, g.Rows() - 2), c = std::min(c0, g.Columns() - 2);
        for (const auto &f : fractions) {
            SCOPED_TRACE("cell " + std::to_string(r) + "," + std::to_string(c));
            const double lat0 = g.NodeLat(r) + f[1] * g.latInc / 3600.0;
            const double lon0 = g.NodeLon(c) - f[0] * g.lonInc / 3600.0;
            double dLat, dLon;
            Bilinear(g, r, c, f[0], f[1], dLat, dLon);
            double lat = lat0, lon = lon0;
            ASSERT_TRUE(ShiftDeg(grid, lat, lon, false));
            EXPECT_NEAR(lat0 + dLat, lat, 1e-11);
            EXPECT_NEAR(std::remainder(lon0 + dLon - lon, 360.0), 0.0, 1e-11);
        }
    }
}

TEST_P(NTv2RealGrid, ReverseReturnsTheStartingPoint)
{
    bool ok = false;
    NTv2 grid(path.string(), ok);
    ASSERT_TRUE(ok) << grid.GetErrorText();
    const TestGrid &g = raw[0];
    for (const auto &[r0, c0] : SampleNodes(g, 30)) {
        const int r = std::min(r0, g.Rows() - 2), c = std::min(c0, g.Columns() - 2);
        const double lat0 = g.NodeLat(r) + 0.37 * g.latInc / 3600.0;
        const double lon0 = g.NodeLon(c) - 0.61 * g.lonInc / 3600.0;
        double lat = lat0, lon = lon0;
        ASSERT_TRUE(ShiftDeg(grid, lat, lon, false));
        ASSERT_TRUE(ShiftDeg(grid, lat, lon, true));
        EXPECT_NEAR(lat0, lat, 1e-12);
        EXPECT_NEAR(lon0, lon, 1e-12);
    }
}

TEST_P(NTv2RealGrid, PointsOutsideTheGridAndItsMarginAreRefusedUnchanged)
{
    bool ok = false;
    NTv2 grid(path.string(), ok);
    ASSERT_TRUE(ok);
    const TestGrid &g = raw[0];
    const double latN = g.nLat / 3600.0 + 1.01 * g.latInc / 3600.0;
    const double lonE = -g.eLong / 3600.0 + 1.01 * g.lonInc / 3600.0;
    const double points[][2] = {
        {latN, g.NodeLon(0) - 0.01}, {g.NodeLat(1), lonE}, {-91.0, 0.0}, {NAN, g.NodeLon(1)}};
    for (bool reverse : {false, true}) {
        for (const auto &p : points) {
            double lat = p[0] * kDegToRad, lon = p[1] * kDegToRad;
            const double lat0 = lat, lon0 = lon;
            EXPECT_FALSE(grid.Shift(lat, lon, reverse));
            EXPECT_TRUE(lat == lat0 || (std::isnan(lat) && std::isnan(lat0)));
            EXPECT_EQ(lon0, lon);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ProjData, NTv2RealGrid, ::testing::ValuesIn(kRealGrids),
                         [](const auto &info) {
                             std::string n = info.param.file;
                             for (char &ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });

// The same content in every file form the readers take gives the same shifts.
TEST(NTv2FileForms, ByteOrderPadsAndAsciiGiveTheSameShifts)
{
    const fs::path source = kProjData / "ntf_r93.gsb";
    if (!fs::exists(source))
        GTEST_SKIP() << source << " is not installed";
    const std::vector<TestGrid> raw = ReadRawGsb(source);
    TestSupport::TempDir dir;

    struct Form {
        const char *name;
        std::string bytes;
    };
    Layout be, noPad, beNoPad, noEnd;
    be.bigEndian = true;
    noPad.pads = false;
    beNoPad.bigEndian = true;
    beNoPad.pads = false;
    noEnd.withEnd = false;
    const Form forms[] = {{"big.gsb", GsbBytes(raw, be)},
                          {"nopad.gsb", GsbBytes(raw, noPad)},
                          {"big-nopad.GSB", GsbBytes(raw, beNoPad)},
                          {"noend.gsb", GsbBytes(raw, noEnd)},
                          {"ascii.gsa", GsaText(raw)}};

    bool ok = false;
    NTv2 original(source.string(), ok);
    ASSERT_TRUE(ok);
    for (const Form &form : forms) {
        SCOPED_TRACE(form.name);
        WriteFile(dir / form.name, form.bytes);
        NTv2 copy((dir / form.name).string(), ok);
        ASSERT_TRUE(ok) << copy.GetErrorText();
        const NTv2GridFile *h = copy.GetGridFile();
        ASSERT_EQ(1, h->numFiles);
        // Kept headers are in native order whatever the file's.
        std::int32_t numFile = 0;
        double sLat = 0;
        std::memcpy(&numFile, h->overviewHeader.data() + 2 * 16 + 8, 4);
        std::memcpy(&sLat, h->subFileHeaders[0].data() + 4 * 16 + 8, 8);
        EXPECT_EQ(1, numFile);
        EXPECT_EQ(raw[0].sLat, sLat);
        EXPECT_EQ(0, std::memcmp("FRANCE  ", h->subFileHeaders[0].data() + 8, 8));
        EXPECT_EQ(raw[0].latAcc[17], h->subGrids[0].accuracies[2 * 17 + 1]);
        EXPECT_EQ(raw[0].lonAcc[17], h->subGrids[0].accuracies[2 * 17]);
        for (const auto &[r, c] : SampleNodes(raw[0], 40)) {
            for (double f : {0.0, 0.3}) {
                const double lat0 = raw[0].NodeLat(r) - f * 0.1, lon0 = raw[0].NodeLon(c) - f * 0.1;
                double latA = lat0, lonA = lon0, latB = lat0, lonB = lon0;
                const bool a = ShiftDeg(original, latA, lonA, false);
                ASSERT_EQ(a, ShiftDeg(copy, latB, lonB, false));
                EXPECT_NEAR(latA, latB, 1e-13);
                EXPECT_NEAR(lonA, lonB, 1e-13);
            }
        }
    }
}

// Nodes read from the file on demand (shifts not loaded) equal the loaded ones.
TEST(NTv2FileForms, OnDemandNodeReadsMatchLoadedShifts)
{
    const fs::path source = kProjData / "BETA2007.gsb";
    if (!fs::exists(source))
        GTEST_SKIP() << source << " is not installed";
    TestSupport::TempDir dir;
    Layout be;
    be.bigEndian = true;
    WriteFile(dir / "be.gsb", GsbBytes(ReadRawGsb(source), be));
    for (const fs::path &p : {source, dir / "be.gsb"}) {
        int err = -1;
        NTv2GridFile *loaded = NTv2Open(p.string(), 0, 1, &err);
        NTv2GridFile *lazy = NTv2Open(p.string(), 0, 0, &err);
        ASSERT_NE(nullptr, loaded);
        ASSERT_NE(nullptr, lazy);
        EXPECT_EQ(nullptr, loaded->file);
        EXPECT_NE(nullptr, lazy->file);
        EXPECT_TRUE(lazy->subGrids[0].shifts.empty());
        NTv2Point a[] = {{8.123, 50.456}, {10.0, 52.0}, {13.9, 47.3}};
        NTv2Point b[3];
        std::copy(std::begin(a), std::end(a), b);
        EXPECT_EQ(3, NTv2Transform(loaded, 1.0, 3, a, 1));
        EXPECT_EQ(3, NTv2Transform(lazy, 1.0, 3, b, 1));
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(a[i].latitude, b[i].latitude);
            EXPECT_EQ(a[i].longitude, b[i].longitude);
        }
        NTv2Close(loaded);
        NTv2Close(lazy);
    }
}

// Several threads shifting through one grid read on demand: the lock keeps each seek with its
// read, so every thread gets the shifts of the loaded grid.
TEST(NTv2FileForms, OnDemandReadsFromSeveralThreads)
{
    const fs::path source = kProjData / "ntf_r93.gsb";
    if (!fs::exists(source))
        GTEST_SKIP() << source << " is not installed";
    int err = -1;
    NTv2GridFile *loaded = NTv2Open(source.string(), 0, 1, &err);
    NTv2GridFile *lazy = NTv2Open(source.string(), 0, 0, &err);
    ASSERT_NE(nullptr, loaded);
    ASSERT_NE(nullptr, lazy);
    ASSERT_NE(nullptr, lazy->lock);

    constexpr int kPoints = 2000;
    std::vector<NTv2Point> expected(kPoints);
    for (int i = 0; i < kPoints; ++i)
        expected[static_cast<std::size_t>(i)] = {-4.5 + 12.0 * i / kPoints,
                                                 41.5 + 9.0 * ((i * 37) % kPoints) / kPoints};
    std::vector<NTv2Point> input = expected;
    ASSERT_EQ(kPoints, NTv2Transform(loaded, 1.0, kPoints, expected.data(), 1));

    std::vector<std::vector<NTv2Point>> results(4, input);
    std::vector<std::thread> threads;
    for (auto &r : results)
        threads.emplace_back([&lazy, &r] { NTv2Transform(lazy, 1.0, kPoints, r.data(), 1); });
    for (auto &t : threads)
        t.join();
    for (const auto &r : results) {
        for (int i = 0; i < kPoints; ++i) {
            ASSERT_EQ(expected[static_cast<std::size_t>(i)].latitude,
                      r[static_cast<std::size_t>(i)].latitude)
                << i;
            ASSERT_EQ(expected[static_cast<std::size_t>(i)].longitude,
                      r[static_cast<std::size_t>(i)].longitude)
                << i;
        }
    }
    EXPECT_EQ(0, lazy->lock->entered);
    NTv2Close(loaded);
    NTv2Close(lazy);
}

// --- Sub-grid trees ---------------------------------------------------------------------------

namespace {

// Top-level grids A (0..10 N, 0..10 E, 1 degree) and F north of it, G a later copy of A; in A:
// B with its own child H, C (parent written in lower case), and D and E on the same area.
// Each grid has its own constant latitude shift (seconds) so the grid that served a point shows.
std::vector<TestGrid> TreeGrids()
{
    return {
        Grid("GRIDA", "NONE", 0, 10, 0, 10, 1.0, 1, 2),
        Grid("GRIDB", "GRIDA", 2, 4, 2, 4, 0.5, 10, 0),
        Grid("GRIDC", "grida", 4, 6, 2, 4, 0.5, 20, 0),
        Grid("GRIDD", "GRIDA", 6, 8, 2, 4, 0.5, 30, 0),
        Grid("GRIDE", "GRIDA", 6, 8, 2, 4, 0.5, 40, 0),
        Grid("GRIDF", "NONE", 10, 20, 0, 10, 1.0, 5, 0),
        Grid("GRIDG", "NONE", 0, 10, 0, 10, 1.0, 7, 0),
        Grid("GRIDH", "GRIDB", 2.5, 3.5, 2.5, 3.5, 0.25, 15, 0),
    };
}

} // namespace

TEST(NTv2Tree, TheDensestGridServesAPoint)
{
    TestSupport::TempDir dir;
    for (const char *name : {"tree.gsb", "tree.gsa"}) {
        SCOPED_TRACE(name);
        const fs::path path = dir / name;
        WriteFile(path, path.extension() == ".gsb" ? GsbBytes(TreeGrids()) : GsaText(TreeGrids()));
        int err = -1;
        NTv2GridFile *h = NTv2Open(path.string(), 1, 1, &err);
        ASSERT_NE(nullptr, h) << NTv2ErrorText(err, nullptr);
        EXPECT_EQ(3, h->numTopLevel);
        EXPECT_EQ(4, h->subGrids[0].numChildren);

        struct Case {
            const char *what;
            double lat, lon;
            const char *grid; // expected sub-grid name, or "" for none
            int cls;
            double latShiftSeconds;
        };
        const Case cases[] = {
            {"inside the top-level grid", 1.5, 5.5, "GRIDA", 1, 1},
            {"inside a child, not its parent", 2.2, 2.2, "GRIDB", 1, 10},
            {"inside a grandchild", 3.0, 3.0, "GRIDH", 1, 15},
            {"child's northern edge is the next child's southern edge", 4.0, 3.0, "GRIDC", 1, 20},
            {"lower-case parent name links", 5.0, 3.0, "GRIDC", 1, 20},
            {"same area: the first child that holds it inside", 7.0, 3.0, "GRIDD", 1, 30},
            {"same edge class in two children: the later wins", 8.0, 3.0, "GRIDE", 2, 40},
            {"north edge of A is inside F", 10.0, 5.0, "GRIDF", 1, 5},
            {"western edge: the earlier top-level grid keeps its place", 5.0, 0.0, "GRIDA", 3, 1},
            {"north-western corner of F", 20.0, 0.0, "GRIDF", 4, 5},
            {"eastern margin of A", 5.0, 10.5, "GRIDA", 5, 0.5},
            {"one interval outside", 5.0, 11.0, "", 0, 0},
            {"margin of F to the north", 20.5, 5.0, "GRIDF", 5, 2.5},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            int cls = -1;
            const NTv2SubGrid *g = NTv2FindSubGrid(h, c.lon, c.lat, &cls);
            EXPECT_EQ(c.cls, cls);
            if (!*c.grid) {
                EXPECT_EQ(nullptr, g);
                NTv2Point p{c.lon, c.lat};
                EXPECT_EQ(0, NTv2Transform(h, 1.0, 1, &p, 1));
                EXPECT_EQ(c.lat, p.latitude);
                continue;
            }
            ASSERT_NE(nullptr, g);
            EXPECT_EQ(std::string(c.grid), NTv2Trim(g->name));
            NTv2Point p{c.lon, c.lat};
            ASSERT_EQ(1, NTv2Transform(h, 1.0, 1, &p, 1));
            EXPECT_NEAR(c.lat + c.latShiftSeconds / 3600.0, p.latitude, 1e-14);
        }
        NTv2Close(h);
    }
}

// An infinite coordinate is infinitely far from every grid limit; a relative nearness test
// (inf <= inf) once called it near every edge, shifted it into NaN and turned an infinite cell
// index into an int. Points that are not finite are served by no grid and left as they are.
TEST(NTv2Tree, PointsThatAreNotFiniteAreServedByNoGrid)
{
    TestSupport::TempDir dir;
    const fs::path path = dir / "tree.gsb";
    WriteFile(path, GsbBytes(TreeGrids()));
    int err = -1;
    NTv2GridFile *h = NTv2Open(path.string(), 1, 1, &err);
    ASSERT_NE(nullptr, h) << NTv2ErrorText(err, nullptr);
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const NTv2Point points[] = {{inf, 5.0}, {5.0, -inf}, {-inf, inf}, {nan, 5.0}, {5.0, nan}};
    for (const NTv2Point &p : points) {
        SCOPED_TRACE(testing::Message() << p.longitude << " " << p.latitude);
        int cls = -1;
        EXPECT_EQ(nullptr, NTv2FindSubGrid(h, p.longitude, p.latitude, &cls));
        EXPECT_EQ(NTV2_CLASS_NONE, cls);
        for (int forward : {1, 0}) {
            NTv2Point q = p;
            EXPECT_EQ(0, NTv2Transform(h, 1.0, 1, &q, forward));
            EXPECT_TRUE(std::isnan(p.longitude) ? std::isnan(q.longitude) : q.longitude == p.longitude);
            EXPECT_TRUE(std::isnan(p.latitude) ? std::isnan(q.latitude) : q.latitude == p.latitude);
        }
    }
    NTv2Close(h);
}

TEST(NTv2Tree, EdgesOfAGridTakeTheEdgeRowOrColumn)
{
    // A 3 x 3 grid whose nodes all differ: latitude shift = 10 * row + column.
    TestGrid g = Grid("EDGES", "NONE", 0, 2, 0, 2, 1.0, 0, 0);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            g.latShift[static_cast<std::size_t>(r * 3 + c)] = static_cast<float>(10 * r + c);
    TestSupport::TempDir dir;
    WriteFile(dir / "e.gsb", GsbBytes({g}));
    int err = -1;
    NTv2GridFile *h = NTv2Open((dir / "e.gsb").string(), 0, 1, &err);
    ASSERT_NE(nullptr, h);
    // Column 0 is the eastern edge (2 E), column 2 the western (0 E).
    struct Case {
        double lat, lon, expected;
    } cases[] = {
        {2.0, 1.5, 20.5},                 // northern edge: along the top row
        {2.0 - 1e-15, 1.5, 20.5},         // a rounding error below it changes nothing
        {0.5, 0.0, 7.0},                  // western edge: along the last column
        {0.5, 5e-16, 7.0},                // ... also a rounding error inside it
        {2.0, 0.0, 22.0},                 // north-western corner: its node
        {0.0, 2.0, 0.0},                  // south-eastern corner: its node, inside the cell
        {0.0, 1.0, 1.0},                  // southern edge, on a node
        {1.0, 2.0, 10.0},                 // eastern edge, on a node
        {1.0 + 1e-15, 1.0 - 1e-15, 11.0}, // next to an inner node
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.lat) + " " + std::to_string(c.lon));
        NTv2Point p{c.lon, c.lat};
        ASSERT_EQ(1, NTv2Transform(h, 1.0, 1, &p, 1));
        EXPECT_NEAR(c.lat + c.expected / 3600.0, p.latitude, 1e-12);
    }
    NTv2Close(h);
}

TEST(NTv2Tree, ZeroShiftsAndScalesAtOrBelowZero)
{
    TestSupport::TempDir dir;
    WriteFile(dir / "z.gsa", GsaText({Grid("ZERO", "NONE", 0, 2, 0, 2, 1.0, 0, 0)}));
    int err = -1;
    NTv2GridFile *h = NTv2Open((dir / "z.gsa").string(), 0, 1, &err);
    ASSERT_NE(nullptr, h);
    for (double scale : {1.0, 0.0, -5.0}) {
        for (int direction : {1, 0}) {
            NTv2Point p{1.25, 0.75};
            EXPECT_EQ(1, NTv2Transform(h, scale, 1, &p, direction));
            EXPECT_EQ(1.25, p.longitude);
            EXPECT_EQ(0.75, p.latitude);
        }
    }
    EXPECT_EQ(0, NTv2Transform(nullptr, 1.0, 1, nullptr, 1));
    NTv2Point p{1.0, 1.0};
    EXPECT_EQ(0, NTv2Transform(h, 1.0, 0, &p, 1));
    NTv2Close(h);
}

// The inverse reports failure when its iteration has no point to settle on: it used to return
// whatever estimate the 50th correction, or the step that left the grids, had reached.
TEST(NTv2Inverse, ReportsFailureWhenItDoesNotConvergeOrLeavesTheGrid)
{
    TestSupport::TempDir dir;
    // A child whose shift (10") differs from its parent's (1"): just north of the child's
    // southern edge no point shifts onto the target, so the iteration jumps back and forth.
    WriteFile(dir / "step.gsb", GsbBytes({Grid("PARENT", "NONE", 0, 10, 0, 10, 1.0, 1, 0),
                                          Grid("CHILD", "PARENT", 2, 4, 2, 4, 0.5, 10, 0)}));
    // A grid shifting 1.5 degrees east: from a target near its western edge the first correction
    // lands outside the grid and its margin.
    WriteFile(dir / "east.gsb",
              GsbBytes({Grid("EAST", "NONE", 0, 10, 0, 10, 1.0, 0, -1.5f * 3600)}));

    struct Case {
        const char *file;
        double lon, lat;
    } cases[] = {{"step.gsb", 3.0, 2.0 + 5.0 / 3600.0}, {"east.gsb", 0.5, 5.0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        bool ok = false;
        NTv2 grid((dir / c.file).string(), ok);
        ASSERT_TRUE(ok) << grid.GetErrorText();
        double lat = c.lat, lon = c.lon;
        EXPECT_FALSE(ShiftDeg(grid, lat, lon, true));
        EXPECT_EQ(c.lat, lat);
        EXPECT_EQ(c.lon, lon);
        // The same grids invert elsewhere.
        lat = 6.2;
        lon = 6.7;
        ASSERT_TRUE(ShiftDeg(grid, lat, lon, false));
        ASSERT_TRUE(ShiftDeg(grid, lat, lon, true));
        EXPECT_NEAR(6.2, lat, 1e-12);
        EXPECT_NEAR(6.7, lon, 1e-12);
    }
}

TEST(NTv2Inverse, ConvergesFarFromGreenwich)
{
    // Near 180 degrees one unit in the last place of a longitude exceeds 2^-50 degrees; the
    // inverse must still settle there.
    const fs::path source = kProjData / "nzgd2kgrid0005.gsb";
    if (!fs::exists(source))
        GTEST_SKIP() << source << " is not installed";
    bool ok = false;
    NTv2 grid(source.string(), ok);
    ASSERT_TRUE(ok);
    for (double lon0 : {174.7777, 179.93, 166.01}) {
        for (double lat0 : {-41.2888, -47.5, -34.1}) {
            double lat = lat0, lon = lon0;
            ASSERT_TRUE(ShiftDeg(grid, lat, lon, false));
            ASSERT_TRUE(ShiftDeg(grid, lat, lon, true)) << lat0 << " " << lon0;
            EXPECT_NEAR(lat0, lat, 1e-12);
            EXPECT_NEAR(lon0, lon, 1e-12);
        }
    }
}

// --- Refused files ----------------------------------------------------------------------------

namespace {

std::vector<TestGrid> SmallFile()
{
    return {Grid("TOP", "NONE", 40, 42, -2, 1, 0.5, 1.5f, -2.5f),
            Grid("SUB", "TOP", 40.5, 41, -1, 0, 0.25, 2.5f, -3.5f)};
}

// Byte offset of the value of record `rec` of sub-file header `sub` (padded layout).
std::size_t SubValue(const std::vector<TestGrid> &grids, int sub, int rec)
{
    std::size_t off = 176;
    for (int i = 0; i < sub; ++i)
        off += 176 + 16 * grids[static_cast<std::size_t>(i)].latShift.size();
    return off + 16 * static_cast<std::size_t>(rec) + 8;
}

void PutInt(std::string &bytes, std::size_t off, std::int32_t v)
{
    std::memcpy(&bytes[off], &v, 4);
}
void PutDbl(std::string &bytes, std::size_t off, double v)
{
    std::memcpy(&bytes[off], &v, 8);
}

} // namespace

TEST(NTv2Refused, CorruptedBinaryFilesGiveTheirCode)
{
    const std::vector<TestGrid> grids = SmallFile();
    const std::string good = GsbBytes(grids);
    const std::size_t sub0 = SubValue(grids, 0, 0) - 8;
    struct Case {
        const char *what;
        std::function<void(std::string &)> corrupt;
        int code;
    };
    const Case cases[] = {
        {"intact", [](std::string &) {}, NTV2_OK},
        {"without END record", [&](std::string &b) { b.resize(b.size() - 16); }, NTV2_OK},
        {"other text in END", [&](std::string &b) { b.replace(b.size() - 16, 3, "XYZ"); }, NTV2_OK},
        {"NUM_OREC", [](std::string &b) { PutInt(b, 8, 12); }, NTV2_ERR_INVALID_NUM_OREC},
        {"NUM_SREC", [](std::string &b) { PutInt(b, 24, 10); }, NTV2_ERR_INVALID_NUM_SREC},
        {"NUM_FILE 0", [](std::string &b) { PutInt(b, 40, 0); }, NTV2_ERR_INVALID_NUM_FILE},
        {"GS_TYPE", [](std::string &b) { b.replace(56, 8, "FURLONGS"); }, NTV2_ERR_INVALID_GS_TYPE},
        {"GS_COUNT 0", [&](std::string &b) { PutInt(b, SubValue(grids, 0, 10), 0); },
         NTV2_ERR_INVALID_GS_COUNT},
        {"GS_COUNT not rows x columns",
         [&](std::string &b) { PutInt(b, SubValue(grids, 0, 10), 34); }, NTV2_ERR_INVALID_GS_COUNT},
        {"S_LAT above N_LAT", [&](std::string &b) { PutDbl(b, SubValue(grids, 0, 4), 160000); },
         NTV2_ERR_START_GE_STOP_LAT},
        {"S_LAT not a number", [&](std::string &b) { PutDbl(b, SubValue(grids, 0, 4), NAN); },
         NTV2_ERR_START_GE_STOP_LAT},
        {"E_LONG above W_LONG", [&](std::string &b) { PutDbl(b, SubValue(grids, 1, 6), 7200); },
         NTV2_ERR_START_GE_STOP_LON},
        {"LAT_INC 0", [&](std::string &b) { PutDbl(b, SubValue(grids, 0, 8), 0); },
         NTV2_ERR_INVALID_DELTA},
        {"LONG_INC wider than the grid",
         [&](std::string &b) { PutDbl(b, SubValue(grids, 0, 9), 1e9); }, NTV2_ERR_INVALID_DELTA},
        {"parent is itself",
         [&](std::string &b) { b.replace(SubValue(grids, 1, 1), 8, "SUB     "); },
         NTV2_ERR_INVALID_PARENT_NAME},
        {"parent missing", [&](std::string &b) { b.replace(SubValue(grids, 1, 1), 8, "NOWHERE "); },
         NTV2_ERR_PARENT_NOT_FOUND},
        {"no top-level grid",
         [&](std::string &b) { b.replace(SubValue(grids, 0, 1), 8, "SUB     "); },
         NTV2_ERR_NO_TOP_LEVEL_PARENT},
        {"huge NUM_FILE", [](std::string &b) { PutInt(b, 40, 2000000000); },
         NTV2_ERR_TRUNCATED_FILE},
        {"huge GS_COUNT matching huge limits",
         [&](std::string &b) {
             PutDbl(b, SubValue(grids, 0, 5), 144000 + 1799 * 1800.0);
             PutDbl(b, SubValue(grids, 0, 7), -3600 + 999999 * 1800.0);
             PutInt(b, SubValue(grids, 0, 10), 1800 * 1000000);
         },
         NTV2_ERR_TRUNCATED_FILE},
        {"cut inside the overview", [](std::string &b) { b.resize(100); }, NTV2_ERR_TRUNCATED_FILE},
        {"cut inside a sub-file header", [&](std::string &b) { b.resize(sub0 + 90); },
         NTV2_ERR_TRUNCATED_FILE},
        {"cut inside the first shifts", [&](std::string &b) { b.resize(sub0 + 176 + 40); },
         NTV2_ERR_TRUNCATED_FILE},
        {"last shift record short by a byte", [&](std::string &b) { b.resize(b.size() - 17); },
         NTV2_ERR_TRUNCATED_FILE},
        // Too short for a header: no NTv2 file, whatever it holds.
        {"empty file", [](std::string &b) { b.clear(); }, NTV2_ERR_INVALID_NUM_OREC},
        {"eleven bytes of an NTv2 file", [](std::string &b) { b.resize(11); },
         NTV2_ERR_INVALID_NUM_OREC},
        {"a 63-byte text", [](std::string &b) { b = std::string(63, 'x'); },
         NTV2_ERR_INVALID_NUM_OREC},
        // Its first record, and no more.
        {"cut after NUM_OREC", [](std::string &b) { b.resize(12); }, NTV2_ERR_TRUNCATED_FILE},
    };
    TestSupport::TempDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = good;
        c.corrupt(bytes);
        WriteFile(dir / "c.gsb", bytes);
        for (int load : {1, 0}) {
            int err = -1;
            NTv2GridFile *h = NTv2Open((dir / "c.gsb").string(), 1, load, &err);
            EXPECT_EQ(c.code, err) << NTv2ErrorText(err, nullptr);
            EXPECT_EQ(c.code == NTV2_OK, h != nullptr);
            NTv2Close(h);
        }
        bool ok = true;
        NTv2 handle((dir / "c.gsb").string(), ok);
        EXPECT_EQ(c.code == NTV2_OK, ok);
        EXPECT_EQ(c.code == NTV2_OK ? "" : std::string(NTv2ErrorText(c.code, nullptr)),
                  handle.GetErrorText());
    }
}

TEST(NTv2Refused, ParentsThatNameEachOther)
{
    std::vector<TestGrid> grids = {Grid("ONE", "TWO", 0, 1, 0, 1, 0.5, 0, 0),
                                   Grid("TWO", "ONE", 0, 1, 0, 1, 0.5, 0, 0)};
    TestSupport::TempDir dir;
    WriteFile(dir / "a.gsb", GsbBytes(grids));
    int err = -1;
    EXPECT_EQ(nullptr, NTv2Open((dir / "a.gsb").string(), 0, 1, &err));
    EXPECT_EQ(NTV2_ERR_NO_TOP_LEVEL_PARENT, err);

    grids.push_back(Grid("THREE", "NONE", 0, 1, 0, 1, 0.5, 0, 0));
    WriteFile(dir / "b.gsb", GsbBytes(grids));
    EXPECT_EQ(nullptr, NTv2Open((dir / "b.gsb").string(), 0, 1, &err));
    EXPECT_EQ(NTV2_ERR_PARENT_LOOP, err);

    // A blank parent makes a top-level grid, also in the kept header copy.
    grids = {Grid("BLANK", "", 0, 1, 0, 1, 0.5, 0, 0)};
    WriteFile(dir / "c.gsb", GsbBytes(grids));
    NTv2GridFile *h = NTv2Open((dir / "c.gsb").string(), 1, 1, &err);
    ASSERT_NE(nullptr, h);
    EXPECT_EQ(h->firstTopLevel, &h->subGrids[0]);
    EXPECT_STREQ("NONE    ", h->subGrids[0].parent);
    EXPECT_EQ(0, std::memcmp("NONE    ", h->subFileHeaders[0].data() + 16 + 8, 8));
    NTv2Close(h);
}

TEST(NTv2Refused, AsciiFiles)
{
    const std::vector<TestGrid> grids = SmallFile();
    const std::string good = GsaText(grids);
    auto replaceLine = [](std::string text, const std::string &from, const std::string &to) {
        const std::size_t at = text.find(from);
        EXPECT_NE(std::string::npos, at) << from;
        return text.replace(at, from.size(), to);
    };
    const std::string firstShift = "1.5 -2.5\t0.01  0.02\n";
    struct Case {
        const char *what;
        std::string text;
        int code;
    } cases[] = {
        {"intact", good, NTV2_OK},
        {"lower-case GS_TYPE", replaceLine(good, "GS_TYPE  SECONDS", "gs_type  seconds"), NTV2_OK},
        {"two numbers: no accuracies", replaceLine(good, firstShift, "1.5 -2.5\n"), NTV2_OK},
        {"more than four numbers", replaceLine(good, firstShift, "1.5 -2.5 0.01 0.02 9 9\n"),
         NTV2_OK},
        {"three numbers", replaceLine(good, firstShift, "1.5 -2.5 0.01\n"), NTV2_ERR_INVALID_LINE},
        {"not a number", replaceLine(good, firstShift, "1.5 abc\n"), NTV2_ERR_INVALID_LINE},
        {"header number unreadable", replaceLine(good, "S_LAT 144000", "S_LAT 14x000"),
         NTV2_ERR_INVALID_LINE},
        {"NUM_FILE 0", replaceLine(good, "NUM_FILE 2", "NUM_FILE 0"), NTV2_ERR_INVALID_NUM_FILE},
        {"huge NUM_FILE", replaceLine(good, "NUM_FILE 2", "NUM_FILE 2000000000"),
         NTV2_ERR_UNEXPECTED_EOF},
        {"huge GS_COUNT",
         replaceLine(replaceLine(replaceLine(good, "N_LAT 151200", "N_LAT 3382200"), "W_LONG 7200",
                                 "W_LONG 1799994600"),
                     "GS_COUNT 35", "GS_COUNT 1800000000"),
         NTV2_ERR_UNEXPECTED_EOF},
        {"cut in the overview", good.substr(0, 60), NTV2_ERR_UNEXPECTED_EOF},
        {"cut in the shifts", good.substr(0, good.rfind('\n', good.find("SUB_NAME SUB") - 30) + 1),
         NTV2_ERR_UNEXPECTED_EOF},
        {"cut inside a shift line", good.substr(0, good.size() - 12), NTV2_ERR_INVALID_LINE},
        {"without END", good.substr(0, good.size() - 4), NTV2_OK},
    };
    TestSupport::TempDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(dir / "a.gsa", c.text);
        int err = -1;
        NTv2GridFile *h = NTv2Open((dir / "a.gsa").string(), 1, 1, &err);
        EXPECT_EQ(c.code, err) << NTv2ErrorText(err, nullptr);
        if (h && std::string(c.what) == "two numbers: no accuracies") {
            EXPECT_EQ(0.0f, h->subGrids[0].accuracies[0]);
            EXPECT_EQ(0.0f, h->subGrids[0].accuracies[1]);
            EXPECT_EQ(0.02f, h->subGrids[0].accuracies[2]);
        }
        if (h && std::string(c.what) == "lower-case GS_TYPE") {
            EXPECT_STREQ("SECONDS ", h->gsType);
        }
        NTv2Close(h);
    }
}

TEST(NTv2Refused, PathsAndFileTypes)
{
    TestSupport::TempDir dir;
    WriteFile(dir / "UPPER.GSB", GsbBytes(SmallFile()));
    WriteFile(dir / "grid.gsb.bak", GsbBytes(SmallFile()));
    WriteFile(dir / "nodot", GsbBytes(SmallFile()));
    struct Case {
        std::string path;
        int code;
        const char *text;
    } cases[] = {
        {(dir / "UPPER.GSB").string(), NTV2_OK, ""},
        {(dir / "grid.gsb.bak").string(), NTV2_ERR_UNKNOWN_FILE_TYPE, "Unknown file type"},
        {(dir / "nodot").string(), NTV2_ERR_UNKNOWN_FILE_TYPE, "Unknown file type"},
        {"", NTV2_ERR_NULL_PATH, "NULL pathname"},
        {(dir / "missing.gsb").string(), NTV2_ERR_CANNOT_OPEN_FILE, "Cannot open file"},
        {(dir / "missing.gsa").string(), NTV2_ERR_CANNOT_OPEN_FILE, "Cannot open file"},
        {std::string(1100, 'a') + ".gsb", NTV2_ERR_CANNOT_OPEN_FILE, "Cannot open file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.substr(0, 80));
        int err = -1;
        NTv2GridFile *h = NTv2Open(c.path, 1, 1, &err);
        EXPECT_EQ(c.code, err);
        NTv2Close(h);
        bool ok = false;
        NTv2 handle(c.path, ok);
        EXPECT_EQ(c.code == NTV2_OK, ok);
        EXPECT_EQ(c.text, handle.GetErrorText());
        if (!ok) {
            double lat = 0.7, lon = 0.01;
            EXPECT_FALSE(handle.Shift(lat, lon, false));
        }
    }
}

// --- Support routines -------------------------------------------------------------------------

TEST(NTv2Support, ErrorTexts)
{
    char buffer[64];
    EXPECT_STREQ("999", NTv2ErrorText(999, buffer));
    EXPECT_STREQ("?", NTv2ErrorText(999, nullptr));
    EXPECT_STREQ("-7", NTv2ErrorText(-7, buffer));
    EXPECT_STREQ("Invalid NUM_OREC", NTv2ErrorText(301, buffer));
    EXPECT_STREQ("Invalid line", NTv2ErrorText(323, nullptr));
    EXPECT_STREQ("No error", NTv2ErrorText(0, nullptr));
}

TEST(NTv2Support, LockDestroyLeavesWhatWasNotLeft)
{
    NTv2Lock *lock = NTv2LockCreate();
    NTv2LockEnter(lock);
    NTv2LockEnter(lock);
    NTv2LockLeave(lock);
    EXPECT_EQ(1, lock->entered);
    NTv2LockDestroy(lock); // must leave once more, then free; would abort on a held mutex
    NTv2LockEnter(nullptr);
    NTv2LockLeave(nullptr);
    NTv2LockDestroy(nullptr);
}

TEST(NTv2Support, TextRoutines)
{
    const std::vector<std::string> f = NTv2SplitLine("  A \"b c\"  'd e' rest of  line ", 4);
    ASSERT_EQ(4u, f.size());
    EXPECT_EQ("A", f[0]);
    EXPECT_EQ("b c", f[1]);
    EXPECT_EQ("'d", f[2]); // single quotes do not group
    EXPECT_EQ("e' rest of  line", f[3]);

    char name[9] = {'A', 'B', '\x01', 'C', 'D', 'E', 'F', 'G', 0};
    NTv2NormaliseName(name);
    EXPECT_STREQ("AB      ", name);
    EXPECT_EQ("A^AB", NTv2Printable("A\x01"
                                    "B"));
    EXPECT_EQ(3, NTv2Round(2.5));
    EXPECT_EQ(-3, NTv2Round(-2.5));
    EXPECT_EQ(0, NTv2CompareNoCase("gSb", "GSB"));
}

// Seeds for the NTv2 fuzz targets: the files these tests write, in both forms and byte orders.
TEST(FuzzSeeds, NTv2GridFiles)
{
    const fs::path binary = TestSupport::FuzzSeedFolder("NTv2Binary_fuzzer");
    const fs::path ascii = TestSupport::FuzzSeedFolder("NTv2Ascii_fuzzer");
    if (binary.empty())
        GTEST_SKIP() << "ZELQ_FUZZ_SEED_DIR is not set";
    Layout bigEndianNoPads;
    bigEndianNoPads.bigEndian = true;
    bigEndianNoPads.pads = false;
    WriteFile(binary / "tree.gsb", GsbBytes(TreeGrids()));
    WriteFile(binary / "small.gsb", GsbBytes(SmallFile()));
    WriteFile(binary / "small_big_endian.gsb", GsbBytes(SmallFile(), bigEndianNoPads));
    WriteFile(ascii / "tree.gsa", GsaText(TreeGrids()));
    WriteFile(ascii / "small.gsa", GsaText(SmallFile()));
}
