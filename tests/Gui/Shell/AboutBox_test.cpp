#include "Gui/Shell/AboutBox.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "App/ApplicationConstants.h"
#include "Utils/UiHooks.h"
#include "Utils/Systemutils.h"
#include "Utils/Versioninfoutils.h"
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

} // namespace
