/*
 * Integer scaling with rounding, and the point list of a rotated ellipse outline, both computed
 * without touching any canvas.
 */
#include "Gui/Logic/Drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    const std::int64_t p = std::int64_t(number) * numerator;
    std::int64_t d = denominator;
    std::int64_t q = p / d;
    const std::int64_t r = p % d;
    // Round half away from zero.
    if (2 * std::llabs(r) >= std::llabs(d))
        q += ((p < 0) != (d < 0)) ? -1 : 1;
    return static_cast<int>(q);
}

int ScaleFontSize(int size, int pixelsPerInch) { return MulDiv(size, pixelsPerInch, 96); }

EllipseOutline MakeEllipseOutline(int cx, int cy, float aIn, float bIn, float thetaIn)
{
    EllipseOutline out;
    const double a = aIn;
    const double b = bIn;
    if (a < 0.001)
        return out;
    // Adding a quarter turn makes a theta of 0 put the a axis along y.
    const double phi = double(thetaIn) + M_PI / 2.0;
    const double c = std::cos(phi);
    const double s = std::sin(phi);
    auto at = [&](double x, double y) {
        // Pixel coordinates are truncated toward zero, not rounded.
        return std::pair<int, int>(static_cast<int>(cx + x * c - y * s),
                                   static_cast<int>(cy + x * s + y * c));
    };
    auto half = [&](double x) {
        const double t = 1.0 - x * x / (a * a);
        return b * std::sqrt(t > 0.0 ? t : 0.0);
    };
    // For a = 100 the step is 4 and each half has 51 points. For a = 10 the step would be 0.4, so
    // it becomes 1 and each half has 21 points.
    const double step = std::max(2.0 * a / 50.0, 1.0);

    out.points.push_back(at(-a, 0.0));
    int count = 0;
    // Each x is computed from the count instead of by adding steps, so rounding does not build up
    // over the steps.
    for (double x = -a; x <= a; x = -a + (count + 1) * step, ++count)
        out.points.push_back(at(x, half(x)));
    for (int k = 0; k < count; ++k) {
        const double x = a - k * step;
        out.points.push_back(at(x, -half(x)));
    }
    out.points.push_back(at(-a, 0.0));
    out.pointsPerHalf = count;
    return out;
}
