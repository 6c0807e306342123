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
    // A pick: the names the file proposes replace those shown; a file that cannot be read
    // leaves them empty and is named with the line that failed (false).
    bool ReadGeoFile(const QString &path);
    void ImportGeoImportButtonClick();

    QButtonGroup *ImportGeoDB;
    QLabel *ImportGeoDBImage;
    QLineEdit *ImportGeoPath, *ImportGeoGeographicCRS, *ImportGeoProjectedCRS,
        *ImportGeoTransformation, *ImportGeoEllipsoid;
    QPushButton *ImportGeoOpenFileButton, *ImportGeoImportButton;

private:
    void ClearProposedNames();
    // The file the names shown were proposed from.
    QString m_namesPath;
};

} // namespace Gui
