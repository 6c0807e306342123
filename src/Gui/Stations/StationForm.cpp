#include "Gui/Stations/StationForm.h"

#include <QVariant>

#include "Gui/Shell/Graphicsutils.h"
#include "Gui/Stations/StationDetails.h"

namespace Gui {

namespace {
constexpr char FileProperty[] = "stationFile";
}

bool ShowStationForm(QWidget *owner, int page, int stationIndex, int top, int left,
                     Domain::EPSG::EPSG_DB *db, StationFile *file)
{
    if (!file || stationIndex < 0 || stationIndex >= file->GetCount())
        return false;
    // One window per station: the one showing it already comes to the front. A window whose
    // station was deleted (kept open for its edits) shows no station, though another may now
    // bear its code.
    const int code = file->GetStation(stationIndex).code;
    const QVariant fileKey = QVariant::fromValue(static_cast<void *>(file));
    if (QWidget *open = FindOpenWindow([code, &fileKey](QWidget *w) {
            auto *details = qobject_cast<TStationDetails *>(w);
            return details && details->property(FileProperty) == fileKey &&
                   details->GetStationCode() == code && !details->IsStationGone();
        })) {
        BringWindowToFront(open);
        return true;
    }
    // Owned by the main window when the caller names no owner: kept above it, and closed and
    // freed before the station files it works on.
    if (!owner)
        owner = GetApplicationMainForm();
    auto *form = new TStationDetails(owner, page, stationIndex, top, left, db, file);
    form->setProperty(FileProperty, fileKey);
    BringWindowToFront(form);
    return true;
}

} // namespace Gui
