/*
 * Fills the grid of texts for the two tables of the data-table window that are not read by a
 * SELECT: the stations of a station file and the NADCON grid files below the database folder.
 * FillStationTable writes the headings and then hands each station to FillStationRow, which can
 * also be called alone to rewrite a single row. Both look CRSs and units up through Find, where a
 * code of 0 or a failed lookup simply yields nothing. CodesOfRows reads back the codes that column
 * 1 of those rows holds.
 */
#include "Gui/Logic/DataTableRows.h"

#include <algorithm>
#include <cstdio>

#include "DB/SQLiteException.h"
#include "Domain/EPSG/Database/EPSG_DB.h"
#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/UOM_EPSG_DAO.h"
#include "Domain/EPSG/Entities/AngleTexts.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Entities/DataPaths.h"
#include "Domain/EPSG/Entities/UOM.h"
#include "Domain/EPSG/Grids/Nadcon.h"
#include "Domain/Stations/KelvarinStation.h"
#include "Domain/Stations/StationFile.h"
#include "Gui/Logic/StationDetailsRules.h"
#include "Utils/Fileutils.h"
#include "Utils/Stringutils.h"

using namespace Domain::EPSG;

namespace Gui {

namespace {
// Formats with at most 15 significant digits and no trailing zeros, so 2010.5 gives "2010.5"
// rather than a fixed number of decimals.
std::string General(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

// A code of 0 means no reference and is never looked up; a database error reads as not found, so
// one bad record does not stop a whole table from filling.
template <class T, class DAO> const T *Find(DAO *dao, int code)
{
    if (!dao || code == 0)
        return nullptr;
    try {
        return dao->GetByCode(code);
    } catch (const DB::SQLiteException &) {
        return nullptr;
    }
}
} // namespace

int FillStationTable(TextTable &grid, const StationFile &stations, EPSG_DB *db,
                     const std::function<void(int done, int total)> &progress)
{
    static const char *headings[] = {
        "STATION_CODE", "STATION_NAME", "GEOG_CRS", "LAT", "LON", "GEOG_UOM", "HEIGHT",
        "HEIGHT_UOM", "EPOCH", "X", "Y", "Z", "GEOCENTRIC_UOM", "GRID_CRS", "E", "N", "GRID_UOM",
        "ELEVATION", "ELEVATION_UOM", "CONVERGENCE", "SCALE_FACTOR", "REMARKS",
        "INFORMATION_SOURCE", "DATA_SOURCE", "REVISION_DATE", "DEPRECATED"};
    const int count = stations.GetCount();
    grid.SetColumnCount(StationTableColumns);
    // The grid is sized once, before any row is written: one row for the headings plus one per
    // station.
    grid.SetRowCount(count + 1);
    for (int c = 0; c < StationTableColumns - 1; ++c)
        grid.SetCell(0, c + 1, headings[c]);
    // Progress is heard after every 4096th row and once more at the end. With 10000 stations the
    // calls are 4096, 8192 and 10000; with exactly 8192 stations the last count is heard twice.
    constexpr int kRowsPerReport = 4096;
    for (int i = 0; i < count; ++i) {
        FillStationRow(grid, i, stations.GetStation(i), db);
        if (progress && (i + 1) % kRowsPerReport == 0)
            progress(i + 1, count);
    }
    if (progress)
        progress(count, count);
    return count;
}

void FillStationRow(TextTable &grid, int position, const KelvarinStation &s, EPSG_DB *db)
{
    // Without a database both DAOs stay null, so every lookup below finds nothing and CRSs and
    // units are written by their codes.
    CoordRefSys_EPSG_DAO *crsDAO = db ? db->CoordRefSysDAO.get() : nullptr;
    UOM_EPSG_DAO *uomDAO = db ? db->UOMDAO.get() : nullptr;
    // Grid row r lies one below the file position because row 0 holds the headings. Columns 0 to 2
    // are always rewritten, so the clearing starts at column 3.
    const int r = position + 1;
    // A row written again keeps no cell of what it showed before.
    for (int c = 3; c < StationTableColumns; ++c)
        if (!grid.Cell(r, c).empty())
            grid.SetCell(r, c, std::string());
    grid.SetCell(r, 0, std::to_string(r)); // numbered from 1, as the other tables
    grid.SetCell(r, 1, std::to_string(s.code));
    grid.SetCell(r, 2, s.GetName());
    // A CRS or unit the database lacks (one of the other database) is named by its code, and the
    // values in that unit are shown as they are stored.
    const auto crsCell = [&](int column, int code, bool base) {
        if (const CoordRefSys *crs = Find<CoordRefSys>(crsDAO, code)) {
            // In the geographic column a projected CRS is shown by its base CRS; any other CRS is
            // shown as itself.
            const CoordRefSys *shown = base && crs->GetProjectedBaseCRS() ? crs->GetProjectedBaseCRS() : crs;
            grid.SetCell(r, column, shown->GetName());
        } else if (code != 0) {
            grid.SetCell(r, column, NotInActiveDatabaseText("CRS", code));
        }
    };
    // The values of `columns` in the unit of `code`, and its name in `unitColumn`; nothing for a
    // station without that unit.
    const auto unitCells = [&](int code, int unitColumn, std::initializer_list<std::pair<int, double>> columns) {
        const UOM *unit = Find<UOM>(uomDAO, code);
        // Code 0 means the station has no such unit, so its columns stay empty. A nonzero code
        // that the database lacks still writes the values, together with a text naming the missing
        // unit.
        if (!unit && code == 0)
            return;
        for (const auto &[column, value] : columns)
            grid.SetCell(r, column, StationValueText(unit, value, axNone));
        grid.SetCell(r, unitColumn, unit ? unit->GetName() : MissingUnitText(code, false));
    };
    crsCell(3, s.geog_crs_code, true);
    // A known unit formats latitude and longitude itself. A geographic unit code of 0 leaves
    // columns 4 to 6 empty after the clearing above.
    if (const UOM *unit = Find<UOM>(uomDAO, s.geog_uom_code)) {
        grid.SetCell(r, 4, unit->FormatBaseValue(s.latitude, 1));
        grid.SetCell(r, 5, unit->FormatBaseValue(s.longitude, 2));
        grid.SetCell(r, 6, unit->GetName());
    } else if (s.geog_uom_code != 0) {
        // Held in radians whatever unit shows them, as the station details show them.
        grid.SetCell(r, 4, StationValueText(nullptr, s.latitude, axNone));
        grid.SetCell(r, 5, StationValueText(nullptr, s.longitude, axNone));
        grid.SetCell(r, 6, MissingUnitText(s.geog_uom_code, true));
    }
    unitCells(s.height_uom_code, 8, {{7, s.height}});
    if (s.epoch != 0.0) // 0: the station has no epoch
        grid.SetCell(r, 9, General(s.epoch));
    unitCells(s.geocen_uom_code, 13, {{10, s.X}, {11, s.Y}, {12, s.Z}});
    // Columns 14 to 21 are written only for a station with a grid CRS; otherwise the clearing
    // above leaves them empty.
    if (s.grid_crs_code != 0) {
        crsCell(14, s.grid_crs_code, false);
        unitCells(s.grid_uom_code, 17, {{15, s.easting}, {16, s.northing}});
        unitCells(s.elevation_uom_code, 19, {{18, s.elevation}});
        // As the station details show them: one sign and letter of convergence everywhere.
        grid.SetCell(r, 20, ConvergenceText(s.convergence));
        grid.SetCell(r, 21, ScaleText(s.scale_factor));
    }
    grid.SetCell(r, 22, s.GetRemarks());
    grid.SetCell(r, 23, s.GetInformationSource());
    grid.SetCell(r, 24, s.GetDataSource());
    grid.SetCell(r, 25, s.GetRevisionDate());
    grid.SetCell(r, 26, s.deprecated ? "Yes" : "No");
}

std::vector<std::string> ListNadconFiles(const std::string &folder)
{
    std::vector<std::string> files;
    for (const std::string &name : ListFolder(folder, "*")) {
        const std::string lower = ToLowerText(name);
        // The length check leaves out a name that is nothing but the extension, such as ".las".
        if (lower.size() > 4 && (lower.ends_with(".las") || lower.ends_with(".los")))
            files.push_back(name);
    }
    // Sorts by lower-cased name and breaks ties on the exact text, so "A.las" and "a.las" keep a
    // fixed order, with "A.las" first.
    std::sort(files.begin(), files.end(), [](const std::string &a, const std::string &b) {
        const std::string la = ToLowerText(a), lb = ToLowerText(b);
        return la != lb ? la < lb : a < b;
    });
    return files;
}

int FillNadconTable(TextTable &grid, int type, EPSG_DB *db)
{
    // Type 33 gets headings with AREA and any other type headings with BBOX; the columns
    // themselves are the same.
    const char *bounds = type == 33 ? "AREA" : "BBOX";
    const std::vector<std::string> headings = {
        "FILE_NAME", std::string(bounds) + "_SOUTH_BOUND_LAT", std::string(bounds) + "_NORTH_BOUND_LAT",
        std::string(bounds) + "_WEST_BOUND_LON", std::string(bounds) + "_EAST_BOUND_LON",
        "NUM_COLS", "NUM_ROWS", "NUM_LAYERS"};
    // Without a database or a NADCON folder no file is listed, and the grid keeps only its heading
    // row.
    const std::string folder = db ? GetNadconFolder(db->GetDatabaseFolder()) : std::string();
    const std::vector<std::string> files = folder.empty() ? std::vector<std::string>{}
                                                          : ListNadconFiles(folder);
    grid.SetColumnCount(9);
    grid.SetRowCount(static_cast<int>(files.size()) + 1);
    for (size_t c = 0; c < headings.size(); ++c)
        grid.SetCell(0, static_cast<int>(c) + 1, headings[c]);
    for (size_t i = 0; i < files.size(); ++i) {
        NadconGridHeader header;
        // files is non-empty only when db was given, so db is set whenever this line runs.
        ReadNadconGridHeader(header, GetNadconFilePath(db->GetDatabaseFolder(), files[i]));
        if (!header.valid)
            continue;
        // The row follows the file's position even when a file is skipped, so an unreadable header
        // leaves its row blank instead of moving later files up.
        const int r = static_cast<int>(i) + 1;
        grid.SetCell(r, 1, files[i]);
        grid.SetCell(r, 2, General(header.MinLatitude()));
        grid.SetCell(r, 3, General(header.MaxLatitude()));
        grid.SetCell(r, 4, General(header.MinLongitude()));
        grid.SetCell(r, 5, General(header.MaxLongitude()));
        grid.SetCell(r, 6, std::to_string(header.columns));
        grid.SetCell(r, 7, std::to_string(header.rows));
        grid.SetCell(r, 8, std::to_string(header.zCount));
    }
    // The count includes the files whose header could not be read.
    return static_cast<int>(files.size());
}

std::vector<int> CodesOfRows(const TextTable &grid, int first, int last)
{
    std::vector<int> codes;
    // Rows past the end of the grid are dropped. For example, first 2 and last 5 on a grid of 4
    // rows give the codes of rows 2 and 3.
    for (int r = first; r <= last && r < grid.RowCount(); ++r)
        codes.push_back(TextToInt(grid.Cell(r, 1), 0));
    return codes;
}

} // namespace Gui
