#include "Gui/Logic/Drawing.h"

#include <gtest/gtest.h>

namespace {

TEST(EllipseOutline, StepsOnePixelForSmallAndFiftyStepsForLargeEllipses)
{
    struct Case {
        float a;
        int perHalf;
    };
    for (const Case c : {Case{0.0005f, 0}, Case{10.0f, 21}, Case{100.0f, 51}, Case{1000.0f, 51}}) {
        SCOPED_TRACE(c.a);
        const EllipseOutline e = MakeEllipseOutline(0, 0, c.a, c.a / 2, 0.0f);
        EXPECT_EQ(e.pointsPerHalf, c.perHalf);
        EXPECT_EQ(e.points.size(), c.perHalf == 0 ? 0u : size_t(2 * c.perHalf + 2));
    }
}

TEST(EllipseOutline, ClosesOnItsStartAndTurnsTheAAxisOntoTheCanvasY)
{
    // theta 0: the a axis lies along y, so the ends of the a axis are straight above and below.
    const EllipseOutline e = MakeEllipseOutline(200, 300, 100.0f, 40.0f, 0.0f);
    ASSERT_FALSE(e.points.empty());
    EXPECT_EQ(e.points.front(), e.points.back());
    EXPECT_EQ(e.points.front(), (std::pair<int, int>(200, 200)));
    EXPECT_EQ(e.points[1 + 25], (std::pair<int, int>(160, 300))); // x = 0 of the upper half
    EXPECT_EQ(e.points[51], (std::pair<int, int>(200, 400)));     // x = a
    // A quarter turn lays the a axis along the canvas's x axis.
    const EllipseOutline r = MakeEllipseOutline(0, 0, 100.0f, 40.0f, float(3.14159265358979 / 2));
    EXPECT_NEAR(r.points.front().first, 100, 1);
    EXPECT_NEAR(r.points[51].first, -100, 1);
}

TEST(ScaleFontSize, MultipliesThenDividesToTheNearestInteger)
{
    EXPECT_EQ(ScaleFontSize(11, 144), 17);
    EXPECT_EQ(ScaleFontSize(11, 96), 11);
    EXPECT_EQ(ScaleFontSize(9, 120), 11); // 11.25
    EXPECT_EQ(ScaleFontSize(10, 120), 13); // 12.5 rounds up
    EXPECT_EQ(MulDiv(-10, 120, 96), -13);
    EXPECT_EQ(MulDiv(5, 7, 0), -1);
}

} // namespace
