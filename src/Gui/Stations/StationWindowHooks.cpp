#include "Gui/Stations/StationWindowHooks.h"

#include "Gui/Database/DBTableForm.h"
#include "Gui/Stations/ImportCoordinatesDialog.h"
#include "Gui/Stations/StationForm.h"

namespace Gui {

namespace {
constexpr int StationTableType = 27;
}

void InstallStationWindowHooks()
{
    TDBTable::SetStationFormOpener(
        [](QWidget *owner, int page, int position, Domain::EPSG::EPSG_DB *db, StationFile *file) {
            return ShowStationForm(owner, page, position, 0, 0, db, file);
        });
    SetStationTableOpener([](QWidget *mainForm, StationFile *file, Domain::EPSG::EPSG_DB *db) {
        auto *table = new TDBTable(mainForm, file, db);
        table->ShowTable(StationTableType, true);
        table->GoToLastRow();
        table->show();
    });
}

} // namespace Gui
