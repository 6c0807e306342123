#include "Gui/Logic/MenuKeys.h"

#include <set>

#include <gtest/gtest.h>

#include "Gui/Logic/DataTables.h"

using Gui::MarkMenuKeys;
using Gui::MenuKeyOf;

namespace {

TEST(MenuKeys, TheMarkedLetterIsReadPastShownAmpersands)
{
    const struct {
        const char *caption;
        char key;
    } cases[] = {{"&File", 'F'}, {"E&xit", 'X'}, {"Area", 0}, {"A && B", 0}, {"A && &b", 'B'}, {"Trailing &", 0}};
    for (const auto &c : cases)
        EXPECT_EQ(MenuKeyOf(c.caption), c.key) << c.caption;
}

// Marked captions keep their letters; the others take the first letters of their words where
// those are free, and an item whose letters are all taken moves an earlier one on to another of
// its own rather than sharing.
TEST(MenuKeys, EachItemGetsALetterOfItsOwn)
{
    EXPECT_EQ(MarkMenuKeys({"D&ATABASE", "DATA TABLE", "Datum", "Projection", "A && B"}),
              (std::vector<std::string>{"D&ATABASE", "&DATA TABLE", "Da&tum", "&Projection", "A && &B"}));
    EXPECT_EQ(MarkMenuKeys({"Ab", "Ba"}), (std::vector<std::string>{"&Ab", "&Ba"}));
    EXPECT_EQ(MarkMenuKeys({"Aa", "Ab"}), (std::vector<std::string>{"&Aa", "A&b"}));
    // "Ab" first takes A; "A" has only A: "Ab" is moved on to B.
    EXPECT_EQ(MarkMenuKeys({"Ab", "A"}), (std::vector<std::string>{"A&b", "&A"}));
    EXPECT_EQ(MarkMenuKeys({"&Find", "Filter", "- -"}), (std::vector<std::string>{"&Find", "F&ilter", "- -"}));
    // A shortcut shown after a tab lends no letter.
    EXPECT_EQ(MarkMenuKeys({"Cut", "Cu\tCtrl+X"}), (std::vector<std::string>{"&Cut", "C&u\tCtrl+X"}));
    EXPECT_EQ(MarkMenuKeys({"C", "C\tCtrl+X"}), (std::vector<std::string>{"&C", "&C\tCtrl+X"}));
}

// The data tables' lists: every item is marked, and the letters are shared only where the names
// hold too few distinct ones for each to have its own.
TEST(MenuKeys, TheDataTableListsAreMarkedThroughout)
{
    for (const int model : {0, 1}) {
        std::vector<std::string> names;
        std::set<char> letters;
        for (const int type : Gui::DataTableSubmenuTypes(model)) {
            names.push_back(DataTableName(type));
            for (const char c : names.back())
                if (std::isalnum(static_cast<unsigned char>(c)))
                    letters.insert(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
        }
        std::set<char> keys;
        for (const std::string &caption : MarkMenuKeys(names)) {
            const char key = MenuKeyOf(caption);
            ASSERT_NE(key, 0) << caption;
            keys.insert(key);
        }
        EXPECT_EQ(keys.size(), std::min(names.size(), letters.size())) << "model " << model;
    }
}

} // namespace
