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
    std::string folder = GetDirectoryName(path);
    if (folder.empty())
        folder = ".";
    std::string temp = (fs::path(folder) / ("." + GetFileName(path) + ".XXXXXX")).string();
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        error = "unable to create a temporary file beside " + path + ": " + std::strerror(errno);
        return false;
    }
    const char *data = content.data();
    std::size_t left = content.size();
    bool ok = true;
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    if (ok && ::fsync(fd) != 0)
        ok = false;
    if (::close(fd) != 0)
        ok = false;
    if (!ok) {
        error = "unable to write " + path + ": " + std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    // Keep the permissions of the file being replaced; a new file gets those of any file the
    // user creates (mkstemp made it private to the owner).
    std::error_code ec;
    const auto status = fs::status(fs::path(path), ec);
    if (!ec && fs::exists(status))
        fs::permissions(fs::path(temp), status.permissions(), ec);
    else
        fs::permissions(fs::path(temp), NewFilePermissions(), ec);
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        error = "unable to replace " + path + ": " + std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    error.clear();
    return true;
}
