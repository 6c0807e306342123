#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <QCloseEvent>
#include <QDialog>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTest>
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

// A window that will not close.
class Refusing : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void closeEvent(QCloseEvent *event) override { event->ignore(); }
};

// A field of the given least size laid out in the form (which gets a layout when it has none).
QLineEdit *AddField(QWidget &form, QSize minimum)
{
    if (!form.layout())
        new QVBoxLayout(&form);
    auto *field = new QLineEdit(&form);
    field->setMinimumSize(minimum);
    form.layout()->addWidget(field);
    return field;
}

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

// A window asked to centre is centred at the size it has when it shows (its layout may have grown
// it since), in the available area, not put beside the main window as other windows are; one
// placed after the asking stays where it was placed.
TEST_F(PlacementTest, CentredAtTheSizeItShowsWith)
{
    main.show();
    InstallWindowPlacementGuard();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget grown;
    grown.resize(100, 80);
    CentreWhenShown(&grown);
    grown.resize(300, 200); // what its layout did after
    grown.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grown));
    EXPECT_LE(std::abs(grown.frameGeometry().center().x() - area.center().x()), 1);
    EXPECT_LE(std::abs(grown.frameGeometry().center().y() - area.center().y()), 1);

    QWidget placed;
    placed.resize(100, 80);
    CentreWhenShown(&placed);
    placed.move(40, 30);
    placed.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&placed));
    EXPECT_EQ(placed.pos(), QPoint(40, 30));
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

// A folder that cannot be reached (a work folder on a drive not there) opens the chooser in the
// home folder, not in the folder the program was started from; so too a file chooser whose
// path and fallback are both gone.
TEST_F(DialogSetupTest, ChoosersOfAFolderThatCannotBeReachedOpenAtHome)
{
    const std::string home = QDir::homePath().toStdString();
    ASSERT_NE(QDir::currentPath().toStdString(), dir.Path().string());
    SetupFolderDialog(&dialog, "Open Databases Directory", (dir / "gone").string());
    EXPECT_EQ(dialog.fileMode(), QFileDialog::Directory);
    EXPECT_EQ(dialog.windowTitle(), "Open Databases Directory");
    EXPECT_EQ(Folder(), home);
    SetupFolderDialog(&dialog, "Set Working Folder", work.string());
    EXPECT_EQ(Folder(), work.string());
    SetupFolderDialog(&dialog, "Select Folder", "");
    EXPECT_EQ(Folder(), home);
    SetupOpenDialog(&dialog, (dir / "gone" / "b.txt").string(), (dir / "gone too").string());
    EXPECT_EQ(Folder(), home);
    SetupSaveDialog(&dialog, (dir / "gone" / "b.stn").string(), "");
    EXPECT_EQ(Folder(), home);
}

} // namespace

namespace {

TEST(FitRectInto, MovesTheFrameInsideTheAreaAndShrinksWhatIsLarger)
{
    const QRect area(0, 30, 1280, 770); // a panel of 30 pixels at the top
    struct Case {
        const char *name;
        QRect frame;
        QRect expected;
    };
    const Case cases[] = {
        {"inside stays", QRect(100, 100, 400, 300), QRect(100, 100, 400, 300)},
        {"title bar above the area", QRect(900, -20, 300, 200), QRect(900, 30, 300, 200)},
        {"past the right edge", QRect(504, 50, 1000, 400), QRect(280, 50, 1000, 400)},
        {"past the bottom", QRect(10, 700, 300, 200), QRect(10, 600, 300, 200)},
        {"wider than the area", QRect(504, 50, 1500, 400), QRect(0, 50, 1280, 400)},
        {"larger both ways", QRect(-50, -50, 2000, 2000), area},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FitRectInto(c.frame, area), c.expected);
    }
}

// A window whose contents need more room than the area gets them in a scroll area and fits.
TEST_F(PlacementTest, AWindowLargerThanTheAreaIsShrunkAndScrolls)
{
    QWidget form;
    QLineEdit *field = AddField(form, QSize(900, 700));
    field->setObjectName("Field");
    form.resize(1000, 800);
    form.move(300, -20);
    const QRect area(0, 0, 640, 480);
    KeepFormInArea(&form, area);
    EXPECT_TRUE(area.contains(QRect(form.pos(), form.size())));
    EXPECT_EQ(form.size(), area.size());
    auto *scroll = form.findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(form.findChild<QLineEdit *>("Field")->parentWidget(), scroll->widget());
    form.show();
    EXPECT_GE(field->width(), 900); // the field keeps its size and scrolls
}

// A window placed while it is being shown (as every window is) keeps its contents on view when
// they go into a scroll area; a part the window hid stays hidden.
TEST_F(PlacementTest, AWindowAlreadyShownKeepsItsContentsVisibleWhenTheyScroll)
{
    QWidget form;
    QLineEdit *field = AddField(form, QSize(900, 700));
    QLineEdit *hidden = AddField(form, QSize(0, 0));
    hidden->hide();
    form.show();
    KeepFormInArea(&form, QRect(0, 0, 640, 480));
    ASSERT_NE(form.findChild<QScrollArea *>(), nullptr);
    EXPECT_TRUE(field->isVisible());
    EXPECT_FALSE(hidden->isVisible());
}

// The placement of windows as they are shown puts a window that nothing placed beside the main
// window; a dialog with a parent (a message box, a question) opens over that parent instead.
TEST_F(PlacementTest, ADialogWithAParentOpensOverItsParent)
{
    InstallWindowPlacementGuard();
    main.show();
    QWidget owner;
    owner.setGeometry(400, 300, 300, 200);
    owner.show();
    QDialog dialog(&owner);
    dialog.resize(120, 80);
    dialog.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(owner.frameGeometry().contains(dialog.frameGeometry().center()))
        << dialog.frameGeometry().x() << "," << dialog.frameGeometry().y();

    QWidget unplaced;
    unplaced.resize(120, 80);
    unplaced.show();
    QCoreApplication::processEvents();
    EXPECT_GE(unplaced.frameGeometry().left(), main.frameGeometry().right()) << "beside the main window";
}

// A form made narrower than its contents and too tall for the area scrolls up and down only:
// it is as wide as its contents need, not the width it was made with.
TEST_F(PlacementTest, AWindowTooTallKeepsTheWidthItsContentsNeed)
{
    QWidget form;
    QLineEdit *field = AddField(form, QSize(500, 700));
    form.resize(300, 800);
    form.move(50, 0);
    const QRect area(0, 0, 800, 480);
    KeepFormInArea(&form, area);
    EXPECT_TRUE(area.contains(QRect(form.pos(), form.size())));
    EXPECT_EQ(form.height(), 480);
    EXPECT_GE(form.width(), 500);
    EXPECT_LE(form.width(), 800);
    form.show();
    EXPECT_GE(field->width(), 500); // whole across, scrolled only up and down
}

// A form made smaller than its contents need (its own minimum lets the user shrink it later)
// opens as large as they need when the area has room, with nothing scrolled or cut off.
TEST_F(PlacementTest, AFormSmallerThanItsContentsOpensAsLargeAsTheyNeed)
{
    QWidget form;
    AddField(form, QSize(600, 300));
    form.setMinimumSize(200, 150);
    form.resize(400, 350);
    form.move(100, 50);
    const QRect area(0, 0, 1280, 800);
    KeepFormInArea(&form, area);
    EXPECT_EQ(form.findChild<QScrollArea *>(), nullptr);
    EXPECT_GE(form.width(), 600);
    EXPECT_EQ(form.height(), 350);
    EXPECT_TRUE(area.contains(QRect(form.pos(), form.size())));
}

TEST_F(PlacementTest, CloseAllOtherFormsTellsWhenAWindowStaysOpen)
{
    main.show();
    Refusing refusing;
    QWidget other;
    refusing.show();
    other.show();
    EXPECT_FALSE(CloseAllOtherForms());
    EXPECT_TRUE(refusing.isVisible());
    EXPECT_FALSE(other.isVisible());
    refusing.hide();
    EXPECT_TRUE(CloseAllOtherForms());
}

TEST_F(PlacementTest, AnOpenWindowIsFoundAndBroughtBack)
{
    QWidget form;
    form.setObjectName("Wanted");
    const auto wanted = [](QWidget *w) { return w->objectName() == "Wanted"; };
    EXPECT_EQ(FindOpenWindow(wanted), nullptr); // not shown yet
    form.showMinimized();
    EXPECT_EQ(FindOpenWindow(wanted), &form);
    BringWindowToFront(&form);
    EXPECT_FALSE(form.isMinimized());
    EXPECT_TRUE(form.isVisible());
}

} // namespace

namespace {

// A view that refuses to close on its own (it lives as long as its owner) goes with its owner;
// a window that refuses and whose owner stays keeps the answer "not all closed".
TEST_F(PlacementTest, AWindowThatRefusesGoesWithItsOwner)
{
    main.show();
    QWidget owner;
    auto *view = new Refusing(&owner, Qt::Window);
    owner.show();
    view->show();
    EXPECT_TRUE(CloseAllOtherForms());
    EXPECT_FALSE(owner.isVisible());
    EXPECT_FALSE(view->isVisible());

    Refusing alone(&main, Qt::Window);
    alone.show();
    EXPECT_FALSE(CloseAllOtherForms());
    EXPECT_TRUE(alone.isVisible());
    EXPECT_TRUE(main.isVisible());
}

} // namespace
