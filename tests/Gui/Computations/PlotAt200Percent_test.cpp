// The network plot on a screen at 200%: this program runs with QT_SCALE_FACTOR=2, so that every
// logical pixel is two device pixels each way.
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

#include "ComputationsFixture.h"
#include "Gui/Computations/NetworkPlot.h"

using ComputationsTest::Line;
using ComputationsTest::Node;

namespace {

// The device pixels of `image` in the column at logical x, from logical row `top` to `bottom`,
// that are not the background (black).
std::vector<QColor> InkDown(const QImage &image, int x, int top, int bottom)
{
    const qreal ratio = image.devicePixelRatio();
    std::vector<QColor> ink;
    for (int y = static_cast<int>(top * ratio); y < static_cast<int>(bottom * ratio); ++y)
        if (image.pixelColor(static_cast<int>(x * ratio), y) != QColor(Qt::black))
            ink.push_back(image.pixelColor(static_cast<int>(x * ratio), y));
    return ink;
}

} // namespace

// The image has the screen's pixels, and a 1-pixel line of the plot is one row of device pixels
// in the observation colour, not two rows at half strength.
TEST(PlotAt200Percent, LinesAreOneWholeDevicePixelWide)
{
    if (!QCoreApplication::instance())
        qputenv("QT_SCALE_FACTOR", "2");
    GuiTest::EnsureApplication();
    const std::vector<Domain::NetNode> nodes = {Node(1, "A", 0, 0), Node(2, "B", 100, 0),
                                                Node(3, "C", 100, 100), Node(4, "D", 0, 100)};
    const std::vector<Domain::NetObservation> observations = {Line(0, 1), Line(1, 2), Line(2, 3), Line(3, 0)};
    Gui::TNetworkPlot plot(nullptr);
    plot.resize(600, 500);
    plot.PlotNetwork(nodes, observations, nullptr);
    ASSERT_TRUE(GuiTest::WaitFor([&plot] { return plot.isVisible(); }));
    ASSERT_EQ(plot.devicePixelRatioF(), 2.0) << "the program must run at 200% (QT_SCALE_FACTOR=2)";
    plot.PlotNetwork(nodes, observations, nullptr);

    const QImage &image = plot.PlotImage();
    EXPECT_EQ(image.devicePixelRatio(), 2.0);
    EXPECT_EQ(image.size(), plot.Image->size() * 2);
    // The image fills the view without scroll bars, as at 100%.
    EXPECT_TRUE(GuiTest::WaitFor([&plot] {
        return !plot.ImageBase->horizontalScrollBar()->isVisible() &&
               !plot.ImageBase->verticalScrollBar()->isVisible();
    }));
    // Halfway between A and B (the bottom side) and between D and C (the top side).
    const Domain::PlotPositions &at = plot.Positions();
    for (const auto &[from, to] : {std::pair{0, 1}, std::pair{3, 2}}) {
        const int x = (at.column[from] + at.column[to]) / 2;
        const int row = at.row[from];
        const std::vector<QColor> ink = InkDown(image, x, row - 4, row + 5);
        ASSERT_EQ(ink.size(), 1u) << "side " << from << "-" << to;
        EXPECT_EQ(ink[0], QColor(0, 128, 0));
    }
}
