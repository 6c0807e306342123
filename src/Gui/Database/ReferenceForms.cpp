// Axis, axis-name, method, parameter and coordinate-system forms.
#include "Gui/Database/DetailForms.h"

#include <optional>

#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolButton>

#include "DB/SQLiteException.h"
#include "Domain/EPSG/Database/Tables/CoordAxisName_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordAxis_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordOpMethod_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordOpParm_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordSys_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/UOM_EPSG_DAO.h"
#include "Domain/EPSG/Entities/CoordAxis.h"
#include "Domain/EPSG/Entities/CoordAxisName.h"
#include "Domain/EPSG/Entities/CoordOpMethod.h"
#include "Domain/EPSG/Entities/CoordOpParm.h"
#include "Domain/EPSG/Entities/CoordSys.h"
#include "Domain/EPSG/Entities/EntityTypes.h"
#include "Domain/EPSG/Entities/RecordRules.h"
#include "Domain/EPSG/Entities/UOM.h"
#include "Gui/Database/ColumnControls.h"
#include "Gui/Database/DBFormFactory.h"
#include "Gui/Database/EntityFrames.h"
#include "Gui/Database/ListControlMediators.h"
#include "Gui/Shell/ListMediators.h"
#include "Gui/UiHooks.h"
#include "Utils/Stringutils.h"
#include "Gui/FieldReaders.h"

using namespace Domain::EPSG;

namespace Gui {

namespace {

QString Text(const std::string &text) { return QString::fromStdString(text); }

// Places a memo 80 pixels high in its own form row. The label's object name is the memo's name
// with "Label" appended, so "Description" gives "DescriptionLabel".
QPlainTextEdit *AddMemo(QFormLayout *layout, QWidget *parent, const char *name,
                        const QString &label)
{
    auto *memo = new QPlainTextEdit(parent);
    memo->setObjectName(name);
    memo->setFixedHeight(80);
    auto *caption = new QLabel(label, parent);
    caption->setObjectName((std::string(name) + "Label").c_str());
    layout->addRow(caption, memo);
    return memo;
}

} // namespace

// ---- TCoordAxisDetails --------------------------------------------------------------------------

TCoordAxisDetails::TCoordAxisDetails(QWidget *owner, EPSG_DB *db, int left, int top, int code)
    : DBForm(owner, db)
{
    setObjectName("CoordAxisDetails");
    BuildDetailLayout(484, 561, false);
    PlaceAt(top, left);
    EntityIdPanel = AddHostPanel("EntityIdPanel", 65);
    Name = AddCombo("Name", "Name:", &NameBtn, "NameBtn", "Coordinate Axis Name Details");
    Orientation = AddEdit("Orientation", "Orientation:");
    Abbreviation = AddEdit("Abbreviation", "Abbreviation:");
    UOM = AddCombo("UOM", "Unit of Measure:", &UOMBtn, "UOMBtn", "Unit of Measure Details");
    Order = AddEdit("Order", "Order:");
    AddStandaloneControl(NameBtn);
    AddStandaloneControl(UOMBtn);
    // Both pickers use layout 0, which shows code, name and deprecated columns, and they must
    // exist before LoadEntity and ShowEntity select codes in them.
    m_name = std::make_unique<ColumnComboMediator>(Name, 0);
    m_uom = std::make_unique<ColumnComboMediator>(UOM, 0);
    // The details form opens for the code currently selected; with no selection, GetSelectedCode
    // passes 0.
    connect(NameBtn, &QPushButton::clicked, this,
            [this] { ShowDBForm(etCoordAxisName, this, m_name->GetSelectedCode(), m_db); });
    connect(UOMBtn, &QPushButton::clicked, this,
            [this] { ShowDBForm(etUOM, this, m_uom->GetSelectedCode(), m_db); });
    connect(PreviousBtn, &QPushButton::clicked, this,
            [this] { Navigate(m_db->CoordAxisDAO.get(), PreviousBtn, false, CreateForm<TCoordAxisDetails>); });
    connect(NextBtn, &QPushButton::clicked, this,
            [this] { Navigate(m_db->CoordAxisDAO.get(), NextBtn, false, CreateForm<TCoordAxisDetails>); });
    // With no entity the constructor stops here, so the frames, navigation and reference lists are
    // never set up.
    LoadEntity(code);
    if (!HasEntity())
        return;
    CreateFrames(false);
    m_idFrame->HideDeprecated();
    m_idFrame->HideNames();
    EnableNavigation(m_db->CoordAxisDAO.get(), code, PreviousBtn, NextBtn);
    // The lists are filled before ShowEntity, because SelectCode can only find codes that are
    // already present as rows.
    RefreshAllReferenceLists();
    ShowEntity();
}

// Drops both mediators in the destructor body, before the base form's destructor runs.
TCoordAxisDetails::~TCoordAxisDetails()
{
    m_uom.reset();
    m_name.reset();
}

void TCoordAxisDetails::LoadEntity(int code)
{
    m_axis = m_db ? LoadByCode<CoordAxis>(m_db->CoordAxisDAO.get(), code) : nullptr;
    SetEntity(m_axis);
}

// Entity types other than axis name and unit are ignored. The unit list is limited to the kinds
// AxisUnitKinds gives for this axis and its coordinate system; with no axis it offers length,
// angle and scale units and preselects code 0.
void TCoordAxisDetails::RefreshReferenceList(int entityType)
{
    if (entityType == etCoordAxisName)
        m_name->LoadAll(m_db->CoordAxisNameDAO.get());
    else if (entityType == etUOM)
        LoadUnitList(*m_uom, m_axis ? AxisUnitKinds(*m_axis, AxisCoordSys()) : UnitKinds{{utLength, utAngle, utScale}},
                     m_axis ? m_axis->uomCode : 0);
}

// Returns null when there is no axis or no database; otherwise it loads the coordinate system
// through the axis's coordSysCode.
Domain::EPSG::CoordSys *TCoordAxisDetails::AxisCoordSys() const
{
    return m_axis && m_db ? LoadByCode<CoordSys>(m_db->CoordSysDAO.get(), m_axis->coordSysCode) : nullptr;
}

void TCoordAxisDetails::RefreshAllReferenceLists()
{
    RefreshReferenceList(etCoordAxisName);
    RefreshReferenceList(etUOM);
}

// Only axis-name changes trigger a re-show, because those are the only other entities this form
// lists by name.
void TCoordAxisDetails::RefreshEntityList(int entityType)
{
    if (entityType == etCoordAxisName && m_axis)
        ShowEntity();
}

void TCoordAxisDetails::RefreshAllEntityLists()
{
    if (m_axis)
        ShowEntity();
}

void TCoordAxisDetails::ShowEntity()
{
    if (!m_axis)
        return;
    setWindowTitle("Coordinate Axis: " + Text(m_axis->GetName()));
    m_name->SelectCode(m_axis->axisNameCode);
    // SelectCode leaves the old row selected when a code is not found, so the selection is cleared
    // explicitly when the stored name code is 0 or absent.
    if (m_axis->axisNameCode == 0 || m_name->GetSelectedCode() != m_axis->axisNameCode)
        m_name->SetItemIndex(-1);
    Orientation->setText(Text(m_axis->orientation));
    Abbreviation->setText(Text(m_axis->abbreviation));
    m_uom->SelectCode(m_axis->uomCode);
    Order->setText(QString::number(m_axis->order));
    ShowFrames();
    const bool editable = IsEditable();
    // The text fields follow IsEditable, while both combos are locked whatever the database
    // allows.
    for (QLineEdit *edit : {Orientation, Abbreviation, Order})
        edit->setReadOnly(!editable);
    LockCombo(Name);
    LockCombo(UOM);
}

bool TCoordAxisDetails::IsUnchanged()
{
    if (!m_axis)
        return true;
    // An unparsable order shows as nullopt, which never equals the stored int. For example, "x"
    // compared with order 2 counts as a change.
    return !FramesChanged() && !m_name->DiffersFrom(m_axis->axisName) &&
           !m_uom->DiffersFrom(m_axis->uom) &&
           Orientation->text().toStdString() == m_axis->orientation &&
           Abbreviation->text().toStdString() == m_axis->abbreviation &&
           OrderShown() == m_axis->order;
}

// Every Check call runs, so each empty combo is reported, not just the first.
bool TCoordAxisDetails::ValidateFields()
{
    bool valid = true;
    Check(m_name->GetItemIndex() >= 0, Name, valid);
    Check(m_uom->GetItemIndex() >= 0, UOM, valid);
    return valid;
}

std::optional<int> TCoordAxisDetails::OrderShown() const
{
    int order = 0; // a text that is no whole number differs from any stored order
    return TryFieldToInt(Order->text().toStdString(), order) ? std::optional<int>(order) : std::nullopt;
}

// The order is read into m_order first; if it fails the method returns false before checking the
// unit. SaveEntity writes m_order, so this method must succeed first.
bool TCoordAxisDetails::ReadNumberFields()
{
    if (!m_axis)
        return true;
    if (!ReadIntField(Order, "Order", m_order))
        return false;
    // The unit of the kind the axis takes in its coordinate system, by the name and orientation
    // shown (a latitude in an angle, an easting in a length).
    const CoordSys *cs = AxisCoordSys();
    // Without a selected name the stored axis name is used, so the allowed unit kinds still follow
    // from the axis.
    const std::string name = m_name->GetItemIndex() >= 0 ? m_name->GetSelectedName() : m_axis->GetName();
    // With no coordinate system, -1 is passed as its type, so the kinds depend only on the name
    // and the trimmed orientation.
    return CheckChosenUnit(*m_uom, UOM,
                           AxisUnitKinds(cs ? cs->type : -1, name, TrimText(Orientation->text().toStdString())));
}

bool TCoordAxisDetails::SaveEntity()
{
    if (!m_axis)
        return false;
    // An empty selection saves code 0, because GetSelectedCode returns 0 when no row is selected.
    m_axis->axisNameCode = m_name->GetSelectedCode();
    m_axis->orientation = TrimText(Orientation->text().toStdString());
    m_axis->abbreviation = TrimText(Abbreviation->text().toStdString());
    m_axis->uomCode = m_uom->GetSelectedCode();
    m_axis->order = m_order;
    return StoreEntity(m_db->CoordAxisDAO.get(), m_axis);
}

// The null checks cover resize events that can arrive while the form is being built, before the
// mediators exist.
void TCoordAxisDetails::resizeEvent(QResizeEvent *event)
{
    DBForm::resizeEvent(event);
    if (m_name)
        m_name->AdjustColumnWidths();
    if (m_uom)
        m_uom->AdjustColumnWidths();
}

// ---- TCoordAxisNameDetails ----------------------------------------------------------------------

TCoordAxisNameDetails::TCoordAxisNameDetails(QWidget *owner, EPSG_DB *db, int left, int top,
                                             int code)
    : DBForm(owner, db)
{
    setObjectName("CoordAxisNameDetails");
    BuildDetailLayout(484, 561, false);
    PlaceAt(top, left);
    EntityIdPanel = AddHostPanel("EntityIdPanel", 65);
    // The description memo sits between the ID panel and the metadata panel.
    Description = AddMemo(EditLayout, EditPanel, "Description", "Description:");
    EntityMetaPanel = AddHostPanel("EntityMetaPanel", 41);
    connect(PreviousBtn, &QPushButton::clicked, this, [this] {
        Navigate(m_db->CoordAxisNameDAO.get(), PreviousBtn, false, CreateForm<TCoordAxisNameDetails>);
    });
    connect(NextBtn, &QPushButton::clicked, this, [this] {
        Navigate(m_db->CoordAxisNameDAO.get(), NextBtn, false, CreateForm<TCoordAxisNameDetails>);
    });
    LoadEntity(code);
    if (!HasEntity())
        return;
    CreateFrames(true);
    EnableNavigation(m_db->CoordAxisNameDAO.get(), code, PreviousBtn, NextBtn);
    ShowEntity();
}

void TCoordAxisNameDetails::LoadEntity(int code)
{
    m_axisName = m_db ? LoadByCode<CoordAxisName>(m_db->CoordAxisNameDAO.get(), code) : nullptr;
    SetEntity(m_axisName);
}

void TCoordAxisNameDetails::ShowEntity()
{
    if (!m_axisName)
        return;
    setWindowTitle("Coordinate Axis Name: " + Text(m_axisName->name));
    Description->setPlainText(Text(m_axisName->description));
    ShowFrames();
    Description->setReadOnly(!IsEditable());
}

// With no entity the form counts as unchanged; otherwise the frames and the description text must
// both match.
bool TCoordAxisNameDetails::IsUnchanged()
{
    return !m_axisName || (!FramesChanged() && Description->toPlainText().toStdString() ==
                                                   m_axisName->description);
}

bool TCoordAxisNameDetails::SaveEntity()
{
    if (!m_axisName)
        return false;
    // The frames are saved before the description is copied, and both are stored together through
    // StoreEntity.
    SaveFrames();
    m_axisName->description = Description->toPlainText().toStdString();
    return StoreEntity(m_db->CoordAxisNameDAO.get(), m_axisName);
}

// ---- TCoordOpMethodDetails ----------------------------------------------------------------------

namespace {
// Builds a checkable button whose toggled state shows or hides a text editor that starts hidden.
// The editor sits in its own full-width row under the button and is returned through the editor
// out-parameter.
QToolButton *AddDropDown(QFormLayout *layout, QWidget *parent, const char *name,
                         const QString &label, QTextEdit **editor, const char *editorName)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setCheckable(true);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    *editor = new QTextEdit(parent);
    (*editor)->setObjectName(editorName);
    (*editor)->hide();
    QObject::connect(button, &QToolButton::toggled, *editor, &QWidget::setVisible);
    layout->addRow(new QLabel(label, parent), button);
    layout->addRow(*editor);
    return button;
}
} // namespace

TCoordOpMethodDetails::TCoordOpMethodDetails(QWidget *owner, EPSG_DB *db, int left, int top,
                                             int code)
    : DBForm(owner, db)
{
    setObjectName("CoordOpMethodDetails");
    setWindowTitle("Coord Operation Method Details");
    BuildDetailLayout(484, 561, false);
    PlaceAt(top, left);
    EntityIdPanel = AddHostPanel("EntityIdPanel", 65);
    Reversible = AddCombo("Reversible", "Reversible:");
    FormulaDropDown =
        AddDropDown(EditLayout, EditPanel, "FormulaDropDown", "Formula:", &Formula, "Formula");
    ExampleDropDown =
        AddDropDown(EditLayout, EditPanel, "ExampleDropDown", "Example:", &Example, "Example");
    // Starts with one row; ShowEntity resizes the grid to fit the method's parameters.
    ParmGrid = new QTableWidget(1, 4, EditPanel);
    ParmGrid->setObjectName("ParmGrid");
    ParmGrid->setHorizontalHeaderLabels({"Order", "Code", "Type", "Sign Reversal"});
    ParmGrid->verticalHeader()->hide();
    ParmGrid->verticalHeader()->setDefaultSectionSize(19);
    ParmGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    ParmGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ParmGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    EditLayout->addRow(new QLabel("Parameters:", EditPanel), ParmGrid);
    EntityMetaPanel = AddHostPanel("EntityMetaPanel", 41);
    ParmGridPopupMenu = new QMenu(this);
    QAction *details = ParmGridPopupMenu->addAction("Parameter Type Details");
    connect(details, &QAction::triggered, this, [this] { ShowParameterOfCurrentRow(); });
    // The popup is positioned by mapping the click point from the viewport to global coordinates.
    connect(ParmGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // An embedded form offers no parameter form.
        if (IsStandalone())
            ParmGridPopupMenu->popup(ParmGrid->viewport()->mapToGlobal(at));
    });
    connect(ParmGrid, &QTableWidget::cellDoubleClicked, this, [this] {
        if (IsStandalone())
            ShowParameterOfCurrentRow();
    });
    // Sets the initial widths; resizeEvent recomputes them whenever the form changes size.
    SetColumnWidths();
    m_reversible = std::make_unique<YesNoSingleColumnComboMediator>(Reversible);
    connect(PreviousBtn, &QPushButton::clicked, this, [this] {
        Navigate(m_db->CoordOpMethodDAO.get(), PreviousBtn, false, CreateForm<TCoordOpMethodDetails>);
    });
    connect(NextBtn, &QPushButton::clicked, this, [this] {
        Navigate(m_db->CoordOpMethodDAO.get(), NextBtn, false, CreateForm<TCoordOpMethodDetails>);
    });
    LoadEntity(code);
    if (!HasEntity())
        return;
    CreateFrames(true);
    EnableNavigation(m_db->CoordOpMethodDAO.get(), code, PreviousBtn, NextBtn);
    ShowEntity();
}

TCoordOpMethodDetails::~TCoordOpMethodDetails() = default;

void TCoordOpMethodDetails::LoadEntity(int code)
{
    m_method = m_db ? LoadByCode<CoordOpMethod>(m_db->CoordOpMethodDAO.get(), code) : nullptr;
    SetEntity(m_method);
}

void TCoordOpMethodDetails::SetColumnWidths()
{
    ParmGrid->setColumnWidth(0, 40);
    ParmGrid->setColumnWidth(1, 40);
    // The type column takes the remaining width. For example, a grid 400 pixels wide gives 220,
    // and anything narrower than 220 stays at the minimum of 40.
    ParmGrid->setColumnWidth(2, std::max(40, ParmGrid->width() - 180));
    ParmGrid->setColumnWidth(3, 90);
}

void TCoordOpMethodDetails::resizeEvent(QResizeEvent *event)
{
    DBForm::resizeEvent(event);
    SetColumnWidths();
}

void TCoordOpMethodDetails::ShowParameterOfCurrentRow()
{
    // Column 1 holds the parameter code. With no current row the cell is null, so the form opens
    // with code 0.
    const QTableWidgetItem *cell = ParmGrid->item(ParmGrid->currentRow(), 1);
    bool ok = false;
    const int code = cell ? cell->text().toInt(&ok) : 0;
    ShowDBForm(etCoordOpParm, this, ok ? code : 0, m_db);
}

void TCoordOpMethodDetails::ShowEntity()
{
    if (!m_method)
        return;
    setWindowTitle("Coord Operation Method: " + Text(m_method->name));
    m_reversible->SetValue(m_method->reversible);
    // Button captions show the text cut to 50 characters, while the editors below them hold the
    // full text.
    FormulaDropDown->setText(Text(TruncateText(m_method->formula, 50, true)));
    ExampleDropDown->setText(Text(TruncateText(m_method->example, 50, true)));
    Formula->setPlainText(Text(m_method->formula));
    Example->setPlainText(Text(m_method->example));
    const int count = static_cast<int>(m_method->parameters.size());
    ParmGrid->clearContents();
    // The grid always keeps at least one row. For example, zero parameters give 1 empty row and
    // three parameters give 3 rows.
    ParmGrid->setRowCount(std::max(2, count + 1) - 1);
    for (int i = 0; i < count; ++i) {
        const CoordOpParm *parm = m_method->parameters[i];
        // A null parameter still fills its row, showing code 0, an empty type and "No".
        const QStringList cells = {QString::number(i + 1),
                                   QString::number(parm ? parm->code : 0),
                                   parm ? Text(parm->name) : QString(),
                                   parm && parm->signReversal ? "Yes" : "No"};
        for (int c = 0; c < 4; ++c)
            ParmGrid->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
    ShowFrames();
    // Nothing typed here is saved: every field stays locked, whatever the database.
    SetTag(Reversible, m_reversible->GetItemIndex());
    Formula->setReadOnly(true);
    Example->setReadOnly(true);
    ParmGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (m_idFrame) {
        m_idFrame->Name->setReadOnly(true);
        SetTag(m_idFrame->Deprecated, m_idFrame->Deprecated->currentIndex());
    }
    if (m_metaFrame)
        m_metaFrame->ShowEntity(m_method, false);
}

// ---- TParmDetails -------------------------------------------------------------------------------

TParmDetails::TParmDetails(QWidget *owner, EPSG_DB *db, int left, int top, int code)
    : DBForm(owner, db)
{
    setObjectName("ParmDetails");
    setWindowTitle("Parameter Details");
    BuildDetailLayout(480, 560, false);
    PlaceAt(top, left);
    EntityIdPanel = AddHostPanel("EntityIdPanel", 65);
    Description = AddMemo(EditLayout, EditPanel, "Description", "Description:");
    // Overrides the 80-pixel height that AddMemo sets.
    Description->setFixedHeight(120);
    EntityMetaPanel = AddHostPanel("EntityMetaPanel", 41);
    SetEditPanel(nullptr); // the parameter form is never embedded
    connect(PreviousBtn, &QPushButton::clicked, this, [this] {
        Navigate(m_db->CoordOpParmDAO.get(), PreviousBtn, false, CreateForm<TParmDetails>);
    });
    connect(NextBtn, &QPushButton::clicked, this, [this] {
        Navigate(m_db->CoordOpParmDAO.get(), NextBtn, false, CreateForm<TParmDetails>);
    });
    LoadEntity(code);
    if (!HasEntity())
        return;
    CreateFrames(true);
    EnableNavigation(m_db->CoordOpParmDAO.get(), code, PreviousBtn, NextBtn);
    ShowEntity();
}

void TParmDetails::LoadEntity(int code)
{
    m_parm = m_db ? LoadByCode<CoordOpParm>(m_db->CoordOpParmDAO.get(), code) : nullptr;
    SetEntity(m_parm);
}

void TParmDetails::ShowEntity()
{
    if (!m_parm)
        return;
    setWindowTitle("Parameter: " + Text(m_parm->name));
    Description->setPlainText(Text(m_parm->description));
    ShowFrames();
    // Nothing typed here is saved: every field stays locked, whatever the database.
    Description->setReadOnly(true);
    if (m_idFrame) {
        m_idFrame->Name->setReadOnly(true);
        SetTag(m_idFrame->Deprecated, m_idFrame->Deprecated->currentIndex());
    }
    if (m_metaFrame)
        m_metaFrame->ShowEntity(m_parm, false);
}

// ---- TCoordSysDetails ---------------------------------------------------------------------------

TCoordSysDetails::TCoordSysDetails(QWidget *owner, EPSG_DB *db, int left, int top, int code)
    : DBForm(owner, db)
{
    setObjectName("CoordSysDetails");
    setWindowTitle("Coord System Details");
    BuildDetailLayout(480, 560, false);
    PlaceAt(top, left);
    // The ID panel is taller here than in the other forms, which use 65.
    EntityIdPanel = AddHostPanel("EntityIdPanel", 125);
    Type = AddCombo("Type", "Type:");
    Dimension = AddCombo("Dimension", "Dimensions:");
    Axis1 = AddCombo("Axis1", "Axis 1:", &Axis1Btn, "Axis1Btn", "Axis 1 Details");
    Axis2 = AddCombo("Axis2", "Axis 2:", &Axis2Btn, "Axis2Btn", "Axis 2 Details");
    Axis3 = AddCombo("Axis3", "Axis 3:", &Axis3Btn, "Axis3Btn", "Axis 3 Details");
    EntityMetaPanel = AddHostPanel("EntityMetaPanel", 41);
    for (QPushButton *button : {Axis1Btn, Axis2Btn, Axis3Btn})
        AddStandaloneControl(button);
    // All three axis pickers use layout 0 and are filled from the same axis summaries.
    m_axis1 = std::make_unique<ColumnComboMediator>(Axis1, 0);
    m_axis2 = std::make_unique<ColumnComboMediator>(Axis2, 0);
    m_axis3 = std::make_unique<ColumnComboMediator>(Axis3, 0);
    m_type = std::make_unique<SingleColumnComboMediator>(Type);
    m_dimension = std::make_unique<SingleColumnComboMediator>(Dimension);
    m_type->DisableMouseWheel();
    m_dimension->DisableMouseWheel();
    connect(Axis1Btn, &QPushButton::clicked, this,
            [this] { ShowDBForm(etCoordAxis, this, m_axis1->GetSelectedCode(), m_db); });
    connect(Axis2Btn, &QPushButton::clicked, this,
            [this] { ShowDBForm(etCoordAxis, this, m_axis2->GetSelectedCode(), m_db); });
    connect(Axis3Btn, &QPushButton::clicked, this,
            [this] { ShowDBForm(etCoordAxis, this, m_axis3->GetSelectedCode(), m_db); });
    connect(PreviousBtn, &QPushButton::clicked, this, [this] {
        Navigate(m_db->CoordSysDAO.get(), PreviousBtn, false, CreateForm<TCoordSysDetails>);
    });
    connect(NextBtn, &QPushButton::clicked, this,
            [this] { Navigate(m_db->CoordSysDAO.get(), NextBtn, false, CreateForm<TCoordSysDetails>); });
    LoadEntity(code);
    if (!HasEntity())
        return;
    CreateFrames(true);
    m_idFrame->ShowLongNameOnly();
    EnableNavigation(m_db->CoordSysDAO.get(), code, PreviousBtn, NextBtn);
    // The type names are set once, while the dimension choices "1" to "3" are set again on each
    // ShowEntity.
    m_type->SetItems(GetCSTypeNames());
    RefreshReferenceList(etCoordAxis);
    ShowEntity();
}

TCoordSysDetails::~TCoordSysDetails() = default;

void TCoordSysDetails::LoadEntity(int code)
{
    m_cs = m_db ? LoadByCode<CoordSys>(m_db->CoordSysDAO.get(), code) : nullptr;
    SetEntity(m_cs);
}

void TCoordSysDetails::RefreshReferenceList(int entityType)
{
    // A change to either axes or axis names reloads the axis lists. Any other entity type leaves
    // them as they are.
    if (entityType != etCoordAxis && entityType != etCoordAxisName)
        return;
    std::vector<EntitySummary> axes;
    try {
        // A single query fills all three pickers; on a database error all three show empty lists.
        m_db->CoordAxisDAO->GetSummaries(axes);
    } catch (const DB::SQLiteException &) {
        axes.clear();
    }
    for (auto *mediator : {m_axis1.get(), m_axis2.get(), m_axis3.get()})
        mediator->Fill(axes);
}

void TCoordSysDetails::RefreshAllReferenceLists()
{
    RefreshReferenceList(etCoordAxis);
    RefreshReferenceList(etCoordAxisName);
}

void TCoordSysDetails::ShowEntity()
{
    if (!m_cs)
        return;
    setWindowTitle("Coord System: " + Text(m_cs->name));
    // The stored type is used directly as the combo index. The dimension is stored as a count, so
    // dimension 2 selects index 1, whose text is "2".
    m_type->SetItemIndex(m_cs->type);
    m_dimension->SetItems({"1", "2", "3"});
    m_dimension->SetItemIndex(m_cs->dimension - 1);
    const CoordAxis *axes[] = {m_cs->axis1, m_cs->axis2, m_cs->axis3};
    ColumnComboMediator *mediators[] = {m_axis1.get(), m_axis2.get(), m_axis3.get()};
    // A missing axis clears its picker, so no stale selection remains.
    for (int i = 0; i < 3; ++i) {
        if (axes[i])
            mediators[i]->SelectCode(axes[i]->code);
        else
            mediators[i]->SetItemIndex(-1);
    }
    ShowFrames();
    // The axes belong to the axis rows and are not saved from here: their choices stay locked
    // in every database, so that nothing is changed on screen that a save would drop.
    for (TColumnComboBox *combo : {Type, Dimension})
        LockCombo(combo);
    for (TColumnComboBox *combo : {Axis1, Axis2, Axis3})
        SetTag(combo, combo->currentIndex());
}

bool TCoordSysDetails::IsUnchanged()
{
    if (!m_cs)
        return true;
    if (FramesChanged() || m_type->GetItemIndex() != m_cs->type ||
        m_dimension->GetItemIndex() + 1 != m_cs->dimension)
        return false;
    // d is the dimension index, so axis n is compared only when d is at least n - 1. For example,
    // dimension 2 gives d = 1, which compares axes 1 and 2 but ignores axis 3. A null stored axis
    // is never compared.
    const int d = m_dimension->GetItemIndex();
    if (d >= 0 && m_cs->axis1 && m_axis1->DiffersFromCode(m_cs->axis1->code))
        return false;
    if (d >= 1 && m_cs->axis2 && m_axis2->DiffersFromCode(m_cs->axis2->code))
        return false;
    if (d >= 2 && m_cs->axis3 && m_axis3->DiffersFromCode(m_cs->axis3->code))
        return false;
    return true;
}

bool TCoordSysDetails::ValidateFields()
{
    bool valid = true;
    auto check = [this, &valid](bool ok, QWidget *control) { Check(ok, control, valid); };
    check(m_type->GetItemIndex() >= 0, Type);
    check(m_dimension->GetItemIndex() >= 0, Dimension);
    // Uses the same rule as IsUnchanged: index d requires axes 1 to d + 1. An unselected dimension
    // (d = -1) requires no axis.
    const int d = m_dimension->GetItemIndex();
    if (d >= 0)
        check(m_axis1->GetItemIndex() >= 0, Axis1);
    if (d >= 1)
        check(m_axis2->GetItemIndex() >= 0, Axis2);
    if (d >= 2)
        check(m_axis3->GetItemIndex() >= 0, Axis3);
    return valid;
}

bool TCoordSysDetails::SaveEntity()
{
    if (!m_cs)
        return false;
    SaveFrames();
    // Only the type and the dimension count are written; the axis selections are not copied into
    // the entity.
    m_cs->type = m_type->GetItemIndex();
    m_cs->dimension = m_dimension->GetItemIndex() + 1;
    return StoreEntity(m_db->CoordSysDAO.get(), m_cs);
}

void TCoordSysDetails::resizeEvent(QResizeEvent *event)
{
    DBForm::resizeEvent(event);
    // Each mediator is null-checked, because resize events can arrive before the constructor
    // creates the mediators.
    for (auto *mediator : {m_axis1.get(), m_axis2.get(), m_axis3.get()})
        if (mediator)
            mediator->AdjustColumnWidths();
}

} // namespace Gui
