/*
 * Builds and runs a four-step wizard, stacked in step order, that gathers the parts of a new CRS
 * and saves it to the user or working database. The constructor creates every widget, gives each
 * list a mediator keyed by name and each database-choice group a DBSelectionMediator, then wires
 * the buttons. RefreshCRSPage reloads only the lists that the chosen CRS type uses, each from the
 * database its choice group points at. The Next handler checks the current step (name, missing
 * choices, projection parameters, scopes) before CRSWizardNext moves m_crsStep on or asks for
 * creation. CreateNewCRS then saves what BuildCRSOptions reads from the widgets. m_crsStep is
 * shared state: it picks the stacked page and the title, and it decides which checks run, so it
 * must stay within 0 to 3.
 */
#include "Gui/Database/CRSManagerCRSPage.h"

#include "Gui/FieldReaders.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "DB/SQLiteException.h"
#include "Domain/EPSG/Database/Filters.h"
#include "Domain/EPSG/Database/Tables/Extent_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Entities/EntityTypes.h"
#include "Domain/EPSG/Management/CRSManager.h"
#include "Gui/Database/CRSMediators.h"
#include "Gui/Database/ColumnControls.h"
#include "Gui/Database/EPSGImages.h"
#include "Gui/Database/EntityFrames.h"
#include "Gui/Database/ListControlMediators.h"
#include "Gui/Database/SelectionDialogs.h"
#include "Gui/Logic/CRSWindowRules.h"
#include "Gui/MessageBoxes.h"
#include "Gui/Shell/ListMediators.h"

using namespace Domain::EPSG;

namespace Gui {

// Widgets are laid out top to bottom: the target database row, the stacked wizard pages and the
// Back, Next and Cancel buttons. Mediators and signal connections are made only after every page
// exists, so each lambda finds its widgets. The constructor ends with ResetCRSPage, so the page
// opens at step 0 with nothing chosen.
TCreateCRSPage::TCreateCRSPage(QWidget *parent, const CRSManagerContext &context)
    : TCRSManagerPage(parent, context, "CreateCRSTab")
{
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    // GetCRSTargetDatabase reads button id 1 of this group as the working database and any other
    // id as the user database.
    top->addWidget(RadioRow(this, CRSCreationDBSelection, {"User DB", "Working DB"}, "Create In:",
                            "CRSCreationDBSelection"));
    CRSCreationDBSelectionImage = new QLabel(this);
    CRSCreationDBSelectionImage->setObjectName("CRSCreationDBSelectionImage");
    top->addWidget(CRSCreationDBSelectionImage);
    CRSWizardLabel = new QLabel("New CRS - ", this);
    CRSWizardLabel->setObjectName("CRSWizardLabel");
    // Stretch factor 1 lets the step title take the spare width of the top row.
    top->addWidget(CRSWizardLabel, 1);
    layout->addLayout(top);
    CRSWizardPanel = new QStackedWidget(this);
    CRSWizardPanel->setObjectName("CRSWizardPanel");
    // Pages are added in step order, so a page's index equals m_crsStep, which is what
    // ShowCRSWizardStep relies on when it switches pages.
    layout->addWidget(CRSWizardPanel, 1);
    auto *bottom = new QHBoxLayout;
    CRSWizardBackButton = MakeButton(this, "CRSWizardBackButton", "<< Back");
    CRSWizardNextButton = MakeButton(this, "CRSWizardNextButton", "Next >>");
    CRSWizardCancelButton = MakeButton(this, "CRSWizardCancelButton", "Cancel");
    // The leading stretch pushes the three wizard buttons to the right edge.
    bottom->addStretch(1);
    for (QPushButton *b : {CRSWizardBackButton, CRSWizardNextButton, CRSWizardCancelButton})
        bottom->addWidget(b);
    layout->addLayout(bottom);

    // Step 0: details.
    auto *details = new QWidget(CRSWizardPanel);
    details->setObjectName("CRSWizardCRSDetailsPanel");
    auto *detailsLayout = new QVBoxLayout(details);
    auto *titleForm = new QFormLayout;
    // ResetCRSPage restores this same default name.
    CRSName = new QLineEdit("new CRS", details);
    CRSName->setObjectName("CRSName");
    titleForm->addRow("CRS name:", CRSName);
    CRSType = MakeCombo(details, "CRSType");
    titleForm->addRow("CRS type:", CRSType);
    detailsLayout->addLayout(titleForm);
    auto *markers = new QWidget(details);
    markers->setObjectName("CRSDetailsDBImagePanel");
    markers->setFixedHeight(18);
    detailsLayout->addWidget(markers, 0, Qt::AlignRight);
    // m_markers owns the marker mediators for the page's lifetime; the two info steps each add one
    // more below.
    m_markers.push_back(std::make_unique<DBImageMediator>(markers));
    markers->hide(); // each database choice shows its own markers
    // Adds a named panel under the details form and returns that panel's form layout. Callers keep
    // the panel through parentWidget, because RefreshCRSPage shows only the one that matches the
    // CRS type.
    const auto optionPanel = [&](const char *name) {
        auto *panel = new QWidget(details);
        panel->setObjectName(name);
        detailsLayout->addWidget(panel);
        return new QFormLayout(panel);
    };
    QFormLayout *f = optionPanel("CompoundCRSOptionsPanel");
    // The QFormLayout was built with the panel as its parent widget, so parentWidget returns that
    // panel.
    CompoundCRSOptionsPanel = f->parentWidget();
    QPushButton *selectH, *selectV, *displayH, *displayV;
    // Only the two compound rows, the base geographic CRS row and the projection row receive a
    // select button; those four are the ones wired to a search dialog further down.
    auto h = AddListRow(CompoundCRSOptionsPanel, "HCompoundCRS", "H. Compound CRS:", &selectH, &displayH, &HCompoundCRSDB);
    HCompoundCRS = h.combo;
    auto v = AddListRow(CompoundCRSOptionsPanel, "VCompoundCRS", "V. Compound CRS:", &selectV, &displayV, &VCompoundCRSDB);
    VCompoundCRS = v.combo;
    f = optionPanel("GeographicCRSOptionsPanel");
    GeographicCRSOptionsPanel = f->parentWidget();
    QPushButton *displayGD, *displayGCS;
    GeodeticDatum = AddListRow(GeographicCRSOptionsPanel, "GeodeticDatum", "Geodetic datum:", nullptr, &displayGD, &GeodeticDatumDB).combo;
    // Coordinate-system rows get no database choice group; RefreshCRSPage loads them from the
    // target database instead.
    GeographicCS = AddListRow(GeographicCRSOptionsPanel, "GeographicCS", "Coordinate system:", nullptr, &displayGCS, nullptr).combo;
    f = optionPanel("ProjectedCRSOptionsPanel");
    ProjectedCRSOptionsPanel = f->parentWidget();
    QPushButton *selectBase, *displayBase, *displayPCS;
    BaseGeographicCRS = AddListRow(ProjectedCRSOptionsPanel, "BaseGeographicCRS", "Base geographic CRS:", &selectBase, &displayBase, &BaseGeographicCRSDB).combo;
    QWidget *projectionRow = nullptr;
    // The extra out parameter returns the row widget itself, so the New checkbox can be placed on
    // the same line as the projection picker.
    Projection = AddListRow(ProjectedCRSOptionsPanel, "Projection", "Projection:", &SelectProjectionButton, &DisplayProjectionButton, &ProjectionDB, &projectionRow).combo;
    // When New is checked, EnableProjectionChoice disables the existing-projection picker and the
    // projection steps gather a new projection instead.
    NewProjection = new QCheckBox("New", projectionRow);
    NewProjection->setObjectName("NewProjection");
    projectionRow->layout()->addWidget(NewProjection);
    ProjectedCS = AddListRow(ProjectedCRSOptionsPanel, "ProjectedCS", "Coordinate system:", nullptr, &displayPCS, nullptr).combo;
    f = optionPanel("VerticalCRSOptionsPanel");
    VerticalCRSOptionsPanel = f->parentWidget();
    QPushButton *displayVD, *displayVCS;
    VerticalDatum = AddListRow(VerticalCRSOptionsPanel, "VerticalDatum", "Vertical datum:", nullptr, &displayVD, &VerticalDatumDB).combo;
    VerticalCS = AddListRow(VerticalCRSOptionsPanel, "VerticalCS", "Coordinate system:", nullptr, &displayVCS, nullptr).combo;
    f = optionPanel("EngineeringCRSOptionsPanel");
    EngineeringCRSOptionsPanel = f->parentWidget();
    QPushButton *displayED, *displayECS;
    EngineeringDatum = AddListRow(EngineeringCRSOptionsPanel, "EngineeringDatum", "Engineering datum:", nullptr, &displayED, &EngineeringDatumDB).combo;
    EngineeringCS = AddListRow(EngineeringCRSOptionsPanel, "EngineeringCS", "Coordinate system:", nullptr, &displayECS, nullptr).combo;
    detailsLayout->addStretch(1);
    // The details page becomes stacked page 0.
    CRSWizardPanel->addWidget(details);

    // Step 1: projection details.
    auto *projection = new QWidget(CRSWizardPanel);
    projection->setObjectName("CRSWizardProjectionDetailsPanel");
    auto *pf = new QFormLayout(projection);
    CRSProjectionName = new QLineEdit(projection);
    CRSProjectionName->setObjectName("CRSProjectionName");
    pf->addRow("Projection name:", CRSProjectionName);
    QPushButton *displayMethod;
    // This row has no select button and no choice group, so its display button reads the method
    // from DefaultDB.
    CRSProjectionMethod = AddListRow(projection, "CRSProjectionMethod", "Projection method:", nullptr, &displayMethod, nullptr).combo;
    displayMethod->setToolTip("Coordinate System Details");
    CRSProjectionMethodParameters = new QTableWidget(projection);
    CRSProjectionMethodParameters->setObjectName("CRSProjectionMethodParameters");
    CRSProjectionMethodParameters->resize(624, 269);
    pf->addRow("Projection parameters:", CRSProjectionMethodParameters);
    // The projection details page becomes stacked page 1.
    CRSWizardPanel->addWidget(projection);

    // Step 2: projection general information.
    const InfoStep projectionInfo = AddInfoStep(CRSWizardPanel, "CRSWizardProjectionInfoPanel",
                                                "CRSProjectionInfoDBPanel", "CRSProjection",
                                                "CRSProjectionEntityMetaPanel");
    // AddInfoStep has just added stacked page 2. Its extent list, extent choice group, scope box,
    // extent display button and metadata host are kept for the projection's general information.
    m_markers.push_back(std::make_unique<DBImageMediator>(projectionInfo.markers));
    CRSProjectionExtent = projectionInfo.extent;
    CRSProjectionExtentDB = projectionInfo.extentChoice;
    CRSProjectionScope = projectionInfo.scope;
    QPushButton *projectionExtentButton = projectionInfo.extentDisplay;
    QWidget *projectionMetaHost = projectionInfo.metaHost;

    // Step 3: CRS general information.
    const InfoStep crsInfo = AddInfoStep(CRSWizardPanel, "CRSWizardCRSInfoPanel",
                                         "CRSInfoDBImagePanel", "CRS", "CRSEntityMetaPanel");
    // The CRS general information page becomes stacked page 3, with the same parts as the
    // projection info page.
    m_markers.push_back(std::make_unique<DBImageMediator>(crsInfo.markers));
    CRSExtent = crsInfo.extent;
    CRSExtentDB = crsInfo.extentChoice;
    CRSScope = crsInfo.scope;
    QPushButton *crsExtentButton = crsInfo.extentDisplay;
    QWidget *crsMetaHost = crsInfo.metaHost;

    // Mediators.
    m_lists["HCompoundCRS"] = std::make_unique<CRS_ColumnComboMediator>(HCompoundCRS, selectH);
    m_lists["VCompoundCRS"] = std::make_unique<CRS_ColumnComboMediator>(VCompoundCRS, selectV);
    m_lists["BaseGeographicCRS"] = std::make_unique<CRS_ColumnComboMediator>(BaseGeographicCRS, selectBase);
    // These keys are the same names passed to AddListRow. AcceptStepChoices finds a mediator from
    // its combo's object name, so a key and its combo's name must stay equal.
    for (auto [name, combo] : std::initializer_list<std::pair<const char *, TColumnComboBox *>>{
             {"GeodeticDatum", GeodeticDatum}, {"GeographicCS", GeographicCS},
             {"Projection", Projection}, {"ProjectedCS", ProjectedCS},
             {"VerticalDatum", VerticalDatum}, {"VerticalCS", VerticalCS},
             {"EngineeringDatum", EngineeringDatum}, {"EngineeringCS", EngineeringCS},
             {"CRSExtent", CRSExtent}, {"CRSProjectionExtent", CRSProjectionExtent},
             {"CRSProjectionMethod", CRSProjectionMethod}})
        m_lists[name] = std::make_unique<ColumnComboMediator>(combo, 0);
    TEPSG_ImagesForm::SetButtonImage(SelectProjectionButton, 0);
    // CRSType is filled with tags 0 to 5. Those tags are the values the switches in
    // RefreshCRSPage, BuildCRSOptions and AcceptStepChoices branch on, and they index the kinds
    // table in BuildCRSOptions.
    auto kinds = std::make_unique<SingleColumnComboMediator>(CRSType);
    kinds->DisableMouseWheel();
    const std::pair<const char *, int> types[] = {{"Compound", 0}, {"Geographic 2D", 1},
                                                  {"Geographic 3D", 2}, {"Projected", 3},
                                                  {"Vertical", 4}, {"Engineering", 5}};
    for (const auto &[text, tag] : types)
        kinds->AddItem(text, tag);
    m_typeLists["CRSType"] = std::move(kinds);
    // Every database-choice group gets a mediator over the reference, user and working databases.
    // A click reloads the lists after first handing the grid the selected method code, so the grid
    // knows the method across the reload.
    for (QButtonGroup *choice : {HCompoundCRSDB, VCompoundCRSDB, GeodeticDatumDB,
                                 BaseGeographicCRSDB, ProjectionDB, VerticalDatumDB,
                                 EngineeringDatumDB, CRSExtentDB, CRSProjectionExtentDB}) {
        m_choices[choice] =
            std::make_unique<DBSelectionMediator>(choice, ReferenceDB(), UserDB(), WorkingDB());
        connect(choice, &QButtonGroup::idClicked, this, [this] {
            m_crsParms->KeepMethod(List("CRSProjectionMethod")->GetSelectedCode());
            RefreshCRSPage();
        });
    }
    // The choice lambdas above use m_crsParms, which exists only from this line on. Those lambdas
    // run only on later clicks, never during construction.
    m_crsParms = std::make_unique<ParmGridMediator>(CRSProjectionMethodParameters, DefaultDB());
    // Each metadata frame is placed in the host of its info step: step 3 for the CRS, step 2 for
    // the projection.
    m_crsMeta = new TEntityMetaFrame(this, true, nullptr, crsMetaHost);
    m_crsMeta->setObjectName("CRSEntityMetaFrame");
    m_crsProjectionMeta = new TEntityMetaFrame(this, true, nullptr, projectionMetaHost);
    m_crsProjectionMeta->setObjectName("CRSProjectionEntityMetaFrame");
    for (TEntityMetaFrame *frame : {m_crsMeta, m_crsProjectionMeta}) {
        frame->AlignDropDown(26);
        frame->HideChangeId();
    }

    // Handlers.
    connect(CRSType, &QComboBox::activated, this, [this] { RefreshCRSPage(); });
    connect(CRSCreationDBSelection, &QButtonGroup::idClicked, this, [this] { RefreshCRSPage(); });
    // Picking a method on step 1 hands its code to the parameter grid.
    connect(CRSProjectionMethod, &QComboBox::activated, this,
            [this] { m_crsParms->KeepMethod(List("CRSProjectionMethod")->GetSelectedCode()); });
    // The checkbox state is read straight away, so the projection picker follows each toggle.
    connect(NewProjection, &QCheckBox::clicked, this, [this] { EnableProjectionChoice(); });
    // Each display button shows its list's selected record as the given entity type. The record is
    // read from the database of its choice group, or from DefaultDB for rows that have none.
    const std::tuple<QPushButton *, int, const char *, QButtonGroup *> shows[] = {
        {displayH, etCoordRefSys, "HCompoundCRS", HCompoundCRSDB},
        {displayV, etCoordRefSys, "VCompoundCRS", VCompoundCRSDB},
        {displayGD, etDatum, "GeodeticDatum", GeodeticDatumDB},
        {displayGCS, etCoordSys, "GeographicCS", nullptr},
        {displayBase, etCoordRefSys, "BaseGeographicCRS", BaseGeographicCRSDB},
        {DisplayProjectionButton, etCoordOp, "Projection", ProjectionDB},
        {displayPCS, etCoordSys, "ProjectedCS", nullptr},
        {displayVD, etDatum, "VerticalDatum", VerticalDatumDB},
        {displayVCS, etCoordSys, "VerticalCS", nullptr},
        {displayED, etDatum, "EngineeringDatum", EngineeringDatumDB},
        {displayECS, etCoordSys, "EngineeringCS", nullptr},
        {crsExtentButton, etExtent, "CRSExtent", CRSExtentDB},
        {displayMethod, etCoordOpMethod, "CRSProjectionMethod", nullptr},
        {projectionExtentButton, etExtent, "CRSProjectionExtent", CRSProjectionExtentDB}};
    for (const auto &[button, type, list, choice] : shows)
        connect(button, &QPushButton::clicked, this, [this, type = type, list = list, choice = choice] {
            ShowSelected(List(list), type, choice ? ChoiceDB(choice) : DefaultDB());
        });
    // Each search offers the kinds its list holds (the horizontal CRS of a compound: geographic
    // 2D or projected); a pick the list does not hold is refused by name, never dropped.
    struct Search {
        // The button that opens this search.
        QPushButton *button;
        // Key of the list that receives the pick.
        const char *list;
        // Caption of the selection dialog.
        const char *caption;
        // Scope value passed unchanged to SelectCRS or SelectCoordOp.
        int scope;
        // Group whose database the dialog searches.
        QButtonGroup *choice;
        // True uses SelectCRS, false uses SelectCoordOp; it also picks the entity type used to
        // name a refused record.
        bool crs;
        // Phrase that closes the refusal message.
        const char *holds;
    };
    // The horizontal compound search is captioned to offer geographic 2D and projected CRSs,
    // matching its holds text.
    const Search searches[] = {
        {selectH, "HCompoundCRS", "Select Horizontal Coordinate Reference System", 3, HCompoundCRSDB, true,
         "geographic 2D and projected CRSs"},
        {selectV, "VCompoundCRS", "Select Vertical Coordinate Reference System", 6, VCompoundCRSDB, true,
         "vertical CRSs"},
        {selectBase, "BaseGeographicCRS", "Select Base Geographic Coordinate Reference System", 1,
         BaseGeographicCRSDB, true, "geographic 2D and 3D CRSs"},
        {SelectProjectionButton, "Projection", "Select Projection", 1, ProjectionDB, false, "conversions"}};
    for (const Search &search : searches)
        connect(search.button, &QPushButton::clicked, this, [this, search] {
            // The search runs in whichever database the row's choice group currently selects.
            EPSG_DB *db = ChoiceDB(search.choice);
            // A returned code of 0 means nothing was picked; the list is still asked to select it,
            // but no refusal follows.
            const int code = search.crs ? SelectCRS(search.caption, search.scope, db, ShowDeprecated())
                                        : SelectCoordOp(search.caption, search.scope, db, ShowDeprecated());
            ListControlMediator *list = List(search.list);
            list->SelectCode(code);
            // SelectCode leaves the selection unchanged when the code is not among the loaded
            // items, so a mismatch means the pick is of a kind this list does not hold.
            if (code != 0 && list->GetSelectedCode() != code)
                RefusePick(db, search.crs ? etCoordRefSys : etCoordOp, code, search.holds);
        });
    connect(CRSWizardNextButton, &QPushButton::clicked, this, [this] { CRSWizardNextButtonClick(); });
    connect(CRSWizardBackButton, &QPushButton::clicked, this, [this] { CRSWizardBackButtonClick(); });
    // Cancel drops every entry, returns to step 0 and reloads the lists for the cleared type.
    connect(CRSWizardCancelButton, &QPushButton::clicked, this, [this] {
        m_crsStep = 0;
        ResetCRSPage();
        RefreshCRSPage();
    });
    // No refresh happens here; the lists are first loaded when RefreshPage or DatabaseChanged
    // calls RefreshCRSPage.
    ResetCRSPage();
}

// Returns the wizard to step 0 with no type, no list choices, an empty parameter grid and default
// texts. Callers refresh afterwards when the lists must be reloaded.
void TCreateCRSPage::ResetCRSPage()
{
    m_crsStep = 0;
    // Index -1 leaves no type selected; the type checks elsewhere treat a negative tag as no type.
    TypeList("CRSType")->SetItemIndex(-1);
    for (const char *name : {"HCompoundCRS", "VCompoundCRS", "GeodeticDatum", "GeographicCS",
                             "BaseGeographicCRS", "ProjectedCS", "Projection", "VerticalDatum",
                             "VerticalCS", "EngineeringDatum", "EngineeringCS", "CRSExtent",
                             "CRSProjectionExtent", "CRSProjectionMethod"})
        List(name)->SetItemIndex(-1);
    m_crsParms->Reset();
    // With a working database open it becomes the target. Without one, the user database is chosen
    // and the working button is disabled so it cannot be picked.
    if (WorkingDB()) {
        Check(CRSCreationDBSelection, 1);
    } else {
        Check(CRSCreationDBSelection, 0);
        CRSCreationDBSelection->button(1)->setEnabled(false);
    }
    for (auto &[group, choice] : m_choices)
        choice->SelectDB(WorkingDB() ? EPSG_DB::WorkingMode : EPSG_DB::UserMode);
    CRSName->setText("new CRS");
    // Projected CRSs start out with a new projection, so the existing-projection picker begins
    // disabled.
    NewProjection->setChecked(true);
    CRSProjectionName->clear();
    CRSScope->clear();
    CRSProjectionScope->clear();
    m_crsMeta->ShowDefaults();
    m_crsProjectionMeta->ShowDefaults();
}

// Any id other than 1, including -1 when no button is checked, yields the user database.
EPSG_DB *TCreateCRSPage::GetCRSTargetDatabase() const
{
    return CRSCreationDBSelection->checkedId() == 1 ? WorkingDB() : UserDB();
}

// Matches the title, the buttons and the visible page to m_crsStep. The titles array has four
// entries, so the step must lie in 0 to 3.
void TCreateCRSPage::ShowCRSWizardStep()
{
    static const char *titles[] = {"New CRS - CRS Details", "New CRS - Projection Details",
                                   "New CRS - Projection General Information",
                                   "New CRS - CRS General Information"};
    CRSWizardLabel->setText(titles[m_crsStep]);
    CRSWizardBackButton->setEnabled(m_crsStep != 0);
    // On the last step Next reads "Create CRS", since CRSWizardNext asks for creation from there.
    CRSWizardNextButton->setText(m_crsStep == 3 ? "Create CRS" : "Next >>");
    if (CRSWizardPanel->currentIndex() != m_crsStep)
        CRSWizardPanel->setCurrentIndex(m_crsStep);
    // The type can change only on step 0, because later steps depend on the type chosen there.
    CRSType->setEnabled(m_crsStep == 0);
    EnableProjectionChoice();
}

// The existing-projection picker is usable only when New is unchecked. Its database buttons also
// need ChoiceDB(ProjectionDB) to yield a database.
void TCreateCRSPage::EnableProjectionChoice()
{
    const bool enabled = !NewProjection->isChecked();
    Projection->setEnabled(enabled);
    SelectProjectionButton->setEnabled(enabled);
    DisplayProjectionButton->setEnabled(enabled);
    for (QAbstractButton *button : ProjectionDB->buttons())
        button->setEnabled(enabled && ChoiceDB(ProjectionDB) != nullptr);
}

// Does nothing once the page is closed. It reloads the CRS extent list for every type, hides all
// option panels, then loads and shows only the panel of the selected type.
void TCreateCRSPage::RefreshCRSPage()
{
    if (Closed())
        return;
    ShowCRSWizardStep();
    if (EPSG_DB *db = ChoiceDB(CRSExtentDB))
        LoadList(List("CRSExtent"), db->ExtentDAO.get(), 0);
    for (QWidget *panel : {CompoundCRSOptionsPanel, GeographicCRSOptionsPanel,
                           ProjectedCRSOptionsPanel, VerticalCRSOptionsPanel,
                           EngineeringCRSOptionsPanel})
        panel->hide();
    EPSG_DB *target = GetCRSTargetDatabase();
    // A list whose database is null is not reloaded and keeps its current items.
    const auto load = [this](const char *list, EPSG_DB *db, int type, int kind) {
        if (db)
            LoadList(List(list), db->GetDAO(type), kind);
    };
    // With no type selected (tag -1) the default case runs, so every option panel stays hidden.
    switch (TypeList("CRSType")->GetSelectedTag()) {
    case 0:
        load("HCompoundCRS", ChoiceDB(HCompoundCRSDB), etCoordRefSys, 7);
        load("VCompoundCRS", ChoiceDB(VCompoundCRSDB), etCoordRefSys, 8);
        CompoundCRSOptionsPanel->show();
        break;
    case 1:
    case 2:
        load("GeodeticDatum", ChoiceDB(GeodeticDatumDB), etDatum, 25);
        // Tags 1 and 2 share a panel and differ only in the kind of coordinate system loaded: tag
        // 1 loads kind 22 and tag 2 loads kind 23.
        load("GeographicCS", target, etCoordSys,
             TypeList("CRSType")->GetSelectedTag() == 1 ? 22 : 23);
        GeographicCRSOptionsPanel->show();
        break;
    case 3:
        load("BaseGeographicCRS", ChoiceDB(BaseGeographicCRSDB), etCoordRefSys, 1);
        load("Projection", ChoiceDB(ProjectionDB), etCoordOp, 10);
        load("ProjectedCS", target, etCoordSys, 21);
        load("CRSProjectionExtent", ChoiceDB(CRSProjectionExtentDB), etExtent, 0);
        load("CRSProjectionMethod", target, etCoordOpMethod, 17);
        // After the method list reloads, its current selection is handed to the parameter grid.
        m_crsParms->KeepMethod(List("CRSProjectionMethod")->GetSelectedCode());
        ProjectedCRSOptionsPanel->show();
        break;
    case 4:
        load("VerticalDatum", ChoiceDB(VerticalDatumDB), etDatum, 26);
        load("VerticalCS", target, etCoordSys, 24);
        VerticalCRSOptionsPanel->show();
        break;
    case 5:
        load("EngineeringDatum", ChoiceDB(EngineeringDatumDB), etDatum, 27);
        load("EngineeringCS", target, etCoordSys, 31);
        EngineeringCRSOptionsPanel->show();
        break;
    default: break;
    }
    // The image beside the target choice follows it: picture 2 for the working database, 1 for the
    // user database.
    SetPicture(CRSCreationDBSelectionImage, CRSCreationDBSelection->checkedId() == 1 ? 2 : 1, 48);
}

// Reads the widgets into CRSOptions without checking them; the Next checks are meant to have run
// first.
CRSOptions TCreateCRSPage::BuildCRSOptions() const
{
    CRSOptions options;
    // Each part is recorded as the list's selected code plus the database it came from: the row's
    // choice group, or DefaultDB when the row has none.
    const auto source = [this](const char *list, QButtonGroup *choice, EntitySource &out) {
        out.code = List(list)->GetSelectedCode();
        out.database = choice ? ChoiceDB(choice) : DefaultDB();
    };
    static const int kinds[] = {crsCompound, crsGeographic2D, crsGeographic3D,
                                crsProjected, crsVertical, crsEngineering};
    const int type = TypeList("CRSType")->GetSelectedTag();
    // A tag outside 0 to 5 falls back to crsProjected. For example, tag -1 yields a projected kind
    // holding only the name, scope and metadata, because of the early return below.
    options.kind = type >= 0 && type < 6 ? kinds[type] : crsProjected;
    options.name = CRSName->text().toStdString();
    options.scope = CRSScope->toPlainText().toStdString();
    m_crsMeta->WriteTo(options.metadata);
    if (type < 0)
        return options;
    source("CRSExtent", CRSExtentDB, options.extent);
    switch (type) {
    case 0:
        source("HCompoundCRS", HCompoundCRSDB, options.horizontalCRS);
        source("VCompoundCRS", VCompoundCRSDB, options.verticalCRS);
        break;
    case 1:
    case 2:
        source("GeodeticDatum", GeodeticDatumDB, options.geodeticDatum);
        source("GeographicCS", nullptr, options.coordinateSystem);
        break;
    case 3: {
        source("BaseGeographicCRS", BaseGeographicCRSDB, options.baseCRS);
        source("ProjectedCS", nullptr, options.coordinateSystem);
        // With New checked, a ProjectionOptions built from steps 1 and 2 is sent; otherwise only a
        // reference to the chosen existing projection is sent.
        options.newProjection = NewProjection->isChecked();
        if (!options.newProjection) {
            source("Projection", ProjectionDB, options.projection);
        } else {
            ProjectionOptions &p = options.projectionOptions;
            p.name = CRSProjectionName->text().toStdString();
            source("CRSProjectionMethod", nullptr, p.method);
            source("CRSProjectionExtent", CRSProjectionExtentDB, p.extent);
            p.scope = CRSProjectionScope->toPlainText().toStdString();
            m_crsProjectionMeta->WriteTo(p.metadata);
            p.parameterValues = m_crsParms->GetParameters();
        }
        break;
    }
    case 4:
        source("VerticalDatum", VerticalDatumDB, options.verticalDatum);
        source("VerticalCS", nullptr, options.coordinateSystem);
        break;
    case 5:
        source("EngineeringDatum", EngineeringDatumDB, options.engineeringDatum);
        source("EngineeringCS", nullptr, options.coordinateSystem);
        break;
    default: break;
    }
    return options;
}

// Refuses an empty name, then saves to the target through Manager inside CreateAndReport, which
// receives the database label and entity name.
void TCreateCRSPage::CreateNewCRS()
{
    const std::string name = CRSName->text().toStdString();
    if (name.empty()) {
        WarningBox("Please enter a name for the new CRS", MsgButtons::Ok);
        return;
    }
    EPSG_DB *target = GetCRSTargetDatabase();
    const std::string label = CRSCreationDBSelection->checkedId() == 1 ? "Working DB" : "User DB";
    CRSOptions options = BuildCRSOptions();
    const bool saved = CreateAndReport(target, label, "CRS", name,
                                       [&] { return Manager()->SaveNewCRS(target, options); });
    // The step goes back to 0 even when saving fails. Only a successful save clears the entries,
    // so a failed attempt keeps what the user typed.
    m_crsStep = 0;
    if (saved)
        ResetCRSPage();
}

// Step 0 checks the type and the lists of that type. Step 1 checks the projection method only when
// a new projection is being made. Other steps check nothing here.
bool TCreateCRSPage::AcceptStepChoices()
{
    // By the labels the step shows them with.
    std::vector<std::pair<std::string, QWidget *>> lists;
    const auto need = [this, &lists](const char *label, QWidget *combo) {
        // A code of 0 counts as no choice.
        if (List(combo->objectName().toStdString().c_str())->GetSelectedCode() == 0)
            lists.emplace_back(label, combo);
    };
    const int type = TypeList("CRSType")->GetSelectedTag();
    if (m_crsStep == 0) {
        // With no type selected only "CRS type" is reported, because the switch below then matches
        // no case.
        if (type < 0)
            lists.emplace_back("CRS type", CRSType);
        switch (type) {
        case 0:
            need("H. Compound CRS", HCompoundCRS);
            need("V. Compound CRS", VCompoundCRS);
            break;
        case 1:
        case 2:
            need("Geodetic datum", GeodeticDatum);
            need("Coordinate system", GeographicCS);
            break;
        case 3:
            need("Base geographic CRS", BaseGeographicCRS);
            // The existing projection is required only when New is unchecked.
            if (!NewProjection->isChecked())
                need("Projection", Projection);
            need("Coordinate system", ProjectedCS);
            break;
        case 4:
            need("Vertical datum", VerticalDatum);
            need("Coordinate system", VerticalCS);
            break;
        case 5:
            need("Engineering datum", EngineeringDatum);
            need("Coordinate system", EngineeringCS);
            break;
        default: break;
        }
    } else if (m_crsStep == 1 && type == 3 && NewProjection->isChecked()) {
        need("Projection method", CRSProjectionMethod);
    }
    if (lists.empty())
        return true;
    std::vector<std::string> labels;
    for (const auto &[label, control] : lists)
        labels.push_back(label);
    // The first missing control receives the focus, and RefuseFieldWithMessage's result is
    // returned.
    return RefuseFieldWithMessage(lists.front().second, MissingChoicesRefusal(labels));
}

// Runs the checks of the current step in order and stops at the first refusal. Only then does
// CRSWizardNext pick the next step and say whether to create the CRS.
void TCreateCRSPage::CRSWizardNextButtonClick()
{
    const std::string name = CRSName->text().toStdString();
    // On step 0 the name is checked against CRSs whose name matches exactly, in the databases
    // AcceptNewName passes to the callback.
    if (m_crsStep == 0 && !AcceptNewName(name, "CRS", [&name](EPSG_DB *db, std::vector<EntitySummary> &same) {
            db->CoordRefSysDAO->GetSummaries(same, FilterByExactCRSName(name));
        }))
        return;
    // What the step lacks is refused on it, not at the end.
    if (!AcceptStepChoices())
        return;
    // The projection steps 1 and 2 apply only to a projected type with New checked. The same flag
    // goes to CRSWizardNext and CRSWizardBack.
    const bool stepped =
        TypeList("CRSType")->GetSelectedTag() == 3 && NewProjection->isChecked();
    // The projection's values are refused on their own step, by the names the grid shows.
    if (stepped && m_crsStep == 1 && !AcceptParameters(*m_crsParms, CRSProjectionMethodParameters))
        return;
    // A scope is stored with its extent: one typed without is refused on its own step.
    if (stepped && m_crsStep == 2 && !AcceptScope("CRSProjectionExtent", CRSProjectionScope))
        return;
    // The CRS's own scope is checked on the last step for every type.
    if (m_crsStep == 3 && !AcceptScope("CRSExtent", CRSScope))
        return;
    bool create = false;
    // m_crsStep is set before CreateNewCRS runs, so the reset to step 0 inside CreateNewCRS is the
    // value that ShowCRSWizardStep finally shows.
    m_crsStep = CRSWizardNext(m_crsStep, stepped, create);
    if (create)
        CreateNewCRS();
    ShowCRSWizardStep();
}

// Moves back by CRSWizardBack using the same stepped flag as Next, so both directions treat the
// projection steps alike.
void TCreateCRSPage::CRSWizardBackButtonClick()
{
    const bool stepped =
        TypeList("CRSType")->GetSelectedTag() == 3 && NewProjection->isChecked();
    m_crsStep = CRSWizardBack(m_crsStep, stepped);
    ShowCRSWizardStep();
}

// Names the refused record as fully as the database allows. With no match, or a SQLite error, the
// bare code is used. For example, code 1234 missing from the database gives "1234 cannot be chosen
// here: this list holds vertical CRSs."
void TCreateCRSPage::RefusePick(EPSG_DB *db, int entityType, int code, const std::string &holds)
{
    std::string name = std::to_string(code);
    std::vector<EntitySummary> found;
    try {
        // A null database or a type with no DAO skips the lookup and leaves the bare code as the
        // name.
        if (EPSG_DAO *dao = db ? db->GetDAO(entityType) : nullptr)
            dao->GetSummaries(found, FilterFieldByCode(dao->GetCodeColumn(), code));
    } catch (const DB::SQLiteException &) {
        found.clear();
    }
    if (!found.empty()) {
        // For example, code 1234 with name Alpha and description Beta becomes "Alpha" (code 1234,
        // Beta).
        name = "\"" + found.front().name + "\" (code " + std::to_string(code);
        if (!found.front().description.empty())
            name += ", " + found.front().description;
        name += ")";
    }
    WarningBox(name + " cannot be chosen here: this list holds " + holds + ".", MsgButtons::Ok);
}

// The destructor is defined here, where DBImageMediator and ParmGridMediator are complete, so the
// unique_ptr members can destroy them.
TCreateCRSPage::~TCreateCRSPage() = default;

} // namespace Gui
