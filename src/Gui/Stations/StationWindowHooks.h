// Connects the windows below the station windows to them: the station table's Form, New and
// Copy open the station details window, and an import opens the station table at its last row.
// The main window installs them once.
#pragma once

namespace Gui {

void InstallStationWindowHooks();

} // namespace Gui
