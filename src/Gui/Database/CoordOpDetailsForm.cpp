/*
 * Shows one coordinate operation record and saves edits to it: its CRSs, extent or area of use,
 * scope, version, method and difference units, and either the method's parameter grid or the steps
 * of a concatenated operation. The constructor builds and wires the controls, then loads the
 * record, fills the reference lists and shows the record, in that order. m_filling marks grid
 * writes made by code, so that cellChanged reaches ParmUnitChange only for a unit the user picked.
 * ParmUnitChange converts the value text into the new unit, or puts the old unit back.
 * ReadNumberFields checks every parameter and keeps the numbers in m_parameterValues; SaveEntity
 * writes those numbers within a transaction and restores the record when the save fails.
 */
#include "Gui/Database/CRSForms.h"

#include <algorithm>
#include <map>
#include <memory>

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

#include "DB/SQLiteException.h"
#include "Domain/EPSG/Database/RecordUsage.h"
#include "Domain/EPSG/Database/Tables/Area_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordOpMethod_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordOpParmVal_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordOpParm_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordOp_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Extent_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/UOM_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Usage_EPSG_DAO.h"
#include "Domain/EPSG/Entities/Area.h"
#include "Domain/EPSG/Entities/CodeRanges.h"
#include "Domain/EPSG/Entities/CoordOp.h"
#include "Domain/EPSG/Entities/CoordOpMethod.h"
#include "Domain/EPSG/Entities/CoordOpParm.h"
#include "Domain/EPSG/Entities/CoordOpParmVal.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Entities/EntityTypes.h"
#include "Domain/EPSG/Entities/Extent.h"
#include "Domain/EPSG/Entities/MethodCodes.h"
#include "Domain/EPSG/Entities/OperationChain.h"
#include "Domain/EPSG/Entities/UOM.h"
#include "Domain/EPSG/Entities/Usage.h"
#include "Domain/EPSG/Management/CRSManager.h"
#include "Domain/EPSG/Transformations/CoordinateTransformationFactory.h"
#include "Gui/Database/CRSMediators.h"
#include "Gui/Database/ColumnControls.h"
#include "Gui/Database/DBFormFactory.h"
#include "Gui/Database/EntityFrames.h"
#include "Gui/Database/ListControlMediators.h"
#include "Gui/Database/SelectionDialogs.h"
#include "Gui/Database/UnitValueText.h"
#include "Gui/FieldReaders.h"
#include "Gui/Logic/UnitChange.h"
#include "Gui/Logic/CRSWindowRules.h"
#include "Gui/MessageBoxes.h"
#include "Gui/Shell/ListDialog.h"
#include "Gui/StoredNumbers.h"
#include "Utils/Stringutils.h"

using namespace Domain::EPSG;

namespace Gui {

namespace {
// The factory that Navigate uses to open the neighbouring record in a new form without an owner.
DBForm *CreateOpForm(EPSG_DB *db, int left, int top, int code)
{
    return new TCoordOpDetails(nullptr, db, left, top, code);
}
// UnitRole changes as soon as the delegate hands in a choice, while ShownUnitRole changes only
// once ParmUnitChange has converted the text. Between the two, ShownUnitRole still tells which
// unit the text is in.
constexpr int UnitRole = Qt::UserRole;          // the unit chosen in a Units cell
constexpr int ShownUnitRole = Qt::UserRole + 1; // the unit the value text is written in

template <class T, class DAO> T *Load(DAO *dao, int code)
{
    // A missing data-access object, code 0 or an SQLite error each give null, so callers test the
    // result instead of catching.
    if (!dao || code == 0)
        return nullptr;
    try {
        return dao->GetByCode(code);
    } catch (const DB::SQLiteException &) {
        return nullptr;
    }
}
} // namespace

TCoordOpDetails::TCoordOpDetails(QWidget *owner, EPSG_DB *db, int left, int top, int code)
    : DBForm(owner, db)
{
    setObjectName("CoordOpDetails");
    setWindowTitle("Coord Operation Details");
    BuildDetailLayout(523, 787, true);
    PlaceAt(top, left);
    EntityIdPanel = AddHostPanel("EntityIdPanel", 65);
    Type = AddEdit("Type", "Type:");
    Type->setReadOnly(true);
    // The type is shown only: it is written once from the record, and IsUnchanged compares its
    // text.
    Type->setEnabled(false);
    CRSPanel = new QWidget(EditPanel);
    CRSPanel->setObjectName("CRSPanel");
    auto *crsLayout = new QFormLayout(CRSPanel);
    crsLayout->setContentsMargins(0, 0, 0, 0);
    EditLayout->addRow(CRSPanel);
    SourceCRS = AddPanelComboRow(CRSPanel, "SourceCRS", "Source CRS:", &SelectSourceCRSButton,
                            "SelectSourceCRSButton", &SourceCRSBtn, "SourceCRSBtn",
                            "Source Coordinate Reference System Details");
    TargetCRS = AddPanelComboRow(CRSPanel, "TargetCRS", "Target CRS:", &SelectTargetCRSButton,
                            "SelectTargetCRSButton", &TargetCRSBtn, "TargetCRSBtn",
                            "Target Coordinate Reference System Details");
    Version = AddEdit("Version", "Version:", 24);
    Extent = AddCombo("Extent", "Extent:", &ExtentBtn, "ExtentBtn", "Extent Details");
    Scope = new QPlainTextEdit(EditPanel);
    Scope->setObjectName("Scope");
    Scope->setFixedHeight(50);
    AddLabelRow("ScopeLabel", "Scope:", Scope);
    EntityMetaPanel = AddHostPanel("EntityMetaPanel", 41);
    StepPanel = new QWidget(EditPanel);
    StepPanel->setObjectName("StepPanel");
    auto *stepLayout = new QFormLayout(StepPanel);
    stepLayout->setContentsMargins(0, 0, 0, 0);
    EditLayout->addRow(StepPanel);
    Step = AddPanelComboRow(StepPanel, "Step", "Step:", nullptr, nullptr, &StepBtn, "StepBtn", "");
    // The add and delete buttons sit in the row of the step details button.
    AddStepBtn = new QPushButton("+", StepBtn->parentWidget());
    AddStepBtn->setObjectName("AddStepBtn");
    AddStepBtn->setToolTip("Add New Step");
    DeleteStepBtn = new QPushButton("-", StepBtn->parentWidget());
    DeleteStepBtn->setObjectName("DeleteStepBtn");
    DeleteStepBtn->setToolTip("Delete Last Step");
    StepBtn->parentWidget()->layout()->addWidget(AddStepBtn);
    StepBtn->parentWidget()->layout()->addWidget(DeleteStepBtn);
    Method = AddCombo("Method", "Method:", &MethodBtn, "MethodBtn", "Method Details");
    UOMPanel = new QWidget(EditPanel);
    UOMPanel->setObjectName("UOMPanel");
    auto *uomLayout = new QFormLayout(UOMPanel);
    uomLayout->setContentsMargins(0, 0, 0, 0);
    EditLayout->addRow(UOMPanel);
    SourceUOM = AddPanelComboRow(UOMPanel, "SourceUOM", "Source UoM:", nullptr, nullptr, &SourceUOMBtn,
                            "SourceUOMBtn", "Source Unit of Measure Details");
    TargetUOM = AddPanelComboRow(UOMPanel, "TargetUOM", "Target UoM:", nullptr, nullptr, &TargetUOMBtn,
                            "TargetUOMBtn", "Target Unit of Measure Details");
    Grid = new QTableWidget(EditPanel);
    Grid->setObjectName("Grid");
    Grid->setColumnCount(3);
    Grid->setHorizontalHeaderLabels({"Type", "Value / File", "Units"});
    Grid->verticalHeader()->hide();
    Grid->setMinimumHeight(160);
    // Only the units column gets the drop-down delegate that stores the unit code under
    // Qt::UserRole, which is UnitRole here.
    Grid->setItemDelegateForColumn(2, new UnitComboDelegate(Grid, db));
    AddLabelRow("ParametersLabel", "Parameters:", Grid);
    GridPopupMenu = new QMenu(this);
    QAction *parmDetails = GridPopupMenu->addAction("Parameter Type Details");
    QAction *unitDetails = GridPopupMenu->addAction("Unit of Measure Details");
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        if (IsStandalone())
            GridPopupMenu->popup(Grid->viewport()->mapToGlobal(at));
    });
    connect(parmDetails, &QAction::triggered, this, [this] {
        if (QTableWidgetItem *item = Grid->item(Grid->currentRow(), 0))
            ShowDBForm(etCoordOpParm, this, item->data(Qt::UserRole).toInt(), m_db);
    });
    connect(unitDetails, &QAction::triggered, this,
            [this] { ShowDBForm(etUOM, this, RowUnitCode(Grid->currentRow()), m_db); });
    connect(Grid, &QTableWidget::cellChanged, this, [this](int row, int column) {
        // Only a unit handed in by the user reaches ParmUnitChange; fills and restores set
        // m_filling first.
        if (!m_filling && column == 2)
            ParmUnitChange(row, Grid->item(row, 2)->data(UnitRole).toInt());
    });
    connect(Grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        // Parameter details open only in a standalone form with a loaded, non-concatenated
        // operation.
        if (!IsStandalone() || !m_op || !m_op->method || m_op->IsConcatenated())
            return;
        // The row is checked against the method's parameters, since a method without parameters
        // still shows one blank row. An editable value cell is left to its editor.
        if (row >= 0 && row < static_cast<int>(m_op->method->parameters.size()) &&
            !Grid->item(row, 1)->flags().testFlag(Qt::ItemIsEditable))
            ShowDBForm(etCoordOpParm, this, m_op->method->parameters[row]->code, m_db);
    });

    for (QPushButton *button : {SourceCRSBtn, TargetCRSBtn, ExtentBtn, StepBtn, MethodBtn,
                                SourceUOMBtn, TargetUOMBtn})
        AddStandaloneControl(button);
    m_sourceCRS = std::make_unique<CRS_ColumnComboMediator>(SourceCRS, SelectSourceCRSButton);
    m_targetCRS = std::make_unique<CRS_ColumnComboMediator>(TargetCRS, SelectTargetCRSButton);
    m_extent = std::make_unique<ColumnComboMediator>(Extent, 0);
    m_sourceUOM = std::make_unique<ColumnComboMediator>(SourceUOM, 0);
    m_targetUOM = std::make_unique<ColumnComboMediator>(TargetUOM, 0);
    m_step = std::make_unique<ColumnComboMediator>(Step, 3);
    m_method = std::make_unique<ColumnComboMediator>(Method, 0);

    connect(Step, &QComboBox::activated, this, [this] { StepChange(); });
    connect(Method, &QComboBox::activated, this, [this] { MethodChange(); });
    connect(AddStepBtn, &QPushButton::clicked, this, [this] { AddStepBtnClick(); });
    connect(DeleteStepBtn, &QPushButton::clicked, this, [this] { DeleteStepBtnClick(); });
    connect(SourceCRSBtn, &QPushButton::clicked, this,
            [this] { ShowDBForm(etCoordRefSys, this, m_sourceCRS->GetSelectedCode(), m_db); });
    connect(TargetCRSBtn, &QPushButton::clicked, this,
            [this] { ShowDBForm(etCoordRefSys, this, m_targetCRS->GetSelectedCode(), m_db); });
    connect(ExtentBtn, &QPushButton::clicked, this, [this] {
        ShowDBForm(m_db->IsV10DataModel() ? etExtent : etArea, this, m_extent->GetSelectedCode(),
                   m_db);
    });
    connect(MethodBtn, &QPushButton::clicked, this,
            [this] { ShowDBForm(etCoordOpMethod, this, m_method->GetSelectedCode(), m_db); });
    connect(SourceUOMBtn, &QPushButton::clicked, this,
            [this] { ShowDBForm(etUOM, this, m_sourceUOM->GetSelectedCode(), m_db); });
    connect(TargetUOMBtn, &QPushButton::clicked, this,
            [this] { ShowDBForm(etUOM, this, m_targetUOM->GetSelectedCode(), m_db); });
    connect(StepBtn, &QPushButton::clicked, this, [this] {
        // The selected step opens in its own form, 20 px down and right of this one, and is shown
        // only when its record loaded.
        auto *form = new TCoordOpDetails(this, m_db, x() + 20, y() + 20, m_step->GetSelectedCode());
        if (form->HasEntity())
            form->show();
    });
    const auto searchCRS = [this](bool source) {
        const bool binGrid = IsSeismicBinGridMethod(m_method->GetSelectedCode());
        // Seismic bin-grid methods search scope 2 for the source and 7 for the target; every other
        // method searches scope 1.
        const int scope = binGrid ? (source ? 2 : 7) : 1;
        const int code = SelectCRS(source ? "Select Source Coordinate Reference System"
                                          : "Select Target Coordinate Reference System",
                                   scope, m_db, true);
        // A read-only form can still search, but the choice is not taken.
        if (IsEditable())
            (source ? m_sourceCRS : m_targetCRS)->SelectCode(code);
    };
    connect(SelectSourceCRSButton, &QPushButton::clicked, this, [searchCRS] { searchCRS(true); });
    connect(SelectTargetCRSButton, &QPushButton::clicked, this, [searchCRS] { searchCRS(false); });
    // A new record takes the shown record's type, or 1 when none is loaded.
    connect(NewBtn, &QPushButton::clicked, this, [this] { NewCoordOpRecord(m_op ? m_op->type : 1); });
    connect(CopyBtn, &QPushButton::clicked, this, [this] { CopyCoordOpRecord(m_op); });
    connect(SaveBtn, &QPushButton::clicked, this, [this] { ValidateAndSave(); });
    connect(DeleteBtn, &QPushButton::clicked, this,
            [this] { ConfirmAndDelete(etCoordOp); });
    connect(PreviousBtn, &QPushButton::clicked, this,
            [this] { Navigate(m_db->CoordOpDAO.get(), PreviousBtn, true, CreateOpForm); });
    connect(NextBtn, &QPushButton::clicked, this,
            [this] { Navigate(m_db->CoordOpDAO.get(), NextBtn, true, CreateOpForm); });

    LoadEntity(code);
    // A code that does not load leaves the form without an entity; callers such as the step button
    // check HasEntity before showing it.
    if (!HasEntity())
        return;
    CreateFrames(true);
    EnableNavigation(m_db->CoordOpDAO.get(), code, PreviousBtn, NextBtn);
    Type->setText(QString::fromStdString(GetOperationTypeName(m_op->type)));
    RefreshAllReferenceLists();
    ShowEntity();
}

TCoordOpDetails::~TCoordOpDetails() = default;

void TCoordOpDetails::LoadEntity(int code)
{
    // Without a database nothing is loaded and the form has no entity.
    m_op = m_db ? Load<CoordOp>(m_db->CoordOpDAO.get(), code) : nullptr;
    SetEntity(m_op);
}

void TCoordOpDetails::RefreshReferenceList(int entityType)
{
    if (!m_db)
        return;
    switch (entityType) {
    case etArea: m_extent->LoadAll(m_db->AreaDAO.get()); break;
    case etExtent: m_extent->LoadAll(m_db->ExtentDAO.get()); break;
    case etCoordOpMethod:
        // Conversions list methods filtered by 19 and transformations by 20; any other operation
        // lists every method.
        if (m_op && m_op->IsConversion())
            m_method->LoadFiltered(m_db->CoordOpMethodDAO.get(), 19);
        else if (m_op && m_op->IsTransformation())
            m_method->LoadFiltered(m_db->CoordOpMethodDAO.get(), 20);
        else
            m_method->LoadAll(m_db->CoordOpMethodDAO.get());
        break;
    case etCoordRefSys:
        m_sourceCRS->LoadAll(m_db->CoordRefSysDAO.get());
        m_targetCRS->LoadAll(m_db->CoordRefSysDAO.get());
        break;
    case etUOM:
        m_sourceUOM->LoadAll(m_db->UOMDAO.get());
        m_targetUOM->LoadAll(m_db->UOMDAO.get());
        break;
    default: break;
    }
}

void TCoordOpDetails::RefreshAllReferenceLists()
{
    if (!m_db)
        return;
    // Databases with the version 10 data model keep extents, and older ones keep areas of use.
    RefreshReferenceList(m_db->IsV10DataModel() ? etExtent : etArea);
    for (int type : {etCoordRefSys, etCoordOpMethod, etUOM})
        RefreshReferenceList(type);
}

void TCoordOpDetails::ShowEntity()
{
    if (!m_op || !m_db)
        return;
    CoordOp &op = *m_op;
    // The prefix follows the first kind that matches, so a record that is none of the three is
    // titled "Operation: ".
    const char *prefix = op.IsConversion()       ? "Projection: "
                         : op.IsTransformation() ? "Datum Transformation: "
                         : op.IsConcatenated()   ? "Concatenated Operation: "
                                                 : "Operation: ";
    setWindowTitle(prefix + QString::fromStdString(op.name));
    m_sourceCRS->SelectCode(op.sourceCRSCode);
    m_targetCRS->SelectCode(op.targetCRSCode);
    Version->setText(QString::fromStdString(op.version));
    Scope->setPlainText(QString::fromStdString(ShownScopeText(m_db, op.scope, op.scopeText)));
    m_sourceUOM->SelectCode(op.sourceDiffUOMCode);
    m_targetUOM->SelectCode(op.targetDiffUOMCode);
    // The combo box sits in a row widget beside its details button, so the label belongs to that
    // widget.
    auto *extentLabel = static_cast<QLabel *>(EditLayout->labelForField(Extent->parentWidget()));
    if (m_db->IsV10DataModel()) {
        extentLabel->setText("Extent:");
        // A record without a usage shows no extent, also after one that had one.
        m_extent->SelectCode(op.extent ? op.extent->code : 0);
    } else {
        extentLabel->setText("Area of Use:");
        m_extent->SelectCode(op.areaOfUseCode);
    }
    // The steps are cleared on every show, so that a record shown after a concatenated one lists
    // none.
    m_step->ClearAll();
    const bool concatenated = op.IsConcatenated();
    StepPanel->setVisible(concatenated);
    if (concatenated && !op.steps.empty()) {
        std::vector<EntitySummary> steps;
        for (const CoordOp *step : op.steps) {
            EntitySummary summary;
            if (step) {
                // A step that did not load keeps code 0 and an empty name, so the list keeps its
                // position.
                summary.code = step->code;
                summary.name = step->name;
            }
            steps.push_back(summary);
        }
        m_step->Fill(steps);
        // Selecting the first step and calling StepChange shows that step's method and parameters.
        m_step->SetItemIndex(0);
        StepChange();
    } else if (!concatenated) {
        // The CRS panel is hidden only when the record names neither a source nor a target CRS.
        CRSPanel->setVisible(op.sourceCRSCode != 0 || op.targetCRSCode != 0);
        m_method->SelectCode(op.methodCode);
        FillParameterGrid(op.code, op.methodCode);
    }
    UpdateUnitPanel();
    ShowFrames();
    const bool editable = IsEditable();
    for (TColumnComboBox *combo : {SourceCRS, TargetCRS, Extent, SourceUOM, TargetUOM})
        LockCombo(combo);
    Version->setReadOnly(!editable);
    Scope->setReadOnly(!editable);
    // For an editable concatenated operation, Method's tag holds its current index, so
    // MethodChange stops after KeepReadOnlySelection and the method follows the step.
    if (editable && concatenated)
        SetTag(Method, Method->currentIndex());
    else
        LockCombo(Method);
    AddStepBtn->setEnabled(editable && concatenated);
    DeleteStepBtn->setEnabled(editable && concatenated);
    SetRecordButtonsEnabled(editable);
}

void TCoordOpDetails::UpdateUnitPanel()
{
    // The source and target units show only for methods that take coordinate-difference units;
    // IsUnchanged skips them while hidden.
    UOMPanel->setVisible(MethodUsesCoordDiffUOM(m_method->GetSelectedCode()));
}

int TCoordOpDetails::RowUnitCode(int row) const
{
    const QTableWidgetItem *item = Grid->item(row, 2);
    // A row without a unit cell reads as unit 0.
    return item ? item->data(UnitRole).toInt() : 0;
}

void TCoordOpDetails::FillParameterGrid(int operationCode, int methodCode)
{
    // Every exit from here clears m_filling again; until then, cellChanged raised by these writes
    // is ignored.
    m_filling = true;
    CoordOpMethod *method = Load<CoordOpMethod>(m_db->CoordOpMethodDAO.get(), methodCode);
    // A method that does not load leaves an empty grid.
    if (!method) {
        Grid->setRowCount(0);
        m_filling = false;
        return;
    }
    std::vector<CoordOpParmVal *> values;
    try {
        // A failed read is treated as no stored values, so the method's default units are shown
        // instead.
        m_db->CoordOpParmValDAO->GetValuesOfOperation(operationCode, methodCode, values);
    } catch (const DB::SQLiteException &) {
        values.clear();
    }
    const int n = static_cast<int>(method->parameters.size());
    // At least one row is kept. Row 0 gets blank items that the parameters overwrite, so a method
    // with no parameters shows one empty row.
    Grid->setRowCount(std::max(n, 1));
    for (int c = 0; c < 3; ++c)
        Grid->setItem(0, c, new QTableWidgetItem());
    // The counts are compared only when some values were found. For example, 7 parameters against
    // 6 values raises the message, and the grid still shows 7 rows.
    if (!values.empty() && static_cast<int>(values.size()) != n) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "Number of parameters defined by method: %d\nNumber of parameters found in "
                      "value table: %d",
                      n, static_cast<int>(values.size()));
        ErrorBox(text, MsgButtons::Ok);
    }
    // A step's parameters are shown read-only even in an editable concatenated form, since they
    // belong to the step's own record.
    const bool editable = IsEditable() && !(m_op && m_op->IsConcatenated());
    for (int i = 0; i < n; ++i) {
        const CoordOpParm *parm = method->parameters[i];
        auto *name = new QTableWidgetItem(QString::fromStdString(parm->name));
        name->setData(Qt::UserRole, parm->code);
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        auto *value = new QTableWidgetItem();
        QString unitName;
        int unitCode = 0;
        if (!values.empty()) {
            const CoordOpParmVal *stored = nullptr;
            // Values are matched by parameter code, not by position; a parameter with no value
            // stays blank with no unit.
            for (const CoordOpParmVal *v : values)
                if (v->parameterCode == parm->code) {
                    stored = v;
                    break;
                }
            if (stored && parm->IsFileParameter()) {
                value->setText(QString::fromStdString(stored->fileName));
            } else if (stored) {
                // The axis tells WholeValueText whether to write the number as a latitude (1), a
                // longitude (2) or neither (0).
                const int axis = parm->IsLatitudeParameter() ? 1 : parm->IsLongitudeParameter() ? 2 : 0;
                ShowStoredNumber(value, stored->value, WholeValueText(stored->value, stored->uom, axis));
                if (stored->uom) {
                    unitName = QString::fromStdString(stored->uom->GetName());
                    unitCode = stored->uom->GetCode();
                }
            }
        } else if (const UOM *unit = Load<UOM>(m_db->UOMDAO.get(), parm->GetDefaultUOMCode(method->code))) {
            // A record with no stored values shows empty values in the parameter's default unit
            // for this method.
            unitName = QString::fromStdString(unit->GetName());
            unitCode = unit->GetCode();
        }
        auto *unit = new QTableWidgetItem(unitName);
        // Both roles start as the same unit, the one the value text is written in.
        unit->setData(UnitRole, unitCode);
        unit->setData(ShownUnitRole, unitCode);
        const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable |
                                    (editable ? Qt::ItemIsEditable : Qt::NoItemFlags);
        value->setFlags(flags);
        unit->setFlags(flags);
        Grid->setItem(i, 0, name);
        Grid->setItem(i, 1, value);
        Grid->setItem(i, 2, unit);
    }
    m_filling = false;
    FitColumnsToGridWidth(Grid);
}

void TCoordOpDetails::StepChange()
{
    // When the selected step does not load, the method and the grid stay as they were.
    CoordOp *step = Load<CoordOp>(m_db->CoordOpDAO.get(), m_step->GetSelectedCode());
    if (!step)
        return;
    m_method->SelectCode(step->methodCode);
    // A tag of -1 or more follows the step's method, so KeepReadOnlySelection holds on to that
    // method.
    if (GetTag(Method) >= -1)
        SetTag(Method, Method->currentIndex());
    FillParameterGrid(step->code, step->methodCode);
    UpdateUnitPanel();
}

void TCoordOpDetails::MethodChange()
{
    KeepReadOnlySelection(Method);
    // A method held by its tag stops here, and only a free choice refills the grid and the unit
    // panel.
    if (GetTag(Method) >= -1)
        return;
    UpdateUnitPanel();
    // A concatenated operation's values belong to the selected step, and any other operation's
    // values belong to this record.
    FillParameterGrid(m_op && m_op->IsConcatenated() ? m_step->GetSelectedCode() : GetCode(),
                      m_method->GetSelectedCode());
}

void TCoordOpDetails::AddStepBtnClick()
{
    // Adding a step is refused once the list holds MaxConcatenatedSteps steps.
    if (m_step->GetCount() >= MaxConcatenatedSteps) {
        InformationBox(MaxStepsText(), MsgButtons::Ok);
        return;
    }
    EntitySummary summary;
    // With no steps yet the last code is 0, and ChooseNextStep then lists every transformation.
    const int last = m_step->GetCount() > 0 ? m_step->GetCodeAt(m_step->GetCount() - 1) : 0;
    if (!ChooseNextStep(this, m_db, last, summary))
        return;
    // The new step's position is its index, counted from 0.
    summary.position = m_step->GetCount();
    m_step->AddItem(summary);
    m_step->SetItemIndex(m_step->GetCount() - 1);
    StepChange();
}

void TCoordOpDetails::DeleteStepBtnClick()
{
    if (m_step->GetCount() == 0)
        return;
    m_step->DeleteItem(m_step->GetCount() - 1);
    // The new last step is selected. With none left the index is -1, StepChange finds no step, and
    // the grid keeps the removed step's parameters.
    m_step->SetItemIndex(m_step->GetCount() - 1);
    StepChange();
}

void TCoordOpDetails::ParmUnitChange(int row, int newUnitCode)
{
    QTableWidgetItem *unitItem = Grid->item(row, 2);
    QTableWidgetItem *valueItem = Grid->item(row, 1);
    if (!unitItem || !valueItem)
        return;
    // UnitRole already holds the new choice here, so the unit the text is in comes from
    // ShownUnitRole.
    const int oldCode = unitItem->data(ShownUnitRole).toInt();
    const auto restore = [&] {
        // Written under m_filling so that resetting the cell does not call ParmUnitChange again.
        m_filling = true;
        const UOM *old = Load<UOM>(m_db->UOMDAO.get(), oldCode);
        unitItem->setData(UnitRole, oldCode);
        unitItem->setText(old ? QString::fromStdString(old->GetName()) : QString());
        m_filling = false;
    };
    // A read-only form takes back any unit change.
    if (!IsEditable()) {
        restore();
        return;
    }
    const UOM *newUnit = Load<UOM>(m_db->UOMDAO.get(), newUnitCode);
    const UOM *oldUnit = Load<UOM>(m_db->UOMDAO.get(), oldCode);
    // With no previous unit, the new one stands for both, and the text is taken as already written
    // in it.
    if (!oldUnit)
        oldUnit = newUnit;
    const CoordOpParm *parm = Load<CoordOpParm>(
        m_db->CoordOpParmDAO.get(), Grid->item(row, 0)->data(Qt::UserRole).toInt());
    // A unit of another kind (a year for a false easting) would turn the value into a number of
    // nothing, from which the next unit would convert on: it is refused as the save refuses it,
    // and the value and its unit stay.
    if (const std::string refusal =
            parm ? ParameterUnitKindRefusal(*parm, newUnit, Grid->item(row, 0)->text().toStdString()) : std::string();
        !refusal.empty()) {
        restore();
        // The unit cell is made current so that the user sees which choice was refused.
        Grid->setCurrentCell(row, 2);
        // Said once the unit's editor has closed: a message box over the open editor would take
        // its focus, and the editor would hand in its choice a second time.
        QMetaObject::invokeMethod(this, [refusal] { ErrorBox(refusal); }, Qt::QueuedConnection);
        return;
    }
    std::string text = valueItem->text().toStdString();
    if (parm && newUnit && oldUnit) {
        int axis = 0;
        // Evaluation point parameters never change to or from a degree-minute-second-hemisphere
        // unit; the old unit is put back without a message.
        if (parm->IsEvaluationPointParameter() &&
            (oldUnit->IsDegreeMinuteSecondHemisphere() || newUnit->IsDegreeMinuteSecondHemisphere())) {
            restore();
            return;
        }
        // Latitude and longitude convert with their axis. Any other parameter refuses a unit whose
        // factor B or C is zero, on either side.
        if (parm->IsLatitudeParameter())
            axis = 1;
        else if (parm->IsLongitudeParameter())
            axis = 2;
        else if (oldUnit->GetFactorB() == 0 || oldUnit->GetFactorC() == 0 ||
                 newUnit->GetFactorB() == 0 || newUnit->GetFactorC() == 0) {
            restore();
            return;
        }
        // A value the new unit cannot show (1e308 metres in feet) is refused as a unit of
        // another kind is: the value and its unit stay.
        if (double value = 0.0; oldUnit->TryParseValueText(text, value)) {
            // Only text that the old unit reads is checked; text it cannot read goes straight to
            // ConvertValueText.
            const UnitChange change = ConvertForUnitChange(
                Grid->item(row, 0)->text().toStdString(), *oldUnit, *newUnit, value);
            if (!change.refusal.empty()) {
                restore();
                Grid->setCurrentCell(row, 2);
                QMetaObject::invokeMethod(this, [refusal = change.refusal] { ErrorBox(refusal); },
                                          Qt::QueuedConnection);
                return;
            }
        }
        // The axis is 0 for parameters that are neither latitudes nor longitudes.
        text = oldUnit->ConvertValueText(newUnit, text, axis);
    }
    m_filling = true;
    ShowUnstoredText(valueItem, QString::fromStdString(text));
    // From now on the text is in the new unit, so the next change converts from it.
    unitItem->setData(ShownUnitRole, newUnitCode);
    m_filling = false;
}

int TCoordOpDetails::SelectedTypeIndex() const
{
    // The type comes from the shown text, which was written from the record's type.
    return GetOperationTypeIndex(Type->text().toStdString());
}

bool TCoordOpDetails::IsUnchanged()
{
    // Without a record there is nothing to lose, so the form counts as unchanged.
    if (!m_op || !m_db)
        return true;
    const CoordOp &op = *m_op;
    if (FramesChanged() || Type->text().toStdString() != GetOperationTypeName(op.type))
        return false;
    const int type = SelectedTypeIndex();
    // For type 0 the CRSs are not compared, just as ValidateFields does not require them and
    // SaveEntity stores 0.
    if (type != 0 && (m_sourceCRS->DiffersFrom(op.sourceCRS) || m_targetCRS->DiffersFrom(op.targetCRS)))
        return false;
    if (Version->text().toStdString() != op.version)
        return false;
    if (m_db->IsV10DataModel() ? m_extent->DiffersFrom(op.extent) : m_extent->DiffersFrom(op.areaOfUse))
        return false;
    if (Scope->toPlainText().toStdString() != ShownScopeText(m_db, op.scope, op.scopeText))
        return false;
    if (!UOMPanel->isHidden() &&
        (m_sourceUOM->DiffersFrom(op.sourceDiffUOM) || m_targetUOM->DiffersFrom(op.targetDiffUOM)))
        return false;
    // A method the list does not hold counts as a change.
    if (m_method->GetItemIndex() < 0)
        return false;
    if (type == otConcatenated) {
        // The same steps in the same order: a replaced step is a change.
        if (m_step->GetCount() != static_cast<int>(op.steps.size()))
            return false;
        // A null step in the record differs from any listed one. An empty list counts as changed
        // even when the record has no steps either.
        for (int i = 0; i < m_step->GetCount(); ++i)
            if (!op.steps[i] || m_step->GetCodeAt(i) != op.steps[i]->code)
                return false;
        return m_step->GetCount() > 0;
    }
    if (op.method && m_method->GetSelectedName() != op.method->name)
        return false;
    const CoordOpMethod *method = Load<CoordOpMethod>(m_db->CoordOpMethodDAO.get(), m_method->GetSelectedCode());
    // A method that does not load leaves the parameters uncompared.
    if (!method)
        return true;
    if (op.parameterValues.size() != method->parameters.size())
        return false;
    for (size_t i = 0; i < method->parameters.size(); ++i) {
        const CoordOpParm *parm = method->parameters[i];
        // Stored values are taken by position here, whereas FillParameterGrid matched them by
        // parameter code.
        const CoordOpParmVal *stored = op.parameterValues[i];
        const QTableWidgetItem *cell = Grid->item(static_cast<int>(i), 1);
        const std::string text = cell ? cell->text().toStdString() : std::string();
        const int unitCode = RowUnitCode(static_cast<int>(i));
        if (parm->IsFileParameter()) {
            if (text != stored->fileName)
                return false;
            continue;
        }
        double value = 0;
        if (!ParseParameterCell(static_cast<int>(i), value))
            return false; // what does not read as a value differs from every stored one
        // A value is unchanged when it equals the stored number under its unit, or when its text
        // equals the stored file name; its unit code must match as well.
        if (!(ParameterValueUnchanged(stored->value, value, unitCode) || text == stored->fileName) ||
            stored->uomCode != unitCode)
            return false;
    }
    return true;
}

bool TCoordOpDetails::ParseParameterCell(int row, double &value) const
{
    const QTableWidgetItem *cell = Grid->item(row, 1);
    // A cell still showing the stored number yields that number exactly. Other text is read in the
    // row's unit, or as a plain number when the row has no unit.
    if (const std::optional<double> stored = UnchangedStoredNumber(cell)) {
        value = *stored;
        return true;
    }
    const std::string text = cell ? cell->text().toStdString() : std::string();
    const UOM *unit = Load<UOM>(m_db->UOMDAO.get(), RowUnitCode(row));
    return unit ? unit->TryParseValueText(text, value) : TryFieldToFloat(text, value);
}

bool TCoordOpDetails::ReadNumberFields()
{
    // Cleared first, so that a refusal leaves no values for SaveEntity to use.
    m_parameterValues.clear();
    if (!m_op || !m_db)
        return true;
    if (SelectedTypeIndex() == otConcatenated) {
        // The steps as listed must lead from the source CRS to the target CRS, as set-up walks
        // them: a chain that does not would give coordinates of another CRS.
        CoordOp chain;
        // The chain is built from the form's choices rather than the record, so that unsaved CRS
        // and step choices are checked.
        chain.name = m_op->name;
        chain.type = otConcatenated;
        chain.sourceCRSCode = m_sourceCRS->GetSelectedCode();
        chain.sourceCRS = Load<CoordRefSys>(m_db->CoordRefSysDAO.get(), chain.sourceCRSCode);
        chain.targetCRSCode = m_targetCRS->GetSelectedCode();
        chain.targetCRS = Load<CoordRefSys>(m_db->CoordRefSysDAO.get(), chain.targetCRSCode);
        for (int i = 0; i < m_step->GetCount(); ++i)
            chain.steps.push_back(Load<CoordOp>(m_db->CoordOpDAO.get(), m_step->GetCodeAt(i)));
        const OperationChain walk = WalkOperationChain(chain);
        // A chain that does not connect is refused on the step list, with the walk's error as the
        // message.
        return walk.Connects() || RefuseFieldWithMessage(Step, walk.error);
    }
    const CoordOpMethod *method =
        Load<CoordOpMethod>(m_db->CoordOpMethodDAO.get(), m_method->GetSelectedCode());
    // Without a loadable method there is nothing to check.
    if (!method)
        return true;
    ParmOptionsMap typed;
    std::map<int, int> rows; // of the parameter codes
    for (size_t i = 0; i < method->parameters.size(); ++i) {
        const int row = static_cast<int>(i);
        const CoordOpParm *parm = method->parameters[i];
        const QTableWidgetItem *cell = Grid->item(row, 1);
        double value = 0;
        // File parameters are not read as numbers; they keep the value 0 in m_parameterValues.
        if (!parm->IsFileParameter() && !ParseParameterCell(row, value)) {
            const UOM *unit = Load<UOM>(m_db->UOMDAO.get(), RowUnitCode(row));
            Grid->setCurrentCell(row, 1);
            return RefuseFieldWithMessage(
                Grid, FieldRefusal(parm->name,
                                   cell ? cell->text().trimmed().toStdString() : std::string(),
                                   unit ? unit->ValueKindText() : "a number"));
        }
        // What set-up refuses is not stored: a number without a unit, or in one of another kind.
        ParmOptions given;
        given.value = cell ? cell->text().toStdString() : std::string();
        given.uomCode = RowUnitCode(row);
        // ParameterValueRefusal may move this to column 2 when the unit, not the value, is at
        // fault.
        int column = 1;
        const std::string refusal =
            ParameterValueRefusal(*parm, given, m_db, parm->name, &column, method->GetCode());
        if (!refusal.empty()) {
            Grid->setCurrentCell(row, column);
            return RefuseFieldWithMessage(Grid, refusal);
        }
        typed[parm->code] = given;
        rows[parm->code] = row;
        // One number per parameter, in the method's order, file parameters included, which is the
        // count SaveEntity checks.
        m_parameterValues.push_back(value);
    }
    // As set-up refuses them: standard parallels symmetric about the equator, an initial line
    // along the equator.
    int pointed = 0;
    // pointed comes back as a parameter code. rows[] maps it to its grid row, and a code not in
    // the map reads as row 0.
    const std::string refusal = CRSManager::DefinitionRefusal(method->GetCode(), typed, m_db, &pointed);
    if (!refusal.empty()) {
        Grid->setCurrentCell(rows[pointed], 1);
        return RefuseFieldWithMessage(Grid, refusal);
    }
    return true;
}

bool TCoordOpDetails::ValidateFields()
{
    const int type = SelectedTypeIndex();
    bool valid = true;
    for (TColumnComboBox *crs : {SourceCRS, TargetCRS}) {
        const bool chosen = (crs == SourceCRS ? m_sourceCRS : m_targetCRS)->GetItemIndex() >= 0;
        // Unless the type is 0, each CRS must be one of the list; text that names none is cleared
        // and flagged.
        if (type != 0 && !chosen) {
            crs->setCurrentText(QString());
            Check(false, crs, valid);
        }
    }
    // A concatenated operation needs a selected step.
    Check(type != otConcatenated || m_step->GetItemIndex() >= 0, Step, valid);
    Check(m_method->GetItemIndex() >= 0, Method, valid);
    return valid;
}

bool TCoordOpDetails::CheckParts()
{
    // With a record loaded, a scope without an extent is refused.
    return !m_op || RefuseScopeWithoutExtent(m_db, m_extent->GetSelectedCode(), Scope);
}

bool TCoordOpDetails::SaveEntity()
{
    if (!m_op || !m_db)
        return false;
    CoordOp *op = m_op;
    // The copy restores the record when the save fails or throws.
    const CoordOp before = *op;
    const int type = SelectedTypeIndex();
    const int extentCode = m_extent->GetSelectedCode();
    const std::string scopeText = Scope->toPlainText().toStdString();
    try {
        TransactionGuard transaction(*m_db);
        SaveFrames();
        // Every code starts at 0, so a type or method that does not use a CRS or difference units
        // stores none.
        op->sourceCRSCode = op->targetCRSCode = op->sourceDiffUOMCode = op->targetDiffUOMCode = 0;
        op->methodCode = m_method->GetSelectedCode();
        op->version = Version->text().toStdString();
        const bool v10 = m_db->IsV10DataModel();
        // Older data models keep the area of use and scope on the record; the version 10 model
        // saves them as a usage after the record.
        if (!v10) {
            op->areaOfUseCode = extentCode;
            op->scopeText = scopeText;
        }
        if (type != 0) {
            op->sourceCRSCode = m_sourceCRS->GetSelectedCode();
            op->targetCRSCode = m_targetCRS->GetSelectedCode();
        }
        if (MethodUsesCoordDiffUOM(op->methodCode)) {
            op->sourceDiffUOMCode = m_sourceUOM->GetSelectedCode();
            op->targetDiffUOMCode = m_targetUOM->GetSelectedCode();
        }
        if (type == otConcatenated) {
            op->steps.clear();
            for (int i = 0; i < m_step->GetCount(); ++i)
                op->steps.push_back(Load<CoordOp>(m_db->CoordOpDAO.get(), m_step->GetCodeAt(i)));
        } else if (const CoordOpMethod *method =
                       Load<CoordOpMethod>(m_db->CoordOpMethodDAO.get(), op->methodCode)) {
            // The values ReadNumberFields read for this method, one a parameter; nothing else.
            if (m_parameterValues.size() != method->parameters.size())
                return false;
            // Each value is built from the grid row at the parameter's position; file parameters
            // get the cell text and others the number already read.
            std::vector<std::unique_ptr<CoordOpParmVal>> values;
            for (size_t i = 0; i < method->parameters.size(); ++i) {
                const CoordOpParm *parm = method->parameters[i];
                auto value = std::make_unique<CoordOpParmVal>();
                value->parameterCode = parm->code;
                value->operationCode = op->code;
                value->methodCode = op->methodCode;
                const QTableWidgetItem *cell = Grid->item(static_cast<int>(i), 1);
                const std::string text = cell ? cell->text().toStdString() : std::string();
                if (parm->IsFileParameter()) {
                    value->fileName = text;
                } else {
                    value->uomCode = RowUnitCode(static_cast<int>(i));
                    value->value = m_parameterValues[i];
                }
                values.push_back(std::move(value));
            }
            // The values' data-access object owns them from here on, whatever the save does.
            m_db->CoordOpParmValDAO->HandOverValues(*op, std::move(values));
        }
        bool saved = m_db->CoordOpDAO->Save(op);
        if (saved && v10)
            saved = SaveFirstUsage(*m_db, Usage_EPSG_DAO::CoordOpTable, op->code,
                                   UsageFields{extentCode, scopeText}, &op->extent, &op->scope);
        // The transaction guard is not committed, and the record goes back to its copy.
        if (!saved) {
            *op = before;
            return false;
        }
        transaction.Commit();
    } catch (const DB::SQLiteException &) {
        *op = before;
        // A database error likewise restores the record from its copy.
        return false;
    }
    // A grid file named here is looked for now, as the CRS Manager does at a save, not first at a
    // conversion; the record stays saved, since the grid may be installed later.
    const bool namesFile = std::any_of(op->parameterValues.begin(), op->parameterValues.end(),
                                       [](const CoordOpParmVal *value) {
                                           return value != nullptr && !value->fileName.empty();
                                       });
    if (op->IsTransformation() && namesFile) {
        // A problem is only reported: the save has succeeded, and SaveEntity still returns true.
        const std::string problem = SetUpRefusal(op, m_db->GetDatabaseFolder());
        if (!problem.empty())
            ReportAfterSave(GetEntityTypeName(etCoordOp) + " " + std::to_string(op->code) +
                            " saved\n\nIt cannot be used yet:\n\n" + problem);
    }
    return true;
}

void TCoordOpDetails::resizeEvent(QResizeEvent *event)
{
    DBForm::resizeEvent(event);
    // Widths depend on the form's size, so the grid and every picker's columns are refitted on
    // each resize.
    FitColumnsToGridWidth(Grid);
    for (ListControlMediator *m :
         {static_cast<ListControlMediator *>(m_sourceCRS.get()),
          static_cast<ListControlMediator *>(m_targetCRS.get()), static_cast<ListControlMediator *>(m_extent.get()),
          static_cast<ListControlMediator *>(m_sourceUOM.get()), static_cast<ListControlMediator *>(m_targetUOM.get()),
          static_cast<ListControlMediator *>(m_step.get()), static_cast<ListControlMediator *>(m_method.get())})
        if (m)
            m->AdjustColumnWidths();
}

} // namespace Gui
