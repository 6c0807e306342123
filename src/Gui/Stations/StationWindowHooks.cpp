/*
 * Installs the two openers that the lower-level windows call. The station table's form opener goes
 * to ShowStationForm with top and left at 0, so the details window opens centred. The table opener
 * used after an import reuses or opens the file's station table and then moves to its last row.
 */
#include "Gui/Stations/StationWindowHooks.h"

#include "Gui/Database/DBTableForm.h"
#include "Gui/Shell/Graphicsutils.h"
#include "Gui/Stations/ImportCoordinatesDialog.h"
#include "Gui/Stations/StationForm.h"

namespace Gui {

void InstallStationWindowHooks()
{
    TDBTable::SetStationFormOpener(
        [](QWidget *owner, int page, int position, Domain::EPSG::EPSG_DB *db, StationFile *file) {
            return ShowStationForm(owner, page, position, 0, 0, db, file);
        });
    SetStationTableOpener([](QWidget *mainForm, StationFile *file, Domain::EPSG::EPSG_DB *db) {
        OpenStationTable(mainForm, file, db)->GoToLastRow();
    });
}

TDBTable *OpenStationTable(QWidget *owner, StationFile *file, Domain::EPSG::EPSG_DB *db)
{
    QWidget *open = FindOpenWindow([file](QWidget *w) {
        auto *table = qobject_cast<TDBTable *>(w);
        return table && table->CurrentType() == StationTableType && table->GetStationFile() == file;
    });
    // qobject_cast of a null pointer yields null, so when no window is found a new table is
    // created.
    if (auto *table = qobject_cast<TDBTable *>(open)) {
        BringWindowToFront(table);
        return table;
    }
    auto *table = new TDBTable(owner, file, db);
    table->ShowTable(StationTableType, true);
    table->show();
    return table;
}

} // namespace Gui
