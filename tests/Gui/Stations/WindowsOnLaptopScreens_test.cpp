// The windows a field user opens most, on the screens of scaled laptops: 1366 x 768 at 125%
// (1093 x 614 logical pixels) and 1920 x 1080 at 150% (1280 x 720). The offscreen screen is made
// that size before the application starts; the size comes from LAPTOP_SCREEN ("1280x720"), or is
// the smaller one. The main window stands at the top left and the placement guard is installed,
// as in the program.
//
// Each window opens inside the screen at about the size it was designed for (for the font in
// use), its contents not put into a scroll area, every button it shows whole in view and no
// button stretched beyond the height its text needs.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QStyleOptionFrame>
#include <QStyleOptionComboBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include "App/IniSettings.h"
#include "Gui/Computations/GeodeticForwardDialog.h"
#include "Gui/Computations/GridForwardDialog.h"
#include "Gui/Shell/Graphicsutils.h"
#include "Gui/Shell/LogViewForm.h"
#include "Gui/Stations/ExportCoordinatesDialog.h"
#include "Gui/Stations/ImportCoordinatesDialog.h"
#include "Gui/Stations/StationDetails.h"
#include "Gui/Stations/StationForm.h"
#include "LaptopScreen.h"
#include "StationWindowFixture.h"

namespace {

QSize LaptopScreen() { return GuiTest::LaptopScreenSize({1093, 614}); }

// Runs before main (and so before the application starts): the offscreen screen of that size.
const bool screenMade = GuiTest::MakeOffscreenScreen(LaptopScreen());

struct Observer : Gui::ImportCoordinatesDialogObserver, Gui::ExportCoordinatesDialogObserver {
    void ImportParmsChanged(const StationImportParms &) override {}
    void ExportParmsChanged(const StationExportParms &) override {}
};

class LaptopScreenTest : public PlacedWindowTest {
protected:
    void SetUp() override
    {
        PlacedWindowTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), LaptopScreen());
        Add(Ed50Station("Pillar 1", 50.5, 2.25, 100));
        Add(Ed50Station("Pillar 2", 50.6, 2.35, 110));
    }

    // The window, once shown and placed as the guard places it, against the screen and its
    // design: inside the available area, its contents unscrolled, each shown button whole in
    // view and no taller than its text needs, and at most `slack` times its designed size.
    static void ExpectFitsTheScreen(QWidget *w, QSize designed)
    {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        // Placed as the program places it (nothing here moves it), once it has settled.
        const QRect area = w->screen()->availableGeometry();
        GuiTest::WaitFor([&] { return area.contains(w->frameGeometry()); });
        const std::string name = w->objectName().toStdString();
        EXPECT_TRUE(area.contains(w->frameGeometry()))
            << name << " at " << w->frameGeometry().x() << "," << w->frameGeometry().y() << " "
            << w->frameGeometry().width() << " x " << w->frameGeometry().height();
        EXPECT_EQ(w->findChild<QScrollArea *>("ContentsScrollArea"), nullptr) << name << " scrolls";
        // The designs are for a font 13 pixels high; a larger font takes room in proportion, and
        // the style pads buttons, lists and group boxes somewhat more than the design did.
        const double about = 1.3 * std::max(1.0, QFontMetrics(w->font()).height() / 13.0);
        EXPECT_LE(w->width(), designed.width() * about) << name << " width " << w->width();
        EXPECT_LE(w->height(), designed.height() * about) << name << " height " << w->height();
        for (QAbstractButton *b : w->findChildren<QAbstractButton *>()) {
            if (!b->isVisible() || b->objectName().isEmpty())
                continue;
            const std::string button = name + "." + b->objectName().toStdString();
            EXPECT_EQ(b->visibleRegion().boundingRect(), b->rect()) << button << " not whole in view";
            EXPECT_LE(b->height(), b->sizeHint().height() + 4) << button << " stretched";
        }
    }

    Observer observer;
};

TEST_F(LaptopScreenTest, ForwardInverseWindowsFitAtTheirDesignedSize)
{
    auto *grid = new Gui::TGridForwardDialog(main, file.get(), db);
    grid->show();
    ExpectFitsTheScreen(grid, {680, 470}); // unit lists under their labels, long names whole
    auto *geodetic = new Gui::TGeodeticForwardDialog(main, file.get(), db);
    geodetic->show();
    ExpectFitsTheScreen(geodetic, {680, 450});
}

// The application's font made `family` at `points` for the test's life, then the one before.
class ApplicationFont {
public:
    ApplicationFont(const QString &family, double points, QFont::HintingPreference hinting)
        : before_(QApplication::font())
    {
        QFont font(family);
        font.setPointSizeF(points);
        font.setHintingPreference(hinting);
        QApplication::setFont(font);
    }
    ~ApplicationFont() { QApplication::setFont(before_); }

private:
    QFont before_;
};

// The width a text covers in the font, rounded up to the pixel.
int TextWidth(const QFont &font, const QString &text)
{
    return static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

// The unit lists show the unit they hold whole, and the usual long names of their kind, in the
// font in use (measured to the fraction of a pixel, never assumed), under each of three desktop
// fonts: "degree minute second hemisphere" and "US survey foot"; a CRS the active database lacks
// is said whole. The open list is as wide as its widest name. All inside the screen.
TEST_F(LaptopScreenTest, UnitListsAndTheCRSFieldShowTheirTextsWhole)
{
    const auto showsWhole = [](QComboBox *list, const QString &name) {
        const int at = list->findText(name);
        if (at < 0)
            return; // a name this kind has not
        list->setCurrentIndex(at);
        QCoreApplication::processEvents();
        QStyleOptionComboBox option;
        option.initFrom(list);
        option.rect = list->rect();
        const QRect field = list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list);
        const std::string what = list->window()->objectName().toStdString() + "." +
                                 list->objectName().toStdString() + " \"" + name.toStdString() + "\"";
        EXPECT_GE(field.width(), TextWidth(list->font(), name)) << what << " in " << field.width() << " px";
        // The list itself as wide as the style makes a list for the text, rounded up.
        QStyleOptionComboBox sized;
        sized.initFrom(list);
        sized.currentText = name;
        const QSize text(TextWidth(list->font(), name), QFontMetrics(list->font()).height());
        const int needed = list->style()->sizeFromContents(QStyle::CT_ComboBox, &sized, text, list).width();
        EXPECT_GE(list->width(), needed) << what << " " << list->width() << " px wide, needs " << needed;
        int widest = 0;
        for (int i = 0; i < list->count(); ++i)
            widest = std::max(widest, TextWidth(list->view()->font(), list->itemText(i)));
        EXPECT_GE(list->view()->minimumWidth(), widest) << list->objectName().toStdString();
    };
    const QStringList names{"degree minute second hemisphere", "sexagesimal DMS", "degree minute second",
                            "US survey foot", "metre"};

    // A station in a CRS the database lacks (kept by its code).
    KelvarinStation kept = Ed50Station("Kept", 50.7, 2.45, 120);
    kept.grid_crs_code = 40000;
    Add(kept);

    // The desktops' usual sizes, hinted or with the letters' widths falling between pixels, as a
    // desktop that hints only vertically (or not at all) draws them.
    for (const QString family : {"DejaVu Sans", "Noto Sans", "Nimbus Sans"})
    for (const double points : {9.0, 10.0})
    for (const QFont::HintingPreference hinting : {QFont::PreferDefaultHinting, QFont::PreferVerticalHinting}) {
        SCOPED_TRACE(family.toStdString() + " " + std::to_string(points) + " pt, hinting " + std::to_string(hinting));
        ApplicationFont font(family, points, hinting);
        // The family as the font system names it ("Nimbus Sans [urw]").
        const auto drawnIn = [](const QFont &font) { return QFontInfo(font).family().section(" [", 0, 0).toStdString(); };
        ASSERT_EQ(drawnIn(QApplication::font()), family.toStdString()) << "not installed (scripts/deps.sh)";

        auto *grid = new Gui::TGridForwardDialog(main, file.get(), db);
        auto *geodetic = new Gui::TGeodeticForwardDialog(main, file.get(), db);
        for (QWidget *w : {static_cast<QWidget *>(grid), static_cast<QWidget *>(geodetic)}) {
            w->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
            for (const char *listName : {"Units1", "Units2", "DistanceUnits", "AzimuthUnits"}) {
                auto *list = w->findChild<QComboBox *>(listName);
                ASSERT_NE(list, nullptr) << listName;
                EXPECT_EQ(drawnIn(list->font()), family.toStdString());
                for (const QString &name : names)
                    showsWhole(list, name);
            }
            EXPECT_TRUE(GuiTest::WaitFor([w] { return w->screen()->availableGeometry().contains(w->frameGeometry()); }))
                << w->objectName().toStdString();
        }

        ASSERT_TRUE(Gui::ShowStationForm(nullptr, 2, file->GetCount() - 1, 0, 0, db, file.get()));
        Gui::TStationDetails *details = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<Gui::TStationDetails *>(w); d && d->isVisible())
                details = d;
        ASSERT_NE(details, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(details));
        for (QComboBox *list : {details->GeoUnits, details->HeightUnits, details->CartUnits, details->GridUnits,
                                details->ElevationUnits})
            for (const QString &name : names)
                showsWhole(list, name);
        EXPECT_EQ(details->CRS->text(), "CRS 40000 (not in the active database)");
        QStyleOptionFrame option;
        option.initFrom(details->CRS);
        const QRect text = details->CRS->style()->subElementRect(QStyle::SE_LineEditContents, &option, details->CRS)
                               .marginsRemoved(details->CRS->textMargins());
        EXPECT_GE(text.width(), TextWidth(details->CRS->font(), details->CRS->text()));
        EXPECT_TRUE(GuiTest::WaitFor([details] {
            return details->screen()->availableGeometry().contains(details->frameGeometry());
        }));
        CloseAll();
    }
}

TEST_F(LaptopScreenTest, StationDetailsFitsOnEveryPage)
{
    ASSERT_TRUE(Gui::ShowStationForm(nullptr, 2, 0, 0, 0, db, file.get()));
    Gui::TStationDetails *details = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<Gui::TStationDetails *>(w))
            details = d;
    ASSERT_NE(details, nullptr);
    for (int page = 0; page < details->PageControl->count(); ++page) {
        details->PageControl->setCurrentIndex(page);
        SCOPED_TRACE(details->PageControl->tabText(page).toStdString());
        ExpectFitsTheScreen(details, {600, 470}); // the grid page in two columns
    }
    // Under a window manager's title bar (about two lines of the font) the frame stays inside
    // the screen too: the window is laid out low enough to leave it room, or, at a font too
    // large for that, made smaller with its contents scrolled.
    // The guard's own second look at the window, a moment after it shows, fits it to the
    // screen without the title bar: it is waited for, not raced.
    QTRY_VERIFY(!PlacementCheckPending(details));
    const QRect area = details->screen()->availableGeometry();
    const int titleBar = 2 * QFontMetrics(details->font()).height();
    const QRect underTitleBar = area.adjusted(0, titleBar, 0, 0);
    for (int page = 0; page < details->PageControl->count(); ++page) {
        details->PageControl->setCurrentIndex(page);
        SCOPED_TRACE(details->PageControl->tabText(page).toStdString());
        KeepFormInArea(details, underTitleBar);
        QCoreApplication::processEvents();
        EXPECT_TRUE(underTitleBar.contains(details->geometry()))
            << details->y() << " + " << details->height() << " below " << underTitleBar.bottom();
        // Laid out low enough: nothing scrolls, every button whole in view.
        EXPECT_EQ(details->findChild<QScrollArea *>("ContentsScrollArea"), nullptr)
            << "least height " << details->minimumSizeHint().height() << ", font "
            << QFontInfo(details->font()).family().toStdString();
        for (QPushButton *b : {details->SaveBtn, details->CloseBtn, details->GridComputeButton})
            if (b->isVisible()) {
                EXPECT_EQ(b->visibleRegion().boundingRect(), b->rect()) << b->objectName().toStdString();
            }
    }
}

// The size a window opens at: the one it was designed at, as large as its laid-out contents
// need, and no larger than the screen's available area leaves it inside its frame.
QSize OpeningSize(const QWidget *w, QSize designed)
{
    const QRect area = w->screen()->availableGeometry();
    const QSize frame = w->frameGeometry().size() - w->size();
    return designed.expandedTo(w->minimumSizeHint()).boundedTo(area.size() - frame);
}

TEST_F(LaptopScreenTest, ImportConversionAndExportFit)
{
    // First with nothing saved (the placement it saves is the one it shows), then opened again
    // on what it saved, then on placements saved on larger screens, at the top left as a window
    // manager puts them: each opens at its designed size or the screen's, wholly inside, its frame
    // and title bar included. 796 x 628 is a little taller than the smaller screen's work area
    // (the frame, not the inside, is capped to it); saved lower down, the frame is moved up.
    const std::vector<App::WindowParms> saved{{0, 0, 712, 884, 0, true},
                                              {0, 0, 730, 940, 0, true},
                                              {0, 0, 980, 1400, 0, true},
                                              {0, 0, 628, 796, 0, true},
                                              {120, 300, 628, 796, 0, true}};
    for (const bool conversion : {false, true}) {
        SCOPED_TRACE(conversion ? "conversion" : "import");
        for (std::size_t run = 0; run < 2 + saved.size(); ++run) {
            SCOPED_TRACE(run);
            if (run >= 2) {
                App::IniSettings ini;
                ini.WriteWindowParms("Window", "ImportCoordinatesDialog", saved[run - 2]);
            } else if (run == 0) {
                App::IniSettings ini;
                ini.EraseSection("Window");
            }
            StationImportParms p;
            auto *dialog = new Gui::TImportCoordinatesDialog(nullptr, &observer, file.get(), db,
                                                             dir.Path().string(), &p, conversion);
            dialog->show();
            ExpectFitsTheScreen(dialog, {884, 712});
            if (run < 2) // not one saved by hand, larger than designed
                EXPECT_EQ(dialog->size(), OpeningSize(dialog, {884, 712}))
                    << dialog->width() << " x " << dialog->height() << ", least "
                    << dialog->minimumSizeHint().width() << " x " << dialog->minimumSizeHint().height();
            delete dialog;
        }
    }
    StationExportParms p;
    auto *exporter = new Gui::TExportCoordinatesDialog(nullptr, &observer, dir.Path().string(), file.get(), db, &p);
    exporter->show();
    ExpectFitsTheScreen(exporter, {888, 510});
    delete exporter;
}

// Under a window manager's title bar (about two lines of the font) the conversion window is
// taller than the smaller screen leaves it, and its contents scroll, up and down only. A
// placement remembered on a larger screen (796 x 628, narrower than the contents) is applied as
// every placement is, at its saved size and then kept in the area: the window is made as wide as
// its contents again, its frame stays inside the area, nothing scrolls across, and Convert and
// Close show whole once scrolled to.
TEST_F(LaptopScreenTest, ARememberedPlacementKeepsTheScrolledContentsWhole)
{
    StationImportParms p;
    auto *dialog = new Gui::TImportCoordinatesDialog(nullptr, &observer, file.get(), db, dir.Path().string(), &p,
                                                     true);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    QTRY_VERIFY(!PlacementCheckPending(dialog)); // as in StationDetailsFitsOnEveryPage
    const QRect area = dialog->screen()->availableGeometry();
    const QMargins frame(dialog->geometry().left() - dialog->frameGeometry().left(),
                         2 * QFontMetrics(dialog->font()).height(),
                         dialog->frameGeometry().right() - dialog->geometry().right(),
                         dialog->frameGeometry().bottom() - dialog->geometry().bottom());
    const QRect underTitleBar = area.marginsRemoved(QMargins(0, frame.top(), 0, 0));
    const int leastHeight = dialog->minimumSizeHint().height();
    // The first fit moves the contents into a scroll area; the second finds them there.
    for (int fit = 0; fit < 2; ++fit) {
        SCOPED_TRACE(fit);
        dialog->resize(796, 628);
        KeepFormInArea(dialog, underTitleBar);
        QCoreApplication::processEvents();
        EXPECT_TRUE(area.contains(dialog->geometry().marginsAdded(frame)))
            << dialog->x() << "," << dialog->y() << " " << dialog->width() << " x " << dialog->height();
        // The larger screen leaves room for the whole window; the smaller one does not.
        auto *scroll = dialog->findChild<QScrollArea *>("ContentsScrollArea");
        EXPECT_EQ(scroll != nullptr, leastHeight > underTitleBar.height() - frame.bottom()) << leastHeight;
        if (scroll) {
            EXPECT_GE(scroll->viewport()->width(), scroll->widget()->minimumSizeHint().width())
                << "window " << dialog->width() << " px wide";
            EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0) << "scrolls across";
        }
        for (QPushButton *b : {dialog->OkBtn, dialog->CancelBtn}) {
            if (scroll)
                scroll->ensureWidgetVisible(b);
            QCoreApplication::processEvents();
            EXPECT_EQ(b->visibleRegion().boundingRect(), b->rect()) << b->text().toStdString();
        }
    }
    EXPECT_EQ(dialog->OkBtn->text(), "Convert");
    EXPECT_EQ(dialog->CancelBtn->text(), "Close");
    delete dialog;
}

// A window manager may frame a window without moving it, or move it first and frame it after:
// the window system then has the frame, and the widget, told a frame only as its window moves or
// is resized, holds none. Simulated by taking the frame the widgets were told away from every
// window as it shows, moves or is resized, before anything else sees the event.
class FrameNotToldToWidgets : public QObject {
public:
    FrameNotToldToWidgets() { qApp->installEventFilter(this); }
    ~FrameNotToldToWidgets() override { qApp->removeEventFilter(this); }
    static void Forget(QObject *window)
    {
        QEvent forget(QEvent::EmbeddingControl); // the widget drops the frame it was told
        QCoreApplication::sendEvent(window, &forget);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if ((type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize) && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->isWindow())
            Forget(watched);
        // The native window is exposed after it has told its widget the frame (a move that
        // leaves the widget where it was reaches only the window).
        if (type == QEvent::Expose && watched->isWindowType())
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->windowHandle() == watched)
                    Forget(w);
        return QObject::eventFilter(watched, event);
    }
};

// File Conversion at a placement remembered on a larger screen (796 x 628 and a size taller than
// either laptop screen), the main window's and its own frame not told to the widgets: it opens
// with its frame wholly inside the screen's available area, capped as a new window is, and
// Convert and Close whole on the screen.
TEST_F(LaptopScreenTest, ARememberedPlacementFitsAFrameTheWidgetWasNotTold)
{
    FrameNotToldToWidgets notTold;
    FrameNotToldToWidgets::Forget(main);
    for (const App::WindowParms &saved :
         {App::WindowParms{0, 0, 628, 796, 0, true}, App::WindowParms{120, 300, 980, 900, 0, true}}) {
        SCOPED_TRACE(std::to_string(saved.Width) + " x " + std::to_string(saved.Height));
        {
            App::IniSettings ini;
            ini.WriteWindowParms("Window", "ImportCoordinatesDialog", saved);
        }
        StationImportParms p;
        auto *dialog = new Gui::TImportCoordinatesDialog(nullptr, &observer, file.get(), db, dir.Path().string(), &p,
                                                         true);
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        const QWindow *window = dialog->windowHandle();
        ASSERT_FALSE(window->frameMargins().isNull()); // framed
        EXPECT_EQ(dialog->frameGeometry(), dialog->geometry()); // and the widget not told
        const QRect area = dialog->screen()->availableGeometry();
        EXPECT_TRUE(GuiTest::WaitFor([&] { return area.contains(window->frameGeometry()); }))
            << "frame " << window->frameGeometry().y() << " + " << window->frameGeometry().height() << " in "
            << area.height();
        for (QPushButton *b : {dialog->OkBtn, dialog->CancelBtn})
            EXPECT_TRUE(area.contains(QRect(b->mapToGlobal(QPoint(0, 0)), b->size()))) << b->text().toStdString();
        delete dialog;
    }
}

TEST_F(LaptopScreenTest, LogViewerFits)
{
    auto *view = new TLogView(main);
    view->AddLine("station A");
    view->show();
    ExpectFitsTheScreen(view, {752, 308});
}

} // namespace
