// Query filters: the clauses they render, the values they bind, and what they select on the
// reference fixture. Texts from users travel as bound values: quotes in them are plain
// characters, while "%" and "_" keep their search meaning.
#include <gtest/gtest.h>

#include <algorithm>

#include "Domain/EPSG/Database/RefDbFixture.h"
#include "Domain/EPSG/Database/Tables/CoordOp_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/CoordRefSys_EPSG_DAO.h"
#include "Domain/EPSG/Database/Tables/Extent_EPSG_DAO.h"
#include "Domain/EPSG/Database/Filters.h"
#include "Domain/EPSG/Database/Tables/UOM_EPSG_DAO.h"

using namespace Domain::EPSG;

namespace {

// Collects the code of each summary in list order, so comparisons with expected vectors depend on
// the order the query returns rows; an empty list gives an empty vector.
std::vector<int> Codes(const std::vector<EntitySummary> &list)
{
    std::vector<int> codes;
    for (const EntitySummary &s : list)
        codes.push_back(s.code);
    return codes;
}

// Runs the filter through the CRS summary query and keeps only the codes; an exception from the
// query reaches the calling test.
std::vector<int> CRSCodes(EPSG_DB &db, const Filter &filter)
{
    std::vector<EntitySummary> list;
    db.CoordRefSysDAO->GetSummaries(list, filter);
    return Codes(list);
}

} // namespace

TEST(FilterClauses, RenderTheirConditions)
{
    // Each case pairs a filter with its exact rendered clause, leading and trailing blanks
    // included, so any change in spacing fails the case.
    struct Case {
        const char *name;
        Filter filter;
        std::string clause;
    };
    // Shared by the combination cases: a condition left alone renders bare after "where", and once
    // two or more remain, each is wrapped in parentheses.
    const std::string kind4 = "lower(coord_ref_sys_kind) = 'projected'";
    // The extent filter renders a join with its own "where" instead of a plain condition; a
    // combined condition is appended right after it as "and (...)" with no blank between, as the
    // expected strings spell out.
    const std::string join1262 =
        "join epsg_usage on (coord_ref_sys_code = epsg_usage.object_code) where extent_code = "
        "1262 and epsg_usage.object_table_name = 'epsg_coordinatereferencesystem'";
    // Kinds 0, 99 and CRS kind 8 render nothing, and kind 2 keeps its trailing blank. In
    // combinations, empty filters drop out: "four" keeps only kinds 4 and 30, parenthesized and
    // joined with "and" in argument order.
    const Case cases[] = {
        {"kind 0", SimpleFilter(0), ""},
        {"kind 99", SimpleFilter(99), ""},
        {"kind 31", SimpleFilter(31),
         " where lower(coord_sys_type) in ('cartesian', 'affine') and dimension = 2"},
        {"CRS kind 8", FilterCRS(8), ""},
        {"kind 30", SimpleFilter(30), " where deprecated = 0"},
        {"kind 2 keeps its blank", SimpleFilter(2),
         " where lower(coord_ref_sys_kind) = 'geographic 2d' "},
        {"kind 17", SimpleFilter(17),
         " where coord_op_method_code in (9801,9802,9804,9805,9806,9807,9808,9811,9812,9815,"
         "9818,9810,9829,9830,9809,9822,9820)"},
        {"operation kind 3", FilterCoordOp(3),
         " where lower(coord_op_type) like '%concatenated%'"},
        {"area", FilterCRSByArea(1262), " where area_of_use_code = 1262"},
        {"extent join", FilterCRSByExtent(1262), " " + join1262},
        {"empty and kind 4", CombinedFilter(NoFilter(), SimpleFilter(4)), " where " + kind4},
        {"kind 4 and empty", CombinedFilter(SimpleFilter(4), NoFilter()), " where " + kind4},
        {"join and kind 4", CombinedFilter(FilterCRSByExtent(1262), SimpleFilter(4)),
         " " + join1262 + "and (" + kind4 + ")"},
        {"two plain", CombinedFilter(SimpleFilter(30), SimpleFilter(4)),
         " where (deprecated = 0) and (" + kind4 + ")"},
        {"four", CombinedFilter(NoFilter(), SimpleFilter(4), SimpleFilter(30), NoFilter()),
         " where (" + kind4 + ") and (deprecated = 0)"},
    };
    for (const Case &c : cases) {
        // All cases share one loop, so the trace labels a failure with its case name.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.filter.GetWhereClause(), c.clause);
        // None of these filters takes user text, so none binds a value.
        EXPECT_TRUE(c.filter.GetValues().empty());
    }
}

TEST(FilterClauses, UserTextIsBoundNeverSpliced)
{
    // If this text were spliced into SQL it would close the quote and add an always-true
    // condition; the checks below show it only among the bound values.
    const std::string text = "x' or '1'='1";
    const Filter exact = FilterByExactCRSName(text);
    EXPECT_EQ(exact.GetCondition().find(text), std::string::npos);
    ASSERT_EQ(exact.GetValues().size(), 1u);
    EXPECT_EQ(std::get<std::string>(exact.GetValues()[0]), text);

    // The partial search binds the same pattern twice, once for the name and once for the code
    // cast to text, both escaped by backslash; the quotes stay as typed and only the surrounding
    // "%" are added.
    const Filter search = FilterByPartialCoordOpNameOrCode("x' or '1'='1");
    EXPECT_EQ(search.GetCondition(), "(coord_op_name like ? escape '\\' or cast(coord_op_code as "
                                     "text) like ? escape '\\')");
    ASSERT_EQ(search.GetValues().size(), 2u);
    EXPECT_EQ(std::get<std::string>(search.GetValues()[0]), "%x' or '1'='1%");
    EXPECT_EQ(std::get<std::string>(search.GetValues()[1]), "%x' or '1'='1%");

    // Values follow their conditions through a combination: extent (none), name, kind (none),
    // string field.
    const Filter combined = CombinedFilter(FilterCRSByExtent(1262), FilterByExactCRSName("a"),
                                           SimpleFilter(4), FilterFieldByString("c", "b"));
    // Values are concatenated in the order of their conditions; the extent and kind filters bind
    // none, so "a" comes before "b".
    ASSERT_EQ(combined.GetValues().size(), 2u);
    EXPECT_EQ(std::get<std::string>(combined.GetValues()[0]), "a");
    EXPECT_EQ(std::get<std::string>(combined.GetValues()[1]), "b");
}

TEST(FilterSelections, NamesWithQuotesAndWildcardCharactersMatchAsTyped)
{
    // Each test opens its own in-memory database, so rows inserted here reach no other test.
    auto db = RefDb::Open();
    // The four names differ by a trailing "%", an extra "0", nothing, or "_" in place of " d'", so
    // reading "%" and "_" as wildcards would change which rows match; the doubled quote is SQL's
    // spelling of one apostrophe.
    RefDb::Exec(*db, R"(
        insert into epsg_coordinatereferencesystem (coord_ref_sys_code, coord_ref_sys_name,
          coord_ref_sys_kind, data_source, revision_date, deprecated, show_crs) values
          (40001, 'Nord d''Italia 100%', 'projected', 'USER', '2024-01-01', 0, 1),
          (40002, 'Nord d''Italia 1000', 'projected', 'USER', '2024-01-01', 0, 1),
          (40003, 'Nord d''Italia 100', 'projected', 'USER', '2024-01-01', 0, 1),
          (40004, 'Nord_Italia', 'projected', 'USER', '2024-01-01', 0, 1);
    )");
    const std::string name = "Nord d'Italia 100%";
    // Exact comparison finds only the name carrying the "%".
    EXPECT_EQ(CRSCodes(*db, FilterByExactCRSName(name)), std::vector<int>{40001});
    // "%", "_" and a backslash in a search stand for themselves: the closing "%" of the name
    // finds only the name that has it.
    EXPECT_EQ(CRSCodes(*db, FilterByPartialCRSNameOrCode(name)), std::vector<int>{40001});
    // Plain text is a substring match: all three names with "d'Italia 100" match, and 40004 does
    // not.
    EXPECT_EQ(CRSCodes(*db, FilterByPartialCRSNameOrCode("d'Italia 100")),
              (std::vector<int>{40001, 40002, 40003}));
    EXPECT_EQ(CRSCodes(*db, FilterByPartialCRSNameOrCode("Nord_Italia")),
              (std::vector<int>{40004}));
    // If "_" matched any character, this would match the three "Nord d'Italia" names.
    EXPECT_TRUE(CRSCodes(*db, FilterByPartialCRSNameOrCode("Nord_d")).empty());
    EXPECT_EQ(CRSCodes(*db, FilterByPartialCRSNameOrCode("_")), std::vector<int>{40004});
    EXPECT_EQ(CRSCodes(*db, FilterByPartialCRSNameOrCode("%")), std::vector<int>{40001});
    EXPECT_EQ(CRSCodes(*db, FilterByPartialCRSNameOrCode("0%")), std::vector<int>{40001});
    // With "%" as a wildcard this would match 40002; taken literally it matches nothing.
    EXPECT_TRUE(CRSCodes(*db, FilterByPartialCRSNameOrCode("Nord%1000")).empty());
    // The backslash is the escape character itself, so it is escaped too and matches no name.
    EXPECT_TRUE(CRSCodes(*db, FilterByPartialCRSNameOrCode("\\")).empty());
    // A part of a code finds the code.
    EXPECT_EQ(CRSCodes(*db, FilterByPartialCRSNameOrCode("3031")), std::vector<int>{23031});
    // The full-row query takes the same filter, and the loaded name keeps its apostrophe and "%".
    std::vector<CoordRefSys *> rows;
    db->CoordRefSysDAO->GetByFilter(rows, FilterByExactCRSName(name));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->name, name);

    std::vector<CoordOp *> ops;
    db->CoordOpDAO->GetByFilter(ops, FilterByExactCoordOpName("ED50 to WGS 84 (1)"));
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0]->code, 1133);
}

TEST(FilterSelections, KindsExtentsAndCombinationsSelectRows)
{
    auto db = RefDb::Open();
    // Expected codes are listed in ascending order, as the summaries come back for these filters.
    EXPECT_EQ(CRSCodes(*db, FilterCRS(2)), (std::vector<int>{23031, 27700, 32631}));
    EXPECT_EQ(CRSCodes(*db, SimpleFilter(1)), (std::vector<int>{4230, 4231, 4277, 4326}));
    // Great Britain's extent 4390 holds OSGB36 and the National Grid.
    EXPECT_EQ(CRSCodes(*db, FilterCRSByExtent(4390)), (std::vector<int>{4277, 27700}));
    // An extent join combined with a kind narrows the two CRSs of extent 4390 to 27700.
    EXPECT_EQ(CRSCodes(*db, CombinedFilter(FilterCRSByExtent(4390), FilterCRS(2))),
              std::vector<int>{27700});
    // Each added condition still holds for 27700, so four filters leave the same row.
    EXPECT_EQ(CRSCodes(*db, CombinedFilter(FilterCRSByExtent(4390), FilterCRS(2), SimpleFilter(30),
                                           FilterByPartialCRSNameOrCode("national"))),
              std::vector<int>{27700});

    // Kind 7 tests "projected" case-sensitively; kind 4 does not.
    RefDb::Exec(*db, "update epsg_coordinatereferencesystem set coord_ref_sys_kind = "
                     "'Projected' where coord_ref_sys_code = 27700;");
    // Kind 4 compares the lower-cased kind, so 27700 still matches after the update; kind 7 now
    // leaves 27700 out and returns the fixture's other CRSs.
    EXPECT_EQ(CRSCodes(*db, SimpleFilter(4)), (std::vector<int>{23031, 27700, 32631}));
    EXPECT_EQ(CRSCodes(*db, SimpleFilter(7)), (std::vector<int>{4230, 4231, 4277, 4326, 23031,
                                                                 32631}));

    std::vector<EntitySummary> list;
    // The list is reused across queries; each check compares the whole list with a single query's
    // result.
    db->CoordOpDAO->GetSummaries(list, SimpleFilter(12));
    EXPECT_EQ(Codes(list), std::vector<int>{8047});
    // Extent and kind filters combine the same way on the operation table.
    db->CoordOpDAO->GetSummaries(list, CombinedFilter(FilterCoordOpByExtent(2332),
                                                      FilterCoordOp(2)));
    EXPECT_EQ(Codes(list), std::vector<int>{1147});
    // Units take the same filter mechanism with their own kind.
    db->UOMDAO->GetSummaries(list, SimpleFilter(29));
    EXPECT_EQ(Codes(list), (std::vector<int>{9101, 9102, 9104, 9109, 9122}));

    // A filter that does not fit the table fails the query.
    EXPECT_THROW(db->UOMDAO->GetSummaries(list, SimpleFilter(4)), DB::SQLiteException);
}
