// The colours the program paints itself, kept readable on whatever palette the desktop gives:
// every background the program sets comes with a text colour, and every text colour it picks
// (warnings, links, the compute buttons) is checked against the background it stands on.
#pragma once

#include <QColor>
#include <QPalette>

class QWidget;

namespace Gui {

// The least contrast between text and its background that the program accepts (WCAG AA).
inline constexpr double MinTextContrast = 4.5;

// The relative luminance of a colour (0 black .. 1 white), as WCAG defines it.
double RelativeLuminance(const QColor &colour);

// The contrast ratio of two colours, from 1 (the same) to 21 (black on white).
double ContrastRatio(const QColor &a, const QColor &b);

// Black or white, whichever reads better on `background`.
QColor TextColourFor(const QColor &background);

// `wanted`, made lighter or darker (its hue kept) until it stands at least `ratio` against
// `background`; `wanted` itself when it already does.
QColor ReadableOn(const QColor &wanted, const QColor &background, double ratio = MinTextContrast);

// The red of warnings (a missing path, a deprecated record), readable on `background`.
QColor WarningColour(const QColor &background);

// The palette's link colour, readable on the palette's window colour.
QColor LinkColour(const QPalette &palette);

// Paints a field's background and sets the text colour with it, so that the text stays readable
// whatever the desktop's palette (a light fill keeps dark text on a dark desktop too).
void PaintField(QWidget *field, const QColor &background);

// Sets the colour of a control's text (labels, buttons, fields), readable on the control's own
// background: `wanted` adjusted by ReadableOn against the palette's window, button or base colour.
void SetTextColour(QWidget *control, const QColor &wanted);

// Undoes SetTextColour: the control's text takes the colour of its parent's palette again.
void ResetTextColour(QWidget *control);

} // namespace Gui
