/*
 * Checks SeriesStats, which counts the values added and tracks their smallest and largest while
 * skipping NullDouble exactly; with nothing counted, both ends read 0.
 */
#include "Utils/SeriesStats.h"

#include "App/ApplicationConstants.h"

#include <gtest/gtest.h>

TEST(SeriesStats, EmptyOrOnlyNullValuesReportZero)
{
    SeriesStats s;
    EXPECT_EQ(0, s.GetCount());
    EXPECT_EQ(0.0, s.GetMinimum());
    EXPECT_EQ(0.0, s.GetMaximum());
    s.Add(NullDouble);
    s.Add(NullDouble);
    EXPECT_EQ(0, s.GetCount());
    EXPECT_EQ(0.0, s.GetMinimum());
    EXPECT_EQ(0.0, s.GetMaximum());
}

TEST(SeriesStats, SkipsNullValuesAndFollowsTheExtent)
{
    SeriesStats s;
    for (double v : {5.0, NullDouble, -3.0, 7.0})
        s.Add(v);
    EXPECT_EQ(3, s.GetCount());
    EXPECT_EQ(-3.0, s.GetMinimum());
    EXPECT_EQ(7.0, s.GetMaximum());
    // A value near, but not exactly, the no-value number counts.
    s.Add(-999999999.8);
    EXPECT_EQ(-999999999.8, s.GetMinimum());
}

TEST(SeriesStats, SingleNegativeValueIsBothEnds)
{
    SeriesStats s;
    s.Add(-12.5);
    // One value sets both ends, so the maximum is -12.5 here, not a starting 0.
    EXPECT_EQ(-12.5, s.GetMinimum());
    EXPECT_EQ(-12.5, s.GetMaximum());
}
