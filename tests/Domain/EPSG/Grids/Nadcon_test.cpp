// NADCON grid set and header reader, on small ".las"/".los" pairs written by the tests.

#include "Domain/EPSG/Grids/Nadcon.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>

namespace fs = std::filesystem;
using Domain::EPSG::NadCon;
using Domain::EPSG::NadconGridHeader;
using Domain::EPSG::ReadNadconGridHeader;

namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

// Node value of a grid at row r (northwards) and column c (eastwards), arc-seconds.
using NodeFn = std::function<float(int r, int c)>;

struct GridShape {
    std::int32_t columns = 25;
    std::int32_t rows = 5;
    std::int32_t zCount = 1;
    float minLon = -170.0f;
    float lonSpacing = 0.25f;
    float minLat = 55.0f;
    float latSpacing = 0.25f;
    float angle = 0.0f;
};

void Put32(std::string &b, std::size_t off, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[off + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xff);
}

// The bytes of a grid file: header record, then one record per row (4 unused bytes, the nodes).
// The header is written last, so that a grid too narrow to hold it still carries it.
std::string GridBytes(const GridShape &s, const NodeFn &node)
{
    const std::size_t recordLength = 4 * (static_cast<std::size_t>(std::max(s.columns, 0)) + 1);
    const std::size_t rows = static_cast<std::size_t>(std::max(s.rows, 0));
    std::string b(std::max<std::size_t>(recordLength * (rows + 1), 96), '\0');
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t c = 0; c + 1 < recordLength / 4; ++c)
            Put32(b, (r + 1) * recordLength + 4 + 4 * c,
                  std::bit_cast<std::uint32_t>(node(static_cast<int>(r), static_cast<int>(c))));
    const std::string ident = "NADCON EXTRACTED REGION - TEST GRID";
    std::memcpy(&b[0], ident.data(), ident.size());
    std::memcpy(&b[56], "NADGRD  ", 8);
    Put32(b, 64, static_cast<std::uint32_t>(s.columns));
    Put32(b, 68, static_cast<std::uint32_t>(s.rows));
    Put32(b, 72, static_cast<std::uint32_t>(s.zCount));
    Put32(b, 76, std::bit_cast<std::uint32_t>(s.minLon));
    Put32(b, 80, std::bit_cast<std::uint32_t>(s.lonSpacing));
    Put32(b, 84, std::bit_cast<std::uint32_t>(s.minLat));
    Put32(b, 88, std::bit_cast<std::uint32_t>(s.latSpacing));
    Put32(b, 92, std::bit_cast<std::uint32_t>(s.angle));
    return b;
}

void WriteFile(const fs::path &path, const std::string &bytes)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Overwrites a file in place (the grid set keeps its files open).
void OverwriteFile(const fs::path &path, const std::string &bytes)
{
    std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Bilinear in (row, column), so that the grid interpolation reproduces it exactly.
float LatShift(int r, int c)
{
    return 0.1f * r + 0.01f * c + 0.003f * r * c;
}
float LonShift(int r, int c)
{
    return 1.0f + 0.02f * c - 0.05f * r;
}
double LatShiftAt(double y, double x)
{
    return 0.1 * y + 0.01 * x + 0.003 * y * x;
}
double LonShiftAt(double y, double x)
{
    return 1.0 + 0.02 * x - 0.05 * y;
}

void WriteArea(const fs::path &dir, const std::string &area, const GridShape &s = {},
               const NodeFn &las = LatShift, const NodeFn &los = LonShift)
{
    WriteFile(dir / (area + ".las"), GridBytes(s, las));
    WriteFile(dir / (area + ".los"), GridBytes(s, los));
}

bool ShiftDeg(NadCon &grids, double &latDeg, double &lonDeg, int direction)
{
    double lat = latDeg * kDegToRad, lon = lonDeg * kDegToRad;
    if (!grids.Shift(lat, lon, direction))
        return false;
    latDeg = lat / kDegToRad;
    lonDeg = lon / kDegToRad;
    return true;
}

} // namespace

TEST(NadCon, ShiftsByBilinearInterpolationInTheAreaFound)
{
    TestSupport::TempDir dir;
    WriteArea(dir.Path(), "alaska");
    bool ok = false;
    NadCon grids(dir.Path().string(), ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(std::vector<std::string>{"alaska"}, grids.AreaNames());

    const GridShape s;
    struct Point {
        double lat, lon;
    } points[] = {
        {55.1, -169.9}, {55.5, -168.0}, {55.25, -167.5}, {55.99, -164.01}, {55.6, -164.3}};
    for (const Point &p : points) {
        SCOPED_TRACE(std::to_string(p.lat) + " " + std::to_string(p.lon));
        const double x = (p.lon - s.minLon) / s.lonSpacing, y = (p.lat - s.minLat) / s.latSpacing;
        double lat = p.lat, lon = p.lon;
        ASSERT_TRUE(ShiftDeg(grids, lat, lon, +1));
        EXPECT_NEAR(p.lat + LatShiftAt(y, x) / 3600.0, lat, 1e-10);
        EXPECT_NEAR(p.lon - LonShiftAt(y, x) / 3600.0, lon, 1e-10); // shift positive west

        // Reverse of the shifted point returns the start.
        ASSERT_TRUE(ShiftDeg(grids, lat, lon, -1));
        EXPECT_NEAR(p.lat, lat, 1e-9);
        EXPECT_NEAR(p.lon, lon, 1e-9);
    }

    // Points in the other standard areas, and on any of the four edges, are not shifted.
    // The grid spans 170 W to 164 W and 55 N to 56 N.
    const Point outside[] = {{40.0, -100.0}, {20.0, -157.0}, {55.0, -167.0}, {56.0, -167.0},
                             {55.5, -170.0}, {55.5, -164.0}, {NAN, -167.0}};
    for (const Point &p : outside) {
        for (int direction : {+1, -1}) {
            double lat = p.lat * kDegToRad, lon = p.lon * kDegToRad;
            const double lat0 = lat, lon0 = lon;
            EXPECT_FALSE(grids.Shift(lat, lon, direction)) << p.lat << " " << p.lon;
            EXPECT_TRUE(lat == lat0 || std::isnan(lat0));
            EXPECT_EQ(lon0, lon);
        }
    }
}

TEST(NadCon, AreasAreTakenInTheStandardOrder)
{
    TestSupport::TempDir dir;
    // Both cover the same ground; "conus" comes before "alaska" whatever the files' ages.
    WriteArea(
        dir.Path(), "alaska", {}, [](int, int) { return 9.0f; }, [](int, int) { return 9.0f; });
    WriteArea(
        dir.Path(), "conus", {}, [](int, int) { return 3.0f; }, [](int, int) { return 3.0f; });
    bool ok = false;
    NadCon grids(dir.Path().string(), ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ((std::vector<std::string>{"conus", "alaska"}), grids.AreaNames());
    double lat = 55.5, lon = -167.0;
    ASSERT_TRUE(ShiftDeg(grids, lat, lon, +1));
    EXPECT_NEAR(55.5 + 3.0 / 3600.0, lat, 1e-10);
}

TEST(NadCon, OpensOneNamedPairWhateverItsFilesAreCalled)
{
    TestSupport::TempDir dir;
    // A pair no standard area name matches, beside a standard area covering the same ground:
    // only the named pair is loaded and used.
    WriteArea(
        dir.Path(), "conus", {}, [](int, int) { return 9.0f; }, [](int, int) { return 9.0f; });
    WriteFile(dir / "flhpgn.las", GridBytes({}, LatShift));
    WriteFile(dir / "flhpgn_lon.los", GridBytes({}, LonShift));
    bool ok = false;
    NadCon grids((dir / "flhpgn.las").string(), (dir / "flhpgn_lon.los").string(), ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(std::vector<std::string>{"flhpgn"}, grids.AreaNames());
    const GridShape s;
    const double lat0 = 55.5, lon0 = -168.0;
    const double x = (lon0 - s.minLon) / s.lonSpacing, y = (lat0 - s.minLat) / s.latSpacing;
    double lat = lat0, lon = lon0;
    ASSERT_TRUE(ShiftDeg(grids, lat, lon, +1));
    EXPECT_NEAR(lat0 + LatShiftAt(y, x) / 3600.0, lat, 1e-10);
    EXPECT_NEAR(lon0 - LonShiftAt(y, x) / 3600.0, lon, 1e-10);
    ASSERT_TRUE(ShiftDeg(grids, lat, lon, -1));
    EXPECT_NEAR(lat0, lat, 1e-9);
    EXPECT_NEAR(lon0, lon, 1e-9);

    // A pair that is missing a file, or whose two grids disagree, is not opened.
    WriteFile(dir / "odd.los",
              GridBytes([] {
                  GridShape g;
                  g.rows = 6;
                  return g;
              }(),
                        LonShift));
    const std::pair<const char *, const char *> bad[] = {
        {"flhpgn.las", "missing.los"}, {"missing.las", "flhpgn_lon.los"}, {"flhpgn.las", "odd.los"},
        {"flhpgn.las", "."}};
    for (const auto &[las, los] : bad) {
        SCOPED_TRACE(std::string(las) + " " + los);
        bool badOk = true;
        NadCon none((dir / las).string(), (dir / los).string(), badOk);
        EXPECT_FALSE(badOk);
        EXPECT_TRUE(none.AreaNames().empty());
        double la = lat0 * kDegToRad, lo = lon0 * kDegToRad;
        EXPECT_FALSE(none.Shift(la, lo, +1));
    }
}

// A header claiming 2147483647 rows and columns in a file of a few hundred bytes: the size check
// once multiplied (rows + 1) * 4 * (columns + 1), which overflows to a small number, passed, and
// one shift then allocated gigabytes for a row. The pair is refused.
TEST(NadCon, HeaderCountsBeyondTheFileAreRefusedWithoutOverflow)
{
    TestSupport::TempDir dir;
    for (const auto &[columns, rows] : {std::pair<std::uint32_t, std::uint32_t>{0x7fffffff, 0x7fffffff},
                                        {0x7fffffff, 3}, {25, 0x7fffffff}}) {
        SCOPED_TRACE(testing::Message() << columns << " x " << rows);
        std::string las = GridBytes({}, LatShift), los = GridBytes({}, LonShift);
        for (std::string *b : {&las, &los}) {
            Put32(*b, 64, columns);
            Put32(*b, 68, rows);
        }
        WriteFile(dir / "huge.las", las);
        WriteFile(dir / "huge.los", los);
        bool ok = true;
        NadCon grids((dir / "huge.las").string(), (dir / "huge.los").string(), ok);
        EXPECT_FALSE(ok);
        double lat = 55.5 * kDegToRad, lon = -168.0 * kDegToRad;
        EXPECT_FALSE(grids.Shift(lat, lon, +1));
    }
}

TEST(NadCon, OneCellIsReadOnceAndThenServedFromTheCache)
{
    TestSupport::TempDir dir;
    WriteArea(dir.Path(), "prvi");
    bool ok = false;
    NadCon grids(dir.Path().string(), ok);
    ASSERT_TRUE(ok);

    // Nothing is read before the first point: values changed after construction are used.
    const GridShape s;
    OverwriteFile(dir / "prvi.las", GridBytes(s, [](int, int) { return 2.0f; }));
    double lat = 55.1, lon = -169.9; // cell (0, 0)
    ASSERT_TRUE(ShiftDeg(grids, lat, lon, +1));
    EXPECT_NEAR(55.1 + 2.0 / 3600.0, lat, 1e-10);

    // A second point in the same cell uses the coefficients already read.
    OverwriteFile(dir / "prvi.las", GridBytes(s, [](int, int) { return 7.0f; }));
    lat = 55.2;
    lon = -169.8;
    ASSERT_TRUE(ShiftDeg(grids, lat, lon, +1));
    EXPECT_NEAR(55.2 + 2.0 / 3600.0, lat, 1e-10);

    // Another cell reads the files again.
    lat = 55.6;
    lon = -168.3;
    ASSERT_TRUE(ShiftDeg(grids, lat, lon, +1));
    EXPECT_NEAR(55.6 + 7.0 / 3600.0, lat, 1e-10);
}

TEST(NadCon, UnusableAreasAreSkipped)
{
    auto shape = [](auto change) {
        GridShape s;
        change(s);
        return s;
    };
    const GridShape good;
    const std::size_t recordLength = 4 * (static_cast<std::size_t>(good.columns) + 1);
    struct Case {
        const char *what;
        std::function<void(const fs::path &)> write;
    };
    const Case cases[] = {
        {"no files", [](const fs::path &) {}},
        {"no .los file",
         [](const fs::path &d) { WriteFile(d / "hawaii.las", GridBytes({}, LatShift)); }},
        {"spacings differ",
         [&](const fs::path &d) {
             WriteFile(d / "hawaii.las", GridBytes({}, LatShift));
             WriteFile(d / "hawaii.los",
                       GridBytes(shape([](GridShape &s) { s.latSpacing = 0.5f; }), LonShift));
         }},
        {"angles differ",
         [&](const fs::path &d) {
             WriteFile(d / "hawaii.las", GridBytes({}, LatShift));
             WriteFile(d / "hawaii.los",
                       GridBytes(shape([](GridShape &s) { s.angle = 1.0f; }), LonShift));
         }},
        {"last row missing",
         [&](const fs::path &d) {
             WriteArea(d, "hawaii");
             std::string b = GridBytes({}, LonShift);
             b.resize(b.size() - recordLength);
             WriteFile(d / "hawaii.los", b);
         }},
        {"header cut short",
         [&](const fs::path &d) {
             WriteArea(d, "hawaii");
             WriteFile(d / "hawaii.las", GridBytes({}, LatShift).substr(0, 50));
         }},
        {"more rows than the file holds",
         [&](const fs::path &d) {
             const GridShape huge = shape([](GridShape &s) { s.rows = 1000000000; });
             std::string las = GridBytes({}, LatShift), los = GridBytes({}, LonShift);
             Put32(las, 68, static_cast<std::uint32_t>(huge.rows));
             Put32(los, 68, static_cast<std::uint32_t>(huge.rows));
             WriteFile(d / "hawaii.las", las);
             WriteFile(d / "hawaii.los", los);
         }},
        {"no columns",
         [&](const fs::path &d) {
             WriteArea(d, "hawaii", shape([](GridShape &s) { s.columns = 0; }));
         }},
        {"too few columns for the header",
         [&](const fs::path &d) {
             WriteArea(d, "hawaii", shape([](GridShape &s) { s.columns = 10; }));
         }},
        {"zero spacing",
         [&](const fs::path &d) {
             WriteArea(d, "hawaii", shape([](GridShape &s) { s.lonSpacing = 0; }));
         }},
        {"spacing not a number",
         [&](const fs::path &d) {
             WriteArea(d, "hawaii", shape([](GridShape &s) { s.latSpacing = NAN; }));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TestSupport::TempDir dir;
        c.write(dir.Path());
        bool ok = true;
        NadCon grids(dir.Path().string(), ok);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(grids.AreaNames().empty());
        double lat = 55.5 * kDegToRad, lon = -167.0 * kDegToRad;
        EXPECT_FALSE(grids.Shift(lat, lon, +1));
    }
}

TEST(NadconGridHeader, ReadsTheHeaderAndItsLimits)
{
    TestSupport::TempDir dir;
    GridShape conus;
    conus.columns = 273;
    conus.rows = 121;
    conus.minLon = -131.0f;
    conus.minLat = 20.0f;
    WriteFile(dir / "conus.las", GridBytes(conus, LatShift));

    NadconGridHeader h;
    ReadNadconGridHeader(h, (dir / "conus.las").string());
    ASSERT_TRUE(h.valid);
    EXPECT_EQ(0, std::strncmp("NADCON EXTRACTED REGION", h.ident, 23));
    EXPECT_STREQ("NADGRD  ", h.pgm);
    EXPECT_EQ(273, h.columns);
    EXPECT_EQ(121, h.rows);
    EXPECT_EQ(1, h.zCount);
    EXPECT_DOUBLE_EQ(20.0, h.MinLatitude());
    EXPECT_DOUBLE_EQ(50.25, h.MaxLatitude()); // one spacing beyond the last row
    EXPECT_DOUBLE_EQ(-131.0, h.MinLongitude());
    EXPECT_DOUBLE_EQ(-62.75, h.MaxLongitude());

    GridShape odd;
    odd.minLon = -120.125f;
    odd.minLat = 33.333f;
    WriteFile(dir / "odd.los", GridBytes(odd, LonShift));
    ReadNadconGridHeader(h, (dir / "odd.los").string());
    ASSERT_TRUE(h.valid);
    EXPECT_DOUBLE_EQ(-120.12, h.MinLongitude()); // halves round upwards
    EXPECT_DOUBLE_EQ(33.33, h.MinLatitude());

    // A missing file, and a file too short for a header, are not valid.
    NadconGridHeader missing;
    ReadNadconGridHeader(missing, (dir / "none.las").string());
    EXPECT_FALSE(missing.valid);
    WriteFile(dir / "short.las", GridBytes(conus, LatShift).substr(0, 70));
    NadconGridHeader cut;
    ReadNadconGridHeader(cut, (dir / "short.las").string());
    EXPECT_FALSE(cut.valid);
    EXPECT_EQ(273, cut.columns); // what was there is read
    EXPECT_EQ(0, cut.zCount);    // the rest keeps the caller's values
}

// Seeds for the NADCON fuzz target: a .las/.los pair as these tests write it, in the target's
// input form (two bytes giving the length of the .las part, then both files).
TEST(FuzzSeeds, NadconPairs)
{
    const fs::path folder = TestSupport::FuzzSeedFolder("Nadcon_fuzzer");
    if (folder.empty())
        GTEST_SKIP() << "ZELQ_FUZZ_SEED_DIR is not set";
    GridShape small;
    small.columns = 6;
    small.rows = 4;
    for (const auto &[name, shape] : {std::pair<const char *, GridShape>{"default", GridShape{}}, {"small", small}}) {
        const std::string las = GridBytes(shape, LatShift), los = GridBytes(shape, LonShift);
        ASSERT_LT(las.size(), 65536u);
        std::string seed(2, '\0');
        seed[0] = static_cast<char>(las.size() >> 8);
        seed[1] = static_cast<char>(las.size() & 0xff);
        WriteFile(folder / (std::string(name) + ".pair"), seed + las + los);
    }
}
