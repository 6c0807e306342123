/*
 * Builds a small tool window that stays on top and lists the other shown top-level windows by
 * caption, sorted with the locale's order. A one-second timer rebuilds the list, so windows opened
 * or closed elsewhere show up within a second. Each row keeps a guarded pointer to its window, and
 * a click restores and raises that window. The placement mediator restores the window where it was
 * last shown.
 */
#include "Gui/Shell/WindowListForm.h"

#include <algorithm>

#include <QApplication>
#include <QListWidget>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace Gui {

// The owner's top-level window is remembered, not the owner itself, so FillList can leave the main
// window out even when a child widget is passed.
TWindowListForm::TWindowListForm(QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint), mainWindow_(owner ? owner->window() : nullptr)
{
    setObjectName("WindowListForm");
    // Closing the window deletes it, and with it the timer and the mediator, whose destructor
    // saves the placement once more.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Windows"));
    QFont f("Tahoma");
    f.setPixelSize(11);
    setFont(f);
    resize(284, 162);
    WindowList = new QListWidget(this);
    WindowList->setObjectName("WindowList");
    WindowList->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(WindowList);
    RefreshTimer = new QTimer(this);
    RefreshTimer->setObjectName("RefreshTimer");
    RefreshTimer->setInterval(1000);
    connect(RefreshTimer, &QTimer::timeout, this, &TWindowListForm::FillList);
    connect(WindowList, &QListWidget::itemClicked, this, &TWindowListForm::WindowListClick);
    // Where it was last time; the first time beside the main window.
    placement_ = std::make_unique<WinParmsMediator>(this, "WindowListForm");
    placement_->ApplyDefaultPlacement();
    RefreshTimer->start();
    // Filled at once, so the list is not empty for the first second before the timer fires.
    FillList();
}

void TWindowListForm::FillList()
{
    struct Entry {
        QString caption;
        QWidget *window;
    };
    std::vector<Entry> entries;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w == this || w == mainWindow_)
            continue;
        const Qt::WindowType type = w->windowType();
        if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen || type == Qt::Desktop)
            continue;
        entries.push_back({w->windowTitle(), w});
    }
    // A stable sort keeps windows with the same caption in the order Qt listed them.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        return QString::localeAwareCompare(a.caption, b.caption) < 0;
    });
    WindowList->clear();
    for (const Entry &e : entries) {
        auto *item = new QListWidgetItem(e.caption, WindowList);
        // A guarded pointer turns null if the window is deleted before the next refresh, which
        // WindowListClick checks for.
        item->setData(Qt::UserRole, QVariant::fromValue(QPointer<QWidget>(e.window)));
    }
}

void TWindowListForm::WindowListClick(QListWidgetItem *item)
{
    if (!item)
        return;
    const QPointer<QWidget> window = item->data(Qt::UserRole).value<QPointer<QWidget>>();
    if (!window)
        return;
    // Restoring first lets a minimised window actually appear when raised, and a maximised one
    // return to its normal size.
    if (window->isMinimized() || window->isMaximized())
        window->showNormal();
    window->raise();
    window->activateWindow();
}

} // namespace Gui
