// The Data menu: the table items of a database's data model under "DATA TABLE" and the seven
// most used tables directly below it. Each item carries its data-table type in its data.
#pragma once

#include <functional>

class QAction;
class QIcon;
class QMenu;

namespace Gui {

// Called with the data-table type of the item chosen.
using DataMenuHandler = std::function<void(int type)>;

// Appends an item for the type (caption the table's display name, no accelerator).
QAction *AddDataMenuItem(QMenu *parent, int type, const DataMenuHandler &onClick,
                         const QIcon *icon);
// Appends the "DATA TABLE" submenu and the top items to the Data menu; data model 0 lists the
// version 9 tables, any other the version 10 tables. Every item then has an underlined letter
// (MarkMenuKeys).
void BuildDataMenu(QMenu *dataMenu, const DataMenuHandler &onClick, int dataModel);

} // namespace Gui
