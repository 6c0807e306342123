#include "Gui/Stations/StationForm.h"

#include "Gui/Stations/StationDetails.h"

namespace Gui {

bool ShowStationForm(QWidget *owner, int page, int stationIndex, int top, int left,
                     Domain::EPSG::EPSG_DB *db, StationFile *file)
{
    if (!file || stationIndex < 0 || stationIndex >= file->GetCount())
        return false;
    auto *form = new TStationDetails(owner, page, stationIndex, top, left, db, file);
    form->show();
    form->raise();
    form->activateWindow();
    return true;
}

} // namespace Gui
