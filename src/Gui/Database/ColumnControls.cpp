/*
 * Fits grid columns to their texts, keeps them fitted as rows change, and provides the two
 * multi-column pickers. The free functions measure a column with Qt's resizeColumnToContents and
 * cap it at a number of average characters. FollowedColumnWidths watches mouse buttons on the
 * header's viewport. A section resized while a button is down, and not during its own fitting, is
 * recorded as sized by the user, and Follow and Widen then leave it alone until FitAll.
 * TColumnComboBox shows a QStandardItemModel through a headerless QTreeView, and TColumnListBox is
 * a QTreeWidget with its own type-ahead. Both read the per-column styles that AddColumn records,
 * so columns are added before rows.
 */
#include "Gui/Database/ColumnControls.h"

#include "Gui/Colours.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QWheelEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeView>
#include <QVariant>

#include <algorithm>

namespace Gui {

namespace {
// A column is a little wider than its widest text, up to `maxChars` average characters.
int FittedWidth(const QTableView *grid, int contentsWidth, int maxChars)
{
    // The width gets a 10 px margin and a cap. With contents 80 px, an average character of 7 px
    // and maxChars 60, the result is min(90, 420) = 90. A 500 px text gives min(510, 420) = 420.
    return std::min(contentsWidth + 10, grid->fontMetrics().averageCharWidth() * maxChars);
}

// The column as wide as its heading and texts and a small margin, up to `maxChars` average
// characters.
void FitColumnToContents(QTableView *grid, int column, int maxChars)
{
    // resizeColumnToContents measures the heading and the cells; the width it sets is read back
    // and capped.
    grid->resizeColumnToContents(column);
    grid->setColumnWidth(column, FittedWidth(grid, grid->columnWidth(column), maxChars));
}
} // namespace

void FitColumnsToContents(QTableView *grid, int maxChars)
{
    // A null grid, or one without a model, is left untouched.
    if (!grid || !grid->model())
        return;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        FitColumnToContents(grid, c, maxChars);
}

void FitColumnsToGridWidth(QTableView *grid, int maxChars)
{
    // Called before the null check because FitColumnsToContents makes the same check itself.
    FitColumnsToContents(grid, maxChars);
    if (!grid || !grid->model())
        return;
    const int columns = grid->model()->columnCount();
    int used = 0;
    for (int c = 0; c < columns; ++c)
        used += grid->columnWidth(c);
    // Spare is the viewport width the fitted columns leave unused; it is zero or negative when
    // they already overflow.
    const int spare = grid->viewport()->width() - used;
    // No columns would divide by zero below. With no spare width, wide columns keep their fitted
    // widths and the grid scrolls.
    if (columns == 0 || spare <= 0)
        return;
    for (int c = 0; c < columns; ++c)
        grid->setColumnWidth(c, grid->columnWidth(c) + spare / columns + (c < spare % columns));
}

FollowedColumnWidths::FollowedColumnWidths(QTableView *grid, int maxChars)
    : QObject(grid), m_grid(grid), m_maxChars(maxChars)
{
    QHeaderView *header = grid->horizontalHeader();
    // Presses on section edges reach the header's viewport, so the filter there tells a user drag
    // apart from a resize made by code.
    header->viewport()->installEventFilter(this);
    connect(header, &QHeaderView::sectionResized, this, [this](int column) {
        // sectionResized fires for every resize. Only one made while a button is down and outside
        // Follow or Widen marks the column as the user's.
        if (m_userDragging && !m_fitting)
            m_userResized.insert(column);
    });
}

void FollowedColumnWidths::FitAll()
{
    // Forgetting the user's widths lets Follow refit every column.
    m_userResized.clear();
    Follow();
}

void FollowedColumnWidths::Follow()
{
    if (!m_grid->model())
        return;
    m_fitting = true;
    // The guard clears m_fitting on every way out of the loop.
    const auto fitted = qScopeGuard([this] { m_fitting = false; });
    for (int c = 0; c < m_grid->model()->columnCount(); ++c)
        if (!UserResized(c))
            FitColumnToContents(m_grid, c, m_maxChars);
}

void FollowedColumnWidths::Widen(int firstRow, int lastRow)
{
    const QAbstractItemModel *model = m_grid->model();
    if (!model || firstRow > lastRow)
        return;
    m_fitting = true;
    const auto fitted = qScopeGuard([this] { m_fitting = false; });
    // A run of rows is sampled at a fixed stride. With 5000 rows the step is 5, so about 1000 rows
    // are measured. With 1500 rows, 1500 / 1000 = 1, so every row is measured.
    const int step = std::max(1, (lastRow - firstRow + 1) / MeasuredRows);
    // A cell's width as resizeColumnToContents measures it: the delegate's size hint, and the
    // grid line beside it.
    const int gridLine = m_grid->showGrid() ? 1 : 0;
    for (int c = 0; c < model->columnCount(); ++c) {
        // Columns the user sized keep their width, and hidden columns are not measured.
        if (UserResized(c) || m_grid->isColumnHidden(c))
            continue;
        const auto cellWidth = [&](int r) { return m_grid->sizeHintForIndex(model->index(r, c)).width() + gridLine; };
        // lastRow is measured first because the stride may step past it.
        int contents = cellWidth(lastRow);
        for (int r = firstRow; r < lastRow; r += step)
            contents = std::max(contents, cellWidth(r));
        const int width = FittedWidth(m_grid, contents, m_maxChars);
        // Widen only ever grows a column; a column whose wide texts have gone narrows only through
        // Follow or FitAll.
        if (width > m_grid->columnWidth(c))
            m_grid->setColumnWidth(c, width);
    }
}

bool FollowedColumnWidths::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        m_userDragging = true;
        break;
    case QEvent::MouseButtonRelease:
        // On a release, buttons() no longer holds the released button. Dragging therefore stays
        // true only while another button is still down.
        m_userDragging = static_cast<QMouseEvent *>(event)->buttons() != Qt::NoButton;
        break;
    default:
        break;
    }
    // The filter only watches; the header still gets every event.
    return QObject::eventFilter(watched, event);
}

int GetTag(const QObject *control)
{
    // A null control, or one whose "Tag" property was never set, reads as 0.
    const QVariant tag = control ? control->property("Tag") : QVariant();
    return tag.isValid() ? tag.toInt() : 0;
}

void SetTag(QObject *control, int tag)
{
    if (control)
        control->setProperty("Tag", tag);
}

namespace {
// The blue of the code columns, readable on the list's ground (light or dark).
QColor CodeBlue(const QWidget *list)
{
    return ReadableOn(QColor(0, 0, 255), list->palette().color(QPalette::Base));
}
} // namespace

// ---- TColumnComboBox ----------------------------------------------------------------------------

TColumnComboBox::TColumnComboBox(QWidget *parent)
    : QComboBox(parent), m_model(new QStandardItemModel(0, 0, this)), m_view(new QTreeView(this))
{
    // The drop-down is a flat tree view without root decoration or header, selecting whole rows,
    // so each row reads as one multi-column line.
    m_view->setRootIsDecorated(false);
    m_view->setHeaderHidden(true);
    m_view->setItemsExpandable(false);
    m_view->setAllColumnsShowFocus(true);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    setModel(m_model);
    setView(m_view);
    setMaxVisibleItems(12);
}

void TColumnComboBox::AddColumn(int width, int style)
{
    // Each AddColumn appends one style and widens the model by one column, giving that new last
    // column its width in the drop-down.
    m_styles.append(style);
    m_model->setColumnCount(m_styles.size());
    m_view->setColumnWidth(m_styles.size() - 1, width);
}

int TColumnComboBox::ColumnCount() const { return m_styles.size(); }

void TColumnComboBox::SetColumnWidth(int column, int width) { m_view->setColumnWidth(column, width); }

void TColumnComboBox::SetLookupColumn(int column)
{
    // The closed box shows, and typing searches, this column.
    setModelColumn(column);
}

void TColumnComboBox::SetStretchColumn(int column)
{
    // The last section must stop stretching, or two columns would share the spare width.
    m_view->header()->setStretchLastSection(false);
    m_view->header()->setSectionResizeMode(column, QHeaderView::Stretch);
}

void TColumnComboBox::ClearRows()
{
    m_model->removeRows(0, m_model->rowCount());
    // With the rows gone, no row stays current and the box shows nothing.
    setCurrentIndex(-1);
}

// While signals are blocked, adding rows emits no currentIndexChanged; each BeginRows needs its
// EndRows.
void TColumnComboBox::BeginRows() { blockSignals(true); }

void TColumnComboBox::EndRows() { blockSignals(false); }

QList<QStandardItem *> TColumnComboBox::MakeRow(const QStringList &texts, const QIcon &image) const
{
    QList<QStandardItem *> row;
    // One item per styled column. Texts beyond the columns are dropped, and missing texts leave
    // empty cells.
    for (int column = 0; column < m_styles.size(); ++column) {
        auto *item = new QStandardItem(column < texts.size() ? texts[column] : QString());
        item->setEditable(false);
        if (m_styles[column] == csBlue)
            item->setForeground(CodeBlue(this));
        if (m_styles[column] == csImage && !image.isNull())
            item->setIcon(image);
        row.append(item);
    }
    // A box with no columns yet still gets a one-item row holding the first text, as a plain combo
    // box would.
    if (row.isEmpty())
        row.append(new QStandardItem(texts.value(0)));
    return row;
}

void TColumnComboBox::AddRow(const QStringList &texts, const QIcon &image)
{
    m_model->appendRow(MakeRow(texts, image));
}

void TColumnComboBox::AddRows(const std::vector<ColumnRow> &rows)
{
    // Without styles, or with a model whose column count no longer matches them, rows go in one at
    // a time through AddRow.
    if (m_styles.isEmpty() || m_model->columnCount() != m_styles.size()) {
        ColumnControl::AddRows(rows);
        return;
    }
    // With no rows, the dataChanged range below would run from first to first - 1.
    if (rows.empty())
        return;
    const int first = m_model->rowCount();
    const int count = static_cast<int>(rows.size());
    m_model->insertRows(first, count); // the one notice of new rows
    {
        // The cells are filled quietly and announced together.
        const QSignalBlocker quiet(m_model);
        for (int i = 0; i < count; ++i) {
            const QList<QStandardItem *> row = MakeRow(rows[i].first, rows[i].second);
            // setItem replaces the empty items that insertRows made, and does so without notice
            // while the model is blocked.
            for (int column = 0; column < row.size(); ++column)
                m_model->setItem(first + i, column, row[column]);
        }
    }
    // One dataChanged covers the whole block. Appending 3 rows to 10 announces rows 10 to 12,
    // across every column.
    emit m_model->dataChanged(m_model->index(first, 0),
                              m_model->index(first + count - 1, m_model->columnCount() - 1));
}

void TColumnComboBox::DeleteRow(int row) { m_model->removeRow(row); }

QString TColumnComboBox::RowText(int row, int column) const
{
    const QStandardItem *item = m_model->item(row, column);
    // A row or column out of range reads as empty text.
    return item ? item->text() : QString();
}

void TColumnComboBox::wheelEvent(QWheelEvent *event)
{
    // An ignored wheel event goes on to the parent, so an enclosing scroll area scrolls instead.
    if (m_wheel)
        QComboBox::wheelEvent(event);
    else
        event->ignore();
}

void TColumnComboBox::SetDropDownHeight(int height) { m_view->setMinimumHeight(height); }

// ---- TColumnListBox -----------------------------------------------------------------------------

TColumnListBox::TColumnListBox(QWidget *parent) : QTreeWidget(parent)
{
    // Columns are added later by AddColumn; until then the list has none and its header stays
    // hidden.
    setRootIsDecorated(false);
    setHeaderHidden(true);
    setColumnCount(0);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    setSortingEnabled(false);
    setUniformRowHeights(true);
}

void TColumnListBox::AddColumn(int width, int style)
{
    m_styles.append(style);
    setColumnCount(m_styles.size());
    setColumnWidth(m_styles.size() - 1, width);
}

void TColumnListBox::SetStretchColumn(int column)
{
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(column, QHeaderView::Stretch);
}

int TColumnListBox::ItemIndex() const
{
    const QList<QTreeWidgetItem *> selected = selectedItems();
    // Selection is single, so the first selected item is the only one; -1 means nothing is
    // selected.
    return selected.isEmpty() ? -1 : indexOfTopLevelItem(selected.front());
}

void TColumnListBox::SetItemIndex(int index)
{
    // A negative or out-of-range index clears both the selection and the current item.
    QTreeWidgetItem *item = index >= 0 ? topLevelItem(index) : nullptr;
    clearSelection();
    if (item) {
        setCurrentItem(item);
        item->setSelected(true);
        scrollToItem(item);
    } else {
        setCurrentItem(nullptr);
    }
}

void TColumnListBox::AddRow(const QStringList &texts, const QIcon &image)
{
    auto *item = new QTreeWidgetItem();
    // Unlike the combo box, a list with no columns gets a row without texts.
    for (int column = 0; column < m_styles.size(); ++column) {
        item->setText(column, column < texts.size() ? texts[column] : QString());
        if (m_styles[column] == csBlue)
            item->setForeground(column, CodeBlue(this));
        if (m_styles[column] == csImage && !image.isNull())
            item->setIcon(column, image);
    }
    addTopLevelItem(item);
}

QString TColumnListBox::RowText(int row, int column) const
{
    const QTreeWidgetItem *item = topLevelItem(row);
    return item ? item->text(column) : QString();
}

void TColumnListBox::keyboardSearch(const QString &search)
{
    // The scan always starts at the top, so the first match wins whatever row is current. It
    // compares a case-insensitive prefix of the lookup column, and when nothing matches the
    // selection stays as it was.
    for (int row = 0; row < topLevelItemCount(); ++row)
        if (topLevelItem(row)->text(m_lookupColumn).startsWith(search, Qt::CaseInsensitive)) {
            SetItemIndex(row);
            return;
        }
}

} // namespace Gui
