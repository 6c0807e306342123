// The base of every window that works on one open EPSG database.
//
// A form keeps the database it was built on and observes it for its whole life. Its subclasses
// load an entity by code, show it, tell whether the controls differ from it, validate and save
// it; the base carries what the detail forms share: placement, editability, the save prompt on
// close, record navigation, embedding into a host panel, and the New/Copy operations that make
// user records. A form whose entity is missing (a code the table lacks, a record deleted
// meanwhile) releases itself: it hides and is deleted once control returns to the event loop.
//
// A form is a top-level window; with an owner it is a child window of the owner, destroyed with
// it.
#pragma once

#include <QMap>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <string>
#include <vector>

#include "DB/SQLiteException.h"
#include "Domain/EPSG/Database/EPSG_DB.h"
#include "Gui/Shell/Graphicsutils.h"

class QAbstractButton;
class QComboBox;
class QBoxLayout;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Domain::EPSG {
struct UnitKinds;
class CoordOp;
class EPSG_DAO;
class Entity;
} // namespace Domain::EPSG

namespace Gui {

class TEntityIDFrame;
class TEntityMetaFrame;
class TColumnComboBox;
class ListControlMediator;

class DBForm : public QWidget,
               public Domain::EPSG::EPSG_DB_Observer,
               public ClosingQuestion {
    Q_OBJECT
public:
    DBForm(QWidget *owner, Domain::EPSG::EPSG_DB *db);
    ~DBForm() override;

    // ---- The observer: refresh on the database's notices. A form that shows a record and holds
    // edits not yet saved keeps them: its lists refresh keeping what is picked, and the fields the
    // user did not touch stay as they are until the edits are saved or dropped. A form without
    // edits shows the record as it is now.
    void EntityTypeChanged(int entityType) override;
    void AllEntitiesChanged() override;
    void DatabaseClosed() override;

    // ---- ClosingQuestion: the question of QueryCloseEdits, asked once for the next close.
    bool AskBeforeClosing() override;
    void ForgetClosingAnswer() override;

    // ---- The active database. Windows that compute with it (coordinate imports and conversions,
    // station details, the forward and inverse problems, the adjustment) follow a switch of it;
    // the others keep the database they were opened on.
    virtual bool FollowsActiveDatabase() const { return false; }
    // Observes and works on `db` from now on; the window takes its records again from it by code
    // (DatabaseSwitched) and says which of the chosen ones that database lacks.
    void SwitchDatabase(Domain::EPSG::EPSG_DB *db);
    // Every open window that follows the active database switches to `active`.
    static void FollowActiveDatabase(Domain::EPSG::EPSG_DB *active);

    // Whether the user changed a field since the form last showed its record (before it was
    // ever shown: whether the fields differ from the record).
    bool HasEditsSinceShown();

    virtual void AdjustForEmbedding() {}
    virtual void RefreshReferenceList(int) {}
    virtual void RefreshAllReferenceLists() {}
    virtual void LoadEntity(int code) = 0;
    virtual void ShowEntity() = 0;
    virtual bool IsUnchanged() { return true; }
    virtual bool ValidateFields() { return true; }
    // Reads the number fields strictly before a save; a field that does not hold a whole number
    // (or a value the record cannot take) is refused with a message and nothing is saved.
    virtual bool ReadNumberFields() { return true; }
    // Refuses, with a message that names the part, a record whose parts do not go together (a
    // CRS whose datum or coordinate system is not of its kind); called by ValidateAndSave after
    // ReadNumberFields and before the question about blank fields. True when it may be saved.
    virtual bool CheckParts() { return true; }
    // Stores the record from the fields; called by ValidateAndSave only, after ReadNumberFields
    // has read them, so it takes the values read there.
    virtual bool SaveEntity() { return true; }
    virtual void RefreshEntityList(int) {}
    virtual void RefreshAllEntityLists() {}

    // top 0: centred on the screen (left unused); else at (left, top).
    void PlaceAt(int top, int left);
    void SetEditPanel(QWidget *panel) { m_editPanel = panel; }
    QWidget *GetEditPanel() const { return m_editPanel; }
    void AddStandaloneControl(QWidget *control) { m_standaloneControls.append(control); }
    void PrepareForEmbedding();
    bool IsStandalone() const { return m_standalone; }
    bool IsEditable() const { return m_db && m_db->IsWritable(); }
    // Keeps the entity and its code; null releases the form.
    void SetEntity(Domain::EPSG::Entity *entity);
    Domain::EPSG::Entity *ReloadEntity();
    bool HasEntity() const { return m_entity != nullptr; }
    Domain::EPSG::Entity *GetEntity() const { return m_entity; }
    int GetCode() const { return m_code; }
    Domain::EPSG::EPSG_DB *GetDatabase() const { return m_db; }
    // Hides the form and deletes it once the current event has been handled.
    void Release();
    bool IsReleased() const { return m_released; }
    // Shows a form just made for a record, or, when a form of the same kind already shows that
    // record of that database (one window per record), deletes the new one and brings the open
    // one to the front. `except` is a form that does not count (the one being navigated away
    // from). Returns the form that is shown.
    static DBForm *ShowOrBringTwinToFront(DBForm *form, const DBForm *except = nullptr);

    void EnableNavigation(Domain::EPSG::EPSG_DAO *dao, int code, QAbstractButton *previous,
                          QAbstractButton *next);
    int GetNeighbourCode(Domain::EPSG::EPSG_DAO *dao, int code, QObject *sender,
                         QAbstractButton *previous);
    bool IsSaved() { return IsUnchanged(); }
    // Saves the fields; when the stored record was changed elsewhere since this form showed it,
    // asks first whether to save over that change. A record deleted elsewhere (another window,
    // another copy of the program on the same file) is never written back: the form says so by
    // name, saves nothing and offers to close. The save runs in one transaction that holds the
    // file's write lock from its start, and is undone when what it stored names a record that
    // the database no longer holds.
    bool ValidateAndSave();
    bool QuerySaveOnClose();
    // A read-only combo (Tag -1 or more) snaps back to the index in its Tag.
    static void KeepReadOnlySelection(QObject *sender);

    // New/Copy of user records, opened in their own form 20 pixels down and right.
    void NewCRSRecord(Domain::EPSG::Entity *source);
    void NewDatumRecord(Domain::EPSG::Entity *source);
    void NewEllipsoidRecord(Domain::EPSG::Entity *source);
    void CopyCoordOpRecord(Domain::EPSG::Entity *source);
    void NewCoordOpRecord(int operationType);
    // A saved copy of the source with the next user code, "USER" and today; null on failure.
    Domain::EPSG::Entity *SaveCopy(int entityType, Domain::EPSG::Entity *source);

    TEntityIDFrame *IDFrame() const { return m_idFrame; }
    TEntityMetaFrame *MetaFrame() const { return m_metaFrame; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // The question a close asks about unsaved edits; false keeps the window open. The detail
    // forms ask QuerySaveOnClose.
    virtual bool QueryCloseEdits() { return QuerySaveOnClose(); }
    // Runs once the window works on another database: by default the record and every list are
    // taken again from it by code and shown.
    virtual void DatabaseSwitched();
    // Called by DatabaseSwitched overrides for a chosen record that the new database lacks.
    void NoteMissingAfterSwitch(const std::string &what) { m_missingAfterSwitch.push_back(what); }

    // ---- Building the controls of a detail form: an edit panel over a button bar.
    // Makes EditPanel (with a form layout) and ButtonBar with CloseBtn, PreviousBtn, NextBtn;
    // `recordButtons` adds NewBtn, CopyBtn, SaveBtn and DeleteBtn.
    void BuildDetailLayout(int width, int height, bool recordButtons);
    // A panel of the edit panel's column that hosts a frame.
    QWidget *AddHostPanel(const char *name, int height);
    QLabel *AddLabelRow(const char *labelName, const QString &label, QWidget *field);
    QLineEdit *AddEdit(const char *name, const QString &label, int maxLength = 80);
    // A column combo with an optional "..." button (hint) to its right.
    TColumnComboBox *AddCombo(const char *name, const QString &label,
                              QPushButton **button = nullptr, const char *buttonName = nullptr,
                              const QString &hint = QString());
    QPushButton *AddBarButton(const char *name, const QString &text, const QString &hint,
                              bool right);
    // CloseBtn "Close" at the bar's right end: it closes the window, and Escape and the close key
    // (Ctrl+W) press it, as in every other window of the program.
    void AddCloseButton();
    // Wires a reference combo: user changes go through KeepReadOnlySelection.
    void WatchCombo(QComboBox *combo);
    // The read-only state of the pattern: Tag -2 (editable) or the current index.
    void LockCombo(QComboBox *combo);
    // The units a reference list of units offers: those of `kinds`, and the record's stored unit
    // `keepCode` whatever it is, so that a wrong one is shown and refused rather than changed
    // unseen.
    void LoadUnitList(ListControlMediator &list, const Domain::EPSG::UnitKinds &kinds, int keepCode);
    // Refuses, naming the list's field and the unit ("Unit of Measure: year is not a unit of
    // length"), the unit chosen in `list` when it is not of `kinds`; true when it is, or when none
    // is chosen (the question about blank fields asks then).
    bool CheckChosenUnit(ListControlMediator &list, QWidget *combo, const Domain::EPSG::UnitKinds &kinds);
    // Builds the identity and metadata frames into EntityIdPanel / EntityMetaPanel.
    void CreateFrames(bool withMeta);
    void ShowFrames();
    bool FramesChanged() const;
    void SaveFrames();
    // Navigation of the pattern: a new form of the same class for the neighbouring code.
    void Navigate(Domain::EPSG::EPSG_DAO *dao, QObject *sender, bool askFirst,
                  DBForm *(*create)(Domain::EPSG::EPSG_DB *, int left, int top, int code));
    // The entity of a code from a data-access object; null when missing or unreadable.
    template <class T, class DAO>
    static T *LoadByCode(DAO *dao, int code)
    {
        try {
            return dao ? dao->GetByCode(code) : nullptr;
        } catch (const DB::SQLiteException &) {
            return nullptr;
        }
    }
    // Saves the entity; false when the write fails.
    template <class T, class DAO>
    static bool StoreEntity(DAO *dao, T *entity)
    {
        try {
            return dao && entity && dao->Save(entity);
        } catch (const DB::SQLiteException &) {
            return false;
        }
    }
    // A form of the class for record navigation, owned by the main window like every detail
    // form that no other window owns.
    template <class Form>
    static DBForm *CreateForm(Domain::EPSG::EPSG_DB *db, int left, int top, int code)
    {
        return new Form(GetApplicationMainForm(), db, left, top, code);
    }
    // A failing check of ValidateFields: the field is kept for the question before the save,
    // which names it by the label of its row or by `name`; the first field kept has the focus.
    // Always false.
    bool RefuseBlankField(QWidget *control, const QString &name = QString());
    // One check of ValidateFields: a failing one is kept as RefuseBlankField keeps it and clears
    // `valid`.
    void Check(bool ok, QWidget *control, bool &valid, const QString &name = QString());
    // ValidateFields; when it fails, the question that names each blank or invalid field.
    // True when the save goes ahead (the fields are valid, or the user said Yes).
    bool ValidateOrAskToSave();
    // A message of SaveEntity for after the save (a record saved that cannot be used yet): shown
    // once the save has committed, never while the transaction holds the file, and dropped when
    // the save is undone.
    void ReportAfterSave(const std::string &text) { m_afterSave.push_back(text); }
    // The Delete button of the pattern: EPSG records and records still used are refused with the
    // reason before the question, which names what goes with the record; a delete that fails
    // after it says why.
    bool ConfirmAndDelete(int entityType);
    void SetRecordButtonsEnabled(bool enabled);

    QWidget *EditPanel = nullptr;
    QFormLayout *EditLayout = nullptr;
    QWidget *ButtonBar = nullptr;
    QPushButton *CloseBtn = nullptr;
    QPushButton *PreviousBtn = nullptr;
    QPushButton *NextBtn = nullptr;
    QPushButton *NewBtn = nullptr;
    QPushButton *CopyBtn = nullptr;
    QPushButton *SaveBtn = nullptr;
    QPushButton *DeleteBtn = nullptr;
    QWidget *EntityIdPanel = nullptr;
    QWidget *EntityMetaPanel = nullptr;

    Domain::EPSG::EPSG_DB *m_db;
    TEntityIDFrame *m_idFrame = nullptr;
    TEntityMetaFrame *m_metaFrame = nullptr;

private:
    // The question of a save whose ValidateFields failed, naming the fields its checks kept:
    // "Ellipsoid is blank or invalid.", "Ellipsoid and Extent are blank or invalid."; the general
    // text when no check named one.
    std::string BlankFieldQuestion() const;
    // The name of a field in that question: `name`, else the label of its row.
    QString BlankFieldName(QWidget *control, const QString &name) const;
    QStringList m_blankFields;
    void OpenNewRecord(int entityType, Domain::EPSG::Entity *record);
    // Whether a notice must leave the fields as the user typed them.
    bool KeepsEditsThroughChange();
    // The values of the form's input fields (its own, not those of forms it embeds), by field.
    // In a QMap, not a QHash: a QHash that cannot grow (no memory) ends the program, since its
    // insertion is noexcept, and this runs when a change made elsewhere is told to the form.
    using FieldValues = QMap<QString, QString>;
    FieldValues CaptureFields() const;
    // Marks the fields and the stored record as those shown now.
    void TakeShownState();
    // After a refresh of a form with edits: the fields the user had not touched count as shown
    // with their new values, so that only the user's own changes make the form edited.
    void FollowUntouchedFields(const FieldValues &before);
    // The stored record as this form saw it last; true when it has been changed since. `stored`
    // takes the record as stored now.
    bool RecordChangedElsewhere(std::string &stored);
    // Whether the record this form shows has been deleted since it showed it; false when the
    // database cannot tell.
    bool RecordDeletedElsewhere();
    // Says that the record was deleted and nothing was saved; closes the form when the user
    // wants it.
    void RefuseDeletedRecord();
    // The save inside its transaction, which refuses it when the stored record is no longer
    // `overwritten` (the record the user chose to save over); `refusal` says why nothing was
    // saved when it is not the database's own failure. `saved` takes the stored record as the
    // save leaves it.
    bool SaveInTransaction(const std::string &overwritten, std::string &refusal, bool &deleted,
                           std::string &saved);
    // Takes the record and every list again by code and shows them.
    void ReloadAndShowAll();
    // The frames take the record again (after a reload that may have replaced the object).
    void RebindFrames();

    QWidget *m_editPanel = nullptr;
    QList<QPointer<QWidget>> m_standaloneControls;
    bool m_standalone = true;
    Domain::EPSG::Entity *m_entity = nullptr;
    int m_code = 0;
    bool m_released = false;
    bool m_registered = false;
    // The fields and the stored record as last shown.
    FieldValues m_shownFields;
    bool m_fieldsTaken = false;
    std::string m_shownRecord;
    bool m_recordTaken = false;
    // Inside this form's own save: its notices show the record just saved.
    bool m_saving = false;
    // The user answered the close question (AskBeforeClosing); the next close asks nothing.
    bool m_closeAnswered = false;
    std::vector<std::string> m_missingAfterSwitch;
    std::vector<std::string> m_afterSave;
};

} // namespace Gui
