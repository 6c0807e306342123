/*
 * Presents a QTableView's model as a grid with a header row and a header column at index 0. Grid
 * cell (col, row) is model cell (row-1, col-1); row 0 holds the horizontal header, column 0 the
 * vertical header, and (0,0) is empty. Every method does nothing, or returns 0, false or empty,
 * when there is no view or model.
 */
#include "Gui/Shell/TableViewGrid.h"

#include <QAbstractItemModel>

namespace Gui {

TableViewGrid::TableViewGrid(QTableView *view) : view_(view) {}

int TableViewGrid::ColCount() const
{
    // The count includes the header column, so 3 model columns give 4.
    return view_ && view_->model() ? view_->model()->columnCount() + 1 : 0;
}

int TableViewGrid::RowCount() const
{
    return view_ && view_->model() ? view_->model()->rowCount() + 1 : 0;
}

std::string TableViewGrid::Cell(int col, int row) const
{
    if (!view_ || !view_->model() || col < 0 || row < 0 || (col == 0 && row == 0))
        return {};
    const QAbstractItemModel *m = view_->model();
    QVariant v;
    // Cell(2,0) reads horizontal header 1, Cell(0,3) reads vertical header 2, and Cell(2,3) reads
    // model row 2, column 1.
    if (row == 0)
        v = m->headerData(col - 1, Qt::Horizontal, Qt::DisplayRole);
    else if (col == 0)
        v = m->headerData(row - 1, Qt::Vertical, Qt::DisplayRole);
    else
        v = m->data(m->index(row - 1, col - 1), Qt::DisplayRole);
    return v.toString().toStdString();
}

void TableViewGrid::SetCell(int col, int row, const std::string &text)
{
    if (!view_ || !view_->model() || col < 0 || row < 0 || (col == 0 && row == 0))
        return;
    QAbstractItemModel *m = view_->model();
    const QString value = QString::fromStdString(text);
    // Headers are written with DisplayRole and cells with EditRole; whether a value is kept
    // depends on the model.
    if (row == 0)
        m->setHeaderData(col - 1, Qt::Horizontal, value, Qt::DisplayRole);
    else if (col == 0)
        m->setHeaderData(row - 1, Qt::Vertical, value, Qt::DisplayRole);
    else
        m->setData(m->index(row - 1, col - 1), value, Qt::EditRole);
}

void TableViewGrid::SetRowCount(int rows)
{
    if (!view_ || !view_->model())
        return;
    QAbstractItemModel *m = view_->model();
    // Only ever shrinks. rows counts the header row, so SetRowCount(3) keeps 2 model rows, and 0
    // or 1 removes all of them; a larger count adds nothing.
    const int keep = std::max(rows - 1, 0);
    if (keep < m->rowCount())
        m->removeRows(keep, m->rowCount() - keep);
}

int TableViewGrid::CurrentCol() const
{
    // No current cell gives 0, the same as the header position.
    return view_ && view_->currentIndex().isValid() ? view_->currentIndex().column() + 1 : 0;
}

int TableViewGrid::CurrentRow() const
{
    return view_ && view_->currentIndex().isValid() ? view_->currentIndex().row() + 1 : 0;
}

void TableViewGrid::SetCurrentCell(int col, int row)
{
    if (!view_ || !view_->model())
        return;
    // Positions below 1 are clamped to the first data cell, so SetCurrentCell(0,0) selects model
    // cell (0,0).
    const QModelIndex index = view_->model()->index(std::max(row - 1, 0), std::max(col - 1, 0));
    view_->setCurrentIndex(index);
    view_->scrollTo(index);
}

bool TableViewGrid::RowSelect() const
{
    return view_ && view_->selectionBehavior() == QAbstractItemView::SelectRows;
}

void TableViewGrid::SetRowSelect(bool on)
{
    if (view_)
        view_->setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

} // namespace Gui
