// The CRS Manager's Import Geo File page: reads a geodetic parameter file, proposes the names of
// the records it makes, and imports it into the user or working database.
#pragma once

#include "Gui/Database/CRSManagerPage.h"

class QLineEdit;

namespace Gui {

class TImportGeoFilePage : public TCRSManagerPage {
    Q_OBJECT
public:
    TImportGeoFilePage(QWidget *parent, const CRSManagerContext &context);

    void RefreshPage() override { ShowGeoImportPicture(); }

    void ShowGeoImportPicture();
    void ReadGeoFile(const QString &path);
    void ImportGeoImportButtonClick();

    QButtonGroup *ImportGeoDB;
    QLabel *ImportGeoDBImage;
    QLineEdit *ImportGeoPath, *ImportGeoGeographicCRS, *ImportGeoProjectedCRS,
        *ImportGeoTransformation, *ImportGeoEllipsoid;
    QPushButton *ImportGeoOpenFileButton, *ImportGeoImportButton;
};

} // namespace Gui
