/*
 * Tests a date encoding that counts days from 1899-12-30 as day 0. Dates before that day are
 * negative. Encoding refuses impossible parts and leaves its output alone when it does. Decoding
 * gives back every part down to the millisecond, for any date from year 1 to 9999.
 */
#include "Utils/DateTime.h"

#include <gtest/gtest.h>

#include <limits>

TEST(DateTime, EncodesKnownDays)
{
    struct Case {
        int y, m, d;
        double expected;
    } cases[] = {{1899, 12, 30, 0.0}, {1899, 12, 31, 1.0}, {1900, 1, 1, 2.0},
                 {2000, 1, 1, 36526.0}, {1899, 12, 29, -1.0}};
    for (const auto &c : cases) {
        // Starts at a value no case expects, so a call that left it unchanged would fail.
        DateTime v = 12345;
        ASSERT_TRUE(TryEncodeDate(c.y, c.m, c.d, v)) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_DOUBLE_EQ(c.expected, v);
    }
}

TEST(DateTime, RefusesInvalidParts)
{
    // None of the refused calls below may change this 7.
    DateTime v = 7;
    EXPECT_FALSE(TryEncodeDate(2019, 13, 1, v));
    EXPECT_FALSE(TryEncodeDate(2019, 2, 29, v));
    // Year 0 is refused, while year 1 is encoded in a later test.
    EXPECT_FALSE(TryEncodeDate(0, 1, 1, v));
    EXPECT_DOUBLE_EQ(7, v);
    // 2020 is a leap year, so its 29 February is accepted, unlike 2019's.
    EXPECT_TRUE(TryEncodeDate(2020, 2, 29, v));
}

TEST(DateTime, RoundTripsToTheMillisecond)
{
    DateTimeParts p;
    p.year = 2025; p.month = 1; p.day = 1; p.hour = 12; p.minute = 30; p.second = 15;
    p.millisecond = 250;
    DateTime v = 0;
    ASSERT_TRUE(TryEncodeDateTime(p, v));
    const auto back = DecodeDateTime(v);
    EXPECT_EQ(2025, back.year);
    EXPECT_EQ(1, back.month);
    EXPECT_EQ(1, back.day);
    EXPECT_EQ(12, back.hour);
    EXPECT_EQ(30, back.minute);
    EXPECT_EQ(15, back.second);
    EXPECT_EQ(250, back.millisecond);
}

TEST(DateTime, TodayHasNoTimePart)
{
    const DateTime today = TodayDate();
    // The value equals its truncation, so it is a whole day count.
    EXPECT_DOUBLE_EQ(today, double(long(today)));
    EXPECT_GE(NowDateTime(), today);
}

TEST(DateTime, DecodesTheWholeCalendarAndNothingBeyond)
{
    // The last millisecond of year 9999 and the first day of year 1 still decode.
    DateTime last = 0;
    ASSERT_TRUE(TryEncodeDateTime(DateTimeParts{9999, 12, 31, 23, 59, 59, 999}, last));
    const auto end = DecodeDateTime(last);
    EXPECT_EQ(9999, end.year);
    EXPECT_EQ(31, end.day);
    EXPECT_EQ(999, end.millisecond);
    DateTime first = 0;
    ASSERT_TRUE(TryEncodeDate(1, 1, 1, first));
    EXPECT_EQ(1, DecodeDateTime(first).year);

    // Values no calendar day has (a damaged file, a wrong unit) give the epoch, not garbage.
    for (const double v : {1e300, -1e300, 1e7, std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity()}) {
        // Each such value decodes to day 0, which is 1899-12-30 at midnight.
        const auto p = DecodeDateTime(v);
        EXPECT_EQ(1899, p.year) << v;
        EXPECT_EQ(12, p.month) << v;
        EXPECT_EQ(30, p.day) << v;
        EXPECT_EQ(0, p.hour) << v;
    }
}
