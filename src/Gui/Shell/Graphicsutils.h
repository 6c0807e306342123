// Placing windows on the screen, closing the secondary windows, scaling to the monitor's pixel
// density and drawing rotated ellipses. Every function returns quietly when a window it needs
// is missing.
//
// Positions are those of the window frame (QWidget::pos), sizes those of its client area; the
// work area is the available geometry of the primary screen, the desktop the virtual geometry
// of all screens.
#pragma once

class QPainter;
class QWidget;

// The application's main window: the reference of the "...MainForm" functions and the one
// window that CloseAllOtherForms leaves open. Set by the main window when it is built.
void SetApplicationMainForm(QWidget *form);
QWidget *GetApplicationMainForm();

// left = the work area's left + dx, top = the work area's top + dy.
void PlaceFormOnWorkArea(QWidget *form, int dx, int dy);
// PlaceFormOver(form, the main form, dx, dy).
void PlaceFormOverMainForm(QWidget *form, int dx, int dy);
// At the reference's top-left + (dx, dy); with dx = dy = 0 at + (20, 60).
void PlaceFormOver(QWidget *form, const QWidget *reference, int dx, int dy);
// PlaceFormBeside(form, the main form, dx, dy).
void PlaceFormBesideMainForm(QWidget *form, int dx, int dy);
// To the right of the reference (left = its left + its width + dx, top = its top + dy), moved
// left as far as needed to end within the desktop width, but not past 0.
void PlaceFormBeside(QWidget *form, const QWidget *reference, int dx, int dy);

// Asks every open top-level window except the main form to close, as the user would.
void CloseAllOtherForms();

// The logical pixels per inch of the screen the control's window is on (96 once Qt has scaled
// for the monitor); the primary screen's for a control that has no window.
int GetControlPixelsPerInch(const QWidget *control);
// Scales the control's geometry and its children's by GetControlPixelsPerInch / 96.
void ScaleControlToMonitor(QWidget *control);
// Font size := ScaleFontSize(size, GetControlPixelsPerInch).
void ScaleFontToMonitor(QWidget *control);

// Draws the outline of MakeEllipseOutline (Gui/Logic/Drawing.h) with the painter's pen.
void DrawEllipse(QPainter &canvas, int cx, int cy, float a, float b, float orientation);
