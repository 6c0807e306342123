// Grid-shift transformations (NTv2 on the real French grid, NADCON on small grid pairs written
// here) and concatenated operations.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "Domain/EPSG/Transformations/Concatenated_CoordinateTransformation.h"
#include "Domain/EPSG/Transformations/CoordinateTransformation.h"
#include "Domain/EPSG/Transformations/CoordinateTransformationFactory.h"
#include "Domain/EPSG/Geodesy/Epsg_geo.h"
#include "Domain/EPSG/Grids/NTv2.h"
#include "Domain/EPSG/Grids/NTv2TestFiles.h"
#include "Domain/EPSG/Transformations/NTv2_CoordinateTransformation.h"
#include "Domain/EPSG/Transformations/Nadcon_CoordinateTransformation.h"
#include "Domain/EPSG/Transformations/TransformationTestSupport.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;
using namespace Domain::EPSG;
using namespace TransformationTest;

namespace {

using Ptr = std::unique_ptr<CoordinateTransformation>;

const fs::path ProjData = "/usr/share/proj";

Ptr Create(CoordOp *op, bool reverse, std::string &error, const fs::path &folder)
{
    return Ptr(CreateCoordinateTransformation(op, reverse, error, folder.string()));
}

bool Apply(CoordinateTransformation &t, Point &p)
{
    return t.TryTransform(p.lat, p.lon, p.h, p.X, p.Y, p.Z);
}

// A databases folder with an "NTv2" folder holding the French NTF to RGF93 grid.
struct NTv2Folder {
    TestSupport::TempDir dir;
    NTv2Folder()
    {
        fs::create_directories(dir / "NTv2");
        fs::copy_file(ProjData / "ntf_r93.gsb", dir / "NTv2" / "ntf_r93.gsb");
    }
    fs::path Grid() const { return dir / "NTv2" / "ntf_r93.gsb"; }
};

// An NTv2 operation naming `fileName`, between CRSs on the two ellipsoids (GRS 1980 both when
// not given).
CoordOp *NTv2Operation(Bank &bank, const std::string &fileName, Ellipsoid *source = nullptr,
                       Ellipsoid *target = nullptr, const std::string &name = "NTF to RGF93 (1)")
{
    CoordOp *op = bank.MakeOperation(name, 9615, "NTv2", bank.Geographic("S", source ? source : bank.grs80),
                                     bank.Geographic("T", target ? target : bank.grs80));
    bank.AddFile(op, 8656, fileName);
    return op;
}

Ellipsoid *Clarke1880IGN(Bank &bank)
{
    return bank.MakeEllipsoid(7011, "Clarke 1880 (IGN)", 6378249.2, 293.4660212936269);
}

void WriteFile(const fs::path &path, const std::string &bytes)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A small NTv2 file, 40..44 N and 2 W..4 E, shifting every point by 2" north and 3" east, in the
// "NTv2" folder of a databases folder.
constexpr double kNorthShift = 2.0, kEastShift = 3.0; // arc-seconds
std::string SmallGsb(const NTv2TestFiles::Layout &layout = {})
{
    return NTv2TestFiles::GsbBytes(
        {NTv2TestFiles::Grid("TOP", "NONE", 40, 44, -2, 4, 0.5, kNorthShift, -kEastShift)}, layout);
}

} // namespace

// ---- NTv2 -----------------------------------------------------------------------------------

TEST(NTv2Transformation, ShiftsAsTheGridHandleAndReverseReturns)
{
    if (!fs::exists(ProjData / "ntf_r93.gsb"))
        GTEST_SKIP() << "ntf_r93.gsb (proj-data) is not installed";
    NTv2Folder folder;
    Bank bank;
    CoordOp *op = NTv2Operation(bank, "ntf_r93.gsb");
    std::string error;
    Ptr forward = Create(op, false, error, folder.dir.Path());
    Ptr reverse = Create(op, true, error, folder.dir.Path());
    ASSERT_TRUE(forward && reverse) << error;

    bool ok = false;
    NTv2 handle(folder.Grid().string(), ok);
    ASSERT_TRUE(ok);
    for (const auto &[latDeg, lonDeg] : {std::pair{48.85, 2.35}, {43.6, 1.44}, {47.2, -1.55}, {49.5, 7.5}}) {
        SCOPED_TRACE(std::to_string(latDeg) + " " + std::to_string(lonDeg));
        Point p{latDeg * Deg, lonDeg * Deg, 12.0, 1.0, 2.0, 3.0};
        ASSERT_TRUE(Apply(*forward, p));
        double lat = latDeg * Deg, lon = lonDeg * Deg;
        ASSERT_TRUE(handle.Shift(lat, lon, false));
        EXPECT_EQ(lat, p.lat);
        EXPECT_EQ(lon, p.lon);
        // NTF to RGF93 moves points by a few arc-seconds.
        const double moved = std::hypot(p.lat - latDeg * Deg, p.lon - lonDeg * Deg) / ArcSec;
        EXPECT_GT(moved, 0.1);
        EXPECT_LT(moved, 10.0);
        EXPECT_EQ(12.0, p.h);
        EXPECT_EQ(3.0, p.Z);
        ASSERT_TRUE(Apply(*reverse, p));
        EXPECT_NEAR(latDeg * Deg, p.lat, 1e-11);
        EXPECT_NEAR(lonDeg * Deg, p.lon, 1e-11);
    }

    Point outside{10.0 * Deg, 2.0 * Deg, 0.0, 0.0, 0.0, 0.0};
    EXPECT_FALSE(Apply(*forward, outside));
    EXPECT_EQ(10.0 * Deg, outside.lat);
    EXPECT_EQ(2.0 * Deg, outside.lon);
}

TEST(NTv2Transformation, ReportsMissingUnreadableAndUnsafeGridFiles)
{
    if (!fs::exists(ProjData / "ntf_r93.gsb"))
        GTEST_SKIP() << "ntf_r93.gsb (proj-data) is not installed";
    NTv2Folder folder;
    std::ofstream(folder.dir / "NTv2" / "broken.gsb") << "not a grid";
    const std::string grids = (folder.dir / "NTv2").string();
    struct Case {
        std::string fileName;
        std::string expected; // prefix of the error text
    };
    const Case cases[] = {
        {"absent.gsb", "NTv2 gridfile not found:\n\n" + grids + "/absent.gsb"},
        {"broken.gsb", "Error initialising NTv2: "},
        // Names from the database never reach outside the grid folder, even where a file exists.
        {"../NTv2/ntf_r93.gsb", "Invalid NTv2 gridfile name:\n\n../NTv2/ntf_r93.gsb"},
        {(ProjData / "ntf_r93.gsb").string(), "Invalid NTv2 gridfile name:\n\n"},
        {"..\\ntf_r93.gsb", "Invalid NTv2 gridfile name:\n\n"},
        {"", "Invalid NTv2 gridfile name:\n\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fileName);
        Bank bank;
        std::string error;
        EXPECT_FALSE(Create(NTv2Operation(bank, c.fileName), false, error, folder.dir.Path()));
        EXPECT_EQ(c.expected, error.substr(0, c.expected.size()));
        EXPECT_GT(error.size(), c.expected.size() - 1);
    }
}

// A grid file names its source and target ellipsoids. One whose ellipsoids are the operation's
// target and source (the other direction's file under this direction's name) is applied in the
// direction it runs; one whose ellipsoids are equal, absent or match neither way, as it stands.
TEST(NTv2Transformation, AGridWhoseHeaderRunsTheOtherWayIsAppliedInItsOwnDirection)
{
    Bank bank;
    Ellipsoid *clarke = Clarke1880IGN(bank);
    NTv2TestFiles::Layout clarkeToGrs80; // the writer's default header
    NTv2TestFiles::Layout noAxes;
    noAxes.majorF = noAxes.minorF = noAxes.majorT = noAxes.minorT = 0.0;
    NTv2TestFiles::Layout grs80Both;
    grs80Both.majorF = grs80Both.majorT = 6378137.0;
    grs80Both.minorF = grs80Both.minorT = 6356752.314;
    struct Case {
        const char *what;
        const NTv2TestFiles::Layout &header;
        Ellipsoid *source, *target; // of the operation
        bool reverse;
        int sign; // +1: the file's shift added, -1: subtracted
    };
    const Case cases[] = {
        {"runs with the operation", clarkeToGrs80, clarke, bank.grs80, false, +1},
        {"runs with the operation, reversed", clarkeToGrs80, clarke, bank.grs80, true, -1},
        {"runs against the operation", clarkeToGrs80, bank.grs80, clarke, false, -1},
        {"runs against the operation, reversed", clarkeToGrs80, bank.grs80, clarke, true, +1},
        {"operation on one ellipsoid", clarkeToGrs80, bank.grs80, bank.grs80, false, +1},
        {"header without ellipsoids", noAxes, bank.grs80, clarke, false, +1},
        {"header with one ellipsoid", grs80Both, bank.grs80, clarke, false, +1},
        {"header matching neither way", clarkeToGrs80, bank.wgs72Ellipsoid, clarke, false, +1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TestSupport::TempDir dir;
        fs::create_directories(dir / "NTv2");
        WriteFile(dir / "NTv2" / "grid.gsb", SmallGsb(c.header));
        std::string error;
        Ptr t = Create(NTv2Operation(bank, "grid.gsb", c.source, c.target), c.reverse, error, dir.Path());
        ASSERT_TRUE(t) << error;
        Point p{42.25 * Deg, 1.75 * Deg, 0.0, 0.0, 0.0, 0.0};
        ASSERT_TRUE(Apply(*t, p)) << t->GetErrorText();
        // A constant shift inverts exactly; 1e-12 rad is 6 micrometres.
        EXPECT_NEAR(42.25 * Deg + c.sign * kNorthShift * ArcSec, p.lat, 1e-12);
        EXPECT_NEAR(1.75 * Deg + c.sign * kEastShift * ArcSec, p.lon, 1e-12);
    }
}

// The French grid runs from NTF (Clarke 1880 IGN) to RGF93 (GRS 1980). Copied under the name of
// the file of an RGF93 to NTF operation, it still shifts Paris as PROJ does with the grid in its
// own direction (cct, hgridshift on ntf_r93.gsb: forward for NTF to RGF93, inverse for RGF93 to
// NTF), whichever way the operation is run; applied as it stands, NTF to RGF93 gave
// 48.85006644 N, 2.35070437 E instead of 48.84993356 N, 2.34929559 E.
TEST(NTv2Transformation, TheFrenchGridUnderTheOtherDirectionsNameAgreesWithProj)
{
    if (!fs::exists(ProjData / "ntf_r93.gsb"))
        GTEST_SKIP() << "ntf_r93.gsb (proj-data) is not installed";
    NTv2Folder folder;
    fs::copy_file(folder.Grid(), folder.dir / "NTv2" / "rgf93_ntf.gsb");
    Bank bank;
    CoordOp *op = NTv2Operation(bank, "rgf93_ntf.gsb", bank.grs80, Clarke1880IGN(bank), "RGF93 to NTF (2)");
    struct Case {
        const char *what;
        bool reverse;
        double lat, lon; // degrees, from 48.85 N, 2.35 E
    };
    const Case cases[] = {
        {"RGF93 to NTF", false, 48.8500664380, 2.3507043730},
        {"NTF to RGF93", true, 48.8499335626, 2.3492955937},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        Ptr t = Create(op, c.reverse, error, folder.dir.Path());
        ASSERT_TRUE(t) << error;
        Point p{48.85 * Deg, 2.35 * Deg, 0.0, 0.0, 0.0, 0.0};
        ASSERT_TRUE(Apply(*t, p));
        // 1e-9 degrees is 0.1 mm of latitude.
        EXPECT_NEAR(c.lat, p.lat / Deg, 1e-9);
        EXPECT_NEAR(c.lon, p.lon / Deg, 1e-9);
    }
}

// A grid file that is no NTv2 grid is refused with its name, what is wrong with it and the folder
// grid files are read from.
TEST(NTv2Transformation, AnUnusableGridFileIsNamedWithItsFaultAndTheGridFolder)
{
    const std::string good = SmallGsb();
    std::string wrongOrec = good;
    wrongOrec[8] = 12; // NUM_OREC
    struct Case {
        const char *fileName;
        std::string bytes;
        const char *fault;
    };
    const Case cases[] = {
        // Too short for an NTv2 header, it is no NTv2 file; not a cut one.
        {"text.gsb", "not a grid", "it does not begin with an NTv2 overview header: it is not an "
                                   "NTv2 grid file (Invalid NUM_OREC)"},
        {"renamed.gsb", "A text of 63 bytes that someone renamed to a grid file name!!\r\n",
         "it does not begin with an NTv2 overview header: it is not an NTv2 grid file (Invalid "
         "NUM_OREC)"},
        {"cut.gsb", good.substr(0, good.size() / 2),
         "it ends before the data its header announces: the file is incomplete (Truncated file)"},
        {"orec.gsb", wrongOrec,
         "it does not begin with an NTv2 overview header: it is not an NTv2 grid file (Invalid NUM_OREC)"},
        {"grid.bin", good, "its name ends neither in .gsb (binary grid) nor in .gsa (text grid) "
                           "(Unknown file type)"},
        {"cut.gsa", "NUM_OREC 11\nNUM_SREC 11\n",
         "it ends before the data its header announces: the file is incomplete (Unexpected EOF)"},
    };
    TestSupport::TempDir dir;
    const fs::path grids = dir / "NTv2";
    fs::create_directories(grids);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fileName);
        WriteFile(grids / c.fileName, c.bytes);
        Bank bank;
        std::string error;
        EXPECT_FALSE(Create(NTv2Operation(bank, c.fileName), false, error, dir.Path()));
        EXPECT_EQ(std::string("Error initialising NTv2: grid file ") + c.fileName + ": " + c.fault +
                      "\n\nNTv2 grid files are read from the folder:\n\n" + grids.string() +
                      "\n\nPut a complete NTv2 grid file of that name there.",
                  error);
    }
}

TEST(NTv2Transformation, NeedsAGridFolder)
{
    Bank bank;
    NTv2_CoordinateTransformation t(NTv2Operation(bank, "ntf_r93.gsb"), false, "");
    t.SetUp();
    EXPECT_EQ("No NTv2 directory given", t.GetErrorText());
}

// ---- NADCON ---------------------------------------------------------------------------------

namespace {

void Put32(std::string &b, std::size_t off, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[off + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xff);
}

// One NADCON grid file with the same value (arc-seconds) at every node: header record, then one
// record per row of 4 unused bytes and the nodes.
std::string ConstantGrid(int columns, int rows, float minLon, float minLat, float lonSpacing,
                         float latSpacing, float value)
{
    const std::size_t recordLength = 4 * (static_cast<std::size_t>(columns) + 1);
    std::string b(std::max<std::size_t>(recordLength * (static_cast<std::size_t>(rows) + 1), 96), '\0');
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            Put32(b, (r + 1) * recordLength + 4 + 4 * static_cast<std::size_t>(c), std::bit_cast<std::uint32_t>(value));
    std::memcpy(&b[0], "NADCON TEST GRID", 16);
    std::memcpy(&b[56], "NADGRD  ", 8);
    Put32(b, 64, static_cast<std::uint32_t>(columns));
    Put32(b, 68, static_cast<std::uint32_t>(rows));
    Put32(b, 72, 1);
    Put32(b, 76, std::bit_cast<std::uint32_t>(minLon));
    Put32(b, 80, std::bit_cast<std::uint32_t>(lonSpacing));
    Put32(b, 84, std::bit_cast<std::uint32_t>(minLat));
    Put32(b, 88, std::bit_cast<std::uint32_t>(latSpacing));
    return b;
}

// A pair named `area` covering a square of `size` degrees from (minLat, minLon), shifting
// latitude by `dLat` and longitude by `dLonWest` arc-seconds (positive west).
void WritePair(const fs::path &folder, const std::string &area, float minLat, float minLon, float size,
               float dLat, float dLonWest)
{
    // A record must hold the 96-byte header, so a grid has at least 23 columns.
    const int columns = 25, rows = 5;
    const float lonSpacing = size / (columns - 1), latSpacing = size / (rows - 1);
    WriteFile(folder / (area + ".las"), ConstantGrid(columns, rows, minLon, minLat, lonSpacing, latSpacing, dLat));
    WriteFile(folder / (area + ".los"), ConstantGrid(columns, rows, minLon, minLat, lonSpacing, latSpacing, dLonWest));
}

CoordOp *NadconOperation(Bank &bank, const std::string &las, const std::string &los)
{
    CoordOp *op = bank.MakeOperation("NAD27 to NAD83 (1)", 9613, "NADCON", bank.Geographic("NAD27", bank.grs80),
                                     bank.Geographic("NAD83", bank.grs80));
    bank.AddFile(op, 8657, las);
    bank.AddFile(op, 8658, los);
    return op;
}

struct NadconFolder {
    TestSupport::TempDir dir;
    fs::path grids = dir / "Nadcon";
    NadconFolder() { fs::create_directories(grids); }
};

} // namespace

TEST(NadconTransformation, ShiftsWithTheNamedPairAndReverseReturns)
{
    NadconFolder folder;
    WritePair(folder.grids, "conus", 30.0f, -100.0f, 4.0f, 1.5f, 2.0f);
    Bank bank;
    CoordOp *op = NadconOperation(bank, "conus.las", "conus.los");
    std::string error;
    Ptr forward = Create(op, false, error, folder.dir.Path());
    Ptr reverse = Create(op, true, error, folder.dir.Path());
    ASSERT_TRUE(forward && reverse) << error;
    Point p{31.3 * Deg, -98.7 * Deg, 5.0, 1.0, 2.0, 3.0};
    ASSERT_TRUE(Apply(*forward, p));
    EXPECT_NEAR(31.3 * Deg + 1.5 * ArcSec, p.lat, 1e-12);
    EXPECT_NEAR(-98.7 * Deg - 2.0 * ArcSec, p.lon, 1e-12); // the files count longitude west
    EXPECT_EQ(5.0, p.h);
    ASSERT_TRUE(Apply(*reverse, p));
    EXPECT_NEAR(31.3 * Deg, p.lat, 1e-10);
    EXPECT_NEAR(-98.7 * Deg, p.lon, 1e-10);

    Point outside{10.0 * Deg, -98.7 * Deg, 0.0, 0.0, 0.0, 0.0};
    EXPECT_FALSE(Apply(*forward, outside));
    EXPECT_EQ(10.0 * Deg, outside.lat);
    EXPECT_EQ(-98.7 * Deg, outside.lon);
}

TEST(NadconTransformation, UsesTheNamedPairWhereGridsOverlap)
{
    // St. Paul Island lies inside the Alaska grid, and a HARN grid shares the extent of the
    // NAD 27 grid: each operation must shift with its own files, whatever else the folder holds.
    NadconFolder folder;
    WritePair(folder.grids, "alaska", 50.0f, -175.0f, 20.0f, 1.0f, 1.0f);
    WritePair(folder.grids, "stpaul", 56.0f, -171.0f, 2.0f, 7.0f, 7.0f);
    WritePair(folder.grids, "akhpgn", 50.0f, -175.0f, 20.0f, 0.25f, -0.5f);
    struct Case {
        const char *area;
        double dLat, dLonWest;
    };
    for (const Case &c : {Case{"alaska", 1.0, 1.0}, Case{"stpaul", 7.0, 7.0}, Case{"akhpgn", 0.25, -0.5}}) {
        SCOPED_TRACE(c.area);
        Bank bank;
        const std::string area = c.area;
        std::string error;
        Ptr t = Create(NadconOperation(bank, area + ".las", area + ".los"), false, error, folder.dir.Path());
        ASSERT_TRUE(t) << error;
        Point p{57.0 * Deg, -170.0 * Deg, 0.0, 0.0, 0.0, 0.0};
        ASSERT_TRUE(Apply(*t, p));
        EXPECT_NEAR(57.0 * Deg + c.dLat * ArcSec, p.lat, 1e-12);
        EXPECT_NEAR(-170.0 * Deg - c.dLonWest * ArcSec, p.lon, 1e-12);
    }
}

TEST(NadconTransformation, ReportsMissingUnreadableAndUnsafeFiles)
{
    NadconFolder folder;
    WritePair(folder.grids, "conus", 30.0f, -100.0f, 4.0f, 1.5f, 2.0f);
    WriteFile(folder.grids / "hawaii.las", "short");
    WriteFile(folder.grids / "hawaii.los", "short");
    WritePair(folder.grids, "other", 30.0f, -100.0f, 5.0f, 1.5f, 2.0f);
    WritePair(folder.grids, "cut", 30.0f, -100.0f, 4.0f, 1.5f, 2.0f);
    fs::resize_file(folder.grids / "cut.las", fs::file_size(folder.grids / "cut.las") - 10);
    const std::string narrow = ConstantGrid(3, 5, -100.0f, 30.0f, 1.0f, 1.0f, 1.0f);
    WriteFile(folder.grids / "narrow.las", narrow);
    WriteFile(folder.grids / "narrow.los", narrow);
    const std::string grids = folder.grids.string();
    const std::string inFolder = "\n\nNADCON grid files are read from the folder:\n\n" + grids +
                                 "\n\nPut complete NADCON grid files of those names there.";
    struct Case {
        std::string las, los, expected;
    };
    const Case cases[] = {
        {"conus.las", "alaska.los", "File not found:\n\n" + grids + "/alaska.los"},
        {"alaska.las", "alaska.los", "File not found:\n\n" + grids + "/alaska.las"},
        {"hawaii.las", "hawaii.los",
         "Error initialising NADCON: grid file hawaii.las is shorter than a NADCON header (96 bytes): "
         "it is not a NADCON grid file" + inFolder},
        {"conus.las", "other.los",
         "Error initialising NADCON: grid files conus.las and other.los do not describe the same "
         "grid: their headers differ" + inFolder},
        {"cut.las", "cut.los",
         "Error initialising NADCON: grid file cut.las: it ends before the rows its header "
         "announces: the file is incomplete" + inFolder},
        {"narrow.las", "narrow.los",
         "Error initialising NADCON: grid file narrow.las: its header gives 3 columns and 5 rows, "
         "which is no NADCON grid" + inFolder},
        {"../Nadcon/conus.las", "conus.los", "Invalid NADCON file name:\n\n../Nadcon/conus.las"},
        {"conus.las", grids + "/conus.los", "Invalid NADCON file name:\n\n" + grids + "/conus.los"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.las + " " + c.los);
        Bank bank;
        std::string error;
        EXPECT_FALSE(Create(NadconOperation(bank, c.las, c.los), false, error, folder.dir.Path()));
        EXPECT_EQ(c.expected, error);
    }
}

TEST(NadconTransformation, NeedsAGridFolder)
{
    Bank bank;
    Nadcon_CoordinateTransformation t(NadconOperation(bank, "conus.las", "conus.los"), false, "");
    t.SetUp();
    EXPECT_EQ("No Nadcon directory given", t.GetErrorText());
}

// Without a data folder the factory gives the grid classes no folder: the files are not looked
// for relative to the current folder.
TEST(GridTransformations, WithoutADataFolderThereIsNoGridFolder)
{
    Bank bank;
    std::string error;
    EXPECT_FALSE(Create(NadconOperation(bank, "conus.las", "conus.los"), false, error, ""));
    EXPECT_EQ("No Nadcon directory given", error);
    EXPECT_FALSE(Create(NTv2Operation(bank, "ntf_r93.gsb"), false, error, ""));
    EXPECT_EQ("No NTv2 directory given", error);
}

// ---- concatenated operations ----------------------------------------------------------------

namespace {
// Three geographic CRSs A, B, C on one datum, with offsets and rotations between them.
struct Chain {
    Bank bank;
    CoordRefSys *A = bank.Geographic("A", bank.grs80);
    CoordRefSys *B = bank.Geographic("B", bank.grs80);
    CoordRefSys *C = bank.Geographic("C", bank.grs80);

    CoordOp *Offsets(CoordRefSys *from, CoordRefSys *to, double dLatSec, double dLonSec)
    {
        CoordOp *op = bank.MakeOperation("offsets " + from->name + " to " + to->name, 9619, "Geographic2D offsets", from, to);
        bank.AddValue(op, 8601, dLatSec, bank.arcSecond);
        bank.AddValue(op, 8602, dLonSec, bank.arcSecond);
        return op;
    }
    CoordOp *Concatenated(CoordRefSys *from, CoordRefSys *to, std::vector<CoordOp *> steps)
    {
        CoordOp *op = bank.MakeOperation("Chain", 0, "", from, to, 2);
        op->steps = std::move(steps);
        return op;
    }
};
} // namespace

TEST(ConcatenatedTransformation, RotationThenTranslationRoundTrips)
{
    Chain chain;
    CoordRefSys *paris = chain.bank.Geographic("NTF (Paris)", chain.bank.grs80, chain.bank.paris, 4);
    CoordRefSys *ntf = chain.bank.MakeCRS("NTF", 4, paris->datum);
    ntf->datum = chain.bank.MakeDatum("NTF", chain.bank.grs80);
    CoordRefSys *wgs84 = chain.bank.Geographic("WGS 84", chain.bank.wgs84Ellipsoid, nullptr, 4);
    CoordOp *rotation = chain.bank.MakeOperation("NTF (Paris) to NTF", 9601, "Longitude rotation", paris, ntf);
    chain.bank.AddValue(rotation, 8602, 2.5969213, chain.bank.grad);
    CoordOp *translation = chain.bank.MakeOperation("NTF to WGS 84", 9603, "Geocentric translations", ntf, wgs84);
    for (auto [code, value] : {std::pair{8605, -168.0}, {8606, -60.0}, {8607, 320.0}})
        chain.bank.AddValue(translation, code, value, chain.bank.metre);
    CoordOp *op = chain.Concatenated(paris, wgs84, {rotation, translation});

    std::string error;
    Ptr forward = Create(op, false, error, "");
    Ptr reverse = Create(op, true, error, "");
    ASSERT_TRUE(forward && reverse) << error;
    Point p{DMS(48, 50), 0.0, 100.0, 0.0, 0.0, 0.0};
    ASSERT_TRUE(Apply(*forward, p));
    EXPECT_GT(std::fabs(p.lon - 2.5969213 * Pi / 200.0), 1.0 * ArcSec); // translated, not only rotated
    ASSERT_TRUE(Apply(*reverse, p));
    EXPECT_NEAR(DMS(48, 50), p.lat, 1e-9);
    EXPECT_NEAR(0.0, p.lon, 1e-9);
    EXPECT_NEAR(100.0, p.h, 1e-3);
}

TEST(ConcatenatedTransformation, AStepThatCannotBeCreatedNamesItsNumberAndText)
{
    Chain chain;
    CoordOp *unsupported = chain.bank.MakeOperation("B to C", 9604, "Molodensky", chain.B, chain.C);
    CoordOp *op = chain.Concatenated(chain.A, chain.C, {chain.Offsets(chain.A, chain.B, 1, 1), unsupported});
    std::string error;
    EXPECT_FALSE(Create(op, false, error, ""));
    EXPECT_EQ("Unable to create step 2 for concatenated operation Chain\n\nMolodensky\n\n"
              "Method not supported - contact ZELQ",
              error);
}

// An edited database can make a chain name itself as a step, directly or through another chain:
// building it must end with an error, not recurse until the stack runs out.
TEST(ConcatenatedTransformation, AChainThatContainsItselfIsRefused)
{
    Chain chain;
    CoordOp *offsets = chain.Offsets(chain.A, chain.B, 1, 1);
    CoordOp *self = chain.Concatenated(chain.A, chain.B, {});
    self->steps = {offsets, self};
    std::string error;
    EXPECT_FALSE(Create(self, false, error, ""));
    EXPECT_EQ("Unable to create step 2 for concatenated operation Chain\n\nChain\n\n"
              "Concatenated operation contains itself as a step",
              error);

    CoordOp *outer = chain.Concatenated(chain.A, chain.C, {});
    outer->name = "Outer";
    CoordOp *inner = chain.Concatenated(chain.A, chain.C, {outer});
    inner->name = "Inner";
    outer->steps = {inner};
    error.clear();
    EXPECT_FALSE(Create(outer, true, error, ""));
    EXPECT_EQ("Unable to create step 1 for concatenated operation Outer\n\n"
              "Unable to create step 1 for concatenated operation Inner\n\nOuter\n\n"
              "Concatenated operation contains itself as a step",
              error);

    // The same chain may still appear twice side by side (there and back): only nesting inside
    // itself is refused.
    CoordOp *leg = chain.Concatenated(chain.A, chain.B, {offsets});
    CoordOp *twice = chain.Concatenated(chain.A, chain.A, {leg, leg});
    error.clear();
    EXPECT_TRUE(Create(twice, false, error, "")) << error;
}

// A chain is set up only when its steps lead from its source CRS to its target CRS: otherwise
// its result would be coordinates of another CRS, said to be of the target.
TEST(ConcatenatedTransformation, StepsThatDoNotLeadFromSourceToTargetAreRefused)
{
    Chain chain;
    CoordRefSys *D = chain.bank.Geographic("D", chain.bank.grs80);
    // A geocentric CRS on B's datum: EPSG's own chains pass from B into it without a step.
    CoordRefSys *geocentricB = chain.bank.MakeCRS("B geocentric", 2, chain.B->datum);
    CoordOp *ab = chain.Offsets(chain.A, chain.B, 1, 2);
    CoordOp *cb = chain.Offsets(chain.C, chain.B, 3, 4);
    CoordOp *bd = chain.Offsets(chain.B, D, 5, 6);
    CoordOp *geocentricToD = chain.bank.MakeOperation("B geocentric to D", 1031,
                                                      "Geocentric translations", geocentricB, D);
    for (int code : {8605, 8606, 8607})
        chain.bank.AddValue(geocentricToD, code, 1.0, chain.bank.metre);
    // A's position with two heights: A's ellipsoidal one (A 3D) and the gravity-related heights
    // V and W, in the compound CRSs AV and AW.
    CoordRefSys *A3D = chain.bank.MakeCRS("A 3D", crsGeographic3D, chain.A->datum);
    CoordRefSys *V = chain.bank.MakeCRS("V height", crsVertical, chain.bank.MakeDatum("V", nullptr, nullptr, dtVertical));
    CoordRefSys *W = chain.bank.MakeCRS("W height", crsVertical, chain.bank.MakeDatum("W", nullptr, nullptr, dtVertical));
    const auto compound = [&](const std::string &name, CoordRefSys *vertical) {
        CoordRefSys *crs = chain.bank.MakeCRS(name, crsCompound, nullptr);
        crs->horizontalCRS = chain.A;
        crs->horizontalCRSCode = chain.A->code;
        crs->verticalCRS = vertical;
        crs->verticalCRSCode = vertical->code;
        return crs;
    };
    CoordRefSys *AV = compound("A + V", V), *AW = compound("A + W", W);
    CoordOp *geoidV = chain.bank.MakeOperation("A 3D to A + V", 9619, "Geographic2D offsets", A3D, AV);
    CoordOp *fromAW = chain.Offsets(AW, chain.B, 1, 2);
    struct Case {
        const char *what;
        CoordRefSys *from, *to;
        std::vector<CoordOp *> steps;
        std::string error; // empty: set up
    };
    const std::string aToC = "Chain\n\nthe steps do not lead from A (" +
                             std::to_string(chain.A->code) + ") to C (" +
                             std::to_string(chain.C->code) + "): ";
    const auto code = [](const CoordRefSys *crs) { return std::to_string(crs->code); };
    const Case cases[] = {
        {"steps that meet", chain.A, D, {ab, bd}, ""},
        {"a step run against its definition", chain.A, chain.C, {ab, cb}, ""},
        {"a step from another CRS of the datum reached", chain.A, D, {ab, geocentricToD}, ""},
        {"the last step ends elsewhere", chain.A, chain.C, {ab},
         aToC + "the last step, step 1 \"offsets A to B\", ends at B (" + code(chain.B) +
             "), not at the target CRS C (" + code(chain.C) + ")"},
        {"a middle step does not start where the one before ends", chain.A, chain.C, {ab, bd, cb},
         aToC + "step 3 \"offsets C to B\" runs between C (" + code(chain.C) + ") and B (" +
             code(chain.B) + "), neither of which meets D (" + code(D) +
             "), where step 2 \"offsets B to D\" ends"},
        {"the first step does not start at the source", chain.A, chain.C, {bd},
         aToC + "step 1 \"offsets B to D\" runs between B (" + code(chain.B) + ") and D (" +
             code(D) + "), neither of which meets A (" + code(chain.A) +
             "), the source CRS, where the chain starts"},
        {"no steps", chain.A, chain.C, {}, "Chain\n\na concatenated operation needs at least one step"},
        {"an ellipsoidal height taken for another compound CRS's height", AV, AW, {geoidV},
         "Chain\n\nthe steps do not lead from A + V (" + code(AV) + ") to A + W (" + code(AW) +
             "): the last step, step 1 \"A 3D to A + V\", ends at A 3D (" + code(A3D) +
             "), not at the target CRS A + W (" + code(AW) + ")"},
        {"compound CRSs of one position and two heights", AV, chain.B, {fromAW},
         "Chain\n\nthe steps do not lead from A + V (" + code(AV) + ") to B (" + code(chain.B) +
             "): step 1 \"offsets A + W to B\" runs between A + W (" + code(AW) + ") and B (" +
             code(chain.B) + "), neither of which meets A + V (" + code(AV) +
             "), the source CRS, where the chain starts"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CoordOp *op = chain.Concatenated(c.from, c.to, c.steps);
        for (const bool reverse : {false, true}) {
            std::string error;
            Ptr t = Create(op, reverse, error, "");
            EXPECT_EQ(error, c.error);
            EXPECT_EQ(t != nullptr, c.error.empty());
        }
    }
}

// A chain passes between the geographic and the geocentric CRS of a datum without a step (as EPSG's
// own chains do): the step after the change reads the point in its own kind of coordinates. The
// same chain with every step defined between geographic CRSs is the oracle.
TEST(ConcatenatedTransformation, AStepOnTheGeocentricCRSOfTheDatumReachedReadsThePointThere)
{
    Chain chain;
    CoordRefSys *D = chain.bank.Geographic("D", chain.bank.wgs84Ellipsoid);
    CoordRefSys *geocentricB = chain.bank.MakeCRS("B geocentric", 2, chain.B->datum);
    CoordRefSys *geocentricD = chain.bank.MakeCRS("D geocentric", 2, D->datum);
    const auto translations = [&](CoordRefSys *from, CoordRefSys *to) {
        CoordOp *op = chain.bank.MakeOperation(from->name + " to " + to->name, 1031,
                                               "Geocentric translations", from, to);
        for (auto [code, value] : {std::pair{8605, 84.0}, {8606, -107.0}, {8607, -120.0}})
            chain.bank.AddValue(op, code, value, chain.bank.metre);
        return op;
    };
    CoordOp *ab = chain.Offsets(chain.A, chain.B, 10, 20);
    CoordOp *bd = chain.Offsets(chain.B, D, 3, 4); // run from D to B in the last case
    struct Case {
        const char *what;
        CoordOp *op, *oracle;
    };
    const Case cases[] = {
        {"geographic step, then a geocentric one",
         chain.Concatenated(chain.A, D, {ab, translations(geocentricB, geocentricD)}),
         chain.Concatenated(chain.A, D, {ab, translations(chain.B, D)})},
        {"geocentric step, then a geographic one",
         chain.Concatenated(geocentricB, chain.C,
                            {translations(geocentricB, geocentricD), chain.Offsets(D, chain.C, 3, 4)}),
         chain.Concatenated(geocentricB, chain.C,
                            {translations(geocentricB, D), chain.Offsets(D, chain.C, 3, 4)})},
        {"ends on the geocentric CRS of the datum the last step reaches",
         chain.Concatenated(chain.A, geocentricD, {ab, translations(chain.B, D)}),
         chain.Concatenated(chain.A, geocentricD, {ab, translations(chain.B, geocentricD)})},
        {"a reversed geographic step after a geocentric one",
         chain.Concatenated(geocentricB, chain.B, {translations(geocentricB, geocentricD), bd}),
         chain.Concatenated(geocentricB, chain.B, {translations(geocentricB, D), bd})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool reverse : {false, true}) {
            SCOPED_TRACE(reverse ? "reverse" : "forward");
            std::string error;
            Ptr t = Create(c.op, reverse, error, "");
            Ptr oracle = Create(c.oracle, reverse, error, "");
            ASSERT_TRUE(t && oracle) << error;
            // The input in the kind of the CRS the run starts from, and nothing else.
            const bool geocentricIn = t->GetSourceCRS()->IsGeocentric();
            Point p{0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
            const double lat = 48.5 * Deg, lon = 8.25 * Deg, h = 120.0;
            if (geocentricIn)
                ASSERT_TRUE(DatumGeographicToGeocentric(t->GetSourceCRS()->datum, lat, lon, h, &p.X, &p.Y, &p.Z));
            else
                p = Point{lat, lon, h, 0.0, 0.0, 0.0};
            Point expected = p;
            ASSERT_TRUE(Apply(*t, p)) << t->GetErrorText();
            ASSERT_TRUE(Apply(*oracle, expected)) << oracle->GetErrorText();
            if (t->GetTargetCRS()->IsGeocentric()) {
                EXPECT_NEAR(expected.X, p.X, 1e-6);
                EXPECT_NEAR(expected.Y, p.Y, 1e-6);
                EXPECT_NEAR(expected.Z, p.Z, 1e-6);
            } else {
                EXPECT_NEAR(expected.lat, p.lat, 1e-12);
                EXPECT_NEAR(expected.lon, p.lon, 1e-12);
                EXPECT_NEAR(expected.h, p.h, 1e-6);
            }
        }
    }
}

TEST(ConcatenatedTransformation, StopsAtTheFirstStepThatFails)
{
    NadconFolder folder;
    WritePair(folder.grids, "conus", 30.0f, -100.0f, 4.0f, 1.5f, 2.0f);
    Chain chain;
    CoordOp *grid = NadconOperation(chain.bank, "conus.las", "conus.los");
    grid->sourceCRS = chain.A;
    grid->targetCRS = chain.B;
    grid->sourceCRSCode = chain.A->code;
    grid->targetCRSCode = chain.B->code;
    CoordOp *drop = chain.bank.MakeOperation("B to C", 9659, "Geographic3D to 2D conversion", chain.B, chain.C);
    CoordOp *op = chain.Concatenated(chain.A, chain.C, {grid, drop});
    std::string error;
    Ptr t = Create(op, false, error, folder.dir.Path());
    ASSERT_TRUE(t) << error;
    Point inside{31.0 * Deg, -99.0 * Deg, 50.0, 0.0, 0.0, 0.0};
    EXPECT_TRUE(Apply(*t, inside));
    EXPECT_EQ(0.0, inside.h);
    Point outside{10.0 * Deg, -99.0 * Deg, 50.0, 0.0, 0.0, 0.0};
    EXPECT_FALSE(Apply(*t, outside));
    EXPECT_EQ(50.0, outside.h); // the second step did not run
}

TEST(ConcatenatedTransformation, StepsRunAgainstTheirDefinitionWhereTheChainNeedsIt)
{
    // A -> B as stored, then C -> B, which the chain A -> C must run from B to C.
    Chain chain;
    CoordOp *op = chain.Concatenated(chain.A, chain.C, {chain.Offsets(chain.A, chain.B, 10, 20),
                                                        chain.Offsets(chain.C, chain.B, 3, 4)});
    std::string error;
    Ptr forward = Create(op, false, error, "");
    Ptr reverse = Create(op, true, error, "");
    ASSERT_TRUE(forward && reverse) << error;
    Point p{0.5, 0.1, 0.0, 0.0, 0.0, 0.0};
    ASSERT_TRUE(Apply(*forward, p));
    EXPECT_NEAR(0.5 + 7.0 * ArcSec, p.lat, 1e-15);
    EXPECT_NEAR(0.1 + 16.0 * ArcSec, p.lon, 1e-15);
    ASSERT_TRUE(Apply(*reverse, p));
    EXPECT_NEAR(0.5, p.lat, 1e-15);
    EXPECT_NEAR(0.1, p.lon, 1e-15);
}

TEST(ConcatenatedTransformation, TheCoordinateEpochReachesTimeDependentSteps)
{
    Chain chain;
    CoordRefSys *geocentric = chain.bank.MakeCRS("A geocentric", 2, chain.A->datum);
    CoordRefSys *other = chain.bank.MakeCRS("B geocentric", 2, chain.B->datum);
    CoordOp *td = chain.bank.MakeOperation("time-dependent", 1053, "Time-dependent Position Vector tfm (geocentric)", geocentric, other);
    // Only the X translation moves: 1 cm a year.
    const int codes[] = {8605, 8606, 8607, 8608, 8609, 8610, 8611, 1040, 1041, 1042, 1043, 1044, 1045, 1046};
    for (int code : codes) {
        // Each value in a unit of its parameter's kind.
        UOM *unit = code >= 1040 && code <= 1042   ? chain.bank.mmPerYear
                    : code >= 8608 && code <= 8610 ? chain.bank.arcSecond
                    : code == 8611                 ? chain.bank.ppm
                    : code >= 1043 && code <= 1045 ? chain.bank.masPerYear
                    : code == 1046                 ? chain.bank.ppbPerYear
                                                   : chain.bank.metre;
        chain.bank.AddValue(td, code, code == 1040 ? 10.0 : 0.0, unit);
    }
    chain.bank.AddValue(td, 1047, 2000.0, chain.bank.year, false);
    CoordOp *op = chain.Concatenated(geocentric, other, {td});

    std::string error;
    Ptr alone = Create(td, false, error, "");
    Ptr concatenated = Create(op, false, error, "");
    ASSERT_TRUE(alone && concatenated) << error;
    EXPECT_TRUE(alone->UsesCoordinateEpoch());
    EXPECT_TRUE(concatenated->UsesCoordinateEpoch());
    Point a{0.0, 0.0, 0.0, 4000000.0, 0.0, 5000000.0}, b = a;
    // A point without an epoch is refused with the reason, not computed for the year 0.
    for (CoordinateTransformation *t : {alone.get(), concatenated.get()}) {
        Point none = a;
        EXPECT_FALSE(Apply(*t, none));
        EXPECT_EQ(t->GetErrorText(), "the transformation is time-dependent and the point has no coordinate epoch");
        EXPECT_EQ(none.X, a.X);
    }
    alone->SetCoordinateEpoch(2020.0);
    concatenated->SetCoordinateEpoch(2020.0);
    ASSERT_TRUE(Apply(*alone, a));
    ASSERT_TRUE(Apply(*concatenated, b));
    EXPECT_NEAR(4000000.0 + 0.2, a.X, 1e-6); // 20 years after the reference epoch
    EXPECT_EQ(a.X, b.X);
    EXPECT_EQ(a.Y, b.Y);
    EXPECT_EQ(a.Z, b.Z);
}

// A point outside the grid fails with the reason, among points inside that are shifted, and
// leaves nothing behind: the next point is shifted and has no reason, and the object stays usable.
TEST(GridTransformations, APointOutsideTheGridFailsWithItsReasonAndTheNextIsShifted)
{
    TestSupport::TempDir dir;
    fs::create_directories(dir / "NTv2");
    WriteFile(dir / "NTv2" / "small_ntv2.gsb", SmallGsb());
    fs::create_directories(dir / "Nadcon");
    WritePair(dir / "Nadcon", "conus", 40.0f, -2.0f, 4.0f, 1.5f, 2.0f);
    Chain chain;
    CoordOp *ntv2 = NTv2Operation(chain.bank, "small_ntv2.gsb");
    CoordOp *nadcon = NadconOperation(chain.bank, "conus.las", "conus.los");
    // NTv2 then offsets: the chain fails in its first step and reports that step's reason.
    ntv2->sourceCRS = chain.A;
    ntv2->targetCRS = chain.B;
    ntv2->sourceCRSCode = chain.A->code;
    ntv2->targetCRSCode = chain.B->code;
    CoordOp *concatenated = chain.Concatenated(chain.A, chain.C, {ntv2, chain.Offsets(chain.B, chain.C, 1, 1)});
    const std::string ntv2Outside = "outside the extent of grid file small_ntv2.gsb";
    struct Case {
        const char *what;
        CoordOp *op;
        bool reverse;
        std::string reason;
    };
    const Case cases[] = {
        {"NTv2", ntv2, false, ntv2Outside},
        {"NTv2 reversed", ntv2, true, ntv2Outside},
        {"NADCON", nadcon, false, "outside the extent of grid files conus.las and conus.los"},
        {"NADCON reversed", nadcon, true, "outside the extent of grid files conus.las and conus.los"},
        {"concatenated", concatenated, false, ntv2Outside},
        {"concatenated reversed", concatenated, true, ntv2Outside},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        Ptr t = Create(c.op, c.reverse, error, dir.Path());
        ASSERT_TRUE(t) << error;
        // Inside, north of the grids, inside, west of them, inside.
        const std::pair<double, double> places[] = {{41.0, 1.35}, {53.0, 1.0}, {41.5, -1.7}, {42.0, -3.7}, {43.0, 1.9}};
        const bool inside[] = {true, false, true, false, true};
        for (std::size_t i = 0; i < std::size(places); ++i) {
            SCOPED_TRACE(i);
            Point p{places[i].first * Deg, places[i].second * Deg, 0.0, 0.0, 0.0, 0.0};
            const Point before = p;
            EXPECT_EQ(inside[i], Apply(*t, p));
            EXPECT_EQ(inside[i] ? "" : c.reason, t->GetErrorText());
            EXPECT_FALSE(t->HasError());
            if (inside[i]) {
                EXPECT_GT(std::fabs(p.lat - before.lat), 0.5 * ArcSec);
            } else {
                EXPECT_EQ(before.lat, p.lat);
                EXPECT_EQ(before.lon, p.lon);
            }
        }
    }
}

// A grid whose eastern edge is 180 degrees (as New Zealand's), 40..36 S and 176 E..180, shifting
// every point by 2" north and 0.07" west: a place gives the same answer however its longitude is
// written (-179.94 is served in the margin as 180.06 is), and the answer lies within -180..180,
// forwards and in reverse (the reverse of 180 lies 0.07" east of it, in the margin: -179.99998).
TEST(NTv2Transformation, AGridWhoseEdgeIs180ServesAPlaceHoweverItsLongitudeIsWritten)
{
    constexpr double northShift = 2.0, westShift = 0.07, interval = 0.1; // seconds, seconds, degrees
    TestSupport::TempDir dir;
    fs::create_directories(dir / "NTv2");
    WriteFile(dir / "NTv2" / "edge180.gsb",
              NTv2TestFiles::GsbBytes({NTv2TestFiles::Grid("EDGE", "NONE", -40, -36, 176, 180, interval,
                                                           static_cast<float>(northShift),
                                                           static_cast<float>(westShift))}));
    Bank bank;
    CoordOp *op = NTv2Operation(bank, "edge180.gsb");
    const double d = westShift / 3600.0, dLat = northShift / 3600.0; // degrees
    // The margin fades the shift linearly to 0 one interval beyond the edge.
    const auto fade = [&](double beyond) { return 1.0 - beyond / interval; };
    const double x = d / (1.0 + d / interval); // the reverse of 180: 180 + x, forwards 180
    struct Row {
        const char *what;
        bool reverse;
        double lat;
        std::vector<double> writings; // one place
        double wantLat, wantLon;
    };
    const Row rows[] = {
        {"inside", false, -38.0, {179.95, -180.05, 539.95}, -38.0 + dLat, 179.95 - d},
        {"on the edge", false, -38.0, {180.0, -180.0}, -38.0 + dLat, 180.0 - d},
        {"in the margin", false, -38.0, {180.06, -179.94, -539.94}, -38.0 + dLat * fade(0.06),
         -179.94 - d * fade(0.06)},
        {"reverse on the edge", true, -38.0 + dLat * fade(x), {180.0, -180.0}, -38.0, -180.0 + x},
        {"reverse inside", true, -38.0 + dLat, {179.95 - d, -180.05 - d}, -38.0, 179.95},
    };
    for (const Row &row : rows) {
        std::string error;
        Ptr t = Create(op, row.reverse, error, dir.Path());
        ASSERT_TRUE(t) << error;
        for (const double lon : row.writings) {
            SCOPED_TRACE(testing::Message() << row.what << " at " << lon);
            Point p{row.lat * Deg, lon * Deg, 0.0, 0.0, 0.0, 0.0};
            ASSERT_TRUE(Apply(*t, p)) << t->GetErrorText();
            EXPECT_NEAR(p.lat / Deg, row.wantLat, 1e-10);
            EXPECT_NEAR(p.lon / Deg, row.wantLon, 1e-10);
            EXPECT_LE(std::fabs(p.lon), Pi);
        }
    }
    // Beyond the margin on either side of 180 is outside the grid, however written.
    std::string error;
    Ptr t = Create(op, false, error, dir.Path());
    ASSERT_TRUE(t) << error;
    for (const double lon : {-179.85, 180.15, 175.85}) {
        Point p{-38.0 * Deg, lon * Deg, 0.0, 0.0, 0.0, 0.0};
        EXPECT_FALSE(Apply(*t, p)) << lon;
        EXPECT_EQ(t->GetErrorText(), "outside the extent of grid file edge180.gsb");
    }
}

// NADCON grids count longitudes from Greenwich: from a CRS on the Ferro meridian to one on the
// Paris meridian the point is looked up at its Greenwich longitude and given back from Paris,
// forwards and in reverse; a CRS without a prime meridian it can use is refused at set-up.
TEST(NadconTransformation, ReadsTheGridAtGreenwichLongitudesFromAndToOtherMeridians)
{
    NadconFolder folder;
    WritePair(folder.grids, "conus", 30.0f, -100.0f, 4.0f, 1.5f, 2.0f);
    Bank bank;
    PrimeMeridian *ferro = bank.MakePrimeMeridian(8909, "Ferro", -(17.0 + 40.0 / 60.0), bank.degree);
    CoordOp *op = NadconOperation(bank, "conus.las", "conus.los");
    op->sourceCRS = bank.Geographic("NAD27 (Ferro)", bank.grs80, ferro);
    op->targetCRS = bank.Geographic("NAD83 (Paris)", bank.grs80, bank.paris);
    const double ferroDeg = -(17.0 + 40.0 / 60.0), parisDeg = 2.5969213 * 0.9;
    std::string error;
    Ptr forward = Create(op, false, error, folder.dir.Path());
    Ptr reverse = Create(op, true, error, folder.dir.Path());
    ASSERT_TRUE(forward && reverse) << error;
    Point p{31.3 * Deg, (-98.7 - ferroDeg) * Deg, 0.0, 0.0, 0.0, 0.0};
    ASSERT_TRUE(Apply(*forward, p)) << forward->GetErrorText();
    EXPECT_NEAR(p.lat / Deg, 31.3 + 1.5 / 3600, 1e-10);
    EXPECT_NEAR(p.lon / Deg, -98.7 - 2.0 / 3600 - parisDeg, 1e-10);
    ASSERT_TRUE(Apply(*reverse, p)) << reverse->GetErrorText();
    EXPECT_NEAR(p.lat / Deg, 31.3, 1e-10);
    EXPECT_NEAR(p.lon / Deg, -98.7 - ferroDeg, 1e-10);

    op->targetCRS->datum->primeMeridian->uom = nullptr;
    EXPECT_FALSE(Create(op, false, error, folder.dir.Path()));
    EXPECT_EQ(error, "NAD27 to NAD83 (1): Output datum NAD83 (Paris) has no prime meridian with a unit");
}

// An area whose nodes run past 180 degrees (Alaska's from -194 to -128) serves a place east of
// 180 however its longitude is written, and gives the shifted longitude back within -180..180,
// forwards and in reverse.
TEST(NadconTransformation, AnAreaAcross180DegreesServesAPlaceHoweverItsLongitudeIsWritten)
{
    NadconFolder folder;
    WritePair(folder.grids, "alaska", 50.0f, -186.0f, 8.0f, 1.5f, -36.0f); // 36" east
    Bank bank;
    CoordOp *op = NadconOperation(bank, "alaska.las", "alaska.los");
    std::string error;
    Ptr forward = Create(op, false, error, folder.dir.Path());
    Ptr reverse = Create(op, true, error, folder.dir.Path());
    ASSERT_TRUE(forward && reverse) << error;
    const double east = 36.0 / 3600.0;
    struct Row {
        std::vector<double> writings; // one place
        double wantLon;
    };
    const Row rows[] = {
        {{178.0, -182.0, 538.0}, 178.0 + east},
        {{179.995, -180.005}, -(180.0 - (179.995 + east - 180.0))},
        {{-179.0, 181.0}, -179.0 + east},
    };
    for (const Row &row : rows) {
        for (const double lon : row.writings) {
            SCOPED_TRACE(testing::Message() << "at " << lon);
            Point p{51.0 * Deg, lon * Deg, 0.0, 0.0, 0.0, 0.0};
            ASSERT_TRUE(Apply(*forward, p)) << forward->GetErrorText();
            EXPECT_NEAR(p.lat / Deg, 51.0 + 1.5 / 3600.0, 1e-10);
            EXPECT_NEAR(p.lon / Deg, row.wantLon, 1e-10);
            EXPECT_LE(std::fabs(p.lon), Pi);
            ASSERT_TRUE(Apply(*reverse, p)) << reverse->GetErrorText();
            EXPECT_NEAR(p.lat / Deg, 51.0, 1e-10);
            EXPECT_NEAR(std::remainder(p.lon / Deg - lon, 360.0), 0.0, 1e-10);
            EXPECT_LE(std::fabs(p.lon), Pi);
        }
    }
    Point beyond{51.0 * Deg, 170.0 * Deg, 0.0, 0.0, 0.0, 0.0};
    EXPECT_FALSE(Apply(*forward, beyond));
}
