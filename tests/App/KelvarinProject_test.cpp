#include "App/KelvarinProject.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "support/TestSupport.h"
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

TEST_F(ProjectFileTest, AnUnnamedProjectIsWrittenAsDotPrj)
{
    KelvarinProject unnamed;
    ASSERT_TRUE(manager.SaveProject(unnamed));
    EXPECT_TRUE(fs::is_regular_file(folder / ".prj"));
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

} // namespace
