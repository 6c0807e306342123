/*
 * Ties Qt widgets to an EPSG database for the CRS Manager. ParmGridMediator fills a three-column
 * grid (parameter name, value or file, unit) from a method's parameters or from an existing
 * operation's values. It keeps each row's unit code in m_unitCodes, reads the grid back as a
 * ParmOptionsMap, and turns failed checks into a refusal message plus the cell to point at.
 * UnitComboDelegate edits the unit column, DBSelectionMediator maps button ids 0 to 2 to the
 * reference, user and working database, DBImageMediator places three database icons, and
 * ChooseNextStep lets the user pick the next step of a concatenated operation. Database read
 * errors become empty or null results instead of being passed on.
 */
#include "Gui/Database/CRSMediators.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTableWidget>

#include "DB/SQLiteException.h"
#include "Domain/EPSG/Database/EPSG_DB.h"
#include "Domain/EPSG/Database/Tables/CoordOpMethod_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordOp_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/UOM_EPSG_DAO.h"
#include "Domain/EPSG/Entities/CoordOp.h"
#include "Domain/EPSG/Entities/CoordOpMethod.h"
#include "Domain/EPSG/Entities/CoordOpParm.h"
#include "Domain/EPSG/Entities/CoordOpParmVal.h"
#include "Domain/EPSG/Entities/EntityTypes.h"
#include "Domain/EPSG/Entities/ParameterUnits.h"
#include "Domain/EPSG/Entities/UOM.h"
#include "Domain/EPSG/Management/CRSManager.h"
#include "Gui/Database/ColumnControls.h"
#include "Gui/Database/DBFormFactory.h"
#include "Gui/Database/EPSGImages.h"
#include "Gui/Database/SelectionDialogs.h"
#include "Gui/Database/UnitValueText.h"
#include "Gui/Shell/ListDialog.h"
#include "Gui/StoredNumbers.h"
#include "Utils/Stringutils.h"

using namespace Domain::EPSG;

namespace Gui {

namespace {
// Null means no unit: no database, code 0, or a failed read all give it, and callers treat them
// alike.
UOM *FindUnit(EPSG_DB *db, int code)
{
    if (!db || code == 0)
        return nullptr;
    try {
        return db->UOMDAO->GetByCode(code);
    } catch (const DB::SQLiteException &) {
        return nullptr;
    }
}
} // namespace

// ---- Unit drop-down ------------------------------------------------------------------------------

QWidget *UnitComboDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                         const QModelIndex &) const
{
    // The editor is created even without a database; it then has no entries.
    auto *combo = new QComboBox(parent);
    combo->setObjectName("UnitEditor");
    if (!m_db)
        return combo;
    std::vector<EntitySummary> units;
    try {
        // On a read error the list is cleared, so units read before the failure are dropped too.
        m_db->UOMDAO->GetSummaries(units);
    } catch (const DB::SQLiteException &) {
        units.clear();
    }
    for (const EntitySummary &unit : units)
        combo->addItem(QString::fromStdString(unit.name), unit.code);
    return combo;
}

void UnitComboDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    // findData gives -1 when the cell has no code or a code not in the list, leaving the combo
    // with no current entry.
    auto *combo = static_cast<QComboBox *>(editor);
    // The current unit is not preselected: the list opens at its top.
    combo->setCurrentIndex(combo->findData(index.data(Qt::UserRole)));
}

void UnitComboDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                     const QModelIndex &index) const
{
    auto *combo = static_cast<QComboBox *>(editor);
    // With no current entry the model is left alone, so the cell keeps its previous unit.
    if (combo->currentIndex() < 0)
        return;
    // Code and name in one change: a grid that puts a refused unit back sees the choice once, and
    // no name of the refused unit is written over the one put back.
    model->setItemData(index, {{Qt::UserRole, combo->currentData()}, {Qt::DisplayRole, combo->currentText()}});
}

// ---- Parameter grid ------------------------------------------------------------------------------

ParmGridMediator::ParmGridMediator(QTableWidget *grid, EPSG_DB *db)
    : QObject(grid), m_grid(grid), m_db(db)
{
    // The delegate and the menu are Qt children of this mediator and of the grid, so neither needs
    // deleting by hand.
    m_unitEditor = new UnitComboDelegate(this, db);
    m_popup = new QMenu(grid);
    m_grid->clear();
    m_grid->setColumnCount(3);
    m_grid->setHorizontalHeaderLabels({"Type", "Value / File", "Units"});
    m_grid->verticalHeader()->hide();
    // Resizes of the viewport reach eventFilter, which refits the columns to the new width.
    m_grid->viewport()->installEventFilter(this);
    // Only the unit column uses the combo; the other columns keep the default text editor.
    m_grid->setItemDelegateForColumn(2, m_unitEditor);
    // Typing into a cell starts its edit, as in the other grids; F2 and a click edit it too.
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                            QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    QAction *parmDetails = m_popup->addAction("Parameter Type Details");
    QAction *unitDetails = m_popup->addAction("Unit of Measure Details");
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_popup->popup(m_grid->viewport()->mapToGlobal(at)); });
    connect(parmDetails, &QAction::triggered, this, [this] {
        const int row = m_grid->currentRow();
        // The bound check matters because after Reset the grid has one blank row, with no method
        // or a method without parameters.
        if (m_method && row >= 0 && row < static_cast<int>(m_method->parameters.size()))
            ShowDBForm(etCoordOpParm, m_grid->window(), m_method->parameters[row]->code, m_db);
    });
    connect(unitDetails, &QAction::triggered, this, [this] {
        const int row = m_grid->currentRow();
        // m_unitCodes is empty after Reset, so this action does nothing on the blank row.
        if (row >= 0 && row < static_cast<int>(m_unitCodes.size()))
            ShowDBForm(etUOM, m_grid->window(), m_unitCodes[row], m_db);
    });
    // cellChanged also fires for every item set by code; UnitChanged filters those out through
    // m_filling.
    connect(m_grid, &QTableWidget::cellChanged, this, &ParmGridMediator::UnitChanged);
    Reset();
}

ParmGridMediator::~ParmGridMediator() = default;

bool ParmGridMediator::eventFilter(QObject *watched, QEvent *event)
{
    // Events are never consumed here; the base class still decides.
    if (watched == m_grid->viewport() && event->type() == QEvent::Resize)
        FitColumns();
    return QObject::eventFilter(watched, event);
}

void ParmGridMediator::FitColumns() { FitColumnsToGridWidth(m_grid); }

// Only the pointers change; the grid and m_method keep what was read from the previous database
// until a method or operation is set again.
void ParmGridMediator::SetDatabase(EPSG_DB *db)
{
    m_db = db;
    m_unitEditor->SetDatabase(db);
}

// Column 0, the parameter name, is never editable, and columns 1 and 2 are editable only when not
// read-only. Cells without an item are skipped.
void ParmGridMediator::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    for (int r = 0; r < m_grid->rowCount(); ++r)
        for (int c = 0; c < 3; ++c)
            if (QTableWidgetItem *item = m_grid->item(r, c)) {
                Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
                if (!m_readOnly && c > 0)
                    flags |= Qt::ItemIsEditable;
                item->setFlags(flags);
            }
}

// Leaves m_method and m_unitCodes as they are; SetMethod and ShowOperation clear m_unitCodes
// before calling this.
void ParmGridMediator::Reset()
{
    m_methodCode = 0;
    // m_filling is raised while items are set so that the cellChanged signals they emit are
    // ignored.
    m_filling = true;
    m_grid->setRowCount(1);
    for (int c = 0; c < 3; ++c)
        m_grid->setItem(0, c, new QTableWidgetItem());
    m_filling = false;
    // New items carry default flags, so the read-only state is applied to them again.
    SetReadOnly(m_readOnly);
    FitColumns();
}

void ParmGridMediator::KeepMethod(int methodCode)
{
    // Code 0 or a different method rebuilds the grid and loses what was typed. After Reset
    // m_methodCode is 0, so any nonzero code rebuilds, and code 0 resets once more.
    if (methodCode == 0 || methodCode != m_methodCode) {
        SetMethod(methodCode);
        return;
    }
    // The same method: only the record is read anew (the cache may have been emptied); the
    // grid keeps what was typed.
    try {
        m_method = m_db ? m_db->CoordOpMethodDAO->GetByCode(methodCode) : nullptr;
    } catch (const DB::SQLiteException &) {
        m_method = nullptr;
    }
    // A rebuild is still forced if the record is gone or the row count no longer matches. For
    // example, 7 parameters against a single blank row calls SetMethod.
    if (!m_method || static_cast<int>(m_method->parameters.size()) != m_grid->rowCount())
        SetMethod(methodCode);
}

// m_methodCode is set only when the method has parameters; otherwise Reset sets it back to 0.
void ParmGridMediator::SetMethod(int methodCode)
{
    m_method = nullptr;
    try {
        m_method = m_db && methodCode ? m_db->CoordOpMethodDAO->GetByCode(methodCode) : nullptr;
    } catch (const DB::SQLiteException &) {
        m_method = nullptr;
    }
    m_unitCodes.clear();
    if (!m_method || m_method->parameters.empty()) {
        Reset();
        return;
    }
    m_methodCode = methodCode;
    m_filling = true;
    const int n = static_cast<int>(m_method->parameters.size());
    // Every row starts with unit code 0 and gets a code only when its default unit can be read.
    m_unitCodes.assign(n, 0);
    m_grid->setRowCount(n);
    for (int i = 0; i < n; ++i) {
        const CoordOpParm *parm = m_method->parameters[i];
        m_grid->setItem(i, 0, new QTableWidgetItem(QString::fromStdString(parm->name)));
        m_grid->setItem(i, 1, new QTableWidgetItem());
        auto *unitItem = new QTableWidgetItem();
        // The default unit depends on both the parameter and the method. An unreadable or zero
        // default leaves the unit cell empty and its code 0.
        if (const UOM *unit = FindUnit(m_db, parm->GetDefaultUOMCode(methodCode))) {
            unitItem->setText(QString::fromStdString(unit->GetName()));
            unitItem->setData(Qt::UserRole, unit->GetCode());
            m_unitCodes[i] = unit->GetCode();
        }
        m_grid->setItem(i, 2, unitItem);
    }
    m_filling = false;
    SetReadOnly(m_readOnly);
    FitColumns();
}

void ParmGridMediator::ShowOperation(int operationCode)
{
    // Builds the grid for the operation's method, then writes the stored values over the blank
    // cells.
    CoordOp *operation = nullptr;
    try {
        operation = m_db && operationCode ? m_db->CoordOpDAO->GetByCode(operationCode) : nullptr;
    } catch (const DB::SQLiteException &) {
        operation = nullptr;
    }
    if (!operation) {
        m_method = nullptr;
        m_unitCodes.clear();
        Reset();
        return;
    }
    SetMethod(operation->methodCode);
    // Raised again because SetMethod lowered m_filling on its way out.
    m_filling = true;
    // Values go by position, as the operation lists them.
    for (size_t i = 0; i < operation->parameterValues.size() &&
                       static_cast<int>(i) < m_grid->rowCount() && i < m_unitCodes.size();
         ++i) {
        const CoordOpParmVal *value = operation->parameterValues[i];
        QTableWidgetItem *valueItem = m_grid->item(static_cast<int>(i), 1);
        // A file name takes precedence over the number.
        if (!value->fileName.empty()) {
            valueItem->setText(QString::fromStdString(value->fileName));
        } else {
            // The number with every digit it needs, so that a value left as it is reads back to
            // the very same double.
            ShowStoredNumber(valueItem, value->value, WholeValueText(value->value, nullptr));
        }
        QTableWidgetItem *unitItem = m_grid->item(static_cast<int>(i), 2);
        // A value without a unit clears the cell and sets its code to 0, replacing the method's
        // default unit.
        if (value->uom) {
            unitItem->setText(QString::fromStdString(value->uom->GetName()));
            unitItem->setData(Qt::UserRole, value->uom->GetCode());
            m_unitCodes[i] = value->uom->GetCode();
        } else {
            unitItem->setText(QString());
            unitItem->setData(Qt::UserRole, 0);
            m_unitCodes[i] = 0;
        }
    }
    // Flags are not reapplied: SetMethod already set them, and only text and data changed since.
    m_filling = false;
    FitColumns();
}

// Returns an empty map when there is no method. Entries are keyed by parameter code, and the unit
// comes from m_unitCodes, not from the cell's text.
ParmOptionsMap ParmGridMediator::GetParameters() const
{
    ParmOptionsMap parameters;
    if (!m_method)
        return parameters;
    for (size_t i = 0; i < m_method->parameters.size(); ++i) {
        ParmOptions &entry = parameters[m_method->parameters[i]->code];
        const QTableWidgetItem *item = m_grid->item(static_cast<int>(i), 1);
        // The value is the cell text exactly as shown or typed; it is not parsed here.
        entry.value = item ? item->text().toStdString() : std::string();
        entry.uomCode = i < m_unitCodes.size() ? m_unitCodes[i] : 0;
    }
    return parameters;
}

std::string ParameterUnitKindRefusal(const CoordOpParm &parm, const UOM *unit, const std::string &name)
{
    // An empty result means acceptable: no unit, a file parameter, or a unit of the right kind all
    // pass.
    if (!unit || parm.IsFileParameter() || UnitFitsParameter(*unit, parm.code))
        return std::string();
    return TextRefusal(name, unit->GetName(), ParameterUnitKindText(parm.code));
}

// Turns the fault found by CRSManager::CheckParameterValue into a message. When there is a fault
// and column is not null, *column is set to 2 for a unit fault and to 1 for any other.
std::string ParameterValueRefusal(const CoordOpParm &parm, const ParmOptions &given, EPSG_DB *db,
                                  const std::string &name, int *column, int methodCode)
{
    ParameterFault fault = ParameterFault::None;
    std::string range;
    try {
        fault = CRSManager::CheckParameterValue(parm, given, db, methodCode, &range);
    } catch (const DB::SQLiteException &) {
        // A database error while checking is reported as a missing unit.
        fault = ParameterFault::NoUnit; // no unit could be read
    }
    if (fault == ParameterFault::None)
        return std::string();
    const UOM *unit = FindUnit(db, given.uomCode);
    // For example, a numeric parameter given in metre expects "a number in metre"; with no
    // readable unit it is just "a number".
    const std::string expected = parm.IsFileParameter()
                                     ? std::string("a file name")
                                     : "a number" + (unit ? " in " + unit->GetName() : std::string());
    const bool unitFault = fault == ParameterFault::NoUnit || fault == ParameterFault::WrongKind;
    if (column)
        *column = unitFault ? 2 : 1;
    if (fault == ParameterFault::NoUnit)
        return TextRefusal(name, "", "a unit of measure");
    if (fault == ParameterFault::WrongKind)
        return unit ? ParameterUnitKindRefusal(parm, unit, name)
                    : TextRefusal(name, "", ParameterUnitKindText(parm.code));
    if (fault == ParameterFault::NotPositive)
        return FieldRefusal(name, given.value,
                            "a number greater than 0" + (unit ? " in " + unit->GetName() : std::string()));
    if (fault == ParameterFault::OutOfRange)
        return FieldRefusal(name, given.value, ParameterRangeNoun(parm.code) + " " + range);
    // A missing value is shown as empty text. Any remaining fault repeats what was typed.
    return FieldRefusal(name, fault == ParameterFault::NoValue ? "" : given.value, expected);
}

std::string ParmGridMediator::ParameterRefusal(int *row, int *column) const
{
    // The first row with a fault wins and sets *row and *column. Only when every row passes does
    // the whole definition get checked.
    if (!m_method)
        return std::string();
    const ParmOptionsMap parameters = GetParameters();
    for (size_t i = 0; i < m_method->parameters.size(); ++i) {
        const CoordOpParm *parm = m_method->parameters[i];
        const QTableWidgetItem *nameItem = m_grid->item(static_cast<int>(i), 0);
        const std::string name = nameItem ? nameItem->text().toStdString() : parm->name;
        // at() cannot throw here, because GetParameters adds an entry for every parameter code of
        // the method.
        const std::string refusal =
            ParameterValueRefusal(*parm, parameters.at(parm->code), m_db, name, column, m_method->GetCode());
        if (refusal.empty())
            continue;
        if (row)
            *row = static_cast<int>(i);
        return refusal;
    }
    int pointed = 0;
    // pointed stays 0 unless the definition check names a parameter. If no row has that code, *row
    // is left unchanged while *column is still set to 1.
    const std::string refusal = CRSManager::DefinitionRefusal(m_method->GetCode(), parameters, m_db, &pointed);
    if (!refusal.empty()) {
        for (size_t i = 0; i < m_method->parameters.size(); ++i)
            if (row && m_method->parameters[i]->code == pointed)
                *row = static_cast<int>(i);
        if (column)
            *column = 1;
    }
    return refusal;
}

void ParmGridMediator::UnitChanged(int row, int column)
{
    // Only unit edits on real rows count; changes made while m_filling is raised, and changes to
    // other columns, are ignored.
    if (m_filling || column != 2 || row < 0 || row >= static_cast<int>(m_unitCodes.size()))
        return;
    // The item exists, because m_unitCodes has one entry for each row the grid was built with.
    m_unitCodes[row] = m_grid->item(row, 2)->data(Qt::UserRole).toInt();
    // The text now stands for a value in the new unit, no longer for the stored one.
    if (QTableWidgetItem *valueItem = m_grid->item(row, 1)) {
        m_filling = true;
        ShowUnstoredText(valueItem, valueItem->text());
        m_filling = false;
    }
}

// ---- Database choice -----------------------------------------------------------------------------

DBSelectionMediator::DBSelectionMediator(QButtonGroup *group, EPSG_DB *reference, EPSG_DB *user,
                                         EPSG_DB *working)
    : m_group(group), m_dbs{reference, user, working}
{
    // Button ids 0 to 2 must match the three databases. Buttons for missing databases are
    // disabled. Checking each available one in turn leaves the last one checked in an exclusive
    // group: with only reference and user present, the user button ends up checked.
    for (int i = 0; i < 3; ++i) {
        QAbstractButton *button = m_group->button(i);
        if (!button)
            continue;
        button->setEnabled(m_dbs[i] != nullptr);
        if (m_dbs[i])
            button->setChecked(true);
    }
}

EPSG_DB *DBSelectionMediator::GetSelectedDB() const
{
    const int id = m_group->checkedId();
    // checkedId is -1 when nothing is checked, which gives null.
    return id >= 0 && id < 3 ? m_dbs[id] : nullptr;
}

void DBSelectionMediator::SelectDB(int mode)
{
    // Picks the first database whose mode matches. With no match the current choice is kept.
    for (int i = 0; i < 3; ++i)
        if (m_dbs[i] && m_dbs[i]->GetMode() == mode) {
            if (QAbstractButton *button = m_group->button(i))
                button->setChecked(true);
            return;
        }
}

// ---- Database markers ----------------------------------------------------------------------------

DBImageMediator::DBImageMediator(QWidget *host)
{
    // The images are activated before Instance() is read for the icons.
    TEPSG_ImagesForm::ActivateImages();
    const char *hints[3] = {"EPSG DB", "User DB", "Working DB"};
    for (int i = 0; i < 3; ++i) {
        m_images[i] = new QLabel(host);
        // Labels are 16 pixels wide at x = 0, 30 and 60, and are children of host, so host deletes
        // them.
        m_images[i]->setGeometry(i * 30, 0, 16, 16);
        m_images[i]->setToolTip(hints[i]);
        m_images[i]->setAlignment(Qt::AlignCenter);
        const auto &icons = TEPSG_ImagesForm::Instance().DBImageList_16;
        // A missing icon leaves its label without a picture but keeps the tooltip.
        if (i < icons.size())
            m_images[i]->setPixmap(icons[i].pixmap(16, 16));
    }
}

// ---- Steps of a concatenated operation -------------------------------------------------------

bool ChooseNextStep(QWidget *owner, EPSG_DB *db, int lastStepCode, EntitySummary &chosen)
{
    // Returns false with no database or when nothing is chosen, and chosen is written only on
    // true.
    if (!db)
        return false;
    std::vector<EntitySummary> candidates;
    try {
        // With no previous step, or if that step cannot be read, CRS code 0 is passed for the
        // candidate list.
        int crsCode = 0;
        if (lastStepCode != 0)
            if (const CoordOp *last = db->CoordOpDAO->GetByCode(lastStepCode))
                crsCode = last->targetCRSCode;
        db->CoordOpDAO->GetTransformationSummariesOfCRS(crsCode, candidates, true);
    } catch (const DB::SQLiteException &) {
        // On a read error the dialog still opens, only with an empty list.
        candidates.clear();
    }
    TListDialog dialog(owner);
    dialog.resize(300, dialog.height());
    for (const EntitySummary &c : candidates) {
        auto *item = new QListWidgetItem(QString::fromStdString(c.name), dialog.ListBox);
        item->setData(Qt::UserRole, c.code);
    }
    dialog.exec();
    if (dialog.SelectedIndex < 0)
        return false;
    // The row is made current so that GetSelectedListCode and currentItem read the chosen entry.
    dialog.ListBox->setCurrentRow(dialog.SelectedIndex);
    chosen = EntitySummary();
    chosen.code = GetSelectedListCode(dialog.ListBox);
    chosen.name = dialog.ListBox->currentItem()->text().toStdString();
    return true;
}

} // namespace Gui
