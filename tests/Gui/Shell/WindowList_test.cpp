/*
 * Tests the window list: it lists the captions of the other visible top-level windows in caption
 * order, refreshes on a one-second timer, restores a minimised window when its entry is clicked,
 * and saves its position when closed.
 */
#include "Gui/Shell/WindowListForm.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QMainWindow>
#include <QPointer>
#include <QTest>

#include "App/IniSettings.h"
#include "ShellTest.h"
#include "support/TestSupport.h"

namespace {

QStringList Entries(const Gui::TWindowListForm &list)
{
    QStringList out;
    for (int i = 0; i < list.WindowList->count(); ++i)
        out << list.WindowList->item(i)->text();
    return out;
}

TEST(WindowList, ListsTheOtherVisibleWindowsByCaption)
{
    GuiTest::EnsureApplication();
    TestSupport::TempDir dir;
    // Config points at the temporary folder, so the window parameters that close writes, and that
    // ini reads back at the end, stay there.
    TestSupport::ScopedEnv config("XDG_CONFIG_HOME", dir.Path().string());
    QMainWindow main;
    main.setWindowTitle("ZELQ - Kelvarin");
    main.show();
    QPointer<Gui::TWindowListForm> list = new Gui::TWindowListForm(&main);
    list->show();
    EXPECT_TRUE(Entries(*list).isEmpty());
    EXPECT_TRUE(list->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(list->RefreshTimer->interval(), 1000);

    QWidget station, adjust, second;
    station.setWindowTitle("Station");
    adjust.setWindowTitle("Adjustment");
    second.setWindowTitle("Station");
    for (QWidget *w : {&station, &adjust, &second})
        w->show();
    // Fills the list at once instead of waiting for the timer's tick.
    list->FillList();
    EXPECT_EQ(Entries(*list), (QStringList{"Adjustment", "Station", "Station"}));

    // A window hidden since is gone at the next tick.
    adjust.hide();
    EXPECT_TRUE(GuiTest::WaitFor([&list] { return Entries(*list) == QStringList{"Station", "Station"}; }))
        << Entries(*list).join(", ").toStdString();

    // A click brings that window back from minimised.
    second.showMinimized();
    list->FillList();
    bool clicked = false;
    for (int i = 0; i < list->WindowList->count(); ++i) {
        QListWidgetItem *item = list->WindowList->item(i);
        // The two "Station" entries are told apart by the window pointer each item keeps in
        // UserRole.
        if (item->data(Qt::UserRole).value<QPointer<QWidget>>() == &second) {
            list->WindowListClick(item);
            clicked = true;
        }
    }
    EXPECT_TRUE(clicked);
    EXPECT_FALSE(second.isMinimized());

    list->move(40, 50);
    list->close(); // frees itself and keeps its place for the next list
    // Close only schedules the deletion, so the posted DeferredDelete must run before the QPointer
    // turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(list.isNull());
    App::IniSettings ini;
    EXPECT_TRUE(ini.WindowParmsExist("Window", "WindowListForm"));
    EXPECT_EQ(ini.ReadWindowParms("Window", "WindowListForm").Left, 40);
}

} // namespace
