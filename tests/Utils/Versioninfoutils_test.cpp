/*
 * Checks the program's name and version against the build constants and the main window caption
 * format. Also checks that shell opens go through a replaceable hook and that BackupProgramFile
 * copies nothing into the current folder. The hook and the current folder are process-wide, so the
 * tests that change them set them back.
 */
#include "Utils/Versioninfoutils.h"

#include "BuildInfo.h"
#include "Utils/Fileutils.h"
#include "Utils/Systemutils.h"
#include "Utils/UiHooks.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <vector>
#include <string>

#include "support/TestSupport.h"


namespace fs = std::filesystem;

// The minor part is read as a number and padded to two digits: "5.3" gives 5.03, "1.012" gives
// 1.12, and "7.123" stays 7.123. Parts after the minor are dropped, blanks are ignored, and text
// without a number gives 0.00.
TEST(FormatVersionText, PrintsMajorAndTwoDigitMinor)
{
    struct Case {
        const char *text;
        const char *expected;
    } cases[] = {
        {"5.3", "5.03"}, {"7.21.0.4", "7.21"}, {"", "0.00"},   {"abc", "0.00"},
        {"7.123", "7.123"}, {"2", "2.00"},     {" 3 . 4 ", "3.04"}, {"1.012", "1.12"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.expected, FormatVersionText(c.text)) << '"' << c.text << '"';
}

TEST(ProgramIdentity, NameAndVersionAgree)
{
    EXPECT_EQ("Kelvarin", GetProgramName());
    const std::string version = GetProgramVersion();
    // The version is already in formatted form, and its number is major plus minor over 100; for
    // example, minor 3 adds 0.03.
    EXPECT_EQ(FormatVersionText(version), version);
    EXPECT_EQ(std::to_string(ZELQ_VERSION_MAJOR), version.substr(0, version.find('.')));
    EXPECT_DOUBLE_EQ(ZELQ_VERSION_MAJOR + ZELQ_VERSION_MINOR / 100.0, GetProgramVersionNumber());
}

TEST(ProgramIdentity, VersionInfoCarriesTheBuildIdentity)
{
    Utils::VersionInfo info;
    EXPECT_EQ(std::to_string(ZELQ_VERSION_MAJOR) + "." + std::to_string(ZELQ_VERSION_MINOR) + "." +
                  std::to_string(ZELQ_VERSION_PATCH),
              info.GetProductVersion());
    EXPECT_EQ(ZELQ_LEGAL_COPYRIGHT, info.GetLegalCopyright());
    EXPECT_EQ(ZELQ_COMPANY_NAME, info.GetCompanyName());
    EXPECT_EQ("Kelvarin", info.GetProductName());
    EXPECT_EQ("test_core", info.GetOriginalFilename());
}

TEST(MainWindowCaption, JoinsCompanyProgramProjectAndVersion)
{
    const std::string version = GetProgramVersion();
    EXPECT_EQ("ZELQ - Kelvarin - " + version, GetMainWindowCaption(""));
    EXPECT_EQ("ZELQ - Kelvarin [Harbour survey] - " + version,
              GetMainWindowCaption("[Harbour survey]"));
}

TEST(ShellOpen, GoesThroughTheInstalledHook)
{
    // With no hook every open fails, and ShellOpen reports that as 32 or less.
    Utils::SetShellOpenHook(nullptr);
    EXPECT_LE(ShellOpen("/tmp/manual.pdf", ""), 32);
    EXPECT_FALSE(ShellOpenFile("/tmp/manual.pdf"));

    std::string opened;
    Utils::SetShellOpenHook([&](const std::string &path) {
        opened = path;
        return true;
    });
    EXPECT_GT(ShellOpen("mailto:support@zelq.example", ""), 32);
    EXPECT_EQ("mailto:support@zelq.example", opened);
    EXPECT_TRUE(ShellOpenFolder("/tmp"));
    EXPECT_EQ("/tmp", opened);
    // Cleared because the installed lambda captures `opened`, a local that ends with this test.
    Utils::SetShellOpenHook(nullptr);
}

namespace {
// Makes `folder` the current folder for the life of the object.
class ScopedCurrentFolder {
public:
    explicit ScopedCurrentFolder(const fs::path &folder) : old_(fs::current_path())
    {
        fs::current_path(folder);
    }
    ~ScopedCurrentFolder()
    {
        std::error_code ec;
        // The error_code form keeps the destructor from throwing; if the old folder is gone, the
        // process stays where it is.
        fs::current_path(old_, ec);
    }

private:
    fs::path old_;
};

// The program file that the backup copies, as it lies in the current folder.
#ifdef _WIN32
const std::string programFile = "Kelvarin.exe";
#else
const std::string programFile = "Kelvarin";
#endif

void WriteAll(const fs::path &p, const std::string &text)
{
    std::string error;
    // A failed ASSERT here returns only from this helper, not from the calling test.
    ASSERT_TRUE(WriteFileAtomically(p.string(), text, error)) << error;
}
} // namespace

TEST(BackupProgramFile, LeavesTheProgramFolderAlone)
{
    // The package manager owns the program file on this platform: no versioned copies.
    TestSupport::TempDir dir;
    WriteAll(dir / programFile, "program of 1.04");
    ScopedCurrentFolder here(dir.Path());
    BackupProgramFile("Kelvarin", "1.04");
    EXPECT_FALSE(fs::exists(dir / "Kelvarin.1.04"));
    // The folder holds only the program file written above, so no copy of any name was made.
    EXPECT_EQ(1, std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()));
}
