#include "Gui/Shell/WinParmsMediator.h"

#include <algorithm>

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "App/IniSettings.h"
#include "Gui/Shell/Graphicsutils.h"

namespace Gui {

WinParmsMediator::WinParmsMediator(QWidget *form, const std::string &windowName,
                                   const std::string &iniFileName)
    : form_(form), windowName_(windowName), iniFileName_(iniFileName)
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
    PlaceFormBesideMainForm(form_, 0, 0);
    SavePlacement();
}

void WinParmsMediator::SavePlacement()
{
    if (!form_)
        return;
    App::WindowParms parms;
    const QPoint at = form_->pos(); // as move() takes it
    parms.Top = at.y();
    parms.Left = at.x();
    parms.Height = form_->height();
    parms.Width = form_->width();
    parms.State = 0;
    parms.Visible = true;
    App::IniSettings ini(iniFileName_);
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
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!form_ || !screen || parms.Height <= 9 || parms.Width <= 9)
        return;
    const QRect work = screen->availableGeometry();
    const int desktopWidth = screen->virtualGeometry().width();
    const int top = std::max(0, std::min(parms.Top, work.height() - 20));
    const int left = std::max(0, std::min(parms.Left, desktopWidth - 20));
    const int height = std::min(parms.Height, work.height());
    const int width = std::min(parms.Width, work.width());

    const QPoint oldPos = form_->pos();
    const QSize oldSize = form_->size();
    form_->move(left, top);
    form_->resize(width, height);

    const QRect placed(left, top, width, height);
    bool onScreen = false;
    for (const QScreen *s : QGuiApplication::screens())
        onScreen = onScreen || s->geometry().intersects(placed);
    if (!onScreen) {
        form_->move(oldPos);
        form_->resize(oldSize);
    }
}

} // namespace Gui
