/*
 * Filters, searches and replaces cells through the GridAccess interface, with MemoryGrid as an
 * in-memory grid whose rows may have different lengths. FilterGridRows copies matching rows up in
 * place and then trims the grid. A CellMatcher is compiled once from the search settings and then
 * tests cells for Scan, which FindNextCell and FindFirstCell drive before moving the current cell
 * to the hit. Replacement writes go through TargetCell, which can send a write to a chosen row or
 * column instead of the found cell.
 */
#include "Gui/Logic/GridRules.h"

#include <algorithm>

#include "Gui/Logic/Utf8Text.h"
#include "Utils/Stringutils.h"

namespace Gui {

// ---- MemoryGrid ----------------------------------------------------------------------------------

MemoryGrid::MemoryGrid(std::vector<std::vector<std::string>> rows, int fixedCols, int fixedRows)
    : rows_(std::move(rows)), fixedCols_(fixedCols), fixedRows_(fixedRows)
{
}

// Rows may be ragged, so the column count is the length of the longest row; an empty grid gives 0.
int MemoryGrid::ColCount() const
{
    std::size_t n = 0;
    for (const auto &r : rows_)
        n = std::max(n, r.size());
    return static_cast<int>(n);
}

// A column past the end of a short row reads as an empty string, not an error.
std::string MemoryGrid::Cell(int col, int row) const
{
    if (row < 0 || row >= RowCount() || col < 0 || col >= static_cast<int>(rows_[row].size()))
        return {};
    return rows_[row][col];
}

// Grows a short row just enough to hold the column; a row outside the grid is ignored, never
// added.
void MemoryGrid::SetCell(int col, int row, const std::string &text)
{
    if (row < 0 || row >= RowCount() || col < 0)
        return;
    if (col >= static_cast<int>(rows_[row].size()))
        rows_[row].resize(col + 1);
    rows_[row][col] = text;
}

// A negative count clamps to 0 rows.
void MemoryGrid::SetRowCount(int rows)
{
    rows_.resize(std::max(rows, 0));
}

void MemoryGrid::SetCurrentCell(int col, int row)
{
    col_ = col;
    row_ = row;
}

// ---- Filter ---------------------------------------------------------------------------------------

int FilterGridRows(GridAccess &grid, int column, const std::string &value, bool matchWhole,
                   bool matchCase, std::vector<int> *rowToRecord, std::vector<int> *recordToRow)
{
    // The value is folded once here; each cell is folded the same way inside the loop.
    const std::string wanted = matchCase ? value : ToUpperText(value);
    const int cols = grid.ColCount();
    int kept = 0;
    // Starts at row 1, so only row 0 is kept as the title row, whatever FixedRows reports.
    for (int row = 1; row < grid.RowCount(); ++row) {
        const std::string raw = grid.Cell(column, row);
        bool keep;
        // "*" is tested against the raw cell, without folding.
        if (value == "*") {
            keep = !raw.empty();
        } else {
            const std::string cell = matchCase ? raw : ToUpperText(raw);
            // With value "ab", cell "xaby" is kept unless matchWhole is set, which then requires
            // "ab" exactly.
            keep = !wanted.empty() && cell.find(wanted) != std::string::npos &&
                   (!matchWhole || cell == wanted);
        }
        if (!keep)
            continue;
        // Kept rows are packed from row 1, so newRow is never greater than row and the copy only
        // overwrites a row already read; a row already in place is not copied.
        const int newRow = ++kept;
        if (newRow != row)
            for (int c = 0; c < cols; ++c)
                grid.SetCell(c, newRow, grid.Cell(c, row));
        // The maps change only when both the old and the new row index fall inside rowToRecord.
        if (rowToRecord && row < static_cast<int>(rowToRecord->size()) &&
            newRow < static_cast<int>(rowToRecord->size())) {
            const int record = (*rowToRecord)[row];
            (*rowToRecord)[newRow] = record;
            if (recordToRow && record >= 0 && record < static_cast<int>(recordToRow->size()))
                (*recordToRow)[record] = newRow;
        }
    }
    // Trimming drops the leftover rows below the packed ones, which include stale copies.
    grid.SetRowCount(kept + 1);
    return kept;
}

// ---- Search ---------------------------------------------------------------------------------------

bool CellMatcher::Compile(const CellSearch &search, CellMatcher &out, std::string &error)
{
    CellMatcher m;
    m.search_ = search;
    m.folded_ = search.matchCase ? search.text : ToLowerText(search.text);
    // The mask is built from the folded text; on failure `out` is left unchanged and `error` holds
    // the message.
    if (search.wildcards && !MaskMatcher::Compile(m.folded_, m.mask_, error))
        return false;
    out = std::move(m);
    return true;
}

bool CellMatcher::Matches(const std::string &raw) const
{
    const std::string cell = search_.matchCase ? raw : ToLowerText(raw);
    if (search_.wildcards)
        return mask_.Matches(cell);
    if (search_.whole)
        return cell == folded_;
    return cell.find(folded_) != std::string::npos;
}

namespace {

int FirstDataCol(const GridAccess &g)
{
    // Clamped to the last column index, so FixedCols 1 on a one-column grid gives 0 rather than a
    // column past the end.
    return std::min(g.FixedCols(), std::max(g.ColCount() - 1, 0));
}
int FirstDataRow(const GridAccess &g)
{
    return std::min(g.FixedRows(), std::max(g.RowCount() - 1, 0));
}

// Scans from (col, row), that cell included when `include`, in the order of the search.
std::optional<GridCell> Scan(GridAccess &grid, const CellMatcher &matcher, bool byRow, int col,
                             int row, bool include)
{
    const int cols = grid.ColCount(), rows = grid.RowCount();
    const int c0 = grid.FixedCols(), r0 = grid.FixedRows();
    if (cols <= c0 || rows <= r0)
        return std::nullopt;
    if (!byRow) {
        // Rows form the outer loop here. For example, from (2,3) in a 4-column grid the scan
        // visits (3,3) and then (c0,4) onward. It stops at the last cell without wrapping.
        for (int r = row; r < rows; ++r)
            for (int c = (r == row ? (include ? col : col + 1) : c0); c < cols; ++c)
                if (matcher.Matches(grid.Cell(c, r)))
                    return GridCell{c, r};
    } else {
        for (int c = col; c < cols; ++c)
            for (int r = (c == col ? (include ? row : row + 1) : r0); r < rows; ++r)
                if (matcher.Matches(grid.Cell(c, r)))
                    return GridCell{c, r};
    }
    return std::nullopt;
}

// The current cell moves only on a hit; a miss leaves it where it was.
std::optional<GridCell> Found(GridAccess &grid, std::optional<GridCell> hit)
{
    if (hit)
        grid.SetCurrentCell(hit->col, hit->row);
    return hit;
}

} // namespace

std::optional<GridCell> FindNextCell(GridAccess &grid, const CellMatcher &matcher, bool byRow)
{
    // Before the start is read, the cursor is moved to the first data column of the current row.
    if (grid.RowSelect()) {
        grid.SetRowSelect(false);
        grid.SetCurrentCell(FirstDataCol(grid), grid.CurrentRow());
    }
    // A current cell inside a title row or column is clamped to the data area, but the clamped
    // cell itself is still skipped.
    const int col = std::max(grid.CurrentCol(), grid.FixedCols());
    const int row = std::max(grid.CurrentRow(), grid.FixedRows());
    return Found(grid, Scan(grid, matcher, byRow, col, row, false));
}

std::optional<GridCell> FindFirstCell(GridAccess &grid, const CellMatcher &matcher, bool byRow)
{
    if (grid.RowSelect())
        grid.SetRowSelect(false);
    // The start cell is included, so the first data cell can be the hit.
    return Found(grid, Scan(grid, matcher, byRow, FirstDataCol(grid), FirstDataRow(grid), true));
}

std::string ReplaceInCellText(const std::string &cell, const std::string &search,
                              const std::string &replacement, bool matchCase, bool firstOnly)
{
    // An empty needle would be found at every position, so the cell is returned unchanged.
    if (search.empty())
        return cell;
    const std::string needle = matchCase ? search : ToLowerText(search);
    std::string result = cell;
    std::size_t from = 0;
    for (;;) {
        // The text is refolded on each pass because `result` changes after every replacement.
        const std::string hay = matchCase ? result : ToLowerText(result);
        const std::size_t at = hay.find(needle, from);
        if (at == std::string::npos)
            break;
        result.replace(at, search.size(), replacement);
        // Skipping past the inserted text keeps it from being rescanned: "aaa" with "a" replaced
        // by "ba" gives "bababa".
        from = at + replacement.size();
        if (firstOnly)
            break;
    }
    return result;
}

std::string ApplyReplaceTemplate(const std::string &cell, const std::string &templ)
{
    // Lengths are compared in code points, so a multibyte character counts as one; cell "AB12"
    // with template "?X?9" gives "AX19".
    std::u32string c = Utf8ToChars(cell);
    const std::u32string t = Utf8ToChars(templ);
    if (c.size() != t.size())
        return cell;
    for (std::size_t i = 0; i < t.size(); ++i)
        if (t[i] != U'?')
            c[i] = t[i];
    return CharsToUtf8(c);
}

namespace {

// The cell that a replacement at `found` writes, or nullopt when the target has no choice.
std::optional<GridCell> TargetCell(GridCell found, const ReplaceOptions &o)
{
    switch (o.target) {
    case ReplaceTarget::Row:
        if (o.targetRow < 0)
            return std::nullopt;
        return GridCell{found.col, o.targetRow};
    case ReplaceTarget::Column:
        if (o.targetCol < 0)
            return std::nullopt;
        return GridCell{o.targetCol, found.row};
    case ReplaceTarget::SameCell:
        break;
    }
    return found;
}

} // namespace

bool ReplaceAtCell(GridAccess &grid, GridCell found, const CellMatcher &matcher,
                   const ReplaceOptions &o)
{
    const std::optional<GridCell> target = TargetCell(found, o);
    if (!target)
        return false;
    const CellSearch &s = matcher.Search();
    // A whole-cell replacement, or any Row or Column target, writes the replacement text as it is;
    // only a same-cell partial replacement edits the existing text.
    if (o.replaceWhole || o.target != ReplaceTarget::SameCell) {
        grid.SetCell(target->col, target->row, o.replacement);
    } else {
        const std::string cell = grid.Cell(target->col, target->row);
        grid.SetCell(target->col, target->row,
                     s.wildcards ? ApplyReplaceTemplate(cell, o.replacement)
                                 : ReplaceInCellText(cell, s.text, o.replacement, s.matchCase,
                                                     o.firstOnly));
    }
    return true;
}

ReplaceAllResult ReplaceAllCells(GridAccess &grid, const CellMatcher &matcher,
                                 const ReplaceOptions &o)
{
    ReplaceAllResult result;
    // Whether a target has a choice depends only on the options, so a default cell is enough to
    // test it once.
    if (o.target != ReplaceTarget::SameCell && !TargetCell(GridCell{}, o))
        return result;
    // Cells are tested when they are reached, so a cell written earlier by a Row or Column target
    // can match later in the loop.
    for (int c = grid.FixedCols(); c < grid.ColCount(); ++c)
        for (int r = grid.FixedRows(); r < grid.RowCount(); ++r) {
            if (!matcher.Matches(grid.Cell(c, r)))
                continue;
            if (ReplaceAtCell(grid, GridCell{c, r}, matcher, o)) {
                ++result.count;
                // `last` records the cell that was written, which is not the found cell when a Row
                // or Column target is used.
                result.last = TargetCell(GridCell{c, r}, o);
            }
        }
    if (result.last)
        grid.SetCurrentCell(result.last->col, result.last->row);
    return result;
}

std::string ReplacementsMadeText(int count)
{
    return std::to_string(count) + " replacements were made";
}

} // namespace Gui
