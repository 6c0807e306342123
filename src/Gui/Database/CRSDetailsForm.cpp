/*
 * Shows one coordinate reference system record in an editable Qt form and writes edits back to the
 * EPSG database. The constructor builds combo rows, which are grouped into panels that appear or
 * disappear with the chosen CRS kind. It wires buttons to other detail forms and CRS search
 * dialogs, then loads the record, fills every reference list and shows the record. ShowEntity
 * copies the record into the controls, and IsUnchanged compares them back against it.
 * ValidateFields and CheckParts check the controls, and SaveEntity writes them in one transaction.
 * Two data models are handled: the V10 model keeps extent and scope in a usage row, and the older
 * one keeps an area of use and scope text on the record itself.
 */
#include "Gui/Database/CRSForms.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "DB/SQLite.h"
#include "DB/SQLiteException.h"
#include "Domain/EPSG/Database/RecordUsage.h"
#include "Domain/EPSG/Database/StoredRecord.h"
#include "Domain/EPSG/Database/Tables/Area_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordOp_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordSys_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Datum_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Extent_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Scope_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Usage_EPSG_DAO.h"
#include "Domain/EPSG/Entities/Area.h"
#include "Domain/EPSG/Entities/CoordOp.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Entities/CoordSys.h"
#include "Domain/EPSG/Entities/Datum.h"
#include "Domain/EPSG/Entities/EntityTypes.h"
#include "Domain/EPSG/Entities/Extent.h"
#include "Domain/EPSG/Entities/Scope.h"
#include "Domain/EPSG/Entities/Usage.h"
#include "Domain/EPSG/Management/CRSManager.h"
#include "Gui/Database/ColumnControls.h"
#include "Gui/Database/DBFormFactory.h"
#include "Gui/Database/EPSGImages.h"
#include "Gui/Database/EntityFrames.h"
#include "Gui/Database/ListControlMediators.h"
#include "Gui/Database/SelectionDialogs.h"
#include "Gui/FieldReaders.h"
#include "Gui/MessageBoxes.h"
#include "Gui/Shell/ListMediators.h"

using namespace Domain::EPSG;

namespace Gui {

// Gives the scope text the form shows for a record. In the V10 model this is the linked scope's
// text, or an empty string when there is none; otherwise it is the record's own text. ShowEntity
// and IsUnchanged both use it, so the comparison is against exactly what was displayed.
std::string ShownScopeText(const EPSG_DB *db, const Domain::EPSG::Scope *scope,
                           const std::string &recordText)
{
    if (db && db->IsV10DataModel())
        return scope ? scope->scope : std::string();
    return recordText;
}

// Returns true when the scope may be saved as it stands. Outside the V10 model nothing is checked.
// In the V10 model an empty refusal message lets the save go on; otherwise the result is whatever
// RefuseFieldWithMessage reports for the scope field with that message.
bool RefuseScopeWithoutExtent(EPSG_DB *db, int extentCode, QPlainTextEdit *scope)
{
    if (!db || !db->IsV10DataModel())
        return true; // the record's own row keeps its scope text, with or without an area
    const std::string refusal =
        ScopeWithoutExtentRefusal(extentCode, scope->toPlainText().toStdString());
    return refusal.empty() || RefuseFieldWithMessage(scope, refusal);
}

namespace {
// A group of rows of the form's own form layout that shows and hides as one: its panel is an
// empty stand-in whose explicit show and hide show and hide the rows. The rows line up with the
// form's other rows and take no room while hidden.
class PanelRows : public QObject {
public:
    // The filter object is a child of the panel, so Qt deletes it together with the panel.
    PanelRows(QWidget *panel, QFormLayout *form) : QObject(panel), m_form(form)
    {
        panel->installEventFilter(this);
    }
    // A new row starts visible unless the panel was explicitly hidden, because isHidden reports
    // only an explicit hide and not a hidden ancestor.
    void AddRow(QLabel *label, QWidget *field)
    {
        m_form->addRow(label, field);
        m_fields.append(field);
        m_form->setRowVisible(field, !static_cast<QWidget *>(parent())->isHidden());
    }

protected:
    // ShowToParent and HideToParent arrive only on an explicit show or hide of the panel. Each of
    // those events toggles all collected rows together. The event is still passed on to the base
    // filter.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) {
            const bool visible = event->type() == QEvent::ShowToParent;
            for (QWidget *field : m_fields)
                m_form->setRowVisible(field, visible);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Not owned: the rows live in this layout, which belongs to the form.
    QFormLayout *m_form;
    // The field widgets act as keys for setRowVisible; labels follow their fields.
    QList<QWidget *> m_fields;
};
} // namespace

// Builds a row holding a combo box, an optional narrow search button and an optional "..." details
// button, each button created only when its out-pointer is non-null. When the panel carries a
// PanelRows group, the row joins that group. Otherwise the panel's own layout must be a
// QFormLayout.
TColumnComboBox *AddPanelComboRow(QWidget *panel, const char *name, const QString &label,
                                  QPushButton **search, const char *searchName,
                                  QPushButton **button, const char *buttonName,
                                  const QString &hint)
{
    auto *field = new QWidget(panel);
    auto *row = new QHBoxLayout(field);
    row->setContentsMargins(0, 0, 0, 0);
    auto *combo = new TColumnComboBox(field);
    combo->setObjectName(name);
    combo->SetDropDownHeight(200);
    row->addWidget(combo, 1);
    if (search) {
        *search = new QPushButton(field);
        (*search)->setObjectName(searchName);
        (*search)->setFixedWidth(30);
        row->addWidget(*search);
    }
    if (button) {
        *button = new QPushButton("...", field);
        (*button)->setObjectName(buttonName);
        (*button)->setToolTip(hint);
        (*button)->setFixedWidth(30);
        row->addWidget(*button);
    }
    field->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *labelWidget = new QLabel(label, panel);
    // For example, the name "Datum" gives the label object name "DatumLabel".
    labelWidget->setObjectName((std::string(name) + "Label").c_str());
    PanelRows *rows = nullptr;
    // Keeps the first PanelRows child found; later matches are ignored.
    for (QObject *child : panel->children())
        rows = rows ? rows : dynamic_cast<PanelRows *>(child);
    if (rows)
        rows->AddRow(labelWidget, field);
    else
        static_cast<QFormLayout *>(panel->layout())->addRow(labelWidget, field);
    // Free to choose until a read-only form locks it (its Tag); a locked one puts every other
    // choice back.
    SetTag(combo, -2);
    // activated fires only on a user choice, so a read-only form can put the selection back
    // without reacting to programmatic changes.
    QObject::connect(combo, &QComboBox::activated, combo,
                     [combo] { DBForm::KeepReadOnlySelection(combo); });
    return combo;
}

namespace {
// Factory handed to Navigate so that Previous and Next open the neighbouring record in a new
// ownerless form.
DBForm *CreateCRSForm(EPSG_DB *db, int left, int top, int code)
{
    return new TCRSDetails(nullptr, db, left, top, code);
}
} // namespace

TCRSDetails::TCRSDetails(QWidget *owner, EPSG_DB *db, int left, int top, int code)
    : DBForm(owner, db)
{
    setObjectName("CRSDetails");
    setWindowTitle("Coordinate Reference System Details");
    BuildDetailLayout(480, 560, true);
    PlaceAt(top, left);
    EntityIdPanel = AddHostPanel("EntityIdPanel", 65);
    Type = AddCombo("Type", "Type:");
    Extent = AddCombo("Extent", "Extent:", &ExtentBtn, "ExtentBtn", "Extent Details");
    CSPanel = AddPanel("CSPanel");
    CoordSys = AddPanelComboRow(CSPanel, "CoordSys", "Coordinate System:", nullptr, nullptr,
                             &CoordSysBtn, "CoordSysBtn", "Coordinate System Details");
    DatumPanel = AddPanel("DatumPanel");
    Datum = AddPanelComboRow(DatumPanel, "Datum", "Datum:", nullptr, nullptr, &DatumBtn, "DatumBtn",
                          "Datum Details");
    ProjectionPanel = AddPanel("ProjectionPanel");
    SourceCRS = AddPanelComboRow(ProjectionPanel, "SourceCRS", "Base geographic CRS:",
                              &SelectSourceCRSButton, "SelectSourceCRSButton", &SourceCRSBtn,
                              "SourceCRSBtn", "Source Coordinate Reference System Details");
    Projection = AddPanelComboRow(ProjectionPanel, "Projection", "Projection:", nullptr, nullptr,
                               &ProjectionBtn, "ProjectionBtn", "Projection Details");
    CompoundPanel = AddPanel("CompoundPanel");
    HCompoundCRS = AddPanelComboRow(CompoundPanel, "HCompoundCRS", "H. Compound CRS:",
                                 &SelectHCompoundCRSButton, "SelectHCompoundCRSButton",
                                 &HCompoundCRSBtn, "HCompoundCRSBtn",
                                 "Horizontal Coordinate Reference System Details");
    VCompoundCRS = AddPanelComboRow(CompoundPanel, "VCompoundCRS", "V. Compound CRS:",
                                 &SelectVCompoundCRSButton, "SelectVCompoundCRSButton",
                                 &VCompoundCRSBtn, "VCompoundCRSBtn",
                                 "Vertical Coordinate Reference System Details");
    Transformations = new TColumnListBox(EditPanel);
    Transformations->setObjectName("Transformations");
    Transformations->setToolTip("Double click on item to show details");
    Transformations->setMinimumHeight(80);
    TransformationsLabel = AddLabelRow("TransformationsLabel", "Transformations:", Transformations);
    Scope = new QPlainTextEdit(EditPanel);
    Scope->setObjectName("Scope");
    Scope->setFixedHeight(50);
    AddLabelRow("ScopeLabel", "Scope:", Scope);
    EntityMetaPanel = AddHostPanel("EntityMetaPanel", 41);
    for (QPushButton *button : {ExtentBtn, CoordSysBtn, DatumBtn, SourceCRSBtn, ProjectionBtn,
                                HCompoundCRSBtn, VCompoundCRSBtn})
        AddStandaloneControl(button);
    // The mediators fill the combos and the list from the DAOs and translate between item indexes
    // and record codes.
    m_extent = std::make_unique<ColumnComboMediator>(Extent, 0);
    m_projection = std::make_unique<ColumnComboMediator>(Projection, 0);
    m_baseCRS = std::make_unique<CRS_ColumnComboMediator>(SourceCRS, SelectSourceCRSButton);
    m_datum = std::make_unique<ColumnComboMediator>(Datum, 0);
    m_coordSys = std::make_unique<ColumnComboMediator>(CoordSys, 0);
    m_horizontalCRS =
        std::make_unique<CRS_ColumnComboMediator>(HCompoundCRS, SelectHCompoundCRSButton);
    m_verticalCRS =
        std::make_unique<CRS_ColumnComboMediator>(VCompoundCRS, SelectVCompoundCRSButton);
    m_operations = std::make_unique<ColumnListBoxMediator>(Transformations, 0);
    m_kind = std::make_unique<SingleColumnComboMediator>(Type);
    m_kind->DisableMouseWheel();

    connect(Type, &QComboBox::activated, this, [this] { ListChange(Type); });
    connect(ExtentBtn, &QPushButton::clicked, this, [this] {
        // The V10 model links extents, the older model areas, so the details form matches the list
        // the Extent combo was filled from.
        ShowDBForm(m_db->IsV10DataModel() ? etExtent : etArea, this, m_extent->GetSelectedCode(),
                   m_db);
    });
    connect(CoordSysBtn, &QPushButton::clicked, this,
            [this] { ShowDBForm(etCoordSys, this, m_coordSys->GetSelectedCode(), m_db); });
    connect(DatumBtn, &QPushButton::clicked, this,
            [this] { ShowDBForm(etDatum, this, m_datum->GetSelectedCode(), m_db); });
    connect(ProjectionBtn, &QPushButton::clicked, this,
            [this] { ShowDBForm(etCoordOp, this, m_projection->GetSelectedCode(), m_db); });
    const std::pair<QPushButton *, ListControlMediator *> crsButtons[] = {
        {SourceCRSBtn, m_baseCRS.get()},
        {HCompoundCRSBtn, m_horizontalCRS.get()},
        {VCompoundCRSBtn, m_verticalCRS.get()}};
    // Each lambda captures its own mediator pointer. The new CRS form opens 20 pixels down and
    // right of this one.
    for (const auto &[button, mediator] : crsButtons)
        connect(button, &QPushButton::clicked, this, [this, mediator = mediator] {
            ShowDBFormAt(etCoordRefSys, this, mediator->GetSelectedCode(), y() + 20, x() + 20,
                         m_db);
        });
    for (QPushButton *search :
         {SelectSourceCRSButton, SelectHCompoundCRSButton, SelectVCompoundCRSButton})
        connect(search, &QPushButton::clicked, this, [this, search] { SearchCRS(search); });
    connect(Transformations, &QTreeWidget::itemDoubleClicked, this, [this] {
        // Opening an operation by double click happens only on a standalone form.
        if (IsStandalone())
            ShowDBForm(etCoordOp, this, m_operations->GetSelectedCode(), m_db);
    });
    connect(NewBtn, &QPushButton::clicked, this, [this] { NewCRSRecord(nullptr); });
    // New starts from nothing, while Copy passes the current record as the template.
    connect(CopyBtn, &QPushButton::clicked, this, [this] { NewCRSRecord(m_crs); });
    connect(SaveBtn, &QPushButton::clicked, this, [this] { ValidateAndSave(); });
    connect(DeleteBtn, &QPushButton::clicked, this, [this] { ConfirmAndDelete(etCoordRefSys); });
    connect(PreviousBtn, &QPushButton::clicked, this, [this] {
        Navigate(m_db->CoordRefSysDAO.get(), PreviousBtn, true, CreateCRSForm);
    });
    connect(NextBtn, &QPushButton::clicked, this,
            [this] { Navigate(m_db->CoordRefSysDAO.get(), NextBtn, true, CreateCRSForm); });

    // When no record loads, the constructor stops here and leaves the frames, lists and display
    // unset.
    LoadEntity(code);
    if (!HasEntity())
        return;
    CreateFrames(true);
    if (m_idFrame)
        m_idFrame->ShiftControls(17);
    if (m_metaFrame)
        m_metaFrame->AlignDropDown(17);
    EnableNavigation(m_db->CoordRefSysDAO.get(), code, PreviousBtn, NextBtn);
    // Kind names must be in place before the lists are refreshed. The coordinate system filter
    // reads Type's index and falls back to the stored kind while the index is still -1; for a
    // projected record, that fallback gives filter 21.
    m_kind->SetItems(GetCRSKindNames());
    RefreshAllReferenceLists();
    // Lists are filled before ShowEntity so that SelectCode can find each stored code.
    ShowEntity();
}

TCRSDetails::~TCRSDetails() = default;

QWidget *TCRSDetails::AddPanel(const char *name)
{
    auto *panel = new QWidget(EditPanel);
    panel->setObjectName(name);
    panel->setFixedSize(0, 0);
    new PanelRows(panel, EditLayout);
    return panel;
}

void TCRSDetails::LoadEntity(int code)
{
    CoordRefSys *crs = nullptr;
    // A database error is treated like a missing code, so m_crs becomes null and the form shows no
    // entity.
    try {
        crs = m_db ? m_db->CoordRefSysDAO->GetByCode(code) : nullptr;
    } catch (const DB::SQLiteException &) {
        crs = nullptr;
    }
    m_crs = crs;
    SetEntity(m_crs);
}

void TCRSDetails::AdjustForEmbedding()
{
    Transformations->setToolTip(QString());
}

void TCRSDetails::RefreshReferenceList(int entityType)
{
    if (!m_db)
        return;
    switch (entityType) {
    case etArea: m_extent->LoadAll(m_db->AreaDAO.get()); break;
    case etExtent: m_extent->LoadAll(m_db->ExtentDAO.get()); break;
    // The numbers passed to LoadFiltered select subsets inside the DAOs; the base, horizontal and
    // vertical CRS lists each use a different filter.
    case etCoordOp: m_projection->LoadFiltered(m_db->CoordOpDAO.get(), 10); break;
    case etCoordRefSys:
        m_baseCRS->LoadFiltered(m_db->CoordRefSysDAO.get(), 1);
        m_horizontalCRS->LoadFiltered(m_db->CoordRefSysDAO.get(), 7);
        m_verticalCRS->LoadFiltered(m_db->CoordRefSysDAO.get(), 8);
        break;
    case etCoordSys: {
        // The kind shown in Type (the stored kind until the user picks another).
        const int kind = m_kind->GetItemIndex() >= 0 ? m_kind->GetItemIndex() : m_crs ? m_crs->kind : -1;
        // The current choice is remembered because reloading the list replaces its items; it is
        // selected again afterwards.
        const int selected = m_coordSys->GetSelectedCode();
        // Only these four kinds narrow the list. Compound, engineering and any other kind get
        // filter 0 and the full list.
        const int filter = kind == crsGeographic2D   ? 22
                           : kind == crsGeographic3D ? 23
                           : kind == crsProjected    ? 21
                           : kind == crsVertical     ? 24
                                                     : 0;
        if (filter)
            m_coordSys->LoadFiltered(m_db->CoordSysDAO.get(), filter);
        else
            m_coordSys->LoadAll(m_db->CoordSysDAO.get());
        m_coordSys->SelectCode(selected);
        break;
    }
    case etDatum: m_datum->LoadAll(m_db->DatumDAO.get()); break;
    default: break;
    }
}

void TCRSDetails::RefreshAllReferenceLists()
{
    if (!m_db)
        return;
    // Only one of the two extent sources fits the open database, so it is chosen by data model.
    RefreshReferenceList(m_db->IsV10DataModel() ? etExtent : etArea);
    for (int type : {etCoordOp, etCoordRefSys, etCoordSys, etDatum})
        RefreshReferenceList(type);
}

// For example, projected shows CS and Projection and hides Datum and Compound. Compound shows only
// Compound. Any other kind, including index -1, shows CS and Datum.
void TCRSDetails::ShowPanelsForKind()
{
    const int kind = m_kind->GetItemIndex();
    ProjectionPanel->setVisible(kind == crsProjected);
    CompoundPanel->setVisible(kind == crsCompound);
    CSPanel->setVisible(kind != crsCompound);
    DatumPanel->setVisible(kind != crsCompound && kind != crsProjected);
}

void TCRSDetails::ListChange(QObject *sender)
{
    // Runs first so a read-only form restores the locked choice before the panels are laid out.
    KeepReadOnlySelection(sender);
    if (sender == Type) {
        // The coordinate system list is re-filtered only when the form can be edited; a read-only
        // form keeps the list it was shown with.
        if (IsEditable())
            RefreshReferenceList(etCoordSys);
        ShowPanelsForKind();
    }
}

void TCRSDetails::SearchCRS(QPushButton *sender)
{
    // The source CRS search is the default, used by SelectSourceCRSButton; the other two buttons
    // switch the target, caption and search scope.
    ListControlMediator *target = m_baseCRS.get();
    std::string caption = "Select Source Coordinate Reference System";
    int scope = 1;
    if (sender == SelectHCompoundCRSButton) {
        target = m_horizontalCRS.get();
        caption = "Select Horizontal Coordinate Reference System";
        scope = 3;
    } else if (sender == SelectVCompoundCRSButton) {
        target = m_verticalCRS.get();
        caption = "Select Vertical Coordinate Reference System";
        scope = 6;
    }
    const int code = SelectCRS(caption, scope, m_db, true);
    // The dialog's result is applied only on an editable form.
    if (IsEditable())
        target->SelectCode(code);
}

void TCRSDetails::ShowEntity()
{
    if (!m_crs || !m_db)
        return;
    const CoordRefSys &crs = *m_crs;
    setWindowTitle("Coordinate Ref Sys: " + QString::fromStdString(crs.name));
    // The label is looked up through the row widget that holds the Extent combo, since that
    // widget, not the combo, is the row's field.
    auto *extentLabel = static_cast<QLabel *>(EditLayout->labelForField(Extent->parentWidget()));
    if (m_db->IsV10DataModel()) {
        extentLabel->setText("Extent:");
        // A record without a usage shows no extent, also after one that had one.
        m_extent->SelectCode(crs.extent ? crs.extent->code : 0);
    } else {
        extentLabel->setText("Area of Use:");
        m_extent->SelectCode(crs.areaOfUseCode);
    }
    m_kind->SetItemIndex(crs.kind);
    m_coordSys->SelectCode(crs.coordSysCode);
    m_datum->SelectCode(crs.datumCode);
    m_baseCRS->SelectCode(crs.baseCRSCode);
    m_projection->SelectCode(crs.projectionCode);
    m_horizontalCRS->SelectCode(crs.horizontalCRSCode);
    m_verticalCRS->SelectCode(crs.verticalCRSCode);
    // Transformations are listed only for kinds other than projected and compound, and the label
    // is hidden together with the list.
    const bool withOperations = !crs.IsProjected() && !crs.IsCompound();
    TransformationsLabel->setVisible(withOperations);
    Transformations->setVisible(withOperations);
    if (withOperations) {
        std::vector<EntitySummary> operations;
        try {
            // A database error leaves an empty list rather than failing the display.
            m_db->CoordOpDAO->GetOperationSummariesOfCRS(crs.code, operations, true);
        } catch (const DB::SQLiteException &) {
            operations.clear();
        }
        m_operations->ClearAll();
        m_operations->Fill(operations);
        // Index -1 leaves no operation selected after the fill.
        m_operations->SetItemIndex(-1);
    }
    Scope->setPlainText(QString::fromStdString(ShownScopeText(m_db, crs.scope, crs.scopeText)));
    ShowFrames();
    const bool editable = IsEditable();
    // LockCombo is applied to every combo, including Type, after the values are set.
    for (TColumnComboBox *combo :
         {Extent, Type, CoordSys, Datum, SourceCRS, Projection, HCompoundCRS, VCompoundCRS})
        LockCombo(combo);
    Scope->setReadOnly(!editable);
    SetRecordButtonsEnabled(editable);
    // Runs last so the panels follow the kind just set from the record.
    ShowPanelsForKind();
}

bool TCRSDetails::IsUnchanged()
{
    if (!m_crs || !m_db)
        return true;
    const CoordRefSys &crs = *m_crs;
    if (FramesChanged())
        return false;
    // The extent combo is compared against the extent link or the area of use, matching how
    // ShowEntity filled it.
    if (m_db->IsV10DataModel() ? m_extent->DiffersFrom(crs.extent)
                               : m_extent->DiffersFrom(crs.areaOfUse))
        return false;
    if (m_kind->GetItemIndex() != crs.kind)
        return false;
    // Hidden panels are skipped, so stale choices left in a panel for another kind do not count as
    // changes.
    if (!CSPanel->isHidden() && m_coordSys->DiffersFrom(crs.coordSys))
        return false;
    if (!DatumPanel->isHidden() && m_datum->DiffersFrom(crs.datum))
        return false;
    if (!ProjectionPanel->isHidden() &&
        (m_baseCRS->DiffersFrom(crs.baseCRS) || m_projection->DiffersFrom(crs.projection)))
        return false;
    if (!CompoundPanel->isHidden() && (m_horizontalCRS->DiffersFrom(crs.horizontalCRS) ||
                                       m_verticalCRS->DiffersFrom(crs.verticalCRS)))
        return false;
    // Comparing against ShownScopeText means an unedited field matches even when the V10 scope
    // link is null and the field is empty.
    return Scope->toPlainText().toStdString() == ShownScopeText(m_db, crs.scope, crs.scopeText);
}

bool TCRSDetails::ValidateFields()
{
    // Each entry flags a required control left without a selection, counting only controls on
    // panels shown for the chosen kind; Type is always required.
    const std::pair<bool, QWidget *> checks[] = {
        {m_kind->GetItemIndex() < 0, Type},
        {!CSPanel->isHidden() && m_coordSys->GetItemIndex() < 0, CoordSys},
        {!DatumPanel->isHidden() && m_datum->GetItemIndex() < 0, Datum},
        {!ProjectionPanel->isHidden() && m_baseCRS->GetItemIndex() < 0, SourceCRS},
        {!ProjectionPanel->isHidden() && m_projection->GetItemIndex() < 0, Projection},
        {!CompoundPanel->isHidden() && m_horizontalCRS->GetItemIndex() < 0, HCompoundCRS},
        {!CompoundPanel->isHidden() && m_verticalCRS->GetItemIndex() < 0, VCompoundCRS},
    };
    bool valid = true;
    // Check is called for every entry with the shared flag, so it is not cut short after the first
    // failure.
    for (const auto &[failed, control] : checks)
        Check(!failed, control, valid);
    return valid;
}

bool TCRSDetails::CheckParts()
{
    if (!m_crs || !m_db)
        return true;
    // A refused scope stops the check before any part lookup.
    if (!RefuseScopeWithoutExtent(m_db, m_extent->GetSelectedCode(), Scope))
        return false;
    // The parts as SaveEntity stores them: each in this form's database, 0 where none is chosen.
    CRSOptions options;
    options.kind = m_kind->GetItemIndex();
    // A part deleted by another copy since the list showed it is judged as blank here: the save
    // itself names it as gone and undoes what it wrote, and the lists lose it.
    const auto chosen = [this](const ListControlMediator &list, int entityType) {
        const int code = list.GetSelectedCode();
        return EntitySource(code != 0 && StoredRecordExists(*m_db, entityType, code) ? code : 0, m_db);
    };
    CRSManager manager;
    bool fits = false;
    try {
        // Only the parts that the chosen kind uses are filled in; the rest stay at their
        // CRSOptions defaults.
        if (options.kind == crsProjected) {
            options.baseCRS = chosen(*m_baseCRS, etCoordRefSys);
            options.projection = chosen(*m_projection, etCoordOp);
            options.coordinateSystem = chosen(*m_coordSys, etCoordSys);
        } else if (options.kind == crsCompound) {
            options.horizontalCRS = chosen(*m_horizontalCRS, etCoordRefSys);
            options.verticalCRS = chosen(*m_verticalCRS, etCoordRefSys);
        } else {
            options.coordinateSystem = chosen(*m_coordSys, etCoordSys);
            // The datum goes into the vertical, engineering or geodetic slot according to the
            // kind, with geodetic covering every remaining kind.
            EntitySource &datum = options.kind == crsVertical      ? options.verticalDatum
                                  : options.kind == crsEngineering ? options.engineeringDatum
                                                                   : options.geodeticDatum;
            datum = chosen(*m_datum, etDatum);
        }
        fits = manager.CheckCRSParts(options, true);
    } catch (const DB::SQLiteException &e) {
        ErrorBox(std::string("UNABLE TO SAVE DATA\n\n") + e.what(), MsgButtons::Ok);
        return false;
    }
    if (fits)
        return true;
    // The message names the record, the kind it would be saved as and the manager's last error.
    ErrorBox(m_crs->GetEntityTypeName() + " " + m_crs->GetCodeText() + " cannot be saved as " +
                 GetCRSKindName(options.kind) + ": " + manager.GetLastError(),
             MsgButtons::Ok);
    return false;
}

bool TCRSDetails::SaveEntity()
{
    if (!m_crs || !m_db)
        return false;
    // The edits go into a copy first, so that a failed save leaves the cached record as stored.
    CoordRefSys *crs = m_crs;
    // A full copy of the record as loaded, restored on every failed path below.
    const CoordRefSys before = *crs;
    const int extentCode = m_extent->GetSelectedCode();
    const std::string scopeText = Scope->toPlainText().toStdString();
    try {
        // Everything written between here and Commit is rolled back when the guard leaves scope
        // without a commit.
        TransactionGuard transaction(*m_db);
        SaveFrames();
        // Every part code is cleared first, so codes from another kind's panel do not survive a
        // change of kind.
        crs->coordSysCode = crs->datumCode = crs->baseCRSCode = crs->projectionCode = 0;
        crs->horizontalCRSCode = crs->verticalCRSCode = 0;
        crs->kind = m_kind->GetItemIndex();
        const bool v10 = m_db->IsV10DataModel();
        // Outside the V10 model, the area and scope are stored on the record's own row; in V10
        // they are written through the usage row instead.
        if (!v10) {
            crs->areaOfUseCode = extentCode;
            crs->scopeText = scopeText;
        }
        if (crs->kind == crsProjected) {
            crs->coordSysCode = m_coordSys->GetSelectedCode();
            crs->baseCRSCode = m_baseCRS->GetSelectedCode();
            crs->projectionCode = m_projection->GetSelectedCode();
        } else if (crs->kind == crsCompound) {
            crs->horizontalCRSCode = m_horizontalCRS->GetSelectedCode();
            crs->verticalCRSCode = m_verticalCRS->GetSelectedCode();
        } else {
            crs->coordSysCode = m_coordSys->GetSelectedCode();
            crs->datumCode = m_datum->GetSelectedCode();
        }
        bool saved = m_db->CoordRefSysDAO->Save(crs);
        // SaveFirstUsage runs only after the record row saves. It also refreshes crs->extent and
        // crs->scope.
        if (saved && v10)
            saved = SaveFirstUsage(*m_db, Usage_EPSG_DAO::CRSTable, crs->code,
                                   UsageFields{extentCode, scopeText}, &crs->extent, &crs->scope);
        // On a failed record or usage write, the in-memory record is put back before returning.
        if (!saved) {
            *crs = before;
            return false; // the guard rolls the rows back
        }
        // The commit happens only after both the record and its usage have been written.
        transaction.Commit();
    } catch (const DB::SQLiteException &) {
        *crs = before;
        return false;
    }
    return true;
}

void TCRSDetails::resizeEvent(QResizeEvent *event)
{
    DBForm::resizeEvent(event);
    // Null mediators are skipped, so this is harmless for any mediator that does not exist yet.
    const ListControlMediator *mediators[] = {m_extent.get(),        m_projection.get(),
                                              m_baseCRS.get(),       m_datum.get(),
                                              m_coordSys.get(),      m_horizontalCRS.get(),
                                              m_verticalCRS.get(),   m_operations.get()};
    // Column widths are recomputed after the base class has resized the form.
    for (const ListControlMediator *m : mediators)
        if (m)
            const_cast<ListControlMediator *>(m)->AdjustColumnWidths();
}

} // namespace Gui
