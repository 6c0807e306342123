/*
 * Builds a two-step wizard that creates a transformation or a concatenated operation in the user
 * or working database. Step 0 is the details panel (name, source and target CRS, steps or method,
 * parameter grid); step 1 is the general-information panel from AddInfoStep. m_transformationStep
 * picks the panel shown. Next checks the current step, then TransformationWizardNext advances it
 * and may ask for creation. Creation builds options from the widgets and saves them through the
 * manager. RefreshTransformationPage, called after nearly every user action, reloads the lists
 * from the target database and keeps their picks, so picks survive a change of type, method or
 * database.
 */
#include "Gui/Database/CRSManagerTransformationPage.h"

#include <memory>

#include <QButtonGroup>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "App/ApplicationConstants.h"
#include "DB/SQLiteException.h"
#include "Domain/EPSG/Database/Filters.h"
#include "Domain/EPSG/Database/Tables/CoordOpMethod_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordOp_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Extent_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Entities/CoordOp.h"
#include "Domain/EPSG/Entities/EntityTypes.h"
#include "Domain/EPSG/Entities/MethodCodes.h"
#include "Domain/EPSG/Management/CRSManager.h"
#include "Domain/EPSG/Transformations/CoordinateTransformationFactory.h"
#include "Gui/Database/CRSMediators.h"
#include "Gui/Database/EntityFrames.h"
#include "Gui/Database/ListControlMediators.h"
#include "Gui/Database/SelectionDialogs.h"
#include "Gui/Logic/CRSWindowRules.h"
#include "Gui/MessageBoxes.h"
#include "Gui/Shell/ListMediators.h"

using namespace Domain::EPSG;

namespace Gui {

TCreateTransformationPage::TCreateTransformationPage(QWidget *parent, const CRSManagerContext &context)
    : TCRSManagerPage(parent, context, "CreateTransformationTab")
{
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    // Id 0 is the user database and id 1 the working database. GetTransformationTargetDatabase,
    // the label in CreateNewTransformation and the picture choice all rely on id 1 meaning
    // working.
    top->addWidget(RadioRow(this, TransformationCreationDBSelection, {"User DB", "Working DB"},
                            "Create In:", "TransformationCreationDBSelection"));
    TransformationCreationDBSelectionImage = new QLabel(this);
    TransformationCreationDBSelectionImage->setObjectName("TransformationCreationDBSelectionImage");
    top->addWidget(TransformationCreationDBSelectionImage);
    TransformationWizardLabel = new QLabel("New Datum Transformation - Details", this);
    TransformationWizardLabel->setObjectName("TransformationWizardLabel");
    top->addWidget(TransformationWizardLabel, 1);
    top->addWidget(new QLabel("Type:", this));
    TransformationTypeTrans = new QRadioButton("Transformation", this);
    TransformationTypeTrans->setObjectName("TransformationTypeTrans");
    TransformationTypeConcat = new QRadioButton("Concatenated Operation", this);
    TransformationTypeConcat->setObjectName("TransformationTypeConcat");
    top->addWidget(TransformationTypeTrans);
    top->addWidget(TransformationTypeConcat);
    layout->addLayout(top);
    TransformationWizardPanel = new QStackedWidget(this);
    TransformationWizardPanel->setObjectName("TransformationWizardPanel");
    layout->addWidget(TransformationWizardPanel, 1);
    auto *bottom = new QHBoxLayout;
    TransformationWizardBackButton = MakeButton(this, "TransformationWizardBackButton", "<< Back");
    TransformationWizardNextButton = MakeButton(this, "TransformationWizardNextButton", "Next >>");
    TransformationWizardCancelButton = MakeButton(this, "TransformationWizardCancelButton", "Cancel");
    bottom->addStretch(1);
    for (QPushButton *b : {TransformationWizardBackButton, TransformationWizardNextButton,
                           TransformationWizardCancelButton})
        bottom->addWidget(b);
    layout->addLayout(bottom);

    auto *details = new QWidget(TransformationWizardPanel);
    details->setObjectName("TransformationWizardDetailsPanel");
    auto *f = new QFormLayout(details);
    // This text is replaced when ResetTransformationPage runs at the end of the constructor.
    TransformationName = new QLineEdit("new transformation", details);
    TransformationName->setObjectName("TransformationName");
    f->addRow("Transformation name:", TransformationName);
    QPushButton *selectSource, *displaySource, *selectTarget, *displayTarget, *stepButton, *displayMethod;
    TransformationSourceCRS = AddListRow(details, "TransformationSourceCRS", "Source CRS:", &selectSource, &displaySource, nullptr).combo;
    TransformationTargetCRS = AddListRow(details, "TransformationTargetCRS", "Target CRS:", &selectTarget, &displayTarget, nullptr).combo;
    QWidget *stepRow = nullptr;
    // The step row has no search button; its "..." button shows the selected step. Its row widget
    // is kept so the whole row can be hidden.
    TransformationStep = AddListRow(details, "TransformationStep", "Step:", nullptr, &stepButton, nullptr, &stepRow).combo;
    TransformationStepPanel = stepRow;
    TransformationStepPanel->setObjectName("TransformationStepPanel");
    // The +/- buttons go into the step row, so hiding TransformationStepPanel hides them as well.
    TransformationAddStepBtn = MakeButton(stepRow, "TransformationAddStepBtn", "+", "Add New Step");
    TransformationDeleteStepBtn = MakeButton(stepRow, "TransformationDeleteStepBtn", "-", "Delete Last Step");
    stepRow->layout()->addWidget(TransformationAddStepBtn);
    stepRow->layout()->addWidget(TransformationDeleteStepBtn);
    TransformationMethod = AddListRow(details, "TransformationMethod", "Method:", nullptr, &displayMethod, nullptr).combo;
    TransformationMethodParameters = new QTableWidget(details);
    TransformationMethodParameters->setObjectName("TransformationMethodParameters");
    TransformationMethodParameters->resize(625, 252);
    f->addRow("Transformation parameters:", TransformationMethodParameters);
    // The details panel is stack index 0 and the info panel added next is index 1, matching the
    // values of m_transformationStep.
    TransformationWizardPanel->addWidget(details);

    const InfoStep info = AddInfoStep(TransformationWizardPanel, "TransformationWizardInfoPanel",
                                      "TransformationExtentDBPanel", "Transformation",
                                      "TransformationEntityMetaPanel");
    // The marker mediator is kept in m_markers so it lives as long as the page.
    m_markers.push_back(std::make_unique<DBImageMediator>(info.markers));
    TransformationExtent = info.extent;
    TransformationExtentDB = info.extentChoice;
    TransformationScope = info.scope;
    QPushButton *extentButton = info.extentDisplay;
    QWidget *metaHost = info.metaHost;

    // The keys must match the strings passed to List() by the handlers, ResetTransformationPage
    // and RefreshTransformationPage.
    m_lists["TransformationSourceCRS"] = std::make_unique<CRS_ColumnComboMediator>(TransformationSourceCRS, selectSource);
    m_lists["TransformationTargetCRS"] = std::make_unique<CRS_ColumnComboMediator>(TransformationTargetCRS, selectTarget);
    m_lists["TransformationMethod"] = std::make_unique<ColumnComboMediator>(TransformationMethod, 0);
    m_lists["TransformationExtent"] = std::make_unique<ColumnComboMediator>(TransformationExtent, 0);
    m_lists["TransformationStep"] = std::make_unique<ColumnComboMediator>(TransformationStep, 3);
    // The grid starts on the default database; RefreshTransformationPage moves it to the target
    // database.
    m_transformationParms = std::make_unique<ParmGridMediator>(TransformationMethodParameters, DefaultDB());
    // The extent offers all three databases, whatever the creation target is.
    m_choices[TransformationExtentDB] =
        std::make_unique<DBSelectionMediator>(TransformationExtentDB, ReferenceDB(), UserDB(), WorkingDB());
    m_transformationMeta = new TEntityMetaFrame(this, true, nullptr, metaHost);
    m_transformationMeta->setObjectName("TransformationEntityMetaFrame");
    m_transformationMeta->AlignDropDown(26);
    m_transformationMeta->HideChangeId();
    // This is checked before any handler is connected, so no refresh runs here.
    TransformationTypeTrans->setChecked(true);

    for (QAbstractButton *b : {static_cast<QAbstractButton *>(TransformationTypeTrans),
                               static_cast<QAbstractButton *>(TransformationTypeConcat)})
        connect(b, &QAbstractButton::clicked, this, [this] { RefreshTransformationPage(); });
    // idClicked fires only on user clicks, so the programmatic Check calls in
    // ResetTransformationPage do not trigger a refresh.
    connect(TransformationCreationDBSelection, &QButtonGroup::idClicked, this, [this] { RefreshTransformationPage(); });
    connect(TransformationExtentDB, &QButtonGroup::idClicked, this, [this] { RefreshTransformationPage(); });
    // activated fires only for user picks. The loads and SelectCode calls inside
    // RefreshTransformationPage therefore do not call it again recursively.
    connect(TransformationStep, &QComboBox::activated, this, [this] { RefreshTransformationPage(); });
    connect(TransformationMethod, &QComboBox::activated, this, [this] { RefreshTransformationPage(); });
    // The CRS dialog searches the target database, and its result becomes the pick in the matching
    // list.
    const auto search = [this](bool source) {
        const int code = SelectCRS(source ? "Select Source Coordinate Reference System"
                                          : "Select Target Coordinate Reference System",
                                   1, GetTransformationTargetDatabase(), true);
        List(source ? "TransformationSourceCRS" : "TransformationTargetCRS")->SelectCode(code);
    };
    connect(selectSource, &QPushButton::clicked, this, [search] { search(true); });
    connect(selectTarget, &QPushButton::clicked, this, [search] { search(false); });
    connect(displaySource, &QPushButton::clicked, this, [this] {
        ShowSelected(List("TransformationSourceCRS"), etCoordRefSys, GetTransformationTargetDatabase());
    });
    connect(displayTarget, &QPushButton::clicked, this, [this] {
        ShowSelected(List("TransformationTargetCRS"), etCoordRefSys, GetTransformationTargetDatabase());
    });
    connect(stepButton, &QPushButton::clicked, this, [this] {
        ShowSelected(List("TransformationStep"), etCoordOp, GetTransformationTargetDatabase());
    });
    // Methods are shown from the default database, not from the creation target.
    connect(displayMethod, &QPushButton::clicked, this,
            [this] { ShowSelected(List("TransformationMethod"), etCoordOpMethod, DefaultDB()); });
    connect(extentButton, &QPushButton::clicked, this, [this] {
        ShowSelected(List("TransformationExtent"), etExtent, ChoiceDB(TransformationExtentDB));
    });
    connect(TransformationAddStepBtn, &QPushButton::clicked, this, [this] { TransformationAddStepBtnClick(); });
    connect(TransformationDeleteStepBtn, &QPushButton::clicked, this, [this] { TransformationDeleteStepBtnClick(); });
    connect(TransformationWizardNextButton, &QPushButton::clicked, this,
            [this] { TransformationWizardNextButtonClick(); });
    // With two steps, Back always returns to the details step.
    connect(TransformationWizardBackButton, &QPushButton::clicked, this, [this] {
        m_transformationStep = 0;
        ShowTransformationWizardStep();
    });
    // Reset clears the picks and chooses the databases; the refresh then reloads the lists for
    // that choice.
    connect(TransformationWizardCancelButton, &QPushButton::clicked, this, [this] {
        m_transformationStep = 0;
        ResetTransformationPage();
        RefreshTransformationPage();
    });
    ResetTransformationPage();
}

// Prefers the working database when it is open. Otherwise the user database is used and the
// working option is disabled; nothing here enables it again. The extent's database choice follows
// the same choice.
void TCreateTransformationPage::ResetTransformationPage()
{
    for (const char *name : {"TransformationSourceCRS", "TransformationTargetCRS",
                             "TransformationMethod", "TransformationExtent"})
        List(name)->SetItemIndex(-1);
    List("TransformationStep")->ClearAll();
    m_transformationParms->Reset();
    TransformationTypeTrans->setChecked(true);
    TransformationName->setText("new Transformation");
    TransformationScope->clear();
    m_transformationMeta->ShowDefaults();
    if (WorkingDB()) {
        Check(TransformationCreationDBSelection, 1);
        m_choices[TransformationExtentDB]->SelectDB(EPSG_DB::WorkingMode);
    } else {
        Check(TransformationCreationDBSelection, 0);
        TransformationCreationDBSelection->button(1)->setEnabled(false);
        m_choices[TransformationExtentDB]->SelectDB(EPSG_DB::UserMode);
    }
}

EPSG_DB *TCreateTransformationPage::GetTransformationTargetDatabase() const
{
    // Any id other than 1 means the user database; the result is null once the databases have
    // closed.
    return TransformationCreationDBSelection->checkedId() == 1 ? WorkingDB() : UserDB();
}

void TCreateTransformationPage::ShowTransformationWizardStep()
{
    TransformationWizardLabel->setText(m_transformationStep == 0
                                           ? "New Transformation - Details"
                                           : "New Transformation - General Information");
    TransformationWizardBackButton->setEnabled(m_transformationStep != 0);
    // On the last step, Next becomes the create button.
    TransformationWizardNextButton->setText(m_transformationStep == 1 ? "Create Transformation"
                                                                      : "Next >>");
    TransformationWizardPanel->setCurrentIndex(m_transformationStep);
}

void TCreateTransformationPage::RefreshTransformationPage()
{
    // Once the window is closing the databases are null, so nothing is read.
    if (Closed())
        return;
    ShowTransformationWizardStep();
    EPSG_DB *target = GetTransformationTargetDatabase();
    ListControlMediator *method = List("TransformationMethod");
    ListControlMediator *steps = List("TransformationStep");
    if (target) {
        // The pick is saved before the list is reloaded from the target and then selected again.
        const int chosen = method->GetSelectedCode();
        method->LoadFiltered(target->CoordOpMethodDAO.get(), 18);
        method->SelectCode(chosen);
        m_transformationParms->SetDatabase(target);
    }
    // Both CRS lists use kind 1, unless the transformation uses a seismic bin grid method, which
    // takes kinds 4 and 6.
    int sourceKind = 1, targetKind = 1;
    if (TransformationTypeTrans->isChecked()) {
        TransformationStepPanel->hide();
        m_transformationParms->SetReadOnly(false);
        // In transformation mode the grid follows the method picked in the list.
        m_transformationParms->KeepMethod(method->GetSelectedCode());
        if (IsSeismicBinGridMethod(method->GetSelectedCode())) {
            sourceKind = 4;
            targetKind = 6;
        }
    } else {
        // In concatenated mode the grid is read-only and shows the selected step's parameters, and
        // the method list follows that step's method.
        TransformationStepPanel->show();
        m_transformationParms->SetReadOnly(true);
        if (steps->GetCount() > 0 && target) {
            CoordOp *step = nullptr;
            // A database error while reading the step leaves the method pick unchanged, but the
            // grid still shows the step.
            try {
                step = target->CoordOpDAO->GetByCode(steps->GetSelectedCode());
            } catch (const DB::SQLiteException &) {
                step = nullptr;
            }
            if (step)
                method->SelectCode(step->methodCode);
            m_transformationParms->ShowOperation(steps->GetSelectedCode());
        } else {
            // With no steps or no target, the method pick and the grid are cleared.
            method->SetItemIndex(-1);
            m_transformationParms->Reset();
        }
    }
    if (target) {
        // Deprecated entries are listed whatever "Show deprecated" says.
        for (auto [name, kind] : {std::pair{"TransformationSourceCRS", sourceKind},
                                  std::pair{"TransformationTargetCRS", targetKind}}) {
            ListControlMediator *list = List(name);
            const int chosen = list->GetSelectedCode();
            list->LoadFiltered(target->CoordRefSysDAO.get(), kind);
            list->SelectCode(chosen);
        }
    }
    // The extent list is loaded from the chosen database, independently of the creation target. A
    // null choice leaves the list as it was.
    if (EPSG_DB *db = ChoiceDB(TransformationExtentDB)) {
        ListControlMediator *extent = List("TransformationExtent");
        const int chosen = extent->GetSelectedCode();
        extent->LoadAll(db->ExtentDAO.get());
        extent->SelectCode(chosen);
    }
    // Picture 2 is shown for the working database, picture 1 for the user database.
    SetPicture(TransformationCreationDBSelectionImage,
               TransformationCreationDBSelection->checkedId() == 1 ? 2 : 1, 48);
}

void TCreateTransformationPage::TransformationAddStepBtnClick()
{
    ListControlMediator *steps = List("TransformationStep");
    // Once MaxConcatenatedSteps is reached, the user is told and nothing is added.
    if (steps->GetCount() >= MaxConcatenatedSteps) {
        InformationBox(MaxStepsText(), MsgButtons::Ok);
        return;
    }
    EntitySummary summary;
    // The last step's code, or 0 when there is none, is passed to the chooser together with the
    // target database.
    const int last = steps->GetCount() > 0 ? steps->GetCodeAt(steps->GetCount() - 1) : 0;
    if (!ChooseNextStep(this, GetTransformationTargetDatabase(), last, summary))
        return;
    // Positions count from 0: the first step gets 0, the second 1.
    summary.position = steps->GetCount();
    steps->AddItem(summary);
    // The new step is selected, so the refresh shows its method and parameters.
    steps->SetItemIndex(steps->GetCount() - 1);
    RefreshTransformationPage();
}

void TCreateTransformationPage::TransformationDeleteStepBtnClick()
{
    ListControlMediator *steps = List("TransformationStep");
    if (steps->GetCount() == 0)
        return;
    steps->DeleteItem(steps->GetCount() - 1);
    // The new last step is selected; when none is left the index becomes -1.
    steps->SetItemIndex(steps->GetCount() - 1);
    RefreshTransformationPage();
}

// Source, target, method and steps all refer to the creation database, while the extent uses its
// own choice. Method and steps are exclusive by type. Parameter values are read from the grid in
// either mode.
TransformationOptions TCreateTransformationPage::BuildTransformationOptions() const
{
    TransformationOptions options;
    EPSG_DB *target = GetTransformationTargetDatabase();
    const bool concatenated = TransformationTypeConcat->isChecked();
    options.operationType = concatenated ? otConcatenated : otTransformation;
    options.name = TransformationName->text().toStdString();
    options.sourceCRS.code = List("TransformationSourceCRS")->GetSelectedCode();
    options.sourceCRS.database = target;
    options.targetCRS.code = List("TransformationTargetCRS")->GetSelectedCode();
    options.targetCRS.database = target;
    if (!concatenated) {
        options.method.code = List("TransformationMethod")->GetSelectedCode();
        options.method.database = target;
    } else {
        ListControlMediator *steps = List("TransformationStep");
        for (int i = 0; i < steps->GetCount(); ++i)
            options.steps.emplace_back(steps->GetCodeAt(i), target);
    }
    options.extent.code = List("TransformationExtent")->GetSelectedCode();
    options.extent.database = ChoiceDB(TransformationExtentDB);
    options.scope = TransformationScope->toPlainText().toStdString();
    options.parameterValues = m_transformationParms->GetParameters();
    m_transformationMeta->WriteTo(options.metadata);
    return options;
}

void TCreateTransformationPage::CreateNewTransformation()
{
    const std::string name = TransformationName->text().toStdString();
    // Only emptiness is checked here; duplicate names were asked about at step 0.
    if (name.empty()) {
        WarningBox("Please enter a name for the new Transformation", MsgButtons::Ok);
        return;
    }
    EPSG_DB *target = GetTransformationTargetDatabase();
    // The label shown in the messages follows the same radio id as the target database.
    const std::string label =
        TransformationCreationDBSelection->checkedId() == 1 ? "Working DB" : "User DB";
    TransformationOptions options = BuildTransformationOptions();
    // Saved, it is set up as a conversion would set it up: what keeps it from computing (a grid
    // file missing, cut short or of another kind) is said now, not at its first use; the grid
    // may be installed later, so the record stays.
    const auto usable = [&]() -> std::string {
        try {
            return SetUpRefusal(target->CoordOpDAO->GetByCode(options.result->code),
                                target->GetDatabaseFolder());
        } catch (const std::exception &e) {
            return DB::DescribeFailure(e);
        }
    };
    const bool saved = CreateAndReport(
        target, label, "transformation", name,
        [&] { return Manager()->SaveNewTransformation(target, options); }, usable);
    // The wizard returns to step 0 either way. Only a successful save clears the inputs, so a
    // failed attempt keeps what was typed.
    m_transformationStep = 0;
    if (saved)
        ResetTransformationPage();
}

void TCreateTransformationPage::TransformationWizardNextButtonClick()
{
    const std::string name = TransformationName->text().toStdString();
    // At step 0 the name is checked against coordinate operations of exactly that name in the
    // default database.
    if (m_transformationStep == 0 &&
        !AcceptNewName(name, "Transformation", [&name](EPSG_DB *db, std::vector<EntitySummary> &same) {
            db->CoordOpDAO->GetSummaries(same, FilterByExactCoordOpName(name));
        }))
        return;
    // A value the transformation could not be computed with is refused here, by the name the
    // grid shows, before the second step is filled in.
    if (m_transformationStep == 0 && TransformationTypeTrans->isChecked() &&
        !AcceptParameters(*m_transformationParms, TransformationMethodParameters))
        return;
    // At step 1 a scope typed without an extent stops creation.
    if (m_transformationStep == 1 && !AcceptScope("TransformationExtent", TransformationScope))
        return;
    bool create = false;
    // The helper gives the next step and sets `create`. CreateNewTransformation sets the step back
    // to 0, so the details panel is shown after a creation.
    m_transformationStep = TransformationWizardNext(m_transformationStep, create);
    if (create)
        CreateNewTransformation();
    ShowTransformationWizardStep();
}

// Defined here, where the mediator and frame types are complete through this file's includes.
TCreateTransformationPage::~TCreateTransformationPage() = default;

} // namespace Gui
