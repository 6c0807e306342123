// What the pages of the CRS Manager share: the databases the window was opened on, the CRS
// management service every change goes through, and the pick lists, database choices and
// pictures the pages are built of. Each page is a widget of its own over these; the window
// holds the page control and tells each page when the databases change.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QStringList>
#include <QWidget>

class QButtonGroup;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace Domain::EPSG {
struct EntitySummary;
class CRSManager;
class EPSG_DAO;
class EPSG_DB;
} // namespace Domain::EPSG

namespace Gui {

class ListControlMediator;
class ParmGridMediator;
class SingleColumnComboMediator;
class DBSelectionMediator;
class TColumnComboBox;

// The window's state the pages read. The databases go null once one of them closed (the window
// then closes as well); `closed` says so.
struct CRSManagerContext {
    Domain::EPSG::EPSG_DB *referenceDB = nullptr;
    Domain::EPSG::EPSG_DB *userDB = nullptr;
    Domain::EPSG::EPSG_DB *workingDB = nullptr;
    // The database lists and methods are read from when a page has no choice of its own.
    Domain::EPSG::EPSG_DB *defaultDB = nullptr;
    Domain::EPSG::CRSManager *manager = nullptr;
    std::function<bool()> showDeprecated;
    bool closed = false;
};

class TCRSManagerPage : public QWidget {
    Q_OBJECT
public:
    TCRSManagerPage(QWidget *parent, const CRSManagerContext &context, const char *name);
    ~TCRSManagerPage() override;

    // Shows the page's choices and loads its lists again.
    virtual void RefreshPage() = 0;
    // A record of the type (or, allTypes, of any type) was changed in one of the databases.
    virtual void DatabaseChanged(bool allTypes, int entityType);

    // The list mediators, for the page's handlers and the tests.
    ListControlMediator *List(const char *name) const;
    SingleColumnComboMediator *TypeList(const char *name) const;

protected:
    Domain::EPSG::EPSG_DB *ReferenceDB() const { return m_context.referenceDB; }
    Domain::EPSG::EPSG_DB *UserDB() const { return m_context.userDB; }
    Domain::EPSG::EPSG_DB *WorkingDB() const { return m_context.workingDB; }
    Domain::EPSG::EPSG_DB *DefaultDB() const { return m_context.defaultDB; }
    Domain::EPSG::CRSManager *Manager() const { return m_context.manager; }
    bool Closed() const { return m_context.closed; }
    bool ShowDeprecated() const;

    void LoadList(ListControlMediator *list, Domain::EPSG::EPSG_DAO *dao, int kind);
    void ShowSelected(ListControlMediator *list, int entityType, Domain::EPSG::EPSG_DB *db);
    Domain::EPSG::EPSG_DB *ChoiceDB(QButtonGroup *choice) const;
    static void SetPicture(QLabel *label, int picture, int size);
    // The first step of a wizard that makes a record named `name`: false when the name is empty
    // ("Please enter a name for the new <Kind>") or when the default database has a record of
    // that name (read by `findSame`) and the user does not go on.
    bool AcceptNewName(const std::string &name, const std::string &kind,
                       const std::function<void(Domain::EPSG::EPSG_DB *, std::vector<Domain::EPSG::EntitySummary> &)> &findSame);
    // The parameter values typed in a wizard's grid: false, after an error box that names the
    // first parameter whose value cannot be stored (as the grid shows its name) and with its cell
    // current, when there is one.
    static bool AcceptParameters(const ParmGridMediator &parameters, QTableWidget *grid);
    // The scope of a general-information step: false, after an error box that names it and with
    // the focus on it, when it is typed without an extent chosen in `extentList` (a usage needs
    // both; the scope is never dropped in silence).
    bool AcceptScope(const char *extentList, QPlainTextEdit *scope) const;
    // Runs `save` (which saves into the target) and tells how it went: "New <kind> "<name>"
    // successfully created in <label>", or why it was not. True when saved. After a save,
    // `usable` may name what keeps the new record from being used yet (a grid file missing);
    // the message then says so as a warning.
    bool CreateAndReport(Domain::EPSG::EPSG_DB *target, const std::string &label,
                         const std::string &kind, const std::string &name,
                         const std::function<bool()> &save,
                         const std::function<std::string()> &usable = {});

    // The table and database a pick list was last filled from: a pick is a record of those, and
    // goes when the list is filled from another (the same code names another record there).
    struct ListSource {
        int type = -1;
        const Domain::EPSG::EPSG_DB *db = nullptr;
        bool operator==(const ListSource &) const = default;
    };
    static void ForgetPickFromOtherSource(ListControlMediator *list, ListSource &filledFrom,
                                          const ListSource &source);

    // ---- Building blocks of the pages.
    // A row of radio buttons of a button group, ids from 0, in a group box or a plain strip.
    static QWidget *RadioRow(QWidget *parent, QButtonGroup *&group, const QStringList &items,
                             const QString &title, const char *name);
    static TColumnComboBox *MakeCombo(QWidget *parent, const char *name, int width = 0);
    static QPushButton *MakeButton(QWidget *parent, const char *name, const QString &text,
                                   const QString &hint = QString());
    static void Check(QButtonGroup *group, int id);
    // "list [search] [...] [action]": a row of the form layout of `group`, 500 wide list.
    static void AddEntityRow(QWidget *group, const char *name, TColumnComboBox *&list,
                             const char *searchName, QPushButton *&search, const char *displayName,
                             QPushButton *&display, const char *actionName, QPushButton *&action,
                             const QString &actionText);
    struct ListRow {
        TColumnComboBox *combo;
        QButtonGroup *choice;
    };
    // A "label: list [search] [...] [db choice]" row in the parent's form layout.
    static ListRow AddListRow(QWidget *parent, const char *name, const QString &label,
                              QPushButton **search, QPushButton **display, QButtonGroup **choice,
                              QWidget **rowWidget = nullptr);
    // A wizard's general-information step, added to its pages: the database markers, an
    // "Extent:" list with its display button and database choice, a "Scope:" text and the host
    // of the metadata frame, each named with `prefix` ("<prefix>Extent", "<prefix>Scope").
    struct InfoStep {
        QWidget *markers;
        TColumnComboBox *extent;
        QPushButton *extentDisplay;
        QButtonGroup *extentChoice;
        QPlainTextEdit *scope;
        QWidget *metaHost;
    };
    static InfoStep AddInfoStep(QStackedWidget *wizard, const char *panelName,
                                const char *markersName, const std::string &prefix,
                                const char *metaName);

    std::map<std::string, std::unique_ptr<ListControlMediator>> m_lists;
    std::map<std::string, std::unique_ptr<SingleColumnComboMediator>> m_typeLists;
    std::map<QButtonGroup *, std::unique_ptr<DBSelectionMediator>> m_choices;

private:
    const CRSManagerContext &m_context;
};

} // namespace Gui
