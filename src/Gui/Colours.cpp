/*
 * Computes WCAG contrast between colours and uses it to choose text colours that stay readable,
 * then writes those colours into widget palettes. RelativeLuminance feeds ContrastRatio, which
 * TextColourFor uses to pick black or white and ReadableOn uses to shift a wanted colour's
 * lightness until it reaches a ratio. RolesOf decides which palette roles a widget draws its text
 * and background with, so that PaintField, SetTextColour and ResetTextColour change the roles that
 * widget actually paints. WarningColour and LinkColour are ReadableOn applied to a fixed red and
 * to the palette's own link colour.
 */
#include "Gui/Colours.h"

#include <algorithm>
#include <cmath>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace Gui {
namespace {

// Converts one sRGB channel (0..1) to linear light: a straight line below 0.04045, the 2.4 power
// curve above it.
double Linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// The roles a control draws its text and its background with.
struct Roles {
    QPalette::ColorRole text;
    QPalette::ColorRole background;
};

// Buttons and combo boxes are tested first, then the text-entry widgets; any other widget, a label
// for instance, falls back to the window roles.
Roles RolesOf(const QWidget *control)
{
    if (qobject_cast<const QAbstractButton *>(control) || qobject_cast<const QComboBox *>(control))
        return {QPalette::ButtonText, QPalette::Button};
    if (qobject_cast<const QLineEdit *>(control) || qobject_cast<const QAbstractSpinBox *>(control) ||
        qobject_cast<const QTextEdit *>(control) || qobject_cast<const QPlainTextEdit *>(control))
        return {QPalette::Text, QPalette::Base};
    return {QPalette::WindowText, QPalette::Window};
}

} // namespace

double RelativeLuminance(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * Linear(rgb.redF()) + 0.7152 * Linear(rgb.greenF()) + 0.0722 * Linear(rgb.blueF());
}

// Which colour is passed first does not matter. Example: white has luminance 1 and black 0, giving
// (1 + 0.05) / (0 + 0.05) = 21; two equal colours give 1.
double ContrastRatio(const QColor &a, const QColor &b)
{
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// On a tie black wins, because the test is >=.
QColor TextColourFor(const QColor &background)
{
    return ContrastRatio(background, Qt::black) >= ContrastRatio(background, Qt::white) ? QColor(Qt::black)
                                                                                         : QColor(Qt::white);
}

QColor ReadableOn(const QColor &wanted, const QColor &background, double ratio)
{
    if (ContrastRatio(wanted, background) >= ratio)
        return wanted;
    // Towards the end of the lightness scale that is farther from the background, in steps small
    // enough to stop near the least change; black or white at the end reach any ratio up to 21
    // on one side or the other. A tenth beyond the ratio asked for, so that the shading a style
    // gives its buttons leaves the text as readable.
    const double target = std::min(21.0, ratio * 1.1);
    // Moves towards white when white reads better on the background, otherwise towards black.
    // Example: the ratio 4.5 gives a target of 4.95, and a ratio of 20 is capped at 21.
    const bool lighter = TextColourFor(background) == QColor(Qt::white);
    const QColor hsl = wanted.toHsl();
    const float hue = hsl.hslHueF();
    const float saturation = hsl.hslSaturationF();
    float lightness = hsl.lightnessF();
    // 100 steps of 0.01 cover the whole lightness range from either end. Once lightness is clamped
    // at 0 or 1 the same colour is tested again, so a target that pure black or white cannot reach
    // ends at the fallback below.
    for (int step = 0; step < 100; ++step) {
        lightness = lighter ? std::min(1.0f, lightness + 0.01f) : std::max(0.0f, lightness - 0.01f);
        const QColor candidate = QColor::fromHslF(hue, saturation, lightness).toRgb();
        if (ContrastRatio(candidate, background) >= target)
            return candidate;
    }
    // No step reached the target: plain black or white is returned, whichever contrasts more.
    return TextColourFor(background);
}

QColor WarningColour(const QColor &background)
{
    return ReadableOn(QColor(0xb0, 0x00, 0x00), background);
}

QColor LinkColour(const QPalette &palette)
{
    return ReadableOn(palette.color(QPalette::Link), palette.color(QPalette::Window));
}

// setColor without a colour group sets every group, so the fill and its text also hold when the
// window is inactive or the control is disabled.
void PaintField(QWidget *field, const QColor &background)
{
    QPalette palette = field->palette();
    const Roles roles = RolesOf(field);
    palette.setColor(roles.background, background);
    palette.setColor(roles.text, TextColourFor(background));
    field->setPalette(palette);
}

void SetTextColour(QWidget *control, const QColor &wanted)
{
    QPalette palette = control->palette();
    const Roles roles = RolesOf(control);
    // Only the Active and Inactive groups are set, each against its own group's background; the
    // Disabled text colour is left as it was.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, roles.text, ReadableOn(wanted, palette.color(group, roles.background)));
    control->setPalette(palette);
}

void ResetTextColour(QWidget *control)
{
    QPalette palette = control->palette();
    // The colour comes from the parent's palette, or from the application palette for this
    // widget's class when there is no parent; only the text role is copied back.
    const QPalette inherited = control->parentWidget() ? control->parentWidget()->palette() : QApplication::palette(control);
    const QPalette::ColorRole role = RolesOf(control).text;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, role, inherited.color(group, role));
    control->setPalette(palette);
}

} // namespace Gui
