// A station file on a network share, saved by programs on several machines: simulated on a local
// disk with each process as a machine of its own (support/SimulatedShare.h).
#include "Domain/Stations/StationFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "StationTestSupport.h"
#include "support/ErrorBoxSpy.h"
#include "support/KilledChild.h"
#include "support/SimulatedShare.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;
using StationTest::MakeStation;
using Names = std::vector<std::string>;
using TestSupport::FolderNames;

namespace {

constexpr int kAddsPerMachine = 200;

std::string StationName(int machine, int i) { return "M" + std::to_string(machine) + " " + std::to_string(i); }

// Runs `work` in a child process once the parent closes its end of `go`; the child's exit status
// is what `work` returns.
pid_t StartWhenTold(int go[2], const std::function<int()> &work)
{
    const pid_t child = ::fork();
    if (child != 0)
        return child;
    ::close(go[1]);
    char word = 0;
    if (::read(go[0], &word, 1) != 0)
        ::_exit(90);
    ::_exit(work());
}

// Stops a save where it writes the file: it holds the lock then.
struct StopsWhereItWrites : StationFileWriteMonitor {
    std::function<void()> stop;
    void WriteStarted(const std::string &, std::uint64_t) override { stop(); }
    void WriteProgress(std::uint64_t) override {}
    void WriteEnded() override {}
};

} // namespace

// Who the two programs are: two machines; two machines made from one image (the same host name
// and machine id, each its own boot and disk); two users of one machine whose mounts of the share
// are their own (the folder's lock of one does not reach the other) and who cannot see each
// other's processes (/proc mounted with hidepid); two machines whose removals of the lock file
// fail now and then (an NFS error).
enum class Savers { TwoMachines, TwoClones, TwoUsersHidden, RemovalsFailing };

// Where the programs save: on a simulated share, or on one machine's local disk; and who they are.
struct Place {
    std::string name;
    std::optional<TestSupport::Share> share; // none: one machine's local disk
    Savers savers = Savers::TwoMachines;
};

void PrintTo(const Place &place, std::ostream *out) { *out << place.name; }

std::vector<Place> Places()
{
    const std::pair<Savers, const char *> savers[] = {
        {Savers::TwoMachines, "two machines"},
        {Savers::TwoClones, "two clones of one machine"},
        {Savers::TwoUsersHidden, "two users each other's processes hidden"},
        {Savers::RemovalsFailing, "removals of the lock file failing"},
    };
    std::vector<Place> places;
    for (const TestSupport::Share &share : TestSupport::Shares)
        for (const auto &[who, name] : savers)
            places.push_back({std::string(share.name) + ", " + name, share, who});
    places.push_back({"a local disk", std::nullopt, Savers::TwoMachines});
    return places;
}

std::string PlaceName(const ::testing::TestParamInfo<Place> &info)
{
    std::string name;
    for (const char c : info.param.name)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// Each program adds its 200 stations, one save per station, all starting at once; the file holds
// the stations after. Each program is told of every lock file it could not remove, and of nothing
// else; `disks` holds the machines' own disks.
std::vector<std::string> AddAtOnce(const Place &place, const std::string &path, int programs, const fs::path &disks)
{
    int go[2];
    if (::pipe(go) != 0)
        return {};
    std::vector<pid_t> children;
    for (int machine = 1; machine <= programs; ++machine) {
        children.push_back(StartWhenTold(go, [&, machine] {
            // On a local disk the two programs are two copies on one machine.
            const bool oneName = place.savers == Savers::TwoClones || place.savers == Savers::TwoUsersHidden;
            const TestSupport::OnSimulatedShare on(place.share, "machine-" + std::to_string(oneName ? 1 : machine));
            std::optional<TestSupport::AsClone> clone;
            if (place.savers == Savers::TwoClones)
                clone.emplace("boot-" + std::to_string(machine), disks / std::to_string(machine));
            std::optional<TestSupport::OtherUsersProcessesHidden> hidden;
            if (place.savers == Savers::TwoUsersHidden)
                hidden.emplace();
            std::optional<TestSupport::FailingLockFileRemovals> failing;
            if (place.savers == Savers::RemovalsFailing)
                failing.emplace(3, 10, 150);
            TestSupport::ErrorBoxSpy told;
            StationFile file(path, nullptr);
            if (!file.Read())
                return 3;
            for (int i = 0; i < kAddsPerMachine; ++i) {
                KelvarinStation s = MakeStation(0, StationName(machine, i));
                if (file.AddStation(s) < 0) {
                    std::fprintf(stderr, "%s\n", file.GetErrorText().c_str());
                    return 4;
                }
            }
            const std::size_t failed = failing ? static_cast<std::size_t>(failing->Failed()) : 0;
            if (failing && failed == 0)
                return 5;
            return told.texts.size() == failed ? 0 : 6;
        }));
        EXPECT_GT(children.back(), 0);
    }
    ::close(go[0]);
    ::close(go[1]);
    for (const pid_t child : children) {
        int status = 0;
        EXPECT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save was refused: " << status;
    }
    StationFile file(path, nullptr);
    EXPECT_TRUE(file.Read()) << file.GetErrorText();
    std::vector<std::string> names;
    for (int i = 0; i < file.GetCount(); ++i)
        names.push_back(file.GetStation(i).GetName());
    return names;
}

class StationFileOnAShare : public ::testing::TestWithParam<Place> {};

// Programs on two machines add 200 stations each, one save per station, at the same time: every
// station that a program was told saved is in the file, whatever the share does with locks and
// files, and a program alone on the share keeps all of its own. So also for two machines made
// from one image, for two users of one machine who cannot see each other's processes, and where
// the lock file cannot always be removed (each program is told so, and takes its own back). Two
// copies on one machine's local disk too. Without the lock file, the folder's lock excluded nobody
// across machines and the later of two renames won: about half of the 400 stations were lost. With
// a clone's lock file taken for one this machine left before it restarted, a hidden process taken
// for a gone one, a create refused while the share removes a file taken for a failed save, or a
// program waiting for its own lock file, stations were lost or saves refused.
TEST_P(StationFileOnAShare, TwoMachinesAddingAtOnceKeepEveryStationAndOneAloneKeepsItsOwn)
{
    for (const int programs : {2, 1}) {
        SCOPED_TRACE(std::to_string(programs) + " programs");
        TestSupport::TempDir dir, disks;
        const std::string path = (dir / "site.stn").string();
        {
            StationFile made(path, nullptr);
            ASSERT_TRUE(made.Read()) << made.GetErrorText();
        }
        std::vector<std::string> names = AddAtOnce(GetParam(), path, programs, disks.Path());
        EXPECT_EQ(names.size(), static_cast<std::size_t>(programs * kAddsPerMachine));
        std::sort(names.begin(), names.end());
        int lost = 0;
        for (int machine = 1; machine <= programs; ++machine)
            for (int i = 0; i < kAddsPerMachine; ++i)
                lost += std::binary_search(names.begin(), names.end(), StationName(machine, i)) ? 0 : 1;
        EXPECT_EQ(lost, 0) << "stations lost";
        TestSupport::EndDeletesOfEndedPrograms(dir.Path());
        EXPECT_EQ(Names{"site.stn"}, FolderNames(dir.Path())) << "left in the folder";
    }
}

INSTANTIATE_TEST_SUITE_P(Places, StationFileOnAShare, ::testing::ValuesIn(Places()), PlaceName);

// A program killed in the middle of a save, while it holds the lock, holds up a later save of its
// own machine not at all: the lock file it left names a process that is gone, or a boot that the
// machine's record says it has left, and is removed. A program of another machine, or of a machine
// made from the same image, cannot tell a killed program from a running one: once its wait is
// over its save is refused with a message that names the machine and program that hold the lock,
// since when, and the file to remove; once that file is removed, the save goes through and
// nothing is left in the folder. Before, a clone's lock file was taken for one that this machine
// left before it restarted, and removed.
TEST(StationFileOnAShareKilled, ASaveKilledWhileItHoldsTheLockIsClearedByItsMachineAndNamedToAnother)
{
    enum class Killed { OnThisMachine, BeforeThisMachineRestarted, OnAClone, OnAnotherMachine };
    struct Case {
        std::string name;
        std::optional<TestSupport::Share> share;
        Killed killed;
    };
    std::vector<Case> cases;
    for (const TestSupport::Share &share : TestSupport::Shares) {
        cases.push_back({std::string(share.name) + ", killed on this machine", share, Killed::OnThisMachine});
        cases.push_back({std::string(share.name) + ", killed before this machine restarted", share,
                         Killed::BeforeThisMachineRestarted});
        cases.push_back({std::string(share.name) + ", killed on a clone of this machine", share, Killed::OnAClone});
        cases.push_back({std::string(share.name) + ", killed on another machine", share, Killed::OnAnotherMachine});
    }
    cases.push_back({"a local disk, killed on this machine", std::nullopt, Killed::OnThisMachine});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::TempDir dir;
        const std::string path = (dir / "site.stn").string();
        const std::string lockFile = (dir / FolderLock::LockFileName).string();
        const TestSupport::OnSimulatedShare on(c.share, "machine-a");
        // This machine's disk, and a clone's.
        TestSupport::TempDir disk, clonesDisk;
        const TestSupport::AsClone now("boot-now", disk.Path());
        const bool named = c.killed == Killed::OnAClone || c.killed == Killed::OnAnotherMachine;
        const std::time_t before = std::time(nullptr);
        ASSERT_TRUE(TestSupport::KillPartWay([&](const std::function<void()> &killHere) {
            std::optional<TestSupport::AsClone> earlier;
            if (c.killed == Killed::OnAnotherMachine)
                FolderLock::ReplaceMachineName("machine-b");
            else if (c.killed == Killed::BeforeThisMachineRestarted)
                earlier.emplace("boot-before", disk.Path());
            else if (c.killed == Killed::OnAClone)
                earlier.emplace("boot-of-the-clone", clonesDisk.Path());
            StationFile file(path, nullptr);
            if (!file.Read())
                return;
            StopsWhereItWrites stops;
            stops.stop = killHere;
            file.SetWriteMonitor(&stops);
            KelvarinStation s = MakeStation(0, "killed");
            file.AddStation(s);
        })) << "the save was not stopped where it holds the lock";
        const std::time_t after = std::time(nullptr);

        // A short wait, so that the refusal comes soon: this machine's save does not wait at all.
        const TestSupport::SaveWait wait(std::chrono::milliseconds(named ? 1000 : 30000));
        StationFile file(path, nullptr);
        ASSERT_TRUE(file.Read()) << file.GetErrorText();
        KelvarinStation s = MakeStation(0, "after");
        if (named) {
            ASSERT_LT(file.AddStation(s), 0) << "a save went through while another machine held the lock";
            const std::string error = file.GetErrorText();
            EXPECT_NE(error.find(c.killed == Killed::OnAClone ? "machine-a" : "machine-b"), std::string::npos)
                << error;
            EXPECT_NE(error.find(program_invocation_short_name), std::string::npos) << error;
            EXPECT_NE(error.find(lockFile), std::string::npos) << error;
            bool sinceNamed = false;
            for (std::time_t t = before; t <= after; ++t)
                sinceNamed = sinceNamed || error.find(TestSupport::LocalTimeText(t)) != std::string::npos;
            EXPECT_TRUE(sinceNamed) << error;
            EXPECT_EQ((Names{FolderLock::LockFileName, "site.stn"}), FolderNames(dir.Path()));
            ASSERT_TRUE(fs::remove(lockFile));
            s = MakeStation(0, "after");
        }
        EXPECT_GE(file.AddStation(s), 0) << file.GetErrorText();
        EXPECT_EQ(Names{"site.stn"}, FolderNames(dir.Path())) << "left in the folder";
        StationFile reread(path, nullptr);
        ASSERT_TRUE(reread.Read());
        ASSERT_EQ(reread.GetCount(), 1);
        EXPECT_EQ(reread.GetStation(0).GetName(), "after");
    }
}
