/*
 * Tests how file dialogs pick their starting folder. GetDialogFolder takes the given path if it
 * exists, else its nearest existing folder, else the fallback folder, and gives an empty string
 * when neither exists. GetSaveDialogFolderAndName also splits off the proposed file name, and
 * CutAtMarker strips the note after a list entry's marker. The fixture builds a work folder
 * holding one station file, plus an empty fallback folder.
 */
#include "Gui/Logic/DialogFolders.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

class DialogFoldersTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so dir exists before work, fallback and file are
    // derived from it, and the folders can be created here.
    DialogFoldersTest()
    {
        fs::create_directories(work);
        fs::create_directories(fallback);
        std::ofstream(work / "stations.stn") << "x";
    }
    TestSupport::TempDir dir;
    fs::path work = dir / "work";
    fs::path fallback = dir / "fallback";
    std::string file = (work / "stations.stn").string();
};

TEST_F(DialogFoldersTest, OpenFolderFollowsTheFirstPartOfThePathThatExists)
{
    const std::string w = work.string();
    const std::string f = fallback.string();
    const std::string gone = (dir / "gone").string();
    struct Case {
        std::string path, fallback, expected;
    };
    // A path is tried first and the fallback second. A wildcard, or a fallback that does not
    // exist, gives up on that candidate rather than failing the call.
    const Case cases[] = {
        {file, f, w},                                  // an existing file: its folder
        {w, f, w},                                     // an existing folder: itself
        {(work / "new.stn").string(), f, w},           // a missing file in an existing folder
        {gone + "/new.stn", f, f},                     // neither: the fallback
        {gone + "/new.stn", gone, ""},                 // no fallback either
        {(work / "*.stn").string(), f, f},             // a wildcard makes the path unusable
        {"", f, f},                                    // no path: the fallback
        {"", gone, ""},
        {"  " + w + "  ", f, w},                        // outer blanks are trimmed
        {file, "fallback?", w},                        // a bad fallback does not spoil the path
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path + " | " + c.fallback);
        EXPECT_EQ(GetDialogFolder(c.path, c.fallback), c.expected);
    }
}

TEST_F(DialogFoldersTest, SaveProposesTheNameInTheFolderThatExists)
{
    const std::string w = work.string();
    const std::string f = fallback.string();
    struct Case {
        std::string path, fallback, name, folder;
    };
    // A file path proposes its file name, whether the file exists or not. An existing folder, an
    // empty path and a path holding "|" propose no name.
    const Case cases[] = {
        {(work / "new.stn").string(), f, "new.stn", w},
        {file, f, "stations.stn", w},
        {w, f, "", w},
        {(dir / "gone" / "new.stn").string(), f, "new.stn", f},
        {(dir / "gone" / "new.stn").string(), (dir / "gone2").string(), "new.stn", ""},
        {"", f, "", f},
        {"a|b", f, "", f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        // The stale starting values show that both outputs are written on every path, the empty
        // ones included.
        std::string name = "stale", folder = "stale";
        GetSaveDialogFolderAndName(c.path, c.fallback, name, folder);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(folder, c.folder);
    }
}

TEST_F(DialogFoldersTest, ARelativeFallbackIsTakenAgainstTheCurrentFolder)
{
    const fs::path old = fs::current_path();
    // The current folder is changed only around the call and restored before the check, so a
    // failure cannot leave later tests in the wrong folder.
    fs::current_path(dir.Path());
    const std::string folder = GetDialogFolder("", "fallback");
    fs::current_path(old);
    EXPECT_EQ(fs::path(folder), fallback);
}

TEST(DialogFolderMarker, ListEntriesAreCutAtTheirMarker)
{
    // Only " > " with blanks on both sides counts as the marker; a bare ">" inside a file name
    // stays.
    EXPECT_EQ(CutAtMarker("/data/a.txt > 12 stations"), "/data/a.txt");
    EXPECT_EQ(CutAtMarker("/data/a>b.txt"), "/data/a>b.txt");
    EXPECT_EQ(CutAtMarker(""), "");
}

} // namespace
