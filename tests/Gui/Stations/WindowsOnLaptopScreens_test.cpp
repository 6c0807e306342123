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
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QStyleOptionFrame>
#include <QStyleOptionComboBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "Gui/Computations/GeodeticForwardDialog.h"
#include "Gui/Computations/GridForwardDialog.h"
#include "Gui/Shell/Graphicsutils.h"
#include "Gui/Shell/LogViewForm.h"
#include "Gui/Stations/ExportCoordinatesDialog.h"
#include "Gui/Stations/ImportCoordinatesDialog.h"
#include "Gui/Stations/StationDetails.h"
#include "Gui/Stations/StationForm.h"
#include "StationWindowFixture.h"

namespace {

QSize LaptopScreen()
{
    const char *given = std::getenv("LAPTOP_SCREEN");
    if (given && std::string(given) == "1280x720")
        return {1280, 720};
    return {1093, 614};
}

// Runs before main (and so before the application starts): the offscreen screen of that size.
const bool screenMade = [] {
    static TestSupport::TempDir dir;
    const QSize size = LaptopScreen();
    const std::string config = (dir / "screen.json").string();
    std::ofstream(config) << R"({"screens": [{"name": "Laptop", "x": 0, "y": 0, "width": )" << size.width()
                          << R"(, "height": )" << size.height()
                          << R"(, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QByteArray::fromStdString(config));
    return true;
}();

struct Observer : Gui::ImportCoordinatesDialogObserver, Gui::ExportCoordinatesDialogObserver {
    void ImportParmsChanged(const StationImportParms &) override {}
    void ExportParmsChanged(const StationExportParms &) override {}
};

class LaptopScreenTest : public StationWindowTest {
protected:
    void SetUp() override
    {
        StationWindowTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), LaptopScreen());
        main = new QMainWindow;
        main->setWindowTitle("Main");
        main->resize(472, 320);
        main->move(0, 0);
        SetApplicationMainForm(main);
        main->show();
        InstallWindowPlacementGuard();
        Add(Ed50Station("Pillar 1", 50.5, 2.25, 100));
        Add(Ed50Station("Pillar 2", 50.6, 2.35, 110));
    }
    void TearDown() override
    {
        StationWindowTest::TearDown();
        SetApplicationMainForm(nullptr);
        delete main;
    }

    // The window, once shown and placed as the guard places it, against the screen and its
    // design: inside the available area, its contents unscrolled, each shown button whole in
    // view and no taller than its text needs, and at most `slack` times its designed size.
    static void ExpectFitsTheScreen(QWidget *w, QSize designed)
    {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        KeepFormOnScreen(w); // as the guard does again once the window manager has framed it
        QCoreApplication::processEvents();
        const QRect area = w->screen()->availableGeometry();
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

    QMainWindow *main = nullptr;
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

// The unit lists show the unit they hold whole, and the usual long names of their kind, at the
// font in use (the text is measured, not assumed): "degree minute second hemisphere" and
// "US survey foot"; a CRS the active database lacks is said whole. The open list is as wide
// as its widest name. All inside the screen.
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
        EXPECT_GE(field.width(), QFontMetrics(list->font()).horizontalAdvance(name))
            << list->window()->objectName().toStdString() << "." << list->objectName().toStdString() << " \""
            << name.toStdString() << "\" in " << field.width();
        int widest = 0;
        for (int i = 0; i < list->count(); ++i)
            widest = std::max(widest, QFontMetrics(list->view()->font()).horizontalAdvance(list->itemText(i)));
        EXPECT_GE(list->view()->minimumWidth(), widest) << list->objectName().toStdString();
    };
    const QStringList names{"degree minute second hemisphere", "sexagesimal DMS", "degree minute second",
                            "US survey foot", "metre"};

    auto *grid = new Gui::TGridForwardDialog(main, file.get(), db);
    auto *geodetic = new Gui::TGeodeticForwardDialog(main, file.get(), db);
    for (QWidget *w : {static_cast<QWidget *>(grid), static_cast<QWidget *>(geodetic)}) {
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        for (const char *listName : {"Units1", "Units2", "DistanceUnits", "AzimuthUnits"}) {
            auto *list = w->findChild<QComboBox *>(listName);
            ASSERT_NE(list, nullptr) << listName;
            for (const QString &name : names)
                showsWhole(list, name);
        }
        KeepFormOnScreen(w);
        EXPECT_TRUE(w->screen()->availableGeometry().contains(w->frameGeometry())) << w->objectName().toStdString();
    }

    // A station in a CRS the database lacks (kept by its code).
    KelvarinStation kept = Ed50Station("Kept", 50.7, 2.45, 120);
    kept.grid_crs_code = 40000;
    Add(kept);
    ASSERT_TRUE(Gui::ShowStationForm(nullptr, 2, file->GetCount() - 1, 0, 0, db, file.get()));
    Gui::TStationDetails *details = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<Gui::TStationDetails *>(w))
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
    EXPECT_GE(text.width(), QFontMetrics(details->CRS->font()).horizontalAdvance(details->CRS->text()));
    KeepFormOnScreen(details);
    EXPECT_TRUE(details->screen()->availableGeometry().contains(details->frameGeometry()));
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

TEST_F(LaptopScreenTest, ImportConversionAndExportFit)
{
    for (const bool conversion : {false, true}) {
        StationImportParms p;
        auto *dialog = new Gui::TImportCoordinatesDialog(nullptr, &observer, file.get(), db, dir.Path().string(),
                                                         &p, conversion);
        dialog->show();
        SCOPED_TRACE(conversion ? "conversion" : "import");
        ExpectFitsTheScreen(dialog, {884, 712});
        delete dialog;
    }
    StationExportParms p;
    auto *exporter = new Gui::TExportCoordinatesDialog(nullptr, &observer, dir.Path().string(), file.get(), db, &p);
    exporter->show();
    ExpectFitsTheScreen(exporter, {888, 510});
    delete exporter;
}

TEST_F(LaptopScreenTest, LogViewerFits)
{
    auto *view = new TLogView(main);
    view->AddLine("station A");
    view->show();
    ExpectFitsTheScreen(view, {752, 308});
}

} // namespace
