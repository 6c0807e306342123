// The CRS Manager: one window over the reference, user and (optional) working databases, with
// six pages: view each database in the CRS Inspector, copy records with everything they need,
// delete user records after a where-used check, create a CRS, create a transformation or a
// concatenated operation, and import a geodetic parameter file. Every change goes through the
// CRS management service; a change that fails is rolled back, not committed.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "Domain/EPSG/Database/EPSG_DB.h"
#include "Domain/EPSG/Entities/EntityOptions.h"

class QButtonGroup;
class QCheckBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class QTableWidget;
class QToolButton;

namespace Domain::EPSG {
class CRSManager;
class EPSG_DAO;
class EPSG_IntegrityChecker;
} // namespace Domain::EPSG

namespace Gui {

class ColumnComboMediator;
class CRS_ColumnComboMediator;
class DBImageMediator;
class DBSelectionMediator;
class ListControlMediator;
class ParmGridMediator;
class SingleColumnComboMediator;
class TColumnComboBox;
class TEntityMetaFrame;

class TCRSManagerForm : public QWidget, public Domain::EPSG::EPSG_DB_Observer {
    Q_OBJECT
public:
    TCRSManagerForm(QWidget *owner, Domain::EPSG::EPSG_DB *referenceDB,
                    Domain::EPSG::EPSG_DB *userDB, Domain::EPSG::EPSG_DB *workingDB,
                    Domain::EPSG::CRSManager *manager);
    ~TCRSManagerForm() override;

    void EntityTypeChanged(int entityType) override;
    void AllEntitiesChanged() override;
    void DatabaseClosed() override;

    void RefreshPages();
    bool ShowDeprecated() const;
    Domain::EPSG::CRSManager *Manager() const { return m_manager; }
    Domain::EPSG::EPSG_IntegrityChecker *UserChecker() const { return m_userChecker.get(); }

    // ---- View Databases
    void InspectDatabase(int which);
    // ---- Copy Data
    void RefreshCopyPage();
    void ShowCopyPictures();
    void LoadCopyList();
    void LoadCopyTransformations();
    void CopyEntity(int entityType, int code, const std::string &name);
    Domain::EPSG::EPSG_DB *CopySource() const;
    Domain::EPSG::EPSG_DB *CopyTarget() const;
    // ---- Delete Data
    void RefreshDeletePage();
    void LoadDeleteList();
    void DeleteEntity();
    Domain::EPSG::EPSG_DB *DeleteDatabase() const;
    // ---- Create CRS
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
    // ---- Create Transformation
    void ResetTransformationPage();
    void RefreshTransformationPage();
    void ShowTransformationWizardStep();
    Domain::EPSG::EPSG_DB *GetTransformationTargetDatabase() const;
    Domain::EPSG::TransformationOptions BuildTransformationOptions() const;
    void CreateNewTransformation();
    void TransformationWizardNextButtonClick();
    void TransformationAddStepBtnClick();
    void TransformationDeleteStepBtnClick();
    int TransformationWizardStep() const { return m_transformationStep; }
    // ---- Import Geo File
    void ShowGeoImportPicture();
    void ReadGeoFile(const QString &path);
    void ImportGeoImportButtonClick();

    // The list mediators, for the pages' handlers and the tests.
    ListControlMediator *List(const char *name) const;
    SingleColumnComboMediator *TypeList(const char *name) const;

    QTabWidget *MainPageControl;
    QCheckBox *ShowDeprecatedOption;
    QPushButton *CloseButton;
    QToolButton *InspectRefDBButton, *InspectUserDBButton, *InspectWorkingDBButton;
    QButtonGroup *CopyFromRadioGroup, *CopyToRadioGroup, *DeleteFromRadioGroup;
    QLabel *CopyFromImage, *CopyArrowImage, *CopyToImage, *DeleteFromImage;
    TColumnComboBox *CopyEntityTypeList, *CopyEntityList, *CopyTransformations;
    QLabel *CopyTransformationsLabel;
    QPushButton *CopySelectEntityButton, *CopyDisplayEntityButton, *CopyEntityButton,
        *CopySelectTransformationButton, *CopyDisplayTransformationsButton,
        *CopyTransformationButton;
    TColumnComboBox *DeleteEntityTypeList, *DeleteEntityList;
    QPushButton *DeleteEntitySearchButton, *DeleteDisplayEntityButton, *DeleteEntityButton;
    // Create CRS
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
    // Create Transformation
    QButtonGroup *TransformationCreationDBSelection;
    QLabel *TransformationCreationDBSelectionImage, *TransformationWizardLabel;
    QRadioButton *TransformationTypeTrans, *TransformationTypeConcat;
    QPushButton *TransformationWizardBackButton, *TransformationWizardNextButton,
        *TransformationWizardCancelButton;
    QStackedWidget *TransformationWizardPanel;
    QLineEdit *TransformationName;
    TColumnComboBox *TransformationSourceCRS, *TransformationTargetCRS, *TransformationStep,
        *TransformationMethod, *TransformationExtent;
    QWidget *TransformationStepPanel;
    QPushButton *TransformationAddStepBtn, *TransformationDeleteStepBtn;
    QTableWidget *TransformationMethodParameters;
    QButtonGroup *TransformationExtentDB = nullptr;
    QPlainTextEdit *TransformationScope;
    // Import Geo File
    QButtonGroup *ImportGeoDB;
    QLabel *ImportGeoDBImage;
    QLineEdit *ImportGeoPath, *ImportGeoGeographicCRS, *ImportGeoProjectedCRS,
        *ImportGeoTransformation, *ImportGeoEllipsoid;
    QPushButton *ImportGeoOpenFileButton, *ImportGeoImportButton;

    ParmGridMediator *CRSParmGrid() const { return m_crsParms.get(); }
    ParmGridMediator *TransformationParmGrid() const { return m_transformationParms.get(); }

private:
    // The table and database a pick list was last filled from: a pick is a record of those, and
    // goes when the list is filled from another (the same code names another record there).
    struct ListSource {
        int type = -1;
        const Domain::EPSG::EPSG_DB *db = nullptr;
        bool operator==(const ListSource &) const = default;
    };
    static void ForgetPickFromOtherSource(ListControlMediator *list, ListSource &filledFrom, const ListSource &source);
    ListSource m_copyListSource, m_deleteListSource;

    void SetUpViewPage();
    void SetUpCopyPage();
    void SetUpDeletePage();
    void SetUpCRSPage();
    void SetUpTransformationPage();
    void SetUpGeoImportPage();
    void Refresh(bool allTypes, int entityType);
    void LoadList(ListControlMediator *list, Domain::EPSG::EPSG_DAO *dao, int kind);
    void ShowSelected(ListControlMediator *list, int entityType, Domain::EPSG::EPSG_DB *db);
    Domain::EPSG::EPSG_DB *ChoiceDB(QButtonGroup *choice) const;
    void SetPicture(QLabel *label, int picture, int size);

    Domain::EPSG::EPSG_DB *m_referenceDB;
    Domain::EPSG::EPSG_DB *m_userDB;
    Domain::EPSG::EPSG_DB *m_workingDB;
    Domain::EPSG::EPSG_DB *m_defaultDB;
    Domain::EPSG::CRSManager *m_manager;
    bool m_managerGiven;
    std::unique_ptr<Domain::EPSG::EPSG_IntegrityChecker> m_userChecker, m_workingChecker;
    bool m_copyInProgress = false;
    bool m_closed = false;
    int m_crsStep = 0;
    int m_transformationStep = 0;
    std::map<std::string, std::unique_ptr<ListControlMediator>> m_lists;
    std::map<std::string, std::unique_ptr<SingleColumnComboMediator>> m_typeLists;
    std::map<QButtonGroup *, std::unique_ptr<DBSelectionMediator>> m_choices;
    std::vector<std::unique_ptr<DBImageMediator>> m_markers;
    std::unique_ptr<ParmGridMediator> m_crsParms, m_transformationParms;
    TEntityMetaFrame *m_crsMeta = nullptr, *m_crsProjectionMeta = nullptr,
                     *m_transformationMeta = nullptr;
    std::vector<QPointer<QWidget>> m_inspectors;
};

} // namespace Gui
