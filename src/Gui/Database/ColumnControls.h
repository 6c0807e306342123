// The multi-column pickers of the database windows: a combo box and a list box whose rows have
// several columns (a code in blue, a name, a kind, an image), with type-ahead on one column.
// Both keep an integer "Tag" (a Qt property) that the detail forms use to lock a read-only
// choice. The combo box is a QComboBox, so the one-column mediators of the shell drive it too.
#pragma once

#include <QComboBox>
#include <QIcon>
#include <QStringList>
#include <QTreeWidget>

#include <set>
#include <utility>
#include <vector>

class QStandardItem;
class QStandardItemModel;
class QTableView;
class QTreeView;

namespace Gui {

// ---- Column widths of the grids
// The widest a column is made when fitted to its contents, in average characters.
inline constexpr int MaxFittedColumnChars = 60;
// Each column of a grid as wide as its heading and texts and a small margin, up to
// `maxChars` average characters; the user can still drag a column wider or narrower.
void FitColumnsToContents(QTableView *grid, int maxChars = MaxFittedColumnChars);
// FitColumnsToContents, then the width the grid's viewport has left over shared out equally
// among the columns, so that they fill the grid.
void FitColumnsToGridWidth(QTableView *grid, int maxChars = MaxFittedColumnChars);

// Keeps a grid's columns fitted to their texts (as FitColumnsToContents fits them) while its rows
// change: a column the user has not resized follows its texts as rows come, change and go; one
// the user has dragged to a width keeps that width until the grid shows another table.
class FollowedColumnWidths : public QObject {
public:
    explicit FollowedColumnWidths(QTableView *grid, int maxChars = MaxFittedColumnChars);
    // Every column fitted, the widths the user gave forgotten: for a table shown afresh.
    void FitAll();
    // The columns the user has not resized fitted to the texts they hold now.
    void Follow();
    // The columns the user has not resized made wide enough for the texts of rows firstRow to
    // lastRow (rows come or change; widths stay as they are for the others). A long run of rows
    // is sampled at most MeasuredRows of them, as a table shown afresh is measured.
    void Widen(int firstRow, int lastRow);
    static constexpr int MeasuredRows = 1000;
    bool UserResized(int column) const { return m_userResized.count(column) != 0; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTableView *m_grid;
    int m_maxChars;
    std::set<int> m_userResized;
    // A mouse button is down on the header: a section resized now, other than by Follow, is
    // resized by the user.
    bool m_userDragging = false;
    bool m_fitting = false;
};

// Column styles.
inline constexpr int csPlain = 0;
inline constexpr int csBlue = 1;
inline constexpr int csImage = 2;

// The Tag of a control (0 when never set) and its setter.
int GetTag(const QObject *control);
void SetTag(QObject *control, int tag);

// One row of a multi-column control: texts by column and the image.
using ColumnRow = std::pair<QStringList, QIcon>;

// What the list mediators need of a multi-column control.
class ColumnControl {
public:
    virtual ~ColumnControl() = default;
    virtual void AddColumn(int width, int style) = 0;
    virtual int ColumnCount() const = 0;
    virtual void SetColumnWidth(int column, int width) = 0;
    virtual void SetLookupColumn(int column) = 0;
    // The column that takes whatever width the others leave.
    virtual void SetStretchColumn(int column) = 0;
    virtual void ClearRows() = 0;
    virtual int RowCount() const = 0;
    virtual int ItemIndex() const = 0;
    virtual void SetItemIndex(int index) = 0;
    virtual void BeginRows() = 0;
    virtual void EndRows() = 0;
    // Texts by column (image columns take "" and the icon).
    virtual void AddRow(const QStringList &texts, const QIcon &image) = 0;
    // The rows in order, as AddRow of each; a control may add them in one step.
    virtual void AddRows(const std::vector<ColumnRow> &rows)
    {
        for (const ColumnRow &row : rows)
            AddRow(row.first, row.second);
    }
    virtual void DeleteRow(int row) = 0;
    virtual QString RowText(int row, int column) const = 0;
    virtual int ControlWidth() const = 0;
};

class TColumnComboBox : public QComboBox, public ColumnControl {
    Q_OBJECT
public:
    explicit TColumnComboBox(QWidget *parent = nullptr);

    void AddColumn(int width, int style) override;
    int ColumnCount() const override;
    void SetColumnWidth(int column, int width) override;
    void SetLookupColumn(int column) override;
    void SetStretchColumn(int column) override;
    void ClearRows() override;
    int RowCount() const override { return count(); }
    int ItemIndex() const override { return currentIndex(); }
    void SetItemIndex(int index) override { setCurrentIndex(index); }
    void BeginRows() override;
    void EndRows() override;
    void AddRow(const QStringList &texts, const QIcon &image) override;
    // All rows inserted at once, so that the box and its list hear of them once.
    void AddRows(const std::vector<ColumnRow> &rows) override;
    void DeleteRow(int row) override;
    QString RowText(int row, int column) const override;
    int ControlWidth() const override { return width(); }
    // Height of the dropped-down list in pixels.
    void SetDropDownHeight(int height);
    // With the wheel off, turning it over the closed box scrolls the window, not the choice.
    void SetMouseWheel(bool enabled) { m_wheel = enabled; }
    bool MouseWheel() const { return m_wheel; }

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    QList<QStandardItem *> MakeRow(const QStringList &texts, const QIcon &image) const;
    bool m_wheel = true;
    QStandardItemModel *m_model;
    QTreeView *m_view;
    QList<int> m_styles;
};

class TColumnListBox : public QTreeWidget, public ColumnControl {
    Q_OBJECT
public:
    explicit TColumnListBox(QWidget *parent = nullptr);

    void AddColumn(int width, int style) override;
    int ColumnCount() const override { return m_styles.size(); }
    void SetColumnWidth(int column, int width) override { setColumnWidth(column, width); }
    void SetLookupColumn(int column) override { m_lookupColumn = column; }
    void SetStretchColumn(int column) override;
    void ClearRows() override { clear(); }
    int RowCount() const override { return topLevelItemCount(); }
    int ItemIndex() const override;
    void SetItemIndex(int index) override;
    void BeginRows() override { setUpdatesEnabled(false); }
    void EndRows() override { setUpdatesEnabled(true); }
    void AddRow(const QStringList &texts, const QIcon &image) override;
    void DeleteRow(int row) override { delete takeTopLevelItem(row); }
    QString RowText(int row, int column) const override;
    int ControlWidth() const override { return viewport()->width(); }

protected:
    // Typing selects the first row whose lookup column starts with the typed text.
    void keyboardSearch(const QString &search) override;

private:
    QList<int> m_styles;
    int m_lookupColumn = 0;
};

} // namespace Gui
