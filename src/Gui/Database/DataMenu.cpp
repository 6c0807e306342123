/*
 * Fills the Data menu with one action per data-table type. Each action carries its type as data
 * and calls the handler with that type when triggered. BuildDataMenu adds the "DATA TABLE" submenu
 * first, then the top items below it, then lets MarkMenuKeys give the items their keys.
 */
#include "Gui/Database/DataMenu.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

#include "Gui/Database/EPSGImages.h"
#include "Gui/Logic/DataTables.h"
#include "Gui/Shell/MenuKeysGuard.h"

namespace Gui {

QAction *AddDataMenuItem(QMenu *parent, int type, const DataMenuHandler &onClick,
                         const QIcon *icon)
{
    QString caption = QString::fromStdString(DataTableName(type));
    // "&" would make a hot key of the next letter: show the name as it stands.
    caption.replace('&', "&&");
    auto *action = new QAction(caption, parent);
    action->setData(type);
    if (icon)
        action->setIcon(*icon);
    // The handler is captured by value, so the action keeps working after the caller's copy goes;
    // an empty handler makes the item do nothing.
    QObject::connect(action, &QAction::triggered, parent, [onClick, type] {
        if (onClick)
            onClick(type);
    });
    parent->addAction(action);
    return action;
}

void BuildDataMenu(QMenu *dataMenu, const DataMenuHandler &onClick, int dataModel)
{
    // Submenu items that take an icon get the window icon, or the first 16-pixel database picture
    // when the application has none.
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull())
        icon = TEPSG_ImagesForm::Instance().DBImageList_16.value(0);
    QMenu *tables = dataMenu->addMenu("DATA TABLE");
    for (int type : DataMenuTopTypes())
        AddDataMenuItem(dataMenu, type, onClick, nullptr);
    for (int type : DataTableSubmenuTypes(dataModel))
        AddDataMenuItem(tables, type, onClick, DataMenuItemHasIcon(type) ? &icon : nullptr);
    MarkMenuKeys(dataMenu);
}

} // namespace Gui
