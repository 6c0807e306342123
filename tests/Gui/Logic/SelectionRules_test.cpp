/*
 * Tests the selection rules on a reference database that includes world Mercator rows.
 * ChooseTransformation calls its picker only when there is more than one operation, and reports
 * through a flag when it returns an operation stored in the opposite direction. ListColumns and
 * RefilledIndex cover list layout and keeping the selection after a refill. ExtentRectangles maps
 * an extent onto a map of a given pixel size, and ParseCoastlines reads point lines.
 */
#include "Gui/Logic/SelectionRules.h"
#include "Gui/Logic/Coastlines.h"

#include <gtest/gtest.h>

#include "DatabaseFiles.h"
#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Entities/CoordOp.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"

using Domain::EPSG::CoordOp;
using Gui::MapRect;

namespace {
class SelectionRulesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = DatabaseFiles::OpenReference(
            DatabaseFiles::WriteReferenceFile(dir.Path(), DatabaseFiles::WorldMercatorRows()));
    }
    Domain::EPSG::CoordRefSys *CRS(int code) { return db->CoordRefSysDAO->GetByCode(code); }
    TestSupport::TempDir dir;
    std::unique_ptr<Domain::EPSG::EPSG_DB> db;
};
} // namespace

TEST_F(SelectionRulesTest, ChooseTransformationAsksOnlyBetweenSeveral)
{
    std::vector<int> offered;
    int asked = 0;
    // Records how often it was asked and which codes it was offered, then picks the last one.
    auto pickLast = [&](const std::vector<CoordOp *> &ops) -> CoordOp * {
        ++asked;
        offered.clear();
        for (auto *op : ops)
            offered.push_back(op->code);
        return ops.back();
    };
    bool reversed = false;
    CoordOp *op = Gui::ChooseTransformation(db.get(), CRS(4230), CRS(4326), &reversed, pickLast);
    ASSERT_NE(op, nullptr);
    // Both the transformation and the concatenated operation between ED50 and WGS 84 are offered.
    EXPECT_EQ(offered, (std::vector<int>{1133, 8047}));
    EXPECT_EQ(op->code, 8047);
    EXPECT_FALSE(reversed);

    // Stored from OSGB36 to WGS 84: the only one, reversed, without asking.
    asked = 0;
    op = Gui::ChooseTransformation(db.get(), CRS(4326), CRS(4277), &reversed, pickLast);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->code, 1314);
    EXPECT_TRUE(reversed);
    EXPECT_EQ(asked, 0);

    // Cancel, the same CRS twice, a missing CRS, no operation: null.
    reversed = false;
    EXPECT_EQ(Gui::ChooseTransformation(db.get(), CRS(4230), CRS(4326), &reversed,
                                        [](const std::vector<CoordOp *> &) { return nullptr; }),
              nullptr);
    EXPECT_EQ(Gui::ChooseTransformation(db.get(), CRS(4326), CRS(4326), &reversed, pickLast),
              nullptr);
    EXPECT_EQ(Gui::ChooseTransformation(db.get(), nullptr, CRS(4326), &reversed, pickLast),
              nullptr);
    EXPECT_EQ(Gui::ChooseTransformation(db.get(), CRS(4277), CRS(4231), &reversed, pickLast),
              nullptr);
    EXPECT_FALSE(reversed);
}

TEST(ListRules, ColumnWidthsAndRefilledSelection)
{
    using Gui::ListColumns;
    auto widths = [](int layout, int w) {
        std::vector<int> out;
        for (const auto &c : ListColumns(layout, w))
            out.push_back(c.width);
        return out;
    };
    // In every case the widths add up to 20 less than the given width, e.g. 50 + 100 + 730 + 100 =
    // 980 of 1000.
    EXPECT_EQ(widths(0, 400), (std::vector<int>{40, 320, 20}));
    EXPECT_EQ(widths(1, 400), (std::vector<int>{40, 280, 40, 20}));
    EXPECT_EQ(widths(2, 1000), (std::vector<int>{50, 100, 730, 100}));
    EXPECT_EQ(widths(3, 1000), (std::vector<int>{50, 100, 780, 50}));
    EXPECT_EQ(ListColumns(2, 100)[0].kind, Gui::lcStatus);
    EXPECT_EQ(ListColumns(3, 100)[0].kind, Gui::lcRowNumber);

    // A refill keeps the record, wherever it moved, and never picks another one.
    const std::vector<int> before{4230, 4277, 4326};
    const std::vector<int> earlierAdded{4004, 4230, 4277, 4326};
    const std::vector<int> earlierDeleted{4277, 4326};
    const std::vector<int> empty;
    struct Case {
        int oldCode;
        const std::vector<int> &codes;
        int expected;
    } cases[] = {{4277, before, 1},        {4277, earlierAdded, 2}, {4277, earlierDeleted, 0},
                 {4230, earlierDeleted, -1}, {0, before, -1},       {4326, empty, -1}};
    for (const Case &c : cases)
        EXPECT_EQ(Gui::RefilledIndex(c.oldCode, c.codes), c.expected) << c.oldCode;
}

TEST_F(SelectionRulesTest, ExtentRectanglesOnTheWorldMercatorMap)
{
    // 0°E to 6°E, 0°N to 40°N: one rectangle, 2 pixels wider and taller than its corners.
    auto rects = Gui::ExtentRectangles(db.get(), 40, 0, 0, 6, 640, 518);
    ASSERT_EQ(rects.size(), 1u);
    // 6° of longitude are 667,917 m, 10 pixels of 62,500 m; 40°N is 4,838,471 m, 77 pixels.
    EXPECT_EQ(rects[0], (MapRect{320, 259 - 77, 320 + 10 + 2, 259 + 2}));

    // Across the 180th meridian: two rectangles, from the left edge and to the right edge.
    rects = Gui::ExtentRectangles(db.get(), 10, -10, 170, -170, 640, 518);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0].left, 0);
    EXPECT_EQ(rects[1].right, 640);
    // 170° of longitude is about 18,924,000 m, which is 302.8 pixels and is cut down to 302.
    EXPECT_EQ(rects[0].right, 320 - 302);
    EXPECT_EQ(rects[1].left, 320 + 302);

    // North is clamped to 80°.
    EXPECT_EQ(Gui::ExtentRectangles(db.get(), 89, 0, 0, 6, 640, 518)[0].top,
              Gui::ExtentRectangles(db.get(), 80, 0, 0, 6, 640, 518)[0].top);
}

TEST(ExtentMap, NoWorldMercatorNoRectangle)
{
    TestSupport::TempDir dir;
    auto db = DatabaseFiles::OpenReference(DatabaseFiles::WriteReferenceFile(dir.Path()));
    // Without the world Mercator rows there is nothing to project onto, so no rectangle is made.
    EXPECT_TRUE(Gui::ExtentRectangles(db.get(), 40, 0, 0, 6, 640, 518).empty());
}

TEST(Coastlines, ReadsLinesOfCoastAndSkipsWhatIsNotAPoint)
{
    // A blank line ends a line of coast. Skipped text lines, three-number lines and "200 10" do
    // not count as points and do not split a line, so 10 20 and 12 22 form one line; the lone 5 5
    // is dropped.
    const auto lines = Gui::ParseCoastlines("# world\n-92.32  48.24\n-88.13\t48.92\r\n\n"
                                            "10 20\nnot a point\n11 21 5\n200 10\n12 22\n\n\n"
                                            "5 5\n");
    ASSERT_EQ(lines.size(), 2u); // a line of one point is no line
    EXPECT_EQ(lines[0].size(), 2u);
    EXPECT_DOUBLE_EQ(lines[0][1].longitude, -88.13);
    EXPECT_DOUBLE_EQ(lines[0][1].latitude, 48.92);
    ASSERT_EQ(lines[1].size(), 2u);
    EXPECT_DOUBLE_EQ(lines[1][1].longitude, 12);
    // A file that cannot be read gives no lines.
    EXPECT_TRUE(Gui::ReadCoastlines("/nonexistent/world.dat").empty());
}
