// The CRS Manager's Delete Data page: deletes a record of the user or working database after a
// where-used check.
#pragma once

#include "Gui/Database/CRSManagerPage.h"

namespace Gui {

class TDeleteDataPage : public TCRSManagerPage {
    Q_OBJECT
public:
    TDeleteDataPage(QWidget *parent, const CRSManagerContext &context);

    void RefreshPage() override { RefreshDeletePage(); }
    void DatabaseChanged(bool allTypes, int entityType) override;

    void RefreshDeletePage();
    void LoadDeleteList();
    void DeleteEntity();
    Domain::EPSG::EPSG_DB *DeleteDatabase() const;

    QButtonGroup *DeleteFromRadioGroup;
    QLabel *DeleteFromImage;
    TColumnComboBox *DeleteEntityTypeList, *DeleteEntityList;
    QPushButton *DeleteEntitySearchButton, *DeleteDisplayEntityButton, *DeleteEntityButton;

private:
    ListSource m_deleteListSource;
};

} // namespace Gui
