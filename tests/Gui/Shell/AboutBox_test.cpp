#include "Gui/Shell/AboutBox.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "App/ApplicationConstants.h"
#include "Utils/UiHooks.h"
#include "Utils/Systemutils.h"
#include "Utils/Versioninfoutils.h"
#include "Readability.h"
#include "ShellTest.h"

namespace {

TEST(AboutBox, ShowsTheProgramAndOpensTheAddressesNotTheTexts)
{
    GuiTest::EnsureApplication();
    std::vector<std::string> opened;
    Utils::SetShellOpenHook([&opened](const std::string &path) {
        opened.push_back(path);
        return true;
    });

    Gui::TAboutBox box(nullptr, "ZELQ - Kelvarin Survey - 1.00");
    box.show();
    EXPECT_EQ(box.windowTitle(), "ZELQ - Kelvarin Survey - 1.00");
    EXPECT_EQ(box.Title->text(), "Kelvarin");
    // One version text: the one the main window's caption ends with.
    EXPECT_EQ(box.Version->text().toStdString(), GetProgramVersion());
    EXPECT_TRUE(QString::fromStdString(GetMainWindowCaption("")).endsWith(" - " + box.Version->text()));
    EXPECT_TRUE(box.Copyright->text().startsWith("Copyright"));
    EXPECT_TRUE(box.BuildDate->isVisible());
    EXPECT_FALSE(box.BuildDate->text().isEmpty());
    EXPECT_TRUE(box.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(box.minimumSize(), box.maximumSize()); // not resizable
    EXPECT_EQ(box.WebLink->text(), CompanyWebHost);

    QTest::mouseClick(box.WebLink, Qt::LeftButton);
    QTest::mouseClick(box.EmailLink, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], CompanyWebAddress);
    EXPECT_EQ(opened[1], std::string("mailto:") + CompanySupportMail);
    Utils::SetShellOpenHook(nullptr);

    QTest::mouseClick(box.OKButton, Qt::LeftButton);
    EXPECT_EQ(box.result(), QDialog::Accepted);

    Gui::TAboutBox undated(nullptr, "x", 0);
    undated.show();
    EXPECT_FALSE(undated.BuildDate->isVisible());
    EXPECT_FALSE(undated.BuildDateCaption->isVisible());
    EXPECT_TRUE(undated.WebLink->isVisible());
}

// The links take the desktop's link colour, drawn at 4.5:1 or more on the box: as it stands where
// it reads, made lighter or darker (still blue) where the desktop's own would not.
TEST(AboutBox, LinksReadInTheDesktopsLinkColourOnDarkAndLightDesktops)
{
    GuiTest::EnsureApplication();
    QPalette darkWithPlainBlue = GuiTest::DarkPalette();
    darkWithPlainBlue.setColor(QPalette::Link, QColor(0, 0, 255));
    const struct {
        const char *desktop;
        QPalette palette;
        bool linkReads;
    } cases[] = {{"dark", GuiTest::DarkPalette(), true},
                 {"dark with plain blue links", darkWithPlainBlue, false},
                 {"light", GuiTest::LightPalette(), true}};
    for (const auto &c : cases) {
        GuiTest::ApplicationPalette applied(c.palette);
        Gui::TAboutBox box(nullptr, "x");
        box.show();
        for (QLabel *link : {box.WebLink, box.EmailLink}) {
            const GuiTest::RenderedText read = GuiTest::ReadRenderedText(link, 0);
            EXPECT_GE(read.contrast, Gui::MinTextContrast)
                << c.desktop << ": " << read.text.name().toStdString() << " on " << read.ground.name().toStdString();
            const QColor shown = link->palette().color(QPalette::WindowText);
            if (c.linkReads) {
                EXPECT_EQ(shown, c.palette.color(QPalette::Link)) << c.desktop;
            }
            EXPECT_NEAR(shown.hslHue(), c.palette.color(QPalette::Link).hslHue(), 2) << c.desktop;
        }
    }
}

// The OK button keeps its designed size at the usual fonts and grows to its text at large ones,
// in whichever of the common desktop families the desktop uses; the box grows with it where the
// designed size is too small, and stays fixed.
TEST(AboutBox, OkButtonIsSizedToItsTextAtALargeDesktopFont)
{
    GuiTest::EnsureApplication();
    for (const QString &family : GuiTest::DesktopFontFamilies()) {
        for (const int points : {0, 9, 14, 24, 36}) {
            QFont font = GuiTest::FontOfPoints(points);
            font.setFamily(family);
            GuiTest::ApplicationFont applied(font);
            Gui::TAboutBox box(nullptr, "x");
            box.show();
            const QSize needed = box.OKButton->sizeHint().expandedTo(QSize(82, 25));
            EXPECT_TRUE(GuiTest::WaitFor([&] {
                return box.OKButton->size() == needed && box.ButtonsPanel->rect().contains(box.OKButton->geometry());
            })) << family.toStdString() << " at " << points << " pt: " << box.OKButton->width() << "x"
                << box.OKButton->height() << ", needs " << needed.width() << "x" << needed.height();
            EXPECT_EQ(box.minimumSize(), box.maximumSize());
            EXPECT_GE(box.height(), 409);
            EXPECT_GE(box.width(), 453);
            if (points == 0) {
                EXPECT_EQ(box.size(), QSize(453, 409)) << family.toStdString();
            }
        }
    }
}

// A change of the desktop's font while the box is open reaches the button too.
TEST(AboutBox, OkButtonFollowsAChangeOfTheDesktopFont)
{
    GuiTest::EnsureApplication();
    Gui::TAboutBox box(nullptr, "x");
    box.show();
    GuiTest::ApplicationFont applied(GuiTest::FontOfPoints(30));
    EXPECT_TRUE(GuiTest::WaitFor([&] {
        return box.OKButton->height() == box.OKButton->sizeHint().height() && box.OKButton->height() > 25 &&
               box.ButtonsPanel->rect().contains(box.OKButton->geometry());
    })) << box.OKButton->height() << " of " << box.OKButton->sizeHint().height();
}

} // namespace
