// The arithmetic of the drawing and scaling utilities, apart from any canvas or screen.
#pragma once

#include <utility>
#include <vector>

// number * numerator / denominator rounded to the nearest integer (halves away from zero), in
// 64-bit arithmetic; -1 when the denominator is 0.
int MulDiv(int number, int numerator, int denominator);

// A font size scaled from 96 pixels per inch to `pixelsPerInch` (11 at 144 gives 17).
int ScaleFontSize(int size, int pixelsPerInch);

// The outline of an ellipse with centre (cx, cy) in integer pixels, semi-axes a and b and
// orientation theta (radians; with 0 the a axis lies along the canvas's y axis), as the points
// a pen visits: the start (-a, 0), the upper half from x = -a to a, the lower half back from a
// to -a, and the start again. The step along x is 2a/50 but at least one pixel, so a large
// ellipse has 51 points per half. Nothing (an empty list) when a is below 0.001.
struct EllipseOutline {
    std::vector<std::pair<int, int>> points;
    int pointsPerHalf = 0;
};
EllipseOutline MakeEllipseOutline(int cx, int cy, float a, float b, float theta);
