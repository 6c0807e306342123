// The tables the data-table window can show, by data-table type (0 "Alias" .. 34 "Extent
// (Nadcon)"): their display names, the entity type whose detail form a row opens, and the lists
// of types that a Data menu offers for each data model.
#pragma once

#include <string>
#include <vector>

namespace Gui {

using DataTableType = int;

inline constexpr int FirstDataTableType = 0;
inline constexpr int LastDataTableType = 34;
inline constexpr DataTableType StationTableType = 27;

} // namespace Gui

// The display name of a data-table type; "" outside 0..34.
std::string DataTableName(int type);
// The entity type (0 Area .. 16 Usage) of the detail form that a row of the table opens; -1 for
// the tables whose rows have no form.
int DataTableEntityType(int type);

namespace Gui {

// The types placed directly in the Data menu, in menu order.
const std::vector<int> &DataMenuTopTypes();
// The types of the "DATA TABLE" submenu for a data model (0 version 9; any other value
// version 10), in menu order.
const std::vector<int> &DataTableSubmenuTypes(int dataModel);
// Whether a Data-menu item of the type carries the program's icon.
bool DataMenuItemHasIcon(int type);

} // namespace Gui
