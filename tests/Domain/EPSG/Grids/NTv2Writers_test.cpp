// NTv2 grid library: cutting grids to an extent, the binary and ASCII writers, the keyword and
// sub-grid checks, the overlap test, the dump and the number format. Real grids (when installed)
// are written out and read back; small grids are written here as ASCII text.

#include "Domain/EPSG/Grids/NTv2GridFile.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Real grids are looked up in this folder only; the tests that need them skip when none of the
// named files is there.
const fs::path kProjData = "/usr/share/proj";

// Deleter for Handle, so every opened grid file goes through NTv2Close when the handle leaves
// scope, including when an ASSERT returns early; unique_ptr does not call it for a null handle.
struct Closer {
    void operator()(NTv2GridFile *h) const { NTv2Close(h); }
};
using Handle = std::unique_ptr<NTv2GridFile, Closer>;

// Opens through NTv2Open with keep, load and the optional extent passed straight on; the code
// NTv2Open stores in err is copied to error when asked for, and err starts at -1 so a caller sees
// -1 if NTv2Open stores none.
Handle Open(const fs::path &path, int keep = 1, int load = 1, const double *extent = nullptr,
            int *error = nullptr)
{
    int err = -1;
    Handle h(NTv2Open(path.string(), keep, load, extent, &err));
    if (error)
        *error = err;
    return h;
}

// A small grid in seconds: whole-degree limits, node shifts that differ at every node so that a
// misplaced row or column shows.
struct SmallGrid {
    // The name and parent are written as given; the writer pads or trims nothing here.
    std::string name, parent;
    // The one increment in degrees is used for both latitude and longitude.
    double south, north, west, east, inc; // degrees, east positive
};

// The keyword for GS_TYPE and the SYSTEM_F text are parameters so a test can write a misspelled
// keyword or an odd system name; everything else in the overview is fixed, with the ellipsoid axes
// matching the binary test files.
std::string GsaText(const std::vector<SmallGrid> &grids, const std::string &gsTypeKeyword = "GS_TYPE",
                    const std::string &systemF = "FROM")
{
    std::ostringstream s;
    s << "NUM_OREC 11\nNUM_SREC 11\nNUM_FILE " << grids.size() << "\n";
    s << gsTypeKeyword << " SECONDS\nVERSION TEST1.0\nSYSTEM_F " << systemF << "\nSYSTEM_T TO\n";
    s << "MAJOR_F 6378249.2\nMINOR_F 6356515.0\nMAJOR_T 6378137.0\nMINOR_T 6356752.314\n";
    for (const SmallGrid &g : grids) {
        // Node counts come from the limits, rounded so that an increment that does not divide the
        // span exactly still gives a whole count: 46 to 47 at 0.25 gives 4 + 1 = 5 rows.
        const int rows = static_cast<int>(std::lround((g.north - g.south) / g.inc)) + 1;
        const int cols = static_cast<int>(std::lround((g.east - g.west) / g.inc)) + 1;
        s << "SUB_NAME " << g.name << "\nPARENT " << g.parent << "\nCREATED 20260101\n"
          << "UPDATED 20260102\n";
        // Limits go out in seconds with longitudes positive west, so E_LONG is minus the east
        // edge: east 3 and west 2 give E_LONG -10800 and W_LONG -7200; GS_COUNT is rows times
        // columns.
        s << "S_LAT " << g.south * 3600 << "\nN_LAT " << g.north * 3600 << "\nE_LONG "
          << -g.east * 3600 << "\nW_LONG " << -g.west * 3600 << "\nLAT_INC " << g.inc * 3600
          << "\nLONG_INC " << g.inc * 3600 << "\nGS_COUNT " << rows * cols << "\n";
        // Node values follow row and column: latitude shift 1 + 0.25r + 0.03125c, longitude shift
        // -2 + 0.125r - 0.0625c, accuracies 0.01r and 0.02c; row 1, column 2 gives 1.3125, -2.0,
        // 0.01, 0.04, so a swapped row or column changes the numbers.
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                s << 1.0 + r * 0.25 + c * 0.03125 << " " << -2.0 + r * 0.125 - c * 0.0625 << " "
                  << 0.01 * r << " " << 0.02 * c << "\n";
    }
    s << "END\n";
    return s.str();
}

// Binary mode keeps the text byte for byte; the path is returned so the call can be passed
// straight to Open.
fs::path WriteText(const fs::path &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::string ReadText(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Only sub-grids flagged active are returned, in stored order, so a grid a cut has dropped but
// still stored does not count.
std::vector<const NTv2SubGrid *> Active(const NTv2GridFile &h)
{
    std::vector<const NTv2SubGrid *> out;
    for (const NTv2SubGrid &g : h.subGrids)
        if (g.active)
            out.push_back(&g);
    return out;
}

// Stored names are eight characters padded with spaces ("TOP     "), so the name sought is padded
// the same way before comparing; null when no active grid has it.
const NTv2SubGrid *ByName(const NTv2GridFile &h, const std::string &name)
{
    std::string padded = name;
    padded.resize(8, ' ');
    for (const NTv2SubGrid &g : h.subGrids)
        if (g.active && padded == g.name)
            return &g;
    return nullptr;
}

// Same grids with the same nodes (shifts and accuracies exactly) and the same limits.
void ExpectSameGrids(const NTv2GridFile &a, const NTv2GridFile &b, bool accuracies)
{
    // Counts first, so a grid that only b has is not missed by the loop over a.
    ASSERT_EQ(Active(a).size(), Active(b).size());
    for (const NTv2SubGrid *ga : Active(a)) {
        SCOPED_TRACE(ga->name);
        // Matched by name rather than position because the writer may store the grids in another
        // order than the file it read.
        const NTv2SubGrid *gb = ByName(b, ga->name);
        ASSERT_NE(nullptr, gb);
        EXPECT_EQ(std::string(ga->parent), std::string(gb->parent));
        EXPECT_EQ(ga->rows, gb->rows);
        EXPECT_EQ(ga->columns, gb->columns);
        EXPECT_DOUBLE_EQ(ga->latMin, gb->latMin);
        EXPECT_DOUBLE_EQ(ga->lonMax, gb->lonMax);
        EXPECT_DOUBLE_EQ(ga->latInc, gb->latInc);
        EXPECT_DOUBLE_EQ(ga->lonInc, gb->lonInc);
        // Shift vectors compared exactly: any change to a single float fails.
        EXPECT_EQ(ga->shifts, gb->shifts);
        if (accuracies) {
            EXPECT_EQ(ga->accuracies, gb->accuracies);
        }
    }
}

// Shifts of a handle at nodes and between them, over a grid's area.
std::vector<NTv2Point> ShiftSamples(const NTv2GridFile &h, const NTv2SubGrid &g, int direction)
{
    // Sixteen positions across the grid, each giving three points: the position itself, the node
    // near it and a point 0.33 of a cell north and west of that node, 48 points in all.
    std::vector<NTv2Point> points;
    for (double fy : {0.0, 0.37, 0.5, 0.81})
        for (double fx : {0.0, 0.29, 0.5, 0.77}) {
            const double lat = g.latMin + (g.latMax - g.latMin) * fy;
            const double lon = g.lonMin + (g.lonMax - g.lonMin) * fx;
            points.push_back({lon, lat});
            // The node nearest to that point, and a point a third of a cell off it.
            const int r = std::min(g.rows - 2,
                                   static_cast<int>(std::floor((lat - g.latMin) / g.latInc)));
            // Columns are counted from lonMax (the east edge), so the column comes from the
            // distance west of it, clamped like the row.
            const int c = std::min(g.columns - 2,
                                   static_cast<int>(std::floor((g.lonMax - lon) / g.lonInc)));
            points.push_back({g.lonMax - c * g.lonInc, g.latMin + r * g.latInc});
            points.push_back({g.lonMax - (c + 0.33) * g.lonInc, g.latMin + (r + 0.33) * g.latInc});
        }
    // The points are shifted in place; the return value is not looked at, the shifted coordinates
    // are.
    NTv2Transform(&h, 1.0, static_cast<int>(points.size()), points.data(), direction);
    return points;
}

void ExpectSameShifts(const NTv2GridFile &a, const NTv2GridFile &b, const NTv2SubGrid &area)
{
    // Both directions of the transformation, 1 and 0, are sampled, and both handles must agree at
    // every point.
    for (int direction : {1, 0}) {
        const std::vector<NTv2Point> pa = ShiftSamples(a, area, direction);
        const std::vector<NTv2Point> pb = ShiftSamples(b, area, direction);
        for (std::size_t i = 0; i < pa.size(); ++i) {
            EXPECT_NEAR(pa[i].longitude, pb[i].longitude, 1e-12) << i;
            EXPECT_NEAR(pa[i].latitude, pb[i].latitude, 1e-12) << i;
        }
    }
}

// Each of the three grid names is taken only if the file exists, so the list may be empty.
std::vector<fs::path> RealGrids()
{
    std::vector<fs::path> out;
    for (const char *name : {"ntf_r93.gsb", "BETA2007.gsb", "nzgd2kgrid0005.gsb"})
        if (fs::exists(kProjData / name))
            out.push_back(kProjData / name);
    return out;
}

} // namespace

// --- Writers ----------------------------------------------------------------------------------

TEST(NTv2Writers, RealGridsWrittenInEveryFormReadBackTheSame)
{
    const std::vector<fs::path> grids = RealGrids();
    if (grids.empty())
        GTEST_SKIP() << "no NTv2 grids installed under " << kProjData;
    TestSupport::TempDir dir;
    for (const fs::path &source : grids) {
        SCOPED_TRACE(source.string());
        Handle original = Open(source);
        ASSERT_TRUE(original);
        // The handle's swapData is what each written case is measured against: the as-read case
        // must keep it and the opposite case must flip it.
        const bool sourceBig = original->swapData;

        struct Case {
            const char *file;
            // A negative order picks the ASCII writer; the others pass the order to the binary
            // writer.
            int order; // -1: ASCII
            bool bigEndian;
        };
        const Case cases[] = {
            {"as_read.gsb", NTV2_ORDER_AS_READ, sourceBig},
            {"opposite.gsb", NTV2_ORDER_OPPOSITE, !sourceBig},
            {"little.gsb", NTV2_ORDER_LITTLE, false},
            {"text.gsa", -1, false},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.file);
            const fs::path out = dir / c.file;
            const int rc = c.order < 0 ? NTv2WriteAscii(original.get(), out.string())
                                       : NTv2WriteBinary(original.get(), out.string(), c.order);
            ASSERT_EQ(0, rc);
            // The writer's temporary file next to the target must be gone once the write has
            // succeeded.
            EXPECT_FALSE(fs::exists(out.string() + ".tmp~"));
            Handle back = Open(out);
            ASSERT_TRUE(back);
            if (c.order >= 0) {
                EXPECT_EQ(c.bigEndian, back->swapData);
                EXPECT_TRUE(back->pads);
            }
            ExpectSameGrids(*original, *back, true);
            // At 16 bytes a record, byte 48 skips the three count records and 176 ends after eight
            // more: the type, version, the two system names and the four ellipsoid axes.
            EXPECT_EQ(0, std::memcmp(original->overviewHeader.data() + 48,
                                     back->overviewHeader.data() + 48, 176 - 48))
                << "texts and ellipsoid axes";
            for (const NTv2SubGrid *g : Active(*original))
                ExpectSameShifts(*original, *back, *g);
        }
    }
}

// The source lists CHILD before its parent TOP; the binary file must hold TOP, CHILD, OTHER,
// parents before children.
TEST(NTv2Writers, TreeIsWrittenParentsFirstAndNodesReadOnDemandAreWritten)
{
    TestSupport::TempDir dir;
    // The child comes before its parent in this file; the writer puts it after.
    const fs::path src = WriteText(dir / "tree.gsa",
                                   GsaText({{"CHILD", "TOP", 46, 47, 2, 3, 0.25},
                                            {"TOP", "NONE", 45, 49, 1, 5, 1},
                                            {"OTHER", "NONE", 40, 42, -3, -1, 1}}));
    Handle h = Open(src);
    ASSERT_TRUE(h);
    ASSERT_EQ(0, NTv2WriteBinary(h.get(), (dir / "tree.gsb").string(), NTV2_ORDER_LITTLE));
    // Opened with load 0, so writing from this handle has to fetch the nodes from the binary file.
    Handle bin = Open(dir / "tree.gsb", 1, 0); // nodes stay in the file
    ASSERT_TRUE(bin);
    ASSERT_EQ(3u, bin->subGrids.size());
    EXPECT_EQ("TOP     ", std::string(bin->subGrids[0].name));
    EXPECT_EQ("CHILD   ", std::string(bin->subGrids[1].name));
    EXPECT_EQ("OTHER   ", std::string(bin->subGrids[2].name));

    // Written again from the open file, the nodes come from the file itself.
    ASSERT_EQ(0, NTv2WriteAscii(bin.get(), (dir / "again.gsa").string()));
    Handle again = Open(dir / "again.gsa");
    ASSERT_TRUE(again);
    ExpectSameGrids(*h, *again, true);
    const std::string text = ReadText(dir / "again.gsa");
    EXPECT_EQ("END\n", text.substr(text.size() - 4));
    EXPECT_NE(std::string::npos, text.find("NUM_FILE 3\n"));
    // Keywords are padded to eight characters and a space, and the trailing blanks of stored names
    // are dropped: "PARENT" becomes "PARENT   " and "CHILD   " becomes "CHILD".
    EXPECT_NE(std::string::npos, text.find("SUB_NAME CHILD\nPARENT   TOP\n"));
    // 46 degrees is 165600 seconds, written with one decimal.
    EXPECT_NE(std::string::npos, text.find("S_LAT    165600.0\n"));
    // Four right-aligned columns of 16 characters per node.
    EXPECT_NE(std::string::npos,
              text.find("GS_COUNT 25\n             1.0            -2.0             0.0"
                        "             0.0\n"));
}

// Each refusal returns its own code (319 for a handle opened with keep 0, 320 for an ASCII handle
// read without nodes, 321 for a folder that is not there, 318 for an empty path, 3 for no handle),
// and the target keeps its old contents.
TEST(NTv2Writers, RefusesWhatCannotBeWrittenAndLeavesTheTargetAlone)
{
    TestSupport::TempDir dir;
    const fs::path src = WriteText(dir / "g.gsa", GsaText({{"G", "NONE", 45, 46, 1, 2, 0.5}}));
    const fs::path target = WriteText(dir / "target.gsb", "the user's old file");

    Handle notKept = Open(src, 0, 1);
    ASSERT_TRUE(notKept);
    EXPECT_EQ(319, NTv2WriteBinary(notKept.get(), target.string(), NTV2_ORDER_LITTLE));
    EXPECT_EQ(319, NTv2WriteAscii(notKept.get(), target.string()));
    EXPECT_EQ("the user's old file", ReadText(target));

    Handle notLoaded = Open(src, 1, 0); // an ASCII file read without its nodes has none
    ASSERT_TRUE(notLoaded);
    EXPECT_EQ(320, NTv2WriteBinary(notLoaded.get(), target.string(), NTV2_ORDER_LITTLE));
    EXPECT_EQ("the user's old file", ReadText(target));

    Handle h = Open(src);
    ASSERT_TRUE(h);
    EXPECT_EQ(321, NTv2WriteAscii(h.get(), (dir / "no such folder" / "x.gsa").string()));
    EXPECT_EQ(318, NTv2WriteAscii(h.get(), ""));
    EXPECT_EQ(3, NTv2WriteBinary(nullptr, target.string(), NTV2_ORDER_LITTLE));
}

TEST(NTv2Writers, AsciiNumbersUseAPointWhateverTheLocale)
{
    // setlocale returns null when the locale is not installed, so the test runs only where a
    // decimal comma locale exists.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma installed";
    TestSupport::TempDir dir;
    const fs::path src = WriteText(dir / "g.gsa", GsaText({{"G", "NONE", 45, 46, 1, 2, 0.5}}));
    Handle h = Open(src);
    const bool opened = static_cast<bool>(h);
    // Results are only stored while the comma locale is set; the asserts come after the locale is
    // put back to "C", so a failing assert cannot leave the rest of the tests running in it.
    int rc = -1;
    if (h)
        rc = NTv2WriteAscii(h.get(), (dir / "out.gsa").string());
    std::ostringstream dump;
    if (h)
        NTv2Dump(h.get(), dump, 0, true);
    std::setlocale(LC_ALL, "C");
    ASSERT_TRUE(opened);
    ASSERT_EQ(0, rc);
    const std::string text = ReadText(dir / "out.gsa");
    // Keyword padded to eight characters plus a space, and the number written with a point.
    EXPECT_NE(std::string::npos, text.find("MAJOR_F  6378249.2\n"));
    EXPECT_EQ(std::string::npos, text.find(','));
    EXPECT_EQ(std::string::npos, dump.str().find(','));
    Handle back = Open(dir / "out.gsa");
    ASSERT_TRUE(back);
    ExpectSameGrids(*h, *back, true);
}

// --- Cutting to an extent -----------------------------------------------------------------

TEST(NTv2Clip, RealGridKeepsExactlyTheNodesOfTheExtentAndTheirShifts)
{
    const fs::path path = kProjData / "ntf_r93.gsb";
    if (!fs::exists(path))
        GTEST_SKIP() << "ntf_r93.gsb not installed";
    Handle full = Open(path);
    ASSERT_TRUE(full);
    // The full file's first top-level grid gives the node lines the extents are built on.
    const NTv2SubGrid &f = *full->firstTopLevel;
    // An extent whose edges fall between nodes, and one whose edges lie on nodes.
    const double between[4] = {f.lonMin + 3.4 * f.lonInc, f.latMin + 5.6 * f.latInc,
                               f.lonMin + 17.2 * f.lonInc, f.latMin + 14.5 * f.latInc};
    // Edges on nodes keep those nodes: rows 5 to 14 (10 rows) and nodes 3 to 17 from the west (15
    // columns).
    const double onNodes[4] = {f.lonMin + 3 * f.lonInc, f.latMin + 5 * f.latInc,
                               f.lonMin + 17 * f.lonInc, f.latMin + 14 * f.latInc};
    struct Expect {
        const double *extent;
        int firstRow, rows, firstColumn, columns; // in the full grid; columns from the east
    };
    // Columns are counted from the east, so a node k lines east of lonMin is column columns - 1 -
    // k; the cut's first column is the one at node 17.
    const int c17 = f.columns - 1 - 17, c3 = f.columns - 1 - 3;
    const Expect cases[] = {{between, 6, 9, c17, 14}, {onNodes, 5, 10, c17, c3 - c17 + 1}};
    for (const Expect &e : cases) {
        // The cut must come out the same whether the nodes are loaded at the open (1) or left in
        // the file (0).
        for (int load : {1, 0}) {
            SCOPED_TRACE(testing::Message() << "case " << (&e - cases) << " load " << load);
            Handle cut = Open(path, 1, load, e.extent);
            ASSERT_TRUE(cut);
            ASSERT_EQ(1u, Active(*cut).size());
            const NTv2SubGrid &g = *cut->firstTopLevel;
            EXPECT_EQ(e.rows, g.rows);
            EXPECT_EQ(e.columns, g.columns);
            // The cut grid's count is reset to its new rows times columns.
            EXPECT_EQ(g.rows * g.columns, g.gsCount);
            EXPECT_NEAR(f.latMin + e.firstRow * f.latInc, g.latMin, 1e-12);
            EXPECT_NEAR(f.lonMax - e.firstColumn * f.lonInc, g.lonMax, 1e-12);
            for (int r = 0; r < g.rows; ++r)
                for (int c = 0; c < g.columns; ++c)
                    for (int k : {0, 1})
                        ASSERT_EQ(NTv2ReadNode(full.get(), &f, r + e.firstRow, c + e.firstColumn, k),
                                  NTv2ReadNode(cut.get(), &g, r, c, k))
                            << r << " " << c;
            ExpectSameShifts(*full, *cut, g);
            // Outside the cut area (beyond its margin) nothing is shifted any more.
            NTv2Point outside{g.lonMin - 3 * g.lonInc, g.latMin};
            EXPECT_EQ(0, NTv2Transform(cut.get(), 1.0, 1, &outside, 1));

            // Written out, the cut grid reads back as it is.
            TestSupport::TempDir dir;
            // Written in the byte order it was read in and opened again, the cut must keep its
            // limits and every node.
            ASSERT_EQ(0, NTv2WriteBinary(cut.get(), (dir / "cut.gsb").string(),
                                         NTV2_ORDER_AS_READ));
            Handle back = Open(dir / "cut.gsb");
            ASSERT_TRUE(back);
            EXPECT_EQ(g.gsCount, back->firstTopLevel->gsCount);
            EXPECT_NEAR(g.latMax, back->firstTopLevel->latMax, 1e-12);
            EXPECT_NEAR(g.lonMin, back->firstTopLevel->lonMin, 1e-12);
            const NTv2SubGrid &w = *back->firstTopLevel;
            for (int r = 0; r < g.rows; ++r)
                for (int c = 0; c < g.columns; ++c) {
                    // Two values per node, latitude then longitude, so node n sits at 2n and 2n +
                    // 1 in both the cut and the full grid.
                    const std::size_t node = static_cast<std::size_t>(r * g.columns + c);
                    const std::size_t fullNode =
                        static_cast<std::size_t>((r + e.firstRow) * f.columns + c + e.firstColumn);
                    ASSERT_EQ(f.shifts[2 * fullNode], w.shifts[2 * node]);
                    ASSERT_EQ(f.shifts[2 * fullNode + 1], w.shifts[2 * node + 1]);
                    // Accuracies too, also when they were still in the file.
                    ASSERT_EQ(f.accuracies[2 * fullNode], w.accuracies[2 * node]);
                    ASSERT_EQ(f.accuracies[2 * fullNode + 1], w.accuracies[2 * node + 1]);
                }
        }
    }
}

TEST(NTv2Clip, DropsGridsOutsideTogetherWithTheirChildren)
{
    TestSupport::TempDir dir;
    const fs::path src = WriteText(dir / "t.gsa",
                                   GsaText({{"TOP", "NONE", 45, 49, 1, 5, 1},
                                            {"CHILD", "TOP", 46, 47, 2, 3, 0.25},
                                            {"GRAND", "CHILD", 46, 46.5, 2, 2.5, 0.125},
                                            {"OTHER", "NONE", 40, 42, -3, -1, 1}}));
    Handle ascii = Open(src);
    ASSERT_TRUE(ascii);
    ASSERT_EQ(0, NTv2WriteBinary(ascii.get(), (dir / "t.gsb").string(), NTV2_ORDER_LITTLE));
    const fs::path gsb = dir / "t.gsb";

    // Only the north of TOP: the child, its grandchild and OTHER go.
    const double north[4] = {1, 47.5, 5, 49};
    // Latitudes 47.5 to 49 keep TOP's rows at 48 and 49; CHILD and GRAND lie south of 47.5 and
    // OTHER lies further south and west.
    Handle h = Open(gsb, 1, 1, north);
    ASSERT_TRUE(h);
    ASSERT_EQ(1u, Active(*h).size());
    EXPECT_EQ(1, h->numTopLevel);
    EXPECT_EQ(nullptr, h->firstTopLevel->firstChild);
    EXPECT_EQ(2, h->firstTopLevel->rows); // 48 and 49
    EXPECT_EQ(0, NTv2WriteBinary(h.get(), (dir / "north.gsb").string(), NTV2_ORDER_LITTLE));
    Handle north2 = Open(dir / "north.gsb");
    ASSERT_TRUE(north2);
    // The file written from the cut holds only the one grid it kept.
    EXPECT_EQ(1, north2->numFiles);

    // A child that keeps a single row of nodes has no cell left and goes with its grandchild.
    const double thin[4] = {0, 44, 6, 46.1};
    // From 44 to 46.1 CHILD, which starts at 46, keeps only its row at 46; a grid of one row has
    // no cell, so it is dropped and GRAND with it.
    h = Open(gsb, 1, 1, thin);
    ASSERT_TRUE(h);
    EXPECT_EQ(nullptr, ByName(*h, "CHILD"));
    EXPECT_EQ(nullptr, ByName(*h, "GRAND"));

    // Both top-level grids and the whole tree.
    const double all[4] = {-10, 30, 10, 60};
    h = Open(gsb, 1, 1, all);
    ASSERT_TRUE(h);
    EXPECT_EQ(4u, Active(*h).size());
    // With the whole tree kept, GRAND's parent link still points at CHILD.
    EXPECT_EQ(ByName(*h, "CHILD"), ByName(*h, "GRAND")->parentGrid);

    // Nothing left, or no rectangle at all.
    int err = 0;
    // The first extent covers no grid; the second has west greater than east. Both fail with 313
    // and no handle.
    const double sea[4] = {20, 10, 30, 20};
    const double inverted[4] = {5, 45, 1, 49};
    EXPECT_FALSE(Open(gsb, 1, 1, sea, &err));
    EXPECT_EQ(313, err);
    EXPECT_FALSE(Open(gsb, 1, 1, inverted, &err));
    EXPECT_EQ(313, err);
    // An ASCII file is never cut.
    h = Open(src, 1, 1, sea, &err);
    ASSERT_TRUE(h);
    EXPECT_EQ(4u, Active(*h).size());

    // Cutting after the nodes were loaded keeps the same nodes as cutting at the open.
    Handle late = Open(gsb);
    ASSERT_TRUE(late);
    // 2.2 to 4.6 east keeps TOP's nodes at 3 and 4; 45.5 to 48.9 north keeps 46, 47 and 48.
    const double middle[4] = {2.2, 45.5, 4.6, 48.9};
    ASSERT_EQ(0, NTv2ClipToExtent(late.get(), middle));
    Handle early = Open(gsb, 1, 1, middle);
    ASSERT_TRUE(early);
    ExpectSameGrids(*early, *late, true);
    EXPECT_EQ(2, ByName(*late, "TOP")->columns); // 3 and 4 degrees east
    EXPECT_EQ(3, ByName(*late, "TOP")->rows);    // 46, 47 and 48 degrees north
}

// --- Checks -----------------------------------------------------------------------------------

TEST(NTv2Checks, KeywordCheckReportsAndRepairsAndWritersWriteTheRepair)
{
    TestSupport::TempDir dir;
    // The overview gets a lower-case GS_TYPE keyword and a SYSTEM_F text holding a control byte,
    // two faults for the keyword check.
    const fs::path src = WriteText(dir / "k.gsa",
                                   GsaText({{"G", "NONE", 45, 46, 1, 2, 0.5}}, "gs_type", "FR\x01M"));
    Handle h = Open(src);
    ASSERT_TRUE(h);
    std::ostringstream report;
    // 101 with a line per fault; the check also repairs the record, so a second check returns 0
    // with an empty report.
    EXPECT_EQ(101, NTv2CheckKeywords(h.get(), &report));
    EXPECT_EQ("  overview record: \"gs_type \" should be \"GS_TYPE \"\n"
              "  overview record: \"FR^AM    \" should be \"FR^AM   \"\n",
              report.str());
    std::ostringstream again;
    EXPECT_EQ(0, NTv2CheckKeywords(h.get(), &again));
    EXPECT_EQ("", again.str());

    // A sub-file keyword, reported with its sub-file number; the writers repair quietly.
    std::string text = GsaText({{"G", "NONE", 45, 46, 1, 2, 0.5}, {"H", "NONE", 47, 48, 1, 2, 0.5}});
    // rfind changes the last LONG_INC, the second sub-file's, which the report numbers 1.
    text.replace(text.rfind("LONG_INC"), 8, "LON_INC");
    Handle h2 = Open(WriteText(dir / "k2.gsa", text));
    ASSERT_TRUE(h2);
    std::ostringstream sub;
    EXPECT_EQ(101, NTv2CheckKeywords(h2.get(), &sub));
    EXPECT_EQ("  subfile rec   1: \"LON_INC \" should be \"LONG_INC\"\n", sub.str());

    // A fresh handle from the same text, so the binary writer meets the keyword unrepaired; the
    // file it writes must then check clean.
    Handle h3 = Open(WriteText(dir / "k3.gsa", text));
    ASSERT_EQ(0, NTv2WriteBinary(h3.get(), (dir / "k3.gsb").string(), NTV2_ORDER_LITTLE));
    Handle written = Open(dir / "k3.gsb");
    ASSERT_TRUE(written);
    EXPECT_EQ(0, NTv2CheckKeywords(written.get(), nullptr));

    // A handle opened with keep 0 is refused with 319, as the writers refuse it.
    Handle notKept = Open(src, 0, 1);
    EXPECT_EQ(319, NTv2CheckKeywords(notKept.get(), nullptr));
}

TEST(NTv2Checks, SubGridCheckRefusesChildrenThatDoNotFitTheirParent)
{
    struct Case {
        SmallGrid child;
        int code;
    };
    // Parent: 45..49 N, 1..5 E, 1 degree.
    const Case cases[] = {
        {{"C", "P", 46, 47, 2, 3, 0.25}, 0},
        {{"C", "P", 45, 49, 1, 5, 1}, 0},        // the same lines as the parent
        {{"C", "P", 46, 47, 2, 3.5, 0.5 * 7 / 6}, 205}, // 1 / (7/12) is not whole
        {{"C", "P", 46.5, 47.5, 2, 3, 0.25}, 203},  // south edge between parent rows
        {{"C", "P", 46, 47.5, 2, 3, 0.25}, 204},    // north edge between parent rows
        {{"C", "P", 46, 47, 2.5, 3, 0.25}, 207},    // west edge between parent columns
        {{"C", "P", 46, 47, 2, 3.5, 0.25}, 208},    // east edge between parent columns
        {{"C", "P", 44, 47, 2, 3, 0.25}, 203},      // south of the parent
        {{"C", "P", 46, 47, 2, 3, 2}, 205},         // coarser than the parent
    };
    TestSupport::TempDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        const fs::path src = WriteText(
            dir / "c.gsa", GsaText({{"P", "NONE", 45, 49, 1, 5, 1}, c.child}));
        Handle h = Open(src);
        ASSERT_TRUE(h);
        const NTv2SubGrid *child = ByName(*h, "C");
        ASSERT_NE(nullptr, child);
        std::ostringstream report;
        EXPECT_EQ(c.code, NTv2CheckSubGrid(h.get(), child, &report));
        if (c.code)
            EXPECT_NE(std::string::npos, report.str().find(NTv2ErrorText(c.code, nullptr)))
                << report.str();
        else
            EXPECT_EQ("", report.str());
        // The top-level parent itself always checks clean, whatever child sits under it.
        EXPECT_EQ(0, NTv2CheckSubGrid(h.get(), ByName(*h, "P"), nullptr));
    }
}

TEST(NTv2Checks, GridsOverlap)
{
    // Only limits and increments are set; that is all the overlap test is given.
    auto grid = [](double south, double north, double west, double east) {
        NTv2SubGrid g;
        g.latMin = south;
        g.latMax = north;
        g.lonMin = west;
        g.lonMax = east;
        g.latInc = g.lonInc = 0.5;
        return g;
    };
    const NTv2SubGrid a = grid(45, 49, 1, 5);
    struct Case {
        NTv2SubGrid b;
        bool overlap;
    };
    // Edges that only touch do not count as an overlap; each case is also checked with the grids
    // swapped.
    const Case cases[] = {
        {grid(46, 47, 2, 3), true},   // inside
        {grid(48, 52, 4, 8), true},   // across a corner
        {grid(40, 60, -5, 10), true}, // around it
        {grid(49, 52, 1, 5), false},  // touching the northern edge
        {grid(45, 49, 5, 7), false},  // touching the eastern edge
        {grid(30, 40, 1, 5), false},  // apart
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.overlap, NTv2GridsOverlap(&a, &c.b)) << (&c - cases);
        EXPECT_EQ(c.overlap, NTv2GridsOverlap(&c.b, &a)) << (&c - cases);
    }
    // A missing second grid never overlaps.
    EXPECT_FALSE(NTv2GridsOverlap(&a, nullptr));
}

// --- Dump and numbers -------------------------------------------------------------------------

TEST(NTv2Dump, PrintsHeadersTreeLimitsAndNodes)
{
    TestSupport::TempDir dir;
    const fs::path src = WriteText(dir / "d.gsa", GsaText({{"TOP", "NONE", 45, 49, 1, 5, 1},
                                                           {"CHILD", "TOP", 46, 47, 2, 3, 0.25}}));
    Handle h = Open(src);
    ASSERT_TRUE(h);
    std::ostringstream s;
    // num-recs counts both grids and num-parents only TOP, the one grid without a parent.
    ASSERT_EQ(0, NTv2Dump(h.get(), s, 1, true));
    const std::string out = s.str();
    EXPECT_NE(std::string::npos, out.find("num-recs         2\n"));
    EXPECT_NE(std::string::npos, out.find("num-parents      1\n"));
    EXPECT_NE(std::string::npos, out.find("\"SECONDS \""));
    EXPECT_NE(std::string::npos, out.find("lat-min 46.0"));
    // Row 1, column 2 of the child: 1 + 0.25 + 0.0625, -2 + 0.125 - 0.125, 0.01, 0.04.
    EXPECT_NE(std::string::npos,
              out.find("     1       2      1.31250000     -2.00000000      0.01000000"
                       "      0.04000000\n"));
    // One line per node of the child (5 x 5), after its limits.
    const std::string nodes = out.substr(out.find("  rows 5  columns 5  count 25\n") + 30);
    EXPECT_EQ(25, std::count(nodes.begin(), nodes.end(), '\n'));
    // No handle gives 3, as the writers return for one.
    EXPECT_EQ(3, NTv2Dump(nullptr, s, 0, false));
}

TEST(NTv2FormatNumber, SignificantDigitsAndNotation)
{
    // Whole numbers keep a ".0", the shorter of 15 and 16 significant digits is kept when it reads
    // back the same value, and exponent form is used once fixed would be too long.
    const std::pair<double, const char *> cases[] = {
        {0.0, "0.0"},
        {2.0, "2.0"},
        {1.5, "1.5"},
        {-0.25, "-0.25"},
        {0.1, "0.1"},                   // 16 digits end in "00": 15 hide the binary noise
        {0.1 + 0.2, "0.3"},
        {1.0 / 3.0, "0.3333333333333333"}, // 16 digits
        {-2.0 / 3.0, "-0.6666666666666666"},
        {148500.0, "148500.0"},
        {6378249.2, "6378249.2"},
        {6356752.314, "6356752.314"},
        {0.01f, "0.009999999776482582"}, // a float widened: its own digits
        {99999.99999999999, "100000.0"},    // ends in "99": rounded to 15 digits
        {1e15, "1000000000000000.0"},
        {1e23, "99999999999999990000000.0"}, // 16 significant digits, not the binary value
        {1e30, "1e+30"},                // fixed would exceed 24 characters
        {1e-10, "1e-10"},
        {123456789012.5, "123456789012.5"},
    };
    for (const auto &[value, text] : cases)
        EXPECT_EQ(text, NTv2FormatNumber(value)) << value;
}
