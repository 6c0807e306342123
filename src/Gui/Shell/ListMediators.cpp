/*
 * Gives windows a common way to drive combo boxes and virtual table views. The combo mediators
 * keep each item's integer tag as its data and clamp indexes that are out of range. The yes/no
 * mediator fixes the items at "No" as index 0 and "Yes" as index 1. AdvListViewMediator gives its
 * view a private model that stores only a row count and a list of columns, and asks a CellText
 * callback for each cell that is drawn. The model is parented to the view. SelectViewRows turns a
 * list of rows into whole-row ranges of adjacent rows before selecting them.
 */
#include "Gui/Shell/ListMediators.h"

#include <algorithm>

#include <QAbstractTableModel>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

namespace Gui {

// ---- SingleColumnComboMediator ---------------------------------------------------------------

SingleColumnComboMediator::SingleColumnComboMediator(QComboBox *combo) : combo_(combo)
{
    if (combo_)
        combo_->installEventFilter(this);
}

bool SingleColumnComboMediator::eventFilter(QObject *watched, QEvent *event)
{
    // The wheel is swallowed only after DisableMouseWheel has been called; returning true keeps
    // the combo from changing its item.
    if (watched == combo_ && event->type() == QEvent::Wheel && !wheelEnabled_) {
        event->ignore(); // handed on to the parent, which scrolls
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void SingleColumnComboMediator::DisableMouseWheel()
{
    wheelEnabled_ = false;
    // StrongFocus leaves out wheel focus, so the wheel does not give the combo focus either.
    if (combo_)
        combo_->setFocusPolicy(Qt::StrongFocus);
}

void SingleColumnComboMediator::SetItems(const std::vector<std::string> &texts)
{
    // BeginUpdate blocks signals, so clearing and refilling emit no index changes; EndUpdate does
    // not report them afterwards either.
    BeginUpdate();
    Clear();
    for (const std::string &t : texts)
        AddItem(t, 0);
    EndUpdate();
}

void SingleColumnComboMediator::BeginUpdate()
{
    if (combo_) {
        combo_->setUpdatesEnabled(false);
        combo_->blockSignals(true);
    }
}

void SingleColumnComboMediator::EndUpdate()
{
    if (combo_) {
        combo_->blockSignals(false);
        combo_->setUpdatesEnabled(true);
    }
}

void SingleColumnComboMediator::Clear()
{
    if (combo_)
        combo_->clear();
}

int SingleColumnComboMediator::GetCount() const { return combo_ ? combo_->count() : 0; }

void SingleColumnComboMediator::AddItem(const std::string &text, int tag)
{
    if (combo_)
        combo_->addItem(QString::fromStdString(text), tag);
}

void SingleColumnComboMediator::SetItemIndex(int index)
{
    if (!combo_)
        return;
    // With 3 items, index 3 or -2 becomes 0, while -1 is passed on and clears the selection.
    if (index < -1 || index >= combo_->count())
        index = 0;
    combo_->setCurrentIndex(index);
}

void SingleColumnComboMediator::SelectByTag(int tag, int fallbackIndex)
{
    // The fallback is selected first, so a tag that is not found still leaves a defined choice.
    SetItemIndex(fallbackIndex);
    if (!combo_)
        return;
    const int at = combo_->findData(tag);
    if (at >= 0)
        combo_->setCurrentIndex(at);
}

int SingleColumnComboMediator::GetItemIndex() const { return combo_ ? combo_->currentIndex() : -1; }

int SingleColumnComboMediator::GetSelectedTag() const
{
    const int i = GetItemIndex();
    // This guards itemData against an index of -1, which would otherwise be read as a tag.
    if (i < 0 || i >= GetCount())
        return -1;
    return combo_->itemData(i).toInt();
}

// ---- YesNoSingleColumnComboMediator ----------------------------------------------------------

YesNoSingleColumnComboMediator::YesNoSingleColumnComboMediator(QComboBox *combo)
    : SingleColumnComboMediator(combo)
{
    if (combo)
        combo->setMaxVisibleItems(2);
    SetItems({"No", "Yes"});
}

void YesNoSingleColumnComboMediator::SetValue(bool value) { SetItemIndex(value ? 1 : 0); }

// Any index other than 1, including -1, reads as "No".
bool YesNoSingleColumnComboMediator::GetValue() const { return GetItemIndex() == 1; }

// ---- AdvListViewMediator ---------------------------------------------------------------------

class AdvListViewModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The table is flat: only the invisible root has rows or columns.
    int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : rows; }
    int columnCount(const QModelIndex &parent) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(columns.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Without a callback every cell is empty; roles other than DisplayRole return nothing.
        if (role != Qt::DisplayRole || !cellText || !index.isValid())
            return QVariant();
        // The callback receives the column's tag, not its position: a column at position 2 with
        // tag 7 asks cellText(row, 7).
        return QString::fromStdString(cellText(index.row(), columns[index.column()].tag));
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < static_cast<int>(columns.size()))
            return columns[section].caption;
        return QVariant();
    }

    void AddColumn(const QString &caption, int tag)
    {
        const int at = static_cast<int>(columns.size());
        // The insert notification is what makes the view add a header section for the new column.
        beginInsertColumns(QModelIndex(), at, at);
        columns.push_back({caption, tag});
        endInsertColumns();
    }
    void SetRows(int count)
    {
        // Rows are not stored, so a reset is the whole update; a negative count becomes 0.
        beginResetModel();
        rows = std::max(count, 0);
        endResetModel();
    }

    struct Column {
        QString caption;
        int tag;
    };
    std::vector<Column> columns;
    int rows = 0;
    AdvListViewMediator::CellText cellText;
};

AdvListViewMediator::AdvListViewMediator(QTableView *view)
    : view_(view), model_(new AdvListViewModel(view))
{
    if (!view_)
        return;
    view_->setModel(model_);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setShowGrid(false);
    view_->setWordWrap(false);
    view_->horizontalHeader()->setVisible(true);
    view_->horizontalHeader()->setHighlightSections(false);
    // Uniform row heights: the view never measures a million rows.
    QHeaderView *rowsHeader = view_->verticalHeader();
    rowsHeader->setVisible(false);
    rowsHeader->setSectionResizeMode(QHeaderView::Fixed);
    // Every row is the font's height plus 4 pixels.
    rowsHeader->setDefaultSectionSize(view_->fontMetrics().height() + 4);
}

AdvListViewMediator::~AdvListViewMediator() = default;

void AdvListViewMediator::SetCellText(CellText cellText)
{
    model_->cellText = std::move(cellText);
    if (view_)
        view_->viewport()->update();
}

void AdvListViewMediator::AddColumn(const std::string &caption, int width, int tag)
{
    model_->AddColumn(QString::fromStdString(caption), tag);
    if (!view_)
        return;
    // The column just added is the last one.
    const int column = static_cast<int>(model_->columns.size()) - 1;
    QHeaderView *header = view_->horizontalHeader();
    if (width == 0) {
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    } else {
        header->setSectionResizeMode(column, QHeaderView::Fixed);
        header->resizeSection(column, width);
    }
}

void AdvListViewMediator::SetItemCount(int count)
{
    model_->SetRows(count);
    if (!view_)
        return;
    // Row 0 is selected only when the list has rows.
    if (count > 0)
        view_->selectRow(0);
    view_->viewport()->update();
}

int AdvListViewMediator::GetItemCount() const { return model_->rows; }

int AdvListViewMediator::GetItemIndex() const
{
    if (!view_ || !view_->selectionModel())
        return -1;
    const QModelIndex current = view_->selectionModel()->currentIndex();
    // The current row comes first; otherwise the lowest top among the selected ranges, or -1 when
    // there are none.
    if (current.isValid())
        return current.row();
    const QItemSelection selection = view_->selectionModel()->selection();
    int first = -1;
    for (const QItemSelectionRange &range : selection)
        if (first < 0 || range.top() < first)
            first = range.top();
    return first;
}

std::vector<int> AdvListViewMediator::GetSelectedIndices() const
{
    std::vector<int> rows;
    if (!view_ || !view_->selectionModel() || !view_->selectionModel()->hasSelection())
        return rows;
    // Ranges, not indexes: selecting a million rows is one range, read without a model index
    // per cell.
    for (const QItemSelectionRange &range : view_->selectionModel()->selection())
        for (int r = range.top(); r <= range.bottom(); ++r)
            rows.push_back(r);
    // Sorting and removing duplicates make the result ascending with each row once, whatever the
    // order of the ranges.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void AdvListViewMediator::ClearSelection()
{
    if (view_ && view_->selectionModel())
        view_->selectionModel()->clearSelection();
}

void AdvListViewMediator::SelectRows(const std::vector<int> &rows, int current)
{
    SelectViewRows(view_, rows, current);
}

void SelectViewRows(QTableView *view, const std::vector<int> &rows, int current)
{
    if (!view || !view->model() || !view->selectionModel())
        return;
    const QAbstractItemModel *model = view->model();
    // Through the view, before the rows are selected: an invalid current index given to the
    // view clears the selection.
    if (current < 0)
        view->setCurrentIndex(QModelIndex());
    std::vector<int> sorted = rows;
    std::sort(sorted.begin(), sorted.end());
    // Each range reaches the last column, so whole rows are selected.
    const int lastColumn = std::max(model->columnCount() - 1, 0);
    QItemSelection selection;
    for (std::size_t i = 0; i < sorted.size();) {
        std::size_t j = i;
        // Rows that repeat or are adjacent join one range: rows {5,3,4,9,9} sort to 3,4,5,9,9 and
        // become the ranges 3–5 and 9–9.
        while (j + 1 < sorted.size() && sorted[j + 1] <= sorted[j] + 1)
            ++j;
        selection.select(model->index(sorted[i], 0), model->index(sorted[j], lastColumn));
        i = j + 1;
    }
    // ClearAndSelect replaces whatever was selected before with exactly these rows.
    view->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // NoUpdate moves the current index without changing the selection just made.
    view->selectionModel()->setCurrentIndex(current >= 0 ? model->index(current, 0) : QModelIndex(),
                                            QItemSelectionModel::NoUpdate);
}

} // namespace Gui
