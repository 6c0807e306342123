// A save made on another copy's version of a station: each field as the copy that changed it left
// it, and a field both changed named with both values.
#include "Domain/Stations/StationFields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

KelvarinStation Base()
{
    KelvarinStation s;
    s.code = 34001;
    s.SetName("S020");
    s.geog_crs_code = 4326;
    s.latitude = 51.5 * M_PI / 180.0;
    s.longitude = -0.1275 * M_PI / 180.0;
    s.height = 45.25;
    s.SetRemarks("pillar");
    return s;
}

bool Same(const KelvarinStation &a, const KelvarinStation &b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(StationFields, EachFieldIsTakenFromTheCopyThatChangedIt)
{
    using Change = std::function<void(KelvarinStation &)>;
    struct Case {
        const char *what;
        Change mine, theirs;
        Change expected;                    // on the base: what the merge gives
        std::vector<std::string> conflicts; // "field: here ..., there ..."
    };
    const auto name = [](const char *n) { return [n](KelvarinStation &s) { s.SetName(n); }; };
    const auto height = [](double h) { return [h](KelvarinStation &s) { s.height = h; }; };
    const auto both = [](Change a, Change b) { return [a, b](KelvarinStation &s) { a(s); b(s); }; };
    const Change none = [](KelvarinStation &) {};
    const Case cases[] = {
        {"renamed there, height typed here", height(12.5), name("S020 renamed"),
         both(height(12.5), name("S020 renamed")), {}},
        {"changed only here", height(12.5), none, height(12.5), {}},
        {"changed only there", none, name("S020 renamed"), name("S020 renamed"), {}},
        {"the same change in both", height(12.5), height(12.5), height(12.5), {}},
        {"both renamed", name("S020 north"), name("S020 south"), name("S020 south"),
         {"Name: here \"S020 north\", there \"S020 south\""}},
        {"both changed the height, one the name too", both(height(10.0), name("S020 north")), height(11.25),
         both(height(11.25), name("S020 north")), {"Height: here 10, there 11.25"}},
        {"both moved", [](KelvarinStation &s) { s.latitude = 51.6 * M_PI / 180.0; },
         [](KelvarinStation &s) { s.latitude = 51.7 * M_PI / 180.0; },
         [](KelvarinStation &s) { s.latitude = 51.7 * M_PI / 180.0; },
         {"Latitude: here 51\u00b036'00.000\"N, there 51\u00b042'00.000\"N"}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        const KelvarinStation base = Base();
        KelvarinStation mine = base, theirs = base, expected = base;
        k.mine(mine);
        k.theirs(theirs);
        k.expected(expected);
        std::vector<Domain::StationFieldConflict> conflicts;
        const KelvarinStation merged = Domain::MergeStationFields(base, mine, theirs, conflicts);
        EXPECT_TRUE(Same(merged, expected)) << merged.GetName() << " " << static_cast<double>(merged.height);
        std::vector<std::string> said;
        for (const auto &c : conflicts)
            said.push_back(c.name + ": here " + c.mine + ", there " + c.theirs);
        EXPECT_EQ(said, k.conflicts);
        // Yes to the question: the window's values for the fields both changed.
        KelvarinStation taken = merged;
        Domain::TakeStationFields(taken, mine, conflicts);
        if (!conflicts.empty())
            EXPECT_TRUE(Same(taken, mine));
    }
}

// A value nobody changed is kept to the last bit, and bytes after a text's end are no change.
TEST(StationFields, AValueNobodyChangedIsKeptToTheLastBit)
{
    KelvarinStation base = Base();
    base.longitude = std::nextafter(static_cast<double>(base.longitude), 1.0);
    KelvarinStation mine = base;
    mine.SetRemarks("checked");
    KelvarinStation theirs = base;
    theirs.name[70] = 'x'; // after the name's NUL: the same name
    theirs.reserved[3] = 7;
    std::vector<Domain::StationFieldConflict> conflicts;
    const KelvarinStation merged = Domain::MergeStationFields(base, mine, theirs, conflicts);
    EXPECT_TRUE(conflicts.empty());
    EXPECT_EQ(std::memcmp(&merged.longitude, &base.longitude, sizeof merged.longitude), 0);
    EXPECT_EQ(merged.GetRemarks(), "checked");
    EXPECT_EQ(merged.name[70], 'x') << "the other copy's bytes are kept where this one changed nothing";
    EXPECT_EQ(merged.reserved[3], 7);
}

} // namespace
