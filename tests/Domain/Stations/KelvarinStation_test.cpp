// The station record's text fields: Windows-1252 inside fixed widths, UTF-8 outside.
#include "Domain/Stations/KelvarinStation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

namespace {

// Overwrites a record that has a code with a freshly constructed one and checks every byte of it.
// Convergence reads as a plain 0.0, while scale_factor must not equal StationNotComputed, so a
// cleared record never carries the marker.
TEST(KelvarinStation, ClearedRecordIsAllZeroAndComputedZeroNotTheMarker)
{
    KelvarinStation s;
    s.code = 7;
    // Assignment must clear the 7 set just above, or the byte check fails.
    s = KelvarinStation();
    const auto *bytes = reinterpret_cast<const unsigned char *>(&s);
    for (std::size_t i = 0; i < sizeof s; ++i)
        ASSERT_EQ(bytes[i], 0u) << "byte " << i;
    EXPECT_EQ(s.convergence, 0.0);
    EXPECT_NE(s.scale_factor, StationNotComputed);
}

// The numbers sit at the file's odd offsets; each is written and read there as the file holds it,
// also when changed in place, through a copy handed to a function that fills a double &, or
// through its neighbours.
TEST(KelvarinStation, NumbersAreReadAndWrittenAtTheirFileOffsets)
{
    KelvarinStation s;
    s.code = 34001;
    s.geog_uom_code = 9108;
    s.latitude = 0.5;
    // Compound assignments act on the stored bytes: 0.5 + 0.25 must leave 0.75 at offset 89.
    s.latitude += 0.25;
    s.longitude = -2.0;
    s.longitude -= 1.0;
    // Elevation gets 12.5 and height then drops to 12.0, checked at offsets 173 and 109.
    s.height = s.elevation = 12.5;
    s.height -= 0.5;
    // The lambda fills a double & and the field must end up with 4000000.125 at offset 121.
    ThroughCopy(s.X, [](double &x) { x = 4000000.125; });
    // The lambda's return value comes back out of ThroughCopy; here it is true because -1e-3 is
    // negative.
    EXPECT_TRUE(ThroughCopy(s.convergence, [](double &c) { return (c = -1e-3) < 0; }));
    s.scale_factor = StationNotComputed;
    s.epoch = 2026.5;

    const auto *bytes = reinterpret_cast<const unsigned char *>(&s);
    // memcpy reads each number without a misaligned double load at odd offsets such as 89.
    auto numberAt = [&](std::size_t offset) {
        double value;
        std::memcpy(&value, bytes + offset, sizeof value);
        return value;
    };
    auto integerAt = [&](std::size_t offset) {
        std::int32_t value;
        std::memcpy(&value, bytes + offset, sizeof value);
        return value;
    };
    EXPECT_EQ(integerAt(0), 34001);
    EXPECT_EQ(integerAt(105), 9108);
    const std::pair<std::size_t, double> numbers[] = {{89, 0.75},  {97, -3.0},        {109, 12.0},
                                                      {121, 4000000.125}, {173, 12.5}, {185, -1e-3},
                                                      {193, StationNotComputed},  {764, 2026.5}};
    for (const auto &[offset, value] : numbers)
        EXPECT_EQ(numberAt(offset), value) << "at byte " << offset;
    // These offsets belong to doubles never set, which must still read zero after their neighbours
    // were written.
    for (std::size_t i : {129, 137, 153, 161, 772})
        EXPECT_EQ(numberAt(i), 0.0) << "at byte " << i;
    EXPECT_EQ(s.X, 4000000.125);
    EXPECT_EQ(std::to_string(s.code), "34001");
}

TEST(KelvarinStation, NameIsCutTo80BytesAndAlwaysEndsInNul)
{
    KelvarinStation s;
    std::memset(s.name, 'x', sizeof s.name);
    // Of the 100 bytes given, only the first 80 stay, and byte 80 gets the terminator in place of
    // the 'x' fill.
    CopyToStationName(s.name, std::string(100, 'a'));
    EXPECT_EQ(s.GetName(), std::string(80, 'a'));
    EXPECT_EQ(s.name[80], '\0');

    // A shorter copy must zero the rest of the field, not just write one NUL, so no 'a' is left
    // behind.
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
    // Each case gives the UTF-8 input, the bytes the field must hold and what GetName returns;
    // characters outside the code page and malformed UTF-8 both become '?' and stay '?' when read
    // back.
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
    // These bytes must come back unchanged after a trip to UTF-8 and back.
    EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(undefined)), undefined);
}

TEST(KelvarinStation, FieldsWithoutNulAreReadWithinTheirWidth)
{
    KelvarinStation s;
    std::memset(s.remarks, 'r', sizeof s.remarks);
    std::memset(s.information_source, 'i', sizeof s.information_source);
    std::memset(s.data_source, 'd', sizeof s.data_source);
    std::memset(s.revision_date, '1', sizeof s.revision_date);
    // Fields filled to full width with no NUL read back at their width: 255, 255, 41 and 11 bytes.
    EXPECT_EQ(s.GetRemarks(), std::string(255, 'r'));
    EXPECT_EQ(s.GetInformationSource(), std::string(255, 'i'));
    EXPECT_EQ(s.GetDataSource(), std::string(41, 'd'));
    EXPECT_EQ(s.GetRevisionDate(), std::string(11, '1'));

    // The setter keeps 40 of the 60 bytes and puts the NUL at index 40, writing nothing past the
    // field.
    s.SetDataSource(std::string(60, 'U'));
    EXPECT_EQ(s.GetDataSource(), std::string(40, 'U'));
    EXPECT_EQ(s.data_source[40], '\0');
    EXPECT_EQ(s.revision_date[0], '1'); // the neighbouring field is untouched
}

TEST(KelvarinStation, NormalisedNameIsTrimmedOfBlanksAndControls)
{
    KelvarinStation s;
    // The leading blanks and tab and the trailing blank, carriage return and blank all go, so "PT
    // 1" starts at byte 0 and the rest of the field is zeroed.
    std::memcpy(s.name, "  \t PT 1 \r ", 11);
    NormaliseStationName(s.name);
    EXPECT_EQ(s.GetName(), "PT 1");
    for (std::size_t i = 4; i < sizeof s.name; ++i)
        ASSERT_EQ(s.name[i], '\0');

    // With no NUL anywhere, the normaliser still stops at 80 bytes and writes the terminator at
    // index 80.
    std::memset(s.name, 'n', sizeof s.name); // 81 bytes, no NUL at all
    NormaliseStationName(s.name);
    EXPECT_EQ(s.GetName(), std::string(80, 'n'));
    EXPECT_EQ(s.name[80], '\0');
}

} // namespace
