#include "Gui/Shell/MenuKeysGuard.h"

#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include "Gui/Logic/MenuKeys.h"
#include "Gui/Shell/Graphicsutils.h"

namespace Gui {

namespace {

// The items of a menu or menu bar, separators aside, each given its letter. (A menu bar takes
// the Alt keys of its titles as it next lays them out, which its next painting does.)
void MarkItems(const QList<QAction *> &actions)
{
    QList<QAction *> items;
    std::vector<std::string> captions;
    for (QAction *item : actions) {
        if (item->isSeparator())
            continue;
        items.append(item);
        captions.push_back(item->text().toStdString());
    }
    const std::vector<std::string> marked = MarkMenuKeys(captions);
    for (qsizetype i = 0; i < items.size(); ++i) {
        const std::string &caption = marked[static_cast<std::size_t>(i)];
        if (caption != captions[static_cast<std::size_t>(i)])
            items[i]->setText(QString::fromStdString(caption));
    }
}

bool OwnedBy(const QMenu *menu, const QWidget *window)
{
    const QWidget *parent = menu->parentWidget();
    return parent && parent->window() == window;
}

class MenuKeysGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::Show && type != QEvent::ActionAdded && type != QEvent::ActionChanged)
            return false;
        if (m_marking || !watched->isWidgetType())
            return false;
        // Marking changes captions, which comes back here as ActionChanged.
        m_marking = true;
        if (type == QEvent::Show) {
            if (auto *menu = qobject_cast<QMenu *>(watched))
                MarkMenuKeys(menu);
            else if (auto *bar = qobject_cast<QMenuBar *>(watched))
                MarkMenuKeys(bar);
            else if (auto *widget = static_cast<QWidget *>(watched); widget->isWindow())
                MarkWindowMenuKeys(widget);
        } else if (auto *bar = qobject_cast<QMenuBar *>(watched); bar && bar->isVisible()) {
            MarkItems(bar->actions());
        }
        m_marking = false;
        return false;
    }

private:
    bool m_marking = false;
};

} // namespace

void MarkMenuKeys(QMenu *menu)
{
    if (!menu)
        return;
    for (QAction *item : menu->actions())
        if (QMenu *submenu = item->menu(); submenu && submenu != menu)
            MarkMenuKeys(submenu);
    MarkItems(menu->actions());
}

void MarkMenuKeys(QMenuBar *bar)
{
    if (!bar)
        return;
    for (QAction *item : bar->actions())
        MarkMenuKeys(item->menu());
    MarkItems(bar->actions());
}

void MarkWindowMenuKeys(QWidget *window)
{
    if (!window)
        return;
    for (QMenuBar *bar : window->findChildren<QMenuBar *>())
        if (bar->window() == window)
            MarkMenuKeys(bar);
    // Context menus: those whose parent is a control of this window (a submenu's parent is its
    // menu, and is marked with it).
    for (QMenu *menu : window->findChildren<QMenu *>())
        if (OwnedBy(menu, window))
            MarkMenuKeys(menu);
}

void InstallMenuKeysGuard()
{
    static QPointer<QObject> guard;
    InstallApplicationGuard(guard, "MenuKeysGuard",
                            [](QObject *application) -> QObject * { return new MenuKeysGuard(application); });
}

} // namespace Gui
