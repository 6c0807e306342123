/*
 * Checks that TextToUtf8 keeps valid UTF-8 as it is and reads other bytes as Windows-1252.
 */
#include <gtest/gtest.h>

#include "Utils/Cp1252.h"

namespace {

TEST(TextToUtf8, TextIsUtf8OrElseReadAsWindows1252)
{
    EXPECT_EQ(TextToUtf8("Z\xC3\xBCrich \xEF\xBF\xBD"), "Z\xC3\xBCrich \xEF\xBF\xBD"); // UTF-8 stays
    EXPECT_EQ(TextToUtf8("Z\xFCrich"), "Z\xC3\xBCrich");                               // an older file
    EXPECT_EQ(TextToUtf8("plain"), "plain");
}

} // namespace
