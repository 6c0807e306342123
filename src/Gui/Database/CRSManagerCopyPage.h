// The CRS Manager's Copy Data page: copies a record, with everything it needs, from one open
// database into the user or working database; for a CRS it also offers the transformations of
// its geographic CRS.
#pragma once

#include <string>

#include "Gui/Database/CRSManagerPage.h"

namespace Gui {

class TCopyDataPage : public TCRSManagerPage {
    Q_OBJECT
public:
    TCopyDataPage(QWidget *parent, const CRSManagerContext &context);

    void RefreshPage() override { RefreshCopyPage(); }
    void DatabaseChanged(bool allTypes, int entityType) override;

    void RefreshCopyPage();
    void ShowCopyPictures();
    void LoadCopyList();
    void LoadCopyTransformations();
    void CopyEntity(int entityType, int code, const std::string &name);
    Domain::EPSG::EPSG_DB *CopySource() const;
    Domain::EPSG::EPSG_DB *CopyTarget() const;

    QButtonGroup *CopyFromRadioGroup, *CopyToRadioGroup;
    QLabel *CopyFromImage, *CopyArrowImage, *CopyToImage;
    TColumnComboBox *CopyEntityTypeList, *CopyEntityList, *CopyTransformations;
    QLabel *CopyTransformationsLabel;
    QPushButton *CopySelectEntityButton, *CopyDisplayEntityButton, *CopyEntityButton,
        *CopySelectTransformationButton, *CopyDisplayTransformationsButton,
        *CopyTransformationButton;

private:
    ListSource m_copyListSource;
    bool m_copyInProgress = false;
};

} // namespace Gui
