// The CRS Manager's Create CRS page: a wizard that makes a compound, geographic, projected,
// vertical or engineering CRS of parts picked in any open database, with a new projection when
// asked.
#pragma once

#include <memory>
#include <vector>

#include "Domain/EPSG/Entities/EntityOptions.h"
#include "Gui/Database/CRSManagerPage.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QStackedWidget;
class QTableWidget;

namespace Gui {

class DBImageMediator;
class ParmGridMediator;
class TEntityMetaFrame;

class TCreateCRSPage : public TCRSManagerPage {
    Q_OBJECT
public:
    TCreateCRSPage(QWidget *parent, const CRSManagerContext &context);
    ~TCreateCRSPage() override;

    void RefreshPage() override { RefreshCRSPage(); }
    void DatabaseChanged(bool, int) override { RefreshCRSPage(); }

    void ResetCRSPage();
    void RefreshCRSPage();
    void ShowCRSWizardStep();
    void EnableProjectionChoice();
    Domain::EPSG::EPSG_DB *GetCRSTargetDatabase() const;
    Domain::EPSG::CRSOptions BuildCRSOptions() const;
    void CreateNewCRS();
    void CRSWizardNextButtonClick();
    void CRSWizardBackButtonClick();
    int CRSWizardStep() const { return m_crsStep; }
    ParmGridMediator *CRSParmGrid() const { return m_crsParms.get(); }

    QButtonGroup *CRSCreationDBSelection;
    QLabel *CRSCreationDBSelectionImage, *CRSWizardLabel;
    QPushButton *CRSWizardBackButton, *CRSWizardNextButton, *CRSWizardCancelButton;
    QStackedWidget *CRSWizardPanel;
    QLineEdit *CRSName, *CRSProjectionName;
    TColumnComboBox *CRSType;
    QWidget *CompoundCRSOptionsPanel, *GeographicCRSOptionsPanel, *ProjectedCRSOptionsPanel,
        *VerticalCRSOptionsPanel, *EngineeringCRSOptionsPanel;
    TColumnComboBox *HCompoundCRS, *VCompoundCRS, *GeodeticDatum, *GeographicCS,
        *BaseGeographicCRS, *Projection, *ProjectedCS, *VerticalDatum, *VerticalCS,
        *EngineeringDatum, *EngineeringCS, *CRSExtent, *CRSProjectionExtent, *CRSProjectionMethod;
    QButtonGroup *HCompoundCRSDB, *VCompoundCRSDB, *GeodeticDatumDB, *BaseGeographicCRSDB,
        *ProjectionDB, *VerticalDatumDB, *EngineeringDatumDB, *CRSExtentDB, *CRSProjectionExtentDB;
    QCheckBox *NewProjection;
    QPushButton *SelectProjectionButton, *DisplayProjectionButton;
    QTableWidget *CRSProjectionMethodParameters;
    QPlainTextEdit *CRSScope, *CRSProjectionScope;

private:
    // Tells that the record a search returned is not one its list can take, by its name.
    // The lists of the current step left without a choice refused by their labels (the first
    // gets the focus); true when none is.
    bool AcceptStepChoices();
    void RefusePick(Domain::EPSG::EPSG_DB *db, int entityType, int code, const std::string &holds);

    int m_crsStep = 0;
    std::vector<std::unique_ptr<DBImageMediator>> m_markers;
    std::unique_ptr<ParmGridMediator> m_crsParms;
    TEntityMetaFrame *m_crsMeta = nullptr, *m_crsProjectionMeta = nullptr;
};

} // namespace Gui
