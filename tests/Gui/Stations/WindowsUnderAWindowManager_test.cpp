// Windows under a real window manager (openbox on an Xvfb screen of 1366 x 768, the application
// on xcb), which frames them with a title bar and borders as a user's desktop does: where a window
// opens is where its frame stands on the screen. The main window stands at the top left and the
// placement guard is installed, as in the program. Skipped, saying why, where Xvfb or openbox is
// not installed or does not start.
//
// With ZELQ_WM_SHOTS naming a folder, the screen is saved there (PNG) before the first step and
// after the last, to be looked at.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include "Domain/EPSG/Entities/EntityTypes.h"
#include "Gui/Database/DBFormFactory.h"
#include "Gui/Database/DetailForms.h"
#include "Gui/Database/ExtentDetailsForm.h"
#include "Gui/Shell/Graphicsutils.h"
#include "Gui/Stations/StationDetails.h"
#include "Gui/Stations/StationForm.h"
#include "StationWindowFixture.h"
#include "WindowManagerDisplay.h"

namespace {

using Gui::TStationDetails;

// Why the display could not be had; empty when it runs. Started once, before the application.
const std::string &DisplayRefused()
{
    static GuiTest::WindowManagerDisplay display;
    static const std::string why = display.Start(1366, 768);
    return why;
}

class WindowManagerTest : public PlacedWindowTest {
protected:
    void SetUp() override
    {
        if (!DisplayRefused().empty())
            GTEST_SKIP() << DisplayRefused();
        PlacedWindowTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        // The window manager runs once it frames the main window.
        if (!GuiTest::WaitFor([this] { return Framed(main); }))
            GTEST_SKIP() << "openbox framed no window on the display";
        for (int i = 0; i < 12; ++i)
            Add(Ed50Station("Pillar " + std::to_string(i + 1), 50.5 + 0.01 * i, 2.25, 100));
    }
    // Shown, framed by the window manager, and placed by the program (no placement check to come).
    static bool Framed(QWidget *w)
    {
        return w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed() &&
               !w->windowHandle()->frameMargins().isNull() && !PlacementCheckPending(w);
    }

    // The one window of the kind shown, once it is framed; null when there is not one.
    static QWidget *OnlyShown(const QMetaObject *kind)
    {
        QWidget *found = nullptr;
        GuiTest::WaitFor([&] {
            found = nullptr;
            int shown = 0;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->metaObject() == kind && w->isVisible()) {
                    ++shown;
                    found = w;
                }
            return shown == 1 && Framed(found);
        });
        return found && Framed(found) ? found : nullptr;
    }

    // The frame as the window system has it, title bar and borders included.
    static QRect FrameOf(QWidget *w) { return w->windowHandle()->frameGeometry(); }
    static std::string Text(const QRect &r)
    {
        return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + " x " +
               std::to_string(r.height());
    }

    static void SaveScreen(const std::string &name)
    {
        const QByteArray folder = qgetenv("ZELQ_WM_SHOTS");
        if (folder.isEmpty())
            return;
        QDir().mkpath(QString::fromUtf8(folder));
        QCoreApplication::processEvents(); // what was asked painted first
        QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromUtf8(folder) + "/" +
                                                             QString::fromStdString(name) + ".png");
    }
};

// A window whose "<" and ">" replace it by the window of the previous or next record.
struct ReplacedWindow {
    const char *name;
    bool (*open)(Domain::EPSG::EPSG_DB *db, StationFile *file); // its first window
    const QMetaObject *kind;
    std::string (*recordOf)(QWidget *w); // the record a window of the kind shows
};

void PrintTo(const ReplacedWindow &w, std::ostream *os) { *os << w.name; }

std::string CodeOf(QWidget *w) { return std::to_string(static_cast<Gui::DBForm *>(w)->GetCode()); }

const ReplacedWindow replacedWindows[] = {
    {"StationDetails", [](Domain::EPSG::EPSG_DB *db,
                          StationFile *file) { return Gui::ShowStationForm(nullptr, 0, 0, 0, 0, db, file); },
     &TStationDetails::staticMetaObject,
     [](QWidget *w) { return std::to_string(static_cast<TStationDetails *>(w)->GetStationIndex()); }},
    {"Ellipsoid",
     [](Domain::EPSG::EPSG_DB *db, StationFile *) {
         return ShowDBFormAt(Domain::EPSG::etEllipsoid, nullptr, 7001, 0, 0, db);
     },
     &Gui::TEllipsoidDetails::staticMetaObject, CodeOf},
    {"Extent",
     [](Domain::EPSG::EPSG_DB *db, StationFile *) {
         return ShowDBFormAt(Domain::EPSG::etExtent, nullptr, 1024, 0, 0, db);
     },
     &Gui::TExtentDetailsForm::staticMetaObject, CodeOf},
};

class ReplacedWindowTest : public WindowManagerTest, public ::testing::WithParamInterface<ReplacedWindow> {
protected:
    // Clicks the button of `w` named `button` (enabled), and gives the window of the kind that
    // replaced it, once `w` has gone and it is framed; null when that did not come to pass.
    static QWidget *Step(QWidget *w, const char *button, const QMetaObject *kind)
    {
        auto *pressed = w->findChild<QPushButton *>(button);
        EXPECT_TRUE(pressed && pressed->isEnabled()) << button;
        if (!pressed || !pressed->isEnabled())
            return nullptr;
        const QPointer<QWidget> replaced(w);
        QTest::mouseClick(pressed, Qt::LeftButton);
        if (!GuiTest::WaitFor([&] { return replaced.isNull() || !replaced->isVisible(); })) {
            ADD_FAILURE() << "the window replaced stays";
            return nullptr;
        }
        return OnlyShown(kind);
    }
};

// Ten steps each way: each window opens with its frame exactly where the frame of the window it
// replaces stood, exactly as large (the size the user gave the first one), and inside the screen.
TEST_P(ReplacedWindowTest, TheNextAndPreviousRecordOpenWhereAndAsLargeAsTheWindowTheyReplace)
{
    const ReplacedWindow &k = GetParam();
    ASSERT_TRUE(k.open(db, file.get()));
    QWidget *w = OnlyShown(k.kind);
    ASSERT_NE(w, nullptr);
    // The user moves it near the top left corner and makes it larger, as far as the screen has
    // room (the window that opens at the size of the screen stays so).
    const QRect screen = w->screen()->availableGeometry();
    const QSize frame = FrameOf(w).size() - w->size();
    const QSize inset(std::clamp(screen.width() - FrameOf(w).width(), 0, 12),
                      std::clamp(screen.height() - FrameOf(w).height(), 0, 8));
    const QPoint at = screen.topLeft() + QPoint(inset.width(), inset.height());
    const QSize size = (w->size() + QSize(30, 20)).boundedTo(screen.size() - frame - inset);
    w->resize(size);
    w->windowHandle()->setFramePosition(at);
    ASSERT_TRUE(GuiTest::WaitFor([&] { return FrameOf(w).topLeft() == at && w->size() == size && Framed(w); }))
        << Text(FrameOf(w));
    const QRect first = FrameOf(w);
    ASSERT_TRUE(screen.contains(first)) << Text(first);
    SaveScreen(std::string(k.name) + "-before");

    std::vector<std::string> records{k.recordOf(w)};
    for (int step = 1; step <= 20; ++step) {
        const bool next = step <= 10;
        SCOPED_TRACE(std::string(next ? ">" : "<") + " step " + std::to_string(step));
        w = Step(w, next ? "NextBtn" : "PreviousBtn", k.kind);
        ASSERT_NE(w, nullptr);
        const std::string record = k.recordOf(w);
        if (next) {
            EXPECT_NE(record, records.back()) << "the next record";
            records.push_back(record);
        } else {
            records.pop_back();
            EXPECT_EQ(record, records.back()) << "the record before";
        }
        // Where and as large as the first once the window manager has framed it, not on the
        // way there.
        GuiTest::WaitFor([&] { return FrameOf(w) == first && w->size() == size; }, 5000);
        ASSERT_EQ(Text(FrameOf(w)), Text(first));
        ASSERT_EQ(w->size(), size);
        EXPECT_TRUE(screen.contains(FrameOf(w)));
    }
    SaveScreen(std::string(k.name) + "-after");
}

// A maximised window is replaced by a maximised one, which goes back, when the user restores it,
// to the place and size the first had before it was maximised.
TEST_P(ReplacedWindowTest, AMaximisedWindowIsReplacedByAMaximisedOneThatRestoresToTheFirstsSize)
{
    const ReplacedWindow &k = GetParam();
    ASSERT_TRUE(k.open(db, file.get()));
    QWidget *w = OnlyShown(k.kind);
    ASSERT_NE(w, nullptr);
    const QRect normal = w->geometry();
    // Maximised, its frame is the screen's area once the window manager has made it so (scaled,
    // to the pixel its coordinates round to).
    const QRect area = w->screen()->availableGeometry();
    const auto maximised = [&area](QWidget *shown) {
        const QRect frame = FrameOf(shown);
        return shown->isMaximized() && frame.topLeft() == area.topLeft() &&
               std::abs(frame.width() - area.width()) <= 1 && std::abs(frame.height() - area.height()) <= 1;
    };
    w->showMaximized();
    ASSERT_TRUE(GuiTest::WaitFor([&] { return maximised(w); })) << Text(FrameOf(w));

    for (const char *step : {"NextBtn", "NextBtn", "PreviousBtn"}) {
        SCOPED_TRACE(step);
        w = Step(w, step, k.kind);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(GuiTest::WaitFor([&] { return maximised(w); }))
            << Text(FrameOf(w)) << " where the screen's area is " << Text(area);
    }
    w->showNormal();
    EXPECT_TRUE(GuiTest::WaitFor([&] { return !w->isMaximized() && w->geometry().size() == normal.size(); }))
        << Text(w->geometry()) << " restored, where the first stood at " << Text(normal);
}

INSTANTIATE_TEST_SUITE_P(UnderOpenbox, ReplacedWindowTest, ::testing::ValuesIn(replacedWindows),
                         [](const ::testing::TestParamInfo<ReplacedWindow> &info) { return info.param.name; });

} // namespace
