#include "Gui/Database/DBTableForm.h"

#include "Gui/Database/ColumnControls.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include <QAbstractTableModel>
#include <QFileDialog>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "App/ApplicationConstants.h"
#include "DB/SQLiteException.h"
#include "Domain/EPSG/Database/Tables/CoordOp_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Datum_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Ellipsoid_EPSG_DAO.h"
#include "Domain/EPSG/Entities/EntityTypes.h"
#include "Domain/EPSG/Management/CRSManager.h"
#include "Gui/Database/DBFormFactory.h"
#include "Gui/Database/DataMenu.h"
#include "Gui/Database/DeleteQuestion.h"
#include "Gui/Logic/CRSWindowRules.h"
#include "Gui/Logic/DBCaptionSuffix.h"
#include "Gui/Logic/DataTableRows.h"
#include "Gui/Logic/DataTables.h"
#include "Gui/Logic/ListPicks.h"
#include "Gui/MessageBoxes.h"
#include "Gui/Shell/GridDialogs.h"
#include "Gui/Shell/ListMediators.h"
#include "Gui/Shell/WorkProgress.h"
#include "Utils/Fileutils.h"
#include "Utils/Stringutils.h"
#include "Gui/FieldReaders.h"

using namespace Domain::EPSG;

namespace Gui {

// ---- The grid's model and the grid dialogs' view of it -------------------------------------------

// Row 0 of the table gives the column headings, column 0 the row headings.
class TextTableModel : public QAbstractTableModel {
public:
    TextTableModel(QObject *parent, TextTable *table) : QAbstractTableModel(parent), m_table(table) {}
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : std::max(m_table->RowCount() - 1, 0);
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : std::max(m_table->ColumnCount() - 1, 0);
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        return QString::fromStdString(m_table->Cell(index.row() + 1, index.column() + 1));
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        return QString::fromStdString(orientation == Qt::Horizontal ? m_table->Cell(0, section + 1)
                                                                    : m_table->Cell(section + 1, 0));
    }
    void Reset()
    {
        beginResetModel();
        endResetModel();
    }
    // The table's row `row` (from 1) was written again; `before` holds its texts as they were.
    // Each cell whose text changed is told by itself: the grid repaints just that cell, where a
    // range of cells had it repaint the row's whole width, and with the row's heading told too,
    // lay out and repaint all it showed, at every save.
    void RowWritten(int row, const std::vector<std::string> &before)
    {
        const auto changed = [&](int column) {
            return static_cast<std::size_t>(column) >= before.size() ||
                   before[static_cast<std::size_t>(column)] != m_table->Cell(row, column);
        };
        for (int column = 1; column < m_table->ColumnCount(); ++column)
            if (changed(column))
                emit dataChanged(index(row - 1, column - 1), index(row - 1, column - 1));
        if (changed(0))
            emit headerDataChanged(Qt::Vertical, row - 1, row - 1);
    }
    // The row headings (column 0) of the table's rows `first`..`last` (from 1) were written again;
    // their cells were not.
    void RowHeadingsChanged(int first, int last) { emit headerDataChanged(Qt::Vertical, first - 1, last - 1); }
    // Removes the table's row `row` (from 1) while the view hears of it.
    void RemoveRow(int row)
    {
        beginRemoveRows({}, row - 1, row - 1);
        m_table->RemoveRow(row);
        endRemoveRows();
    }
    // Makes room for `count` more rows at the table's end, filled by `fill` while the view waits.
    template <class Fill> void AppendRows(int count, Fill fill)
    {
        const int first = rowCount();
        beginInsertRows({}, first, first + count - 1);
        m_table->SetRowCount(m_table->RowCount() + count);
        fill();
        endInsertRows();
    }

private:
    TextTable *m_table;
};

class TextTableGrid : public GridAccess {
public:
    TextTableGrid(TextTable *table, TextTableModel *model, QTableView *view)
        : m_table(table), m_model(model), m_view(view)
    {
    }
    int ColCount() const override { return m_table->ColumnCount(); }
    int RowCount() const override { return m_table->RowCount(); }
    int FixedCols() const override { return 1; }
    int FixedRows() const override { return 1; }
    std::string Cell(int col, int row) const override { return m_table->Cell(row, col); }
    void SetCell(int col, int row, const std::string &text) override
    {
        m_table->SetCell(row, col, text);
    }
    void SetRowCount(int rows) override
    {
        m_table->SetRowCount(rows);
        m_model->Reset();
    }
    int CurrentCol() const override
    {
        return m_view->currentIndex().isValid() ? m_view->currentIndex().column() + 1 : 1;
    }
    int CurrentRow() const override
    {
        return m_view->currentIndex().isValid() ? m_view->currentIndex().row() + 1 : 0;
    }
    void SetCurrentCell(int col, int row) override
    {
        m_view->setCurrentIndex(m_model->index(row - 1, std::max(col - 1, 0)));
    }
    bool RowSelect() const override { return true; }

private:
    TextTable *m_table;
    TextTableModel *m_model;
    QTableView *m_view;
};

namespace {

TDBTable::StationFormOpener &StationOpener()
{
    static TDBTable::StationFormOpener opener;
    return opener;
}
} // namespace

void TDBTable::SetStationFormOpener(StationFormOpener opener)
{
    StationOpener() = std::move(opener);
}

// ---- Window --------------------------------------------------------------------------------------

TDBTable::TDBTable(QWidget *owner, StationFile *stations, EPSG_DB *db)
    : DBForm(owner, db), m_stations(stations)
{
    setObjectName("DBTable");
    setWindowTitle("DBTable");
    resize(717, 487);
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto *layout = new QVBoxLayout(this);
    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName("MainMenu");
    layout->setMenuBar(MainMenu);
    QMenu *file = MainMenu->addMenu("&File");
    connect(file->addAction("&Dump Table to File"), &QAction::triggered, this, [this] {
        QFileDialog dialog(this, "Save", windowTitle() + ".csv",
                           "Comma Separated Values (csv) (*.csv);;All files (*.*)");
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix("csv");
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            DumpTable(dialog.selectedFiles().first().toStdString());
    });
    connect(file->addAction("E&xit"), &QAction::triggered, this, &QWidget::close);
    DataMenu = MainMenu->addMenu("&Data");
    QMenu *search = MainMenu->addMenu("&Search");
    connect(search->addAction("&Find"), &QAction::triggered, this, [this] {
        if (SearchDialog)
            SearchDialog->ShowFind();
    });
    QMenu *filter = MainMenu->addMenu("F&ilter");
    connect(filter->addAction("&Filter"), &QAction::triggered, this, [this] { FilterClick(); });
    connect(filter->addAction("&Remove Filter"), &QAction::triggered, this,
            [this] { RemoveFilterClick(); });

    Toolbar = new QWidget(this);
    Toolbar->setObjectName("Toolbar");
    auto *bar = new QHBoxLayout(Toolbar);
    bar->setContentsMargins(2, 2, 2, 2);
    const auto button = [&](QPushButton *&b, const char *name, const char *text) {
        b = new QPushButton(text, Toolbar);
        b->setObjectName(name);
        bar->addWidget(b);
    };
    button(FormBtn, "FormBtn", "Form");
    button(NewBtn, "NewBtn", "New");
    button(CopyBtn, "CopyBtn", "Copy");
    button(DeleteBtn, "DeleteBtn", "Delete");
    bar->addWidget(new QLabel("Enter Code:", Toolbar));
    QuickCode = new QLineEdit(Toolbar);
    QuickCode->setObjectName("QuickCode");
    QuickCode->setFixedWidth(73);
    QuickCode->installEventFilter(this);
    bar->addWidget(QuickCode);
    button(QuickCodeGoButton, "QuickCodeGoButton", "Go");
    bar->addStretch(1);
    layout->addWidget(Toolbar);

    Grid = new QTableView(this);
    Grid->setObjectName("Grid");
    m_model = new TextTableModel(this, &m_table);
    Grid->setModel(m_model);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    Grid->verticalHeader()->setDefaultSectionSize(20);
    Grid->horizontalHeader()->setMinimumSectionSize(10);
    Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    Grid->installEventFilter(this);
    const auto pickChanged = [this] {
        if (HasPick())
            m_pickGone = false;
        NotePickedStations();
    };
    connect(Grid->selectionModel(), &QItemSelectionModel::selectionChanged, this, pickChanged);
    connect(Grid->selectionModel(), &QItemSelectionModel::currentChanged, this, pickChanged);
    m_columnWidths = new FollowedColumnWidths(Grid);
    layout->addWidget(Grid, 1);
    MissingTableNote = new QLabel(this);
    MissingTableNote->setObjectName("MissingTableNote");
    MissingTableNote->setWordWrap(true);
    MissingTableNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    MissingTableNote->setTextFormat(Qt::PlainText);
    // The command it may give can be copied.
    MissingTableNote->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    MissingTableNote->setMargin(8);
    MissingTableNote->hide();
    layout->addWidget(MissingTableNote, 1);
    m_gridAccess = std::make_unique<TextTableGrid>(&m_table, m_model, Grid);

    connect(FormBtn, &QPushButton::clicked, this, [this] { ShowRowForm(); });
    connect(NewBtn, &QPushButton::clicked, this, [this] { NewBtnClick(false); });
    connect(CopyBtn, &QPushButton::clicked, this, [this] { NewBtnClick(true); });
    connect(DeleteBtn, &QPushButton::clicked, this, [this] { DeleteBtnClick(); });
    connect(QuickCodeGoButton, &QPushButton::clicked, this, [this] { QuickCodeGoButtonClick(); });
    connect(Grid, &QTableView::doubleClicked, this, [this] { ShowRowForm(); });

    SearchDialog = new TGridSearchDialog(this, nullptr, nullptr, m_gridAccess.get(), false);
    m_quickView = std::make_unique<DBQuickView>(db, &m_table);
    BuildDataMenu(DataMenu, [this](int type) { DataClick(type); }, db ? db->GetDataModel() : 1);
    if (m_stations)
        m_stations->AttachObserver(this);
}

TDBTable::~TDBTable()
{
    if (m_stations)
        m_stations->DetachObserver(this);
    // The grid and its model go while the table they show still exists: the grid's headers ask
    // the model for texts until the grid is destroyed.
    delete Grid;
    Grid = nullptr;
    delete m_model;
    m_model = nullptr;
    m_quickView.reset();
}

bool TDBTable::HasDetailForm(int type)
{
    static const std::set<int> types = {1, 4, 5, 6, 7, 8, 9, 10, 14, 20, 21, 23, 25, 27, 28, 29, 30, 33};
    return types.count(type) != 0;
}

bool TDBTable::CanEditTable(int type)
{
    return type == 6 || type == 14 || type == 20 || type == 27 || type == 28 || type == 29 ||
           type == 30;
}

int TDBTable::CurrentRow() const
{
    return m_gridAccess->CurrentRow();
}

void TDBTable::SelectRows(int first, int last)
{
    Grid->clearSelection();
    const QModelIndex top = m_model->index(first - 1, 0);
    const QModelIndex bottom = m_model->index(last - 1, std::max(m_model->columnCount() - 1, 0));
    Grid->selectionModel()->select(QItemSelection(top, bottom),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    Grid->selectionModel()->setCurrentIndex(top, QItemSelectionModel::NoUpdate);
}

void TDBTable::ShowTable(int type, bool fitColumns)
{
    TWaitCursor wait;
    m_type = type;
    m_filtered = false;
    if (fitColumns)
        m_pickGone = false; // a table shown afresh
    // The station table comes from the station file, not from the database.
    setWindowTitle(QString::fromStdString(
        type == 27 ? DataTableName(type) + " - " + (m_stations ? m_stations->GetFileName() : "")
                   : DataTableName(type) + DBCaptionSuffix(m_db)));
    m_table.SetRowCount(0);
    m_table.SetRowCount(2);
    bool failed = false;
    try {
        if (type == 27)
            m_recordCount = m_stations ? FillStationTable(m_table, *m_stations, m_db, ReportWorkProgress) : 0;
        else if (type == 33 || type == 34)
            m_recordCount = FillNadconTable(m_table, type, m_db);
        else if (m_db && type <= 34) {
            m_quickView->WriteHeadings(type);
            m_recordCount = m_quickView->Fill(type);
        }
    } catch (const DB::SQLiteException &e) {
        // The heading row only, and the reason.
        failed = true;
        m_recordCount = 0;
        m_table.SetRowCount(1);
        m_model->Reset();
        ErrorBox(e.what(), MsgButtons::Ok);
    }
    if (!failed && m_table.RowCount() < 2)
        m_table.SetRowCount(1);
    if (m_recordCount == 0)
        m_table.SetRowCount(1);
    m_model->Reset();
    // A table the database lacks is said, not shown as an empty grid.
    const std::string missing = type != 27 && type != 33 && type != 34 && m_db && !failed
                                    ? m_quickView->MissingTablesText(type)
                                    : std::string();
    MissingTableNote->setText(QString::fromStdString(missing));
    MissingTableNote->setVisible(!missing.empty());
    Grid->setVisible(missing.empty());
    const bool detail = HasDetailForm(type);
    FormBtn->setEnabled(detail);
    QuickCode->setEnabled(detail);
    QuickCodeGoButton->setEnabled(detail);
    const bool editable = type == 27 || (CanEditTable(type) && m_db && m_db->IsWritable());
    NewBtn->setEnabled(editable);
    CopyBtn->setEnabled(editable);
    DeleteBtn->setEnabled(editable);
    // Each column as wide as its heading and texts, up to a long name's width; the user can still
    // drag it wider or narrower. A table shown again keeps the widths the user gave its columns.
    if (fitColumns)
        m_columnWidths->FitAll();
    else
        m_columnWidths->Follow();
    if (!FilterDialog)
        FilterDialog = new TGridFilterDialog(this, m_gridAccess.get(), 1);
    if (m_table.RowCount() <= 1) {
        FormBtn->setEnabled(false);
        CopyBtn->setEnabled(false);
        DeleteBtn->setEnabled(false);
    } else if (fitColumns) {
        // A table shown afresh starts at its first record.
        PickRows({0}, 0);
    }
}

void TDBTable::GoToLastRow()
{
    if (m_table.RowCount() > 1)
        m_gridAccess->SetCurrentCell(1, m_table.RowCount() - 1);
}

std::vector<std::string> TDBTable::RowKeys() const
{
    std::vector<std::string> keys;
    for (int r = 1; r < m_table.RowCount(); ++r)
        keys.push_back(m_table.Cell(r, 1));
    return keys;
}

void TDBTable::PickRows(const std::vector<int> &rows, int current)
{
    SelectViewRows(Grid, rows, current);
}

void TDBTable::Redisplay()
{
    const std::vector<std::string> before = RowKeys();
    std::vector<int> selected;
    for (const QModelIndex &index : Grid->selectionModel()->selectedRows())
        selected.push_back(index.row());
    std::sort(selected.begin(), selected.end());
    const std::optional<ListPick<std::string>> current = PickOfRow(before, CurrentRow() - 1);
    const std::vector<ListPick<std::string>> picks = PicksOfRows(before, selected);
    // What each picked station was: the file may have given its code to another station.
    std::map<ListPick<std::string>, PickedStation> was;
    const auto noteWas = [&](const ListPick<std::string> &pick, int row) {
        if (const auto noted = m_pickedStations.find(row + 1); noted != m_pickedStations.end())
            was.emplace(pick, noted->second);
    };
    if (m_type == 27) {
        for (std::size_t i = 0; i < picks.size() && i < selected.size(); ++i)
            noteWas(picks[i], selected[i]);
        if (current)
            noteWas(*current, CurrentRow() - 1);
    }
    const auto isSame = [&](const ListPick<std::string> &pick, int row) {
        if (m_type != 27)
            return true;
        const auto noted = was.find(pick);
        const KelvarinStation *now = StationOfRow(row + 1);
        return noted != was.end() && now && noted->second.IsStill(*now);
    };

    ShowTable(m_type, false);
    if (m_table.RowCount() < 2) {
        NotePickedStations();
        return;
    }
    const std::vector<std::string> after = RowKeys();
    std::vector<int> rows = RowsOfPicks(after, picks, isSame);
    int currentRow = current ? RowOfPick(after, *current, isSame) : -1;
    if (!current && picks.empty() && !m_pickGone) {
        // Nothing was picked, ever or since the table was shown afresh: the last record new to
        // the table (added here or elsewhere). Records that come once the picked ones are gone are
        // not picked in their place: the user picks the next.
        const std::set<std::string> known(before.begin(), before.end());
        for (int r = static_cast<int>(after.size()) - 1; r >= 0 && currentRow < 0; --r)
            if (!known.count(after[static_cast<std::size_t>(r)]))
                currentRow = r;
    }
    // Delete takes the rows from the first selected to the last: a selection that records put in
    // between have split keeps only the current record.
    if (!rows.empty() && rows.back() - rows.front() + 1 != static_cast<int>(rows.size()))
        rows = currentRow >= 0 ? std::vector<int>{currentRow} : std::vector<int>{};
    if (currentRow < 0 && !rows.empty())
        currentRow = rows.front();
    if (rows.empty() && currentRow >= 0)
        rows = {currentRow};
    if ((current || !picks.empty()) && currentRow < 0)
        m_pickGone = true;
    PickRows(rows, currentRow);
    NotePickedStations();
}

const KelvarinStation *TDBTable::StationOfRow(int row) const
{
    if (m_type != 27 || !m_stations || row < 1 || row >= m_table.RowCount())
        return nullptr;
    const int code = TextToInt(m_table.Cell(row, 1), 0);
    // Unfiltered, row r shows the station at position r - 1 (which also tells apart stations of
    // one code in a file made elsewhere).
    if (row - 1 < m_stations->GetCount() && m_stations->GetStation(row - 1).code == code)
        return &m_stations->GetStation(row - 1);
    const int position = m_stations->IndexOfCode(code);
    return position >= 0 && position < m_stations->GetCount() ? &m_stations->GetStation(position) : nullptr;
}

bool TDBTable::HasPick() const
{
    return Grid && (CurrentRow() >= 1 || Grid->selectionModel()->hasSelection());
}

void TDBTable::NotePickedStations()
{
    m_pickedStations.clear();
    if (m_type != 27 || !m_stations || !Grid)
        return;
    const auto note = [this](int row) {
        if (const KelvarinStation *station = StationOfRow(row))
            m_pickedStations.insert_or_assign(row, PickedStation(*station));
    };
    for (const QModelIndex &index : Grid->selectionModel()->selectedRows())
        note(index.row() + 1);
    if (CurrentRow() >= 1)
        note(CurrentRow());
}

int TDBTable::ChosenRow(const std::string &command)
{
    const int row = CurrentRow();
    if (row >= 1)
        return row;
    ErrorBox(command + "\n\nNo record is chosen in the table.", MsgButtons::Ok);
    return 0;
}

void TDBTable::ShowEntity()
{
    if (m_type < 0)
        return;
    if (m_deleting) {
        m_pendingRedisplay = true;
        return;
    }
    Redisplay();
}

void TDBTable::StationFileChanged(int position)
{
    if (!UpdateStationRows(position))
        ShowEntity();
    else
        NotePickedStations(); // the rows show the file again
}

bool TDBTable::UpdateStationRows(int position)
{
    int firstRow = 0, lastRow = -1;
    if (!UpdateStationRowTexts(position, &firstRow, &lastRow))
        return false;
    // The columns follow the texts of the rows that came or changed, as a table shown afresh is
    // fitted to its texts: only those rows are measured, so that a change costs what it shows.
    m_columnWidths->Widen(firstRow, lastRow);
    return true;
}

bool TDBTable::UpdateStationRowTexts(int position, int *firstRow, int *lastRow)
{
    // A filtered table holds other rows than the file's; a whole-file change is shown afresh.
    if (m_type != 27 || !m_stations || m_filtered || m_pendingRedisplay ||
        position == StationFile::AllStations || position < 0)
        return false;
    const int shown = m_table.RowCount() - 1;
    const int count = m_stations->GetCount();
    if (shown != m_recordCount)
        return false;
    if (count == shown && position < count) {
        // One station changed: the grid hears of the cells it changed, and repaints only those.
        const int row = position + 1;
        std::vector<std::string> before;
        before.reserve(static_cast<std::size_t>(m_table.ColumnCount()));
        for (int column = 0; column < m_table.ColumnCount(); ++column)
            before.push_back(m_table.Cell(row, column));
        FillStationRow(m_table, position, m_stations->GetStation(position), m_db);
        m_model->RowWritten(row, before);
        *firstRow = *lastRow = row;
        return true;
    }
    if (count == shown - 1 && position < shown) {
        // One station deleted: the later rows move up and are numbered again.
        const int row = position + 1;
        const bool currentGone = CurrentRow() == row;
        m_model->RemoveRow(row);
        for (int r = row; r < m_table.RowCount(); ++r)
            m_table.SetCell(r, 0, std::to_string(r));
        // Only their numbers changed; the grid moves their cells up as it takes the row out.
        if (row < m_table.RowCount())
            m_model->RowHeadingsChanged(row, m_table.RowCount() - 1);
        m_recordCount = count;
        if (count == 0) {
            FormBtn->setEnabled(false);
            CopyBtn->setEnabled(false);
            DeleteBtn->setEnabled(false);
        }
        // A picked station that is gone leaves no row picked; the others stay picked.
        if (currentGone) {
            std::vector<int> rows;
            for (const QModelIndex &index : Grid->selectionModel()->selectedRows())
                rows.push_back(index.row());
            std::sort(rows.begin(), rows.end());
            m_pickGone = rows.empty();
            PickRows(rows, rows.empty() ? -1 : rows.front());
        }
        return true;
    }
    if (count > shown && position == shown) {
        // Stations added at the end.
        m_model->AppendRows(count - shown, [&] {
            for (int i = shown; i < count; ++i) {
                FillStationRow(m_table, i, m_stations->GetStation(i), m_db);
                if ((i - shown + 1) % 4096 == 0)
                    ReportWorkProgress(static_cast<std::uint64_t>(i - shown + 1), static_cast<std::uint64_t>(count - shown));
            }
        });
        m_recordCount = count;
        *firstRow = shown + 1;
        *lastRow = count;
        if (shown == 0) {
            FormBtn->setEnabled(HasDetailForm(m_type));
            CopyBtn->setEnabled(true);
            DeleteBtn->setEnabled(true);
        }
        // With nothing picked, ever or since the table was shown afresh, the last new station
        // becomes current; not in place of a picked station that is gone.
        if (!m_pickGone && !HasPick())
            PickRows({count - 1}, count - 1);
        return true;
    }
    return false;
}

void TDBTable::SetStationFile(StationFile *stations)
{
    if (stations == m_stations)
        return;
    if (m_stations)
        m_stations->DetachObserver(this);
    m_stations = stations;
    if (m_stations)
        m_stations->AttachObserver(this);
    if (m_type == 27)
        ShowEntity();
}

namespace {
// Says why a station file cannot take the command, before anything is asked; true then.
bool RefusedByStationFile(const StationFile *stations, const std::string &command)
{
    if (!stations || !stations->IsReadOnly())
        return false;
    ErrorBox(command + "\n\n" + stations->GetReadOnlyReason(), MsgButtons::Ok);
    return true;
}
} // namespace

void TDBTable::DataClick(int type)
{
    delete FilterDialog;
    FilterDialog = nullptr;
    ShowTable(type, true);
}

void TDBTable::ShowRowForm()
{
    if (m_table.RowCount() <= 1)
        return;
    const int row = ChosenRow("Unable to open the form:");
    if (row < 1)
        return;
    if (m_type == 33 || m_type == 34) {
        ShowExtentForm(nullptr, m_table.Cell(row, 1), 0, 0, m_db);
        return;
    }
    ShowCode(TextToInt(m_table.Cell(row, 1), 0));
}

void TDBTable::ShowCode(int code)
{
    if (!HasDetailForm(m_type))
        return;
    bool shown = false;
    if (m_type == 27) {
        const int position = m_stations ? m_stations->IndexOfCode(code) : -1;
        if (position >= 0 && position < m_stations->GetCount() &&
            m_stations->GetStation(position).code == code)
            shown = !StationOpener() || StationOpener()(nullptr, 0, position, m_db, m_stations);
    } else {
        shown = ShowDBFormAt(DataTableEntityType(m_type), nullptr, code, 0, 0, m_db);
    }
    if (!shown)
        ErrorBox("Unable to find code " + std::to_string(code), MsgButtons::Ok);
}

void TDBTable::QuickCodeGoButtonClick()
{
    if (QuickCode->text().isEmpty() || m_type == 33)
        return;
    int code = 0;
    if (ReadIntField(QuickCode, "Enter Code", code)) // "45x" is no code 45, nor code 0
        ShowCode(code);
}

void TDBTable::NewBtnClick(bool copy)
{
    int code = 0;
    if (copy) {
        const int row = ChosenRow("Unable to copy the record:");
        if (row < 1)
            return;
        code = TextToInt(m_table.Cell(row, 1), 0);
    }
    if (m_type == 27) {
        const char *command = copy ? "Unable to copy the station:" : "Unable to add a station:";
        if (!m_stations || RefusedByStationFile(m_stations, command))
            return;
        const int position = copy ? m_stations->CopyStation(code) : m_stations->AddNewStation();
        if (position < 0) {
            ErrorBox(std::string(command) + "\n\n" + m_stations->GetErrorText(), MsgButtons::Ok);
            return;
        }
        // The station made here is the one picked.
        const int row = RowOfPick(RowKeys(), ListPick<std::string>{std::to_string(m_stations->GetStation(position).code)});
        if (row >= 0)
            PickRows({row}, row);
        if (StationOpener())
            StationOpener()(nullptr, 0, position, m_db, m_stations);
        return;
    }
    if (!m_db)
        return;
    Entity *source = nullptr;
    try {
        switch (m_type) {
        case 6: source = copy ? m_db->CoordRefSysDAO->GetByCode(code) : nullptr; NewCRSRecord(source); break;
        case 14: source = copy ? m_db->DatumDAO->GetByCode(code) : nullptr; NewDatumRecord(source); break;
        case 20: source = copy ? m_db->EllipsoidDAO->GetByCode(code) : nullptr; NewEllipsoidRecord(source); break;
        case 28:
        case 29:
        case 30:
            if (copy)
                CopyCoordOpRecord(m_db->CoordOpDAO->GetByCode(code));
            else
                NewCoordOpRecord(m_type == 28 ? otTransformation : m_type == 29 ? otConversion : otConcatenated);
            break;
        default: break;
        }
    } catch (const DB::SQLiteException &) {
        ErrorBox("UNABLE TO SAVE DATA", MsgButtons::Ok);
    }
}

namespace {
// The entity type whose records a data table of `tableType` deletes; -1 for none.
int DeletedEntityType(int tableType)
{
    switch (tableType) {
    case 6: return etCoordRefSys;
    case 8:
    case 28:
    case 29:
    case 30: return etCoordOp;
    case 14: return etDatum;
    case 20: return etEllipsoid;
    default: return -1;
    }
}
} // namespace

bool TDBTable::DeleteStations(const std::vector<int> &codes)
{
    // Every code must name a station before any is deleted.
    for (int code : codes) {
        const int position = m_stations->IndexOfCode(code);
        if (position < 0 || position >= m_stations->GetCount() ||
            m_stations->GetStation(position).code != code)
            return false;
    }
    for (int code : codes)
        if (!m_stations->DeleteStation(m_stations->IndexOfCode(code)))
            return false;
    return true;
}

std::string TDBTable::StationsNamed(const std::vector<int> &codes) const
{
    // Row numbers change with the sort: the question names the stations themselves.
    constexpr std::size_t kNamedAtMost = 20;
    std::string text = ":\n";
    for (std::size_t i = 0; i < codes.size() && i < kNamedAtMost; ++i) {
        const int position = m_stations->IndexOfCode(codes[i]);
        text += "\nStation " + std::to_string(codes[i]);
        if (position >= 0 && position < m_stations->GetCount() && !m_stations->GetStation(position).GetName().empty())
            text += " " + m_stations->GetStation(position).GetName();
    }
    if (codes.size() > kNamedAtMost)
        text += "\nand " + std::to_string(codes.size() - kNamedAtMost) + " more stations";
    return text;
}

void TDBTable::DeleteBtnClick()
{
    if (m_table.RowCount() <= 1 || m_table.Cell(1, 0).empty())
        return;
    const QModelIndexList rows = Grid->selectionModel()->selectedRows();
    int first = CurrentRow(), last = CurrentRow();
    if (!rows.isEmpty()) {
        first = last = rows.first().row() + 1;
        for (const QModelIndex &index : rows) {
            first = std::min(first, index.row() + 1);
            last = std::max(last, index.row() + 1);
        }
    }
    if (first < 1) {
        ErrorBox("Unable to delete:\n\nNo record is chosen in the table.", MsgButtons::Ok);
        return;
    }
    // A question is asked only when its answer can be carried out.
    if (m_type == 27 && RefusedByStationFile(m_stations, "Unable to delete stations:"))
        return;
    // The codes are read once, before anything changes; a record shown on several rows (a CRS
    // with several usages) is deleted once.
    std::vector<int> codes;
    for (int code : CodesOfRows(m_table, first, last))
        if (std::find(codes.begin(), codes.end(), code) == codes.end())
            codes.push_back(code);
    if (!CanDeleteCodes(codes)) {
        WarningBox("Cannot delete EPSG data", MsgButtons::Ok);
        return;
    }
    // A record that others still name stays: the first such record is shown with its users.
    std::string question = DeleteRowsQuestion(m_table.Cell(first, 0), m_table.Cell(last, 0));
    if (m_type == 27)
        question = WithAlsoDeleted(question, StationsNamed(codes));
    CRSManager manager;
    DeletePlan plan;
    bool withDependents = false;
    if (m_type != 27) {
        for (int code : codes) {
            const std::string refusal = DeleteRefusal(m_db, DeletedEntityType(m_type), code);
            if (!refusal.empty()) {
                WarningBox(refusal, MsgButtons::Ok);
                return;
            }
        }
        std::string refusal;
        try {
            plan = manager.PlanDelete(m_db, DeletedEntityType(m_type), codes);
            refusal = DeleteRefusal(plan);
        } catch (const DB::SQLiteException &e) {
            refusal = std::string("Unable to check where the records are used: ") + e.what();
        }
        if (!refusal.empty()) {
            WarningBox(refusal, MsgButtons::Ok);
            return;
        }
        // The question names all the delete takes; nothing else is deleted.
        if (!AskDeletePlan(WithAlsoDeleted(question, CRSManager::GoesWithText(plan)),
                           MsgButtons::OkCancel, plan, withDependents))
            return;
    } else if (DestructiveQuestion(question, MsgButtons::OkCancel) != MsgResult::Ok) {
        return;
    }
    m_deleting = true;
    m_pendingRedisplay = false;
    std::string reason;
    bool deleted = false;
    if (m_type == 27) {
        deleted = DeleteStations(codes);
        if (!deleted)
            reason = m_stations->GetErrorText();
    } else {
        try {
            deleted = manager.ExecuteDelete(m_db, plan, withDependents);
            reason = manager.GetLastError();
        } catch (const DB::SQLiteException &e) {
            reason = e.what();
        }
    }
    m_deleting = false;
    if (!deleted)
        ErrorBox(reason.empty() ? std::string("UNABLE TO DELETE DATA")
                                : "UNABLE TO DELETE DATA\n\n" + reason,
                 MsgButtons::Ok);
    // The station table has taken each deleted station out as the file told it.
    if (m_pendingRedisplay || (deleted && m_type != 27)) {
        m_pendingRedisplay = false;
        Redisplay();
    }
}

void TDBTable::FilterClick()
{
    if (m_table.RowCount() <= 1 || !FilterDialog)
        return;
    if (FilterDialog->exec() == QDialog::Accepted)
        m_filtered = true;
    m_model->Reset();
    m_columnWidths->Follow();
    if (m_table.RowCount() <= 1) {
        FormBtn->setEnabled(false);
        CopyBtn->setEnabled(false);
        DeleteBtn->setEnabled(false);
    }
}

void TDBTable::RemoveFilterClick()
{
    ShowTable(m_type, false);
}

bool TDBTable::DumpTable(const std::string &path)
{
    std::string content;
    for (int r = 0; r < m_table.RowCount(); ++r) {
        std::vector<std::string> cells;
        for (int c = 0; c < m_table.ColumnCount(); ++c)
            cells.push_back(m_table.Cell(r, c));
        content += DumpLine(cells);
    }
    std::string error;
    if (!WriteFileAtomically(path, content, error)) {
        ErrorBox("Cannot open file\n\n" + path, MsgButtons::Ok);
        return false;
    }
    return true;
}

void TDBTable::ShowFocusedRow(Qt::FocusReason reason)
{
    if (!m_model || m_model->rowCount() == 0)
        return;
    // The keyboard moving into the grid shows where it is: its current row picked and scrolled
    // into view, unless rows are picked already. A grid without one (its picked record gone)
    // picks none: the user picks the next. A click, or its window coming to the front (as a click
    // on it does), moves nothing: the click picks the row under the pointer, which a scroll made
    // before it would have put another row under.
    if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason && reason != Qt::ShortcutFocusReason)
        return;
    const QModelIndex current = Grid->currentIndex();
    if (!current.isValid())
        return;
    if (!Grid->selectionModel()->hasSelection())
        Grid->selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect |
                                                             QItemSelectionModel::Rows);
    Grid->scrollTo(Grid->currentIndex());
}

bool TDBTable::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (watched == QuickCode) {
            if (enter) {
                QuickCodeGoButtonClick();
                return true;
            }
            if (!key->text().isEmpty() && key->text()[0].isPrint() && !key->text()[0].isDigit())
                return true;
        } else if (watched == Grid && enter) {
            ShowRowForm();
            return true;
        }
    } else if (event->type() == QEvent::FocusIn && watched == Grid) {
        ShowFocusedRow(static_cast<QFocusEvent *>(event)->reason());
    } else if (event->type() == QEvent::KeyRelease && watched == Grid &&
               static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete && DeleteBtn->isEnabled()) {
        DeleteBtnClick();
        return true;
    }
    return DBForm::eventFilter(watched, event);
}

} // namespace Gui
