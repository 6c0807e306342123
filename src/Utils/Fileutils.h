// File helpers: the error message of a failed file access, path stripping in C buffers, the
// length of an open C stream, folder listing and reading a text file into lines.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Shows the error box for a file that could not be opened, with the OK and Cancel buttons:
// "File: <path> - <C library message>" when errno is set, else "Unable to access file - <path>".
// Returns the pressed button (1 OK, 2 Cancel).
int ShowFileAccessError(const std::string &path);

// Replaces the path in place by its file name without folder and extension; returns the buffer
// (nullptr stays nullptr). The result is never longer than the input.
char *StripToBaseFileName(char *path);
// Replaces the path in place by its folder including the closing separator ("/a/b.txt" ->
// "/a/"; "" for a bare name); returns the buffer. Never longer than the input.
char *StripToFolder(char *path);
// std::string forms of the two above.
std::string StripToBaseFileName(const std::string &path);
std::string StripToFolder(const std::string &path);

// Length in bytes of an open stream; its position is restored. -1 for a null stream or when the
// stream cannot seek.
std::int64_t GetFileLength(std::FILE *stream);

// Names (not paths) of every entry of `folder`, folders included, whose name matches the
// wildcard `mask` ("*" any run, "?" one character; "*.*" matches every name as it always has),
// in the order the directory gives them, without "." and "..". Empty when the folder cannot be
// read; std::bad_alloc when the names cannot be held.
std::vector<std::string> ListFolder(const std::string &folder, const std::string &mask);

// Appends every line of the text file to `lines` (line feeds end lines; a carriage return before
// a line feed is dropped; a last line without a line feed is read; the empty text after the last
// line feed is not). Lines of any length are read. False when the file cannot be opened or a
// read error occurs; on false `lines` is left as it was, so a part of a file never passes for
// the whole.
bool ReadTextFileLines(const std::string &path, std::vector<std::string> &lines);

// The file that a write to `path` must replace: a symbolic link is followed, link by link, to
// the file it names (which need not exist yet), so that the link stays a link and its target
// receives the new content. False with `error` set for a loop of links or a link that cannot be
// read.
bool ResolveWriteTarget(const std::string &path, std::string &target, std::string &error);

// Whether `name` is still the regular file open as `fd` (the same file, not another put in its
// place).
bool IsStillNamed(int fd, const std::string &name);

// Writes `content` to a temporary file beside `path` and renames it into place, so the old file
// survives a failed write. False (and `error` set) on failure, and when the file at `path` may
// not be replaced (see AtomicFileWriter).
bool WriteFileAtomically(const std::string &path, const std::string &content, std::string &error);

// The streamed form of WriteFileAtomically, for files too large to build in memory first: Open
// creates a temporary file beside `path`, Write appends (buffered; every write to the disk is
// checked), Commit flushes, syncs, closes and renames it into place with the permissions of the
// file it replaces (or those of a new file). A writer destroyed without a successful Commit
// removes the temporary file, so the old file stays as it was.
//
// An existing file is replaced only when it is a regular file the user may write: a read-only
// file, a folder or a device is refused by Open and again by Commit, and nothing changes. A
// symbolic link is written through: the file it names is replaced and the link stays a link.
// Where the file system allows it, the temporary file has no name until Commit (O_TMPFILE): a
// writer that is killed, or a program that ends without Commit, leaves nothing behind. Elsewhere
// the temporary file is named "." + file name + "." + six letters or digits, beside the file, and
// is locked while the writer holds it: RemoveStaleTemporaryFiles tells such a file that a killed
// writer left from one still being written. Commit names an unnamed file that way for the
// instant before its rename.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(std::string path);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter &) = delete;
    AtomicFileWriter &operator=(const AtomicFileWriter &) = delete;

    // False with `error` set when the temporary file cannot be created.
    bool Open(std::string &error);
    // False once any write has failed (later writes do nothing; Commit reports the cause).
    bool Write(const void *data, std::size_t size);
    bool Write(std::string_view text) { return Write(text.data(), text.size()); }
    // False with `error` set when a write, the sync, the close or the rename failed; the old
    // file is then untouched and the temporary file removed.
    bool Commit(std::string &error);
    // Drops the temporary file without touching the target.
    void Discard();
    bool IsOpen() const { return m_fd >= 0; }
    const std::string &GetPath() const { return m_path; }

    // Removes the temporary files of `path` left by saves that were killed before they ended:
    // those that no running writer holds locked (by FolderLock's flock), and on a folder that
    // several machines may share (FolderLock::IsShared) only those that nobody has written for ten
    // minutes by the share's own clock (the time it gives a file made there now: this machine's
    // may run ahead or behind), since a lock there may not reach the machine whose save writes the
    // file, or may be refused. Reports nothing.
    static void RemoveStaleTemporaryFiles(const std::string &path);
    // Whether writers may use unnamed temporary files where the file system allows them (true
    // unless a test turns it off to see the named ones).
    static void AllowUnnamedTemporaryFiles(bool allowed);
    // Whether this writer's temporary file is unnamed.
    bool IsUnnamed() const { return m_fd >= 0 && m_temp.empty(); }

private:
    bool Flush();
    bool WriteAll(const char *data, std::size_t size);

    std::string m_path;
    std::string m_target; // m_path with symbolic links followed
    std::string m_temp;
    int m_fd = -1;
    int m_errno = 0;
    std::vector<char> m_buffer;
    std::size_t m_used = 0;
    struct Syncer;
    std::uint64_t m_written = 0;    // bytes in the temporary file
    std::uint64_t m_syncedUpTo = 0; // bytes a sync has been asked for
    std::unique_ptr<Syncer> m_syncer; // made once a file grows large
    bool m_noSyncer = false;          // none could be started: Commit syncs the whole file
};

// What a program last read or wrote of a file, to tell later whether the file on disk is still
// that one: another program may have put a new file in its place, or written into it. The file
// is kept open, so that its inode number cannot pass to another file while the version is kept,
// and its size and modification and change times are kept beside it. "No file" is a version
// too: it matches while there is still none.
class FileVersion {
public:
    FileVersion() = default;
    ~FileVersion();
    FileVersion(const FileVersion &) = delete;
    FileVersion &operator=(const FileVersion &) = delete;
    FileVersion(FileVersion &&other) noexcept;
    FileVersion &operator=(FileVersion &&other) noexcept;

    // The file open as `fd` (the descriptor is duplicated, the caller keeps its own). False when
    // it cannot be looked at; no version is known then.
    bool Take(int fd);
    // The file at `path` as it is now (symbolic links followed), or "no file". False when it can
    // be neither opened nor found missing; no version is known then.
    bool Capture(const std::string &path);
    void Clear();
    bool IsKnown() const { return m_known; }
    // Whether the file at `path` is still this version: the same file with the same size and
    // times, or still none. False when no version is known. A regular file is opened to be looked
    // at, so that on a network share the server is asked, not what its client last saw.
    bool Matches(const std::string &path) const;

private:
    int m_fd = -1;
    bool m_known = false;
    bool m_absent = false;
    std::uint64_t m_device = 0, m_inode = 0;
    std::int64_t m_size = 0;
    std::int64_t m_modified = 0, m_changed = 0; // nanoseconds since the epoch
};
