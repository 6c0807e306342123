#include "Utils/Fileutils.h"

#include "Utils/Pathutils.h"
#include "Utils/Stringutils.h"
#include "Utils/UiHooks.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fnmatch.h>
#include <fstream>
#include <new>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The permissions open() gives a new file: read-write for all, less the process's umask. The
// mask is read from /proc rather than by setting and resetting it, which would race with other
// threads creating files; without /proc the usual mask 022 is assumed.
fs::perms NewFilePermissions()
{
    unsigned mask = 022;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Umask:", 0) == 0) {
            const std::string digits = TrimText(line.substr(6));
            unsigned value = 0;
            const auto [ptr, err] =
                std::from_chars(digits.data(), digits.data() + digits.size(), value, 8);
            if (err == std::errc() && ptr == digits.data() + digits.size())
                mask = value & 0777;
            break;
        }
    }
    return static_cast<fs::perms>(0666u & ~mask);
}

} // namespace

int ShowFileAccessError(const std::string &path)
{
    const int error = errno;
    std::string text;
    if (error <= 0)
        text = "Unable to access file - " + path;
    else
        text = "File: " + path + " - " + std::strerror(error);
    return Utils::CallErrorBox(text, 1);
}

std::string StripToBaseFileName(const std::string &path) { return GetFileNameWithoutExtension(path); }

std::string StripToFolder(const std::string &path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

char *StripToBaseFileName(char *path)
{
    if (path == nullptr)
        return nullptr;
    const std::string result = StripToBaseFileName(std::string(path));
    std::memcpy(path, result.c_str(), result.size() + 1); // a part of the path: never longer
    return path;
}

char *StripToFolder(char *path)
{
    if (path == nullptr)
        return nullptr;
    const std::string result = StripToFolder(std::string(path));
    std::memcpy(path, result.c_str(), result.size() + 1);
    return path;
}

std::int64_t GetFileLength(std::FILE *stream)
{
    if (stream == nullptr)
        return -1;
    const off_t position = ftello(stream);
    if (position < 0 || fseeko(stream, 0, SEEK_END) != 0)
        return -1;
    const off_t length = ftello(stream);
    fseeko(stream, position, SEEK_SET);
    return length;
}

std::vector<std::string> ListFolder(const std::string &folder, const std::string &mask)
{
    std::vector<std::string> names;
    // "*.*" has always meant every name, also one without a dot.
    const std::string pattern = (mask.empty() || mask == "*.*") ? std::string("*") : mask;
    std::error_code ec;
    fs::directory_iterator it(fs::path(folder), ec);
    if (ec)
        return names;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec)
            break;
        const std::string name = it->path().filename().string();
        if (name == "." || name == "..")
            continue;
        if (fnmatch(pattern.c_str(), name.c_str(), 0) == 0)
            names.push_back(name);
    }
    return names;
}

bool ReadTextFileLines(const std::string &path, std::vector<std::string> &lines)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::vector<std::string> read;
    try {
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            read.push_back(std::move(line));
            line.clear();
        }
    } catch (const std::bad_alloc &) {
        return false;
    }
    if (in.bad())
        return false;
    lines.insert(lines.end(), std::make_move_iterator(read.begin()),
                 std::make_move_iterator(read.end()));
    return true;
}

bool WriteFileAtomically(const std::string &path, const std::string &content, std::string &error)
{
    error.clear();
    AtomicFileWriter writer(path);
    if (!writer.Open(error))
        return false;
    writer.Write(content);
    return writer.Commit(error);
}

namespace {
constexpr std::size_t kWriterBufferSize = 1 << 20;
}

AtomicFileWriter::AtomicFileWriter(std::string path) : m_path(std::move(path)) {}

AtomicFileWriter::~AtomicFileWriter() { Discard(); }

bool AtomicFileWriter::Open(std::string &error)
{
    Discard();
    std::string folder = GetDirectoryName(m_path);
    if (folder.empty())
        folder = ".";
    m_temp = (fs::path(folder) / ("." + GetFileName(m_path) + ".XXXXXX")).string();
    m_fd = mkstemp(m_temp.data());
    if (m_fd < 0) {
        error = "unable to create a temporary file beside " + m_path + ": " + std::strerror(errno);
        m_temp.clear();
        return false;
    }
    m_errno = 0;
    m_used = 0;
    m_buffer.resize(kWriterBufferSize);
    return true;
}

bool AtomicFileWriter::WriteAll(const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(m_fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            m_errno = errno;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool AtomicFileWriter::Flush()
{
    if (m_used == 0)
        return true;
    const bool ok = WriteAll(m_buffer.data(), m_used);
    m_used = 0;
    return ok;
}

bool AtomicFileWriter::Write(const void *data, std::size_t size)
{
    if (m_fd < 0 || m_errno != 0)
        return false;
    const char *bytes = static_cast<const char *>(data);
    if (m_used + size <= m_buffer.size()) {
        std::memcpy(m_buffer.data() + m_used, bytes, size);
        m_used += size;
        return true;
    }
    if (!Flush())
        return false;
    if (size >= m_buffer.size())
        return WriteAll(bytes, size);
    std::memcpy(m_buffer.data(), bytes, size);
    m_used = size;
    return true;
}

bool AtomicFileWriter::Commit(std::string &error)
{
    if (m_fd < 0) {
        error = "unable to write " + m_path + ": the file is not open";
        return false;
    }
    bool ok = m_errno == 0 && Flush();
    if (ok && ::fsync(m_fd) != 0) {
        m_errno = errno;
        ok = false;
    }
    if (::close(m_fd) != 0 && ok) {
        m_errno = errno;
        ok = false;
    }
    m_fd = -1;
    if (!ok) {
        error = "unable to write " + m_path + ": " + std::strerror(m_errno);
        Discard();
        return false;
    }
    // Keep the permissions of the file being replaced; a new file gets those of any file the
    // user creates (mkstemp made it private to the owner).
    std::error_code ec;
    const auto status = fs::status(fs::path(m_path), ec);
    if (!ec && fs::exists(status))
        fs::permissions(fs::path(m_temp), status.permissions(), ec);
    else
        fs::permissions(fs::path(m_temp), NewFilePermissions(), ec);
    if (std::rename(m_temp.c_str(), m_path.c_str()) != 0) {
        error = "unable to replace " + m_path + ": " + std::strerror(errno);
        Discard();
        return false;
    }
    m_temp.clear();
    m_buffer.clear();
    m_buffer.shrink_to_fit();
    return true;
}

void AtomicFileWriter::Discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temp.empty()) {
        ::unlink(m_temp.c_str());
        m_temp.clear();
    }
    m_used = 0;
}
