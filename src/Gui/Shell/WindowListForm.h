// The window list: a small window on top that lists the captions of the program's other open
// windows in alphabetical order and brings the clicked one to the front.
#pragma once

#include <memory>

#include <QWidget>

#include "Gui/Shell/WinParmsMediator.h"

class QListWidget;
class QListWidgetItem;
class QTimer;

namespace Gui {

class TWindowListForm : public QWidget {
    Q_OBJECT
public:
    // `owner` is the main window, which the list leaves out.
    explicit TWindowListForm(QWidget *owner);

    // Empties the list and fills it anew (also every second by RefreshTimer).
    void FillList();

    QListWidget *WindowList = nullptr;
    QTimer *RefreshTimer = nullptr;

public slots:
    void WindowListClick(QListWidgetItem *item);

private:
    QWidget *mainWindow_;
    std::unique_ptr<WinParmsMediator> placement_;
};

} // namespace Gui
