#include "Gui/Shell/Graphicsutils.h"

#include <algorithm>

#include <QApplication>
#include <QLayout>
#include <QMainWindow>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QTabWidget>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QMargins>
#include <QVariant>
#include <QWindow>

#include "Gui/Logic/Drawing.h"

namespace {

QPointer<QWidget> &MainForm()
{
    static QPointer<QWidget> form;
    return form;
}

QScreen *PrimaryScreen() { return QGuiApplication::primaryScreen(); }

// The frame the widget holds for its window: the one it was told at the window's last move or
// resize; none before the first.
QMargins ToldFrameMargins(const QWidget *w)
{
    const QRect frame = w->frameGeometry();
    const QRect client = w->geometry();
    return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                    frame.bottom() - client.bottom());
}

// The frame the window has now on each side of its client area; none before it is framed. Asked
// of the window system: a window manager may frame a window (or change its frame) without moving
// it, and the widget then goes on holding the frame it was told before, none at all for a window
// framed after its last move.
QMargins OwnFrameMargins(const QWidget *w)
{
    const QWindow *window = w->isWindow() ? w->windowHandle() : nullptr;
    return window && window->handle() ? window->frameMargins() : ToldFrameMargins(w);
}

// The top left corner of the window's frame, as move() takes it.
QPoint FrameTopLeft(const QWidget *w)
{
    const QMargins frame = OwnFrameMargins(w);
    // Before the window is on the screen its position is the one it was given, the frame's.
    if (!w->testAttribute(Qt::WA_Mapped) || frame == ToldFrameMargins(w))
        return w->pos();
    return w->geometry().topLeft() - QPoint(frame.left(), frame.top());
}

// The width of the window manager's frame on each side of the client area. Before the window is
// mapped its frame is not known yet: the main window's is taken as the likely one.
QMargins FrameMargins(const QWidget *form)
{
    const QMargins own = OwnFrameMargins(form);
    if (!own.isNull() || form->windowFlags().testFlag(Qt::FramelessWindowHint))
        return own;
    const QWidget *main = GetApplicationMainForm();
    return main && main != form && main->isVisible() ? OwnFrameMargins(main) : own;
}

// Tab goes through the controls in this order; those that take no Tab stop are passed over.
void ChainTabOrder(const QList<QWidget *> &controls)
{
    QWidget *previous = nullptr;
    for (QWidget *w : controls) {
        if (!(w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
            continue;
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

// Moves the window's contents into a scroll area filling the window, so that the window can be
// made smaller than its contents. Done once per window.
void ScrollContents(QWidget *form)
{
    QLayout *layout = form->layout();
    if (!layout || qobject_cast<QMainWindow *>(form) || form->property("scrollsContents").toBool())
        return;
    form->setProperty("scrollsContents", true);
    // Moving the controls to another parent would put them in the Tab order as the layout holds
    // them, not as the window ordered them: the order is taken down and set again after.
    QList<QPointer<QWidget>> tabOrder;
    for (QWidget *w = form->nextInFocusChain(); w && w != form; w = w->nextInFocusChain())
        tabOrder.append(w);
    auto *content = new QWidget;
    content->setObjectName("ScrolledContents");
    content->setLayout(layout); // takes the layout and the widgets it manages off the window
    auto *scroll = new QScrollArea(form);
    scroll->setObjectName("ContentsScrollArea");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setFocusPolicy(Qt::NoFocus); // no stop of its own: Tab goes from control to control
    scroll->setWidget(content);
    auto *outer = new QVBoxLayout(form);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    form->setMinimumSize(0, 0);
    QList<QWidget *> stillThere;
    for (const QPointer<QWidget> &w : tabOrder)
        if (w && form->isAncestorOf(w))
            stillThere.append(w);
    ChainTabOrder(stillThere);
    // A window already on the screen (as it is when it is placed while being shown) does not show
    // what is added to it: its contents would stay hidden. What the window itself hid stays hidden.
    if (form->isVisible())
        scroll->show();
}

// The scroll area the window's contents were moved into (ScrollContents), or null.
const QScrollArea *ContentsScrollArea(const QWidget *form)
{
    const auto *scroll = form->findChild<QScrollArea *>("ContentsScrollArea", Qt::FindDirectChildrenOnly);
    return scroll && scroll->widget() ? scroll : nullptr;
}

// The least size of the window's contents: its own least size, or, once they scroll, theirs with
// the scroll area's frame around them (its bars not counted).
QSize ContentsLeastSize(const QWidget *form)
{
    const QScrollArea *scroll = ContentsScrollArea(form);
    if (!scroll)
        return form->minimumSizeHint();
    const int frame = 2 * scroll->frameWidth();
    return scroll->widget()->minimumSizeHint() + QSize(frame, frame);
}

// Windows and dialogs; not menus, tool tips and other pop-ups, which place themselves.
bool IsPlacedWindow(const QWidget *w)
{
    const Qt::WindowType type = w->windowType();
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet || type == Qt::Tool;
}

constexpr char CentredProperty[] = "centredWhenShown";

// Centres its window on the first show, then goes.
class CentringOnShow : public QObject {
public:
    explicit CentringOnShow(QWidget *form) : QObject(form), movedBefore_(form->testAttribute(Qt::WA_Moved)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched == parent()) {
            auto *form = static_cast<QWidget *>(watched);
            // A window placed since it was asked to centre (the next station's window takes the
            // place of the one before) stays where it was placed.
            form->setProperty(CentredProperty, false); // done: from now on placed as any window
            if (movedBefore_ || !form->testAttribute(Qt::WA_Moved)) {
                const QRect area = AvailableAreaOf(form);
                const QSize frame = form->size().grownBy(FrameMargins(form));
                MoveFrameTo(form, area.topLeft() + QPoint((area.width() - frame.width()) / 2,
                                                          (area.height() - frame.height()) / 2));
            }
            KeepFormOnScreen(form);
            form->removeEventFilter(this);
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool movedBefore_;
};

constexpr char FittedFrameProperty[] = "fittedToFrame";
constexpr char CheckPendingProperty[] = "placementCheckPending";

// Keeps every window on its screen as it is shown, and again whenever the window manager gives
// it a frame of another size than the one it was fitted with: a window is fitted before it is
// mapped, with the frame guessed from the main window's, and the window manager frames it later,
// on a busy machine much later (a title bar taller than guessed would end past the screen).
class WindowPlacementGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if ((type == QEvent::Move || type == QEvent::Resize) && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->isWindow()) {
            auto *w = static_cast<QWidget *>(watched);
            const QVariant fitted = w->property(FittedFrameProperty);
            if (fitted.isValid() && w->isVisible() && !w->isMaximized() && !w->isFullScreen()) {
                const QMargins margins = OwnFrameMargins(w);
                if (!margins.isNull() && margins != fitted.value<QMargins>()) {
                    w->setProperty(FittedFrameProperty, QVariant::fromValue(margins));
                    KeepFormOnScreen(w);
                }
            }
        }
        if (type == QEvent::Show && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            if (IsPlacedWindow(w)) {
                // A dialog with a parent (a message box, a question) that nothing placed is
                // centred over its parent by the dialog itself, after this: moving it now would
                // stop that, so it is only kept on the screen a moment later.
                const bool overItsParent = qobject_cast<QDialog *>(w) != nullptr && w->parentWidget() != nullptr &&
                                           !w->testAttribute(Qt::WA_Moved);
                // Any other window that nothing placed opens beside the main window rather than
                // over it, where the window manager tends to put the windows a window owns.
                QWidget *main = GetApplicationMainForm();
                // A window that centres itself as it shows (CentreWhenShown) is placed by that.
                const bool centres = w->property(CentredProperty).toBool();
                if (!w->testAttribute(Qt::WA_Moved) && !overItsParent && !centres && main && w != main &&
                    main->isVisible() &&
                    !main->isMaximized() && !w->property("shownBefore").toBool())
                    PlaceFormBeside(w, main, 0, 0);
                w->setProperty("shownBefore", true);
                if (!overItsParent && !centres)
                    KeepFormOnScreen(w);
                // The frame it was fitted with; a window the window manager has not framed yet
                // is fitted again when it has (a move or resize with the frame then known).
                if (!overItsParent && !centres && !w->windowFlags().testFlag(Qt::FramelessWindowHint))
                    w->setProperty(FittedFrameProperty, QVariant::fromValue(OwnFrameMargins(w)));
                QPointer<QWidget> later(w);
                w->setProperty(CheckPendingProperty, true);
                QTimer::singleShot(150, w, [later] {
                    if (!later)
                        return;
                    later->setProperty(CheckPendingProperty, false);
                    if (later->isVisible() && !later->isMaximized() && !later->isFullScreen())
                        KeepFormOnScreen(later);
                });
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void SetApplicationMainForm(QWidget *form) { MainForm() = form; }

QWidget *GetApplicationMainForm() { return MainForm().data(); }

Qt::WindowFlags OwnedWindowFlags()
{
    return Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
}

void CentreWhenShown(QWidget *form)
{
    if (!form || form->property(CentredProperty).toBool())
        return;
    form->setProperty(CentredProperty, true);
    form->installEventFilter(new CentringOnShow(form));
}

QRect FitRectInto(const QRect &frame, const QRect &area)
{
    QRect r = frame;
    r.setWidth(std::min(r.width(), area.width()));
    r.setHeight(std::min(r.height(), area.height()));
    if (r.right() > area.right())
        r.moveRight(area.right());
    if (r.bottom() > area.bottom())
        r.moveBottom(area.bottom());
    if (r.left() < area.left())
        r.moveLeft(area.left());
    if (r.top() < area.top())
        r.moveTop(area.top());
    return r;
}

QRect AvailableAreaOf(const QWidget *form)
{
    QScreen *screen = form ? form->screen() : nullptr;
    if (!screen)
        screen = PrimaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void KeepFormInArea(QWidget *form, const QRect &area)
{
    if (!form || !area.isValid() || form->isMaximized() || form->isFullScreen())
        return;
    const QMargins margins = FrameMargins(form);
    const QMargins frameOnly(0, 0, margins.left() + margins.right(), margins.top() + margins.bottom());
    const QSize room = area.size().shrunkBy(frameOnly);
    // As large as its contents need (a form may have been made smaller than that, as a placement
    // saved on another screen makes it, also once its contents scroll), and no larger than the
    // area; what does not fit then scrolls, only the way it does not fit.
    QSize least = ContentsLeastSize(form).expandedTo(form->minimumSize());
    const bool scrollDown = least.height() > room.height();
    const bool scrollAcross = least.width() > room.width();
    // A message box sizes itself to its text and buttons whenever its layout changes: in a scroll
    // area it would size itself to the scroll area and shrink to a sliver. It fits its text on
    // the screen itself (Gui/MessageBoxes.cpp); here it is only moved in.
    const bool sizesItself = qobject_cast<QMessageBox *>(form) != nullptr;
    if ((scrollDown || scrollAcross) && !sizesItself) {
        ScrollContents(form);
        const int bar = form->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, form);
        if (scrollDown && !scrollAcross)
            least.rwidth() += bar;
        if (scrollAcross && !scrollDown)
            least.rheight() += bar;
    }
    const QSize size = form->size().expandedTo(least).boundedTo(room);
    const QRect fitted = FitRectInto(QRect(FrameTopLeft(form), size.grownBy(frameOnly)), area);
    if (size != form->size())
        form->resize(size);
    MoveFrameTo(form, fitted.topLeft());
}

QSize ContentsMinimumSize(const QWidget *form)
{
    QSize size = ContentsLeastSize(form);
    const auto *scroll = ContentsScrollArea(form);
    if (scroll && scroll->widget()->minimumSizeHint().height() > scroll->viewport()->height())
        size.rwidth() += scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll); // its bar
    return size;
}

void MoveFrameTo(QWidget *form, const QPoint &at)
{
    if (!form)
        return;
    // A window that exists on the screen but has no frame yet would take the point for its
    // client area, leaving the title bar above it, and one framed since its last move would take
    // it with the frame it held before: its native window is told that the point is the frame's.
    QWindow *window = form->windowHandle();
    const QMargins told = ToldFrameMargins(form);
    if (window && form->isWindow() && (told.isNull() || told != OwnFrameMargins(form)) &&
        !form->windowFlags().testFlag(Qt::FramelessWindowHint)) {
        form->move(at);
        window->setFramePosition(at);
        return;
    }
    if (form->pos() != at)
        form->move(at);
}

void TakePlaceOf(QWidget *form, const QWidget *replaced, QPoint offset)
{
    if (!form || !replaced)
        return;
    // A maximised or full-screen window is replaced by one as maximised, which keeps the place
    // and size the user gave it before (what it goes back to when restored).
    const Qt::WindowStates whole = replaced->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
    if (whole != Qt::WindowNoState) {
        const QRect normal = replaced->normalGeometry();
        if (normal.isValid())
            form->setGeometry(normal.translated(offset));
        // Fitted first, as a window is at its show: what does not fit the screen scrolls, so
        // that maximised it is no larger than the screen either.
        KeepFormOnScreen(form);
        form->setWindowState((form->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) |
                             whole);
        return;
    }
    form->resize(replaced->size());
    MoveFrameTo(form, FrameTopLeft(replaced) + offset);
}

void KeepFormOnScreen(QWidget *form)
{
    KeepFormInArea(form, AvailableAreaOf(form));
}

bool PlacementCheckPending(const QWidget *form)
{
    return form && form->property(CheckPendingProperty).toBool();
}

void InstallApplicationGuard(QPointer<QObject> &guard, const char *name, QObject *(*make)(QObject *application))
{
    if (!guard && qApp) {
        guard = make(qApp);
        guard->setObjectName(QString::fromLatin1(name));
        qApp->installEventFilter(guard);
    }
}

void InstallWindowPlacementGuard()
{
    static QPointer<QObject> guard;
    InstallApplicationGuard(guard, "WindowPlacementGuard",
                            [](QObject *application) -> QObject * { return new WindowPlacementGuard(application); });
}

void AddCloseKeys(QWidget *window, const std::function<void()> &close)
{
    if (!window)
        return;
    // Each key once: a key bound twice in one window is ambiguous and does nothing.
    QList<QKeySequence> keys{QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)};
    for (const QKeySequence &key : QKeySequence::keyBindings(QKeySequence::Close))
        if (!key.isEmpty() && !keys.contains(key))
            keys.append(key);
    for (const QKeySequence &key : keys) {
        auto *shortcut = new QShortcut(key, window);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, window, close);
    }
}

namespace {

void CollectByLayout(QLayout *layout, QList<QWidget *> &out);

// The widget, or the controls of the group it is.
void CollectWidget(QWidget *w, QList<QWidget *> &out)
{
    if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
        out.append(tabs);
        for (int i = 0; i < tabs->count(); ++i)
            CollectWidget(tabs->widget(i), out);
    } else if (auto *scroll = qobject_cast<QScrollArea *>(w); scroll && scroll->widget()) {
        CollectWidget(scroll->widget(), out);
    } else if (w->layout() && !w->focusProxy()) {
        if (w->focusPolicy() & Qt::TabFocus)
            out.append(w); // a group that takes the focus itself (a checkable group box)
        CollectByLayout(w->layout(), out);
    } else {
        out.append(w);
    }
}

void CollectByLayout(QLayout *layout, QList<QWidget *> &out)
{
    struct Placed {
        int row, column, index;
        QLayoutItem *item;
    };
    QList<Placed> items;
    for (int i = 0; i < layout->count(); ++i) {
        int row = i, column = 0;
        if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
            int rowSpan = 1, columnSpan = 1;
            grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
            row += rowSpan - 1;
        } else if (auto *form = qobject_cast<QFormLayout *>(layout)) {
            QFormLayout::ItemRole role = QFormLayout::LabelRole;
            form->getItemPosition(i, &row, &role);
            column = role == QFormLayout::LabelRole ? 0 : 1;
        }
        items.append({row, column, i, layout->itemAt(i)});
    }
    std::stable_sort(items.begin(), items.end(), [](const Placed &a, const Placed &b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    for (const Placed &placed : items) {
        if (QWidget *w = placed.item->widget())
            CollectWidget(w, out);
        else if (QLayout *inner = placed.item->layout())
            CollectByLayout(inner, out);
    }
}

} // namespace

void OrderTabsByLayout(QWidget *window)
{
    if (!window || !window->layout())
        return;
    QList<QWidget *> order;
    CollectByLayout(window->layout(), order);
    ChainTabOrder(order);
}

QWidget *FindOpenWindow(const std::function<bool(QWidget *)> &matches)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isWindow() && w->isVisible() && matches(w))
            return w;
    return nullptr;
}

void BringWindowToFront(QWidget *form)
{
    if (!form)
        return;
    if (form->isMinimized())
        form->showNormal();
    else
        form->show();
    form->raise();
    form->activateWindow();
}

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

QPoint PositionBeside(const QWidget *form, const QWidget *reference, int dx, int dy)
{
    QScreen *screen = PrimaryScreen();
    if (!form || !reference || !screen)
        return form ? form->pos() : QPoint();
    int left = reference->x() + reference->frameGeometry().width() + dx;
    const int top = reference->y() + dy;
    const int desktopWidth = screen->virtualGeometry().width();
    const int overflow = left + form->frameGeometry().width() - desktopWidth;
    if (overflow > 0)
        left -= std::min(overflow, std::max(left, 0));
    return {left, top};
}

void PlaceFormBeside(QWidget *form, const QWidget *reference, int dx, int dy)
{
    if (!form || !reference || !PrimaryScreen())
        return;
    form->move(PositionBeside(form, reference, dx, dy));
    KeepFormOnScreen(form);
}

namespace {
// The windows that own `w`, nearest first, up to (not including) the main window.
QList<QWidget *> OwnersOf(QWidget *w, const QWidget *main)
{
    QList<QWidget *> owners;
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        QWidget *owner = p->window();
        if (owner == main)
            break;
        owners.append(owner);
        p = owner;
    }
    return owners;
}
} // namespace

bool CloseAllOtherForms()
{
    return CloseForms([](QWidget *) { return true; });
}

bool CloseForms(const std::function<bool(QWidget *)> &which)
{
    QWidget *main = GetApplicationMainForm();
    // Owned windows are asked before their owners, so a question to save comes from the window
    // that holds the edits. Windows close (and may free themselves) as the loop runs, so each is
    // held by a guarded pointer.
    QList<QPointer<QWidget>> open;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w == main || !w->isWindow() || !w->isVisible())
            continue;
        bool picked = which(w);
        for (QWidget *owner : OwnersOf(w, main))
            picked = picked || which(owner);
        if (picked)
            open.append(w);
    }
    std::stable_sort(open.begin(), open.end(), [main](const QPointer<QWidget> &a,
                                                      const QPointer<QWidget> &b) {
        return OwnersOf(a, main).size() > OwnersOf(b, main).size();
    });
    // Every question first, so that a Cancel finds every window as it was.
    QList<QPointer<QWidget>> answered;
    const auto forgetAnswers = [&answered] {
        for (const QPointer<QWidget> &w : answered)
            if (auto *question = dynamic_cast<ClosingQuestion *>(w.data()))
                question->ForgetClosingAnswer();
    };
    for (const QPointer<QWidget> &w : open) {
        auto *question = dynamic_cast<ClosingQuestion *>(w.data());
        if (!w || !w->isVisible() || !question)
            continue;
        if (!question->AskBeforeClosing()) {
            forgetAnswers();
            return false;
        }
        answered.append(w);
    }
    QList<QPointer<QWidget>> refused;
    for (const QPointer<QWidget> &w : open)
        if (w && w->isVisible() && !w->close())
            refused.append(w);
    // A window still open asks again when it is next closed.
    forgetAnswers();
    // A window that stays while its owner went (a view that lives as long as its owner) goes
    // with it.
    bool allClosed = true;
    for (const QPointer<QWidget> &w : refused) {
        if (!w || !w->isVisible())
            continue;
        bool ownerClosed = false;
        for (QWidget *owner : OwnersOf(w, main))
            ownerClosed = ownerClosed || !owner->isVisible();
        if (ownerClosed)
            w->hide();
        else
            allClosed = false;
    }
    return allClosed;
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

bool DrawsFixedPitch(const QFont &font)
{
    // Measured, not asked: the font system does not mark every monospaced face as one.
    const QFontMetricsF metrics(font);
    const qreal width = metrics.horizontalAdvance(QLatin1Char('W'));
    for (const char letter : {'i', 'l', '.', 'M', '0'})
        if (metrics.horizontalAdvance(QLatin1Char(letter)) != width)
            return false;
    return width > 0;
}

QFont FixedPitchFont(const QFont &preferred, const QFont &desktopFixed)
{
    const auto sized = [&preferred](QFont font) {
        if (preferred.pixelSize() > 0)
            font.setPixelSize(preferred.pixelSize());
        else if (preferred.pointSizeF() > 0)
            font.setPointSizeF(preferred.pointSizeF());
        return font;
    };
    if (DrawsFixedPitch(preferred))
        return preferred;
    const QFont desktop = sized(desktopFixed);
    if (DrawsFixedPitch(desktop))
        return desktop;
    for (const QString &family : QFontDatabase::families()) {
        if (!QFontDatabase::isFixedPitch(family))
            continue;
        QFont font = sized(QFont(family));
        font.setStyleHint(QFont::Monospace);
        font.setFixedPitch(true);
        if (DrawsFixedPitch(font))
            return font;
    }
    return preferred;
}

QFont FixedPitchFont(const QFont &preferred)
{
    return FixedPitchFont(preferred, QFontDatabase::systemFont(QFontDatabase::FixedFont));
}

QFont FixedPitchFont(int pixelSize)
{
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    if (pixelSize > 0)
        font.setPixelSize(pixelSize);
    return FixedPitchFont(font);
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
