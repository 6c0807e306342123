/*
 * Rules for the selection dialogs that do not depend on the display. They pick a transformation
 * between two CRSs, word the messages for a missing or deprecated operation, lay out the list
 * columns, find where a previous pick lands in a refilled list, and place an area of use on a
 * world map. Database errors are caught here and turned into empty or null results, so callers
 * only check for those.
 */
#include "Gui/Logic/SelectionRules.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "DB/SQLiteException.h"
#include "Domain/EPSG/Database/EPSG_DB.h"
#include "Domain/EPSG/Database/Tables/CoordOp_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/UOM_EPSG_DAO.h"
#include "Domain/EPSG/Entities/CoordOp.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Entities/UOM.h"
#include "Domain/EPSG/Projections/ProjectionFactory.h"
#include "Gui/Logic/ListPicks.h"

using namespace Domain::EPSG;

namespace Gui {

CoordOp *ChooseTransformation(EPSG_DB *db, Entity *sourceCRS, Entity *targetCRS, bool *reversed,
                              const OperationChooser &chooser, int *offered)
{
    // *offered is zeroed first, so every early return reports that nothing was offered.
    if (offered)
        *offered = 0;
    if (!db || !db->CoordOpDAO || !sourceCRS || !targetCRS)
        return nullptr;
    // The same CRS on both sides needs no transformation and gives null.
    if (sourceCRS->GetCode() == targetCRS->GetCode())
        return nullptr;
    std::vector<CoordOp *> operations;
    try {
        db->CoordOpDAO->GetOperationsBetween(sourceCRS->GetCode(), targetCRS->GetCode(),
                                             operations);
    } catch (const DB::SQLiteException &) {
        return nullptr;
    }
    // The operations in use first: a deprecated one is a last resort, never the obvious pick.
    std::stable_partition(operations.begin(), operations.end(),
                          [](const CoordOp *op) { return !op->metadata.deprecated; });
    if (offered)
        *offered = static_cast<int>(operations.size());
    CoordOp *result = nullptr;
    // Only a single operation still in use is taken without asking; a single deprecated one still
    // goes to the chooser.
    if (operations.size() == 1 && !operations.front()->metadata.deprecated)
        result = operations.front();
    else if (!operations.empty() && chooser)
        result = chooser(operations);
    // *reversed is only ever set to true, so the caller must set it to false beforehand. It is set
    // when the chosen operation runs from the target to the source.
    if (result && reversed && result->sourceCRSCode != sourceCRS->GetCode())
        *reversed = true;
    return result;
}

std::string NoTransformationText(const CoordRefSys *source, const CoordRefSys *target, int offered)
{
    const std::string between = (source ? source->GetDisplayText() : std::string()) + " to " +
                                (target ? target->GetDisplayText() : std::string());
    // Zero operations offered means none exist; otherwise they existed and none was picked. For
    // example, 2 gives "(2 were offered)".
    if (offered <= 0)
        return "Unable to find transformation from " + between;
    return "No transformation from " + between + " was chosen (" + std::to_string(offered) +
           (offered == 1 ? " was" : " were") + " offered)";
}

std::string DeprecatedOperationQuestion(EPSG_DB *db, const CoordOp &operation)
{
    std::vector<int> codes;
    bool superseded = false;
    // Codes are loaded only when the database and its operation table exist, so the loop below can
    // use db->CoordOpDAO. A failed query counts as no replacements.
    if (db && db->CoordOpDAO) {
        try {
            codes = db->CoordOpDAO->GetReplacementCodes(operation.GetCode(), &superseded);
        } catch (const DB::SQLiteException &) {
            codes.clear();
        }
    }
    std::string text = operation.GetCodeAndName(" ") + " is deprecated.\n\n";
    if (codes.empty()) {
        text += "The dataset names no operation in its place.";
    } else {
        text += superseded ? "The dataset names as superseding it:" : "The dataset replaces it by:";
        for (const int code : codes) {
            const CoordOp *replacement = nullptr;
            try {
                replacement = db->CoordOpDAO->GetByCode(code);
            } catch (const DB::SQLiteException &) {
                replacement = nullptr;
            }
            // A replacement that cannot be loaded is still listed, by its code alone.
            text += "\n    " + (replacement ? replacement->GetCodeAndName(" ")
                                            : std::to_string(code) + " (not in this database)");
        }
    }
    return text + "\n\nA deprecated operation may give wrong results. Use it all the same?";
}

std::vector<ListColumn> ListColumns(int layout, int width)
{
    const double w = width;
    // Each column gets its share of the width but never less than its least width.
    auto share = [w](double part, int least) {
        return static_cast<int>(std::max(part * w, static_cast<double>(least)));
    };
    std::vector<ListColumn> columns;
    if (layout == 2)
        columns.push_back({lcStatus, share(0.05, 20)});
    if (layout == 3)
        columns.push_back({lcRowNumber, share(0.05, 20)});
    columns.push_back({lcCode, share(0.1, 40)});
    columns.push_back({lcName, 0});
    if (layout == 1 || layout == 2)
        columns.push_back({lcKind, share(0.1, 40)});
    if (layout != 2)
        columns.push_back({lcDeprecated, share(0.05, 20)});
    int others = 0;
    for (const ListColumn &column : columns)
        others += column.kind == lcName ? 0 : column.width;
    // The name column takes what is left. For example, with layout 1 and width 800: code 80, kind
    // 80 and deprecated 40 leave 800 − 20 − 200 = 580.
    for (ListColumn &column : columns)
        if (column.kind == lcName)
            column.width = width - 20 - others;
    return columns;
}

int RefilledIndex(int oldCode, const std::vector<int> &newCodes)
{
    // An old code of 0 stands for no pick and gives -1; otherwise RowOfPick looks up the code
    // among the new codes.
    return oldCode == 0 ? -1 : RowOfPick(newCodes, ListPick<int>{oldCode, 0});
}

std::vector<MapRect> ExtentRectangles(EPSG_DB *db, double north, double south, double west,
                                      double east, int width, int height)
{
    std::vector<MapRect> rects;
    if (!db || !db->CoordRefSysDAO || width <= 0 || height <= 0)
        return rects;
    // Latitudes are kept within ±80 before they are projected.
    north = std::clamp(north, -80.0, 80.0);
    south = std::clamp(south, -80.0, 80.0);
    std::unique_ptr<Projection> projection;
    UOM *degree = nullptr;
    try {
        if (db->UOMDAO)
            degree = db->UOMDAO->GetByCode(9102);
        CoordRefSys *mercator = db->CoordRefSysDAO->GetByCode(3395);
        if (!mercator)
            return rects;
        std::string error;
        projection.reset(CreateProjection(mercator, error));
    } catch (const DB::SQLiteException &) {
        return rects;
    }
    if (!projection)
        return rects;
    // The angle is converted with the unit loaded as degree when there is one, and with π/180 when
    // there is not.
    auto radians = [degree](double value) {
        return degree ? degree->ConvertToBase(value) : value * std::numbers::pi / 180.0;
    };
    double eastingNW = 0, northingNW = 0, eastingSE = 0, northingSE = 0;
    if (!projection->GeographicToGrid(radians(north), radians(west), &eastingNW, &northingNW) ||
        !projection->GeographicToGrid(radians(south), radians(east), &eastingSE, &northingSE))
        return rects;
    // 40,000,000 metres are spread over the width, by integer division: a width of 800 gives
    // 50,000 metres per pixel. A width above 40,000,000 gives 0 and no rectangles.
    const int metresPerPixel = 40000000 / width;
    if (metresPerPixel == 0)
        return rects;
    const int halfWidth = width / 2;
    const int halfHeight = height / 2;
    // Grid coordinates are centred on the map's middle pixel. Easting adds to the left edge and
    // northing is subtracted, because screen rows grow downwards: an easting of 1,000,000 at width
    // 800 lands at 400 + 20 = 420.
    int left = halfWidth + static_cast<int>(eastingNW / metresPerPixel);
    int top = halfHeight - static_cast<int>(northingNW / metresPerPixel);
    int right = halfWidth + static_cast<int>(eastingSE / metresPerPixel);
    int bottom = halfHeight - static_cast<int>(northingSE / metresPerPixel);
    if (top - bottom < 2)
        bottom += 2;
    if (left - right < 2)
        right += 2;
    // When the east edge lands left of the west edge, the area crosses the 180th meridian and is
    // drawn as two rectangles.
    if (right > left) {
        rects.push_back({left, top, right, bottom});
    } else {
        // Across the 180th meridian: from the map's left edge, and to its right edge.
        rects.push_back({0, top, right, bottom});
        rects.push_back({left, top, width, bottom});
    }
    return rects;
}

} // namespace Gui
