// The arithmetic of the network plot, apart from any drawing surface: the layout of the network
// on a canvas, the transform between network and canvas coordinates, the colour class of an error
// ellipse, the bearing of a mouse drag, and the tick values of the page axes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Domain/Computations/NetworkData.h"

namespace Domain {

// ---- Error ellipse classes --------------------------------------------------------------------

// The colour class of a node's ellipse by its semi-major axis (base unit): 0 below 5, 1 below 10,
// 2 below 20, 3 below 100; -1 (no ellipse drawn) for 100 and above, 0 or less, or NaN.
int EllipseClass(double semiMajor);

// ---- Mouse readouts ---------------------------------------------------------------------------

// The bearing in degrees (0 up to 360, clockwise from up) of a drag of dx, dy network units (dy
// positive upwards): 0 straight up, 90 right, 180 down, 270 left; a drag of no length gives 180.
double DragBearingDegrees(double dx, double dy);

// ---- Layout -----------------------------------------------------------------------------------

struct PlotMargins {
    int left = 20;
    int right = 20;
    int top = 20;
    int bottom = 20;
};

struct PlotWidening {
    bool widened = false;
    double above = 0.0; // distances from the first node's coordinate on that axis
    double below = 0.0;
};

struct PlotLayoutInput {
    int canvas_width = 0;
    int canvas_height = 0;
    int plot_width = 0;
    int plot_height = 0;
    PlotMargins margins;  // before the centring of the plot on the canvas
    PlotWidening x, y;    // Zoom Out X / Zoom Out Y
    bool true_scale = false; // both axes at the smaller scale
};

struct PlotLayout {
    double x_min = 0.0, x_max = 0.0, y_min = 0.0, y_max = 0.0;
    double x_scale = 1.0, y_scale = 1.0; // pixels per unit
    PlotMargins margins;                  // after centring
    int area_width = 0, area_height = 0;
    int canvas_height = 0;

    // Canvas column and row of a network point (north up; halves go up).
    int Column(double x) const;
    int Row(double y) const;
    // The network point under a canvas pixel (the exact inverse, without rounding).
    double XAt(double column) const;
    double YAt(double row) const;
};

// The layout of the points (x[i], y[i]) whose `shown` entry is set (all when `shown` is empty);
// a widened axis spans the first point's coordinate minus `below` to plus `above`; an axis
// narrower than 0.001 is widened by 1 on each side, so nothing is divided by 0.
PlotLayout ComputePlotLayout(const std::vector<double> &x, const std::vector<double> &y,
                             const std::vector<bool> &shown, const PlotLayoutInput &input);

// The widening of Zoom Out X (or Y): a tenth of the current range added, half on each side,
// held as distances from the first point's coordinate `origin`.
PlotWidening WidenAxis(double minimum, double maximum, double origin);

// ---- What is in view and under the mouse ---------------------------------------------------------

// Canvas positions of the nodes in the last drawing, and which take part in the plot.
struct PlotPositions {
    std::vector<int> column;
    std::vector<int> row;
    std::vector<bool> shown;
};

// The positions of every node (shown or not) in a layout.
PlotPositions PositionNodes(const PlotLayout &layout, const std::vector<double> &x,
                            const std::vector<double> &y, const std::vector<bool> &shown);

// Shown nodes in view, and observations (both nodes known) with at least one node in view; a
// position is in view when 0 < column < viewWidth - 15 and 0 < row < viewHeight - 15.
struct PlotCounts {
    int nodes = 0;
    int observations = 0;
};
PlotCounts CountInView(const PlotPositions &positions, const std::vector<NetObservation> &observations,
                       int viewWidth, int viewHeight);

// The shown nodes, in table order, whose column and row both lie within 1 pixel of the mouse.
std::vector<int> NodesUnderMouse(const PlotPositions &positions, int column, int row);
// The hover text of those nodes: "<id> <name>" entries joined by ";  ", a line break after an
// entry once the line is wider than `maxLineWidth` by `textWidth` (a font's measure).
std::string HoverText(const std::vector<NetNode> &nodes, const std::vector<int> &under,
                      const std::function<int(const std::string &)> &textWidth, int maxLineWidth);

// ---- Page geometry ---------------------------------------------------------------------------

struct PageSize {
    int width = 0;
    int height = 0;
};

// The preview page on a screen: 80 % of the screen height, narrower when the page's aspect
// (height / width) would make it wider than 80 % of the screen width, always in that aspect.
PageSize PreviewPageSize(int screenWidth, int screenHeight, double pageAspect);
// The plot on a page of canvasWidth x canvasHeight that keeps the screen plot's aspect
// (height / width); the layout centres it.
PageSize PagePlotSize(int canvasWidth, int canvasHeight, double imageAspect);

// ---- Texts ------------------------------------------------------------------------------------

// The five lines of a node's click hint: "No: <row>", "Name: ", "E: %.3f", "N: %.3f",
// "SMA: %.1f" (just "SMA: " without an ellipse).
std::string NodeHintText(int row, const NetNode &node, const NodeEllipse *ellipse);

// ---- Node labels ------------------------------------------------------------------------------

// A label place relative to a node: the box's left edge at column + dx + kx * width and its top
// at row + dy + ky * height.
struct LabelPosition {
    int dx, dy, kx, ky;
};
// Left-below, right-above, right-below, left-above, each 2 pixels from the node.
inline constexpr LabelPosition DefaultLabelPositions[4] = {
    {-2, 2, -1, 0}, {2, -2, 0, -1}, {2, 2, 0, 0}, {-2, -2, -1, -1}};

// Places labels without overlap on a plot of width x height pixels: each label takes the first
// of the four places whose box covers no pixel taken by an earlier label. A box that would pass
// the plot's right edge is moved in to end at it; one that would pass the left edge is cut there.
class LabelPlacer {
public:
    LabelPlacer(int width, int height);
    // The top-left corner of the label of `textWidth` x `textHeight` at the node (column, row),
    // with its pixels taken; false when all four places are taken (no label).
    bool Place(int column, int row, int textWidth, int textHeight,
               const LabelPosition (&positions)[4], int &left, int &top);

private:
    int m_width;
    int m_height;
    std::vector<unsigned char> m_taken;
};

// ---- Page axes --------------------------------------------------------------------------------

// The tick interval of an axis spanning `range` units over `plotPixels` pixels at
// `pixelsPerInch`: about one tick per inch and at least two; 0.1 when the range is below 1.
double TickInterval(double range, int plotPixels, int pixelsPerInch);

// The tick values of an axis from `minimum` to `maximum`: the whole multiples of `interval` from
// one interval below the minimum up to one above the maximum, each computed as a multiple (no
// sums that drift), whatever the distance of the axis from 0.
std::vector<double> TickValues(double minimum, double maximum, double interval);

// The text of a tick value: one decimal when the interval is at most 1, none otherwise.
std::string TickText(double value, double interval);

} // namespace Domain
