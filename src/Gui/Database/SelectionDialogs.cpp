/*
 * Builds and runs the dialogs through which a window picks an entity, plus helpers for combo boxes
 * whose item data is an entity code. TEntitySearchDialog shows a kind list, an optional extent
 * filter and a filtered entity list. Every change of kind, extent or filter text reruns
 * UpdateEntityList, which asks its EntitySearch for the matching records. ShowModal runs its own
 * event loop until Done hides the dialog and quits that loop; RunSearch then reads the chosen code
 * and deletes the dialog. TTransformationListDialog is a plain QDialog over given operations that
 * asks before a deprecated one is taken.
 */
#include "Gui/Database/SelectionDialogs.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "DB/SQLiteException.h"
#include "Domain/EPSG/Database/EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Area_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Extent_EPSG_DAO.h"
#include "Domain/EPSG/Entities/CoordOp.h"
#include "Domain/EPSG/Entities/EntityTypes.h"
#include "Gui/Database/ColumnControls.h"
#include "Gui/Database/DBFormFactory.h"
#include "Gui/Database/EPSGImages.h"
#include "Gui/Database/ListControlMediators.h"
#include "Gui/Logic/EntitySearch.h"
#include "Gui/Logic/SelectionRules.h"
#include "Gui/MessageBoxes.h"

using namespace Domain::EPSG;

namespace Gui {

// ---- TEntitySearchDialog ------------------------------------------------------------------------

namespace {
// Adds a child panel to the column. With a positive height the panel is fixed at that height and
// gets stretch 0. With 0 or less it gets stretch 1, so it takes up the spare vertical space.
QWidget *Panel(QWidget *parent, QVBoxLayout *column, int height)
{
    auto *panel = new QWidget(parent);
    if (height > 0)
        panel->setFixedHeight(height);
    column->addWidget(panel, height > 0 ? 0 : 1);
    return panel;
}
} // namespace

// The order matters here: widgets first, then the mediators, then the connections, and ShowEntity
// last. ShowEntity fills the kind list and both lists through m_extentList and m_entityList, so
// those must already exist when it runs.
TEntitySearchDialog::TEntitySearchDialog(QWidget *owner, const std::string &caption, EPSG_DB *db,
                                         std::unique_ptr<EntitySearch> search)
    : DBForm(owner, db), m_search(std::move(search))
{
    setObjectName("EntitySearchDialog");
    setWindowFlag(Qt::Dialog, true);
    // Wide enough for long CRS names ("ED50 / 3-degree Gauss-Kruger zone 13") in the list.
    resize(600, 640);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    auto *header = new QLabel("Type", Panel(this, column, 25));
    header->setObjectName("SelectionHeaderLabel");
    SelectionList = new QListWidget(this);
    SelectionList->setObjectName("SelectionList");
    SelectionList->setFixedHeight(104);
    column->addWidget(SelectionList);
    auto *extentHeader = Panel(this, column, 48);
    auto *extentHeaderRow = new QHBoxLayout(extentHeader);
    FilterByExtent = new QCheckBox("Filter by Extent", extentHeader);
    FilterByExtent->setObjectName("FilterByExtent");
    ExtentHeaderLabel = new QLabel("Extent", extentHeader);
    extentHeaderRow->addWidget(FilterByExtent);
    extentHeaderRow->addWidget(ExtentHeaderLabel, 1);
    ExtentPanel = Panel(this, column, 162);
    ExtentPanel->setObjectName("ExtentPanel");
    auto *extentColumn = new QVBoxLayout(ExtentPanel);
    auto *extentFilterRow = new QHBoxLayout();
    ExtentFilter = new QLineEdit(ExtentPanel);
    ExtentFilter->setObjectName("ExtentFilter");
    ClearExtentFilterButton = new QToolButton(ExtentPanel);
    ClearExtentFilterButton->setObjectName("ClearExtentFilterButton");
    ClearExtentFilterButton->setToolTip("Clear filter");
    extentFilterRow->addWidget(new QLabel("Filter:", ExtentPanel));
    extentFilterRow->addWidget(ExtentFilter, 1);
    extentFilterRow->addWidget(ClearExtentFilterButton);
    extentColumn->addLayout(extentFilterRow);
    ExtentList = new TColumnListBox(ExtentPanel);
    ExtentList->setObjectName("ExtentList");
    extentColumn->addWidget(ExtentList, 1);
    // As high as its caption and filter row need, so the filter box is never squashed.
    auto *entityHeader = new QWidget(this);
    entityHeader->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    column->addWidget(entityHeader);
    auto *entityHeaderColumn = new QVBoxLayout(entityHeader);
    entityHeaderColumn->setContentsMargins(0, 4, 0, 4);
    EntityHeaderLabel = new QLabel(entityHeader);
    EntityHeaderLabel->setObjectName("EntityHeaderLabel");
    auto *entityFilterRow = new QHBoxLayout();
    EntityFilter = new QLineEdit(entityHeader);
    EntityFilter->setObjectName("EntityFilter");
    ClearEntityFilterButton = new QToolButton(entityHeader);
    ClearEntityFilterButton->setObjectName("ClearEntityFilterButton");
    ClearEntityFilterButton->setToolTip("Clear filter");
    entityFilterRow->addWidget(new QLabel("Filter:", entityHeader));
    entityFilterRow->addWidget(EntityFilter, 1);
    entityFilterRow->addWidget(ClearEntityFilterButton);
    entityHeaderColumn->addWidget(EntityHeaderLabel);
    entityHeaderColumn->addLayout(entityFilterRow);
    EntityList = new TColumnListBox(this);
    EntityList->setObjectName("EntityList");
    column->addWidget(EntityList, 1);
    auto *buttons = Panel(this, column, 33);
    auto *buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    OkBtn = new QPushButton("OK", buttons);
    OkBtn->setObjectName("OkBtn");
    OkBtn->setDefault(true);
    CancelBtn = new QPushButton("Cancel", buttons);
    CancelBtn->setObjectName("CancelBtn");
    DetailsBtn = new QPushButton("Details", buttons);
    DetailsBtn->setObjectName("DetailsBtn");
    buttonRow->addWidget(OkBtn);
    buttonRow->addWidget(CancelBtn);
    buttonRow->addStretch(1);
    buttonRow->addWidget(DetailsBtn);

    setWindowTitle(QString::fromStdString(caption));
    EntityHeaderLabel->setText(QString::fromStdString(m_search->GetCaption()));
    // resizeEvent checks these two mediators for null, because until this point they do not exist.
    m_extentList = std::make_unique<ColumnListBoxMediator>(ExtentList, 0);
    m_entityList = std::make_unique<CRS_ColumnListBoxMediator>(EntityList);
    TEPSG_ImagesForm::SetButtonImage(ClearExtentFilterButton, 1);
    TEPSG_ImagesForm::SetButtonImage(ClearEntityFilterButton, 1);

    // A click always sets the kind and reruns the search, even when the clicked row is already the
    // current kind.
    connect(SelectionList, &QListWidget::itemClicked, this, [this] {
        m_search->SetCurrentKind(SelectionList->currentRow());
        UpdateEntityList();
    });
    // Covers moves made with the keyboard. The guard skips row -1, which a cleared list reports,
    // and skips a row that is already the current kind, so the search is not rerun without a
    // change.
    connect(SelectionList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row != m_search->GetCurrentKind()) {
            m_search->SetCurrentKind(row);
            UpdateEntityList();
        }
    });
    // Checking the box shows the extent panel and unchecking it hides it. The entity list is rerun
    // either way, because the extent code it filters by switches between the selected extent and
    // 0.
    connect(FilterByExtent, &QCheckBox::toggled, this, [this] {
        UpdateExtentList();
        UpdateEntityList();
    });
    // Reloading the extent list happens under a signal blocker, so this slot fires only for the
    // user's own selection changes. Each reload is followed by an explicit UpdateEntityList call
    // instead.
    connect(ExtentList, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateEntityList(); });
    connect(ExtentFilter, &QLineEdit::textChanged, this, [this] {
        UpdateExtentList();
        UpdateEntityList();
    });
    connect(ClearExtentFilterButton, &QToolButton::clicked, this, [this] {
        ExtentFilter->setText(QString());
        UpdateExtentList();
        UpdateEntityList();
    });
    connect(EntityFilter, &QLineEdit::textChanged, this, [this] { UpdateEntityList(); });
    connect(ClearEntityFilterButton, &QToolButton::clicked, this, [this] {
        EntityFilter->setText(QString());
        UpdateEntityList();
    });
    connect(EntityList, &QTreeWidget::itemDoubleClicked, this, [this] { ShowSelectedDetails(); });
    connect(DetailsBtn, &QPushButton::clicked, this, [this] { ShowSelectedDetails(); });
    connect(OkBtn, &QPushButton::clicked, this, [this] { OkBtnClick(); });
    // Cancel goes through Done, not QDialog::reject, because the dialog's modal loop is the one
    // ShowModal runs and only Done ends it.
    connect(CancelBtn, &QPushButton::clicked, this, [this] { Done(QDialog::Rejected); });
    PlaceAt(0, 0);
    ShowEntity();
}

TEntitySearchDialog::~TEntitySearchDialog() = default;

// The constructor is protected, so dialogs are made only through these friend factories. Each
// factory hands a new search of its kind to the dialog, and the caller owns the dialog it returns;
// RunSearch takes it into a unique_ptr.
TEntitySearchDialog *CreateCRSSearchDialog(QWidget *owner, const std::string &caption, int scope,
                                           EPSG_DB *db, bool includeDeprecated)
{
    return new TEntitySearchDialog(owner, caption, db,
                                   std::make_unique<CRSEntitySearch>(scope, db, includeDeprecated));
}

TEntitySearchDialog *CreateCoordOpSearchDialog(QWidget *owner, const std::string &caption,
                                               int scope, EPSG_DB *db, bool includeDeprecated)
{
    return new TEntitySearchDialog(
        owner, caption, db, std::make_unique<CoordOpEntitySearch>(scope, db, includeDeprecated));
}

// Hands the candidates to the search and then rebuilds the kind list and both lists, so the
// candidates show at once. SelectTransformation calls this before the dialog runs.
void TEntitySearchDialog::SetCandidates(const std::vector<EntitySummary> &candidates)
{
    m_search->SetCandidates(candidates);
    ShowEntity();
}

void TEntitySearchDialog::ShowEntity()
{
    // Blocked so that clearing and refilling the kinds never reaches the row-change slots. The
    // lists are refreshed once, below.
    const QSignalBlocker block(SelectionList);
    SelectionList->clear();
    for (const std::string &kind : m_search->GetKinds())
        SelectionList->addItem(QString::fromStdString(kind));
    SelectionList->setCurrentRow(m_search->GetCurrentKind());
    UpdateExtentList();
    UpdateEntityList();
}

void TEntitySearchDialog::UpdateExtentList()
{
    // When extent filtering is off, the header is dimmed and the panel hidden, but the extent list
    // is not reloaded. UpdateEntityList ignores that list by passing an extent code of 0.
    if (!FilterByExtent->isChecked()) {
        ExtentHeaderLabel->setEnabled(false);
        ExtentPanel->hide();
        return;
    }
    ExtentHeaderLabel->setEnabled(true);
    ExtentPanel->show();
    // Without a database the panel is shown but left unfilled.
    if (!m_db)
        return;
    const std::string text = ExtentFilter->text().toStdString();
    // Blocked so that reloading does not fire itemSelectionChanged and rerun the entity search
    // part-way. Every caller runs UpdateEntityList afterwards.
    const QSignalBlocker block(ExtentList);
    // A database on the V10 data model is filtered through the extent table; any other goes
    // through the area table. An empty filter text gives a default Filter, and any other text
    // gives a partial match on name or code.
    if (m_db->IsV10DataModel())
        m_extentList->LoadWithFilter(m_db->ExtentDAO.get(),
                                     text.empty() ? Filter() : FilterByPartialExtentNameOrCode(text));
    else
        m_extentList->LoadWithFilter(m_db->AreaDAO.get(),
                                     text.empty() ? Filter() : FilterByPartialAreaNameOrCode(text));
}

void TEntitySearchDialog::UpdateEntityList()
{
    // The extent code is 0 whenever the box is unchecked, whatever row the extent list still
    // shows.
    const int extentCode = FilterByExtent->isChecked() ? m_extentList->GetSelectedCode() : 0;
    // The record picked stays picked while the list still holds it; else the first is.
    m_entityList->Fill(m_search->Find(extentCode, EntityFilter->text().toStdString()));
    // If Fill left no row picked, the first row is picked. An empty list keeps index -1, and
    // OkBtnClick refuses that.
    if (m_entityList->GetItemIndex() < 0 && m_entityList->GetCount() > 0)
        m_entityList->SetItemIndex(0);
}

void TEntitySearchDialog::ShowSelectedDetails()
{
    // Opens the detail form for the entity type the search covers, at the selected record. Both
    // the Details button and a double-click lead here.
    ShowDBForm(m_search->GetEntityType(), this, m_entityList->GetSelectedCode(), m_db);
}

void TEntitySearchDialog::OkBtnClick()
{
    if (m_entityList->GetItemIndex() < 0) {
        ErrorBox("No Coordinate Reference System selected\n\n", MsgButtons::Ok);
        return;
    }
    m_chosenCode = m_entityList->GetSelectedCode();
    // The search is told of the code only on OK, so a cancelled dialog leaves what it remembers
    // unchanged.
    m_search->RememberCode(m_chosenCode);
    Done(QDialog::Accepted);
}

// Every way out ends here: OK, Cancel, Escape and the close box. Any result other than Accepted
// sets the chosen code to 0, so GetChosenCode reads 0 after a cancel even if an earlier OK had set
// it.
void TEntitySearchDialog::Done(int result)
{
    m_result = result;
    if (result != QDialog::Accepted)
        m_chosenCode = 0;
    hide();
    // m_loop is set only while ShowModal runs. If the dialog was shown some other way, Done just
    // hides it.
    if (m_loop)
        m_loop->quit();
}

// m_result starts as Rejected, so a loop that ends without going through Done reports a cancel.
// m_loop points at the local loop only while exec runs, and it is cleared before that loop goes
// out of scope.
int TEntitySearchDialog::ShowModal()
{
    m_result = QDialog::Rejected;
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    QEventLoop loop;
    m_loop = &loop;
    loop.exec(QEventLoop::DialogExec);
    m_loop = nullptr;
    return m_result;
}

void TEntitySearchDialog::keyPressEvent(QKeyEvent *event)
{
    // As in any dialog: Escape cancels, Return or Enter (the filters and lists pass them on)
    // presses OK.
    switch (event->key()) {
    case Qt::Key_Escape: Done(QDialog::Rejected); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A disabled OK button is not clicked. The key is consumed either way and is not passed to
        // the base class.
        if (OkBtn->isEnabled())
            OkBtn->click();
        return;
    // Every other key goes to DBForm as usual.
    default: DBForm::keyPressEvent(event);
    }
}

void TEntitySearchDialog::closeEvent(QCloseEvent *event)
{
    // The caller destroys the dialog after reading it.
    event->accept();
    // Accepting the close and reporting Rejected ends ShowModal's loop just as Cancel does.
    Done(QDialog::Rejected);
}

void TEntitySearchDialog::resizeEvent(QResizeEvent *event)
{
    DBForm::resizeEvent(event);
    // Called after the base class has resized, so each mediator fits its columns to the new width.
    if (m_extentList)
        m_extentList->AdjustColumnWidths();
    if (m_entityList)
        m_entityList->AdjustColumnWidths();
}

// ---- TTransformationListDialog ------------------------------------------------------------------

TTransformationListDialog::TTransformationListDialog(QWidget *owner,
                                                     const std::vector<CoordOp *> &operations,
                                                     EPSG_DB *db)
    : QDialog(owner), m_operations(operations), m_db(db)
{
    // A QDialog run with exec, unlike the search dialog. It keeps the operation pointers it was
    // given and returns one of them, never a copy.
    setObjectName("TransformationListDialog");
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowTitle("Select Transformation");
    resize(514, 416);
    auto *column = new QVBoxLayout(this);
    auto *prompt = new QLabel("Choose the transformation to apply. Deprecated ones are listed last.", this);
    prompt->setWordWrap(true);
    column->addWidget(prompt);
    TransList = new TColumnListBox(this);
    TransList->setObjectName("TransList");
    column->addWidget(TransList, 1);
    auto *row = new QHBoxLayout();
    OKButton = new QPushButton("OK", this);
    OKButton->setObjectName("OKButton");
    CancelButton = new QPushButton("Cancel", this);
    CancelButton->setObjectName("CancelButton");
    CRSDetailsButton = new QPushButton("Details", this);
    CRSDetailsButton->setObjectName("CRSDetailsButton");
    row->addWidget(OKButton);
    row->addWidget(CancelButton);
    row->addStretch(1);
    row->addWidget(CRSDetailsButton);
    column->addLayout(row);
    m_list = std::make_unique<ColumnListBoxMediator>(TransList, 0);
    std::vector<EntitySummary> summaries;
    // The summaries follow the order of the given operations. Each one is keyed by the operation's
    // code, which OKButtonClick later matches back to the operation.
    for (const CoordOp *op : m_operations) {
        EntitySummary summary;
        summary.code = op->GetCode();
        // Said in words too: the mark column alone is easily missed.
        summary.name = op->GetName() + (op->metadata.deprecated ? " (deprecated)" : "");
        summary.deprecated = op->metadata.deprecated;
        summaries.push_back(summary);
    }
    m_list->Fill(summaries);
    // After Fill, no row is picked, so nothing is taken unless the user picks a row.
    m_list->SetItemIndex(-1);
    // accept runs only when OKButtonClick returns true. If the user declines a deprecated
    // operation, the list stays open.
    connect(OKButton, &QPushButton::clicked, this, [this] {
        if (OKButtonClick())
            accept();
    });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(CRSDetailsButton, &QPushButton::clicked, this, [this] { ShowSelectedOperation(); });
    connect(TransList, &QTreeWidget::itemDoubleClicked, this, [this] { ShowSelectedOperation(); });
}

TTransformationListDialog::~TTransformationListDialog() = default;

bool TTransformationListDialog::OKButtonClick()
{
    const int code = m_list->GetSelectedCode();
    // Reset first, so a choice from an earlier OK cannot survive a later one. The first operation
    // whose code matches the selected code is taken.
    m_choice = nullptr;
    for (CoordOp *op : m_operations)
        if (op->GetCode() == code) {
            m_choice = op;
            break;
        }
    // A deprecated operation is taken only when the user says so, knowing what replaces it;
    // otherwise the list stays open for another choice.
    if (m_choice && m_choice->metadata.deprecated &&
        WarningBox(DeprecatedOperationQuestion(m_db, *m_choice), MsgButtons::YesNo | MsgButtons::DefaultSecond) !=
            MsgResult::Yes) {
        m_choice = nullptr;
        return false;
    }
    return true;
}

void TTransformationListDialog::ShowSelectedOperation()
{
    ShowDBForm(etCoordOp, this, m_list->GetSelectedCode(), m_db);
}

// ---- Selection helpers --------------------------------------------------------------------------

namespace {
// Takes ownership at once, so the dialog is deleted on return whatever happens, and only after its
// code has been read. Any result other than Accepted gives 0.
int RunSearch(TEntitySearchDialog *dialog)
{
    std::unique_ptr<TEntitySearchDialog> owned(dialog);
    const int result = dialog->ShowModal();
    return result == QDialog::Accepted ? dialog->GetChosenCode() : 0;
}
} // namespace

int SelectCRS(const std::string &caption, int scope, EPSG_DB *db, bool includeDeprecated)
{
    // 0 means no choice throughout these helpers. Without a database, 0 is returned before any
    // dialog is built.
    if (!db)
        return 0;
    return RunSearch(CreateCRSSearchDialog(nullptr, caption, scope, db, includeDeprecated));
}

int SelectCoordOp(const std::string &caption, int scope, EPSG_DB *db, bool includeDeprecated)
{
    if (!db)
        return 0;
    return RunSearch(CreateCoordOpSearchDialog(nullptr, caption, scope, db, includeDeprecated));
}

int SelectTransformation(const std::string &caption, int scope,
                         const std::vector<EntitySummary> &candidates, EPSG_DB *db)
{
    if (!db)
        return 0;
    // Deprecated operations are included, and the candidates are set before RunSearch, so the
    // modal dialog opens already showing them.
    TEntitySearchDialog *dialog = CreateCoordOpSearchDialog(nullptr, caption, scope, db, true);
    dialog->SetCandidates(candidates);
    return RunSearch(dialog);
}

CoordOp *ShowTransformationListDialog(const std::vector<CoordOp *> &operations, EPSG_DB *db)
{
    TTransformationListDialog dialog(nullptr, operations, db);
    dialog.exec();
    // Even on Accepted the choice can be null, if OK found no matching operation.
    return dialog.result() == QDialog::Accepted ? dialog.GetChoice() : nullptr;
}

CoordOp *ChooseTransformation(EPSG_DB *db, Entity *sourceCRS, Entity *targetCRS, bool *reversed,
                              int *offered)
{
    // Delegates to the overload that takes the chooser as a function. The lambda captures db so
    // that the list dialog can open detail forms.
    return ChooseTransformation(
        db, sourceCRS, targetCRS, reversed,
        [db](const std::vector<CoordOp *> &operations) { return ShowTransformationListDialog(operations, db); },
        offered);
}

void FillItemsFromSummaries(QComboBox *combo, const std::vector<EntitySummary> &summaries,
                            bool withCode)
{
    // Blocked so that clearing and adding items emit nothing to the form's slots. Each item's data
    // is its code. With withCode, code 1234 and name "X" give the text "1234  X", with two spaces.
    const QSignalBlocker block(combo);
    combo->clear();
    for (const EntitySummary &summary : summaries) {
        const QString name = QString::fromStdString(summary.name);
        combo->addItem(withCode ? QString::number(summary.code) + "  " + name : name,
                       summary.code);
    }
}

namespace {
void Refill(QComboBox *combo, Domain::EPSG::EPSG_DAO *dao, const Filter &filter, bool withCode)
{
    // A null combo or DAO leaves the combo untouched.
    if (!combo || !dao)
        return;
    std::vector<EntitySummary> summaries;
    try {
        dao->GetSummaries(summaries, filter);
    } catch (const DB::SQLiteException &) {
        // A database error leaves the combo empty instead of passing the exception on.
        summaries.clear();
    }
    // The old code is read before the refill clears the combo. RefilledIndex then gets that code
    // together with the new codes in list order.
    const int oldCode = GetSelectedComboCode(combo);
    FillItemsFromSummaries(combo, summaries, withCode);
    std::vector<int> codes;
    codes.reserve(summaries.size());
    for (const EntitySummary &summary : summaries)
        codes.push_back(summary.code);
    // This is the only change made outside the blocker in FillItemsFromSummaries, so listeners see
    // at most this one index change, not the clear and the adds.
    combo->setCurrentIndex(RefilledIndex(oldCode, codes));
}
} // namespace

void FillComboWithEntities(QComboBox *combo, Domain::EPSG::EPSG_DAO *dao)
{
    Refill(combo, dao, NoFilter(), false);
}

void FillComboWithFilteredEntities(QComboBox *combo, Domain::EPSG::EPSG_DAO *dao, int filterKind)
{
    Refill(combo, dao, SimpleFilter(filterKind), false);
}

void FillComboWithFilteredEntities(QComboBox *combo, Domain::EPSG::EPSG_DAO *dao, const Filter &filter)
{
    Refill(combo, dao, filter, false);
}

// Same as FillComboWithEntities, but each item's text starts with its code.
void FillComboWithCodedEntities(QComboBox *combo, Domain::EPSG::EPSG_DAO *dao)
{
    Refill(combo, dao, NoFilter(), true);
}

void SelectComboEntity(QComboBox *combo, const Entity *entity)
{
    if (entity)
        SelectComboCode(combo, entity->GetCode());
}

void SelectComboCode(QComboBox *combo, int code)
{
    // Code 0 stands for none and leaves the current choice as it is. A code that is not in the
    // list also leaves it, and when several items match, the first wins. Unlike filling, this does
    // emit the combo's signals.
    if (!combo || code == 0)
        return;
    for (int i = 0; i < combo->count(); ++i) {
        const int itemCode = combo->itemData(i).toInt();
        if (itemCode != 0 && itemCode == code) {
            combo->setCurrentIndex(i);
            return;
        }
    }
}

void SetComboPlaceholder(QComboBox *combo, const QString &text)
{
    if (!combo)
        return;
    const QSignalBlocker block(combo);
    // The index is read before the placeholder changes, and it is put back only if Qt moved it.
    const int chosen = combo->currentIndex();
    combo->setPlaceholderText(text);
    if (combo->currentIndex() != chosen)
        combo->setCurrentIndex(chosen);
}

int GetSelectedComboCode(const QComboBox *combo)
{
    // Gives 0 for a null combo or no current item. Otherwise it gives the item data as an int,
    // which QVariant::toInt returns as 0 when the data is not a number.
    if (!combo || combo->currentIndex() < 0)
        return 0;
    return combo->currentData().toInt();
}

int GetSelectedListCode(const QListWidget *list)
{
    if (!list || list->currentRow() < 0)
        return 0;
    // The code is kept under Qt::UserRole; 0 for a null list or no current row.
    return list->currentItem()->data(Qt::UserRole).toInt();
}

} // namespace Gui
