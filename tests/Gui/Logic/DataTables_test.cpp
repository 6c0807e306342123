/*
 * Tests the data-table catalogue and DBQuickView on fixture databases of the three data models,
 * each written into a temporary folder. The catalogue covers table names, entity types, submenu
 * lists by model and the top menu. DBQuickView builds a SELECT for a table type, writes its
 * headings into a TextTable and fills one numbered row per result. StatementColumns asks SQLite
 * for a statement's column count so that the headings can be checked against it. Column gathers
 * one column's cells below the heading row.
 */
#include "Gui/Logic/DataTables.h"
#include "Gui/Logic/DBQuickView.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>

#include "DatabaseFiles.h"
#include "DB/SQLiteException.h"

using Domain::EPSG::EPSG_DB;
using Gui::DBQuickView;
using Gui::TextTable;

namespace {

// Columns of a statement, counted by SQLite itself (also when it yields no row).
int StatementColumns(const std::filesystem::path &file, const std::string &sql)
{
    // Opens the file read-only and returns −1 when the statement fails to prepare. The column
    // count comes from the prepared statement without stepping it, so an empty result still
    // counts.
    sqlite3 *db = nullptr;
    sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *statement = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
    const int columns = rc == SQLITE_OK ? sqlite3_column_count(statement) : -1;
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return columns;
}

std::vector<std::string> Column(const TextTable &table, int column)
{
    std::vector<std::string> texts;
    // Starts at row 1, skipping the heading row.
    for (int row = 1; row < table.RowCount(); ++row)
        texts.push_back(table.Cell(row, column));
    return texts;
}

} // namespace

TEST(DataTables, NamesMenusAndFormsFollowTheTypeTable)
{
    // Types run from 0 to 34; both 35 and −1 fall outside and give an empty name.
    EXPECT_EQ(DataTableName(0), "Alias");
    EXPECT_EQ(DataTableName(33), "Area (Nadcon)");
    EXPECT_EQ(DataTableName(34), "Extent (Nadcon)");
    EXPECT_EQ(DataTableName(35), "");
    EXPECT_EQ(DataTableName(-1), "");
    // Types 28 and 30 share entity type 3, as both are operation views.
    EXPECT_EQ(DataTableEntityType(1), 0);
    EXPECT_EQ(DataTableEntityType(21), 12);
    EXPECT_EQ(DataTableEntityType(28), 3);
    EXPECT_EQ(DataTableEntityType(30), 3);

    const auto &v9 = Gui::DataTableSubmenuTypes(0);
    const auto &v10 = Gui::DataTableSubmenuTypes(2);
    EXPECT_EQ(v9.size(), 23u);
    EXPECT_EQ(v10.size(), 30u);
    // Model 1 gets the same submenu list as model 2.
    EXPECT_EQ(Gui::DataTableSubmenuTypes(1), v10);
    auto has = [](const std::vector<int> &types, int type) {
        return std::find(types.begin(), types.end(), type) != types.end();
    };
    EXPECT_TRUE(has(v9, 1) && has(v9, 33) && !has(v9, 21) && !has(v9, 34));
    EXPECT_TRUE(!has(v10, 1) && has(v10, 21) && has(v10, 34) && has(v10, 24) && has(v10, 26));
    // The submenus are in alphabetical order of the names (the fixed lists say so).
    for (const auto *list : {&v9, &v10})
        for (std::size_t i = 1; i < list->size(); ++i) {
            // Names are compared lowercased, so the order is case-insensitive. The strict
            // less-than also rules out a name listed twice.
            std::string a = DataTableName((*list)[i - 1]), b = DataTableName((*list)[i]);
            std::transform(a.begin(), a.end(), a.begin(), ::tolower);
            std::transform(b.begin(), b.end(), b.begin(), ::tolower);
            EXPECT_LT(a, b) << a << " / " << b;
        }
    EXPECT_EQ(Gui::DataMenuTopTypes(), (std::vector<int>{6, 28, 29, 30, 14, 20, 27}));
}

// Every table of a submenu runs on a database of its model, with one heading per column (the
// datum's 20 headings cover the columns of every model), and a table the database lacks shows
// its headings and no row.
TEST(DBQuickView, EverySubmenuTableRunsOnItsModelWithOneHeadingPerColumn)
{
    TestSupport::TempDir dir;
    struct Case {
        std::filesystem::path file;
        int model;
        // The number of columns the datum statement yields in each model: 15, 19 and 20.
        int datumColumns;
    } cases[] = {{DatabaseFiles::WriteV9File(dir.Path()), 0, 15},
                 {DatabaseFiles::WriteV10File(dir.Path()), 1, 19},
                 {DatabaseFiles::WriteReferenceFile(dir.Path()), 2, 20}};
    for (const Case &c : cases) {
        auto db = DatabaseFiles::OpenReference(c.file);
        ASSERT_EQ(db->GetDataModel(), c.model);
        std::vector<int> types = Gui::DataTableSubmenuTypes(c.model);
        // The operation views 28 to 30 sit outside the submenus, so they are added to be checked
        // too.
        types.insert(types.end(), {28, 29, 30});
        for (int type : types) {
            SCOPED_TRACE("model " + std::to_string(c.model) + " type " + std::to_string(type));
            TextTable grid;
            DBQuickView view(db.get(), &grid);
            const std::string sql = view.GetSelect(type);
            // These three types have no statement here, and Fill yields no row for them.
            if (type == 27 || type == 33 || type == 34) {
                EXPECT_EQ(sql, "");
                EXPECT_EQ(view.Fill(type), 0);
                continue;
            }
            // The second argument is true for models 1 and 2 and false for model 0.
            const auto headings = DBQuickView::GetHeadings(type, c.model != 0);
            view.WriteHeadings(type);
            // One extra column holds the row number.
            EXPECT_EQ(grid.ColumnCount(), static_cast<int>(headings.size()) + 1);
            int rows = -1;
            EXPECT_NO_THROW(rows = view.Fill(type));
            // A database without the table still gets its headings but no row.
            if (!view.HasTables(type)) {
                EXPECT_EQ(rows, 0);
                EXPECT_EQ(grid.RowCount(), 1);
                EXPECT_EQ(grid.Cell(0, 1), headings[0]);
                continue;
            }
            const int columns = StatementColumns(c.file, sql);
            // The datum headings stay at 20 in every model, while the statement yields only as
            // many columns as that model has.
            if (type == 14) {
                EXPECT_EQ(headings.size(), 20u);
                EXPECT_EQ(columns, c.datumColumns);
            } else {
                EXPECT_EQ(columns, static_cast<int>(headings.size()));
            }
        }
    }
}

TEST(DBQuickView, ShowsFlagsChangeIdsAndTableNames)
{
    TestSupport::TempDir dir;
    const auto file = DatabaseFiles::WriteReferenceFile(
        dir.Path(),
        "CREATE TABLE epsg_change (change_id REAL, report_date TEXT, date_closed TEXT, reporter "
        "TEXT, request TEXT, tables_affected TEXT, codes_affected TEXT, comment TEXT, action "
        "TEXT);"
        "INSERT INTO epsg_change (change_id) VALUES (2019.024), (2019.1), (NULL);"
        "CREATE TABLE epsg_alias (alias_code INTEGER, object_table_name TEXT, object_code "
        "INTEGER, naming_system_code INTEGER, alias TEXT, remarks TEXT);"
        "CREATE TABLE epsg_namingsystem (naming_system_code INTEGER, naming_system_name TEXT);"
        "INSERT INTO epsg_alias VALUES (1, 'epsg_datum', 6230, 7300, 'ED50', ''),"
        " (2, 'EPSG_DATUM', 6230, 7300, 'ED50', ''), (3, 'epsg_coordoperation', 1133, NULL, 'x',"
        " ''), (4, 'epsg_unitofmeasure', 9001, NULL, 'm', ''), (5, 'other', 1, NULL, 'y', '');"
        "INSERT INTO epsg_namingsystem VALUES (7300, 'Abbreviation');");
    auto db = DatabaseFiles::OpenReference(file);
    TextTable grid;
    DBQuickView view(db.get(), &grid);

    ASSERT_EQ(view.Fill(2), 3);
    // change_id is shown with three decimals, so 2019.1 reads "2019.100" and NULL reads "0.000".
    EXPECT_EQ(Column(grid, 1), (std::vector<std::string>{"2019.024", "2019.100", "0.000"}));
    EXPECT_EQ(Column(grid, 0), (std::vector<std::string>{"1", "2", "3"}));

    ASSERT_EQ(view.Fill(0), 5);
    // Known table names stored in lowercase are shown by their title ("epsg_datum" becomes
    // "Datum"). "EPSG_DATUM" in uppercase and the unknown "other" are shown as stored.
    EXPECT_EQ(Column(grid, 2), (std::vector<std::string>{"Datum", "EPSG_DATUM", "Coord Operation",
                                                         "Unit Of Measure", "other"}));
    // The naming system code 7300 is shown by its name.
    EXPECT_EQ(grid.Cell(1, 4), "Abbreviation");

    // Methods: REVERSE_OP and DEPRECATED read Yes/No; ellipsoids the shape flag.
    ASSERT_GT(view.Fill(9), 0);
    EXPECT_EQ(grid.Cell(1, 3), "Yes");
    EXPECT_EQ(grid.Cell(1, 11), "No");
    ASSERT_EQ(view.Fill(20), 3);
    EXPECT_EQ(Column(grid, 2), (std::vector<std::string>{"Airy 1830", "International 1924",
                                                         "WGS 84"}));
    EXPECT_EQ(grid.Cell(1, 7), "Yes");
    // Extent's deprecated column shows the stored value.
    ASSERT_GT(view.Fill(21), 0);
    EXPECT_EQ(grid.Cell(1, 22), "0");
}

// Version 10 CRSs, operations and datums: a record without usage is listed once, one with two
// usages twice, and a usage of another table with the same code changes nothing.
TEST(DBQuickView, Version10ViewsListEveryRecordOncePerOwnUsage)
{
    TestSupport::TempDir dir;
    const auto file = DatabaseFiles::WriteReferenceFile(
        dir.Path(),
        // A CRS without usage, a second usage of 23031, and usages of other tables whose
        // object codes are a CRS's, an operation's and a datum's.
        "INSERT INTO epsg_coordinatereferencesystem VALUES (4999, 'No usage', NULL, 'geographic"
        " 2D', 6422, 6230, NULL, NULL, NULL, NULL, '', NULL, 'EPSG', 'EPSG', '2024-06-01', '', 0,"
        " 1);"
        "INSERT INTO epsg_usage VALUES (10100, 'epsg_coordinatereferencesystem', 23031, 2060,"
        " 1142);"
        "INSERT INTO epsg_usage VALUES (10101, 'epsg_datum', 4326, 1262, 1027);"
        "INSERT INTO epsg_usage VALUES (10102, 'epsg_coordinatereferencesystem', 1133, 1262,"
        " 1027);"
        "INSERT INTO epsg_usage VALUES (10103, 'epsg_coordoperation', 6230, 1262, 1027);");
    auto db = DatabaseFiles::OpenReference(file);
    TextTable grid;
    DBQuickView view(db.get(), &grid);

    const int crsRows = view.Fill(6);
    // 4999 has no usage yet is still listed once, and 23031 appears once per usage.
    EXPECT_EQ(crsRows, 8 + 1); // 8 CRSs, 23031 twice
    auto codes = Column(grid, 1);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "4999"), 1);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "4326"), 1);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "23031"), 2);
    // The 4326 row shows the extent name taken through its usage.
    for (int row = 1; row <= crsRows; ++row) {
        if (grid.Cell(row, 1) == "4326") {
            EXPECT_EQ(grid.Cell(row, 3), "World (by country)");
        }
    }

    // The CRS usage numbered 1133 does not add a row for operation 1133, nor does the operation
    // usage numbered 6230 for datum 6230.
    EXPECT_EQ(view.Fill(8), 7);
    codes = Column(grid, 1);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "1133"), 1);
    EXPECT_EQ(view.Fill(14), 6);
    codes = Column(grid, 1);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "6230"), 1);
}

TEST(DBQuickView, OperationViewsHoldOneOperationType)
{
    TestSupport::TempDir dir;
    for (const auto &file :
         {DatabaseFiles::WriteV9File(dir.Path()), DatabaseFiles::WriteReferenceFile(dir.Path())}) {
        auto db = DatabaseFiles::OpenReference(file);
        TextTable grid;
        DBQuickView view(db.get(), &grid);
        // On the version 9 file and the reference file alike, the three typed views must split the
        // whole operation list between them, each view showing only its own type in column 3.
        const int all = view.Fill(8);
        int sum = 0;
        for (auto [type, text] : {std::pair{28, "transformation"}, std::pair{29, "conversion"},
                                  std::pair{30, "concatenated operation"}}) {
            sum += view.Fill(type);
            for (const auto &cell : Column(grid, 3))
                EXPECT_EQ(cell, text);
        }
        EXPECT_EQ(sum, all);
    }
    // The reference rows: 4 transformations, 2 conversions, 1 concatenated operation.
    auto db = DatabaseFiles::OpenReference(DatabaseFiles::WriteReferenceFile(dir.Path(), "", "r.db"));
    TextTable grid;
    DBQuickView view(db.get(), &grid);
    EXPECT_EQ(view.Fill(28), 4);
    EXPECT_EQ(view.Fill(29), 2);
    EXPECT_EQ(view.Fill(30), 1);
}
