// The CRS Manager's Create Transformation page: a wizard that makes a transformation between two
// CRSs of the target database, or a concatenated operation of its steps.
#pragma once

#include <memory>
#include <vector>

#include "Domain/EPSG/Entities/EntityOptions.h"
#include "Gui/Database/CRSManagerPage.h"

// Declares the transformation wizard page, whose widgets are public members. m_transformationStep
// records which wizard step is shown. Method parameters are edited through a ParmGridMediator the
// page owns, and the database markers are DBImageMediator objects it also owns. RefreshPage and
// DatabaseChanged both end in RefreshTransformationPage, so every outside refresh goes through
// that one method.
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QStackedWidget;
class QTableWidget;

namespace Gui {

class DBImageMediator;
class ParmGridMediator;
class TEntityMetaFrame;

class TCreateTransformationPage : public TCRSManagerPage {
    Q_OBJECT
public:
    TCreateTransformationPage(QWidget *parent, const CRSManagerContext &context);
    ~TCreateTransformationPage() override;

    void RefreshPage() override { RefreshTransformationPage(); }
    // Both arguments are ignored: any change to a database just refreshes the page.
    void DatabaseChanged(bool, int) override { RefreshTransformationPage(); }

    void ResetTransformationPage();
    void RefreshTransformationPage();
    void ShowTransformationWizardStep();
    Domain::EPSG::EPSG_DB *GetTransformationTargetDatabase() const;
    Domain::EPSG::TransformationOptions BuildTransformationOptions() const;
    void CreateNewTransformation();
    void TransformationWizardNextButtonClick();
    void TransformationAddStepBtnClick();
    void TransformationDeleteStepBtnClick();
    // Index of the wizard step on show; it starts at 0, and callers outside the page only read it.
    int TransformationWizardStep() const { return m_transformationStep; }
    // Returns a borrowed pointer. The page keeps ownership, so the pointer is valid only while the
    // page lives, and it is null until the page creates the grid mediator.
    ParmGridMediator *TransformationParmGrid() const { return m_transformationParms.get(); }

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

private:
    int m_transformationStep = 0;
    // Owned marker mediators; they are destroyed with the page.
    std::vector<std::unique_ptr<DBImageMediator>> m_markers;
    std::unique_ptr<ParmGridMediator> m_transformationParms;
    // Not owned here; null until the page sets it.
    TEntityMetaFrame *m_transformationMeta = nullptr;
};

} // namespace Gui
