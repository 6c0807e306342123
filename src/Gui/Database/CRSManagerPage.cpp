/*
 * Holds what every CRS Manager page shares: lookup of the list mediators a page registers by name,
 * list loading that follows the window's "show deprecated" callback, and wizard checks (new name,
 * parameter grid, scope) that show a message box and return false to stop the step.
 * CreateAndReport runs a save and reports it. The static builders make the radio rows, combos,
 * buttons and form rows the pages are laid out with. The page reads the window's databases through
 * a reference to its CRSManagerContext. A derived page must fill m_lists, m_typeLists and
 * m_choices before List, TypeList or ChoiceDB can find anything.
 */
#include "Gui/Database/CRSManagerPage.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "DB/SQLiteException.h"
#include "Domain/EPSG/Database/EPSG_DB.h"
#include "Domain/EPSG/Database/Filters.h"
#include "Domain/EPSG/Database/RecordUsage.h"
#include "Gui/Database/CRSForms.h"
#include "Gui/Database/CRSMediators.h"
#include "Gui/Database/ColumnControls.h"
#include "Gui/Database/DBFormFactory.h"
#include "Gui/Database/EPSGImages.h"
#include "Domain/EPSG/Management/CRSManager.h"
#include "Gui/Database/ListControlMediators.h"
#include "Gui/FieldReaders.h"
#include "Gui/MessageBoxes.h"
#include "Gui/Shell/Dialogutils.h"
#include "Gui/Shell/ListMediators.h"
#include "Utils/Stringutils.h"

using namespace Domain::EPSG;

namespace Gui {

// The context is held by const reference, not copied, so the page sees the window's later changes
// (databases set to null, closed set). The context must therefore outlive the page.
TCRSManagerPage::TCRSManagerPage(QWidget *parent, const CRSManagerContext &context,
                                 const char *name)
    : QWidget(parent), m_context(context)
{
    setObjectName(name);
}

// Defaulted here because the header only forward-declares the mediator types, and the unique_ptr
// maps need them complete to destroy them.
TCRSManagerPage::~TCRSManagerPage() = default;

// The base ignores change notices; a page whose lists depend on database contents overrides this.
void TCRSManagerPage::DatabaseChanged(bool, int) {}

// Returns null for a name no page registered; the char* is turned into a std::string key for the
// lookup.
ListControlMediator *TCRSManagerPage::List(const char *name) const
{
    const auto found = m_lists.find(name);
    return found == m_lists.end() ? nullptr : found->second.get();
}

SingleColumnComboMediator *TCRSManagerPage::TypeList(const char *name) const
{
    const auto found = m_typeLists.find(name);
    return found == m_typeLists.end() ? nullptr : found->second.get();
}

// An unset callback counts as "do not show deprecated".
bool TCRSManagerPage::ShowDeprecated() const
{
    return m_context.showDeprecated && m_context.showDeprecated();
}

// A null list or DAO leaves the list as it was. The first filter value is 0 when deprecated
// records are shown and 30 otherwise; it is combined with the caller's kind.
void TCRSManagerPage::LoadList(ListControlMediator *list, EPSG_DAO *dao, int kind)
{
    if (!list || !dao)
        return;
    list->LoadWithFilter(dao, CombinedFilter(SimpleFilter(ShowDeprecated() ? 0 : 30), SimpleFilter(kind)));
}

// The form opens over the page's top-level window; nothing happens when either the list or the
// database is null.
void TCRSManagerPage::ShowSelected(ListControlMediator *list, int entityType, EPSG_DB *db)
{
    if (list && db)
        ShowDBForm(entityType, window(), list->GetSelectedCode(), db);
}

// Null for a group that has no mediator in m_choices, as well as when the mediator has no database
// selected.
EPSG_DB *TCRSManagerPage::ChoiceDB(QButtonGroup *choice) const
{
    const auto found = m_choices.find(choice);
    return found == m_choices.end() ? nullptr : found->second->GetSelectedDB();
}

// Any size other than 96 takes the 48-pixel list and scales to `size`. An index outside the list
// gives a null icon, because QList::value returns a default icon.
void TCRSManagerPage::SetPicture(QLabel *label, int picture, int size)
{
    const auto &images = TEPSG_ImagesForm::Instance();
    const QList<QIcon> &list = size == 96 ? images.DBImageList_96 : images.DBImageList_48;
    label->setProperty("picture", picture);
    label->setPixmap(list.value(picture).pixmap(size, size));
}

bool TCRSManagerPage::AcceptNewName(
    const std::string &name, const std::string &kind,
    const std::function<void(EPSG_DB *, std::vector<EntitySummary> &)> &findSame)
{
    // An empty name is refused before any database is read.
    if (name.empty()) {
        WarningBox("Please enter a name for the new " + kind, MsgButtons::Ok);
        return false;
    }
    std::vector<EntitySummary> same;
    // With no default database there is no duplicate check. A database error during the search
    // counts as "no duplicate", so the wizard goes on instead of blocking.
    try {
        if (DefaultDB())
            findSame(DefaultDB(), same);
    } catch (const DB::SQLiteException &) {
        same.clear();
    }
    if (same.empty())
        return true;
    // "CRS" keeps its capitals; "Transformation" becomes "There is already a transformation with
    // the name ...".
    const std::string lowered = kind == "CRS" ? kind : ToLowerText(kind);
    return WarningBox("There is already a " + lowered + " with the name \"" + name + "\".\n\n" +
                          "Do you wish to continue?",
                      MsgButtons::YesNo) == MsgResult::Yes;
}

bool TCRSManagerPage::AcceptParameters(const ParmGridMediator &parameters, QTableWidget *grid)
{
    // These are the cell coordinates used unless ParameterRefusal writes others through the
    // pointers.
    int row = 0, column = 1;
    const std::string refusal = parameters.ParameterRefusal(&row, &column);
    if (refusal.empty())
        return true;
    ErrorBox(refusal, MsgButtons::Ok);
    grid->setCurrentCell(row, column);
    grid->setFocus(Qt::OtherFocusReason);
    return false;
}

bool TCRSManagerPage::AcceptScope(const char *extentList, QPlainTextEdit *scope) const
{
    const std::string refusal = ScopeWithoutExtentRefusal(List(extentList)->GetSelectedCode(),
                                                          scope->toPlainText().toStdString());
    // On refusal, the result of RefuseFieldWithMessage is returned, so the field helper decides
    // the value.
    return refusal.empty() || RefuseFieldWithMessage(scope, refusal);
}

bool TCRSManagerPage::CreateAndReport(EPSG_DB *target, const std::string &label,
                                      const std::string &kind, const std::string &name,
                                      const std::function<bool()> &save,
                                      const std::function<std::string()> &usable)
{
    // The service saves in a transaction of its own and reports a failed commit as well.
    const bool saved = target && save();
    // `save` runs only when there is a target. A null target goes straight to the error box, which
    // then says "no database" instead of asking the manager for its last error.
    const std::string created = "New " + kind + " \"" + name + "\" successfully created in " + label;
    // `usable` is asked only after a successful save, and only when one was passed.
    const std::string problem = saved && usable ? usable() : std::string();
    if (saved && problem.empty())
        InformationBox(created);
    else if (saved)
        WarningBox(created + "\n\nIt cannot be used yet:\n\n" + problem, MsgButtons::Ok);
    else
        ErrorBox("Unable to create new " + kind + " in " + label + ", error message was:\n\n" +
                 (target ? Manager()->GetLastError() : std::string("no database")));
    return saved;
}

void TCRSManagerPage::ForgetPickFromOtherSource(ListControlMediator *list, ListSource &filledFrom,
                                                const ListSource &source)
{
    // With the same table and database the pick is kept; otherwise the list is emptied first, and
    // the caller refills it from the new source.
    if (filledFrom == source)
        return;
    list->Clear();
    filledFrom = source;
}

QWidget *TCRSManagerPage::RadioRow(QWidget *parent, QButtonGroup *&group, const QStringList &items,
                                   const QString &title, const char *name)
{
    // An empty title gives a frameless strip instead of a titled group box.
    QWidget *box = title.isEmpty() ? new QWidget(parent) : new QGroupBox(title, parent);
    box->setObjectName(name);
    auto *layout = new QHBoxLayout(box);
    // The group is parented to the box, so it is deleted with it; button ids equal item indexes.
    group = new QButtonGroup(box);
    group->setObjectName(name);
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items[i], box);
        // For example, name "X" gives buttons "X0", "X1", "X2".
        button->setObjectName(QString(name) + QString::number(i));
        group->addButton(button, i);
        layout->addWidget(button);
    }
    // The first button is checked so that checkedId is a valid id from the start; an empty list
    // leaves it -1.
    if (!items.isEmpty())
        group->button(0)->setChecked(true);
    return box;
}

TColumnComboBox *TCRSManagerPage::MakeCombo(QWidget *parent, const char *name, int width)
{
    auto *combo = new TColumnComboBox(parent);
    combo->setObjectName(name);
    combo->SetDropDownHeight(200);
    // A width of 0 leaves the combo's minimum width unset.
    if (width)
        combo->setMinimumWidth(width);
    return combo;
}

QPushButton *TCRSManagerPage::MakeButton(QWidget *parent, const char *name, const QString &text,
                                         const QString &hint)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setToolTip(hint);
    return button;
}

void TCRSManagerPage::Check(QButtonGroup *group, int id)
{
    // An id the group lacks is ignored.
    if (QAbstractButton *button = group->button(id))
        button->setChecked(true);
}

void TCRSManagerPage::AddEntityRow(QWidget *group, const char *name, TColumnComboBox *&list,
                                   const char *searchName, QPushButton *&search,
                                   const char *displayName, QPushButton *&display,
                                   const char *actionName, QPushButton *&action,
                                   const QString &actionText)
{
    auto *row = new QHBoxLayout;
    list = MakeCombo(group, name, 500);
    search = MakeButton(group, searchName, "");
    display = MakeButton(group, displayName, "...");
    action = MakeButton(group, actionName, actionText);
    for (QWidget *w : {static_cast<QWidget *>(list), static_cast<QWidget *>(search),
                       static_cast<QWidget *>(display), static_cast<QWidget *>(action)})
        row->addWidget(w);
    // The group's layout must be a QFormLayout; the cast is not checked.
    static_cast<QFormLayout *>(group->layout())->addRow(row);
}

TCRSManagerPage::ListRow TCRSManagerPage::AddListRow(QWidget *parent, const char *name,
                                                     const QString &label, QPushButton **search,
                                                     QPushButton **display, QButtonGroup **choice,
                                                     QWidget **rowWidget)
{
    // For example, "TransformationStep" gives "SelectTransformationStepButton"; the strings live
    // until the call below returns.
    const std::string searchName = std::string("Select") + name + "Button";
    const std::string displayName = std::string("Display") + name + "Button";
    TColumnComboBox *combo = AddPanelComboRow(parent, name, label, search, searchName.c_str(),
                                              display, displayName.c_str(), QString());
    combo->setMinimumWidth(300);
    // The combo's parent is the row widget, so the database choice and any buttons added later by
    // the caller share its row.
    QWidget *row = combo->parentWidget();
    QButtonGroup *group = nullptr;
    if (choice) {
        // Each item says which database it is, by its marker and a caption beside it.
        row->layout()->addWidget(RadioRow(row, group, {"EPSG", "User", "Working"}, "",
                                          (std::string(name) + "DB").c_str()));
        // Images are activated before the 16-pixel list is read. If it has fewer than three icons,
        // the buttons past its end get no icon but still get their tooltips.
        TEPSG_ImagesForm::ActivateImages();
        const auto &markers = TEPSG_ImagesForm::Instance().DBImageList_16;
        const char *hints[3] = {"EPSG DB", "User DB", "Working DB"};
        for (int i = 0; i < 3; ++i) {
            if (i < markers.size())
                group->button(i)->setIcon(markers[i]);
            group->button(i)->setToolTip(hints[i]);
        }
        *choice = group;
    }
    if (rowWidget)
        *rowWidget = row;
    // Without `choice` the returned group is null.
    return {combo, group};
}

} // namespace Gui

namespace Gui {

TCRSManagerPage::InfoStep TCRSManagerPage::AddInfoStep(QStackedWidget *wizard,
                                                       const char *panelName,
                                                       const char *markersName,
                                                       const std::string &prefix,
                                                       const char *metaName)
{
    InfoStep step{};
    auto *panel = new QWidget(wizard);
    panel->setObjectName(panelName);
    auto *form = new QFormLayout(panel);
    step.markers = new QWidget(panel);
    step.markers->setObjectName(markersName);
    step.markers->setFixedSize(90, 18);
    form->addRow(QString(), step.markers);
    form->setRowVisible(step.markers, false); // the extent's database choice shows its markers
    const std::string extentName = prefix + "Extent", scopeName = prefix + "Scope";
    // The extent row gets no search button, but does get a display button and a database choice.
    step.extent = AddListRow(panel, extentName.c_str(), "Extent:", nullptr, &step.extentDisplay,
                             &step.extentChoice)
                      .combo;
    step.scope = new QPlainTextEdit(panel);
    step.scope->setObjectName(QString::fromStdString(scopeName));
    form->addRow("Scope:", step.scope);
    step.metaHost = new QWidget(panel);
    step.metaHost->setObjectName(metaName);
    // A vertical layout is given to the host so that a frame placed in it later fills it.
    new QVBoxLayout(step.metaHost);
    form->addRow(step.metaHost);
    // The panel is added after the stack's existing pages; in a two-step wizard it becomes index
    // 1.
    wizard->addWidget(panel);
    return step;
}

} // namespace Gui
