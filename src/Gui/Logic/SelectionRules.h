// The rules behind the entity pickers that need no window: the choice of a transformation
// between two CRSs, the column widths of the entity lists, the selection kept when a list is
// refilled, and the rectangle that marks an extent on the World Mercator map.
#pragma once

#include <functional>
#include <vector>

#include <string>

namespace Domain::EPSG {
class CoordOp;
class CoordRefSys;
class EPSG_DB;
class Entity;
} // namespace Domain::EPSG

namespace Gui {

// Lets the user pick one of the operations offered; null for none.
using OperationChooser =
    std::function<Domain::EPSG::CoordOp *(const std::vector<Domain::EPSG::CoordOp *> &)>;

// The operation to apply from the source CRS to the target CRS: null when a CRS is missing, both
// are the same CRS, or no operation (stored either way, reversible when stored backwards) joins
// them; the only one without asking, unless it is deprecated; else the chooser's pick among them
// all, offered with the deprecated ones after the others (each part in code order). A
// deprecated operation is never taken without the chooser. `*reversed` becomes true when the
// result runs from the target to the source; it is never set to false. `*offered`, when given,
// is the number of operations found: a null result with operations offered means the user chose
// none.
Domain::EPSG::CoordOp *ChooseTransformation(Domain::EPSG::EPSG_DB *db,
                                            Domain::EPSG::Entity *sourceCRS,
                                            Domain::EPSG::Entity *targetCRS, bool *reversed,
                                            const OperationChooser &chooser, int *offered = nullptr);

// Why a run between the two CRSs has no transformation: none joins them ("Unable to find
// transformation from A to B"), or the user chose none of the `offered` ones.
std::string NoTransformationText(const Domain::EPSG::CoordRefSys *source,
                                 const Domain::EPSG::CoordRefSys *target, int offered);

// The question asked before a deprecated operation is used: that it is deprecated, and the
// operations the dataset of `db` names in its place, or that it names none.
std::string DeprecatedOperationQuestion(Domain::EPSG::EPSG_DB *db,
                                        const Domain::EPSG::CoordOp &operation);

// Layouts of the entity lists: 0 plain (code, name, deprecated image), 1 CRS (code, name, kind,
// deprecated image), 2 CRS with integrity (status image, code, name, kind), 3 numbered (row
// number, code, name, deprecated image).
enum ListColumnKind { lcStatus, lcRowNumber, lcCode, lcName, lcKind, lcDeprecated };
struct ListColumn {
    ListColumnKind kind;
    int width;
};
// The columns of a layout in order, with their widths in a control `width` pixels wide.
std::vector<ListColumn> ListColumns(int layout, int width);

// The index selected after a list whose selected record had `oldCode` (0 for none) was refilled
// with records of `newCodes`, in list order: the first row of that code; -1 when nothing was
// selected or the record is no longer listed. A refill never moves the choice to another record.
int RefilledIndex(int oldCode, const std::vector<int> &newCodes);

// A rectangle in map pixels (right and bottom exclusive, as a painter takes them).
struct MapRect {
    int left, top, right, bottom;
    bool operator==(const MapRect &) const = default;
};
// The rectangles that mark a box of bounds (degrees) on a World Mercator map of `width` x
// `height` pixels whose width spans 40,000,000 m: one, or two when the box crosses the 180th
// meridian. Empty when the database has no CRS 3395 or its projection cannot be made.
std::vector<MapRect> ExtentRectangles(Domain::EPSG::EPSG_DB *db, double north, double south,
                                      double west, double east, int width, int height);

} // namespace Gui
