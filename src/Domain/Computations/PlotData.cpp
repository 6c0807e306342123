/*
 * Turns network coordinates into plot geometry without touching any drawing surface.
 * ComputePlotLayout finds the extent of the shown points and applies widening, centring margins
 * and scale. PositionNodes then maps every node through that layout's Column and Row. CountInView,
 * NodesUnderMouse and HoverText work only on those stored pixel positions. A LabelPlacer keeps one
 * grid of taken pixels across its Place calls, so the order of the calls decides which label gets
 * a contested spot.
 */
#include "Domain/Computations/PlotData.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Utils/Mathutils.h"
#include "Utils/SeriesStats.h"
#include "Utils/Stringutils.h"

namespace Domain {

namespace {

// Used by ComputePlotLayout: a narrower axis is widened by 1 on each side, so a single point gives
// a range of 2 rather than a division by 0.
constexpr double MinAxisRange = 0.001;
// No axis gets more ticks than this, whatever its range and interval.
constexpr long long MaxTicks = 10000;

} // namespace

int EllipseClass(double semiMajor)
{
    // The negated test also catches NaN. For example, 7.5 fails this test and the next one and
    // gives class 1.
    if (!(semiMajor > 0.0) || semiMajor >= 100.0)
        return -1;
    if (semiMajor < 5.0)
        return 0;
    if (semiMajor < 10.0)
        return 1;
    if (semiMajor < 20.0)
        return 2;
    return 3;
}

double DragBearingDegrees(double dx, double dy)
{
    // A drag with no sideways part is handled apart: only a positive dy gives 0, so dy of 0 or
    // below gives 180.
    if (dx == 0.0)
        return dy > 0.0 ? 0.0 : 180.0;
    double degrees = ArcTan2(dx, dy) * 180.0 / M_PI;
    // Folds a negative angle into 0 up to 360; -90 becomes 270.
    if (degrees < 0.0)
        degrees += 360.0;
    return degrees;
}

int PlotLayout::Column(double x) const
{
    // Rounds to the nearest pixel. With left margin 20, x_min 100 and x_scale 2, x = 105 gives
    // column 30.
    return static_cast<int>(RoundToDecimals(margins.left + (x - x_min) * x_scale, 0));
}

int PlotLayout::Row(double y) const
{
    // Canvas rows grow downward, so y is measured up from the bottom margin. With canvas_height
    // 400, bottom 20, y_min 0 and y_scale 2, y = 10 gives row 360.
    return static_cast<int>(
        RoundToDecimals(canvas_height - (y - y_min) * y_scale - margins.bottom, 0));
}

double PlotLayout::XAt(double column) const { return (column - margins.left) / x_scale + x_min; }

double PlotLayout::YAt(double row) const
{
    return (canvas_height - margins.bottom - row) / y_scale + y_min;
}

PlotLayout ComputePlotLayout(const std::vector<double> &x, const std::vector<double> &y,
                             const std::vector<bool> &shown, const PlotLayoutInput &input)
{
    PlotLayout layout;
    SeriesStats xs;
    SeriesStats ys;
    // Pairs past the shorter vector are ignored. A non-empty `shown` that is shorter than the data
    // hides the points beyond it.
    for (std::size_t i = 0; i < x.size() && i < y.size(); ++i) {
        if (!shown.empty() && (i >= shown.size() || !shown[i]))
            continue;
        xs.Add(x[i]);
        ys.Add(y[i]);
    }
    layout.x_min = xs.GetMinimum();
    layout.x_max = xs.GetMaximum();
    layout.y_min = ys.GetMinimum();
    layout.y_max = ys.GetMaximum();

    layout.margins = input.margins;
    // The abs keeps the area positive when the margins exceed the plot size.
    layout.area_width = std::abs(input.plot_width - input.margins.left - input.margins.right);
    layout.area_height = std::abs(input.plot_height - input.margins.top - input.margins.bottom);
    // Half the spare canvas goes to each side to centre the plot. A canvas 800 wide with a plot
    // 600 wide adds 100 to both left and right. Integer division drops an odd half pixel.
    const int padX = (input.canvas_width - input.plot_width) / 2;
    const int padY = (input.canvas_height - input.plot_height) / 2;
    layout.margins.left += padX;
    layout.margins.right += padX;
    layout.margins.top += padY;
    layout.margins.bottom += padY;
    layout.canvas_height = input.canvas_height;

    // A widened axis replaces the data extent and is anchored on x[0], whether or not that point
    // is shown.
    if (input.x.widened && !x.empty()) {
        layout.x_max = x[0] + input.x.above;
        layout.x_min = x[0] - input.x.below;
    }
    if (input.y.widened && !y.empty()) {
        layout.y_max = y[0] + input.y.above;
        layout.y_min = y[0] - input.y.below;
    }
    if (layout.x_max - layout.x_min < MinAxisRange) {
        layout.x_max += 1.0;
        layout.x_min -= 1.0;
    }
    if (layout.y_max - layout.y_min < MinAxisRange) {
        layout.y_max += 1.0;
        layout.y_min -= 1.0;
    }
    layout.x_scale = layout.area_width / (layout.x_max - layout.x_min);
    layout.y_scale = layout.area_height / (layout.y_max - layout.y_min);
    // With true scale, a unit spans the same pixels on both axes, so the axis that had the larger
    // scale no longer fills its area.
    if (input.true_scale)
        layout.x_scale = layout.y_scale = std::min(layout.x_scale, layout.y_scale);
    return layout;
}

PlotWidening WidenAxis(double minimum, double maximum, double origin)
{
    // A twentieth of the range goes on each side. With min 0, max 100 and origin 40, e is 5, above
    // is 65 and below is 45, giving an axis of -5 to 105.
    const double e = (maximum - minimum) / 20.0;
    PlotWidening widening;
    widening.widened = true;
    widening.above = maximum - origin + e;
    widening.below = e + origin - minimum;
    return widening;
}

PlotPositions PositionNodes(const PlotLayout &layout, const std::vector<double> &x,
                            const std::vector<double> &y, const std::vector<bool> &shown)
{
    PlotPositions positions;
    const std::size_t count = std::min(x.size(), y.size());
    positions.column.resize(count);
    positions.row.resize(count);
    positions.shown.assign(count, true);
    for (std::size_t i = 0; i < count; ++i) {
        positions.column[i] = layout.Column(x[i]);
        positions.row[i] = layout.Row(y[i]);
        // Nodes past the end of `shown` stay shown.
        if (i < shown.size())
            positions.shown[i] = shown[i];
    }
    return positions;
}

PlotCounts CountInView(const PlotPositions &positions,
                       const std::vector<NetObservation> &observations, int viewWidth,
                       int viewHeight)
{
    const auto count = static_cast<int>(positions.column.size());
    auto inView = [&](int i) {
        const int c = positions.column[static_cast<std::size_t>(i)];
        const int r = positions.row[static_cast<std::size_t>(i)];
        // The strict tests exclude column and row 0, and a 15-pixel band at the right and bottom
        // counts as out of view.
        return c > 0 && c < viewWidth - 15 && r > 0 && r < viewHeight - 15;
    };
    PlotCounts counts;
    for (int i = 0; i < count; ++i) {
        if (positions.shown[static_cast<std::size_t>(i)] && inView(i))
            ++counts.nodes;
    }
    for (const NetObservation &obs : observations) {
        // Observations with an index outside the position table are skipped.
        if (obs.from_index < 0 || obs.to_index < 0 || obs.from_index >= count ||
            obs.to_index >= count)
            continue;
        // Counted once even when both ends are in view. The ends' `shown` flags are not consulted
        // here.
        if (inView(obs.from_index) || inView(obs.to_index))
            ++counts.observations;
    }
    return counts;
}

std::vector<int> NodesUnderMouse(const PlotPositions &positions, int column, int row)
{
    std::vector<int> under;
    for (std::size_t i = 0; i < positions.column.size(); ++i) {
        // A difference below 2 on both axes is a 3 x 3 pixel square around the mouse.
        if (positions.shown[i] && std::abs(positions.column[i] - column) < 2 &&
            std::abs(positions.row[i] - row) < 2)
            under.push_back(static_cast<int>(i));
    }
    return under;
}

std::string HoverText(const std::vector<NetNode> &nodes, const std::vector<int> &under,
                      const std::function<int(const std::string &)> &textWidth, int maxLineWidth)
{
    std::string text;
    std::string line;
    for (std::size_t k = 0; k < under.size(); ++k) {
        // Each entry of `under` must be a valid index into `nodes`.
        const NetNode &node = nodes[static_cast<std::size_t>(under[k])];
        // `line` holds only the current display line, for measuring. The separator is left off at
        // the start of a new line because the break already ended the old one with ";  ".
        const std::string entry =
            (k > 0 && !line.empty() ? ";  " : "") + std::to_string(node.id) + " " + node.name;
        text += entry;
        line += entry;
        // No break follows the last entry, and without a measure there are no breaks at all.
        if (textWidth && textWidth(line) > maxLineWidth && k + 1 < under.size()) {
            text += ";  \n";
            line.clear();
        }
    }
    return text;
}

PageSize PreviewPageSize(int screenWidth, int screenHeight, double pageAspect)
{
    PageSize page;
    if (!(pageAspect > 0.0))
        return page;
    const float p = static_cast<float>(pageAspect);
    // With a 1000 x 800 screen and aspect 1.414: height 640, width min(452.6, 800) truncates to
    // 452, and height is recomputed as 639.
    page.height = static_cast<int>(0.8f * static_cast<float>(screenHeight));
    page.width = static_cast<int>(
        std::min(static_cast<float>(page.height) / p, 0.8f * static_cast<float>(screenWidth)));
    // The height is recomputed from the truncated width so the result keeps the aspect.
    page.height = static_cast<int>(static_cast<float>(page.width) * p);
    return page;
}

PageSize PagePlotSize(int canvasWidth, int canvasHeight, double imageAspect)
{
    PageSize plot;
    if (!(imageAspect > 0.0))
        return plot;
    const float a = static_cast<float>(imageAspect);
    // With a 600 x 400 canvas and aspect 0.75: width 533, height min(399.75, 400) truncates to
    // 399, and width is recomputed as 532.
    plot.width = static_cast<int>(
        std::min(static_cast<float>(canvasHeight) / a, static_cast<float>(canvasWidth)));
    plot.height = static_cast<int>(
        std::min(static_cast<float>(plot.width) * a, static_cast<float>(canvasHeight)));
    plot.width = static_cast<int>(static_cast<float>(plot.height) / a);
    return plot;
}

std::string NodeHintText(int row, const NetNode &node, const NodeEllipse *ellipse)
{
    std::string text = "No: " + std::to_string(row) + "\nName: " + node.name +
                       "\nE: " + FloatToFixedText(node.easting, 3) +
                       "\nN: " + FloatToFixedText(node.northing, 3) + "\nSMA: ";
    if (ellipse != nullptr)
        text += FloatToFixedText(ellipse->semi_major, 1);
    return text;
}

// Negative sizes clamp to 0. The grid holds one zeroed byte per pixel, row after row.
LabelPlacer::LabelPlacer(int width, int height)
    : m_width(std::max(width, 0)), m_height(std::max(height, 0)),
      m_taken(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height), 0)
{
}

bool LabelPlacer::Place(int column, int row, int textWidth, int textHeight,
                        const LabelPosition (&positions)[4], int &left, int &top)
{
    // The positions are tried in order; the first box that covers no taken pixel wins and is
    // marked.
    for (const LabelPosition &p : positions) {
        const int x = column + p.dx + p.kx * textWidth;
        const int y = row + p.dy + p.ky * textHeight;
        // A label that would pass the right edge is moved in to end at it; one that would pass
        // the left edge starts at it, its box cut.
        const int x0 = std::max(std::min(x, m_width - textWidth), 0);
        // When x passes the right edge, the box starts at x0; when x is negative, it keeps x and
        // is cut. With width 100 and a text 30 wide, x = -10 gives columns 0 to 20, and x = 90
        // gives 70 to 100.
        const int x1 = std::min(std::min(x, x0) + textWidth, m_width);
        const int y0 = std::max(y, 0);
        const int y1 = std::min(y + textHeight, m_height);
        bool free = true;
        for (int r = y0; r < y1 && free; ++r) {
            for (int c = x0; c < x1; ++c) {
                if (m_taken[static_cast<std::size_t>(r) * m_width + c]) {
                    free = false;
                    break;
                }
            }
        }
        if (!free)
            continue;
        for (int r = y0; r < y1; ++r) {
            for (int c = x0; c < x1; ++c)
                m_taken[static_cast<std::size_t>(r) * m_width + c] = 1;
        }
        left = x0;
        // Only the left edge is clamped. `top` is the raw y and can lie outside the plot; only the
        // checked and marked rows are clipped.
        top = y;
        return true;
    }
    return false;
}

double TickInterval(double range, int plotPixels, int pixelsPerInch)
{
    if (!(range >= 1.0) || !std::isfinite(range))
        return 0.1;
    // About one tick per inch, never fewer than 2.
    const int n = std::max(2, pixelsPerInch > 0 ? plotPixels / pixelsPerInch : 2);
    // m is one tenth of the range's power of ten. A range of 250 over 600 pixels at 96 per inch
    // gives n 6, m 10, floor(4.16) 4, and so an interval of 40.
    const double m = std::pow(10.0, std::floor(std::log10(range)) - 1.0);
    // At least one unit of m, so the interval is never 0.
    return std::max(1.0, std::floor(range / n / m)) * m;
}

std::vector<double> TickValues(double minimum, double maximum, double interval)
{
    std::vector<double> values;
    if (!(interval > 0.0) || !std::isfinite(minimum) || !std::isfinite(maximum) || maximum < minimum)
        return values;
    // From 12 to 47 at interval 10, first is ceil(0.2) = 1 and last is floor(5.7) = 5, giving
    // ticks 10, 20, 30, 40 and 50.
    const double first = std::ceil(minimum / interval - 1.0);
    const double last = std::floor(maximum / interval + 1.0);
    // The negated test also rejects a NaN span.
    if (!(last - first < MaxTicks))
        return values;
    for (double k = first; k <= last; k += 1.0)
        values.push_back(k * interval);
    return values;
}

std::string TickText(double value, double interval)
{
    // An interval of exactly 1 still gets one decimal.
    return FloatToFixedText(value, interval <= 1.0 ? 1 : 0);
}

} // namespace Domain
