#include "Gui/Shell/Graphicsutils.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "Gui/Logic/Drawing.h"

namespace {

QPointer<QWidget> &MainForm()
{
    static QPointer<QWidget> form;
    return form;
}

QScreen *PrimaryScreen() { return QGuiApplication::primaryScreen(); }

} // namespace

void SetApplicationMainForm(QWidget *form) { MainForm() = form; }

QWidget *GetApplicationMainForm() { return MainForm().data(); }

void PlaceFormOnWorkArea(QWidget *form, int dx, int dy)
{
    QScreen *screen = PrimaryScreen();
    if (!form || !screen)
        return;
    const QRect work = screen->availableGeometry();
    form->move(work.left() + dx, work.top() + dy);
}

void PlaceFormOverMainForm(QWidget *form, int dx, int dy)
{
    PlaceFormOver(form, GetApplicationMainForm(), dx, dy);
}

void PlaceFormOver(QWidget *form, const QWidget *reference, int dx, int dy)
{
    if (!form || !reference)
        return;
    if (dx == 0 && dy == 0) {
        dx = 20;
        dy = 60;
    }
    form->move(reference->x() + dx, reference->y() + dy);
}

void PlaceFormBesideMainForm(QWidget *form, int dx, int dy)
{
    PlaceFormBeside(form, GetApplicationMainForm(), dx, dy);
}

void PlaceFormBeside(QWidget *form, const QWidget *reference, int dx, int dy)
{
    QScreen *screen = PrimaryScreen();
    if (!form || !reference || !screen)
        return;
    int left = reference->x() + reference->frameGeometry().width() + dx;
    const int top = reference->y() + dy;
    const int desktopWidth = screen->virtualGeometry().width();
    const int overflow = left + form->frameGeometry().width() - desktopWidth;
    if (overflow > 0)
        left -= std::min(overflow, std::max(left, 0));
    form->move(left, top);
}

void CloseAllOtherForms()
{
    QWidget *main = GetApplicationMainForm();
    // The list changes as windows close, so it is read again at every step.
    for (int i = 0; i < QApplication::topLevelWidgets().size(); ++i) {
        QWidget *w = QApplication::topLevelWidgets().at(i);
        if (w != main && w->isWindow() && w->isVisible())
            w->close();
    }
}

int GetControlPixelsPerInch(const QWidget *control)
{
    QScreen *screen = nullptr;
    if (control && control->window() && control->window()->windowHandle())
        screen = control->window()->windowHandle()->screen();
    if (!screen && control)
        screen = control->screen();
    if (!screen)
        screen = PrimaryScreen();
    return screen ? qRound(screen->logicalDotsPerInch()) : 96;
}

void ScaleControlToMonitor(QWidget *control)
{
    if (!control)
        return;
    const int ppi = GetControlPixelsPerInch(control);
    if (ppi == 96)
        return;
    auto scale = [ppi](QWidget *w) {
        const QRect g = w->geometry();
        w->setGeometry(MulDiv(g.x(), ppi, 96), MulDiv(g.y(), ppi, 96),
                       MulDiv(g.width(), ppi, 96), MulDiv(g.height(), ppi, 96));
    };
    scale(control);
    for (QWidget *child : control->findChildren<QWidget *>())
        scale(child);
}

void ScaleFontToMonitor(QWidget *control)
{
    if (!control)
        return;
    QFont font = control->font();
    if (font.pointSize() > 0)
        font.setPointSize(ScaleFontSize(font.pointSize(), GetControlPixelsPerInch(control)));
    else if (font.pixelSize() > 0)
        font.setPixelSize(ScaleFontSize(font.pixelSize(), GetControlPixelsPerInch(control)));
    control->setFont(font);
}

void DrawEllipse(QPainter &canvas, int cx, int cy, float a, float b, float orientation)
{
    const EllipseOutline outline = MakeEllipseOutline(cx, cy, a, b, orientation);
    for (size_t i = 1; i < outline.points.size(); ++i) {
        const auto &p = outline.points[i - 1];
        const auto &q = outline.points[i];
        canvas.drawLine(p.first, p.second, q.first, q.second);
    }
}
