#include "Gui/Shell/WinParmsMediator.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "App/IniSettings.h"
#include "Gui/Shell/Graphicsutils.h"

namespace Gui {

WinParmsMediator::WinParmsMediator(QWidget *form, const std::string &windowName,
                                   const std::string &iniFileName, bool keepsMaximised)
    : form_(form), windowName_(windowName), iniFileName_(iniFileName),
      keepsMaximised_(keepsMaximised)
{
    if (form_)
        form_->installEventFilter(this);
}

WinParmsMediator::~WinParmsMediator()
{
    if (form_) {
        form_->removeEventFilter(this);
        SavePlacement();
    }
}

bool WinParmsMediator::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == form_) {
        switch (event->type()) {
        case QEvent::Show:
            RestorePlacement();
            shown_ = true;
            break;
        case QEvent::Hide:
        case QEvent::Close:
            SavePlacement();
            break;
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            if (shown_)
                SavePlacement();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

bool WinParmsMediator::PlacementExists() const
{
    const App::IniSettings ini(iniFileName_, true, App::IniSettings::DefaultListLimit);
    return ini.WindowParmsExist(Section, windowName_);
}

void WinParmsMediator::ApplyDefaultPlacement()
{
    if (!form_ || PlacementExists())
        return;
    // The window is still being built (controls of its mode yet to be hidden, its layout not
    // active): only its position is set now. Its size stays the one it was designed at, which the
    // first show fits to its laid-out contents and to the screen; fitted now, the size of a
    // window not laid out would be saved and come back at every show.
    form_->move(PositionBeside(form_, GetApplicationMainForm(), 0, 0));
    SavePlacement();
}

void WinParmsMediator::SavePlacement()
{
    if (!form_)
        return;
    App::WindowParms parms;
    App::IniSettings ini(iniFileName_);
    if (keepsMaximised_ && (form_->isMaximized() || form_->isFullScreen())) {
        // The normal placement under the maximised window stays as it was saved last.
        parms = ini.ReadWindowParms(Section, windowName_);
        parms.State = 1;
    } else {
        const QPoint at = form_->pos(); // as move() takes it
        parms.Top = at.y();
        parms.Left = at.x();
        parms.Height = form_->height();
        parms.Width = form_->width();
        parms.State = 0;
    }
    parms.Visible = true;
    ini.WriteWindowParms(Section, windowName_, parms);
}

void WinParmsMediator::RestorePlacement()
{
    App::WindowParms parms;
    {
        const App::IniSettings ini(iniFileName_, true, App::IniSettings::DefaultListLimit);
        parms = ini.ReadWindowParms(Section, windowName_);
    }
    ApplyPlacement(parms);
}

void WinParmsMediator::ApplyPlacement(const App::WindowParms &parms)
{
    if (!form_ || parms.Height <= 9 || parms.Width <= 9)
        return;
    const QRect saved(parms.Left, parms.Top, parms.Width, parms.Height);
    // The screen holding most of the saved placement; the primary one when none holds any.
    QScreen *screen = QGuiApplication::primaryScreen();
    qint64 best = 0;
    for (QScreen *s : QGuiApplication::screens()) {
        const QRect common = s->availableGeometry().intersected(saved);
        const qint64 area = qint64(common.width()) * common.height();
        if (area > best) {
            best = area;
            screen = s;
        }
    }
    if (!screen)
        return;
    // The saved placement, then fitted (frame counted) to that screen.
    form_->resize(saved.size());
    MoveFrameTo(form_, saved.topLeft());
    KeepFormInArea(form_, screen->availableGeometry());
    if (keepsMaximised_ && parms.State == 1)
        form_->setWindowState(form_->windowState() | Qt::WindowMaximized);
}

} // namespace Gui
