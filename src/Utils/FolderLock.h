// The lock that each writer of this program holds on the folder of a file while it saves it, and
// what tells a lock that a killed writer left from one that a writer still holds.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

// The lock that each writer of this program holds on the folder of a file while it reads it,
// checks that it is still the version it knows and puts the new file in its place: the file
// itself cannot carry the lock, since every save replaces it by another. Two locks exclude each
// other also when they are taken by two objects of one process, and on a network share also when
// they are taken on two machines. Released when the object goes.
//
// The lock is taken in two steps. First the advisory flock of the folder, which excludes the
// writers of this machine and gives them their turns; on a network share it stays on the machine
// that takes it (a folder has no lock on the share's server), and some shares keep no locks
// across machines at all or refuse them. Then, holding it, on a file system that several
// machines may share (any but those of a machine's own disks, by the file system's type) or
// where the folder's flock is refused, the lock file ".kelvarin-saving" in the folder, made with
// O_CREAT | O_EXCL (which the server makes in one step for every machine) and removed as the
// lock is released. It says which machine (host name, machine id, boot id),
// program and process (id and start time) took the lock, and when. A lock file that a killed
// program of this machine left (its process is gone, or the machine started again since) is
// removed by the next writer of this machine; one of another machine is never taken for left: a
// writer waits for it, and once its wait is over it is refused with a message that names the
// machine, the program, the time it was taken and the file to remove.
//
// A writer that finds the lock taken waits for it without a thread: it asks again without waiting
// after short pauses (a few milliseconds; up to 20 while it waits for the lock file, each ask of
// which reaches the share's server), and is refused only when another writer held the lock at
// every ask until its wait was over. Writers take their turns: one that waits puts a mark in the
// folder (".kelvarin-waiting-to-save." and six letters or digits, a file that names it as the lock
// file does, that it holds locked where it can and removes once it has the lock or gives up), and
// a writer that comes later, finding a mark of a writer that still waits, leaves the free lock to
// that waiter. It gives way for a quarter of a second at most and then takes the free lock all
// the same: the waiter asks every few milliseconds and has it long before, unless it was stopped
// (Ctrl-Z, a debugger, a machine put to sleep) or killed, and such a waiter holds up a save only
// that long. A mark of this machine is judged by its process (one a killed writer left is
// removed by the next writer); one of another machine by whether its writer took the lock: a mark
// whose writer left the lock free for a whole give-way is removed, and a waiter whose mark was
// removed puts out another.
class FolderLock {
public:
    static constexpr std::chrono::milliseconds DefaultWait{30000};
    // The lock file's name, in the folder of the locked file.
    static constexpr const char *LockFileName = ".kelvarin-saving";

    FolderLock() = default;
    ~FolderLock() { Release(); }
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

    // Takes the lock on the folder that holds `path` (symbolic links followed), waiting up to
    // `wait` (by default the saves' wait, DefaultWait unless a test replaced it) while another
    // writer holds it, in turn with the writers that were waiting before (see above). A wait that
    // lasts is told through Utils::CallFolderWait. False with `error` set when the folder is
    // missing or cannot be opened, the lock file cannot be made for another reason than that the
    // folder takes no new file, or another writer held the lock for the whole wait; a refused
    // wait leaves nothing behind (no mark, no descriptor, no thread). On a file system without
    // flock the lock file alone guards the save; in a folder that takes no new file (read-only,
    // or not the user's to write) the save cannot be written either, and the writer goes on with
    // the flock alone (true).
    bool Acquire(const std::string &path, std::string &error);
    bool Acquire(const std::string &path, std::string &error, std::chrono::milliseconds wait);
    void Release();
    bool IsHeld() const { return m_held; }

    // The flock that the folder's lock and the marks are taken with (::flock). A test puts
    // another in its place to see a file system that refuses some locks, or a network share;
    // returns the one it replaces.
    using FlockFunction = int (*)(int fd, int operation);
    static FlockFunction ReplaceFlock(FlockFunction flock);
    // Whether the folder open as `folder` may be shared by several machines, on which the lock
    // file is made (see above): by its file system's type. A test puts another in its place to
    // see a network share on a local disk; returns the one it replaces (null brings back the
    // file system's type).
    using ShareFunction = bool (*)(int folder);
    static ShareFunction ReplaceShareCheck(ShareFunction check);
    // The name this machine goes by in lock files and marks (the host name). A test gives each of
    // its processes a name of its own, so that each acts as a machine of its own on a share; an
    // empty name brings back the host name.
    static void ReplaceMachineName(const std::string &name);
    // The wait of Acquire without one; a test shortens it. Returns the one it replaces.
    static std::chrono::milliseconds ReplaceWait(std::chrono::milliseconds wait);

    // Whether the folder open as `folder` may be shared by several machines (the check in effect,
    // see ReplaceShareCheck): the atomic writer's clean-up of temporary files asks it too.
    static bool IsShared(int folder);

private:
    int m_fd = -1;
    bool m_held = false;
    std::string m_lockFile; // the lock file this writer made, while it holds it
    std::uint64_t m_lockDevice = 0, m_lockInode = 0;
};
