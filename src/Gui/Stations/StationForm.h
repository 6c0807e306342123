// The one way other windows open the station details window, without knowing its class.
#pragma once

class QWidget;
class StationFile;

namespace Domain::EPSG {
class EPSG_DB;
}

namespace Gui {

// Opens the details window on the station at that position (callers holding a code look it up
// with StationFile::IndexOfCode); page 0 "Previous Geographic", 1 "Geocentric", 2 "Grid"; top 0
// centres the window. Shows it and brings it to the front; false when no window results (no
// station file, or a position outside it). The window frees itself when closed.
bool ShowStationForm(QWidget *owner, int page, int stationIndex, int top, int left,
                     Domain::EPSG::EPSG_DB *db, StationFile *file);

} // namespace Gui
