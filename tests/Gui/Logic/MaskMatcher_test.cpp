/*
 * Tests MaskMatcher: Compile turns a mask of "*", "?", sets, negated sets and ranges into a
 * matcher, or fails with an "Invalid mask" error. Matches checks the whole text, ignores case, and
 * counts a multi-byte UTF-8 character as one.
 */
#include "Gui/Logic/MaskMatcher.h"

#include <gtest/gtest.h>

namespace {

using Gui::MaskMatcher;

TEST(MaskMatcher, MatchesWholeTextsByStarQuestionAndSets)
{
    struct Case {
        const char *mask;
        const char *text;
        bool match;
    };
    // A "-" at the end of a set is literal; repeated stars act like one; "*ab*ab" needs the text
    // to end in ab.
    const Case cases[] = {
        {"a?c", "abc", true},        {"a?c", "aXc", true},      {"a?c", "abbc", false},
        {"a?c", "ac", false},        {"A?C", "abc", true},      {"*", "", true},
        {"*.stn", "Default.stn", true}, {"*.stn", "Default.stn.bak", false},
        {"*ab*ab", "xabyabab", true}, {"*ab*ab", "xabyaba", false},
        {"[a-c]x", "Bx", true},      {"[a-c]x", "dx", false},   {"[!a-c]x", "dx", true},
        {"[!a-c]x", "ax", false},    {"[xyz]", "Y", true},      {"[a-]", "-", true},
        {"?", "\xC3\xA9", true}, // one character of two bytes
        {"\xC3\xA9*", "\xC3\xA9t\xC3\xA9", true},
        {"", "", true},              {"", "a", false},          {"**a", "ba", true},
    };
    for (const Case &c : cases) {
        MaskMatcher m;
        std::string error;
        ASSERT_TRUE(MaskMatcher::Compile(c.mask, m, error)) << c.mask << ": " << error;
        EXPECT_EQ(m.Matches(c.text), c.match) << c.mask << " ~ " << c.text;
    }
}

TEST(MaskMatcher, RefusesBadMasks)
{
    // Unclosed sets, empty sets (plain or negated) and reversed ranges are all refused.
    for (const char *bad : {"[abc", "x[", "[]", "[!]", "[z-a]"}) {
        MaskMatcher m;
        std::string error;
        EXPECT_FALSE(MaskMatcher::Compile(bad, m, error)) << bad;
        EXPECT_NE(error.find("Invalid mask"), std::string::npos) << bad;
    }
}

TEST(MaskMatcher, ManyStarsOnALongTextStayFast)
{
    // Backtracking that is not bounded would take forever here.
    MaskMatcher m;
    std::string error;
    ASSERT_TRUE(MaskMatcher::Compile("*a*a*a*a*a*a*a*a*b", m, error));
    // The mask needs a final "b", and the 20,000-character text has none, so the match must fail.
    EXPECT_FALSE(m.Matches(std::string(20000, 'a')));
}

} // namespace
