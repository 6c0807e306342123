#include "Gui/Database/DBForm.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include <type_traits>

#include "DB/SQLiteException.h"
#include "Domain/EPSG/Database/Filters.h"
#include "Domain/EPSG/Database/StoredRecord.h"
#include "Domain/EPSG/Database/Tables/UOM_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordOp_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordOpParmVal_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Datum_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Ellipsoid_EPSG_DAO.h"
#include "Domain/EPSG/Database/RecordUsage.h"
#include "Domain/EPSG/Database/Tables/Usage_EPSG_DAO.h"
#include "Domain/EPSG/Entities/CoordOp.h"
#include "Domain/EPSG/Entities/CoordOpParmVal.h"
#include "Domain/EPSG/Entities/Extent.h"
#include "Domain/EPSG/Entities/Scope.h"
#include "Domain/EPSG/Entities/EntityOptions.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Entities/Datum.h"
#include "Domain/EPSG/Entities/Ellipsoid.h"
#include "Domain/EPSG/Entities/EntityTypes.h"
#include "Domain/EPSG/Entities/RecordRules.h"
#include "Domain/EPSG/Entities/UOM.h"
#include "Gui/Database/ColumnControls.h"
#include "Gui/Database/DBFormFactory.h"
#include "Gui/Database/DeleteQuestion.h"
#include "Gui/Database/EntityFrames.h"
#include "Gui/Database/ListControlMediators.h"
#include "Gui/Database/SelectionDialogs.h"
#include "Domain/EPSG/Management/CRSManager.h"
#include "Gui/Logic/CRSWindowRules.h"
#include "Gui/FieldReaders.h"
#include "Gui/MessageBoxes.h"
#include "Gui/Shell/Graphicsutils.h"

using namespace Domain::EPSG;

namespace Gui {

DBForm::DBForm(QWidget *owner, EPSG_DB *db) : QWidget(owner, OwnedWindowFlags()), m_db(db)
{
    if (m_db) {
        m_db->AddObserver(this);
        m_registered = true;
    }
}

DBForm::~DBForm()
{
    if (m_db && m_registered)
        m_db->RemoveObserver(this);
}

// ---- Observer -----------------------------------------------------------------------------------

void DBForm::EntityTypeChanged(int entityType)
{
    if (m_released || !m_db)
        return;
    if (KeepsEditsThroughChange()) {
        const FieldValues before = CaptureFields();
        LoadEntity(m_code);
        if (m_released)
            return;
        RebindFrames();
        RefreshReferenceList(entityType);
        FollowUntouchedFields(before);
        return;
    }
    LoadEntity(m_code);
    if (m_released)
        return;
    RefreshEntityList(entityType);
    RefreshReferenceList(entityType);
    if (!m_entity)
        return;
    // The record is shown again whatever changed: its usage or its values may be what did.
    ShowEntity();
    if (m_idFrame)
        m_idFrame->ShowEntity(m_entity, IsEditable());
    TakeShownState();
}

void DBForm::AllEntitiesChanged()
{
    if (m_released || !m_db)
        return;
    if (!KeepsEditsThroughChange()) {
        ReloadAndShowAll();
        return;
    }
    const FieldValues before = CaptureFields();
    m_entity = nullptr; // the caches may have been emptied
    LoadEntity(m_code);
    if (m_released)
        return;
    RebindFrames();
    RefreshAllReferenceLists();
    FollowUntouchedFields(before);
}

void DBForm::ReloadAndShowAll()
{
    m_entity = nullptr; // the caches may have been emptied, or hold another database's records
    LoadEntity(m_code);
    if (m_released)
        return;
    RefreshAllEntityLists();
    RefreshAllReferenceLists();
    ShowEntity();
    if (m_entity)
        TakeShownState();
}

void DBForm::DatabaseClosed()
{
    m_db = nullptr;
    m_entity = nullptr;
}

// ---- Edits kept through changes made elsewhere --------------------------------------------------

bool DBForm::KeepsEditsThroughChange()
{
    return !m_saving && m_entity && IsEditable() && HasEditsSinceShown();
}

bool DBForm::HasEditsSinceShown()
{
    if (!m_entity)
        return false;
    if (!m_fieldsTaken)
        return !IsUnchanged();
    return CaptureFields() != m_shownFields;
}

DBForm::FieldValues DBForm::CaptureFields() const
{
    QList<QWidget *> fields;
    for (QWidget *w : findChildren<QWidget *>()) {
        // A form embedded in this one keeps its own fields.
        bool own = true;
        for (QWidget *up = w->parentWidget(); up && up != this; up = up->parentWidget())
            own = own && !qobject_cast<DBForm *>(up);
        if (own)
            fields.append(w);
    }
    // An edit panel lent to a host window (the inspector) is still this form's.
    if (m_editPanel && !isAncestorOf(m_editPanel)) {
        fields.append(m_editPanel);
        fields.append(m_editPanel->findChildren<QWidget *>());
    }
    FieldValues values;
    for (QWidget *w : fields) {
        const QString key = QString::number(reinterpret_cast<quintptr>(w), 16);
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            values.insert(key, edit->text());
        else if (auto *plain = qobject_cast<QPlainTextEdit *>(w))
            values.insert(key, plain->toPlainText());
        else if (auto *rich = qobject_cast<QTextEdit *>(w))
            values.insert(key, rich->toPlainText());
        else if (auto *combo = qobject_cast<QComboBox *>(w))
            values.insert(key, QString::number(combo->currentIndex()) + '\x1f' + combo->currentText());
        else if (auto *spin = qobject_cast<QAbstractSpinBox *>(w))
            values.insert(key, spin->text());
        else if (auto *button = qobject_cast<QAbstractButton *>(w); button && button->isCheckable())
            values.insert(key, button->isChecked() ? "1" : "0");
        else if (auto *table = qobject_cast<QTableWidget *>(w))
            for (int row = 0; row < table->rowCount(); ++row)
                for (int column = 0; column < table->columnCount(); ++column)
                    if (const QTableWidgetItem *item = table->item(row, column))
                        values.insert(key + ':' + QString::number(row) + ',' + QString::number(column),
                                      item->text());
    }
    return values;
}

void DBForm::TakeShownState()
{
    m_shownFields = CaptureFields();
    m_fieldsTaken = true;
    if (m_db && m_entity) {
        m_shownRecord = StoredRecordText(*m_db, m_entity->GetEntityType(), m_code);
        m_recordTaken = true;
    }
}

void DBForm::FollowUntouchedFields(const FieldValues &before)
{
    if (!m_fieldsTaken)
        return;
    const FieldValues now = CaptureFields();
    FieldValues shown;
    for (auto field = now.cbegin(); field != now.cend(); ++field) {
        const bool touched = before.contains(field.key()) && m_shownFields.contains(field.key()) &&
                             before.value(field.key()) != m_shownFields.value(field.key());
        shown.insert(field.key(), touched ? m_shownFields.value(field.key()) : field.value());
    }
    m_shownFields = shown;
}

bool DBForm::RecordChangedElsewhere(std::string &stored)
{
    if (!m_recordTaken || !m_db || !m_entity)
        return false;
    stored = StoredRecordText(*m_db, m_entity->GetEntityType(), m_code);
    return stored != m_shownRecord;
}

void DBForm::RebindFrames()
{
    if (m_idFrame)
        m_idFrame->SetEntity(m_entity);
    if (m_metaFrame)
        m_metaFrame->SetEntity(m_entity);
}

void DBForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The fields as first shown; later shows (after a minimise) keep what the user typed.
    if (!m_fieldsTaken && m_entity)
        TakeShownState();
}

// ---- Closing ------------------------------------------------------------------------------------

bool DBForm::AskBeforeClosing()
{
    if (m_released || m_closeAnswered)
        return true;
    if (!QueryCloseEdits())
        return false;
    m_closeAnswered = true;
    return true;
}

void DBForm::ForgetClosingAnswer() { m_closeAnswered = false; }

// ---- Following the active database --------------------------------------------------------------

void DBForm::SwitchDatabase(EPSG_DB *db)
{
    if (m_released || db == m_db)
        return;
    if (m_db && m_registered)
        m_db->RemoveObserver(this);
    m_registered = false;
    m_db = db;
    if (m_db) {
        m_db->AddObserver(this);
        m_registered = true;
    }
    // The coded lists (units, ellipsoids) keep their choice by code; a code the new database
    // lacks leaves its list without a choice, and the user is told.
    struct Choice {
        QPointer<QComboBox> combo;
        int code;
        std::string text;
    };
    std::vector<Choice> chosen;
    for (QComboBox *combo : findChildren<QComboBox *>())
        if (const int code = GetSelectedComboCode(combo); code != 0)
            chosen.push_back({combo, code, combo->currentText().toStdString()});
    m_missingAfterSwitch.clear();
    DatabaseSwitched();
    if (m_released)
        return;
    for (const Choice &choice : chosen)
        if (choice.combo && GetSelectedComboCode(choice.combo) != choice.code)
            m_missingAfterSwitch.push_back(choice.text);
    if (m_missingAfterSwitch.empty())
        return;
    std::string list;
    for (const std::string &what : m_missingAfterSwitch)
        list += "\n    " + what;
    const std::string database = !m_db ? "no database" : m_db->IsReference() ? "the reference database"
                                                                              : "the user database";
    m_missingAfterSwitch.clear();
    WarningBox(windowTitle().toStdString() + " now works on " + database +
                   ", which does not hold:\n" + list + "\n\nChoose these again before computing.",
               MsgButtons::Ok);
}

void DBForm::DatabaseSwitched() { ReloadAndShowAll(); }

void DBForm::FollowActiveDatabase(EPSG_DB *active)
{
    QList<QPointer<DBForm>> followers;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *form = qobject_cast<DBForm *>(w);
            form && !form->IsReleased() && form->FollowsActiveDatabase())
            followers.append(form);
    for (const QPointer<DBForm> &form : followers)
        if (form)
            form->SwitchDatabase(active);
}

// ---- Shared behaviour ---------------------------------------------------------------------------

void DBForm::PlaceAt(int top, int left)
{
    if (top != 0) {
        move(left, top);
        return;
    }
    // Centred at the size its layout gives it when it shows, not at the size it has now.
    CentreWhenShown(this);
}

void DBForm::PrepareForEmbedding()
{
    m_standalone = false;
    for (const auto &control : m_standaloneControls)
        if (control)
            control->hide();
    AdjustForEmbedding();
    // An embedded form is never shown itself: its fields count as shown once it is embedded.
    if (!m_fieldsTaken && m_entity)
        TakeShownState();
}

void DBForm::SetEntity(Entity *entity)
{
    const bool otherRecord = !entity || entity->GetCode() != m_code;
    m_entity = entity;
    if (!entity) {
        Release();
        return;
    }
    m_code = entity->GetCode();
    // The stored record as this form first read it; a notice or a save takes it again.
    if ((otherRecord || !m_recordTaken) && m_db) {
        m_shownRecord = StoredRecordText(*m_db, entity->GetEntityType(), m_code);
        m_recordTaken = true;
    }
}

Entity *DBForm::ReloadEntity()
{
    LoadEntity(m_code);
    return m_entity;
}

void DBForm::Release()
{
    if (m_released)
        return;
    m_released = true;
    hide();
    deleteLater();
}

void DBForm::EnableNavigation(EPSG_DAO *dao, int code, QAbstractButton *previous,
                              QAbstractButton *next)
{
    if (!dao)
        return;
    try {
        if (previous && dao->IsFirstCode(code))
            previous->setEnabled(false);
        else if (next && dao->IsLastCode(code))
            next->setEnabled(false);
    } catch (const DB::SQLiteException &) {
    }
}

int DBForm::GetNeighbourCode(EPSG_DAO *dao, int code, QObject *sender, QAbstractButton *previous)
{
    if (!dao)
        return 0;
    try {
        return sender == previous ? dao->GetPreviousCode(code) : dao->GetNextCode(code);
    } catch (const DB::SQLiteException &) {
        return 0;
    }
}

bool DBForm::RecordDeletedElsewhere()
{
    if (!m_db || !m_entity)
        return false;
    try {
        return !StoredRecordExists(*m_db, m_entity->GetEntityType(), m_code);
    } catch (const DB::SQLiteException &) {
        return false; // the save itself then says why the file cannot be read
    }
}

void DBForm::RefuseDeletedRecord()
{
    const std::string what = m_entity ? m_entity->GetEntityTypeName() + " " +
                                            m_entity->GetCodeText() + " \"" +
                                            m_entity->GetName() + "\""
                                      : std::string("The record");
    // Closing drops what the window shows: No, keeping it open, is the default.
    if (DestructiveQuestion(what +
                                " was deleted in another window or by another copy of the program "
                                "after this window showed it.\n\nNothing was saved: a deleted "
                                "record is not written back. Close this window?",
                            MsgButtons::YesNo) == MsgResult::Yes)
        Release();
}

bool DBForm::SaveInTransaction(const std::string &overwritten, std::string &refusal,
                               bool &deleted, std::string &saved)
{
    // The transaction takes the write lock at its start: between the checks below and the
    // commit no other copy of the program can delete or change the record or what it names.
    TransactionGuard transaction(*m_db);
    if (m_entity && !StoredRecordExists(*m_db, m_entity->GetEntityType(), m_code)) {
        deleted = true;
        return false;
    }
    // Changed again after the check before the save (while its question was open, say): the
    // save would write over a change the user has not seen.
    if (m_entity && m_recordTaken &&
        StoredRecordText(*m_db, m_entity->GetEntityType(), m_code) != overwritten) {
        refusal = m_entity->GetEntityTypeName() + " " + m_entity->GetCodeText() +
                  " was changed in another window or by another copy of the program while "
                  "this window was about to save it.\n\nNothing was saved. Save again to decide "
                  "about that change.";
        return false;
    }
    if (!SaveEntity())
        return false;
    if (m_entity) {
        const std::vector<std::string> missing =
            MissingReferences(*m_db, m_entity->GetEntityType(), m_code);
        if (!missing.empty()) {
            std::string list;
            for (const std::string &record : missing)
                list += "\n    " + record;
            refusal = m_entity->GetEntityTypeName() + " " + m_entity->GetCodeText() +
                      " names records that the database no longer holds (deleted in another "
                      "window or by another copy of the program):\n" +
                      list + "\n\nNothing was saved. Choose them again.";
            return false; // the guard undoes the rows
        }
        // The record as this save leaves it, read before another copy can change it.
        saved = StoredRecordText(*m_db, m_entity->GetEntityType(), m_code);
    }
    transaction.Commit();
    return true;
}

bool DBForm::ValidateAndSave()
{
    if (m_entity && RecordDeletedElsewhere()) {
        RefuseDeletedRecord();
        return false;
    }
    // The stored record this save may write over: as the form showed it, or as the user saw
    // it changed elsewhere and chose to save over it.
    std::string overwritten = m_shownRecord;
    if (m_entity && RecordChangedElsewhere(overwritten) &&
        DestructiveQuestion(m_entity->GetEntityTypeName() + " " + m_entity->GetCodeText() +
                                " was changed in another window after this window showed it.\n\nSave "
                                "what this window shows over that change?",
                            MsgButtons::YesNo) != MsgResult::Yes)
        return false;
    if (!ReadNumberFields())
        return false; // the refusal named the field
    if (!CheckParts() || !ValidateOrAskToSave())
        return false;
    bool saved = false;
    bool deleted = false;
    std::string refusal;
    std::string savedRecord;
    DB::SQLite *connection = m_db ? m_db->GetSQLite() : nullptr;
    if (connection)
        connection->ClearLastFailure();
    m_afterSave.clear();
    m_saving = true;
    try {
        saved = m_db && SaveInTransaction(overwritten, refusal, deleted, savedRecord);
    } catch (const DB::SQLiteException &) {
        saved = false;
    }
    m_saving = false;
    std::vector<std::string> afterSave;
    afterSave.swap(m_afterSave);
    if (deleted) {
        RefuseDeletedRecord();
        return false;
    }
    if (!saved && m_db && m_entity && !m_released) {
        // The undone save may have changed the shared record object before it was refused or
        // rolled back: the record is taken again as stored, the fields keep what the user
        // typed, and the lists lose what the database no longer holds.
        m_entity = nullptr;
        LoadEntity(m_code);
        if (!m_released) {
            RebindFrames();
            RefreshAllReferenceLists();
        }
    }
    if (!saved) {
        // The forms' saves catch the database's exceptions; the connection still knows why.
        const std::string reason =
            !refusal.empty() ? refusal : connection ? connection->GetLastFailure() : std::string();
        ErrorBox(reason.empty() ? std::string("UNABLE TO SAVE DATA")
                                : "UNABLE TO SAVE DATA\n\n" + reason,
                 MsgButtons::Ok);
        return false;
    }
    if (m_entity) {
        TakeShownState();
        // Not as read now: a change another copy made since the commit is not taken as seen.
        m_shownRecord = savedRecord;
    }
    for (const std::string &text : afterSave)
        WarningBox(text, MsgButtons::Ok);
    return true;
}

bool DBForm::QuerySaveOnClose()
{
    if (!m_db || m_db->IsReadOnly() || !m_entity || IsSaved())
        return true;
    const std::string text = m_entity->GetEntityTypeName() + " " + m_entity->GetCodeText() +
                             " \"" + m_entity->GetName() +
                             "\" has been edited and not saved.\n\n Save now?";
    switch (WarningBox(text, MsgButtons::YesNoCancel)) {
    case MsgResult::Yes: return ValidateAndSave();
    case MsgResult::No: return true;
    default: return false;
    }
}

void DBForm::KeepReadOnlySelection(QObject *sender)
{
    auto *combo = qobject_cast<QComboBox *>(sender);
    if (!combo)
        return;
    const int tag = GetTag(combo);
    if (tag >= -1 && combo->currentIndex() != tag)
        combo->setCurrentIndex(tag);
}

void DBForm::closeEvent(QCloseEvent *event)
{
    if (!m_released && !m_closeAnswered && !QueryCloseEdits()) {
        event->ignore();
        return;
    }
    event->accept();
    Release();
}

// ---- New and Copy -------------------------------------------------------------------------------

namespace {

// The copy of a CRS, datum or operation of a database with usages is used where its source is:
// a usage of its own with the source's extent and a scope of its own with the source's text. A
// source without an extent gives the copy no usage (a usage needs an extent).
template <class T>
bool CopyUsage(EPSG_DB &db, const char *usageTable, const T &source, int copyCode)
{
    if constexpr (std::is_same_v<T, Ellipsoid>) {
        return true; // an ellipsoid has no usage
    } else {
        if (!usageTable || !db.IsV10DataModel() || !db.UsageDAO || !source.extent)
            return true;
        const int extentCode = source.extent->code;
        // A source whose usage names no scope row gives the copy's scope as not known.
        const std::string scopeText = source.scope ? source.scope->scope : UnknownScopeText;
        CRSManager manager;
        return manager.SaveUsage(&db, usageTable, copyCode, EntitySource(extentCode, &db),
                                 scopeText);
    }
}

template <class T, class DAO>
Entity *CopyAndSave(EPSG_DB &db, DAO *dao, Entity *source, const char *usageTable)
{
    if (!dao || !source)
        return nullptr;
    const int code = dao->GetNewCode();
    if (code == 0)
        return nullptr;
    const T &original = *static_cast<T *>(source);
    auto held = std::make_unique<T>(original);
    held->SetCode(code);
    held->metadata.dataSource = "USER";
    held->metadata.revisionDate = TodayDate();
    if constexpr (std::is_same_v<T, CoordOp>) {
        // The copy's parameter values are its own: saving them names the copy, and the source's
        // values must keep naming the source.
        std::vector<std::unique_ptr<CoordOpParmVal>> values;
        for (const CoordOpParmVal *value : original.parameterValues)
            values.push_back(value ? std::make_unique<CoordOpParmVal>(*value) : nullptr);
        db.CoordOpParmValDAO->HandOverValues(*held, std::move(values));
    }
    T *copy = held.get();
    bool saved = false;
    // Once written the copy is the data-access object's (a rollback retires it, alive); a save
    // that wrote nothing leaves it ours, and it goes with `held`. Settled on every way out.
    const auto settle = [&] {
        if (saved || dao->Owns(copy))
            (void)held.release();
    };
    try {
        TransactionGuard transaction(db);
        saved = dao->Save(copy) && CopyUsage(db, usageTable, original, code);
        if (saved) {
            // Whatever can fail is done before the commit: the copy's references (its usage's
            // extent and scope among them) are resolved here, so that a failure undoes the copy
            // rather than leave a copy in the file that the window reports as not made.
            dao->ResolveReferences(copy);
            transaction.Commit();
        }
    } catch (const DB::SQLiteException &) {
        saved = false;
    } catch (...) {
        settle(); // raised past the save (no memory)
        throw;
    }
    settle();
    return saved ? copy : nullptr;
}

// A new record saved under the next user code: an empty one, or the one given.
template <class T>
Entity *SaveNewEmpty(EPSG_Entity_DAO<T> *dao, std::unique_ptr<T> record = nullptr)
{
    if (!dao)
        return nullptr;
    try {
        return dao->SaveNew(std::move(record));
    } catch (const DB::SQLiteException &) {
        return nullptr;
    }
}

} // namespace

Entity *DBForm::SaveCopy(int entityType, Entity *source)
{
    if (!m_db)
        return nullptr;
    switch (entityType) {
    case etCoordRefSys:
        return CopyAndSave<CoordRefSys>(*m_db, m_db->CoordRefSysDAO.get(), source,
                                        Usage_EPSG_DAO::CRSTable);
    case etCoordOp:
        return CopyAndSave<CoordOp>(*m_db, m_db->CoordOpDAO.get(), source,
                                    Usage_EPSG_DAO::CoordOpTable);
    case etDatum:
        return CopyAndSave<Datum>(*m_db, m_db->DatumDAO.get(), source, Usage_EPSG_DAO::DatumTable);
    case etEllipsoid: return CopyAndSave<Ellipsoid>(*m_db, m_db->EllipsoidDAO.get(), source, nullptr);
    default: return nullptr;
    }
}

void DBForm::OpenNewRecord(int entityType, Entity *record)
{
    // The record comes saved, and committed: nothing here writes it again, so nothing here can
    // report a record the file holds as not saved.
    if (record)
        ShowDBForm(entityType, this, record->GetCode(), m_db);
    else
        ErrorBox("UNABLE TO SAVE DATA", MsgButtons::Ok);
}

void DBForm::NewCRSRecord(Entity *source)
{
    if (!m_db)
        return;
    OpenNewRecord(etCoordRefSys, source ? SaveCopy(etCoordRefSys, source)
                                        : SaveNewEmpty(m_db->CoordRefSysDAO.get()));
}

void DBForm::NewDatumRecord(Entity *source)
{
    if (!m_db)
        return;
    OpenNewRecord(etDatum, source ? SaveCopy(etDatum, source) : SaveNewEmpty(m_db->DatumDAO.get()));
}

void DBForm::NewEllipsoidRecord(Entity *source)
{
    if (!m_db)
        return;
    OpenNewRecord(etEllipsoid, source ? SaveCopy(etEllipsoid, source)
                                      : SaveNewEmpty(m_db->EllipsoidDAO.get()));
}

void DBForm::CopyCoordOpRecord(Entity *source)
{
    if (!m_db)
        return;
    OpenNewRecord(etCoordOp, SaveCopy(etCoordOp, source));
}

void DBForm::NewCoordOpRecord(int operationType)
{
    if (!m_db)
        return;
    // Saved with its type, which the form it opens in reads.
    auto operation = std::make_unique<CoordOp>();
    operation->type = operationType;
    OpenNewRecord(etCoordOp, SaveNewEmpty(m_db->CoordOpDAO.get(), std::move(operation)));
}

// ---- Building detail forms ----------------------------------------------------------------------

void DBForm::BuildDetailLayout(int width, int height, bool recordButtons)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    EditPanel = new QWidget(this);
    EditPanel->setObjectName("EditPanel");
    EditLayout = new QFormLayout(EditPanel);
    EditLayout->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    layout->addWidget(EditPanel, 1);
    ButtonBar = new QWidget(this);
    ButtonBar->setObjectName("ButtonBar");
    ButtonBar->setFixedHeight(41);
    auto *bar = new QHBoxLayout(ButtonBar);
    bar->addStretch(1);
    layout->addWidget(ButtonBar);
    if (recordButtons) {
        NewBtn = AddBarButton("NewBtn", "New", "Create new record", false);
        CopyBtn = AddBarButton("CopyBtn", "Copy", "Copy to new record", false);
        SaveBtn = AddBarButton("SaveBtn", "Save", "Save record (code > 32768 only)", false);
        DeleteBtn = AddBarButton("DeleteBtn", "Delete", "Delete record (code > 32768 only)", false);
    }
    AddCloseButton();
    PreviousBtn = AddBarButton("PreviousBtn", "<", "Previous", true);
    NextBtn = AddBarButton("NextBtn", ">", "Next", true);
    QFont arrows(QStringLiteral("Courier"), 16);
    arrows.setBold(true);
    PreviousBtn->setFont(arrows);
    NextBtn->setFont(arrows);
    resize(width, height);
    setMinimumSize(width / 2, height / 2);
    SetEditPanel(EditPanel);
}

void DBForm::AddCloseButton()
{
    CloseBtn = AddBarButton("CloseBtn", "Close", QString(), true);
    connect(CloseBtn, &QPushButton::clicked, this, &QWidget::close);
    // The keys press the button: a form that has disabled it does not close by them either.
    AddCloseKeys(this, [this] { CloseBtn->click(); });
}

QPushButton *DBForm::AddBarButton(const char *name, const QString &text, const QString &hint,
                                  bool right)
{
    auto *button = new QPushButton(text, ButtonBar);
    button->setObjectName(name);
    button->setToolTip(hint);
    auto *bar = static_cast<QHBoxLayout *>(ButtonBar->layout());
    if (right) {
        bar->addWidget(button);
    } else {
        // Left of the stretch, after the record buttons already there.
        int stretchAt = 0;
        for (; stretchAt < bar->count(); ++stretchAt)
            if (bar->itemAt(stretchAt)->spacerItem())
                break;
        bar->insertWidget(stretchAt, button);
    }
    return button;
}

QWidget *DBForm::AddHostPanel(const char *name, int height)
{
    auto *panel = new QWidget(EditPanel);
    panel->setObjectName(name);
    panel->setMinimumHeight(height);
    panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    EditLayout->addRow(panel);
    return panel;
}

QLabel *DBForm::AddLabelRow(const char *labelName, const QString &label, QWidget *field)
{
    auto *caption = new QLabel(label, EditPanel);
    caption->setObjectName(labelName);
    EditLayout->addRow(caption, field);
    return caption;
}

QLineEdit *DBForm::AddEdit(const char *name, const QString &label, int maxLength)
{
    auto *edit = new QLineEdit(EditPanel);
    edit->setObjectName(name);
    edit->setMaxLength(maxLength);
    AddLabelRow((std::string(name) + "Label").c_str(), label, edit);
    return edit;
}

TColumnComboBox *DBForm::AddCombo(const char *name, const QString &label, QPushButton **button,
                                  const char *buttonName, const QString &hint)
{
    auto *field = new QWidget(EditPanel);
    field->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(field);
    row->setContentsMargins(0, 0, 0, 0);
    auto *combo = new TColumnComboBox(field);
    combo->setObjectName(name);
    combo->SetDropDownHeight(200);
    row->addWidget(combo, 1);
    if (button) {
        *button = new QPushButton("...", field);
        (*button)->setObjectName(buttonName);
        (*button)->setToolTip(hint);
        (*button)->setFixedWidth(30);
        row->addWidget(*button);
    }
    AddLabelRow((std::string(name) + "Label").c_str(), label, field);
    WatchCombo(combo);
    return combo;
}

void DBForm::WatchCombo(QComboBox *combo)
{
    connect(combo, &QComboBox::activated, this, [combo] { KeepReadOnlySelection(combo); });
}

void DBForm::LockCombo(QComboBox *combo)
{
    SetTag(combo, IsEditable() ? -2 : combo->currentIndex());
}

void DBForm::LoadUnitList(ListControlMediator &list, const UnitKinds &kinds, int keepCode)
{
    list.LoadWithFilter(m_db ? m_db->UOMDAO.get() : nullptr, FilterUnitKinds(kinds, keepCode));
}

bool DBForm::CheckChosenUnit(ListControlMediator &list, QWidget *combo, const UnitKinds &kinds)
{
    const int code = list.GetSelectedCode();
    if (code == 0 || !m_db)
        return true;
    const FieldFault fault = UnitKindFault(LoadByCode<UOM>(m_db->UOMDAO.get(), code), kinds);
    return !fault || RefuseFieldWithMessage(combo, fault.Message());
}

void DBForm::CreateFrames(bool withMeta)
{
    if (EntityIdPanel)
        m_idFrame = new TEntityIDFrame(this, IsEditable(), m_entity, EntityIdPanel);
    if (withMeta && EntityMetaPanel)
        m_metaFrame = new TEntityMetaFrame(this, IsEditable(), m_entity, EntityMetaPanel);
}

void DBForm::ShowFrames()
{
    if (m_idFrame)
        m_idFrame->ShowEntity(m_entity, IsEditable());
    if (m_metaFrame)
        m_metaFrame->ShowEntity(m_entity, IsEditable());
}

bool DBForm::FramesChanged() const
{
    return (m_idFrame && m_idFrame->IsChanged()) || (m_metaFrame && m_metaFrame->IsChanged());
}

void DBForm::SaveFrames()
{
    if (m_idFrame)
        m_idFrame->SaveToEntity();
    if (m_metaFrame)
        m_metaFrame->SaveToEntity();
}

void DBForm::SetRecordButtonsEnabled(bool enabled)
{
    for (QPushButton *button : {NewBtn, CopyBtn, SaveBtn, DeleteBtn})
        if (button)
            button->setEnabled(enabled);
}

void DBForm::Navigate(EPSG_DAO *dao, QObject *sender, bool askFirst,
                      DBForm *(*create)(EPSG_DB *, int left, int top, int code))
{
    if (askFirst && !QuerySaveOnClose())
        return;
    const int code = GetNeighbourCode(dao, m_code, sender, PreviousBtn);
    DBForm *next = create(m_db, x(), y(), code);
    if (next && next->HasEntity()) {
        TakePlaceOf(next, this);
        ShowOrBringTwinToFront(next, this);
    }
    Release();
}

DBForm *DBForm::ShowOrBringTwinToFront(DBForm *form, const DBForm *except)
{
    QWidget *open = FindOpenWindow([form, except](QWidget *w) {
        auto *other = qobject_cast<DBForm *>(w);
        return other && other != form && other != except &&
               other->metaObject() == form->metaObject() && other->IsStandalone() &&
               !other->IsReleased() && other->GetDatabase() == form->GetDatabase() &&
               other->GetCode() == form->GetCode();
    });
    if (auto *twin = qobject_cast<DBForm *>(open)) {
        delete form;
        BringWindowToFront(twin);
        return twin;
    }
    form->show();
    form->raise();
    return form;
}

bool DBForm::RefuseBlankField(QWidget *control, const QString &name)
{
    // The first field kept has the focus; one without a name counts too.
    if (m_blankFields.isEmpty())
        control->setFocus();
    const QString field = BlankFieldName(control, name);
    if (field.isEmpty() || !m_blankFields.contains(field))
        m_blankFields.append(field);
    return false;
}

void DBForm::Check(bool ok, QWidget *control, bool &valid, const QString &name)
{
    if (ok)
        return;
    RefuseBlankField(control, name);
    valid = false;
}

bool DBForm::ValidateOrAskToSave()
{
    m_blankFields.clear();
    const bool valid = ValidateFields();
    const std::string question = BlankFieldQuestion();
    m_blankFields.clear();
    return valid || WarningBox(question, MsgButtons::YesNo) == MsgResult::Yes;
}

QString DBForm::BlankFieldName(QWidget *control, const QString &name) const
{
    QString field = name;
    // The label of the row that holds the control (a list sits in a row with its buttons).
    for (QWidget *w = control; w != nullptr && w != this && field.isEmpty(); w = w->parentWidget()) {
        QWidget *parent = w->parentWidget();
        for (QFormLayout *form : {parent ? qobject_cast<QFormLayout *>(parent->layout()) : nullptr, EditLayout})
            if (auto *label = form ? qobject_cast<QLabel *>(form->labelForField(w)) : nullptr) {
                field = label->text().remove('&').simplified();
                break;
            }
    }
    if (field.endsWith(':'))
        field.chop(1);
    return field;
}

std::string DBForm::BlankFieldQuestion() const
{
    QStringList named = m_blankFields;
    named.removeAll(QString());
    std::string what;
    if (named.isEmpty()) {
        what = "One or more fields are blank or invalid.";
    } else {
        for (int i = 0; i < named.size(); ++i)
            what += (i == 0 ? "" : i + 1 == named.size() ? " and " : ", ") + named[i].toStdString();
        what += named.size() == 1 ? " is blank or invalid." : " are blank or invalid.";
    }
    return what + "\n\nContinue with save?";
}

bool DBForm::ConfirmAndDelete(int entityType)
{
    if (!m_db)
        return false;
    // EPSG records and records that others still name stay, whatever the button allowed.
    CRSManager manager;
    DeletePlan plan;
    std::string refusal;
    try {
        plan = manager.PlanDelete(m_db, entityType, {m_code});
        refusal = DeleteRefusal(plan);
    } catch (const DB::SQLiteException &e) {
        refusal = std::string("Unable to check where the record is used: ") + e.what();
    }
    if (!refusal.empty()) {
        WarningBox(refusal, MsgButtons::Ok);
        return false;
    }
    // The question names all the delete takes; nothing else is deleted.
    bool withDependents = false;
    const std::string record = m_entity ? m_entity->GetEntityTypeName() + " " + m_entity->GetCodeText() + " \"" +
                                              m_entity->GetName() + "\""
                                        : "Record " + std::to_string(m_code);
    if (!AskDeletePlan(WithAlsoDeleted(record + " will be permanently deleted\n\n CONFIRM DELETE?",
                                       CRSManager::GoesWithText(plan)),
                       MsgButtons::YesNo, plan, withDependents))
        return false;
    bool deleted = false;
    std::string reason;
    try {
        deleted = manager.ExecuteDelete(m_db, plan, withDependents);
        reason = manager.GetLastError();
    } catch (const DB::SQLiteException &e) {
        deleted = false;
        reason = e.what();
    }
    if (deleted)
        Release();
    else
        ErrorBox(reason.empty() ? std::string("UNABLE TO DELETE DATA")
                                : "UNABLE TO DELETE DATA\n\n" + reason,
                 MsgButtons::Ok);
    return deleted;
}

} // namespace Gui
