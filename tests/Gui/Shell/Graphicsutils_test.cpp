#include <filesystem>
#include <fstream>

#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

#include "GuiTestApp.h"
#include "Gui/Shell/Dialogutils.h"
#include "Gui/Shell/Graphicsutils.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

class PlacementTest : public ::testing::Test {
protected:
    PlacementTest()
    {
        GuiTest::EnsureApplication();
        main.move(100, 50);
        main.resize(300, 200);
        SetApplicationMainForm(&main);
    }
    ~PlacementTest() override { SetApplicationMainForm(nullptr); }
    bool app_ = (GuiTest::EnsureApplication(), true); // before any widget member
    QWidget main;
};

TEST_F(PlacementTest, OverTheMainFormDefaultsTo20RightAnd60Below)
{
    QWidget form;
    PlaceFormOverMainForm(&form, 0, 0);
    EXPECT_EQ(form.pos(), QPoint(120, 110));
    PlaceFormOverMainForm(&form, 5, 0);
    EXPECT_EQ(form.pos(), QPoint(105, 50));
    PlaceFormOver(&form, nullptr, 5, 5); // no reference: nothing moves
    EXPECT_EQ(form.pos(), QPoint(105, 50));
}

TEST_F(PlacementTest, BesideTheMainFormStaysWithinTheDesktopButNotPastZero)
{
    const int desktop = QGuiApplication::primaryScreen()->virtualGeometry().width();
    QWidget form;
    form.resize(100, 80);
    PlaceFormBesideMainForm(&form, 0, 10);
    EXPECT_EQ(form.pos(), QPoint(100 + main.frameGeometry().width(), 60));

    form.resize(desktop - 50, 80); // would reach past the right edge: pulled back to end at it
    PlaceFormBesideMainForm(&form, 0, 0);
    EXPECT_EQ(form.x() + form.frameGeometry().width(), desktop);

    form.resize(desktop + 500, 80); // wider than the desktop: stops at 0
    PlaceFormBesideMainForm(&form, 0, 0);
    EXPECT_EQ(form.x(), 0);
}

TEST_F(PlacementTest, OnTheWorkAreaIsOffsetFromItsCorner)
{
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget form;
    PlaceFormOnWorkArea(&form, 0, 0);
    EXPECT_EQ(form.pos(), work.topLeft());
    PlaceFormOnWorkArea(&form, 7, 9);
    EXPECT_EQ(form.pos(), work.topLeft() + QPoint(7, 9));
}

TEST_F(PlacementTest, CloseAllOtherFormsLeavesOnlyTheMainForm)
{
    main.show();
    QWidget a, b;
    QDialog c;
    for (QWidget *w : {&a, &b, static_cast<QWidget *>(&c)})
        w->show();
    CloseAllOtherForms();
    EXPECT_TRUE(main.isVisible());
    EXPECT_FALSE(a.isVisible());
    EXPECT_FALSE(b.isVisible());
    EXPECT_FALSE(c.isVisible());
}

TEST(MonitorScaling, FollowsTheScreensLogicalDensity)
{
    GuiTest::EnsureApplication();
    QWidget form;
    QFont f = form.font();
    f.setPointSize(11);
    form.setFont(f);
    const int ppi = GetControlPixelsPerInch(&form);
    EXPECT_GT(ppi, 0);
    ScaleFontToMonitor(&form);
    EXPECT_EQ(form.font().pointSize(), (11 * ppi + 48) / 96);
    ScaleFontToMonitor(nullptr); // quietly nothing
    ScaleControlToMonitor(nullptr);
}

TEST(DrawEllipse, DrawsTheOutlineWithThePen)
{
    GuiTest::EnsureApplication();
    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setPen(Qt::black);
        DrawEllipse(p, 100, 100, 50.0f, 20.0f, 0.0f);
    }
    // With orientation 0 the a axis runs along y: its ends are inked, the centre is not.
    EXPECT_EQ(image.pixel(100, 50), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(100, 150), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(100, 100), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(80, 100), qRgb(0, 0, 0)); // the b axis end
}

class DialogSetupTest : public ::testing::Test {
protected:
    DialogSetupTest()
    {
        GuiTest::EnsureApplication();
        fs::create_directories(work);
        fs::create_directories(fallback);
        std::ofstream(work / "a.txt") << "x";
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setDirectory(dir.Path().string().c_str());
    }
    std::string Folder() const { return dialog.directory().absolutePath().toStdString(); }

    bool app_ = (GuiTest::EnsureApplication(), true);
    TestSupport::TempDir dir;
    fs::path work = dir / "work";
    fs::path fallback = dir / "fallback";
    QFileDialog dialog;
};

TEST_F(DialogSetupTest, OpenDialogStartsInTheFolderOfAListedFile)
{
    SetupOpenDialog(&dialog, (work / "a.txt").string() + " > 3 stations", fallback.string());
    EXPECT_EQ(Folder(), work.string());
    SetupOpenDialog(&dialog, (dir / "gone" / "b.txt").string(), fallback.string());
    EXPECT_EQ(Folder(), fallback.string());
}

TEST_F(DialogSetupTest, SaveDialogProposesTheName)
{
    SetupSaveDialog(&dialog, (work / "new.stn").string(), fallback.string());
    EXPECT_EQ(Folder(), work.string());
    ASSERT_FALSE(dialog.selectedFiles().isEmpty());
    EXPECT_EQ(fs::path(dialog.selectedFiles().first().toStdString()).filename(), "new.stn");
}

TEST_F(DialogSetupTest, FolderDialogWithAMissingFolderKeepsItsOwn)
{
    SetupFolderDialog(&dialog, "Open Databases Directory", (dir / "gone").string());
    EXPECT_EQ(dialog.fileMode(), QFileDialog::Directory);
    EXPECT_EQ(dialog.windowTitle(), "Open Databases Directory");
    EXPECT_EQ(Folder(), dir.Path().string());
    SetupFolderDialog(&dialog, "Set Working Folder", work.string());
    EXPECT_EQ(Folder(), work.string());
}

} // namespace
