/*
 * Tests the ini-file settings store IniSettings through its public reads and writes, mostly
 * checked against the exact bytes on disk. The areas covered are file and folder creation, the
 * stored text of each typed value, case-insensitive names with the surrounding layout kept, and
 * line-ending and byte-order-mark handling. Further tests cover ISO date-time parsing, integer
 * lists with damaged counts, window placements, refusal of line breaks, unusable paths, failed
 * writes retried by the destructor, symbolic links and relative paths. Each fixture test works in
 * its own temporary folder. Since the store's destructor writes the file, most byte checks come
 * after a closing brace.
 */
#include "App/IniSettings.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "support/TestSupport.h"
#include "FileText.h"

namespace fs = std::filesystem;
using App::IniSettings;

namespace {

using AppTest::ReadFile;
using AppTest::WriteFile;

// Builds a DateTime from its parts. When the parts do not encode, it records a non-fatal test
// failure and returns 0.
DateTime Moment(int y, int mo, int d, int h, int mi, int s, int ms)
{
    DateTime v = 0;
    EXPECT_TRUE(TryEncodeDateTime(DateTimeParts{y, mo, d, h, mi, s, ms}, v));
    return v;
}

class IniSettingsTest : public ::testing::Test {
protected:
    TestSupport::TempDir dir;
    // This must follow dir, because members are initialised in declaration order and file reads
    // dir's path.
    std::string file = (dir / "store.ini").string();
};

} // namespace

TEST_F(IniSettingsTest, FirstAccessCreatesFileAndFolders)
{
    const fs::path nested = dir / "a" / "b" / "new.ini";
    {
        IniSettings ini(nested.string());
        EXPECT_TRUE(ini.Ok()) << ini.ErrorText();
        // The file exists straight after construction, with nothing written yet. It stays empty,
        // as the check after the scope shows.
        EXPECT_TRUE(fs::exists(nested)); // before anything is written
        EXPECT_EQ("fallback", ini.ReadString("S", "K", "fallback"));
    }
    EXPECT_EQ("", ReadFile(nested));
}

TEST_F(IniSettingsTest, ReadOnlyStoreCreatesAndWritesNothing)
{
    const fs::path nested = dir / "sub" / "ro.ini";
    {
        // With true as the second argument the store creates nothing on disk, not even the parent
        // folder. A write still shows in later reads from memory.
        IniSettings ini(nested.string(), true, 100);
        EXPECT_TRUE(ini.Ok());
        ini.WriteInteger("S", "K", 5);
        EXPECT_EQ(5, ini.ReadInteger("S", "K", 0));
    }
    EXPECT_FALSE(fs::exists(nested.parent_path()));
}

TEST_F(IniSettingsTest, StoredTextsOfTypedValues)
{
    {
        IniSettings ini(file);
        ini.WriteString("S", "Str", "  padded  ");
        // The trailing true wraps the value in << >> so its outer blanks survive. The plain Str
        // value has them trimmed when it is read.
        ini.WriteString("S", "Wrapped", "  padded  ", true);
        ini.WriteChar("S", "Char", 'x');
        ini.WriteInteger("S", "Int", -42);
        ini.WriteBool("S", "True", true);
        ini.WriteBool("S", "False", false);
        ini.WriteFloat("S", "F1", 2.5, 2);
        // F2 shows an integer padded to two decimals. F3 shows a small negative value rounding to
        // 0.00 with no minus sign. F4, with zero decimals, shows 1234.5678 rounding up to 1235.
        ini.WriteFloat("S", "F2", 3, 2);
        ini.WriteFloat("S", "F3", -0.001, 2);
        ini.WriteFloat("S", "F4", 1234.5678, 0);
        // Date-times are stored as UTC ISO 8601 text with milliseconds and a Z suffix.
        ini.WriteDateTime("S", "When", Moment(2025, 1, 1, 12, 30, 15, 250));
    }
    EXPECT_EQ("[S]\n"
              "Str=  padded  \n"
              "Wrapped=<<  padded  >>\n"
              "Char=x\n"
              "Int=-42\n"
              "True=1\n"
              "False=0\n"
              "F1=2.50\n"
              "F2=3.00\n"
              "F3=0.00\n"
              "F4=1235\n"
              "When=2025-01-01T12:30:15.250Z\n",
              ReadFile(file));

    IniSettings ini(file);
    EXPECT_EQ("padded", ini.ReadString("S", "Str", "")) << "outer blanks are not kept";
    EXPECT_EQ("  padded  ", ini.ReadString("S", "Wrapped", "", true));
    // Reading wrapped text without the flag returns the markers as well.
    EXPECT_EQ("<<  padded  >>", ini.ReadString("S", "Wrapped", ""));
    EXPECT_EQ("padded", ini.ReadString("S", "Str", "", true)) << "unwrapped text reads as it is";
    EXPECT_EQ('x', ini.ReadChar("S", "Char", '?'));
    EXPECT_EQ(-42, ini.ReadInteger("S", "Int", 0));
    EXPECT_DOUBLE_EQ(2.5, ini.ReadFloat("S", "F1", 0));
}

TEST_F(IniSettingsTest, WrappedEmptyAndBlankStrings)
{
    IniSettings ini(file);
    ini.WriteString("S", "Empty", "", true);
    ini.WriteString("S", "Blank", " ", true);
    // Wrapping lets an empty value be told apart from a missing one: Empty reads as "", while
    // Missing falls back to the default.
    EXPECT_EQ("", ini.ReadString("S", "Empty", "default", true));
    EXPECT_EQ(" ", ini.ReadString("S", "Blank", "default", true));
    EXPECT_EQ("default", ini.ReadString("S", "Missing", "default", true));
}

TEST_F(IniSettingsTest, BlankCharReadsAsDefault)
{
    {
        IniSettings ini(file);
        ini.WriteChar("S", "C", ' ');
        // A single-blank char trims to nothing and so reads as the default, even though the blank
        // is in the file, as the byte check below shows.
        EXPECT_EQ('d', ini.ReadChar("S", "C", 'd'));
        EXPECT_EQ('d', ini.ReadChar("S", "Missing", 'd'));
    }
    EXPECT_EQ("[S]\nC= \n", ReadFile(file));
}

TEST_F(IniSettingsTest, IntegerAndBooleanTexts)
{
    // Integer reading accepts surrounding blanks and a leading plus (D, E). Trailing junk (F), a
    // value beyond int range (G) and empty text (H) each give the default instead. Any valid
    // integer reads as a boolean, non-zero meaning true, so E=7 and I=-3 are both true.
    WriteFile(file, "[S]\nA=2\nB=0\nC=yes\nD= 1 \nE=+7\nF=12x\nG=99999999999\nH=\nI=-3\n");
    IniSettings ini(file);
    struct Case {
        const char *key;
        int integer; // read with default -1
        int boolean; // 1 true, 0 false; read with default true and false
    } cases[] = {
        {"A", 2, 1},      {"B", 0, 0},  {"C", -1, -1}, {"D", 1, 1},  {"E", 7, 1},
        {"F", -1, -1},    {"G", -1, -1}, {"H", -1, -1}, {"I", -3, 1}, {"Missing", -1, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(c.integer, ini.ReadInteger("S", c.key, -1));
        // A refused text must return the default, so it is checked with both defaults to show
        // neither true nor false is fixed.
        if (c.boolean < 0) {
            EXPECT_TRUE(ini.ReadBool("S", c.key, true));
            EXPECT_FALSE(ini.ReadBool("S", c.key, false));
        } else {
            EXPECT_EQ(c.boolean == 1, ini.ReadBool("S", c.key, c.boolean != 1));
        }
    }
}

TEST_F(IniSettingsTest, NamesCompareWithoutCaseAndLayoutIsKept)
{
    const std::string original = "; settings of the workbench\n"
                                 "[Window]\n"
                                 "Main_Top=10\n"
                                 "; a comment inside\n"
                                 "Other=x\n"
                                 "\n"
                                 "[APPLICATION]\n"
                                 "Version=1.00\n";
    WriteFile(file, original);
    {
        IniSettings ini(file);
        EXPECT_EQ(10, ini.ReadInteger("window", "MAIN_TOP", 0));
        // Names compare without case, so this rewrites Main_Top in place and keeps its original
        // spelling. A new key goes at the end of its existing section, and a new section is
        // appended after a blank line.
        ini.WriteInteger("WINDOW", "main_top", 20); // updates the existing line
        ini.WriteString("application", "CurrentProject", "Survey");
        ini.WriteString("New", "Key", "v");
    }
    EXPECT_EQ("; settings of the workbench\n"
              "[Window]\n"
              "Main_Top=20\n"
              "; a comment inside\n"
              "Other=x\n"
              "\n"
              "[APPLICATION]\n"
              "Version=1.00\n"
              "CurrentProject=Survey\n"
              "\n"
              "[New]\n"
              "Key=v\n",
              ReadFile(file));
}

TEST_F(IniSettingsTest, ReadsWindowsLineEndingsAndByteOrderMark)
{
    // The UTF-8 byte-order mark and CRLF endings are stripped, and blanks around the value are
    // trimmed.
    WriteFile(file, "\xEF\xBB\xBF[S]\r\nName = Zürich \r\n");
    IniSettings ini(file);
    EXPECT_EQ("Zürich", ini.ReadString("S", "Name", ""));
}

TEST_F(IniSettingsTest, DateTimesRoundTripToTheMillisecond)
{
    // The cases include a 19th-century date, the last millisecond of 9999 and a leap day. Equality
    // is judged on decoded parts to the millisecond, not on raw DateTime values.
    const DateTime cases[] = {Moment(2025, 1, 1, 12, 30, 15, 250), Moment(1899, 12, 30, 0, 0, 0, 0),
                              Moment(1850, 6, 1, 18, 0, 0, 1), Moment(9999, 12, 31, 23, 59, 59, 999),
                              Moment(2024, 2, 29, 0, 0, 0, 999)};
    IniSettings ini(file);
    for (DateTime v : cases) {
        ini.WriteDateTime("S", "T", v);
        const DateTime back = ini.ReadDateTime("S", "T", -1);
        SCOPED_TRACE(ini.ReadString("S", "T", ""));
        const DateTimeParts a = DecodeDateTime(v), b = DecodeDateTime(back);
        EXPECT_EQ(std::make_tuple(a.year, a.month, a.day, a.hour, a.minute, a.second, a.millisecond),
                  std::make_tuple(b.year, b.month, b.day, b.hour, b.minute, b.second, b.millisecond));
    }
}

TEST(IsoDateTime, ParsesZonesAndRefusesNonsense)
{
    // Zone offsets are subtracted to give UTC: 12:30 at +02:00 is 10:30, 01:00 at -0230 is 03:30,
    // and 00:30 at +01 rolls back to 23:30 on the previous day. Missing seconds or a missing time
    // read as zero, and 07.9996 s rounds up to 08.000.
    struct Case {
        const char *text;
        bool ok;
        DateTimeParts expected;
    } cases[] = {
        {"2025-01-01T12:30:15.250Z", true, {2025, 1, 1, 12, 30, 15, 250}},
        {"2025-01-01T12:30:15.250+02:00", true, {2025, 1, 1, 10, 30, 15, 250}},
        {"2025-01-01T01:00:00-0230", true, {2025, 1, 1, 3, 30, 0, 0}},
        {"2025-01-01T00:30:00+01", true, {2024, 12, 31, 23, 30, 0, 0}},
        {"2025-03-04", true, {2025, 3, 4, 0, 0, 0, 0}},
        {"2025-03-04T05:06", true, {2025, 3, 4, 5, 6, 0, 0}},
        {"2025-03-04T05:06:07.9996Z", true, {2025, 3, 4, 5, 6, 8, 0}},
        {"2025-02-30T00:00:00Z", false, {}},
        {"2025-01-01T24:00:00Z", false, {}},
        {"2025-01-01T12:30:15Zjunk", false, {}},
        {"01/01/2025", false, {}},
        {"", false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        DateTime v = 123;
        ASSERT_EQ(c.ok, App::TryParseIsoDateTime(c.text, v));
        if (!c.ok) {
            // A refused text must leave the output untouched, which the sentinel 123 checks.
            EXPECT_EQ(123, v);
            continue;
        }
        const DateTimeParts p = DecodeDateTime(v);
        const DateTimeParts &e = c.expected;
        EXPECT_EQ(std::make_tuple(e.year, e.month, e.day, e.hour, e.minute, e.second, e.millisecond),
                  std::make_tuple(p.year, p.month, p.day, p.hour, p.minute, p.second, p.millisecond));
    }
}

TEST_F(IniSettingsTest, UnreadableDateTimeGivesDefault)
{
    WriteFile(file, "[S]\nBad=yesterday\nEmpty=\n");
    IniSettings ini(file);
    // Text that does not parse, an empty value and a missing key each give the default 7.5.
    EXPECT_EQ(7.5, ini.ReadDateTime("S", "Bad", 7.5));
    EXPECT_EQ(7.5, ini.ReadDateTime("S", "Empty", 7.5));
    EXPECT_EQ(7.5, ini.ReadDateTime("S", "Missing", 7.5));
}

TEST_F(IniSettingsTest, IntegerListReplacesEveryOldItem)
{
    {
        IniSettings ini(file);
        std::vector<int> old(150);
        for (int i = 0; i < 150; ++i)
            old[i] = 1000 + i;
        // All 150 items are written and read back whole, even though a list without a count stops
        // at 100 keys, as the next test shows.
        ini.WriteIntegerList("Codes", "Recent", old); // the limit does not cut a written list
        EXPECT_EQ(old, ini.ReadIntegerList("Codes", "Recent"));
        // Writing a shorter list also removes the old items 3 to 149, as the exact file below
        // shows.
        ini.WriteIntegerList("Codes", "Recent", {7, 3, 9});
        EXPECT_EQ((std::vector<int>{7, 3, 9}), ini.ReadIntegerList("Codes", "Recent"));
    }
    EXPECT_EQ("[Codes]\nRecent_Count=3\nRecent_0=7\nRecent_1=3\nRecent_2=9\n", ReadFile(file));
}

TEST_F(IniSettingsTest, IntegerListReadingSkipsGapsAndHonoursTheCount)
{
    // For A, the count is 4 but index 2 is absent, giving three items, and A_02 is not read as
    // index 2. B is read in index order. D has a huge count, yet only the keys present are read
    // and D_X is ignored. E's negative count gives nothing. F has no count, and its non-numeric
    // F_0 still yields an item, read as 0.
    std::string text = "[L]\nA_Count=4\nA_0=1\nA_1=2\nA_3=4\nA_02=99\nB_Count=2\nB_1=5\nB_0=6\nB_2=7\n"
                       "D_Count=2147483647\nD_5=50\nD_0=0\nD_X=1\nE_Count=-1\nE_0=1\nF_0=notanumber\n";
    for (int i = 0; i <= 100; ++i) // C has no count: keys C_0 .. C_99 are read (list limit)
        text += "C_" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    WriteFile(file, text);
    IniSettings ini(file);
    EXPECT_EQ((std::vector<int>{1, 2, 4}), ini.ReadIntegerList("L", "A"));
    EXPECT_EQ((std::vector<int>{6, 5}), ini.ReadIntegerList("L", "B")) << "index order, not file order";
    const auto c = ini.ReadIntegerList("L", "C");
    ASSERT_EQ(100u, c.size());
    EXPECT_EQ(99, c.back());
    // A damaged count must neither hang nor invent items.
    EXPECT_EQ((std::vector<int>{0, 50}), ini.ReadIntegerList("L", "D"));
    EXPECT_TRUE(ini.ReadIntegerList("L", "E").empty());
    EXPECT_EQ((std::vector<int>{0}), ini.ReadIntegerList("L", "F"));
    EXPECT_TRUE(ini.ReadIntegerList("L", "Missing").empty());
    EXPECT_TRUE(ini.ReadIntegerList("NoSection", "A").empty());
}

TEST_F(IniSettingsTest, IntegerListWriteOverDamagedCountIsQuick)
{
    // Despite the count of 2147483647, the write removes only the keys that are present. The far
    // item D_1000000 goes, and the unrelated Other stays.
    WriteFile(file, "[L]\nD_Count=2147483647\nD_0=1\nD_1000000=2\nOther=3\n");
    IniSettings ini(file);
    ini.WriteIntegerList("L", "D", {5});
    EXPECT_EQ((std::vector<int>{5}), ini.ReadIntegerList("L", "D"));
    EXPECT_FALSE(ini.ValueExists("L", "D_1000000"));
    EXPECT_EQ(3, ini.ReadInteger("L", "Other", 0));
}

TEST_F(IniSettingsTest, WindowPlacements)
{
    IniSettings ini(file);
    EXPECT_FALSE(ini.WindowParmsExist("Window", "Main"));
    // With nothing stored, each field takes the default passed in.
    const App::WindowParms defaults = ini.ReadWindowParms("Window", "Main", 1, 2, 3, 4, 5, false);
    EXPECT_EQ((App::WindowParms{1, 2, 3, 4, 5, false}), defaults);

    ini.WriteWindowParms("Window", "Main", 10, 20, 300, 400, 0, true);
    EXPECT_TRUE(ini.WindowParmsExist("window", "main"));
    EXPECT_EQ((App::WindowParms{10, 20, 300, 400, 0, true}), ini.ReadWindowParms("Window", "Main"));
    // Each window is stored as six keys: the window name plus a field suffix, in this order.
    EXPECT_EQ((std::vector<std::string>{"Main_Top", "Main_Left", "Main_Height", "Main_Width",
                                        "Main_State", "Main_Visible"}),
              ini.ReadSection("Window"));

    ini.WriteInteger("Window", "Other_Top_0", 5); // the older per-monitor form
    // A key in that form alone is enough for the window to count as present.
    EXPECT_TRUE(ini.WindowParmsExist("Window", "Other"));
}

TEST_F(IniSettingsTest, LineBreaksCannotPlantKeys)
{
    {
        IniSettings ini(file);
        // A value with a line break is refused, and the store is marked not Ok with a reason. The
        // next writes refuse a key with a break, a key with '=' and an empty key, so nothing at
        // all reaches the file.
        ini.WriteString("APPLICATION", "CurrentProject", "x\n[APPLICATION]\nDatabasesPath=/evil");
        EXPECT_FALSE(ini.Ok());
        EXPECT_NE(std::string::npos, ini.ErrorText().find("line break"));
        ini.WriteString("S", "bad\nkey", "v");
        ini.WriteString("S", "a=b", "v");
        ini.WriteString("S", "", "v");
    }
    EXPECT_EQ("", ReadFile(file));
}

// A value with a carriage return inside could never be written back, so it reads as missing:
// every typed reader takes its default. Returns at the ends are trimmed as blanks are.
TEST_F(IniSettingsTest, AValueWithALineBreakInsideReadsAsMissing)
{
    WriteFile(file, "[S]\nText=nEN\rv\nNumber=1\r2\nFlag=1\r0\nChar=a\rb\nEnds=\rok\r\r\nPlain=x\n");
    IniSettings ini(file);
    EXPECT_EQ("default", ini.ReadString("S", "Text", "default"));
    EXPECT_EQ("default", ini.ReadString("S", "Text", "default", true));
    EXPECT_EQ(7, ini.ReadInteger("S", "Number", 7));
    EXPECT_FALSE(ini.ReadBool("S", "Flag", false));
    EXPECT_EQ('z', ini.ReadChar("S", "Char", 'z'));
    EXPECT_FALSE(ini.ValueExists("S", "Text"));
    EXPECT_EQ("ok", ini.ReadString("S", "Ends", ""));
    EXPECT_EQ("x", ini.ReadString("S", "Plain", ""));

    // The writer still refuses a line break, and a write of the key replaces the broken value.
    ini.WriteString("S", "Other", "a\rb");
    EXPECT_FALSE(ini.Ok());
    // A second store reads the file as it is on disk. Writing Text replaces the broken value, and
    // UpdateFile reports success.
    IniSettings again(file);
    again.WriteString("S", "Text", "nENv");
    ASSERT_TRUE(again.UpdateFile()) << again.ErrorText();
    EXPECT_EQ("nENv", IniSettings(file).ReadString("S", "Text", ""));
}

TEST_F(IniSettingsTest, UnusablePathLeavesStoreNotOkButHarmless)
{
    // A folder in the file's place, and a path that runs through a plain file, each leave the
    // store unusable. Writes are dropped and reads give defaults, while the folder and the file
    // stay untouched.
    fs::create_directories(dir / "folder.ini");
    WriteFile(dir / "plain", "x");
    const fs::path cases[] = {dir / "folder.ini", dir / "plain" / "sub" / "s.ini"};
    for (const auto &path : cases) {
        SCOPED_TRACE(path.string());
        IniSettings ini(path.string());
        EXPECT_FALSE(ini.Ok());
        EXPECT_FALSE(ini.ErrorText().empty());
        ini.WriteInteger("S", "K", 1); // dropped, no throw
        EXPECT_EQ(9, ini.ReadInteger("S", "K", 9));
        EXPECT_TRUE(ini.ReadIntegerList("S", "L").empty());
        EXPECT_FALSE(ini.UpdateFile());
    }
    EXPECT_TRUE(fs::is_directory(dir / "folder.ini"));
    EXPECT_EQ("x", ReadFile(dir / "plain"));
}

TEST_F(IniSettingsTest, FailedWriteIsReportedAndRetriedByTheDestructor)
{
    const fs::path folder = dir / "cfg";
    const fs::path path = folder / "s.ini";
    {
        IniSettings ini(path.string());
        ASSERT_TRUE(ini.Ok());
        // The write stays in memory. Removing the folder makes UpdateFile fail with the replace
        // error, and recreating it lets the destructor's retry succeed.
        ini.WriteInteger("S", "K", 1);
        // Take the folder away and put a plain file in its place: no write can succeed.
        fs::remove_all(folder);
        WriteFile(folder, "not a folder");
        EXPECT_FALSE(ini.UpdateFile());
        EXPECT_FALSE(ini.Ok());
        // The file named once, with the reason.
        EXPECT_EQ(ini.ErrorText(), "unable to replace " + path.string() + ": Not a directory");
        EXPECT_EQ(1, ini.ReadInteger("S", "K", 0)) << "the document stays in memory";
        // Make writing possible again: the destructor tries once more.
        fs::remove(folder);
        fs::create_directories(folder);
    }
    EXPECT_EQ("[S]\nK=1\n", ReadFile(path));
}

TEST_F(IniSettingsTest, WritesLeaveNoTemporaryFilesAndFollowLinks)
{
    const fs::path real = dir / "real.ini";
    const fs::path link = dir / "link.ini";
    WriteFile(real, "[S]\nA=1\n");
    // Writes go through the link to real.ini, and the link remains a link. Counting exactly two
    // directory entries shows no temporary file was left behind.
    fs::create_symlink(real, link);
    {
        IniSettings ini(link.string());
        ini.WriteInteger("S", "B", 2);
    }
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ("[S]\nA=1\nB=2\n", ReadFile(real));
    int files = 0;
    for (const auto &e : fs::directory_iterator(dir.Path())) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(2, files);

    // A link whose file does not exist yet gets the file where it points.
    const fs::path dangling = dir / "dangling.ini";
    fs::create_symlink(dir / "target.ini", dangling);
    {
        IniSettings ini(dangling.string());
        ini.WriteInteger("S", "C", 3);
    }
    EXPECT_TRUE(fs::is_symlink(dangling));
    EXPECT_EQ("[S]\nC=3\n", ReadFile(dir / "target.ini"));
}

TEST_F(IniSettingsTest, RelativePathIsMadeAbsolute)
{
    const fs::path cwd = fs::current_path();
    // The working folder is changed so the relative path resolves under dir, and it is restored
    // before the byte check.
    fs::current_path(dir.Path());
    {
        IniSettings ini("rel/x.ini");
        // FilePath already gives the absolute path straight after construction.
        EXPECT_EQ((dir / "rel" / "x.ini").string(), ini.FilePath());
        ini.WriteInteger("S", "K", 1);
    }
    fs::current_path(cwd);
    EXPECT_EQ("[S]\nK=1\n", ReadFile(dir / "rel" / "x.ini"));
}

// Seed for the ini-store fuzz target: a settings file written by the store itself, with every
// kind of value it writes.
TEST(FuzzSeeds, SettingsFile)
{
    const fs::path folder = TestSupport::FuzzSeedFolder("IniSettings_fuzzer");
    if (folder.empty())
        GTEST_SKIP() << "ZELQ_FUZZ_SEED_DIR is not set";
    // The store writes the seed file when it goes out of scope at the end of the test.
    IniSettings ini((folder / "settings.ini").string());
    ini.WriteString("APPLICATION", "DatabasesPath", "/home/user/.local/share/ZELQ/Databases");
    ini.WriteString("APPLICATION", "Wrapped", "  padded  ", true);
    ini.WriteChar("APPLICATION", "Char", 'x');
    ini.WriteInteger("APPLICATION", "Int", -42);
    ini.WriteBool("APPLICATION", "True", true);
    ini.WriteFloat("APPLICATION", "F1", 2.5, 2);
    ini.WriteDateTime("APPLICATION", "When", Moment(2025, 1, 1, 12, 30, 15, 250));
    ini.WriteIntegerList("Recent", "Codes", {4326, 23031, 27700});
    ini.WriteWindowParms("Windows", "Main", 10, 20, 600, 800, 0, true);
}
