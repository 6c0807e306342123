// The rows of one EPSG database table, as texts, for the data-table window.
//
// Each data-table type (DataTables.h) has one SELECT and one row of headings, column for column.
// Fill runs the SELECT on the database and writes every row into a plain table of texts: row 0
// holds the headings, each record fills one row numbered from 1 in column 0, its columns
// following from column 1. Flags read "Yes"/"No", the change id of the change table "0.000",
// and the table names of the alias table their display names.
#pragma once

#include <string>
#include <vector>

namespace Domain::EPSG {
class EPSG_DB;
}

namespace Gui {

// A grid of texts that grows as cells are written.
class TextTable {
public:
    int RowCount() const { return static_cast<int>(m_rows.size()); }
    int ColumnCount() const { return m_columnCount; }
    void SetRowCount(int count);
    void SetColumnCount(int count);
    // Grows the table as needed.
    void SetCell(int row, int column, std::string text);
    // Sets a whole row (its texts from column 0), growing the table as needed.
    void SetRow(int row, std::vector<std::string> texts);
    // Removes one row; the later rows move up. Nothing outside the table.
    void RemoveRow(int row);
    // "" outside the table.
    const std::string &Cell(int row, int column) const;

private:
    std::vector<std::vector<std::string>> m_rows;
    int m_columnCount = 0;
};

class DBQuickView {
public:
    // Both borrowed for the life of the object.
    DBQuickView(Domain::EPSG::EPSG_DB *db, TextTable *grid);

    // The SELECT of a data-table type on this database's data model; "" for 27 and above 32.
    std::string GetSelect(int type) const;
    // The headings of the type, from grid column 1 on; empty when the type has no SELECT.
    static std::vector<std::string> GetHeadings(int type, bool v10DataModel);
    // Writes the headings into row 0 (column 0 stays empty) and sets the column count to the
    // number of headings + 1.
    void WriteHeadings(int type);
    // Writes the records into rows 1.. and sets the row count to their number + 1; returns the
    // number. A type without SELECT leaves the grid as it is and gives 0. A table that this
    // database lacks gives no row (row count 1). Other database errors raise DB::SQLiteException.
    int Fill(int type);

    // The display name of an EPSG table name (exact, case counts); other texts unchanged.
    static std::string GetTableDisplayName(const std::string &tableName);
    // A change id as shown: three decimals, "." as separator (2019.1 -> "2019.100").
    static std::string FormatChangeId(double value);
    // The tables that the SELECT of the type reads.
    std::vector<std::string> GetTables(int type) const;
    // Whether the database has every table that the SELECT of the type reads.
    bool HasTables(int type) const;
    // The tables that the SELECT of the type reads and the database lacks.
    std::vector<std::string> MissingTables(int type) const;
    // What the window says in place of the grid of a type whose tables the database lacks: the
    // tables; for a reference database of an older builder's layout, that and the command that
    // rebuilds it; for the user database, that the dataset's tables are the reference
    // database's. Empty when it has them all.
    std::string MissingTablesText(int type) const;

private:
    Domain::EPSG::EPSG_DB *m_db;
    TextTable *m_grid;
};

} // namespace Gui
