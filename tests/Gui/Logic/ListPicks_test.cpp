// Picks held by key across a refill: rows of one key (a CRS listed once per usage, stations of
// one code in a file made elsewhere) are found again by their order among that key's rows.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Gui/Logic/ListPicks.h"

using Gui::ListPick;

TEST(ListPicks, ARefillFindsThePickedRowsByKeyAndOrderAmongTheirKey)
{
    using Keys = std::vector<std::string>;
    const Keys before{"4230", "4277", "4277", "4326", "4277"};
    struct Case {
        const char *what;
        std::vector<int> picked; // rows before
        Keys after;
        std::vector<int> found;  // rows after
    };
    const Case cases[] = {
        {"a row put in before", {1, 3}, {"2000", "4230", "4277", "4277", "4326", "4277"}, {2, 4}},
        {"the second usage of one code", {2}, {"4277", "4277", "4230", "4277"}, {1}},
        {"its usage gone", {4}, {"4230", "4277", "4277", "4326"}, {}},
        {"the picked record gone", {0, 3}, {"4277", "4277", "4277"}, {}},
        {"nothing picked", {}, before, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto picks = Gui::PicksOfRows(before, c.picked);
        EXPECT_EQ(Gui::RowsOfPicks(c.after, picks), c.found);
    }
    ASSERT_TRUE(Gui::PickOfRow(before, 4).has_value());
    EXPECT_EQ(*Gui::PickOfRow(before, 4), (ListPick<std::string>{"4277", 2}));
    EXPECT_FALSE(Gui::PickOfRow(before, 5).has_value());
    EXPECT_FALSE(Gui::PickOfRow(before, -1).has_value());
    EXPECT_EQ(Gui::RowOfPick(Keys{"4277", "4326"}, ListPick<std::string>{"4277", 1}), -1);
}

// A key given again to another record (a station code once its station is deleted): the row that
// bears it is kept only when the list says its record is still the one picked, and the list is
// asked with the pick that the row bears.
TEST(ListPicks, ARowWhoseRecordIsAnotherUnderThePickedKeyIsNotPicked)
{
    const std::vector<int> before{34000, 34001, 34002};
    const std::vector<int> after{34000, 34002, 34001};
    const std::vector<std::string> namesBefore{"A", "B", "C"}, namesAfter{"A", "C", "X"};
    std::vector<std::pair<ListPick<int>, int>> asked;
    const auto isSame = [&](const ListPick<int> &pick, int row) {
        asked.emplace_back(pick, row);
        const auto was = std::find(before.begin(), before.end(), pick.key) - before.begin();
        return namesBefore[static_cast<std::size_t>(was)] == namesAfter[static_cast<std::size_t>(row)];
    };
    const auto picks = Gui::PicksOfRows(before, {1, 2});
    EXPECT_EQ(Gui::RowsOfPicks(after, picks, isSame), (std::vector<int>{1}));
    EXPECT_EQ(asked, (std::vector<std::pair<ListPick<int>, int>>{{{34002, 0}, 1}, {{34001, 0}, 2}}));
    EXPECT_EQ(Gui::RowOfPick(after, picks[0], isSame), -1);
    EXPECT_EQ(Gui::RowOfPick(after, picks[1], isSame), 1);
}
