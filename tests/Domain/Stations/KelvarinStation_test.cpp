// The station record's text fields: Windows-1252 inside fixed widths, UTF-8 outside.
#include "Domain/Stations/KelvarinStation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(KelvarinStation, ClearedRecordIsAllZeroAndComputedZeroNotTheMarker)
{
    KelvarinStation s;
    s.code = 7;
    s = KelvarinStation();
    const auto *bytes = reinterpret_cast<const unsigned char *>(&s);
    for (std::size_t i = 0; i < sizeof s; ++i)
        ASSERT_EQ(bytes[i], 0u) << "byte " << i;
    EXPECT_EQ(s.convergence, 0.0);
    EXPECT_NE(s.scale_factor, StationNotComputed);
}

TEST(KelvarinStation, NameIsCutTo80BytesAndAlwaysEndsInNul)
{
    KelvarinStation s;
    std::memset(s.name, 'x', sizeof s.name);
    CopyToStationName(s.name, std::string(100, 'a'));
    EXPECT_EQ(s.GetName(), std::string(80, 'a'));
    EXPECT_EQ(s.name[80], '\0');

    CopyToStationName(s.name, "short");
    EXPECT_EQ(s.GetName(), "short");
    for (std::size_t i = 5; i < sizeof s.name; ++i)
        ASSERT_EQ(s.name[i], '\0') << "byte " << i << " of the field";
}

TEST(KelvarinStation, TextIsWindows1252InTheFieldAndUtf8Outside)
{
    struct Case {
        const char *utf8;
        const char *ansi;   // bytes in the field
        const char *readBack;
    };
    const Case cases[] = {
        {"Caf\xC3\xA9", "Caf\xE9", "Caf\xC3\xA9"},                     // e acute
        {"\xE2\x82\xAC 5", "\x80 5", "\xE2\x82\xAC 5"},                 // euro sign in 0x80..0x9F
        {"\xC5\x93uvre", "\x9Cuvre", "\xC5\x93uvre"},                   // oe ligature
        {"\xE6\xBC\xA2 ok", "? ok", "? ok"},                            // outside the code page
        {"bad\xFF" "byte", "bad?byte", "bad?byte"},                     // not UTF-8
        {"cut\xC3", "cut?", "cut?"},                                    // sequence cut short
    };
    for (const Case &c : cases) {
        KelvarinStation s;
        s.SetName(c.utf8);
        EXPECT_STREQ(s.name, c.ansi) << c.utf8;
        EXPECT_EQ(s.GetName(), c.readBack) << c.utf8;
    }
}

TEST(KelvarinStation, UndefinedWindows1252BytesSurviveARoundTrip)
{
    const std::string undefined = "\x81\x8D\x8F\x90\x9D";
    EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(undefined)), undefined);
}

TEST(KelvarinStation, FieldsWithoutNulAreReadWithinTheirWidth)
{
    KelvarinStation s;
    std::memset(s.remarks, 'r', sizeof s.remarks);
    std::memset(s.information_source, 'i', sizeof s.information_source);
    std::memset(s.data_source, 'd', sizeof s.data_source);
    std::memset(s.revision_date, '1', sizeof s.revision_date);
    EXPECT_EQ(s.GetRemarks(), std::string(255, 'r'));
    EXPECT_EQ(s.GetInformationSource(), std::string(255, 'i'));
    EXPECT_EQ(s.GetDataSource(), std::string(41, 'd'));
    EXPECT_EQ(s.GetRevisionDate(), std::string(11, '1'));

    s.SetDataSource(std::string(60, 'U'));
    EXPECT_EQ(s.GetDataSource(), std::string(40, 'U'));
    EXPECT_EQ(s.data_source[40], '\0');
    EXPECT_EQ(s.revision_date[0], '1'); // the neighbouring field is untouched
}

TEST(KelvarinStation, NormalisedNameIsTrimmedOfBlanksAndControls)
{
    KelvarinStation s;
    std::memcpy(s.name, "  \t PT 1 \r ", 11);
    NormaliseStationName(s.name);
    EXPECT_EQ(s.GetName(), "PT 1");
    for (std::size_t i = 4; i < sizeof s.name; ++i)
        ASSERT_EQ(s.name[i], '\0');

    std::memset(s.name, 'n', sizeof s.name); // 81 bytes, no NUL at all
    NormaliseStationName(s.name);
    EXPECT_EQ(s.GetName(), std::string(80, 'n'));
    EXPECT_EQ(s.name[80], '\0');
}

} // namespace
