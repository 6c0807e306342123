// What the GUI tests need to see that a window reads on the desktop it is shown on: the light and
// the dark palettes the application may be given (a dark one as the desktops' dark colour schemes
// give it), a palette or font set on the application for one test, and the contrast of the text
// a control shows, read from its rendered pixels.
#pragma once

#include <algorithm>
#include <map>
#include <string>

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QImage>
#include <QPalette>
#include <QStringList>
#include <QStyle>
#include <QWidget>
#include <gtest/gtest.h>

#include "Gui/Colours.h"

namespace GuiTest {

// A dark desktop: window #222020, base #3D3D3D, buttons #5B5B5E, white text; its link colour is a
// readable light blue.
inline QPalette DarkPalette()
{
    QPalette p;
    const QColor window(0x22, 0x20, 0x20), base(0x3d, 0x3d, 0x3d), button(0x5b, 0x5b, 0x5e);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Window, window);
        p.setColor(group, QPalette::WindowText, Qt::white);
        p.setColor(group, QPalette::Base, base);
        p.setColor(group, QPalette::AlternateBase, window);
        p.setColor(group, QPalette::Text, Qt::white);
        p.setColor(group, QPalette::Button, button);
        p.setColor(group, QPalette::ButtonText, Qt::white);
        p.setColor(group, QPalette::BrightText, Qt::red);
        p.setColor(group, QPalette::Highlight, QColor(0x30, 0x8c, 0xc6));
        p.setColor(group, QPalette::HighlightedText, Qt::white);
        p.setColor(group, QPalette::Link, QColor(0x8a, 0xb4, 0xf8));
        p.setColor(group, QPalette::ToolTipBase, window);
        p.setColor(group, QPalette::ToolTipText, Qt::white);
        p.setColor(group, QPalette::Light, button.lighter(150));
        p.setColor(group, QPalette::Midlight, button.lighter(125));
        p.setColor(group, QPalette::Mid, button.darker(150));
        p.setColor(group, QPalette::Dark, button.darker(200));
        p.setColor(group, QPalette::Shadow, Qt::black);
    }
    p.setColor(QPalette::Disabled, QPalette::Window, window);
    p.setColor(QPalette::Disabled, QPalette::Base, window);
    p.setColor(QPalette::Disabled, QPalette::Button, button);
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x9a, 0x9a, 0x9a));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x9a, 0x9a, 0x9a));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0xa8, 0xa8, 0xa8));
    return p;
}

// The style's own light palette.
inline QPalette LightPalette() { return QApplication::style()->standardPalette(); }

// The two desktops, named for the messages of the tests that run on both.
inline std::map<std::string, QPalette> Desktops() { return {{"dark", DarkPalette()}, {"light", LightPalette()}}; }

// Sets the application's palette for as long as it lives; the one before comes back after.
class ApplicationPalette {
public:
    explicit ApplicationPalette(const QPalette &palette) : old_(QApplication::palette())
    {
        QApplication::setPalette(palette);
    }
    ~ApplicationPalette() { QApplication::setPalette(old_); }
    ApplicationPalette(const ApplicationPalette &) = delete;
    ApplicationPalette &operator=(const ApplicationPalette &) = delete;

private:
    QPalette old_;
};

// Sets the application's font for as long as it lives (a larger system font, as a desktop sets it).
class ApplicationFont {
public:
    explicit ApplicationFont(const QFont &font) : old_(QApplication::font()) { QApplication::setFont(font); }
    ~ApplicationFont() { QApplication::setFont(old_); }
    ApplicationFont(const ApplicationFont &) = delete;
    ApplicationFont &operator=(const ApplicationFont &) = delete;

private:
    QFont old_;
};

// The application's font, at `points` points when that is more than 0.
inline QFont FontOfPoints(int points)
{
    QFont font = QApplication::font();
    if (points > 0)
        font.setPointSize(points);
    return font;
}

// The families to try a window in: the desktop's own (the application's font) and those of the
// common desktop fonts that are installed, each once.
inline QStringList DesktopFontFamilies()
{
    QStringList families{QApplication::font().family()};
    for (const char *family : {"DejaVu Sans", "Noto Sans", "Nimbus Sans", "Liberation Sans"})
        if (QFontDatabase::hasFamily(family) && !families.contains(family))
            families << family;
    return families;
}

// The text a control shows as it is drawn: its ground (the commonest colour of the area) and the
// colour that stands out most from it (the strokes of the letters), with their contrast.
struct RenderedText {
    QColor ground;
    QColor text;
    double contrast = 1;
};

// Reads `area` of the control's rendering (the whole control, less `inset` pixels on each side
// so that a frame is left out, when `area` is empty).
inline RenderedText ReadRenderedText(QWidget *control, int inset = 4, QRect area = QRect())
{
    if (area.isEmpty())
        area = control->rect().adjusted(inset, inset, -inset, -inset);
    const QImage image = control->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    RenderedText result;
    if (counts.empty())
        return result;
    result.ground = QColor(std::max_element(counts.begin(), counts.end(), [](const auto &a, const auto &b) {
                               return a.second < b.second;
                           })->first);
    result.text = result.ground;
    for (const auto &[rgb, count] : counts) {
        const double contrast = Gui::ContrastRatio(QColor(rgb), result.ground);
        if (contrast > result.contrast) {
            result.contrast = contrast;
            result.text = QColor(rgb);
        }
    }
    return result;
}

// Expects the control's text, as drawn, at 4.5:1 or more on its ground; `where` names the case.
inline void ExpectReadable(QWidget *control, const std::string &where)
{
    const RenderedText read = ReadRenderedText(control);
    EXPECT_GE(read.contrast, Gui::MinTextContrast)
        << where << " " << control->objectName().toStdString() << ": " << read.text.name().toStdString()
        << " on " << read.ground.name().toStdString();
}

} // namespace GuiTest
