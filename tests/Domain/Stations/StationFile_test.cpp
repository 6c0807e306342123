// The station file on real files: reading, codes, changes written through, observers, and what a
// failed write or a damaged file must not lose.
#include "Domain/Stations/StationFile.h"
#include "Domain/Stations/StationIdentity.h"

#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Entities/EntityTypes.h"
#include "StationTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using StationTest::FileBytes;
using StationTest::FileSizeLimit;
using StationTest::MakeStation;
using StationTest::WriteBytes;

struct RecordingObserver : StationFileObserver {
    void StationFileChanged(int position) override { positions.push_back(position); }
    std::vector<int> positions;
};

// A station file on disk holding stations of the given codes, read into memory.
struct Opened {
    explicit Opened(const std::vector<int> &codes, Domain::EPSG::CoordRefSys *crs = nullptr)
        : path((dir / "stations.stn").string())
    {
        std::string bytes;
        for (int code : codes) {
            const KelvarinStation s = MakeStation(code, "S" + std::to_string(code));
            bytes.append(reinterpret_cast<const char *>(&s), sizeof s);
        }
        WriteBytes(path, bytes);
        file = std::make_unique<StationFile>(path, crs);
        EXPECT_TRUE(file->Read()) << file->GetErrorText();
        file->AttachObserver(&observer);
    }
    std::vector<int> Codes() const
    {
        std::vector<int> codes;
        for (const KelvarinStation &s : file->GetRecords())
            codes.push_back(s.code);
        return codes;
    }
    TestSupport::TempDir dir;
    std::string path;
    std::unique_ptr<StationFile> file;
    RecordingObserver observer;
};

TEST(StationFile, ReadingAMissingFileCreatesAnEmptyOne)
{
    TestSupport::TempDir dir;
    const std::string path = (dir / "Default.stn").string();
    StationFile file(path, nullptr);
    EXPECT_TRUE(file.Read());
    EXPECT_EQ(file.GetCount(), 0);
    ASSERT_TRUE(fs::exists(path));
    EXPECT_EQ(fs::file_size(path), 0u);
}

TEST(StationFile, ReadingAFileInAMissingFolderFailsAndWritesNothingLater)
{
    TestSupport::TempDir dir;
    const std::string path = (dir / "no-such-folder" / "a.stn").string();
    {
        StationFile file(path, nullptr);
        EXPECT_FALSE(file.Read());
        EXPECT_NE(file.GetErrorText().find(path), std::string::npos);
        EXPECT_EQ(file.AddNewStation(), -1);
    }
    EXPECT_FALSE(fs::exists(fs::path(path).parent_path()));
}

TEST(StationFile, AFileThatCannotBeReadWholeFailsAndKeepsTheRecords)
{
    Opened o({34000});
    const std::string folder = (o.dir / "folder.stn").string();
    fs::create_directory(folder);
    StationFile file(folder, nullptr);
    EXPECT_FALSE(file.Read()); // a folder: nothing to read
    EXPECT_TRUE(file.IsReadOnly());
    EXPECT_EQ(file.AddNewStation(), -1);
    EXPECT_TRUE(fs::is_directory(folder));
}

TEST(StationFile, NewCodesAreTheSmallestFreeOnesFrom34000)
{
    struct Case {
        std::vector<int> codes;
        int next;
    };
    const Case cases[] = {
        {{}, 34000},
        {{34000, 34002}, 34001},
        {{5, 33999}, 34000},          // codes below 34000 are never given out
        {{34000, 34001, 34002}, 34003},
    };
    for (const Case &c : cases) {
        Opened o(c.codes);
        EXPECT_EQ(o.file->GetNextFreeCode(FirstStationCode), c.next);
        const int position = o.file->AddNewStation();
        ASSERT_EQ(position, static_cast<int>(c.codes.size()));
        EXPECT_EQ(o.file->GetStation(position).code, c.next);
    }
}

TEST(StationFile, AddDeleteAddReusesTheFreedCodeAndEveryChangeIsOnDisk)
{
    Opened o({});
    EXPECT_EQ(o.file->AddNewStation(), 0);
    EXPECT_EQ(o.file->AddNewStation(), 1);
    EXPECT_EQ(o.file->AddNewStation(), 2);
    EXPECT_EQ(o.Codes(), (std::vector<int>{34000, 34001, 34002}));
    const KelvarinStation &added = o.file->GetStation(0);
    EXPECT_EQ(added.GetDataSource(), "USER");
    EXPECT_EQ(added.geog_uom_code, 9108);
    EXPECT_EQ(added.height_uom_code, 9001);
    EXPECT_EQ(added.elevation_uom_code, 9001);

    ASSERT_TRUE(o.file->DeleteStation(o.file->IndexOfCode(34001)));
    EXPECT_EQ(o.file->AddNewStation(), 2);
    EXPECT_EQ(o.Codes(), (std::vector<int>{34000, 34002, 34001}));
    EXPECT_EQ(o.observer.positions, (std::vector<int>{0, 1, 2, 1, 2}));

    StationFile again(o.path, nullptr);
    ASSERT_TRUE(again.Read());
    EXPECT_EQ(again.GetCount(), 3);
    EXPECT_EQ(again.GetStation(2).code, 34001);
    EXPECT_EQ(again.IndexOfCode(34002), 1);
}

TEST(StationFile, DeletingMovesLaterStationsUp)
{
    Opened o({34000, 34001, 34002, 34003, 34004});
    EXPECT_FALSE(o.file->DeleteStation(5));
    EXPECT_FALSE(o.file->DeleteStation(-1));
    ASSERT_TRUE(o.file->DeleteStation(2));
    EXPECT_EQ(o.observer.positions, std::vector<int>{2});
    EXPECT_EQ(o.file->GetCount(), 4);
    EXPECT_EQ(o.file->GetStation(2).code, 34003);
    EXPECT_EQ(o.file->IndexOfCode(34003), 2);
    EXPECT_EQ(o.file->IndexOfCode(34002), -1);
    EXPECT_EQ(fs::file_size(o.path), 4 * StationRecordSize);
}

TEST(StationFile, CopyGetsANewCodeAndUserSourceAndKeepsEverythingElse)
{
    Opened o({34000, 34001});
    KelvarinStation &original = o.file->EditStation(0);
    original.SetRemarks("checked twice");
    original.SetRevisionDate("2020-01-02");
    original.SetDataSource("GPS campaign");
    original.reserved[10] = 0x5A;
    ASSERT_TRUE(o.file->WriteAndNotify(0));

    const int position = o.file->CopyStation(34000);
    ASSERT_EQ(position, 2);
    const KelvarinStation &copy = o.file->GetStation(2);
    EXPECT_EQ(copy.code, 34002);
    EXPECT_EQ(copy.GetDataSource(), "USER");
    KelvarinStation expected = o.file->GetStation(0);
    expected.code = copy.code;
    expected.SetDataSource("USER");
    EXPECT_EQ(std::memcmp(&expected, &copy, sizeof copy), 0);
    EXPECT_EQ(o.observer.positions, (std::vector<int>{0, 2}));
}

TEST(StationFile, UnknownCodesFindNothingAndCopyNothing)
{
    Opened o({34000});
    EXPECT_EQ(o.file->IndexOfCode(12345), -1);
    EXPECT_EQ(o.file->CopyStation(12345), -1);
    EXPECT_EQ(o.file->GetCount(), 1);
    EXPECT_TRUE(o.observer.positions.empty());

    Opened empty({});
    EXPECT_EQ(empty.file->CopyStation(34000), -1);
    EXPECT_EQ(empty.file->GetCount(), 0);
}

// A code changed in place is found under its new code once written, whichever write took it.
TEST(StationFile, ACodeChangedInPlaceIsFoundByItAfterEitherWrite)
{
    for (const bool notify : {false, true}) {
        SCOPED_TRACE(notify ? "WriteAndNotify" : "Write");
        Opened o({34000, 34001});
        o.file->EditStation(1).code = 35000;
        ASSERT_TRUE(notify ? o.file->WriteAndNotify(1) : o.file->Write());
        EXPECT_EQ(o.file->IndexOfCode(35000), 1);
        EXPECT_EQ(o.file->IndexOfCode(34001), -1);
    }
}

TEST(StationFile, NamesComeBackTrimmedAfterReadAndWrite)
{
    TestSupport::TempDir dir;
    KelvarinStation s = MakeStation(7, "");
    std::memcpy(s.name, "  PT 1\t ", 8);
    const std::string path = (dir / "names.stn").string();
    WriteBytes(path, std::string(reinterpret_cast<const char *>(&s), sizeof s));
    StationFile file(path, nullptr);
    ASSERT_TRUE(file.Read());
    EXPECT_EQ(file.GetStation(0).GetName(), "PT 1");

    std::memcpy(file.EditStation(0).name, " B ", 4);
    ASSERT_TRUE(file.Write());
    EXPECT_EQ(file.GetStation(0).GetName(), "B");
    StationFile again(path, nullptr);
    ASSERT_TRUE(again.Read());
    EXPECT_EQ(again.GetStation(0).GetName(), "B");
}

TEST(StationFile, EveryByteOfARecordSurvivesReadAndWrite)
{
    TestSupport::TempDir dir;
    const std::string path = (dir / "bytes.stn").string();
    KelvarinStation s = MakeStation(34000, "Alpha");
    s.latitude = 0.9;
    s.longitude = -0.1;
    s.epoch = 2010.5;
    s.deprecated = 1;
    s.convergence = StationNotComputed;
    for (std::size_t i = 0; i < sizeof s.reserved; ++i)
        s.reserved[i] = static_cast<std::uint8_t>(i * 7 + 1);
    const std::string bytes(reinterpret_cast<const char *>(&s), sizeof s);
    WriteBytes(path, bytes + bytes);
    {
        StationFile file(path, nullptr);
        ASSERT_TRUE(file.Read());
        ASSERT_TRUE(file.Write());
    }
    EXPECT_EQ(FileBytes(path), bytes + bytes);
}

// A projected default CRS (WGS 84 / UTM zone 31N) and its geographic base.
struct WGS84AndUTM31 {
    WGS84AndUTM31()
    {
        geographic.code = 4326;
        geographic.kind = Domain::EPSG::crsGeographic2D;
        projected.code = 32631;
        projected.kind = Domain::EPSG::crsProjected;
        projected.baseCRS = &geographic;
    }
    Domain::EPSG::CoordRefSys geographic, projected;
};

TEST(StationFile, AddStationGivesDefaultCRSCodesOnlyWhenItHasNone)
{
    WGS84AndUTM31 crs;
    Domain::EPSG::CoordRefSys &projected = crs.projected, &geographic = crs.geographic;

    Opened o({34000}, &projected);
    KelvarinStation record = MakeStation(0, "new");
    record.geog_crs_code = 0;
    ASSERT_EQ(o.file->AddStation(record), 1);
    EXPECT_EQ(record.code, 34001);
    EXPECT_EQ(record.grid_crs_code, 32631);
    EXPECT_EQ(record.geog_crs_code, 4326);
    EXPECT_EQ(o.file->GetStation(1).grid_crs_code, 32631);

    KelvarinStation own = MakeStation(0, "own");
    own.geog_crs_code = 4230;
    own.grid_crs_code = 23031;
    ASSERT_EQ(o.file->AddStation(own), 2);
    EXPECT_EQ(o.file->GetStation(2).geog_crs_code, 4230);
    EXPECT_EQ(o.file->GetStation(2).grid_crs_code, 23031);

    Opened geographicDefault({}, &geographic);
    KelvarinStation plain = MakeStation(0, "plain");
    plain.geog_crs_code = 0;
    plain.grid_crs_code = 99;
    geographicDefault.file->AddStation(plain);
    EXPECT_EQ(plain.geog_crs_code, 4326);
    EXPECT_EQ(plain.grid_crs_code, 0);
}

TEST(StationFile, ObserversAreToldInAttachOrderUntilTheyDetach)
{
    Opened o({34000});
    RecordingObserver second;
    o.file->AttachObserver(&second);
    o.file->NotifyObservers(3);
    o.file->DetachObserver(&o.observer);
    o.file->NotifyObservers(4);
    EXPECT_EQ(o.observer.positions, std::vector<int>{3});
    EXPECT_EQ(second.positions, (std::vector<int>{3, 4}));
}

TEST(StationFile, WholeRecordsAreCountedAndATrailingPartKeepsTheFileReadOnly)
{
    TestSupport::TempDir dir;
    const std::string two = (dir / "two.stn").string();
    KelvarinStation a = MakeStation(34000, "A"), b = MakeStation(34001, "B");
    const std::string recordA(reinterpret_cast<const char *>(&a), sizeof a);
    const std::string recordB(reinterpret_cast<const char *>(&b), sizeof b);
    WriteBytes(two, recordA + recordB);
    ASSERT_EQ(fs::file_size(two), 3576u);
    StationFile both(two, nullptr);
    EXPECT_TRUE(both.Read());
    EXPECT_EQ(both.GetCount(), 2);

    const std::string partial = (dir / "partial.stn").string();
    const std::string bytes = recordA + recordB.substr(0, 1212);
    WriteBytes(partial, bytes);
    ASSERT_EQ(fs::file_size(partial), 3000u);
    {
        StationFile file(partial, nullptr);
        EXPECT_FALSE(file.Read());
        EXPECT_NE(file.GetErrorText().find("1212 bytes"), std::string::npos) << file.GetErrorText();
        EXPECT_TRUE(file.IsReadOnly());
        EXPECT_EQ(file.GetCount(), 1);
        EXPECT_EQ(file.GetStation(0).GetName(), "A");
        file.EditStation(0).latitude = 1.0;
        EXPECT_EQ(file.AddNewStation(), -1);
        EXPECT_FALSE(file.DeleteStation(0));
        EXPECT_FALSE(file.WriteAndNotify(0));
    }
    EXPECT_EQ(FileBytes(partial), bytes); // nothing rewrote it, not even the destructor
}

// A file that cannot serve as the station file says which file and why, shows no stations that
// are not stations, and is never written.
TEST(StationFile, AFileThatCannotBeUsedSaysWhichAndWhyAndIsNeverWritten)
{
    TestSupport::TempDir dir;
    const KelvarinStation good = MakeStation(34000, "A01");
    KelvarinStation flagged = MakeStation(34001, "A02");
    flagged.deprecated = 7;
    const std::string record(reinterpret_cast<const char *>(&good), sizeof good);
    const std::string text = "is a text file, not stations; " + std::string(2 * sizeof good, 'x') + "\n";
    const struct {
        const char *what;
        std::string name;     // in the temporary folder
        std::string bytes;    // written there first, unless the folder is missing
        std::string reason;   // after the path in the error text
        int shown;            // stations loaded
    } cases[] = {
        {"a text file", "notes.stn", text,
         " is not a station file: none of its 2 records reads as a station (record 1: its name does not end within "
         "its 81 bytes)",
         0},
        {"one record flagged 7", "flagged.stn",
         record + std::string(reinterpret_cast<const char *>(&flagged), sizeof flagged) + record,
         " is not a station file: 1 of its 3 records does not read as a station (record 2: its deprecated flag is 7, "
         "not 0 or 1)",
         0},
        {"a missing folder", "gone/site.stn", "", ": the folder " + (dir / "gone").string() + " does not exist", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = (dir / c.name).string();
        if (!c.bytes.empty())
            WriteBytes(path, c.bytes);
        StationFile file(path, nullptr);
        EXPECT_FALSE(file.Read());
        EXPECT_NE(file.GetErrorText().find(path), std::string::npos) << file.GetErrorText();
        EXPECT_NE(file.GetErrorText().find(c.reason), std::string::npos) << file.GetErrorText();
        EXPECT_EQ(file.GetReadOnlyReason(), file.GetErrorText());
        EXPECT_EQ(file.GetCount(), c.shown);
        EXPECT_TRUE(file.IsReadOnly());
        EXPECT_EQ(file.AddNewStation(), -1);
        EXPECT_EQ(file.GetErrorText(), file.GetReadOnlyReason()) << "a refused command says why";
        EXPECT_FALSE(file.Write());
        if (c.bytes.empty())
            EXPECT_FALSE(fs::exists(fs::path(path).parent_path()));
        else
            EXPECT_TRUE(FileBytes(path) == c.bytes) << "the file is as it was";
    }
}

TEST(StationFile, DestructorWritesInPlaceEditsButNothingWhenNothingChanged)
{
    Opened o({34000, 34001});
    o.file->EditStation(1).height = 12.5;
    o.file.reset();
    StationFile again(o.path, nullptr);
    ASSERT_TRUE(again.Read());
    EXPECT_EQ(again.GetStation(1).height, 12.5);

    // Unchanged: the destructor leaves the file alone (here, a file replaced behind its back).
    WriteBytes(o.path, "");
    {
        StationFile untouched(o.path, nullptr);
        ASSERT_TRUE(untouched.Read());
    }
    {
        StationFile stale(o.path, nullptr);
    }
    EXPECT_EQ(fs::file_size(o.path), 0u);
}

TEST(StationFile, AFailedWriteUndoesTheChangeKeepsTheFileAndTellsNobody)
{
    Opened o({34000, 34001});
    const std::string before = FileBytes(o.path);
    KelvarinStation record = MakeStation(0, "new");
    record.geog_crs_code = 4326;
    const KelvarinStation callerCopy = record;
    {
        FileSizeLimit limit(1000); // not even one record fits
        EXPECT_EQ(o.file->AddStation(record), -1);
        EXPECT_EQ(o.file->AddNewStation(), -1);
        EXPECT_EQ(o.file->CopyStation(34000), -1);
        EXPECT_FALSE(o.file->DeleteStation(0));
        o.file->EditStation(1).height = 99.0;
        EXPECT_FALSE(o.file->WriteAndNotify(1));
        EXPECT_FALSE(o.file->GetErrorText().empty());
    }
    EXPECT_EQ(std::memcmp(&record, &callerCopy, sizeof record), 0);
    EXPECT_EQ(o.Codes(), (std::vector<int>{34000, 34001}));
    EXPECT_EQ(o.file->IndexOfCode(34000), 0);
    EXPECT_TRUE(o.observer.positions.empty());
    EXPECT_EQ(FileBytes(o.path), before);
    int entries = 0;
    for ([[maybe_unused]] const auto &entry : fs::directory_iterator(o.dir.Path()))
        ++entries;
    EXPECT_EQ(entries, 1) << "no temporary file is left behind";

    // The in-place edit is still pending and reaches the disk once writing works again.
    o.file.reset();
    StationFile again(o.path, nullptr);
    ASSERT_TRUE(again.Read());
    EXPECT_EQ(again.GetStation(1).height, 99.0);
}

// A station file the user made read-only stays as it is: every change is refused with the reason
// and undone, whoever runs the program (root included).
TEST(StationFile, AReadOnlyFileIsNeitherReplacedNorChanged)
{
    Opened o({34000, 34001});
    const std::string before = FileBytes(o.path);
    fs::permissions(o.path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(o.file->AddNewStation(), -1);
    EXPECT_NE(o.file->GetErrorText().find("read-only"), std::string::npos) << o.file->GetErrorText();
    EXPECT_FALSE(o.file->DeleteStation(0));
    EXPECT_EQ(o.Codes(), (std::vector<int>{34000, 34001}));
    EXPECT_TRUE(o.observer.positions.empty());
    EXPECT_EQ(FileBytes(o.path), before);
    EXPECT_EQ(fs::status(o.path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    int entries = 0;
    for ([[maybe_unused]] const auto &entry : fs::directory_iterator(o.dir.Path()))
        ++entries;
    EXPECT_EQ(entries, 1);
}

// A station file reached through a symbolic link stays a link; the linked file takes the changes.
TEST(StationFile, ALinkedFileIsWrittenThroughTheLink)
{
    TestSupport::TempDir dir;
    fs::create_directory(dir / "store");
    const fs::path real = dir / "store" / "real.stn";
    const fs::path link = dir / "site.stn";
    fs::create_symlink(real, link);
    {
        StationFile file(link.string(), nullptr);
        ASSERT_TRUE(file.Read()) << file.GetErrorText();
        ASSERT_EQ(file.AddNewStation(), 0) << file.GetErrorText();
        ASSERT_EQ(file.AddNewStation(), 1) << file.GetErrorText();
    }
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::file_size(real), 2 * sizeof(KelvarinStation));
    StationFile again(link.string(), nullptr);
    ASSERT_TRUE(again.Read());
    EXPECT_EQ(again.GetCount(), 2);
}

// Opening a station file clears away the temporary files of saves that were killed; what is not
// the writer's own (another file's, or a name of another shape) stays.
TEST(StationFile, OpeningRemovesTemporaryFilesOfKilledSaves)
{
    Opened o({34000});
    const std::string name = fs::path(o.path).filename().string();
    WriteBytes((o.dir / ("." + name + ".k1LLed")).string(), std::string(sizeof(KelvarinStation), 'x'));
    WriteBytes((o.dir / (".other.stn.k1LLed")).string(), "keep");
    WriteBytes((o.dir / ("." + name + ".bak")).string(), "keep");
    StationFile again(o.path, nullptr);
    ASSERT_TRUE(again.Read()) << again.GetErrorText();
    EXPECT_EQ(again.GetCount(), 1);
    EXPECT_FALSE(fs::exists(o.dir / ("." + name + ".k1LLed")));
    EXPECT_TRUE(fs::exists(o.dir / ".other.stn.k1LLed"));
    EXPECT_TRUE(fs::exists(o.dir / ("." + name + ".bak")));
}


int EntriesIn(const fs::path &folder)
{
    return static_cast<int>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

std::string BytesOf(const std::vector<KelvarinStation> &records)
{
    return std::string(reinterpret_cast<const char *>(records.data()), records.size() * sizeof(KelvarinStation));
}

// A batch writes its stations to a temporary file as they come; the station file, its stations in
// memory and its observers see them only at Commit, all at once, with codes and default CRSs
// given as AddStation gives them.
TEST(StationFile, ABatchReachesTheFileWholeAtCommit)
{
    WGS84AndUTM31 crs;
    Opened o({34000, 34002}, &crs.projected);
    o.file->EditStation(0).height = 7.5; // not yet written: the batch takes it along
    const std::string before = FileBytes(o.path);

    StationFile::Batch batch(*o.file, 2);
    KelvarinStation defaulted = MakeStation(0, "  defaulted  ");
    defaulted.geog_crs_code = 0;
    batch.Add(defaulted);
    KelvarinStation own = MakeStation(0, "own");
    own.geog_crs_code = 4230;
    batch.Add(own);
    batch.Add(MakeStation(0, "third")); // one more than the room made for
    EXPECT_EQ(batch.GetCount(), 3u);
    EXPECT_EQ(o.file->GetCount(), 2);
    EXPECT_EQ(FileBytes(o.path), before);
    EXPECT_TRUE(o.observer.positions.empty());
    // The temporary file grows beside the station file; where the file system allows, unnamed.
    AtomicFileWriter probe((o.dir.Path() / "probe").string());
    std::string error;
    ASSERT_TRUE(probe.Open(error)) << error;
    const int temporaryEntries = probe.IsUnnamed() ? 0 : 1;
    probe.Discard();
    EXPECT_EQ(EntriesIn(o.dir.Path()), 1 + temporaryEntries);

    ASSERT_EQ(batch.Commit(), 2) << o.file->GetErrorText();
    EXPECT_EQ(o.Codes(), (std::vector<int>{34000, 34002, 34001, 34003, 34004}));
    EXPECT_EQ(o.file->IndexOfCode(34003), 3);
    EXPECT_EQ(o.file->GetStation(2).GetName(), "defaulted");
    EXPECT_EQ(o.file->GetStation(2).geog_crs_code, 4326);
    EXPECT_EQ(o.file->GetStation(2).grid_crs_code, 32631);
    EXPECT_EQ(o.file->GetStation(3).geog_crs_code, 4230);
    EXPECT_EQ(o.observer.positions, std::vector<int>{2});
    EXPECT_FALSE(o.file->HasUnsavedChanges());
    EXPECT_EQ(FileBytes(o.path), BytesOf(o.file->GetRecords()));
    EXPECT_EQ(o.file->GetStation(0).height, 7.5);
    EXPECT_EQ(EntriesIn(o.dir.Path()), 1);
}

// A batch dropped, empty, refused or failing half-way changes nothing: not the file, not its
// stations, and nobody is told. The large ones run past the room made for them and past the point
// where the file is synced while it grows.
TEST(StationFile, ABatchThatIsNotCommittedWholeChangesNothing)
{
    const auto addMany = [](StationFile::Batch &batch, int count) {
        for (int i = 0; i < count; ++i)
            batch.Add(MakeStation(0, "P" + std::to_string(i)));
    };
    const struct {
        const char *what;
        bool readOnly;
        rlim_t sizeLimit; // 0: none
        int added;
        bool commit;
        int result;
    } cases[] = {
        {"dropped", false, 0, 6000, false, 0},
        {"empty", false, 0, 0, true, 2},
        {"read-only file", true, 0, 3, true, -1},
        {"disk full", false, 12 << 20, 8000, true, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Opened o({34000, 34001});
        const std::string before = FileBytes(o.path);
        if (c.readOnly)
            fs::permissions(o.path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        {
            std::unique_ptr<FileSizeLimit> limit;
            if (c.sizeLimit != 0)
                limit = std::make_unique<FileSizeLimit>(c.sizeLimit);
            StationFile::Batch batch(*o.file, 5000);
            addMany(batch, c.added);
            if (c.commit) {
                EXPECT_EQ(batch.Commit(), c.result);
                if (c.result < 0) {
                    EXPECT_FALSE(o.file->GetErrorText().empty());
                }
            }
        }
        EXPECT_EQ(o.Codes(), (std::vector<int>{34000, 34001}));
        EXPECT_EQ(o.file->IndexOfCode(34002), -1);
        EXPECT_TRUE(o.observer.positions.empty());
        EXPECT_EQ(FileBytes(o.path), before);
        EXPECT_EQ(EntriesIn(o.dir.Path()), 1) << "no temporary file is left behind";
    }
}

// A batch larger than the room made for it keeps every station, in memory as on disk.
// A batch that could not begin (a read-only file) is refused at Commit, also when it holds no
// stations: its failure is never reported as success.
TEST(StationFile, ABatchThatFailedIsRefusedEvenWithoutStations)
{
    TestSupport::TempDir dir;
    const std::string path = (dir / "partial.stn").string();
    const KelvarinStation s = MakeStation(34000, "A");
    WriteBytes(path, std::string(reinterpret_cast<const char *>(&s), sizeof s) + "tail");
    StationFile file(path, nullptr);
    ASSERT_FALSE(file.Read());
    ASSERT_TRUE(file.IsReadOnly());
    for (const int added : {0, 1}) {
        SCOPED_TRACE(added);
        StationFile::Batch batch(file, 1);
        if (added)
            batch.Add(MakeStation(0, "B"));
        ASSERT_TRUE(batch.Failed());
        EXPECT_EQ(batch.Commit(), -1);
        EXPECT_FALSE(file.GetErrorText().empty());
        EXPECT_EQ(file.GetCount(), 1);
    }
}

TEST(StationFile, ALargeBatchKeepsEveryStation)
{
    Opened o({34001});
    StationFile::Batch batch(*o.file, 5000);
    for (int i = 0; i < 7000; ++i) {
        KelvarinStation record = MakeStation(0, "P" + std::to_string(i));
        record.latitude = i * 1e-5;
        batch.Add(record);
    }
    ASSERT_EQ(batch.Commit(), 1) << o.file->GetErrorText();
    ASSERT_EQ(o.file->GetCount(), 7001);
    EXPECT_EQ(o.file->GetStation(1).code, 34000);
    EXPECT_EQ(o.file->GetStation(2).code, 34002);
    EXPECT_EQ(o.file->GetStation(7000).GetName(), "P6999");
    EXPECT_EQ(o.file->GetStation(7000).latitude, 6999 * 1e-5);
    EXPECT_EQ(FileBytes(o.path), BytesOf(o.file->GetRecords()));
}

// ---- Two copies of the program on one file ---------------------------------------------------

// The names of the stations in the file on disk, in file order.
std::vector<std::string> NamesOnDisk(const std::string &path)
{
    StationFile file(path, nullptr);
    EXPECT_TRUE(file.Read()) << file.GetErrorText();
    std::vector<std::string> names;
    for (const KelvarinStation &s : file.GetRecords())
        names.push_back(s.GetName());
    return names;
}

// A station `name` at a place of its own, numbered `n` (some 100 m apart on the ground).
KelvarinStation Placed(int code, const std::string &name, int n)
{
    KelvarinStation s = MakeStation(code, name);
    s.latitude = 0.9 + n * 1.5e-5;
    s.longitude = -0.002 * n;
    return s;
}

// A station file of five stations A01..A05, each at its own place, and two copies of the program
// that have read it.
struct TwoCopies {
    TwoCopies() : path((dir / "site.stn").string())
    {
        std::string bytes;
        for (int i = 1; i <= 5; ++i) {
            const KelvarinStation s = Placed(34000 + i - 1, "A0" + std::to_string(i), i);
            bytes.append(reinterpret_cast<const char *>(&s), sizeof s);
        }
        WriteBytes(path, bytes);
        for (auto *copy : {&one, &two}) {
            *copy = std::make_unique<StationFile>(path, nullptr);
            EXPECT_TRUE((*copy)->Read()) << (*copy)->GetErrorText();
        }
        two->AttachObserver(&twoHeard);
    }
    // Renames the station of that code through the copy, as the details window saves it.
    static bool Rename(StationFile &copy, int code, const std::string &name)
    {
        const int position = copy.IndexOfCode(code);
        const KelvarinStation before = copy.GetStation(position);
        copy.EditStation(position).SetName(name);
        if (copy.WriteAndNotify(position))
            return true;
        copy.EditStation(position) = before;
        return false;
    }
    TestSupport::TempDir dir;
    std::string path;
    RecordingObserver twoHeard; // outlives the files, which notify it as they close
    std::unique_ptr<StationFile> one, two;
};

// The offices' day: each copy saves, edits, imports and deletes on what the other wrote, and
// every change reaches the file; a copy that wrote on a changed file shows what the file holds.
TEST(StationFileTwoCopies, EachCopysChangesAreKeptInTheFile)
{
    TwoCopies c;
    ASSERT_TRUE(TwoCopies::Rename(*c.one, 34000, "A01 pillar")) << c.one->GetErrorText();
    ASSERT_TRUE(TwoCopies::Rename(*c.two, 34002, "A03 bolt")) << c.two->GetErrorText();
    EXPECT_EQ(c.twoHeard.positions, std::vector<int>{StationFile::AllStations});
    EXPECT_EQ(c.two->GetStation(0).GetName(), "A01 pillar") << "the second copy now shows the first one's rename";

    {
        StationFile::Batch batch(*c.one, 5);
        for (int i = 1; i <= 5; ++i)
            batch.Add(MakeStation(0, "N0" + std::to_string(i)));
        ASSERT_EQ(batch.Commit(), 5) << c.one->GetErrorText();
    }
    KelvarinStation added = MakeStation(0, "A06");
    ASSERT_EQ(c.two->AddStation(added), 10) << c.two->GetErrorText();
    EXPECT_EQ(added.code, 34010) << "the codes 34005-34009 went to the first copy's import";
    ASSERT_TRUE(c.one->DeleteStation(c.one->IndexOfCode(34004))) << c.one->GetErrorText();
    ASSERT_GE(c.two->CopyStation(34001), 0) << c.two->GetErrorText();

    const std::vector<std::string> expected = {"A01 pillar", "A02", "A03 bolt", "A04", "N01", "N02",
                                               "N03",        "N04", "N05",      "A06", "A02"};
    EXPECT_EQ(NamesOnDisk(c.path), expected);
    std::vector<std::string> shown;
    for (const KelvarinStation &s : c.two->GetRecords())
        shown.push_back(s.GetName());
    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(FileBytes(c.path) == BytesOf(c.two->GetRecords())) << "the file holds what the copy shows";
}

// A station that both copies changed is written by neither the second time: the save is refused
// with the file and the station named, the file keeps what the first copy wrote, and the second
// copy's records are as they were. The same change made twice is no conflict.
TEST(StationFileTwoCopies, AStationBothChangedIsRefusedByName)
{
    struct Case {
        const char *what;
        std::function<bool(StationFile &)> first, second;
        const char *named; // in the refusal; null: the second save goes through
    };
    const Case cases[] = {
        {"renamed by both", [](StationFile &f) { return TwoCopies::Rename(f, 34001, "A02 north"); },
         [](StationFile &f) { return TwoCopies::Rename(f, 34001, "A02 south"); },
         "station 34001 \"A02\" was changed here and there"},
        {"renamed there, deleted here", [](StationFile &f) { return TwoCopies::Rename(f, 34001, "A02 north"); },
         [](StationFile &f) { return f.DeleteStation(f.IndexOfCode(34001)); },
         "station 34001 \"A02 north\" was deleted here and changed there"},
        {"deleted there, renamed here", [](StationFile &f) { return f.DeleteStation(f.IndexOfCode(34001)); },
         [](StationFile &f) { return TwoCopies::Rename(f, 34001, "A02 south"); },
         "station 34001 \"A02 south\" was changed here and deleted there"},
        {"the same rename", [](StationFile &f) { return TwoCopies::Rename(f, 34001, "A02 north"); },
         [](StationFile &f) { return TwoCopies::Rename(f, 34001, "A02 north"); }, nullptr},
        {"deleted by both", [](StationFile &f) { return f.DeleteStation(f.IndexOfCode(34001)); },
         [](StationFile &f) { return f.DeleteStation(f.IndexOfCode(34001)); }, nullptr},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        TwoCopies c;
        ASSERT_TRUE(k.first(*c.one)) << c.one->GetErrorText();
        const std::string written = FileBytes(c.path);
        const std::string held = BytesOf(c.two->GetRecords());
        const bool saved = k.second(*c.two);
        if (!k.named) {
            EXPECT_TRUE(saved) << c.two->GetErrorText();
            EXPECT_TRUE(FileBytes(c.path) == BytesOf(c.two->GetRecords())) << "the file holds what the copy shows";
            continue;
        }
        EXPECT_FALSE(saved);
        const std::string error = c.two->GetErrorText();
        EXPECT_NE(error.find(k.named), std::string::npos) << error;
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
        EXPECT_TRUE(FileBytes(c.path) == written) << "the file keeps what the first copy wrote";
        EXPECT_TRUE(BytesOf(c.two->GetRecords()) == held) << "the copy keeps its records";
        EXPECT_TRUE(c.twoHeard.positions.empty());
    }
}

// A delete made here of a station that the other copy changed since this copy read it is refused,
// naming the station, and the station stays in the file and in the copy: a delete takes only the
// station as the user was shown it. Also when the other copy renamed and moved it in one save, or
// deleted it and gave its code to a station of its own.
TEST(StationFileTwoCopies, ADeleteOfAStationChangedThereIsRefusedByName)
{
    struct Case {
        const char *what;
        std::function<void(StationFile &)> there;
        const char *named; // what the refusal names of the station under 34001 there
    };
    const Case cases[] = {
        {"renamed and moved in one save",
         [](StationFile &f) {
             KelvarinStation &s = f.EditStation(f.IndexOfCode(34001));
             s.SetName("A02 moved");
             s.latitude = s.latitude + 1e-4;
             ASSERT_TRUE(f.WriteAndNotify(f.IndexOfCode(34001)));
         },
         "station 34001 \"A02 moved\""},
        {"moved 5 cm", 
         [](StationFile &f) {
             f.EditStation(f.IndexOfCode(34001)).latitude = f.GetStation(f.IndexOfCode(34001)).latitude + 8e-9;
             ASSERT_TRUE(f.WriteAndNotify(f.IndexOfCode(34001)));
         },
         "station 34001 \"A02\""},
        {"deleted and its code given to an unplaced station",
         [](StationFile &f) {
             ASSERT_TRUE(f.DeleteStation(f.IndexOfCode(34001)));
             KelvarinStation p8 = MakeStation(0, "P8");
             ASSERT_GE(f.AddStation(p8), 0);
             ASSERT_EQ(p8.code, 34001);
         },
         "station 34001 \"P8\""},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        TwoCopies c;
        k.there(*c.one);
        const std::string written = FileBytes(c.path);
        const std::string held = BytesOf(c.two->GetRecords());
        EXPECT_FALSE(c.two->DeleteStation(c.two->IndexOfCode(34001)));
        const std::string error = c.two->GetErrorText();
        EXPECT_NE(error.find(k.named), std::string::npos) << error;
        EXPECT_NE(error.find("was deleted here"), std::string::npos) << error;
        EXPECT_TRUE(FileBytes(c.path) == written) << "the station stays in the file";
        EXPECT_TRUE(BytesOf(c.two->GetRecords()) == held) << "and in the copy";
    }
}

// A station both copies changed, each in fields of its own, keeps both changes: a save writes
// only what was changed here on the other copy's version. A position both changed refuses the
// save, naming it with both versions.
TEST(StationFileTwoCopies, AStationChangedThereAndHereKeepsEachCopysFields)
{
    TwoCopies c;
    ASSERT_TRUE(TwoCopies::Rename(*c.one, 34001, "S020 renamed"));
    const int here = c.two->IndexOfCode(34001);
    c.two->EditStation(here).height = 12.5;
    ASSERT_TRUE(c.two->WriteAndNotify(here)) << c.two->GetErrorText();
    StationFile disk(c.path, nullptr);
    ASSERT_TRUE(disk.Read());
    const KelvarinStation &stored = disk.GetStation(disk.IndexOfCode(34001));
    EXPECT_EQ(stored.GetName(), "S020 renamed");
    EXPECT_EQ(static_cast<double>(stored.height), 12.5);

    ASSERT_TRUE(c.one->Refresh());
    c.one->EditStation(c.one->IndexOfCode(34001)).height = 20.0;
    ASSERT_TRUE(c.one->WriteAndNotify(c.one->IndexOfCode(34001)));
    c.two->EditStation(here).height = 30.0;
    EXPECT_FALSE(c.two->WriteAndNotify(here));
    const std::string error = c.two->GetErrorText();
    EXPECT_NE(error.find("both changed:\nPosition here:\n  "), std::string::npos) << error;
    EXPECT_NE(error.find("height 30 "), std::string::npos) << error;
    EXPECT_NE(error.find("\nPosition there:\n  "), std::string::npos) << error;
    EXPECT_NE(error.find("height 20 "), std::string::npos) << error;
}

// The colleagues of the station office: one deletes A04 and imports three stations, the first of
// which takes A04's code (the smallest free one); the other, which still shows A04 under that
// code, renames it. The rename is refused: the refusal says that A04 was deleted there and names
// the station now under its code, and the file keeps the import whole.
TEST(StationFileTwoCopies, ARenameOfAStationDeletedThereIsRefusedNamingTheStationNowUnderItsCode)
{
    TwoCopies c;
    ASSERT_TRUE(c.one->DeleteStation(c.one->IndexOfCode(34003))) << c.one->GetErrorText();
    {
        StationFile::Batch batch(*c.one, 3);
        for (int i = 1; i <= 3; ++i)
            batch.Add(Placed(0, "N0" + std::to_string(i), 10 + i));
        ASSERT_GE(batch.Commit(), 0) << c.one->GetErrorText();
    }
    ASSERT_EQ(c.one->GetStation(c.one->IndexOfCode(34003)).GetName(), "N01") << "the smallest free code";
    const std::string written = FileBytes(c.path);
    const std::string held = BytesOf(c.two->GetRecords());

    EXPECT_FALSE(TwoCopies::Rename(*c.two, 34003, "A04 bolt"));
    const std::string error = c.two->GetErrorText();
    EXPECT_NE(error.find("station 34003 \"A04\" was changed here and deleted there"), std::string::npos) << error;
    EXPECT_NE(error.find("34003 is now another station: " +
                         Domain::StationDescription(c.one->GetStation(c.one->IndexOfCode(34003)))),
              std::string::npos)
        << error;
    EXPECT_NE(error.find(" at "), std::string::npos) << "the station now under the code is placed: " << error;
    EXPECT_TRUE(FileBytes(c.path) == written) << "N01 is kept";
    EXPECT_TRUE(BytesOf(c.two->GetRecords()) == held);

    // A station changed there, not replaced, is named as it is there now.
    ASSERT_TRUE(TwoCopies::Rename(*c.one, 34001, "A02 north"));
    EXPECT_FALSE(TwoCopies::Rename(*c.two, 34001, "A02 south"));
    EXPECT_NE(c.two->GetErrorText().find("station 34001 \"A02\" was changed here and there (there it is now "
                                         "station 34001 \"A02 north\" at "),
              std::string::npos)
        << c.two->GetErrorText();
}

// Whatever the two copies do in turn, each from what it last read, no station is lost: every
// change that reports success is in the file, every refused one left it as it was, and a station
// deleted in one copy whose code the other gave to a new station is never written over.
TEST(StationFileTwoCopies, NoSequenceOfDeletesImportsAndEditsLosesAStation)
{
    enum Kind { Delete, Import, Rename, Refresh };
    struct Step {
        int copy; // 1 or 2
        Kind kind;
        std::string name;            // the station as the copy shows it; the first of an import
        std::string newName = {};    // of a rename; the last name of an import
    };
    struct Case {
        const char *what;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"the filed one: deleted and its code taken there, renamed here",
         {{1, Delete, "A04"}, {1, Import, "N01", "N03"}, {2, Rename, "A04", "A04 bolt"}, {2, Refresh, ""},
          {2, Rename, "N01", "N01 pillar"}, {1, Rename, "N01", "N01 mark"}}},
        {"deleted there and its code taken, deleted here too",
         {{1, Delete, "A04"}, {1, Import, "N01", "N01"}, {2, Delete, "A04"}, {1, Rename, "N01", "N01 pillar"}}},
        {"both delete and import",
         {{1, Delete, "A02"}, {1, Import, "N01", "N02"}, {2, Delete, "A03"}, {2, Import, "M01", "M03"},
          {1, Rename, "N01", "N01 pillar"}, {2, Rename, "A05", "A05 mark"}, {1, Rename, "A05", "A05 north"}}},
        {"renamed there, deleted here and its code taken here",
         {{1, Rename, "A01", "A01 pillar"}, {2, Delete, "A01"}, {2, Refresh, ""}, {2, Delete, "A01 pillar"},
          {2, Import, "M01", "M02"}, {1, Rename, "A01 pillar", "A01 again"}, {1, Delete, "A01 pillar"}}},
        {"each deletes what the other renamed",
         {{1, Rename, "A02", "A02 north"}, {2, Rename, "A03", "A03 south"}, {1, Delete, "A03"},
          {2, Delete, "A02 north"}, {1, Import, "N01", "N02"}, {2, Import, "M01", "M01"}}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        TwoCopies c;
        std::multiset<std::string> kept = {"A01", "A02", "A03", "A04", "A05"};
        int place = 100;
        for (std::size_t i = 0; i < k.steps.size(); ++i) {
            const Step &step = k.steps[i];
            SCOPED_TRACE("step " + std::to_string(i + 1) + ": " + step.name);
            StationFile &copy = step.copy == 1 ? *c.one : *c.two;
            const std::string before = FileBytes(c.path);
            int position = -1;
            for (int p = 0; p < copy.GetCount(); ++p)
                if (copy.GetStation(p).GetName() == step.name)
                    position = p;
            bool saved = false;
            switch (step.kind) {
            case Delete:
                ASSERT_GE(position, 0) << "the copy shows the station";
                saved = copy.DeleteStation(position);
                if (saved && kept.count(step.name) != 0)
                    kept.erase(kept.find(step.name));
                break;
            case Import: {
                StationFile::Batch batch(copy, 3);
                std::vector<std::string> names;
                for (char last = step.name.back(); last <= step.newName.back(); ++last)
                    names.push_back(step.name.substr(0, step.name.size() - 1) + last);
                for (const std::string &name : names)
                    batch.Add(Placed(0, name, ++place));
                saved = batch.Commit() >= 0;
                if (saved)
                    kept.insert(names.begin(), names.end());
                break;
            }
            case Rename: {
                ASSERT_GE(position, 0) << "the copy shows the station";
                const KelvarinStation shown = copy.GetStation(position);
                copy.EditStation(position).SetName(step.newName);
                saved = copy.WriteAndNotify(position);
                if (!saved) {
                    copy.EditStation(position) = shown;
                } else {
                    EXPECT_EQ(kept.count(step.name), 1u) << "renamed a station that is not in the file";
                    if (kept.count(step.name) != 0)
                        kept.erase(kept.find(step.name));
                    kept.insert(step.newName);
                }
                break;
            }
            case Refresh:
                copy.Refresh();
                saved = true;
                break;
            }
            if (!saved) {
                EXPECT_TRUE(FileBytes(c.path) == before) << "a refused change leaves the file as it was";
            }
            const std::vector<std::string> names = NamesOnDisk(c.path);
            EXPECT_EQ(std::multiset<std::string>(names.begin(), names.end()), kept) << copy.GetErrorText();
            std::set<int> codes;
            for (const KelvarinStation &s : copy.GetRecords())
                EXPECT_TRUE(codes.insert(s.code).second) << "code " << s.code << " twice";
        }
    }
}

// A save may let the program serve its events while it writes (its progress shown, a wait for
// the lock), and a look at the file for the other copy's changes may come then: it reads nothing
// while the save is under way, and the save ends with both copies' changes in the file.
TEST(StationFileTwoCopies, NothingIsReadAgainWhileASaveIsUnderWay)
{
    struct RefreshingMonitor : StationFileWriteMonitor {
        void WriteStarted(const std::string &, std::uint64_t) override { readInTheSave = file->Refresh(); }
        void WriteProgress(std::uint64_t) override {}
        void WriteEnded() override {}
        StationFile *file = nullptr;
        bool readInTheSave = false;
    };
    TwoCopies c;
    RefreshingMonitor monitor;
    monitor.file = c.two.get();
    c.two->SetWriteMonitor(&monitor);
    ASSERT_TRUE(TwoCopies::Rename(*c.one, 34000, "A01 pillar"));
    KelvarinStation added = Placed(0, "A06", 6);
    ASSERT_EQ(c.two->AddStation(added), 5) << c.two->GetErrorText();
    EXPECT_FALSE(monitor.readInTheSave);
    const std::vector<std::string> expected = {"A01 pillar", "A02", "A03", "A04", "A05", "A06"};
    EXPECT_EQ(NamesOnDisk(c.path), expected);
    EXPECT_TRUE(FileBytes(c.path) == BytesOf(c.two->GetRecords())) << "the file holds what the copy shows";
    c.two->SetWriteMonitor(nullptr);
}

// A copy that comes back to the file sees what the other wrote; one with nothing to write is
// never refused, and a file gone since it was read is not made again behind the user's back.
TEST(StationFileTwoCopies, RefreshShowsTheOtherCopysFileAndAGoneFileIsNotMadeAgain)
{
    TwoCopies c;
    EXPECT_FALSE(c.two->Refresh()) << "nothing changed yet";
    ASSERT_TRUE(TwoCopies::Rename(*c.one, 34003, "A04 moved"));
    ASSERT_GE(c.one->AddNewStation(), 0);
    EXPECT_FALSE(c.two->IsCurrent());
    EXPECT_TRUE(c.two->Refresh());
    EXPECT_TRUE(c.two->IsCurrent());
    EXPECT_EQ(c.twoHeard.positions, std::vector<int>{StationFile::AllStations});
    EXPECT_TRUE(BytesOf(c.two->GetRecords()) == FileBytes(c.path)) << "the copy shows the file";
    EXPECT_EQ(c.two->IndexOfCode(34005), 5);

    fs::remove(c.path);
    EXPECT_FALSE(c.two->Refresh());
    EXPECT_EQ(c.two->GetCount(), 6) << "the records stay while the file is gone";
    EXPECT_EQ(c.two->AddNewStation(), -1);
    EXPECT_NE(c.two->GetErrorText().find(c.path + " no longer exists"), std::string::npos) << c.two->GetErrorText();
    EXPECT_FALSE(fs::exists(c.path));
}

// A batch begun before this copy read the file again (as it does when the program comes back to
// the front) or saved a change of its own writes its stations on what the file holds at its
// commit: what it copied at its start is never put back over a later file, and its stations
// get codes that no station of the file bears.
TEST(StationFileTwoCopies, ABatchCommittedAfterTheCopyReadTheFileAgainKeepsWhatItRead)
{
    struct Case {
        const char *what;
        std::function<void(TwoCopies &)> meanwhile;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"read again after the other copy's add",
         [](TwoCopies &c) {
             KelvarinStation added = MakeStation(0, "B01");
             ASSERT_EQ(c.two->AddStation(added), 5) << c.two->GetErrorText();
             ASSERT_TRUE(c.one->Refresh());
         },
         {"A01", "A02", "A03", "A04", "A05", "B01", "N01", "N02"}},
        {"a rename saved by this copy",
         [](TwoCopies &c) { ASSERT_TRUE(TwoCopies::Rename(*c.one, 34001, "A02 moved")) << c.one->GetErrorText(); },
         {"A01", "A02 moved", "A03", "A04", "A05", "N01", "N02"}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        TwoCopies c;
        StationFile::Batch batch(*c.one, 2);
        batch.Add(MakeStation(0, "N01"));
        batch.Add(MakeStation(0, "N02"));
        k.meanwhile(c);
        ASSERT_GE(batch.Commit(), 0) << c.one->GetErrorText();
        EXPECT_EQ(NamesOnDisk(c.path), k.expected);
        std::set<int> codes;
        for (const KelvarinStation &s : c.one->GetRecords())
            EXPECT_TRUE(codes.insert(s.code).second) << "code " << s.code << " twice";
        EXPECT_TRUE(FileBytes(c.path) == BytesOf(c.one->GetRecords())) << "the file holds what the copy shows";
    }
}

// A file that another program made unusable (a text put in its place, a record cut short) is
// shown as a read of it shows it: the observers hear that every station may have gone, so that
// no window reads past the stations left, and the file is read-only with the reason.
TEST(StationFileTwoCopies, AFileMadeUnusableElsewhereIsShownAsReadOnlyAndTold)
{
    struct Case {
        const char *what;
        std::function<void(const std::string &)> spoil;
        int left;
        const char *reason;
    };
    const Case cases[] = {
        {"a text in its place",
         [](const std::string &path) { WriteBytes(path, std::string(2 * sizeof(KelvarinStation), 'x')); }, 0,
         "is not a station file"},
        {"a record cut short",
         [](const std::string &path) { fs::resize_file(path, 3 * sizeof(KelvarinStation) + 100); }, 3,
         "ends in 100 bytes"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        TwoCopies c;
        k.spoil(c.path);
        EXPECT_FALSE(c.two->Refresh());
        EXPECT_EQ(c.twoHeard.positions, std::vector<int>{StationFile::AllStations});
        EXPECT_EQ(c.two->GetCount(), k.left);
        EXPECT_TRUE(c.two->IsReadOnly());
        EXPECT_NE(c.two->GetReadOnlyReason().find(k.reason), std::string::npos) << c.two->GetReadOnlyReason();
    }
}

// Two colleagues on one file: one adds stations one after another as fast as the program saves,
// the other adds 40 now and then. Each of the 40 saves waits its turn behind the save in progress
// and is made; none is refused for a lock the first one kept taking back.
TEST(StationFileTwoCopies, AnAddWaitsItsTurnBehindACopyThatSavesWithoutPause)
{
    TestSupport::TempDir dir;
    const std::string path = (dir / "shared.stn").string();
    WriteBytes(path, "");
    int stop[2], saved[2];
    ASSERT_EQ(::pipe(stop), 0);
    ASSERT_EQ(::pipe2(saved, O_NONBLOCK), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Adds until the parent closes its end of `stop`; a byte on `saved` for each add saved.
        ::close(stop[1]);
        ::close(saved[0]);
        StationFile file(path, nullptr);
        if (!file.Read())
            ::_exit(2);
        for (pollfd stopped{stop[0], POLLIN, 0}; ::poll(&stopped, 1, 0) == 0;) {
            KelvarinStation record = MakeStation(0, "busy");
            if (file.AddStation(record) < 0)
                ::_exit(3);
            const char word = 's';
            (void)!::write(saved[1], &word, 1); // a full pipe drops it: the parent has not read yet
        }
        ::_exit(0);
    }
    ::close(stop[0]);
    ::close(saved[1]);
    // Waits until the other copy has saved since the last call.
    const auto otherSaved = [&] {
        char words[256];
        while (::read(saved[0], words, sizeof words) > 0) {
        }
        pollfd more{saved[0], POLLIN, 0};
        return ::poll(&more, 1, 60000) == 1;
    };
    StationFile file(path, nullptr);
    ASSERT_TRUE(file.Read()) << file.GetErrorText();
    int added = 0;
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(otherSaved()) << "the other copy stopped saving";
        KelvarinStation record = MakeStation(0, "colleague " + std::to_string(i));
        if (file.AddStation(record) >= 0)
            ++added;
        else
            ADD_FAILURE() << "add " << i << ": " << file.GetErrorText();
    }
    ::close(stop[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(saved[0]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(added, 40);
    StationFile after(path, nullptr);
    ASSERT_TRUE(after.Read()) << after.GetErrorText();
    std::set<int> codes;
    int colleagues = 0;
    for (const KelvarinStation &s : after.GetRecords()) {
        EXPECT_TRUE(codes.insert(s.code).second) << "code " << s.code << " twice";
        colleagues += s.GetName().rfind("colleague ", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(colleagues, 40);
}

// Two processes, each adding 1,000 stations one by one to one file, as two copies of the program
// would: every station a process was told is saved is in the file, once, with a code of its own.
TEST(StationFileTwoCopies, TwoProcessesAddingAThousandStationsEachLoseNone)
{
    TestSupport::TempDir dir;
    const std::string path = (dir / "shared.stn").string();
    WriteBytes(path, "");
    constexpr int kEach = 1000;
    int pipes[2][2];
    pid_t children[2];
    for (int k = 0; k < 2; ++k) {
        ASSERT_EQ(::pipe(pipes[k]), 0);
        children[k] = ::fork();
        ASSERT_GE(children[k], 0);
        if (children[k] == 0) {
            ::close(pipes[k][0]);
            StationFile file(path, nullptr);
            if (!file.Read())
                ::_exit(2);
            std::string saved;
            for (int i = 0; i < kEach; ++i) {
                KelvarinStation record = MakeStation(0, "P" + std::to_string(k) + "-" + std::to_string(i));
                if (file.AddStation(record) >= 0)
                    saved += record.GetName() + "\n";
            }
            const bool told = ::write(pipes[k][1], saved.data(), saved.size()) == static_cast<ssize_t>(saved.size());
            ::close(pipes[k][1]);
            ::_exit(told ? 0 : 3);
        }
        ::close(pipes[k][1]);
    }
    std::set<std::string> reported;
    for (int k = 0; k < 2; ++k) {
        std::string text;
        char buffer[4096];
        for (ssize_t got; (got = ::read(pipes[k][0], buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<std::size_t>(got));
        ::close(pipes[k][0]);
        int status = 0;
        ASSERT_EQ(::waitpid(children[k], &status, 0), children[k]);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
            reported.insert(text.substr(at, end - at));
    }
    EXPECT_EQ(reported.size(), 2u * kEach) << "every add was reported saved";
    StationFile file(path, nullptr);
    ASSERT_TRUE(file.Read()) << file.GetErrorText();
    std::set<std::string> names;
    std::set<int> codes;
    for (const KelvarinStation &s : file.GetRecords()) {
        names.insert(s.GetName());
        codes.insert(s.code);
    }
    EXPECT_EQ(file.GetCount(), 2 * kEach);
    EXPECT_EQ(codes.size(), static_cast<std::size_t>(2 * kEach));
    for (const std::string &name : reported)
        EXPECT_EQ(names.count(name), 1u) << name << " was reported saved and is not in the file";
}

} // namespace
