/*
 * Tests the grid logic on MemoryGrid, an in-memory grid with one title row and a fixed column of
 * row titles. FilterGridRows rewrites the rows in place and can update two maps between grid rows
 * and records. FindNextCell and FindFirstCell use a CellMatcher compiled from text, case,
 * whole-cell and wildcard options, and move the grid's current cell onto each hit, so repeated
 * calls continue from there. The replace functions work on single strings, on whole cells, or
 * write into another column of each matching row.
 */
#include "Gui/Logic/GridRules.h"

#include <gtest/gtest.h>

namespace {

using namespace Gui;

// Code | Name | Remark, one title row and a fixed column of row titles.
MemoryGrid StationGrid()
{
    return MemoryGrid({{"", "Code", "Name", "Remark"},
                       {"1", "A1", "Alpha", ""},
                       {"2", "B2", "alpha", " "},
                       {"3", "C3", "Alphabet", "kept"},
                       {"4", "D4", "Beta", ""},
                       {"5", "E5", "ALPHA", "x"}},
                      1);
}

// Starts at row 1, so the title row is never part of the returned list.
std::vector<std::string> Column(const GridAccess &g, int col)
{
    std::vector<std::string> out;
    for (int r = 1; r < g.RowCount(); ++r)
        out.push_back(g.Cell(col, r));
    return out;
}

TEST(GridFilter, KeepsMatchingRowsInOrderAndCountsTheTitleRow)
{
    struct Case {
        int column;
        const char *value;
        bool whole, matchCase;
        std::vector<std::string> codes;
    };
    // Remark "*" keeps the one-space cell; a whole, case-blind "alpha" leaves out Alphabet; a
    // case-sensitive "PHA" matches only ALPHA; an empty value keeps no rows.
    const Case cases[] = {
        {3, "*", false, false, {"B2", "C3", "E5"}}, // blanks count as not empty
        {2, "alpha", true, false, {"A1", "B2", "E5"}},
        {2, "alpha", true, true, {"B2"}},
        {2, "alpha", false, false, {"A1", "B2", "C3", "E5"}},
        {2, "PHA", false, true, {"E5"}},
        {2, "", false, false, {}},
        {2, "zzz", false, false, {}},
    };
    for (const Case &c : cases) {
        MemoryGrid g = StationGrid();
        const int kept = FilterGridRows(g, c.column, c.value, c.whole, c.matchCase);
        EXPECT_EQ(kept, static_cast<int>(c.codes.size())) << c.value;
        // The count returned leaves out the title row, which stays, so RowCount is one more than
        // the count.
        EXPECT_EQ(g.RowCount(), kept + 1) << c.value;
        EXPECT_EQ(Column(g, 1), c.codes) << c.value;
        EXPECT_EQ(g.Cell(1, 0), "Code"); // the title row stays
    }
}

TEST(GridFilter, MovesEveryColumnAndUpdatesBothMaps)
{
    MemoryGrid g = StationGrid();
    // Index 0 is the title row and maps to no record; records 10 to 14 sit on rows 1 to 5, so
    // recordToRow needs 15 entries.
    std::vector<int> rowToRecord = {-1, 10, 11, 12, 13, 14};
    std::vector<int> recordToRow(15, -1);
    for (int r = 1; r <= 5; ++r)
        recordToRow[rowToRecord[r]] = r;
    FilterGridRows(g, 3, "*", false, false, &rowToRecord, &recordToRow);
    // The row-title cell moves with its data: C3's row keeps its own "3" when it moves to row 2.
    EXPECT_EQ(g.Rows()[2], (std::vector<std::string>{"3", "C3", "Alphabet", "kept"}));
    EXPECT_EQ(rowToRecord[1], 11);
    EXPECT_EQ(rowToRecord[2], 12);
    // E5 (record 14) was on row 5 and is now on row 3; recordToRow is updated to match.
    EXPECT_EQ(rowToRecord[3], 14);
    EXPECT_EQ(recordToRow[14], 3);
    EXPECT_EQ(recordToRow[12], 2);
}

// The options struct takes text, matchCase, whole, wildcards in that order, unlike this helper's
// parameters; a compile failure is reported here.
CellMatcher Matcher(const std::string &text, bool wildcards = false, bool whole = false,
                    bool matchCase = false)
{
    CellMatcher m;
    std::string error;
    EXPECT_TRUE(CellMatcher::Compile({text, matchCase, whole, wildcards}, m, error)) << error;
    return m;
}

TEST(GridSearch, FindsAlongRowsOrDownColumnsFromTheCurrentCell)
{
    MemoryGrid g = StationGrid();
    g.SetCurrentCell(1, 1);
    // "Column": across the current row first.
    EXPECT_EQ(FindNextCell(g, Matcher("alpha"), false), (GridCell{2, 1}));
    EXPECT_EQ(FindNextCell(g, Matcher("alpha"), false), (GridCell{2, 2}));
    // "Row": down the current column before any column further right.
    g.SetCurrentCell(1, 1);
    // With the third argument true, the search goes down column 1 first, so the "2" in B2 is found
    // before any cell in column 2.
    EXPECT_EQ(FindNextCell(g, Matcher("2"), true), (GridCell{1, 2}));
    g.SetCurrentCell(2, 1);
    EXPECT_EQ(FindNextCell(g, Matcher("a"), true), (GridCell{2, 2}));
    EXPECT_EQ(g.CurrentRow(), 2);

    // From the last cell there is nothing further; from the beginning the first data cell counts.
    g.SetCurrentCell(3, 5);
    // Past the last data cell the result tests false; FindFirstCell includes the first data cell
    // itself.
    EXPECT_FALSE(FindNextCell(g, Matcher("A1"), false));
    EXPECT_EQ(FindFirstCell(g, Matcher("A1"), false), (GridCell{1, 1}));

    // A current cell among the titles is raised to the first data cell; row selection goes off.
    g.SetCurrentCell(0, 0);
    g.SetRowSelect(true);
    EXPECT_EQ(FindNextCell(g, Matcher("alpha"), false), (GridCell{2, 1}));
    EXPECT_FALSE(g.RowSelect());
}

TEST(GridSearch, CellRulesForCaseWholeAndWildcards)
{
    // Matching ignores case unless asked, and finds text inside a cell unless whole-cell matching
    // is on.
    EXPECT_TRUE(Matcher("ALP").Matches("alpha"));
    EXPECT_FALSE(Matcher("ALP", false, false, true).Matches("alpha"));
    EXPECT_FALSE(Matcher("alp", false, true).Matches("alpha"));
    EXPECT_TRUE(Matcher("ALPHA", false, true).Matches("alpha"));
    // Three characters with "?" in the middle: every three-character cell with those ends.
    const CellMatcher mask = Matcher("a?c", true);
    EXPECT_TRUE(mask.Matches("abc"));
    EXPECT_TRUE(mask.Matches("A-C"));
    // A wildcard mask must cover the whole cell, so an extra character at either end fails.
    EXPECT_FALSE(mask.Matches("abcd"));
    EXPECT_FALSE(mask.Matches("xabc"));

    CellMatcher bad;
    std::string error;
    // With wildcards on, an unclosed set does not compile; without wildcards the same text is
    // taken literally.
    EXPECT_FALSE(CellMatcher::Compile({"[ab", false, true, true}, bad, error));
    EXPECT_TRUE(CellMatcher::Compile({"[ab", false, true, false}, bad, error)); // plain text
}

TEST(GridReplace, WithinCellsWholeCellsAndTemplates)
{
    // A replacement that contains the searched text is not searched again, so each "ab" is
    // replaced once; the fourth flag makes matching case-sensitive and the fifth replaces only the
    // first hit.
    EXPECT_EQ(ReplaceInCellText("ab-AB-ab", "ab", "xaby", false, false), "xaby-xaby-xaby");
    EXPECT_EQ(ReplaceInCellText("ab-AB-ab", "ab", "x", true, false), "x-AB-x");
    EXPECT_EQ(ReplaceInCellText("ab-ab", "ab", "x", false, true), "x-ab");
    // Each "?" keeps the cell's character at that place, and the template only applies when the
    // lengths are equal (3 here, 4 vs 3 below); lengths count characters, not bytes.
    EXPECT_EQ(ApplyReplaceTemplate("abc", "?Z?"), "aZc");
    EXPECT_EQ(ApplyReplaceTemplate("abcd", "?Z?"), "abcd");
    EXPECT_EQ(ApplyReplaceTemplate("\xC3\xA9t\xC3\xA9", "?\xC3\xA0?"), "\xC3\xA9\xC3\xA0\xC3\xA9");

    MemoryGrid g = StationGrid();
    ReplaceOptions same;
    same.replacement = "Omega";
    ReplaceAllResult r = ReplaceAllCells(g, Matcher("alpha", false, true), same);
    // A whole-cell match leaves Alphabet alone; last is the final replaced cell, and the current
    // row moves onto it.
    EXPECT_EQ(r.count, 3);
    EXPECT_EQ(Column(g, 2), (std::vector<std::string>{"Omega", "Omega", "Alphabet", "Beta", "Omega"}));
    EXPECT_EQ(r.last, (GridCell{2, 5}));
    EXPECT_EQ(g.CurrentRow(), 5);

    // Into a chosen column of each matching row; no choice replaces nothing.
    MemoryGrid h = StationGrid();
    ReplaceOptions toColumn;
    toColumn.replacement = "match";
    toColumn.target = ReplaceTarget::Column;
    // A Column target with no column chosen makes no replacements.
    EXPECT_EQ(ReplaceAllCells(h, Matcher("beta"), toColumn).count, 0);
    toColumn.targetCol = 3;
    EXPECT_EQ(ReplaceAllCells(h, Matcher("beta"), toColumn).count, 1);
    // The text goes into Remark on Beta's row, and the matched cell keeps its value.
    EXPECT_EQ(h.Cell(3, 4), "match");
    EXPECT_EQ(h.Cell(2, 4), "Beta");

    MemoryGrid none = StationGrid();
    EXPECT_EQ(ReplaceAllCells(none, Matcher("nothing"), same).count, 0);
    EXPECT_EQ(ReplacementsMadeText(1), "1 replacements were made");
}

} // namespace
