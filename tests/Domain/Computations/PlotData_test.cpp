// The arithmetic of the network plot: ellipse classes, drag bearings, layout and its transform,
// widening, and the page axes' ticks.
#include <cmath>

#include <gtest/gtest.h>

#include "Domain/Computations/PlotData.h"

using namespace Domain;

TEST(PlotData, EllipseClassesBySemiMajorAxis)
{
    const std::pair<double, int> cases[] = {
        {4.99, 0}, {5.0, 1},   {9.99, 1},  {10.0, 2},          {19.99, 2}, {20.0, 3},
        {99.9, 3}, {100.0, -1}, {0.0, -1}, {-1.0, -1}, {std::nan(""), -1}, {0.001, 0},
    };
    for (const auto &[semiMajor, expected] : cases)
        EXPECT_EQ(EllipseClass(semiMajor), expected) << semiMajor;
}

TEST(PlotData, DragBearingsClockwiseFromUp)
{
    struct Case {
        double dx, dy, degrees;
    };
    const Case cases[] = {
        {0, 5, 0}, {5, 0, 90}, {0, -5, 180}, {-5, 0, 270}, {0, 0, 180}, {1, 1, 45}, {-1, 1, 315},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(DragBearingDegrees(c.dx, c.dy), c.degrees, 1e-12) << c.dx << " " << c.dy;
}

TEST(PlotData, LayoutAndTransform)
{
    PlotLayoutInput input;
    input.canvas_width = input.plot_width = 440;
    input.canvas_height = input.plot_height = 240;
    // Nodes on one vertical line: x spans their easting +-1, so they stand mid-width.
    const std::vector<double> x = {500.0, 500.0, 500.0};
    const std::vector<double> y = {0.0, 100.0, 200.0};
    const PlotLayout layout = ComputePlotLayout(x, y, {}, input);
    EXPECT_DOUBLE_EQ(layout.x_min, 499.0);
    EXPECT_DOUBLE_EQ(layout.x_max, 501.0);
    EXPECT_EQ(layout.Column(500.0), 220);
    EXPECT_EQ(layout.Row(0.0), 220);  // bottom margin
    EXPECT_EQ(layout.Row(200.0), 20); // top margin: north is up
    EXPECT_DOUBLE_EQ(layout.XAt(220), 500.0);
    EXPECT_DOUBLE_EQ(layout.YAt(120), 100.0);

    // Hidden nodes do not count; none shown gives -1 to 1 on both axes.
    const PlotLayout none = ComputePlotLayout(x, y, {false, false, false}, input);
    EXPECT_DOUBLE_EQ(none.x_min, -1.0);
    EXPECT_DOUBLE_EQ(none.y_max, 1.0);

    // True scale: twice as wide as high in a square area uses the x scale for both.
    input.canvas_width = input.plot_width = input.canvas_height = input.plot_height = 240;
    input.true_scale = true;
    const PlotLayout wide = ComputePlotLayout({0.0, 200.0}, {0.0, 100.0}, {}, input);
    EXPECT_DOUBLE_EQ(wide.x_scale, 1.0);
    EXPECT_DOUBLE_EQ(wide.y_scale, 1.0);

    // A page: the plot is centred on the canvas.
    input.true_scale = false;
    input.canvas_width = 1000;
    input.canvas_height = 700;
    const PlotLayout page = ComputePlotLayout({0.0, 200.0}, {0.0, 100.0}, {}, input);
    EXPECT_EQ(page.margins.left, 20 + 380);
    EXPECT_EQ(page.margins.bottom, 20 + 230);
}

TEST(PlotData, ZoomOutWidensByATenthAroundTheRange)
{
    PlotLayoutInput input;
    input.canvas_width = input.plot_width = 240;
    input.canvas_height = input.plot_height = 240;
    const std::vector<double> x = {30.0, 10.0, 110.0};
    const std::vector<double> y = {0.0, 50.0, 100.0};
    input.x = WidenAxis(10.0, 110.0, x[0]);
    PlotLayout layout = ComputePlotLayout(x, y, {}, input);
    EXPECT_DOUBLE_EQ(layout.x_min, 5.0);
    EXPECT_DOUBLE_EQ(layout.x_max, 115.0);
    input.x = WidenAxis(layout.x_min, layout.x_max, x[0]);
    layout = ComputePlotLayout(x, y, {}, input);
    EXPECT_DOUBLE_EQ(layout.x_min, -0.5);
    EXPECT_DOUBLE_EQ(layout.x_max, 120.5);
}

TEST(PlotData, TickIntervals)
{
    EXPECT_DOUBLE_EQ(TickInterval(0.5, 600, 96), 0.1);
    EXPECT_DOUBLE_EQ(TickInterval(3000.0, 6 * 96, 96), 500.0); // m = 100, six inches
    EXPECT_DOUBLE_EQ(TickInterval(1000.0, 6 * 96, 96), 100.0);
    EXPECT_DOUBLE_EQ(TickInterval(5.0, 50, 96), 2.5);   // at least two ticks
    EXPECT_DOUBLE_EQ(TickInterval(1.5, 9600, 96), 0.1); // never 0
    EXPECT_EQ(TickText(0.30000000000000004, 0.1), "0.3");
    EXPECT_EQ(TickText(-49920.0, 160.0), "-49920");
}

TEST(PlotData, TicksAreMultiplesFromTheAxisMinimum)
{
    // Far below -100 intervals there used to be no tick at all.
    const std::vector<double> west = TickValues(-50000.0, -49000.0, 160.0);
    ASSERT_FALSE(west.empty());
    EXPECT_DOUBLE_EQ(west.front(), -50080.0); // one interval below the minimum
    EXPECT_DOUBLE_EQ(west.back(), -48960.0);  // one interval above the maximum
    EXPECT_EQ(west.size(), 8u);

    // Far from 0 the values are exact multiples, not sums that drift.
    const std::vector<double> far = TickValues(1000000.0, 1000001.0, 0.1);
    ASSERT_EQ(far.size(), 13u);
    for (std::size_t i = 0; i < far.size(); ++i)
        EXPECT_DOUBLE_EQ(far[i], (9999999.0 + static_cast<double>(i)) * 0.1);

    EXPECT_TRUE(TickValues(0.0, 1.0, 0.0).empty());
    EXPECT_TRUE(TickValues(0.0, 1e300, 1e-300).empty());
}

TEST(PlotData, PageGeometryKeepsTheProportions)
{
    // A landscape page on a 1920 x 1080 screen: as wide as 80 % of the screen allows.
    const PageSize landscape = PreviewPageSize(1920, 1080, 0.5);
    EXPECT_EQ(landscape.width, 1536);
    EXPECT_EQ(landscape.height, 768);
    const PageSize portrait = PreviewPageSize(1920, 1080, 2.0);
    EXPECT_EQ(portrait.height, 864);
    EXPECT_EQ(portrait.width, 432);
    // A screen plot twice as wide as high fills a landscape page of that shape; a square one
    // takes its height and is centred across.
    const PageSize wide = PagePlotSize(1536, 768, 0.5);
    EXPECT_EQ(wide.width, 1536);
    EXPECT_EQ(wide.height, 768);
    const PageSize square = PagePlotSize(1536, 768, 1.0);
    EXPECT_EQ(square.width, 768);
    EXPECT_EQ(square.height, 768);
    EXPECT_EQ(PreviewPageSize(1920, 1080, 0.0).width, 0);
}

TEST(PlotData, NodeHints)
{
    NetNode node;
    node.name = "Stn_2";
    node.easting = 116.30104;
    node.northing = 503.98377;
    NodeEllipse ellipse;
    ellipse.semi_major = 10.3877;
    EXPECT_EQ(NodeHintText(1, node, &ellipse), "No: 1\nName: Stn_2\nE: 116.301\nN: 503.984\nSMA: 10.4");
    EXPECT_EQ(NodeHintText(1, node, nullptr), "No: 1\nName: Stn_2\nE: 116.301\nN: 503.984\nSMA: ");
}

TEST(PlotData, LabelsTakeTheFirstFreePlace)
{
    LabelPlacer placer(100, 100);
    struct Expect {
        int left, top;
    };
    // Four labels at one node go round it: left-below, right-above, right-below, left-above.
    const Expect places[] = {{28, 52}, {52, 38}, {52, 52}, {28, 38}};
    for (const Expect &e : places) {
        int left = -1, top = -1;
        ASSERT_TRUE(placer.Place(50, 50, 20, 10, DefaultLabelPositions, left, top));
        EXPECT_EQ(left, e.left);
        EXPECT_EQ(top, e.top);
    }
    int left = -1, top = -1;
    EXPECT_FALSE(placer.Place(50, 50, 20, 10, DefaultLabelPositions, left, top));
    // At the left edge the box is cut and the text starts at column 0.
    ASSERT_TRUE(placer.Place(1, 80, 20, 10, DefaultLabelPositions, left, top));
    EXPECT_EQ(left, 0);
    EXPECT_EQ(top, 82);
    // At the right edge the text is moved in to end at the last column, and takes those pixels.
    const LabelPosition right[4] = {{2, 2, 0, 0}, {2, 2, 0, 0}, {2, 2, 0, 0}, {2, 2, 0, 0}};
    ASSERT_TRUE(placer.Place(95, 10, 20, 10, right, left, top));
    EXPECT_EQ(left, 80);
    EXPECT_EQ(top, 12);
    EXPECT_FALSE(placer.Place(78, 10, 2, 10, right, left, top)); // its first column is taken
}

TEST(PlotData, CountsInViewAndNodesUnderTheMouse)
{
    PlotLayoutInput input;
    input.canvas_width = input.plot_width = 240;
    input.canvas_height = input.plot_height = 240;
    // Two nodes on one pixel, one far right, one hidden by a zoom.
    const std::vector<double> x = {0.0, 0.0, 100.0, 50.0};
    const std::vector<double> y = {0.0, 0.0, 100.0, 50.0};
    const std::vector<bool> shown = {true, true, true, false};
    const PlotLayout layout = ComputePlotLayout(x, y, shown, input);
    const PlotPositions positions = PositionNodes(layout, x, y, shown);
    EXPECT_EQ(positions.column[2], 220);
    EXPECT_EQ(positions.row[2], 20);

    std::vector<NetObservation> observations(3);
    observations[0].from_index = 0;
    observations[0].to_index = 2;
    observations[1].from_index = 2;
    observations[1].to_index = 2;
    observations[2].from_index = 3;
    observations[2].to_index = -1; // a missing node is never counted
    // A view narrower than the plot: the node at column 220 is out of view (220 >= 230 - 15).
    const PlotCounts counts = CountInView(positions, observations, 230, 240);
    EXPECT_EQ(counts.nodes, 2);
    EXPECT_EQ(counts.observations, 1);

    EXPECT_EQ(NodesUnderMouse(positions, 21, 219), (std::vector<int>{0, 1}));
    EXPECT_TRUE(NodesUnderMouse(positions, 22, 220).empty());
    EXPECT_TRUE(NodesUnderMouse(positions, 120, 120).empty()); // hidden node 3

    std::vector<NetNode> nodes(2);
    nodes[0].id = 17;
    nodes[0].name = "North";
    nodes[1].id = 18;
    nodes[1].name = "South";
    const auto width = [](const std::string &text) { return static_cast<int>(text.size()) * 7; };
    EXPECT_EQ(HoverText(nodes, {0, 1}, width, 1000), "17 North;  18 South");
    EXPECT_EQ(HoverText(nodes, {0, 1}, width, 50), "17 North;  \n18 South");
}
