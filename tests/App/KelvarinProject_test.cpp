#include "App/KelvarinProject.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <unistd.h>
#include <sys/wait.h>

#include "support/SimulatedShare.h"
#include "support/TestSupport.h"
#include "support/Volumes.h"
#include "FileText.h"

namespace fs = std::filesystem;

namespace {

using AppTest::ReadFile;
using AppTest::WriteFile;

// A project whose every field differs from its default, with the delimiters that the ini
// store's trimming would lose if they were written bare.
KelvarinProject SampleProject(char exportDelimiter, const std::string &importDelimiter)
{
    KelvarinProject p;
    p.name = "North Sea";
    p.CRS_Code = 4230;
    p.StationFile = "/survey/north sea/stations.stn";
    p.WorkFolder = "/survey/north sea";
    StationExportParms &e = p.ExportParms;
    e.output_name = false;
    e.output_geog = false;
    e.output_dmsh = true;
    e.output_geog_height = false;
    e.output_grid = false;
    e.output_grid_elev = false;
    e.output_geocen = true;
    e.output_epoch = true;
    e.delimiter = exportDelimiter;
    e.ndp_deg = 11;
    StationImportParms &i = p.ImportParms;
    i.input_file_type = 4;
    i.format_string = "NNNNNNNN YYYYYYYY XXXXXXXX";
    i.delimiter = importDelimiter;
    i.from_crs_code = 23031;
    i.to_crs_code = 4326;
    i.output_option = 1;
    i.output_folder = "converted";
    i.file_name_modifier = ".conv";
    i.output_format = 3;
    i.use_mask_for_output = true;
    i.output_name = false;
    i.output_geog = false;
    i.output_geog_height = false;
    i.output_dmsh = false;
    i.output_grid = false;
    i.output_grid_elev = false;
    i.output_geocen = false;
    i.output_epoch = true;
    i.output_delimiter = exportDelimiter;
    i.ndp_deg = 3;
    return p;
}

// The names of the files in `folder`.
std::vector<std::string> NamesIn(const fs::path &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

class ProjectFileTest : public ::testing::Test {
protected:
    TestSupport::TempDir dir;
    fs::path folder = dir / "Project";
    KelvarinProjectManager manager{folder.string()};
};

TEST_F(ProjectFileTest, SavedProjectReadsBackInEveryFieldButTheStartRecord)
{
    struct Case {
        char exportDelimiter;
        std::string importDelimiter;
    };
    for (const Case &c : {Case{',', ","}, Case{' ', " "}, Case{'\t', "\t"}, Case{';', " ; "}}) {
        SCOPED_TRACE("delimiter code " + std::to_string(int(c.exportDelimiter)));
        KelvarinProject saved = SampleProject(c.exportDelimiter, c.importDelimiter);
        saved.ImportParms.start_record = 250;
        ASSERT_TRUE(manager.SaveProject(saved));

        KelvarinProject loaded;
        loaded.ImportParms.start_record = 7;
        manager.LoadProject("North Sea", loaded);

        EXPECT_EQ(loaded.ImportParms.start_record, 7); // the loader leaves it alone
        loaded.ImportParms.start_record = saved.ImportParms.start_record;
        EXPECT_EQ(loaded, saved);
    }
}

TEST_F(ProjectFileTest, FileHoldsTheThreeSectionsInTheirOrderAndNoStartRecord)
{
    ASSERT_TRUE(manager.SaveProject(SampleProject(',', ",")));
    const std::string text = ReadFile(folder / "North Sea.prj");
    const auto project = text.find("[PROJECT]");
    const auto exportAt = text.find("[STATION_EXPORT]");
    const auto importAt = text.find("[STATION_IMPORT]");
    ASSERT_NE(project, std::string::npos);
    EXPECT_LT(project, exportAt);
    EXPECT_LT(exportAt, importAt);
    EXPECT_NE(text.find("CRS_Code=4230"), std::string::npos);
    EXPECT_NE(text.find("output_dmsh=1"), std::string::npos);
    EXPECT_NE(text.find("delimiter=,"), std::string::npos); // a comma is written bare
    EXPECT_EQ(text.find("start_record"), std::string::npos);
    EXPECT_EQ(text.find("\nname="), std::string::npos);
}

TEST_F(ProjectFileTest, KeysMissingFromAnOlderFileTakeTheDefaultsNotTheTargetsValues)
{
    fs::create_directories(folder);
    // Written before the epoch flags existed; an empty export delimiter as old files had for a
    // blank one.
    WriteFile(folder / "Old.prj", "[PROJECT]\nCRS_Code=4326\nWorkFolder=/data/old\n"
                                  "[STATION_EXPORT]\noutput_name=0\ndelimiter=\n"
                                  "[STATION_IMPORT]\ndelimiter=;\nto_crs_code=27700\n");
    KelvarinProject target = SampleProject('\t', "\t");
    manager.LoadProject("Old", target);

    KelvarinProject expected;
    expected.name = "Old";
    expected.CRS_Code = 4326;
    expected.WorkFolder = "/data/old";
    expected.ExportParms.output_name = false;
    expected.ImportParms.delimiter = ";";
    expected.ImportParms.to_crs_code = 27700;
    expected.ImportParms.start_record = target.ImportParms.start_record;
    EXPECT_EQ(target, expected);
}

TEST_F(ProjectFileTest, MissingFileGivesDefaultsWithTheNameAndCreatesNothing)
{
    KelvarinProject target = SampleProject(' ', " ");
    manager.LoadProject("Nowhere", target);
    KelvarinProject expected;
    expected.name = "Nowhere";
    expected.ImportParms.start_record = target.ImportParms.start_record;
    EXPECT_EQ(target, expected);
    EXPECT_FALSE(fs::exists(folder / "Nowhere.prj"));
}

TEST_F(ProjectFileTest, NamesAreReducedToTheProjectNameBeforeLoading)
{
    KelvarinProject saved = SampleProject(',', ",");
    saved.name = "Site";
    ASSERT_TRUE(manager.SaveProject(saved));
    for (const char *given : {"Site", "Site.prj", "Site.PRJ", "/elsewhere/Site.prj", "a/b/Site"}) {
        SCOPED_TRACE(given);
        KelvarinProject loaded;
        manager.LoadProject(given, loaded);
        EXPECT_EQ(loaded.name, "Site");
        EXPECT_EQ(loaded.CRS_Code, 4230);
    }
    EXPECT_FALSE(fs::exists(folder / "Site.prj.prj"));
    EXPECT_EQ(KelvarinProjectManager::ProjectNameOf("x.prj.prj"), "x.prj");
    EXPECT_EQ(KelvarinProjectManager::ProjectNameOf("notes.txt"), "notes.txt");
}

TEST_F(ProjectFileTest, AnUnnamedProjectIsNotWritten)
{
    KelvarinProject unnamed;
    std::string error;
    EXPECT_FALSE(manager.SaveProject(unnamed, &error));
    EXPECT_NE(error.find("needs a name"), std::string::npos) << error;
    unnamed.name = "  ";
    EXPECT_FALSE(manager.SaveProject(unnamed));
    EXPECT_FALSE(fs::exists(folder / ".prj"));
    EXPECT_FALSE(fs::exists(folder / "  .prj"));
    EXPECT_EQ(manager.GetProjectPath("A"), (folder / "A.prj").string());
}

TEST_F(ProjectFileTest, AFileThatCannotBeWrittenIsReportedWithItsPath)
{
    // The projects folder is taken by a plain file, so nothing can be written below it.
    WriteFile(folder, "not a folder");
    KelvarinProject p = SampleProject(',', ",");
    std::string error;
    EXPECT_FALSE(manager.SaveProject(p, &error));
    EXPECT_NE(error.find((folder / "North Sea.prj").string()), std::string::npos) << error;
    EXPECT_EQ(ReadFile(folder), "not a folder");
}

// On a full disk a save fails with the reason and leaves the file as it was: a new project gets
// no file at all (not an empty one), a saved one keeps its values; no temporary file is left.
TEST_F(ProjectFileTest, ASaveOnAFullDiskLeavesTheFileAsItWas)
{
    KelvarinProject saved = SampleProject(',', ",");
    saved.name = "Saved";
    ASSERT_TRUE(manager.SaveProject(saved));
    const std::string before = ReadFile(folder / "Saved.prj");
    KelvarinProject changed = saved;
    changed.WorkFolder = "/survey/elsewhere";
    KelvarinProject fresh = SampleProject(',', ",");
    fresh.name = "Fresh";
    std::string changedError, freshError;
    {
        TestSupport::FullDisk full;
        ASSERT_TRUE(full.IsReady());
        EXPECT_FALSE(manager.SaveProject(changed, &changedError));
        EXPECT_FALSE(manager.SaveProject(fresh, &freshError));
    }
    for (const std::string &error : {changedError, freshError}) {
        EXPECT_EQ(error.rfind("Unable to write project file", 0), 0u) << error;
        EXPECT_NE(error.find("File too large"), std::string::npos) << error; // the reason
    }
    EXPECT_NE(freshError.find((folder / "Fresh.prj").string()), std::string::npos) << freshError;
    EXPECT_FALSE(fs::exists(folder / "Fresh.prj"));
    EXPECT_EQ(ReadFile(folder / "Saved.prj"), before);
    EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"Saved.prj"});

    // With room again the same save goes through.
    EXPECT_TRUE(manager.SaveProject(fresh));
    KelvarinProject loaded;
    manager.LoadProject("Fresh", loaded);
    EXPECT_EQ(loaded.WorkFolder, fresh.WorkFolder);
}

// The same on a file system that is really full, with room for empty files (a full disk with
// inodes left, where the project file could be made empty) and without: the saves fail with the
// reason, a new project gets no file, a saved one keeps its bytes, and nothing else is left in the
// projects folder.
TEST(ProjectFileOnAFullFileSystem, ASaveLeavesTheFileAsItWas)
{
    using Full = TestSupport::SmallVolume::Full;
    for (const Full how : {Full::Bytes, Full::NoFilesEither}) {
        SCOPED_TRACE(how == Full::Bytes ? "no byte left" : "no byte and no file left");
        TestSupport::SmallVolume home(256 * 1024);
        if (!home.IsMounted())
            GTEST_SKIP() << home.Why();
        const fs::path folder = home.Path() / "Project";
        const KelvarinProjectManager manager(folder.string());
        KelvarinProject saved = SampleProject(',', ",");
        saved.name = "Saved";
        ASSERT_TRUE(manager.SaveProject(saved));
        const std::string before = ReadFile(folder / "Saved.prj");
        ASSERT_TRUE(home.Fill(how));

        KelvarinProject changed = saved;
        changed.WorkFolder = "/survey/elsewhere";
        KelvarinProject fresh = SampleProject(',', ",");
        fresh.name = "Fresh";
        for (const KelvarinProject *project : {&changed, &fresh}) {
            SCOPED_TRACE(project->name);
            std::string error;
            EXPECT_FALSE(manager.SaveProject(*project, &error));
            EXPECT_EQ(
                error.rfind("Unable to write project file:\n\n" + (folder / (project->name + ".prj")).string(), 0),
                0u)
                << error;
            EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
        }
        EXPECT_FALSE(fs::exists(folder / "Fresh.prj"));
        EXPECT_EQ(ReadFile(folder / "Saved.prj"), before);
        EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"Saved.prj"});
    }
}

TEST_F(ProjectFileTest, OnlyNamesAndPathsInTheProjectsFolderBelongToIt)
{
    fs::create_directories(folder / "sub");
    struct Case {
        std::string given;
        bool inside;
    };
    const Case cases[] = {
        {"Site", true},
        {"Site.prj", true},
        {(folder / "Site.prj").string(), true},
        {(folder / "sub" / ".." / "Site.prj").string(), true},
        {(folder / "sub" / "Site.prj").string(), false},
        {(dir / "Site.prj").string(), false},
        {"/tmp/Site.prj", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(manager.IsInProjectsFolder(c.given), c.inside);
    }
}

// The name a project keeps for its station file is the one every later start reopens: a name
// typed without ".stn" (or with another extension) is made that name before anything uses it.
TEST_F(ProjectFileTest, StationFileNamesAreTheOnesTheProjectReopens)
{
    const std::string work = (dir / "work").string();
    const struct {
        std::string given;
        std::string kept;
    } cases[] = {
        {"", work + "/Default.stn"},
        {"backup", work + "/backup.stn"},
        {"backup.stn", work + "/backup.stn"},
        {"sub/../backup.dat", work + "/backup.stn"},
        {"/survey/site.v2.STN", "/survey/site.v2.stn"},
        {"/survey/site", "/survey/site.stn"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(KelvarinProjectManager::StationFileNameFor(c.given, work), c.kept);
    }

    // Stored and reloaded after a restart: the same name, not one that would open an empty file.
    KelvarinProject p;
    p.name = "Block: 7?";
    p.StationFile = KelvarinProjectManager::StationFileNameFor("backup", work);
    manager.NormaliseProject(p);
    EXPECT_EQ(p.name, "Block_ 7_");
    EXPECT_EQ(p.WorkFolder, folder.string());
    EXPECT_EQ(p.StationFile, work + "/backup.stn");
    ASSERT_TRUE(manager.SaveProject(p));
    KelvarinProject reopened;
    manager.LoadProject("Block_ 7_", reopened);
    manager.NormaliseProject(reopened);
    EXPECT_EQ(reopened.StationFile, p.StationFile);
    EXPECT_EQ(reopened.WorkFolder, p.WorkFolder);

    KelvarinProject unset;
    manager.NormaliseProject(unset);
    EXPECT_EQ(unset.StationFile, folder.string() + "/Default.stn");
}

// A project file with a line break inside a value (a lone carriage return) loads that key as its
// default, so the project can be saved again and the file is whole afterwards.
TEST_F(ProjectFileTest, AValueWithALineBreakInsideTakesItsDefaultAndSavesAgain)
{
    fs::create_directories(folder);
    WriteFile(folder / "Site.prj", "[PROJECT]\nCRS_Code=4230\nWorkFolder=/survey\rnorth\n"
                                   "[STATION_IMPORT]\nformat_string=nEN\rv\ndelimiter=;\n");
    KelvarinProject p;
    manager.LoadProject("Site", p);
    EXPECT_EQ(p.CRS_Code, 4230);
    EXPECT_EQ(p.WorkFolder, "");
    EXPECT_EQ(p.ImportParms.format_string, "");
    EXPECT_EQ(p.ImportParms.delimiter, ";");
    std::string error;
    ASSERT_TRUE(manager.SaveProject(p, &error)) << error;
    EXPECT_EQ(ReadFile(folder / "Site.prj").find('\r'), std::string::npos);
    KelvarinProject again;
    manager.LoadProject("Site", again);
    EXPECT_EQ(again, p);
}

// A number whose text does not read is refused by name when the project is opened, with the file,
// the key and the text; the project takes the default, and the file keeps the user's text through
// saves of other values until that value itself is changed.
TEST_F(ProjectFileTest, AValueThatDoesNotReadIsNamedAndKeptUntilItIsChanged)
{
    fs::create_directories(folder);
    WriteFile(folder / "Site.prj", "[PROJECT]\nCRS_Code=43x26\nWorkFolder=/survey\n"
                                   "[STATION_EXPORT]\noutput_name=yes\noutput_grid=2\nndp_deg=6\n"
                                   "[STATION_IMPORT]\nfrom_crs_code= 4230 \nto_crs_code=99999999999999999999\n"
                                   "output_delimiter=;;\n");
    KelvarinProject p;
    ProjectFileState state;
    manager.LoadProject("Site", p, &state);
    EXPECT_EQ(p.CRS_Code, 0);
    EXPECT_TRUE(p.ExportParms.output_name);
    EXPECT_EQ(p.ExportParms.ndp_deg, 6);
    EXPECT_EQ(p.ImportParms.from_crs_code, 4230);
    const std::vector<ProjectValueRefusal> expected = {
        {"PROJECT", "CRS_Code", "43x26", "is not a whole number"},
        {"STATION_EXPORT", "output_name", "yes", "is not 0 or 1"},
        {"STATION_EXPORT", "output_grid", "2", "is not 0 or 1"},
        {"STATION_IMPORT", "to_crs_code", "99999999999999999999", "is too large for a whole number"},
        {"STATION_IMPORT", "output_delimiter", ";;", "is not one character"}};
    EXPECT_EQ(state.refused, expected);
    const std::string message = KelvarinProjectManager::RefusalText(state);
    EXPECT_NE(message.find((folder / "Site.prj").string()), std::string::npos) << message;
    EXPECT_NE(message.find("[PROJECT] CRS_Code: \"43x26\" is not a whole number"), std::string::npos) << message;

    p.ImportParms.to_crs_code = 25832;
    std::string error;
    ASSERT_TRUE(manager.SaveProject(p, &error, &state)) << error;
    std::string text = ReadFile(folder / "Site.prj");
    EXPECT_NE(text.find("CRS_Code=43x26"), std::string::npos) << text;
    EXPECT_NE(text.find("output_name=yes"), std::string::npos) << text;
    EXPECT_NE(text.find("to_crs_code=25832"), std::string::npos) << text;
    EXPECT_NE(text.find("from_crs_code= 4230"), std::string::npos) << "an untouched value keeps its text: " << text;

    p.CRS_Code = 4326;
    ASSERT_TRUE(manager.SaveProject(p, &error, &state)) << error;
    text = ReadFile(folder / "Site.prj");
    EXPECT_NE(text.find("CRS_Code=4326"), std::string::npos) << text;
    EXPECT_NE(text.find("output_name=yes"), std::string::npos) << text;
    ASSERT_EQ(state.refused.size(), 3u);
    EXPECT_EQ(state.refused[0].key, "output_name");
}

// Two copies of the program on one project: each save keeps what the other wrote and adds its
// own change; a value both changed is refused with the file and the key named, and the file
// keeps the other copy's value.
TEST_F(ProjectFileTest, TwoCopiesKeepEachOthersChangesAndRefuseAValueBothChanged)
{
    KelvarinProject site = SampleProject(',', ",");
    site.name = "Site";
    ASSERT_TRUE(manager.SaveProject(site));
    KelvarinProject one, two;
    ProjectFileState oneState, twoState;
    manager.LoadProject("Site", one, &oneState);
    manager.LoadProject("Site", two, &twoState);

    one.ImportParms.from_crs_code = 4258;
    one.ImportParms.to_crs_code = 25832;
    std::string error;
    ASSERT_TRUE(manager.SaveProject(one, &error, &oneState)) << error;
    EXPECT_FALSE(oneState.merged);
    two.ExportParms.delimiter = ';';
    ASSERT_TRUE(manager.SaveProject(two, &error, &twoState)) << error;
    EXPECT_TRUE(twoState.merged);
    KelvarinProject onDisk;
    manager.LoadProject("Site", onDisk);
    EXPECT_EQ(onDisk.ImportParms.from_crs_code, 4258);
    EXPECT_EQ(onDisk.ImportParms.to_crs_code, 25832);
    EXPECT_EQ(onDisk.ExportParms.delimiter, ';');
    manager.LoadProject("Site", two, &twoState); // the second copy takes the first one's values
    EXPECT_EQ(two, onDisk);

    one.ImportParms.from_crs_code = 4269;
    ASSERT_TRUE(manager.SaveProject(one, &error, &oneState)) << error;
    two.ImportParms.from_crs_code = 4326;
    two.ImportParms.ndp_deg = 5;
    const std::string before = ReadFile(folder / "Site.prj");
    EXPECT_FALSE(manager.SaveProject(two, &error, &twoState));
    EXPECT_NE(error.find((folder / "Site.prj").string()), std::string::npos) << error;
    EXPECT_NE(error.find("from_crs_code (there \"4269\", here \"4326\")"), std::string::npos) << error;
    EXPECT_EQ(ReadFile(folder / "Site.prj"), before);

    // The same change made by both is none to refuse.
    two.ImportParms.from_crs_code = 4269;
    ASSERT_TRUE(manager.SaveProject(two, &error, &twoState)) << error;
    manager.LoadProject("Site", onDisk);
    EXPECT_EQ(onDisk.ImportParms.ndp_deg, 5);
}

// A project file that another copy of the program deleted (or renamed by editing the project)
// since this copy read it is not made again by this copy's save, not even an empty one: the save
// is refused with the file named; a project read before it had a file is written as before.
TEST_F(ProjectFileTest, AFileGoneSinceItWasReadIsNotMadeAgain)
{
    KelvarinProject site = SampleProject(',', ",");
    site.name = "Site";
    ASSERT_TRUE(manager.SaveProject(site));
    const fs::path file = folder / "Site.prj";
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "a value changed here" : "nothing changed here");
        KelvarinProject p;
        ProjectFileState state;
        manager.LoadProject("Site", p, &state);
        fs::rename(file, folder / "Site moved.prj");
        if (changed)
            p.ImportParms.ndp_deg = 4;
        std::string error;
        EXPECT_FALSE(manager.SaveProject(p, &error, &state));
        EXPECT_NE(error.find(file.string()), std::string::npos) << error;
        EXPECT_NE(error.find("no longer exists"), std::string::npos) << error;
        EXPECT_FALSE(fs::exists(file));
        fs::rename(folder / "Site moved.prj", file);
    }

    KelvarinProject fresh;
    ProjectFileState state;
    manager.LoadProject("Fresh", fresh, &state);
    fresh.CRS_Code = 4258;
    std::string error;
    ASSERT_TRUE(manager.SaveProject(fresh, &error, &state)) << error;
    KelvarinProject again;
    manager.LoadProject("Fresh", again);
    EXPECT_EQ(again.CRS_Code, 4258);
}

// A value the file cannot hold (a line break inside) refuses the whole save with its key named,
// and the file keeps every value it held: no other value of that save is written.
TEST_F(ProjectFileTest, AValueTheFileCannotHoldRefusesTheWholeSave)
{
    KelvarinProject site = SampleProject(',', ",");
    site.name = "Site";
    ASSERT_TRUE(manager.SaveProject(site));
    const std::string before = ReadFile(folder / "Site.prj");
    for (const bool withState : {false, true}) {
        SCOPED_TRACE(withState ? "with the file's state" : "without a state");
        KelvarinProject p;
        ProjectFileState state;
        manager.LoadProject("Site", p, &state);
        p.CRS_Code = 4258;
        p.ImportParms.output_folder = "out\nput";
        std::string error;
        EXPECT_FALSE(manager.SaveProject(p, &error, withState ? &state : nullptr));
        EXPECT_NE(error.find("output_folder"), std::string::npos) << error;
        EXPECT_EQ(ReadFile(folder / "Site.prj"), before);
    }
    KelvarinProject fresh = site;
    fresh.name = "Fresh";
    fresh.WorkFolder = "/survey\rnorth";
    std::string error;
    EXPECT_FALSE(manager.SaveProject(fresh, &error));
    EXPECT_NE(error.find("PROJECT/WorkFolder"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(folder / "Fresh.prj")) << "not even an empty file";
}

// On a network share a project save takes its turn with the saves of other machines, whatever
// the share does with locks: while a program on another machine holds the lock of the projects
// folder the save waits, and once its wait is over it is refused, naming that machine and the
// lock file; once the other save has ended it goes through, and nothing is left beside the file.
// With the folder's lock alone, the save went through at once.
TEST_F(ProjectFileTest, ASaveOnAShareWaitsForAnotherMachinesSave)
{
    KelvarinProject site = SampleProject(',', ",");
    site.name = "Site";
    ASSERT_TRUE(manager.SaveProject(site));
    const std::string path = manager.GetProjectPath("Site");
    const std::string lockFile = (folder / FolderLock::LockFileName).string();
    for (const TestSupport::Share &share : TestSupport::Shares) {
        SCOPED_TRACE(share.name);
        const TestSupport::OnSimulatedShare on(share, "machine-a");
        int held[2], release[2];
        ASSERT_EQ(::pipe(held), 0);
        ASSERT_EQ(::pipe(release), 0);
        const pid_t other = ::fork();
        ASSERT_GE(other, 0);
        if (other == 0) {
            ::close(held[0]);
            ::close(release[1]);
            FolderLock::ReplaceMachineName("machine-b");
            FolderLock lock;
            std::string error;
            if (!lock.Acquire(path, error) || ::write(held[1], "h", 1) != 1)
                ::_exit(2);
            char word = 0;
            const bool released = ::read(release[0], &word, 1) == 0;
            lock.Release();
            ::_exit(released ? 0 : 3);
        }
        ::close(held[1]);
        ::close(release[0]);
        char word = 0;
        ASSERT_EQ(::read(held[0], &word, 1), 1) << "the other machine took no lock";
        ::close(held[0]);
        KelvarinProject changed = site;
        changed.CRS_Code = 4326;
        {
            const TestSupport::SaveWait wait(std::chrono::milliseconds(300));
            std::string error;
            EXPECT_FALSE(manager.SaveProject(changed, &error));
            EXPECT_NE(error.find("machine-b"), std::string::npos) << error;
            EXPECT_NE(error.find(lockFile), std::string::npos) << error;
        }
        ::close(release[1]);
        int status = 0;
        ASSERT_EQ(::waitpid(other, &status, 0), other);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        std::string error;
        EXPECT_TRUE(manager.SaveProject(changed, &error)) << error;
        EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"Site.prj"});
    }
}

// Seeds for the project-file fuzz target: a project as the program writes it, and one whose
// values hold line breaks.
TEST(FuzzSeeds, ProjectFile)
{
    const fs::path folder = TestSupport::FuzzSeedFolder("ProjectFile_fuzzer");
    if (folder.empty())
        GTEST_SKIP() << "ZELQ_FUZZ_SEED_DIR is not set";
    const KelvarinProjectManager seeds(folder.string());
    KelvarinProject sample = SampleProject('\t', " ");
    sample.name = "written";
    ASSERT_TRUE(seeds.SaveProject(sample));
    WriteFile(folder / "line_break.prj", "[PROJECT]\nCRS_Code=4230\nStationFile=/a\rb.stn\n"
                                         "[STATION_IMPORT]\nformat_string=nEN\rv\nndp_deg=8\r9\n");
}

} // namespace
