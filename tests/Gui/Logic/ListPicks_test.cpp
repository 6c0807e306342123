// Picks held by key across a refill: rows of one key (a CRS listed once per usage, stations of
// one code in a file made elsewhere) are found again by their order among that key's rows.
#include <string>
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
