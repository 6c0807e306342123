// The rows of the data-table window's two tables that are not EPSG tables: the project's
// station table and the list of NADCON grid files of the database folder; and the codes that a
// delete of selected rows would take.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Gui/Logic/DBQuickView.h"

class StationFile;
struct KelvarinStation;

namespace Domain::EPSG {
class EPSG_DB;
}

namespace Gui {

// The station table's columns, the row number in column 0 included.
inline constexpr int StationTableColumns = 27;

// Headings in row 0 from column 1; one row per station (file position in column 0, from 0).
// CRSs and units are looked up in the database; a code that finds nothing leaves its cells
// empty. Returns the number of stations.
// `progress`, when given, hears every few thousand rows how many are done of how many.
int FillStationTable(TextTable &grid, const StationFile &stations, Domain::EPSG::EPSG_DB *db,
                     const std::function<void(int done, int total)> &progress = {});
// The row of the station at file position `position` (grid row position + 1), as FillStationTable
// writes it; the cells of the row that do not apply to the station are emptied.
void FillStationRow(TextTable &grid, int position, const KelvarinStation &station,
                    Domain::EPSG::EPSG_DB *db);
// The NADCON grid files of a folder: names ending in ".las" or ".los" in any letter case,
// sorted by name ignoring letter case.
std::vector<std::string> ListNadconFiles(const std::string &folder);
// Type 33 (grid areas) or 34 (bounding boxes): the NADCON files (ListNadconFiles) of the NADCON
// folder below the database folder; a file whose header cannot be read leaves a blank row.
// Returns the number of files.
int FillNadconTable(TextTable &grid, int type, Domain::EPSG::EPSG_DB *db);
// The codes in column 1 of rows first..last (grid rows, from 1); 0 for a cell that is no number.
std::vector<int> CodesOfRows(const TextTable &grid, int first, int last);

} // namespace Gui
