// The computation windows' fixture: the reference rows with the angle-text units, two feet, rates
// (which no unit list may offer), and GRS 1980 with GDA94, written to a temporary folder and
// opened read-only. The modal-window helpers of the GUI tests are taken in from GuiTestApp.h.
#pragma once

#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <gtest/gtest.h>

#include "DatabaseFiles.h"
#include "Domain/Computations/NetworkData.h"
#include "GuiTestApp.h"
#include "Gui/Database/SelectionDialogs.h"
#include "Gui/MessageBoxes.h"
#include "Gui/Stations/StationDetails.h"
#include "Gui/UiHooks.h"

namespace ComputationsTest {

inline const char *GeodesyRows()
{
    return "INSERT INTO epsg_unitofmeasure VALUES (9107, 'degree minute second', 'angle', 9101,"
           " NULL, NULL, NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);"
           "INSERT INTO epsg_unitofmeasure VALUES (9108, 'degree minute second hemisphere',"
           " 'angle', 9101, NULL, NULL, NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);"
           "INSERT INTO epsg_unitofmeasure VALUES (9002, 'foot', 'length', 9001, 0.3048, 1.0,"
           " NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);"
           "INSERT INTO epsg_unitofmeasure VALUES (9003, 'US survey foot', 'length', 9001, 12.0, 39.37,"
           " NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);"
           // Rates, of the type of what changes, as the dataset has them.
           "INSERT INTO epsg_unitofmeasure VALUES (1026, 'metre per second', 'length', 1026, 1.0, 1.0,"
           " NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);"
           "INSERT INTO epsg_unitofmeasure VALUES (1042, 'metres per year', 'length', 1026, 1.0,"
           " 31556925.445, NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);"
           "INSERT INTO epsg_unitofmeasure VALUES (1035, 'radian per second', 'angle', 1035, 1.0, 1.0,"
           " NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);"
           "INSERT INTO epsg_unitofmeasure VALUES (1043, 'arc-seconds per year', 'angle', 1035,"
           " 3.14159265358979, 20448887688360.0, NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);"
           "INSERT INTO epsg_ellipsoid VALUES (7019, 'GRS 1980', 6378137.0, 9001, 298.257222101,"
           " NULL, 1, NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0);"
           "INSERT INTO epsg_datum VALUES (6283, 'Geocentric Datum of Australia 1994', 'geodetic',"
           " NULL, NULL, 7019, 8901, 0, '', NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0, NULL,"
           " '1994-01-01', NULL, NULL, NULL);"
           "INSERT INTO epsg_coordinatereferencesystem VALUES (4283, 'GDA94', NULL,"
           " 'geographic 2D', 6422, 6283, NULL, NULL, NULL, NULL, '', NULL, 'EPSG', 'EPSG',"
           " '2024-06-01', '', 0, 1);";
}

// A node of a plotted network at easting e, northing n (metres).
inline Domain::NetNode Node(int id, const char *name, double e, double n)
{
    Domain::NetNode node;
    node.id = id;
    node.name = name;
    node.easting = e;
    node.northing = n;
    node.uom_code = 9001;
    return node;
}

// A distance observed between two nodes of a plotted network (their indexes).
inline Domain::NetObservation Line(int from, int to)
{
    Domain::NetObservation obs;
    obs.from_index = from;
    obs.to_index = to;
    obs.type = Domain::otDist;
    return obs;
}

// A choice in a list as the user makes it (the list's activated signal), by row or by code.
inline void Choose(QComboBox *box, int index)
{
    box->setCurrentIndex(index);
    emit box->activated(index);
}

inline void ChooseCode(QComboBox *box, int code)
{
    Gui::SelectComboCode(box, code);
    emit box->activated(box->currentIndex());
}

// The station details windows open now, oldest first.
inline std::vector<Gui::TStationDetails *> DetailsWindows()
{
    std::vector<Gui::TStationDetails *> windows;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *details = qobject_cast<Gui::TStationDetails *>(w);
        if (details && details->isVisible())
            windows.push_back(details);
    }
    return windows;
}

inline void CloseDetailsWindows()
{
    for (Gui::TStationDetails *details : DetailsWindows())
        delete details;
}

using GuiTest::WhenModal;
using GuiTest::WhenModalOf;

class ComputationsWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GuiTest::EnsureApplication();
        Gui::InstallUiHooks();
        Gui::ClearNextMessageBoxAnswer();
        Gui::TakeMessageBoxRecords();
        const auto file = DatabaseFiles::WriteReferenceFile(dir.Path(), GeodesyRows(), "epsg_v10.db");
        db = DatabaseFiles::OpenReference(file);
    }
    void TearDown() override
    {
        Flush();
        Gui::ClearNextMessageBoxAnswer();
    }
    static void Flush()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TestSupport::TempDir dir;
    std::unique_ptr<Domain::EPSG::EPSG_DB> db;
};

} // namespace ComputationsTest
