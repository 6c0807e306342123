// What the fuzz targets share: the input written to a file of the reader's own kind in a folder
// of the target's own (readers of outside files are fuzzed through the file system, as the
// program meets them).
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace FuzzSupport {

// A private folder per process, removed at exit.
inline const std::filesystem::path &Folder()
{
    static const struct Holder {
        std::filesystem::path path;
        Holder()
        {
            path = std::filesystem::temp_directory_path() / ("zelq_fuzz_" + std::to_string(::getpid()));
            std::filesystem::create_directories(path);
        }
        ~Holder()
        {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } holder;
    return holder.path;
}

inline std::string WriteInput(const std::string &name, const std::uint8_t *data, std::size_t size)
{
    const std::filesystem::path path = Folder() / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    return path.string();
}

} // namespace FuzzSupport
