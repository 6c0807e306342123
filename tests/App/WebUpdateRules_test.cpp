/*
 * Tests the rules behind the automatic web update check and the reading of its answer. They cover
 * when a check is due for each frequency, how the stored last check moves across daily starts, how
 * version texts compare and which are refused, the HTTPS-only address of the control file, the
 * parsing of that file, and which What's New lines are shown. A last test checks the update
 * defaults that a fresh settings file gives.
 */
#include "App/WebUpdateRules.h"

#include <gtest/gtest.h>

namespace {

using namespace App;

// DateTime counts days, so one hour is a twenty-fourth of a day and 1 + 23 * Hour is one day and
// 23 hours.
constexpr double Hour = 1.0 / 24.0;
constexpr DateTime Now = 46000.5; // any day, at noon

// daysAgo is how long before Now the last check lies; a negative value puts it after Now.
struct DueCase {
    int frequency;
    double daysAgo;
    bool due;
};

TEST(UpdateCheckRule, ChecksByWholeDaysSinceTheLastCheck)
{
    // A check is due only after more than 1, 7 or 30 whole days: daily is not due at 1.96 days but
    // is at 2, and monthly is not due at 30.99 but is at 31. A future date at -31 counts as 31
    // days, and -1.5 as one whole day.
    const DueCase cases[] = {
        {UpdateDaily, 1 + 23 * Hour, false}, // one whole day only
        {UpdateDaily, 2, true},
        {UpdateWeekly, 7.9, false},
        {UpdateWeekly, 8, true},
        {UpdateMonthly, 30.99, false},
        {UpdateMonthly, 31, true},
        {UpdateAlways, 0, true},
        {UpdateNever, 10000, false},
        {7, 10000, false},  // unknown frequencies never check
        {-1, 10000, false},
        {UpdateMonthly, -31, true}, // a stored date in the future counts by its distance
        {UpdateDaily, -1.5, false},
    };
    for (const DueCase &c : cases)
        EXPECT_EQ(IsUpdateCheckDue(c.frequency, Now - c.daysAgo, Now), c.due)
            << "frequency " << c.frequency << ", " << c.daysAgo << " days";
}

// The third field false stands for no stored last check, as on a first start.
TEST(UpdateCheckRule, FirstStartStoresNowButChecksOnlyWhenAlways)
{
    // Nothing stored: the settings give the current time as the last check.
    UpdateCheckState monthly{UpdateMonthly, Now, false, false};
    // A monthly first start does not check, yet asks for the current time to be stored.
    EXPECT_FALSE(StartAutomaticCheck(monthly, Now));
    EXPECT_TRUE(monthly.StoreLastCheck);
    EXPECT_DOUBLE_EQ(monthly.LastCheck, Now);

    UpdateCheckState always{UpdateAlways, Now, false, false};
    EXPECT_TRUE(StartAutomaticCheck(always, Now));
    EXPECT_TRUE(always.StoreLastCheck);
}

TEST(UpdateCheckRule, AProgramStartedEveryDayStillMakesItsChecks)
{
    // The last check is kept while no check runs, so daily starts reach the monthly check.
    for (int frequency : {UpdateDaily, UpdateWeekly, UpdateMonthly}) {
        // The last check sits at Now and is marked stored; the loop then starts the program once
        // on each of the next 62 days.
        UpdateCheckState state{frequency, Now, true, false};
        int checks = 0, firstCheckDay = -1;
        for (int day = 1; day <= 62; ++day) {
            const DateTime today = Now + day;
            if (StartAutomaticCheck(state, today)) {
                ++checks;
                if (firstCheckDay < 0)
                    firstCheckDay = day;
                EXPECT_TRUE(state.StoreLastCheck);
                EXPECT_DOUBLE_EQ(state.LastCheck, today);
            } else {
                EXPECT_FALSE(state.StoreLastCheck);
            }
        }
        // The first check falls on the first day past the limit: day 2 daily, day 8 weekly, day 31
        // monthly.
        const int expectedFirst = frequency == UpdateDaily ? 2 : frequency == UpdateWeekly ? 8 : 31;
        EXPECT_EQ(firstCheckDay, expectedFirst) << "frequency " << frequency;
        // Each check moves LastCheck to that day, so the count starts over. That gives 62 / 2 = 31
        // daily checks, 62 / 8 = 7 weekly checks (days 8 to 56) and 62 / 31 = 2 monthly checks
        // (days 31 and 62).
        EXPECT_EQ(checks, 62 / expectedFirst) << "frequency " << frequency;
    }
}

TEST(VersionTexts, CompareFieldByFieldAsNumbers)
{
    // Fields compare as numbers, so 10 beats 9 and "1.9" equals "1.09". A missing field counts as
    // zero, so "1" equals "1.00", while an extra nonzero field makes "1.00.1" the newer.
    EXPECT_GT(CompareVersionTexts("3.10", "3.09"), 0);
    EXPECT_LT(CompareVersionTexts("1.00", "1.01"), 0);
    EXPECT_EQ(CompareVersionTexts("1.9", "1.09"), 0);
    EXPECT_EQ(CompareVersionTexts("1", "1.00"), 0);
    EXPECT_GT(CompareVersionTexts("2.0", "1.99.7"), 0);
    EXPECT_GT(CompareVersionTexts("1.00.1", "1.00"), 0);

    EXPECT_TRUE(IsNewerVersion("1.01", "1.00"));
    EXPECT_FALSE(IsNewerVersion("1.00", "1.00"));
    EXPECT_FALSE(IsNewerVersion("0.99", "1.00"));
    // These are refused for an empty field, a letter, a space, or a field too large to hold as a
    // number.
    for (const char *bad : {"", "1.", ".1", "1..2", "1.0a", "v1.1", "1 .1", "99999999999999999999999999999999999"})
        EXPECT_FALSE(IsVersionText(bad)) << bad;
    EXPECT_FALSE(IsNewerVersion("abc", "1.00"));
}

TEST(UpdateAddresses, ControlFileLiesBelowTheSiteAndOnlyHttpsIsAccepted)
{
    // The site may end with a slash or not; the folder is the program name in lower case, and the
    // file is the name plus ".inf".
    EXPECT_EQ(UpdateControlFileAddress("https://www.zelq.example", "Kelvarin"),
              "https://www.zelq.example/media/software/kelvarin/Kelvarin.inf");
    EXPECT_EQ(UpdateControlFileAddress("https://www.zelq.example/", "Kelvarin"),
              "https://www.zelq.example/media/software/kelvarin/Kelvarin.inf");

    EXPECT_TRUE(IsHttpsAddress("https://www.zelq.example"));
    EXPECT_TRUE(IsHttpsAddress("HTTPS://localhost:4433/x"));
    // The scheme must be https, with any case as shown above, and a host must follow. Spaces, line
    // breaks, backslashes and other schemes are refused.
    for (const char *bad : {"http://www.zelq.example", "https://", "https:///x", "ftp://a",
                            "https://a b", "https://a\nb", "file:///etc/passwd", "javascript:x",
                            "https://a\\b"})
        EXPECT_FALSE(IsHttpsAddress(bad)) << bad;
}

TEST(UpdateControlFile, ReadsVersionReleasePageAndWhatsNew)
{
    // The text has a comment line, CRLF line ends, spaces around "=" and an unknown key that must
    // not stop the parse.
    const std::string text = "\xEF\xBB\xBF; comment\r\n[Update]\r\nVersion = 1.01\r\n"
                             "ReleasePage=https://www.zelq.example/kelvarin/1.01\r\n"
                             "Unknown=kept out\r\n[WhatsNew]\r\nVersion: 1.01\r\n"
                             "- faster  \r\n\r\n  indented note\r\nVersion: 1.00\r\n\r\n";
    UpdateControlFile file;
    std::string error;
    ASSERT_TRUE(ParseUpdateControlFile(text, file, error)) << error;
    EXPECT_EQ(file.Version, "1.01");
    EXPECT_EQ(file.ReleasePage, "https://www.zelq.example/kelvarin/1.01");
    // Trailing spaces and blank lines at the end are dropped; leading spaces and inner blank lines
    // are kept.
    const std::vector<std::string> expected = {"Version: 1.01", "- faster", "", "  indented note",
                                               "Version: 1.00"};
    EXPECT_EQ(file.WhatsNew, expected);
}

TEST(UpdateControlFile, RefusesWhatCannotBeTrusted)
{
    struct Bad {
        std::string text;
        const char *why;
    };
    // Each case must fail and leave an error text. The NUL case is built with an explicit length
    // of 23 so the embedded NUL is kept.
    const Bad cases[] = {
        {"[Update]\nReleasePage=https://a.example\n", "no version"},
        {"[Update]\nVersion=1.x\n", "bad version"},
        {"[Other]\nVersion=1.01\n", "version outside [Update]"},
        {"[Update]\nVersion=1.01\nReleasePage=http://a.example/setup.exe\n", "plain http page"},
        {"[Update]\nVersion=1.01\nReleasePage=file:///bin/sh\n", "local file as page"},
        {std::string("[Update]\nVersion=1.01\0\n", 23), "NUL"},
        {"[Update]\nVersion=1.01\n[WhatsNew]\nline\x1b[2Jcleared\n", "control character"},
        {"[Update]\nVersion=1.01\n" + std::string(MaxControlFileSize, 'x'), "too long"},
    };
    for (const Bad &c : cases) {
        UpdateControlFile file;
        std::string error;
        EXPECT_FALSE(ParseUpdateControlFile(c.text, file, error)) << c.why;
        EXPECT_FALSE(error.empty()) << c.why;
    }
}

TEST(WhatsNew, ShowsTheLinesAboveTheRunningVersionsHeader)
{
    const std::vector<std::string> fiveLines = {"Version: 3.10", "Faster imports.",
                                                "Fixed the plot.", "Version: 3.09",
                                                "First release."};
    EXPECT_EQ(WhatsNewLinesToShow(fiveLines, "3.09"),
              (std::vector<std::string>{"Version: 3.10", "Faster imports.", "Fixed the plot."}));

    // The running version's header as the last line still shows what lies above it.
    const std::vector<std::string> headerLast = {"Version: 3.10", "Faster imports.", "Version: 3.09"};
    EXPECT_EQ(WhatsNewLinesToShow(headerLast, "3.09"),
              (std::vector<std::string>{"Version: 3.10", "Faster imports."}));

    // An unknown running version shows everything; the newest one shows nothing.
    EXPECT_EQ(WhatsNewLinesToShow(fiveLines, "2.00"), fiveLines);
    // The header of "3.10" is the first line, so nothing lies above it.
    EXPECT_TRUE(WhatsNewLinesToShow(fiveLines, "3.10").empty());
    // "3.1" is not the header of "3.10".
    EXPECT_EQ(WhatsNewLinesToShow(fiveLines, "3.1"), fiveLines);
}

} // namespace

#include "App/ApplicationConstants.h"
#include "App/Settings.h"
#include "support/TestSupport.h"

namespace {

TEST(UpdateSettings, AddressesDefaultToTheCompanySiteAndLastCheckIsToldApart)
{
    TestSupport::TempDir dir;
    // A new file in an empty folder holds no stored values.
    const App::Settings settings((dir / "k.ini").string());
    EXPECT_FALSE(settings.HasLastUpdateCheck());
    EXPECT_EQ(settings.GetUpdateSiteAddress(), CompanyWebAddress);
    EXPECT_EQ(settings.GetUpdateServerAddress(), CompanyWebAddress);

    settings.SetLastUpdateCheck(45000.25);
    settings.SetUpdateSiteAddress("https://localhost:4433");
    EXPECT_TRUE(settings.HasLastUpdateCheck());
    EXPECT_NEAR(settings.GetLastUpdateCheck(), 45000.25, 1e-6);
    EXPECT_EQ(settings.GetUpdateSiteAddress(), "https://localhost:4433");
}

} // namespace
