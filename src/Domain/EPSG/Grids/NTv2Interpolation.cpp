// NTv2 interpolation: choosing the sub-grid that serves a point, bilinear interpolation of its
// shifts, and the forward and inverse shift of points.
//
// A sub-grid's rows run northwards from its southern limit and its columns westwards from its
// eastern limit, as the file stores them. A point lies in a grid when it is inside a cell or on
// the grid's northern or western edge or north-western corner (the southern and eastern edges
// belong to the cells inside); around a top-level grid a margin one interval wide is served too,
// the shift fading to zero across it so that the field has no step at the grid's border.
// Limits are compared with a tolerance of about 2^-50 relative, so points computed onto an edge
// do not fall out of it by a rounding error.

#include "Domain/EPSG/Grids/NTv2GridFile.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kNoClass = 6;               // worse than every class
constexpr double kTolerance = 0x1p-50;    // relative tolerance of limit tests and the inverse
constexpr int kMaxInverseIterations = 50; // corrections of the inverse shift

bool Near(double a, double b)
{
    return a == b || std::fabs(a - b) <= ((std::fabs(a) + std::fabs(b)) / 2 + 1) * kTolerance;
}
bool LessEq(double a, double b)
{
    return a < b || Near(a, b);
}
bool Less(double a, double b)
{
    return a < b && !Near(a, b);
}

// The class of a point with respect to one grid (0 when outside; the margin only when asked).
int ClassOf(const NTv2SubGrid &g, double lon, double lat, bool withMargin)
{
    const bool latInside = LessEq(g.latMin, lat) && Less(lat, g.latMax);
    const bool lonInside = Less(g.lonMin, lon) && LessEq(lon, g.lonMax);
    const bool onNorth = Near(lat, g.latMax);
    const bool onWest = Near(lon, g.lonMin);
    if (latInside && lonInside)
        return NTV2_CLASS_INSIDE;
    if (onNorth && lonInside)
        return NTV2_CLASS_NORTH;
    if (onWest && latInside)
        return NTV2_CLASS_WEST;
    if (onWest && onNorth)
        return NTV2_CLASS_NORTHWEST;
    if (withMargin && g.lonMin - g.lonInc < lon && lon < g.lonMax + g.lonInc &&
        g.latMin - g.latInc < lat && lat < g.latMax + g.latInc)
        return NTV2_CLASS_MARGIN;
    return NTV2_CLASS_NONE;
}

// Node value in file units; component 0 = longitude shift (positive west), 1 = latitude shift.
inline double Node(const NTv2GridFile *h, const NTv2SubGrid *g, int row, int column, int component)
{
    if (!g->shifts.empty())
        return g->shifts[2 * (static_cast<std::size_t>(row) * g->columns + column) + component];
    return NTv2ReadNode(h, g, row, column, component);
}

} // namespace

const NTv2SubGrid *NTv2FindSubGrid(const NTv2GridFile *handle, double longitude, double latitude,
                                   int *pointClass)
{
    int dummy = 0;
    int &cls = pointClass ? *pointClass : dummy;
    cls = NTV2_CLASS_NONE;
    // A point that is not finite lies in no grid: its distance from every limit is infinite,
    // and a relative test on it (inf <= inf) would call it near every edge.
    if (!handle || !std::isfinite(longitude) || !std::isfinite(latitude))
        return nullptr;

    // Top-level pass: a grid holding the point inside a cell wins at once; otherwise the best
    // edge class, the earlier grid keeping its place; a margin only when nothing else holds it.
    const NTv2SubGrid *taken = nullptr;
    int best = kNoClass;
    for (const NTv2SubGrid *g = handle->firstTopLevel; g; g = g->nextSibling) {
        const int c = ClassOf(*g, longitude, latitude, true);
        if (c == NTV2_CLASS_INSIDE) {
            taken = g;
            best = c;
            break;
        }
        if (c >= NTV2_CLASS_NORTH && c <= NTV2_CLASS_NORTHWEST && c < best) {
            taken = g;
            best = c;
        } else if (c == NTV2_CLASS_MARGIN && !taken) {
            taken = g;
            best = c;
        }
    }
    if (!taken)
        return nullptr;
    if (!taken->firstChild || best == NTV2_CLASS_MARGIN) {
        cls = best;
        return taken;
    }

    // Descent into the denser grids. Among children holding the point on an edge, the later one
    // of an equal or better class wins; a child holding it inside a cell wins at once.
    int secondBest = kNoClass;
    const NTv2SubGrid *current = taken;
    for (;;) {
        const NTv2SubGrid *child = nullptr;
        int childClass = NTV2_CLASS_NONE;
        for (const NTv2SubGrid *g = current->firstChild; g; g = g->nextSibling) {
            const int c = ClassOf(*g, longitude, latitude, false);
            if (c == NTV2_CLASS_INSIDE) {
                child = g;
                childClass = c;
                break;
            }
            if (c >= NTV2_CLASS_NORTH && c <= NTV2_CLASS_NORTHWEST && c <= secondBest) {
                secondBest = c;
                child = g;
                childClass = c;
            }
        }
        if (!child)
            break;
        taken = child;
        best = childClass;
        if (!child->firstChild)
            break;
        current = child;
    }
    cls = best;
    return taken;
}

void NTv2ShiftAt(const NTv2GridFile *handle, const NTv2SubGrid *grid, double longitude,
                 double latitude, int pointClass, double *lonShift, double *latShift)
{
    double outLon = 0, outLat = 0;
    if (handle && grid && pointClass >= NTV2_CLASS_INSIDE && pointClass <= NTV2_CLASS_MARGIN) {
        const double x = (grid->lonMax - longitude) / grid->lonInc;
        const double y = (latitude - grid->latMin) / grid->latInc;
        // Cell indices must be numbers an int holds (a point the sub-grid search placed in or
        // beside this grid always gives such).
        if (!(std::fabs(x) < 1e9 && std::fabs(y) < 1e9)) {
            if (lonShift)
                *lonShift = 0.0;
            if (latShift)
                *latShift = 0.0;
            return;
        }
        int c = static_cast<int>(x);
        int r = static_cast<int>(y);
        if (pointClass == NTV2_CLASS_MARGIN) {
            if (x < 0)
                c = -1;
            if (y < 0)
                r = -1;
        }
        const double fx = x - c;
        const double fy = y - r;
        const int lastCol = grid->columns - 1;
        const int lastRow = grid->rows - 1;

        int colFlag = 0, rowFlag = 0;
        if (pointClass == NTV2_CLASS_MARGIN) {
            colFlag = c < 0 ? +1 : (c > lastCol - 1 ? -1 : 0);
            rowFlag = r < 0 ? -1 : (r > lastRow - 1 ? +1 : 0);
        }
        // Rows and columns of the cell. On the northern edge the top row, on the western edge
        // the last column, whichever side of the node a rounding error put the quotient.
        if (pointClass == NTV2_CLASS_NORTH || pointClass == NTV2_CLASS_NORTHWEST)
            r = lastRow;
        else
            r = std::clamp(r, 0, lastRow - 1);
        if (pointClass == NTV2_CLASS_WEST || pointClass == NTV2_CLASS_NORTHWEST)
            c = lastCol;
        else
            c = std::clamp(c, 0, lastCol - 1);

        double result[2];
        for (int comp = 0; comp < 2; ++comp) {
            double se = Node(handle, grid, r, c, comp), sw, ne, nw;
            switch (pointClass) {
            case NTV2_CLASS_NORTH:
                sw = Node(handle, grid, r, c + 1, comp);
                ne = se;
                nw = sw;
                break;
            case NTV2_CLASS_WEST:
                ne = Node(handle, grid, r + 1, c, comp);
                sw = se;
                nw = ne;
                break;
            case NTV2_CLASS_NORTHWEST:
                sw = ne = nw = se;
                break;
            default:
                sw = Node(handle, grid, r, c + 1, comp);
                ne = Node(handle, grid, r + 1, c, comp);
                nw = Node(handle, grid, r + 1, c + 1, comp);
                break;
            }
            // In the margin the edge nodes fade to zero one interval outside the grid.
            if (colFlag == -1) {
                se = sw;
                ne = nw;
                sw = nw = 0;
            } else if (colFlag == +1) {
                sw = se;
                nw = ne;
                se = ne = 0;
            }
            if (rowFlag == -1) {
                ne = se;
                nw = sw;
                se = sw = 0;
            } else if (rowFlag == +1) {
                se = ne;
                sw = nw;
                ne = nw = 0;
            }
            const double v = se + (sw - se) * fx + (ne - se) * fy + (nw - sw - ne + se) * fx * fy;
            result[comp] = v * handle->toSeconds / 3600.0;
        }
        outLon = -result[0]; // the file counts longitude shifts positive west
        outLat = result[1];
    }
    if (lonShift)
        *lonShift = outLon;
    if (latShift)
        *latShift = outLat;
}

namespace {

// The shift at one point (seconds, longitude positive east); false outside every sub-grid.
inline bool ShiftAtPoint(const NTv2GridFile *handle, double lon, double lat, double &dLon, double &dLat)
{
    int cls = 0;
    const NTv2SubGrid *g = NTv2FindSubGrid(handle, lon, lat, &cls);
    if (!g)
        return false;
    NTv2ShiftAt(handle, g, lon, lat, cls, &dLon, &dLat);
    return true;
}

} // namespace

namespace {

// Runs `shiftOne` (longitude, latitude in degrees, by reference; true when it shifted the point)
// on every point scaled to degrees, writes the shifted points back in the caller's unit and
// counts them. A scale not above 0 is taken as 1; points not shifted are left as they were.
template <class ShiftOne>
int ShiftEach(const NTv2GridFile *handle, double scale, int count, NTv2Point *points,
              ShiftOne shiftOne)
{
    if (!handle || !points || count < 1)
        return 0;
    if (!(scale > 0))
        scale = 1;
    int shifted = 0;
    for (int i = 0; i < count; ++i) {
        double lon = points[i].longitude * scale;
        double lat = points[i].latitude * scale;
        if (!shiftOne(lon, lat))
            continue;
        points[i].longitude = lon / scale;
        points[i].latitude = lat / scale;
        ++shifted;
    }
    return shifted;
}

} // namespace

int NTv2ForwardShift(const NTv2GridFile *handle, double scale, int count, NTv2Point *points)
{
    return ShiftEach(handle, scale, count, points, [handle](double &lon, double &lat) {
        double dLon = 0, dLat = 0;
        if (!ShiftAtPoint(handle, lon, lat, dLon, dLat))
            return false;
        lon += dLon;
        lat += dLat;
        return true;
    });
}

int NTv2InverseShift(const NTv2GridFile *handle, double scale, int count, NTv2Point *points)
{
    return ShiftEach(handle, scale, count, points, [handle](double &lon, double &lat) {
        // Fixed-point iteration: find the point whose forward shift lands on the target. The
        // shift changes slowly across a grid, so each correction by the residual gains several
        // digits.
        const double lon0 = lon, lat0 = lat;
        double lonE = lon0, latE = lat0;
        for (int it = 0; it < kMaxInverseIterations; ++it) {
            double dLon = 0, dLat = 0;
            if (!ShiftAtPoint(handle, lonE, latE, dLon, dLat))
                break;
            const double fLon = lonE + dLon;
            const double fLat = latE + dLat;
            const double dx = fLon - lon0;
            const double dy = fLat - lat0;
            if (!std::isfinite(dx) || !std::isfinite(dy))
                break;
            // Converged when the forward shift of the estimate meets the target within the
            // limit tolerance (2^-50 degrees near zero, relative to the magnitude beyond, where
            // one unit in the last place of a longitude is already larger than 2^-50).
            if (Near(fLon, lon0) && Near(fLat, lat0)) {
                lon = lonE;
                lat = latE;
                return true;
            }
            lonE -= dx;
            latE -= dy;
        }
        // A point whose iteration left the grids or did not settle has no inverse here: it is
        // reported as not shifted rather than moved to an unfinished estimate.
        return false;
    });
}

int NTv2Transform(const NTv2GridFile *handle, double scale, int count, NTv2Point *points,
                  int direction)
{
    if (!handle || !points || count < 1)
        return 0;
    return direction != 0 ? NTv2ForwardShift(handle, scale, count, points)
                          : NTv2InverseShift(handle, scale, count, points);
}
