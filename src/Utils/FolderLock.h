// The lock that each writer of this program holds on the folder of a file while it saves it, and
// what tells a lock that a killed writer left from one that a writer still holds: who made it, on
// which machine, and whether this machine can tell for certain that its maker is gone.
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
// O_CREAT | O_EXCL (which the server makes in one step for every machine), readable by every user
// whatever the maker's umask, and removed as the lock is released. It says which machine (host
// name, machine id, boot id), program and process (id, start time and the processes it is
// numbered among) took the lock, and when.
//
// A lock file is taken for one that a killed program left only when this machine can tell for
// certain that it made it and that its maker is gone: a process of this very boot that no longer
// runs (or that runs under another start time), or a process of an earlier boot of this machine,
// by a record that the machine keeps on its own disk of the boots it saved under. A machine made
// from the same image (a clone, with the same host name and machine id), a process that exists
// but cannot be looked at (another user's, where /proc hides it), a file that cannot be read and
// one of another machine are never judged gone: a writer waits for them, and once its wait is
// over it is refused with a message that names the file to remove and what is known of its maker
// (machine, program, process and time, or the owner and time of the file). A create refused for
// a moment (a share still removing the previous lock file while another machine holds it open)
// is asked again within the wait; a lasting refusal ends the wait at once with its reason. A lock
// file that cannot be removed as the lock is released is told at once (Utils::CallErrorBox), and
// the next save of the same program takes it for its own rather than wait for it.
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
    // missing or cannot be opened, the lock file cannot be made for a lasting reason other than
    // that the folder takes no new file (a full disk, an error of the share), or another writer
    // held the lock for the whole wait; a refused wait leaves nothing behind (no mark, no
    // descriptor, no thread). On a file system without flock the lock file alone guards the save;
    // in a folder that takes no new file (read-only, or not the user's to write) the save cannot
    // be written either, and the writer goes on with the flock alone (true).
    bool Acquire(const std::string &path, std::string &error);
    bool Acquire(const std::string &path, std::string &error, std::chrono::milliseconds wait);
    // Lets the lock go. A lock file that cannot be removed is told at once with the file's name
    // and the reason (the save itself is done), and is kept in mind: the next Acquire of this
    // process in its folder takes it as its own.
    void Release();
    bool IsHeld() const { return m_held; }

    // The flock that the folder's lock, the marks and the atomic writer's temporary files are
    // taken with (::flock). A test puts another in its place to see a file system that refuses
    // some locks, or a network share; returns the one it replaces.
    using FlockFunction = int (*)(int fd, int operation);
    static FlockFunction ReplaceFlock(FlockFunction flock);
    // One flock `operation` (LOCK_EX or LOCK_SH) of `fd` through the flock in effect, without
    // waiting and asked again when a signal broke in: 0 when it was given, else the errno
    // (EWOULDBLOCK: another holds it).
    static int TryFlock(int fd, int operation);

    // Whether the folder open as `folder` may be shared by several machines, on which the lock
    // file is made (see above): by its file system's type. A test puts another in its place to
    // see a network share on a local disk; returns the one it replaces (null brings back the
    // file system's type).
    using ShareFunction = bool (*)(int folder);
    static ShareFunction ReplaceShareCheck(ShareFunction check);
    // Whether the folder open as `folder` may be shared by several machines (the check in effect):
    // the atomic writer's clean-up of temporary files asks it too.
    static bool IsShared(int folder);

    // The calls by which the lock file is made, read, closed and removed, and by which the atomic
    // writer reads the time of a share: those of the system. A test puts a simulated share's in
    // their place (a server that keeps a removed file while another machine holds it open, one
    // whose clock runs behind, a removal that fails); null brings back the system's. Returns the
    // ones it replaces. Each answers as the system call does (-1 with errno set).
    struct ShareFiles {
        int (*create)(const char *path); // open(O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644)
        int (*open)(const char *path);   // open(O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK)
        int (*close)(int fd);
        int (*remove)(const char *path); // unlink
    };
    static const ShareFiles *ReplaceShareFiles(const ShareFiles *files);
    static const ShareFiles &Files();

    // How a process of this machine is looked at: 0 with the first line of its /proc/PID/stat in
    // `stat`; ESRCH when there is no such process; another errno when it exists but cannot be
    // read (another user's, where /proc hides it). A test puts another in its place to see other
    // users' processes hidden; null brings back the system's. Returns the one it replaces.
    using ProcessLookFunction = int (*)(long long pid, std::string &stat);
    static ProcessLookFunction ReplaceProcessLook(ProcessLookFunction look);

    // The name this machine goes by in lock files and marks (the host name). A test gives each of
    // its processes a name of its own, so that each acts as a machine of its own on a share; an
    // empty name brings back the host name.
    static void ReplaceMachineName(const std::string &name);
    // The id of this machine's current boot (/proc/sys/kernel/random/boot_id). A test gives a
    // process a boot of its own, to see a machine made from the same image, or this machine
    // after it started again; an empty id brings back the system's.
    static void ReplaceBoot(const std::string &boot);
    // The wait of Acquire without one; a test shortens it. Returns the one it replaces.
    static std::chrono::milliseconds ReplaceWait(std::chrono::milliseconds wait);

private:
    int m_fd = -1;
    bool m_held = false;
    std::string m_lockFile; // the lock file this writer made, while it holds it
    std::uint64_t m_lockDevice = 0, m_lockInode = 0;
};
