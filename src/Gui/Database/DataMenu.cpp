#include "Gui/Database/DataMenu.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

#include "Gui/Database/EPSGImages.h"
#include "Gui/Logic/DataTables.h"
#include "Gui/Logic/MenuKeys.h"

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
    QObject::connect(action, &QAction::triggered, parent, [onClick, type] {
        if (onClick)
            onClick(type);
    });
    parent->addAction(action);
    return action;
}

void BuildDataMenu(QMenu *dataMenu, const DataMenuHandler &onClick, int dataModel)
{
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

void MarkMenuKeys(QMenu *menu)
{
    if (!menu)
        return;
    QList<QAction *> items;
    std::vector<std::string> captions;
    for (QAction *item : menu->actions()) {
        if (item->isSeparator())
            continue;
        items.append(item);
        captions.push_back(item->text().toStdString());
        if (QMenu *submenu = item->menu())
            MarkMenuKeys(submenu);
    }
    const std::vector<std::string> marked = MarkMenuKeys(captions);
    for (qsizetype i = 0; i < items.size(); ++i)
        if (marked[static_cast<std::size_t>(i)] != captions[static_cast<std::size_t>(i)])
            items[i]->setText(QString::fromStdString(marked[static_cast<std::size_t>(i)]));
}

} // namespace Gui
