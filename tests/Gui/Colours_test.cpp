// The colours the program paints: contrast as the web's accessibility rules measure it, the text
// colour that goes with a painted ground, and a wanted colour made readable on a ground.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "GuiTestApp.h"
#include "Gui/Colours.h"

namespace {

TEST(Colours, ContrastIsMeasuredAsTheAccessibilityRulesDo)
{
    EXPECT_NEAR(Gui::ContrastRatio(Qt::white, Qt::black), 21.0, 1e-9);
    EXPECT_NEAR(Gui::ContrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(Gui::ContrastRatio(QColor(0x77, 0x77, 0x77), QColor(0x77, 0x77, 0x77)), 1.0, 1e-9);
    // What a dark desktop made of the fixed colours: white on the fresh and stale grounds, the
    // old red of a missing path and the plain blue of links on the window.
    const QColor window(0x22, 0x20, 0x20);
    EXPECT_NEAR(Gui::ContrastRatio(Qt::white, QColor(0xc0, 0xff, 0xc0)), 1.15, 0.01);
    EXPECT_NEAR(Gui::ContrastRatio(Qt::white, QColor(0xff, 0xc0, 0xc0)), 1.55, 0.01);
    EXPECT_NEAR(Gui::ContrastRatio(QColor(0xb0, 0, 0), window), 2.20, 0.01);
    EXPECT_NEAR(Gui::ContrastRatio(QColor(0, 0, 0xff), window), 1.89, 0.01);
    EXPECT_NEAR(Gui::ContrastRatio(Qt::red, QColor(0x5b, 0x5b, 0x5e)), 1.69, 0.01);
}

// A wanted colour is kept where it reads and otherwise made lighter or darker, its hue kept, until
// it reads: on light and dark grounds, the greys between and the program's own light fills.
TEST(Colours, AWantedColourIsMadeReadableKeepingItsHue)
{
    const QColor grounds[] = {Qt::white,           Qt::black,           QColor(0x22, 0x20, 0x20),
                              QColor(0x3d, 0x3d, 0x3d), QColor(0x5b, 0x5b, 0x5e), QColor(0xef, 0xef, 0xef),
                              QColor(0x80, 0x80, 0x80), QColor(0xc0, 0xff, 0xc0), QColor(0xff, 0xc0, 0xc0)};
    const QColor wanted[] = {Qt::red, QColor(0xb0, 0, 0), QColor(0, 0, 0xff), QColor(0x8a, 0xb4, 0xf8)};
    for (const QColor &ground : grounds) {
        EXPECT_GE(Gui::ContrastRatio(Gui::TextColourFor(ground), ground), Gui::MinTextContrast)
            << ground.name().toStdString();
        for (const QColor &colour : wanted) {
            const QColor readable = Gui::ReadableOn(colour, ground);
            EXPECT_GE(Gui::ContrastRatio(readable, ground), Gui::MinTextContrast)
                << colour.name().toStdString() << " on " << ground.name().toStdString();
            if (Gui::ContrastRatio(colour, ground) >= Gui::MinTextContrast) {
                EXPECT_EQ(readable, colour) << "kept where it reads";
            } else if (readable != Qt::black && readable != Qt::white) {
                EXPECT_NEAR(readable.hslHue(), colour.hslHue(), 2) << colour.name().toStdString();
            }
        }
        const QColor warning = Gui::WarningColour(ground);
        EXPECT_GE(Gui::ContrastRatio(warning, ground), Gui::MinTextContrast) << ground.name().toStdString();
    }
}

// A painted field gets the text colour with its ground; a control's text colour is made readable
// on the control's own ground (a button's, a label's window) and goes back to its parent's.
TEST(Colours, PaintedControlsCarryTheirTextColour)
{
    GuiTest::EnsureApplication();
    QWidget parent;
    QPalette dark = parent.palette();
    dark.setColor(QPalette::Window, QColor(0x22, 0x20, 0x20));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Base, QColor(0x3d, 0x3d, 0x3d));
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::Button, QColor(0x5b, 0x5b, 0x5e));
    dark.setColor(QPalette::ButtonText, Qt::white);
    parent.setPalette(dark);
    auto *edit = new QLineEdit(&parent);
    Gui::PaintField(edit, QColor(0xc0, 0xff, 0xc0));
    EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(0xc0, 0xff, 0xc0));
    EXPECT_EQ(edit->palette().color(QPalette::Text), QColor(Qt::black));

    auto *button = new QPushButton("Compute", &parent);
    Gui::SetTextColour(button, Qt::red);
    EXPECT_GE(Gui::ContrastRatio(button->palette().color(QPalette::ButtonText), dark.color(QPalette::Button)),
              Gui::MinTextContrast);
    auto *label = new QLabel("/gone", &parent);
    Gui::SetTextColour(label, Gui::WarningColour(label->palette().color(QPalette::Window)));
    EXPECT_GE(Gui::ContrastRatio(label->palette().color(QPalette::WindowText), dark.color(QPalette::Window)),
              Gui::MinTextContrast);
    Gui::ResetTextColour(label);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::white));
}

} // namespace
