// Small file systems for the tests of full disks and read-only media: a tmpfs of a given size
// mounted on a fresh folder for the life of the object. Mounting needs the right to mount
// (root in a sandbox or container that allows it); where it is refused, IsMounted is false and
// Why says so, and the test skips.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include "support/TestSupport.h"

namespace TestSupport {

class SmallVolume {
public:
    // A tmpfs of `bytes` bytes (rounded up to whole pages by the system), writable or not.
    explicit SmallVolume(std::size_t bytes, bool readOnly = false);
    // Unmounts; the folder goes with its TempDir.
    ~SmallVolume();
    SmallVolume(const SmallVolume &) = delete;
    SmallVolume &operator=(const SmallVolume &) = delete;

    bool IsMounted() const { return m_mounted; }
    const std::string &Why() const { return m_why; }
    const std::filesystem::path &Path() const { return m_folder.Path(); }

    // Gives the volume another size or makes it read-only (or writable again), keeping its
    // files. False when the system refuses.
    bool Remount(std::size_t bytes, bool readOnly = false);
    // Bytes still free for files.
    std::size_t FreeBytes() const;
    // Fills the volume as a home is full: a file of its own (".full") takes every byte left, so
    // that a write fails for want of room (ENOSPC) while empty files and folders can still be
    // made, as on a full disk that has inodes left; with NoFilesEither, making them fails too.
    // False when that cannot be had.
    enum class Full { Bytes, NoFilesEither };
    bool Fill(Full how);

private:
    TempDir m_folder;
    std::size_t m_bytes = 0;
    bool m_mounted = false;
    std::string m_why;
};

// A folder that the program cannot write in, also when the tests run as root (who may write
// in any folder whatever its permissions): an empty read-only tmpfs for root, a folder without
// write permission for other users. IsReady false (with Why) when neither can be had.
class UnwritableFolder {
public:
    UnwritableFolder();
    ~UnwritableFolder();
    UnwritableFolder(const UnwritableFolder &) = delete;
    UnwritableFolder &operator=(const UnwritableFolder &) = delete;

    bool IsReady() const { return m_ready; }
    const std::string &Why() const { return m_why; }
    const std::filesystem::path &Path() const { return m_path; }

private:
    std::unique_ptr<SmallVolume> m_volume;
    std::unique_ptr<TempDir> m_folder;
    std::filesystem::path m_path;
    bool m_ready = false;
    std::string m_why;
};

// A full disk for this process, without mounting anything or any privilege: for the life of the
// object no file may grow past `bytes` bytes (the file-size limit), so a write past it fails
// (EFBIG) as a write on a full disk fails, while files can still be made, opened and renamed.
// Other threads of the process meet the limit too.
class FullDisk {
public:
    explicit FullDisk(std::size_t bytes = 0);
    ~FullDisk();
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    bool IsReady() const { return m_ready; }

private:
    bool m_ready = false;
    unsigned long long m_oldCurrent = 0;
    unsigned long long m_oldMaximum = 0;
    void (*m_oldSignal)(int) = nullptr;
};

} // namespace TestSupport
