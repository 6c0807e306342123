// Remembers a window's position and size in the settings file (section "Window", keys window
// name + "_Top", "_Left", "_Height", "_Width", "_State", "_Visible") and restores them the next
// time the window is shown.
//
// It watches the window's events (an event filter): at show it restores the placement, at hide
// and close it saves it, and after the first show every resize saves it. The window's own
// handling of those events runs as before. The window owns the mediator (std::unique_ptr) and
// makes it in its constructor; the mediator's destructor saves once more.
//
// A placement is always brought inside the available area of a screen when it is applied, so a
// window never comes back with its title bar above the screen or past its edge. A window that
// asks for it (the main window) has its maximised state kept too ("_State" 1), with the normal
// placement under it.
#pragma once

#include <string>

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "App/ApplicationConstants.h"

namespace Gui {

class WinParmsMediator : public QObject {
    Q_OBJECT
public:
    // An empty ini file name means the program's settings file.
    WinParmsMediator(QWidget *form, const std::string &windowName,
                     const std::string &iniFileName = std::string(), bool keepsMaximised = false);
    ~WinParmsMediator() override;

    // When no placement is saved yet: beside the main window, and saved at once. Only the position
    // is set: the first show fits the size (the window is laid out by then).
    void ApplyDefaultPlacement();
    void SavePlacement();
    void RestorePlacement();
    // Applies a saved placement, moved (and where larger shrunk) into the available area of the
    // screen it mostly lies on, or of the primary screen when it lies on none; one with a height
    // or width of 9 or less is not applied.
    void ApplyPlacement(const App::WindowParms &parms);
    bool PlacementExists() const;

    static constexpr char Section[] = "Window";

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> form_;
    std::string windowName_;
    std::string iniFileName_;
    bool shown_ = false;
    bool keepsMaximised_ = false;
};

} // namespace Gui
