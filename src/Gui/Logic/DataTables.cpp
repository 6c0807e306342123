/*
 * Maps each data-table type, used as an index into one fixed array, to its display name and to the
 * entity type of the detail form that its rows open. It also holds the fixed type lists of the
 * Data menu. Types outside the array give "" and -1.
 */
#include "Gui/Logic/DataTables.h"

#include <array>

namespace {

struct DataTableInfo {
    const char *name;
    int entityType; // -1: rows open no detail form
};

// An entry's position in the array is its data-table type, so the entries must stay in type order;
// inserting one would shift every later type.
constexpr std::array<DataTableInfo, 35> Tables = {{
    {"Alias", -1},
    {"Area", 0},
    {"Change", -1},
    {"Conventional RS", -1},
    {"Coordinate Axis", 1},
    {"Coordinate Axis Name", 2},
    {"Coordinate Reference System", 7},
    {"Coordinate System", 8},
    {"Coordinate Operation", 3},
    {"Coordinate Operation Method", 4},
    {"Coordinate Operation Parameter", 5},
    {"Coordinate Operation Parameter Usage", -1},
    {"Coordinate Operation Parameter Value", 6},
    {"Coordinate Operation Path", -1},
    {"Datum", 9},
    {"Datum Ensemble", -1},
    {"Datum Ensemble Member", -1},
    {"Datum Realization Method", -1},
    {"Defining Operation", -1},
    {"Deprecation", -1},
    {"Ellipsoid", 11},
    {"Extent", 12},
    {"Naming System", -1},
    {"Prime Meridian", 13},
    {"Scope", -1},
    {"Unit of Measure", 15},
    {"Usage", -1},
    {"Station", -1},
    {"Datum Transformation", 3},
    {"Projection", 3},
    {"Concatenated Operation", 3},
    {"Supersession", -1},
    {"Version History", -1},
    {"Area (Nadcon)", -1},
    {"Extent (Nadcon)", -1},
}};

bool InRange(int type) { return type >= 0 && type < static_cast<int>(Tables.size()); }

} // namespace

std::string DataTableName(int type) { return InRange(type) ? Tables[type].name : ""; }

int DataTableEntityType(int type) { return InRange(type) ? Tables[type].entityType : -1; }

namespace Gui {

const std::vector<int> &DataMenuTopTypes()
{
    // These are listed in menu order, not type order.
    static const std::vector<int> types = {6, 28, 29, 30, 14, 20, 27};
    return types;
}

const std::vector<int> &DataTableSubmenuTypes(int dataModel)
{
    // Alphabetical by display name; fixed here rather than sorted at run time.
    static const std::vector<int> v9 = {0,  1,  33, 2,  4,  5,  8,  9,  10, 11, 12, 13,
                                        6,  7,  14, 19, 20, 22, 23, 27, 31, 25, 32};
    // Compared with the version 9 list, this one drops types 1 and 33 and adds types 3, 15 to 18,
    // 21, 24, 26 and 34.
    static const std::vector<int> v10 = {0,  2,  3,  4,  5,  8,  9,  10, 11, 12,
                                         13, 6,  7,  14, 15, 16, 17, 18, 19, 20,
                                         21, 34, 22, 23, 24, 27, 31, 25, 26, 32};
    return dataModel == 0 ? v9 : v10;
}

// All four types that carry an icon are also among DataMenuTopTypes.
bool DataMenuItemHasIcon(int type) { return type == 6 || type == 14 || type == 20 || type == 27; }

} // namespace Gui
