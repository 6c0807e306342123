// Connects the windows below the station windows to them: the station table's Form, New and
// Copy open the station details window, and an import opens the station table at its last row.
// The main window installs them once.
#pragma once

class QWidget;
class StationFile;

namespace Domain::EPSG {
class EPSG_DB;
}

namespace Gui {

class TDBTable;

// The data-table type of the station table.
inline constexpr int StationTableType = 27;

void InstallStationWindowHooks();

// The station table of the file: the window already showing it, brought to the front, or a new
// one owned by `owner`. One table window per station file.
TDBTable *OpenStationTable(QWidget *owner, StationFile *file, Domain::EPSG::EPSG_DB *db);

} // namespace Gui
