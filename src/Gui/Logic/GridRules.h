// The rules of the grid filter and grid search dialogs, on a small grid interface.
//
// A grid counts its fixed title rows and columns as cells: row 0 holds the column titles and,
// where there is a fixed column, column 0 the row titles; data cells start at (FixedCols,
// FixedRows). A table view implements the interface with its headers as those fixed cells.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Gui/Logic/MaskMatcher.h"

namespace Gui {

class GridAccess {
public:
    virtual ~GridAccess() = default;
    virtual int ColCount() const = 0; // fixed columns included
    virtual int RowCount() const = 0; // fixed rows included
    virtual int FixedCols() const = 0;
    virtual int FixedRows() const = 0;
    virtual std::string Cell(int col, int row) const = 0;
    virtual void SetCell(int col, int row, const std::string &text) = 0;
    // Keeps the first `rows` rows (fixed rows included).
    virtual void SetRowCount(int rows) = 0;
    virtual int CurrentCol() const = 0;
    virtual int CurrentRow() const = 0;
    virtual void SetCurrentCell(int col, int row) = 0;
    // Whole-row selection: on, the current column means nothing.
    virtual bool RowSelect() const { return false; }
    virtual void SetRowSelect(bool) {}
};

// A grid held in memory: one title row and `fixedCols` title columns besides the data.
class MemoryGrid : public GridAccess {
public:
    MemoryGrid(std::vector<std::vector<std::string>> rows, int fixedCols, int fixedRows = 1);
    int ColCount() const override;
    int RowCount() const override { return static_cast<int>(rows_.size()); }
    int FixedCols() const override { return fixedCols_; }
    int FixedRows() const override { return fixedRows_; }
    std::string Cell(int col, int row) const override;
    void SetCell(int col, int row, const std::string &text) override;
    void SetRowCount(int rows) override;
    int CurrentCol() const override { return col_; }
    int CurrentRow() const override { return row_; }
    void SetCurrentCell(int col, int row) override;
    bool RowSelect() const override { return rowSelect_; }
    void SetRowSelect(bool on) override { rowSelect_ = on; }
    const std::vector<std::vector<std::string>> &Rows() const { return rows_; }

private:
    std::vector<std::vector<std::string>> rows_;
    int fixedCols_, fixedRows_;
    int col_ = 0, row_ = 0;
    bool rowSelect_ = false;
};

// ---- Filter -------------------------------------------------------------------------------------
// Keeps the data rows whose cell in `column` matches `value` and moves them up in their order;
// the grid keeps the kept rows plus its title row. "*" keeps every non-empty cell (blanks count);
// otherwise the cell must contain the value (equal it with `matchWhole`), compared in upper case
// unless `matchCase`; an empty value keeps nothing. With the maps, rowToRecord[newRow] takes
// the entry of the old row and recordToRow[record] the new row. Returns the kept count.
int FilterGridRows(GridAccess &grid, int column, const std::string &value, bool matchWhole,
                   bool matchCase, std::vector<int> *rowToRecord = nullptr,
                   std::vector<int> *recordToRow = nullptr);

// ---- Search ---------------------------------------------------------------------------------------
struct CellSearch {
    std::string text;
    bool matchCase = false;
    bool whole = false;
    bool wildcards = false;
};

// Whether a cell matches a search: with wildcards the whole cell against the text as a mask
// (a bad mask is refused by Compile), else equal (`whole`) or containing; lower case unless
// `matchCase`.
class CellMatcher {
public:
    static bool Compile(const CellSearch &search, CellMatcher &out, std::string &error);
    bool Matches(const std::string &cell) const;
    const CellSearch &Search() const { return search_; }

private:
    CellSearch search_;
    std::string folded_;
    MaskMatcher mask_;
};

struct GridCell {
    int col = 0;
    int row = 0;
    friend bool operator==(const GridCell &, const GridCell &) = default;
};

// Find Next from the grid's current cell, not including it. `byRow` false ("Column"): along the
// current row to the right, then the following rows from the first data column; true ("Row"):
// down the current column, then the following columns from the first data row. Row selection is
// switched off first. The hit becomes the current cell.
std::optional<GridCell> FindNextCell(GridAccess &grid, const CellMatcher &matcher, bool byRow);
// The same from the first data cell, that cell included ("Continue from beginning").
std::optional<GridCell> FindFirstCell(GridAccess &grid, const CellMatcher &matcher, bool byRow);

// Every occurrence of `search` in `cell` replaced (only the first with `firstOnly`), compared
// in lower case unless `matchCase`; the search goes on after each inserted text, so a
// replacement that contains the search text ends after one pass.
std::string ReplaceInCellText(const std::string &cell, const std::string &search,
                              const std::string &replacement, bool matchCase, bool firstOnly);
// A wildcard replacement: a template as long as the cell (in characters) whose characters
// overwrite the cell's, "?" keeping the cell's; a template of another length changes nothing.
std::string ApplyReplaceTemplate(const std::string &cell, const std::string &templ);

enum class ReplaceTarget { SameCell, Row, Column };

struct ReplaceOptions {
    std::string replacement;
    bool replaceWhole = false;
    bool firstOnly = false;
    ReplaceTarget target = ReplaceTarget::SameCell;
    int targetRow = -1; // the grid row chosen for ReplaceTarget::Row, -1 for none
    int targetCol = -1; // the grid column chosen for ReplaceTarget::Column, -1 for none
};

// Replaces at a found cell. False (nothing changed) when a Row or Column target has no choice.
bool ReplaceAtCell(GridAccess &grid, GridCell found, const CellMatcher &matcher,
                   const ReplaceOptions &options);

struct ReplaceAllResult {
    int count = 0;
    std::optional<GridCell> last;
};
// Visits every data cell column by column and replaces at each matching cell, once each; the last
// cell replaced becomes the current cell. A Row or Column target without a choice replaces none.
ReplaceAllResult ReplaceAllCells(GridAccess &grid, const CellMatcher &matcher,
                                 const ReplaceOptions &options);

// The dialogs' texts for Replace All.
inline constexpr char GridNotFoundText[] = "          Not Found          ";
std::string ReplacementsMadeText(int count); // "%d replacements were made"

} // namespace Gui
