// What a change of a station file leaves when something inside it fails: an allocation (each one
// of the change in turn) or a thread that cannot be started. Every change ends made whole or not
// at all: the records in memory, their code index and the file on disk agree, no temporary file
// is left beside it, the observers hear of a change only when it was made, a failure says why,
// and the same change run again ends as a clean run ends.
#include "Domain/Stations/StationFile.h"

#include "StationTestSupport.h"
#include "support/ErrorBoxSpy.h"
#include "support/FailingAllocations.h"
#include "support/StationFiles.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using StationTest::FileBytes;
using StationTest::MakeStation;
using StationTest::WriteBytes;

// Allocates nothing while it is told: what fails is the change's own.
struct RecordingObserver : StationFileObserver {
    RecordingObserver() { positions.reserve(64); }
    void StationFileChanged(int position) override { positions.push_back(position); }
    std::vector<int> positions;
};

std::vector<KelvarinStation> Stations(int count, int firstCode = 1001)
{
    std::vector<KelvarinStation> records;
    for (int i = 0; i < count; ++i)
        records.push_back(MakeStation(firstCode + i, "S" + std::to_string(firstCode + i)));
    return records;
}

std::string Bytes(const std::vector<KelvarinStation> &records)
{
    return {reinterpret_cast<const char *>(records.data()), records.size() * sizeof(KelvarinStation)};
}

// A station file of `count` stations on disk, read, with an observer.
struct Opened {
    explicit Opened(int count) : path((dir / "stations.stn").string())
    {
        WriteBytes(path, Bytes(Stations(count)));
        file = std::make_unique<StationFile>(path, nullptr);
        EXPECT_TRUE(file->Read()) << file->GetErrorText();
        file->AttachObserver(&observer);
    }
    ~Opened()
    {
        if (file)
            file->DetachObserver(&observer);
    }
    TestSupport::TempDir dir;
    std::string path;
    RecordingObserver observer; // before the file: outlives it
    std::unique_ptr<StationFile> file;
};

// What a change reports: made or not.
using Change = std::function<bool(StationFile &)>;

struct Outcome {
    bool made = false;
    std::string records;     // the bytes of the records in memory
    std::string disk;        // the bytes of the file
    std::vector<int> told;   // the positions the observer heard of
};

// Nothing is left beside the file: no temporary file of a save.
void NothingBeside(const Opened &o, const std::string &context)
{
    std::vector<std::string> beside;
    for (const auto &entry : fs::directory_iterator(o.dir.Path()))
        if (entry.path().filename() != "stations.stn")
            beside.push_back(entry.path().filename().string());
    EXPECT_TRUE(beside.empty()) << context << ": left beside the file: " << (beside.empty() ? "" : beside[0]);
}

// The codes of the records held in `bytes`.
std::set<int> CodesIn(const std::string &bytes)
{
    std::set<int> codes;
    for (std::size_t at = 0; at + sizeof(KelvarinStation) <= bytes.size(); at += sizeof(KelvarinStation)) {
        KelvarinStation record;
        std::memcpy(&record, bytes.data() + at, sizeof record);
        codes.insert(record.code);
    }
    return codes;
}

// Checks that memory, index and disk agree (`synced`: unless another program's write waits to be
// read) and nothing is left beside the file; the outcome. `others` are the codes of the records
// as they were and as a clean run of the change leaves them: every one of them that no record
// bears now must be gone from the index.
Outcome Look(Opened &o, bool made, const std::string &context, bool synced = true,
             const std::set<int> &others = {})
{
    Outcome out;
    out.made = made;
    out.records = Bytes(o.file->GetRecords());
    out.disk = FileBytes(o.path);
    out.told = o.observer.positions;
    NothingBeside(o, context);
    if (synced) {
        EXPECT_EQ(out.records.size(), out.disk.size()) << context;
        EXPECT_TRUE(out.records == out.disk) << context << ": the records in memory are not those of the file";
    }
    // The index gives each code the position of its last station, and no code that is gone (an
    // edit in place waiting for its write is indexed when it is written).
    if (o.file->HasUnsavedChanges())
        return out;
    std::map<int, int> expected;
    const auto &records = o.file->GetRecords();
    for (std::size_t i = 0; i < records.size(); ++i)
        expected[records[i].code] = static_cast<int>(i);
    for (const auto &[code, position] : expected)
        EXPECT_EQ(o.file->IndexOfCode(code), position) << context << ": code " << code;
    std::set<int> codes = CodesIn(out.disk);
    codes.insert(others.begin(), others.end());
    for (const int code : codes) {
        if (expected.count(code) == 0) {
            EXPECT_EQ(o.file->IndexOfCode(code), -1) << context << ": code " << code << " is gone";
        }
    }
    return out;
}

// Runs the change on a fresh file once cleanly, then once for each allocation of it failed,
// checking each run against the clean one and against the file as it was. `prepare` runs on each
// fresh file before the change (not counted): another program's write, for a merge.
void Sweep(const std::string &name, int count, const Change &change,
           const std::function<void(Opened &)> &prepare = nullptr)
{
    Outcome before, clean;
    std::uint64_t allocations = 0;
    {
        Opened o(count);
        if (prepare)
            prepare(o);
        before = Look(o, false, name + " before", !prepare);
        TestSupport::FailedAllocation counting(0);
        const bool made = change(*o.file);
        allocations = counting.Stop();
        ASSERT_TRUE(made) << name << ": " << o.file->GetErrorText();
        clean = Look(o, true, name + " clean");
    }
    // Every code the change may leave behind: those of the records before it and after it.
    std::set<int> codes = CodesIn(before.records);
    for (const int code : CodesIn(clean.records))
        codes.insert(code);
    ASSERT_GT(allocations, 0u) << name;
    for (const std::uint64_t n : TestSupport::AllocationsToFail(allocations, 40, 30)) {
        const std::string context = name + ", allocation " + std::to_string(n) + " of " +
                                    std::to_string(allocations) + " failed";
        Opened o(count);
        if (prepare)
            prepare(o);
        bool made = false;
        bool failed = false;
        {
            TestSupport::FailedAllocation failing(n);
            try {
                made = change(*o.file);
            } catch (const std::exception &e) {
                ADD_FAILURE() << context << ": threw " << e.what();
            }
            failing.Stop();
            failed = TestSupport::AllocationWasFailed();
        }
        EXPECT_TRUE(failed) << context << ": the allocation was not reached";
        const Outcome after = Look(o, made, context, made || !prepare, codes);
        if (made) {
            EXPECT_TRUE(after.records == clean.records) << context << ": made otherwise than a clean run";
            EXPECT_EQ(after.told, clean.told) << context;
        } else {
            EXPECT_TRUE(after.records == before.records) << context << ": not made, yet the records changed";
            EXPECT_TRUE(after.disk == before.disk) << context << ": not made, yet the file changed";
            EXPECT_TRUE(after.told.empty()) << context << ": a change not made was told";
            EXPECT_NE(o.file->GetErrorText().find("not enough memory"), std::string::npos)
                << context << ": " << o.file->GetErrorText();
        }
        // Again, with nothing failing: as a clean run (when the first was not made).
        if (!made) {
            o.observer.positions.clear();
            ASSERT_TRUE(change(*o.file)) << context << ", run again: " << o.file->GetErrorText();
            const Outcome again = Look(o, true, context + ", run again", true, codes);
            EXPECT_TRUE(again.records == clean.records) << context << ", run again: otherwise than a clean run";
            EXPECT_EQ(again.told, clean.told) << context << ", run again";
        }
        if (::testing::Test::HasFailure())
            return; // the first N that fails says it all
    }
}

// A station as the station window saves it: a new code and latitude.
KelvarinStation Edited(const StationFile &file, int position)
{
    KelvarinStation record = file.GetStation(position);
    record.code = 1250;
    record.latitude = 12.5;
    return record;
}

// A change that adds a batch of the stations given, made before it is counted.
Change AddBatch(int count)
{
    auto records = std::make_shared<const std::vector<KelvarinStation>>(Stations(count, 5001));
    return [records](StationFile &file) {
        StationFile::Batch batch(file, records->size());
        for (const KelvarinStation &record : *records)
            batch.Add(record);
        return batch.Commit() >= 0;
    };
}

TEST(StationFileFailures, EveryChangeIsMadeWholeOrNotAtAllWhateverAllocationFails)
{
    const std::vector<std::pair<std::string, Change>> changes = {
        {"DeleteStation(10)", [](StationFile &f) { return f.DeleteStation(10); }},
        {"AddNewStation", [](StationFile &f) { return f.AddNewStation() >= 0; }},
        {"CopyStation(1005)", [](StationFile &f) { return f.CopyStation(1005) >= 0; }},
        {"AddStation", [](StationFile &f) {
             KelvarinStation record = MakeStation(0, "added");
             return f.AddStation(record) >= 0;
         }},
        {"ReplaceStation(3)",
         [](StationFile &f) {
             const KelvarinStation record = Edited(f, 3);
             return f.ReplaceStation(3, record);
         }},
        {"Batch of 50 + Commit", AddBatch(50)},
    };
    for (const auto &[name, change] : changes) {
        SCOPED_TRACE(name);
        Sweep(name, 200, change);
        if (HasFailure())
            return;
    }
    // An edit made in place before: the write alone is swept.
    Sweep("EditStation(3), WriteAndNotify(3)", 200, [](StationFile &f) { return f.WriteAndNotify(3); },
          [](Opened &o) { o.file->EditStation(3) = Edited(*o.file, 3); });
}

// The same changes on a file another copy of the program wrote since it was read here: the
// change is made on what the file holds then.
TEST(StationFileFailures, AChangeMergedWithAnotherCopysIsMadeWholeOrNotAtAll)
{
    const auto otherCopyAppends = [](Opened &o) {
        std::vector<KelvarinStation> theirs = Stations(50);
        theirs.push_back(MakeStation(1200, "theirs"));
        TestSupport::WriteStationFileAsAnotherProgram(o.path, theirs);
    };
    const std::vector<std::pair<std::string, Change>> changes = {
        {"DeleteStation(10), merged", [](StationFile &f) { return f.DeleteStation(10); }},
        {"AddNewStation, merged", [](StationFile &f) { return f.AddNewStation() >= 0; }},
        {"Batch of 20 + Commit, merged", AddBatch(20)},
    };
    for (const auto &[name, change] : changes) {
        SCOPED_TRACE(name);
        Sweep(name, 50, change, otherCopyAppends);
        if (HasFailure())
            return;
    }
}

// Runs out of memory each time it is told, as a window might while it redraws.
struct ThrowingObserver : StationFileObserver {
    void StationFileChanged(int) override
    {
        ++told;
        throw std::bad_alloc();
    }
    int told = 0;
};

// Runs out of memory as a write ends, as the main window's status bar might.
struct ThrowingMonitor : StationFileWriteMonitor {
    void WriteStarted(const std::string &, std::uint64_t) override {}
    void WriteProgress(std::uint64_t) override {}
    void WriteEnded() override
    {
        ++ended;
        throw std::bad_alloc();
    }
    int ended = 0;
};

// A change in the file is never undone by what hears of it: an observer or the write monitor that
// throws once the file is in place leaves the change made as a clean run makes it (the records,
// the file, the positions the other observers hear), the change reports success, the user is
// told that a window could not show it, and the next change keeps what the file held.
TEST(StationFileFailures, AChangeInTheFileIsKeptWhateverHearsOfItThrows)
{
    struct Case {
        const char *what;
        std::function<void(Opened &)> prepare; // before the change, on the file of 200 stations
        Change change;
    };
    // Another copy of the program deletes `count` stations from position `first` on.
    const auto otherCopyDeletes = [](int first, int count) {
        return [first, count](Opened &o) {
            std::vector<KelvarinStation> theirs = Stations(200);
            theirs.erase(theirs.begin() + first, theirs.begin() + first + count);
            TestSupport::WriteStationFileAsAnotherProgram(o.path, theirs);
        };
    };
    const auto otherCopyAppends = [](Opened &o) {
        std::vector<KelvarinStation> theirs = Stations(200);
        theirs.push_back(MakeStation(1900, "theirs"));
        TestSupport::WriteStationFileAsAnotherProgram(o.path, theirs);
    };
    const auto replace = [](int position) {
        return [position](StationFile &f) { return f.ReplaceStation(position, Edited(f, position)); };
    };
    const Case cases[] = {
        {"AddNewStation", nullptr, [](StationFile &f) { return f.AddNewStation() >= 0; }},
        {"AddStation", nullptr,
         [](StationFile &f) {
             KelvarinStation record = MakeStation(0, "added");
             return f.AddStation(record) >= 0;
         }},
        {"CopyStation(1005)", nullptr, [](StationFile &f) { return f.CopyStation(1005) >= 0; }},
        {"EditStation(3), WriteAndNotify(3)", [](Opened &o) { o.file->EditStation(3) = Edited(*o.file, 3); },
         [](StationFile &f) { return f.WriteAndNotify(3); }},
        {"ReplaceStation(3)", nullptr, replace(3)},
        {"DeleteStation(10)", nullptr, [](StationFile &f) { return f.DeleteStation(10); }},
        {"Batch of 50 + Commit", nullptr, AddBatch(50)},
        {"Batch of 50 + Commit, merged", otherCopyAppends, AddBatch(50)},
        {"AddNewStation, merged", otherCopyAppends, [](StationFile &f) { return f.AddNewStation() >= 0; }},
        // The position then names another station of the file...
        {"ReplaceStation(30) after another copy deleted 20 before it", otherCopyDeletes(0, 20), replace(30)},
        // ... or lies past its end.
        {"ReplaceStation(190) after another copy deleted 100 before it", otherCopyDeletes(50, 100), replace(190)},
    };
    for (const bool monitor : {false, true}) {
        for (const Case &k : cases) {
            const std::string name = std::string(k.what) + (monitor ? ", the monitor throws" : ", an observer throws");
            SCOPED_TRACE(name);
            Outcome clean;
            {
                Opened o(200);
                if (k.prepare)
                    k.prepare(o);
                ASSERT_TRUE(k.change(*o.file)) << o.file->GetErrorText();
                clean = Look(o, true, name + ", clean");
            }
            ThrowingObserver thrower; // before the file: outlives it
            ThrowingMonitor throwingMonitor;
            Opened o(200);
            if (k.prepare)
                k.prepare(o);
            // The one that throws is told first: those after it must still be told.
            if (monitor) {
                o.file->SetWriteMonitor(&throwingMonitor);
            } else {
                o.file->DetachObserver(&o.observer);
                o.file->AttachObserver(&thrower);
                o.file->AttachObserver(&o.observer);
            }
            TestSupport::ErrorBoxSpy errorBoxes;
            bool made = false;
            try {
                made = k.change(*o.file);
            } catch (const std::exception &e) {
                ADD_FAILURE() << "threw " << e.what();
            }
            EXPECT_TRUE(made) << o.file->GetErrorText();
            const Outcome after = Look(o, made, name, true, CodesIn(clean.records));
            EXPECT_TRUE(after.records == clean.records) << "made otherwise than a clean run";
            EXPECT_EQ(after.told, clean.told);
            if (monitor) {
                EXPECT_TRUE(errorBoxes.texts.empty()) << errorBoxes.texts[0];
            } else {
                EXPECT_GT(thrower.told, 0);
                ASSERT_FALSE(errorBoxes.texts.empty()) << "the user was not told";
                EXPECT_NE(errorBoxes.texts[0].find("not enough memory"), std::string::npos) << errorBoxes.texts[0];
                EXPECT_NE(errorBoxes.texts[0].find(o.path), std::string::npos) << errorBoxes.texts[0];
            }
            // The next change is made on what the file holds: it keeps every byte of it.
            o.file->DetachObserver(&thrower);
            o.file->SetWriteMonitor(nullptr);
            ASSERT_GE(o.file->AddNewStation(), 0) << o.file->GetErrorText();
            const std::string disk = FileBytes(o.path);
            EXPECT_EQ(disk.size(), after.disk.size() + sizeof(KelvarinStation));
            EXPECT_TRUE(disk.compare(0, after.disk.size(), after.disk) == 0) << "the next change lost what the file held";
            Look(o, true, name + ", the next change");
            if (HasFailure())
                return;
        }
    }
}

// An edit in place is written as the file object goes; after another copy's change, that write
// tells the observers, and one that throws there ends nothing (a destructor must not throw).
TEST(StationFileFailures, AnEditWrittenAsTheFileGoesIsKeptWhenAnObserverThrows)
{
    ThrowingObserver thrower; // before the file: outlives it
    Opened o(200);
    o.file->EditStation(3).latitude = 12.5;
    std::vector<KelvarinStation> theirs = Stations(200);
    theirs.erase(theirs.begin() + 100, theirs.end());
    TestSupport::WriteStationFileAsAnotherProgram(o.path, theirs);
    o.file->AttachObserver(&thrower);
    {
        TestSupport::ErrorBoxSpy errorBoxes;
        o.file.reset();
        EXPECT_EQ(thrower.told, 1);
        EXPECT_EQ(errorBoxes.texts.size(), 1u);
    }
    StationFile file(o.path, nullptr);
    ASSERT_TRUE(file.Read()) << file.GetErrorText();
    ASSERT_EQ(file.GetCount(), 100);
    EXPECT_EQ(file.GetStation(3).code, 1004);
    EXPECT_EQ(file.GetStation(3).latitude, 12.5);
}

// Reading takes the file whole or keeps what was there, and a lack of memory passes: the file
// stays writable, and a change made before it is read again keeps every station the file holds.
TEST(StationFileFailures, AReadThatFailsKeepsTheRecordsItHadAndTheFileWritable)
{
    struct Case {
        const char *what;
        int had;                               // the stations in memory before the read
        std::function<bool(Opened &)> read;    // on a file of 50 stations that now holds 60
    };
    const auto fresh = [](Opened &o) {
        o.file->DetachObserver(&o.observer);
        o.file = std::make_unique<StationFile>(o.path, nullptr);
        o.file->AttachObserver(&o.observer);
    };
    const Case cases[] = {
        {"Read of a file not read before", 0, [](Opened &o) { return o.file->Read(); }},
        {"Refresh after another copy wrote", 50, [](Opened &o) { return o.file->Refresh(); }},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        const auto open = [&](Opened &o) {
            TestSupport::WriteStationFileAsAnotherProgram(o.path, Stations(60));
            if (k.had == 0)
                fresh(o);
        };
        std::uint64_t allocations = 0;
        {
            Opened o(50);
            open(o);
            TestSupport::FailedAllocation counting(0);
            ASSERT_TRUE(k.read(o)) << o.file->GetErrorText();
            allocations = counting.Stop();
        }
        const std::string sixty = Bytes(Stations(60));
        for (std::uint64_t n = 1; n <= allocations; ++n) {
            Opened o(50);
            open(o);
            const std::string before = Bytes(o.file->GetRecords());
            bool read = false;
            {
                TestSupport::FailedAllocation failing(n);
                try {
                    read = k.read(o);
                } catch (const std::exception &e) {
                    ADD_FAILURE() << "allocation " << n << ": threw " << e.what();
                }
            }
            if (read) {
                EXPECT_TRUE(Bytes(o.file->GetRecords()) == sixty) << n;
                EXPECT_EQ(o.observer.positions, k.had == 0 ? std::vector<int>{} : std::vector<int>{StationFile::AllStations})
                    << n;
                continue;
            }
            EXPECT_TRUE(Bytes(o.file->GetRecords()) == before) << "allocation " << n << ": a failed read changed the records";
            EXPECT_TRUE(o.observer.positions.empty()) << n;
            EXPECT_NE(o.file->GetErrorText().find("not enough memory"), std::string::npos)
                << n << ": " << o.file->GetErrorText();
            EXPECT_FALSE(o.file->IsReadOnly()) << n << ": " << o.file->GetReadOnlyReason();
            EXPECT_EQ(o.file->IndexOfCode(1001), k.had == 0 ? -1 : 0) << n;
            EXPECT_EQ(o.file->IndexOfCode(1051), -1) << n;
            // Writable: a station added now goes after the 60 the file holds.
            ASSERT_GE(o.file->AddNewStation(), 0) << n << ": " << o.file->GetErrorText();
            const std::string disk = FileBytes(o.path);
            EXPECT_EQ(disk.size(), 61 * sizeof(KelvarinStation)) << n;
            EXPECT_TRUE(disk.compare(0, sixty.size(), sixty) == 0) << n << ": the file's stations were not kept";
            Look(o, true, "allocation " + std::to_string(n) + ", then an add");
            if (HasFailure())
                return;
        }
    }
}

// The writer's sync thread starts once 8 MiB are written, the batch's prefault thread for a room
// of 8 MiB: 6,000 stations need both. Without threads the changes are made all the same.
TEST(StationFileFailures, ChangesOfALargeFileAreMadeWhenNoThreadCanStart)
{
    constexpr int kCount = 6000;
    const std::vector<std::pair<std::string, Change>> changes = {
        {"DeleteStation(0)", [](StationFile &f) { return f.DeleteStation(0); }},
        {"AddNewStation", [](StationFile &f) { return f.AddNewStation() >= 0; }},
        {"Batch of 6,000 + Commit", AddBatch(kCount)},
    };
    for (const auto &[name, change] : changes) {
        Opened o(kCount);
        const std::uint64_t refusedBefore = TestSupport::RefusedThreadStarts();
        bool made = false;
        {
            TestSupport::NoThreads noThreads;
            made = change(*o.file);
        }
        EXPECT_TRUE(made) << name << ": " << o.file->GetErrorText();
        EXPECT_GT(TestSupport::RefusedThreadStarts(), refusedBefore) << name << ": no thread was asked for";
        Look(o, made, name);
        if (name == "DeleteStation(0)") {
            EXPECT_EQ(o.file->GetCount(), kCount - 1);
            EXPECT_EQ(o.file->IndexOfCode(1001), -1);
            EXPECT_EQ(o.file->IndexOfCode(1002), 0);
        }
    }
}

} // namespace
