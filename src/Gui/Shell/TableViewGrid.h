// A table view seen as a grid for the grid filter and search dialogs: its headers are the fixed
// cells (row 0 the column titles, column 0 the row titles), its model's cells the data cells.
#pragma once

#include <QPointer>
#include <QTableView>

#include "Gui/Logic/GridRules.h"

namespace Gui {

class TableViewGrid : public GridAccess {
public:
    explicit TableViewGrid(QTableView *view);

    int ColCount() const override;
    int RowCount() const override;
    int FixedCols() const override { return 1; }
    int FixedRows() const override { return 1; }
    std::string Cell(int col, int row) const override;
    // Writes through the model (data cells) or its header data (fixed cells).
    void SetCell(int col, int row, const std::string &text) override;
    // Removes the model's rows past the new count.
    void SetRowCount(int rows) override;
    int CurrentCol() const override;
    int CurrentRow() const override;
    void SetCurrentCell(int col, int row) override;
    bool RowSelect() const override;
    void SetRowSelect(bool on) override;

private:
    QPointer<QTableView> view_;
};

} // namespace Gui
