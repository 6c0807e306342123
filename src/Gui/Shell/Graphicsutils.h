// Placing windows on the screen, closing the secondary windows, scaling to the monitor's pixel
// density and drawing rotated ellipses. Every function returns quietly when a window it needs
// is missing.
//
// Positions are those of the window frame (QWidget::pos), sizes those of its client area; the
// work area is the available geometry of the primary screen, the desktop the virtual geometry
// of all screens.
#pragma once

#include <functional>

#include <QFont>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <Qt>

class QPainter;
class QWidget;

// The application's main window: the reference of the "...MainForm" functions and the one
// window that CloseAllOtherForms leaves open. Set by the main window when it is built.
void SetApplicationMainForm(QWidget *form);
QWidget *GetApplicationMainForm();

// The flags of a modeless window that another window owns: the window manager keeps it above its
// owner (it does so only for windows marked as dialogs), and it can still be minimised and
// maximised like any window.
Qt::WindowFlags OwnedWindowFlags();

// left = the work area's left + dx, top = the work area's top + dy.
void PlaceFormOnWorkArea(QWidget *form, int dx, int dy);
// PlaceFormOver(form, the main form, dx, dy).
void PlaceFormOverMainForm(QWidget *form, int dx, int dy);
// At the reference's top-left + (dx, dy); with dx = dy = 0 at + (20, 60).
void PlaceFormOver(QWidget *form, const QWidget *reference, int dx, int dy);
// PlaceFormBeside(form, the main form, dx, dy).
void PlaceFormBesideMainForm(QWidget *form, int dx, int dy);
// To the right of the reference (left = its left + its width + dx, top = its top + dy), moved
// left as far as needed to end within the desktop width, but not past 0; then kept on its screen
// (KeepFormOnScreen), which may move it further or make it smaller.
void PlaceFormBeside(QWidget *form, const QWidget *reference, int dx, int dy);
// The position PlaceFormBeside starts from, before the window is kept on its screen: for a window
// not laid out yet, whose size is only fitted to the screen once it is shown.
QPoint PositionBeside(const QWidget *form, const QWidget *reference, int dx, int dy);

// Centres the window in the available area of its screen when it is first shown, at the size it
// has then, which its layout has given it; not at the size it had while it was being built.
void CentreWhenShown(QWidget *form);

// The frame rectangle moved, and where it is larger first shrunk, so that it lies inside `area`.
QRect FitRectInto(const QRect &frame, const QRect &area);
// The available area (screen less panels and task bars) of the screen the window is on.
QRect AvailableAreaOf(const QWidget *form);
// Keeps the window's frame, title bar included, inside `area`: moved in, and shrunk to it when
// larger. A window whose contents cannot shrink that far gets them in a scroll area first; a
// message box, which fits its own text to the screen, is only moved in.
void KeepFormInArea(QWidget *form, const QRect &area);
// The least size at which the window shows its contents without scrolling them: its own least
// size, or, once its contents scroll (KeepFormInArea), theirs with the scroll area around them.
QSize ContentsMinimumSize(const QWidget *form);
// Moves the window so that its frame, title bar included, starts at `at`, also before the window
// manager has framed it.
void MoveFrameTo(QWidget *form, const QPoint &at);
// Places a window not shown yet in the place of `replaced` (the window it replaces, or opens
// beside), as large as it: its frame where the frame of `replaced` stands on the screen, moved by
// `offset`, and its client area the size of that of `replaced`. Frame and client area are told
// apart by the window system, not by what a window was last told. A maximised or full-screen
// `replaced` gives its state, and the place and size it had before.
void TakePlaceOf(QWidget *form, const QWidget *replaced, QPoint offset = QPoint());
// KeepFormInArea with the available area of the window's screen.
void KeepFormOnScreen(QWidget *form);
// Makes the event filter of the whole application that `guard` holds, a child of the application
// named `name`, unless it is there already (a deleted one is made again).
void InstallApplicationGuard(QPointer<QObject> &guard, const char *name, QObject *(*make)(QObject *application));
// From here on every window of the program is kept on its screen as it is shown (and once more
// when the window manager has given it its frame). Installed once, by the main window.
void InstallWindowPlacementGuard();
// True while the guard's second look at a window just shown (a moment after it shows, when the
// window manager has framed it) is still to come.
bool PlacementCheckPending(const QWidget *form);

// Escape and the platform's close key (Ctrl+W) do what the window's Close or cancel button does:
// `close` runs, with its questions about unsaved edits. A drop-down list or menu that is open
// takes the key first, as it does in any dialog.
void AddCloseKeys(QWidget *window, const std::function<void()> &close);

// Orders Tab through the window's controls as its layouts place them: a box layout's items in
// turn, a grid's and a form's row by row, each row left to right (an item spanning rows after
// the rows it spans), each group (a widget with a layout of its own, a tab page) whole before
// the next. Controls outside the layouts keep their places after them.
void OrderTabsByLayout(QWidget *window);

// The first open window that `matches`, or null.
QWidget *FindOpenWindow(const std::function<bool(QWidget *)> &matches);
// Shows the window un-minimised, raises it above the others and gives it the focus.
void BringWindowToFront(QWidget *form);

// A window that asks about edits not yet saved before it closes (implemented by the windows that
// hold such edits). CloseAllOtherForms asks every such window before it closes any.
class ClosingQuestion {
public:
    virtual ~ClosingQuestion() = default;
    // Asks about the window's unsaved edits, saving them when the user says so; false when the
    // user chose to keep the window open. The answer holds for the window's next close.
    virtual bool AskBeforeClosing() = 0;
    // Drops an answer given, so that a later close asks again.
    virtual void ForgetClosingAnswer() = 0;
};

// Asks every open top-level window except the main form to close, as the user would. Every
// question about unsaved edits comes first: when the user cancels one, no window closes and
// every window keeps its edits. True when none is left open (a window may refuse, e.g. when its
// user cancels a question to save).
bool CloseAllOtherForms();
// The same for the open windows that `which` picks (never the main form), with the windows that
// they own: a project switch closes the windows of the old project this way.
bool CloseForms(const std::function<bool(QWidget *)> &which);

// The logical pixels per inch of the screen the control's window is on (96 once Qt has scaled
// for the monitor); the primary screen's for a control that has no window.
int GetControlPixelsPerInch(const QWidget *control);
// Scales the control's geometry and its children's by GetControlPixelsPerInch / 96.
void ScaleControlToMonitor(QWidget *control);
// Font size := ScaleFontSize(size, GetControlPixelsPerInch).
void ScaleFontToMonitor(QWidget *control);

// Whether the font draws every letter in the same width (measured: the font system does not mark
// every monospaced face as one).
bool DrawsFixedPitch(const QFont &font);
// A fixed-pitch font for texts in columns (card files, reports): `preferred` when the system
// draws it with a fixed pitch, else the desktop's fixed font when it is one (it may be unset and
// stand in for the proportional one), else the first fixed-pitch family installed. The pixel size
// of `preferred` is kept when it has one, else its point size.
QFont FixedPitchFont(const QFont &preferred);
// FixedPitchFont with the desktop's fixed font given: the choice itself, open to tests.
QFont FixedPitchFont(const QFont &preferred, const QFont &desktopFixed);
// "Courier New" at `pixelSize` (the application's font size when 0 or less), by FixedPitchFont.
QFont FixedPitchFont(int pixelSize);

// Draws the outline of MakeEllipseOutline (Gui/Logic/Drawing.h) with the painter's pen.
void DrawEllipse(QPainter &canvas, int cx, int cy, float a, float b, float orientation);
