// Helpers of the station tests: records, raw files and a file-size limit that makes writes fail.
#pragma once

#include <csignal>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <sys/resource.h>

#include "Domain/Stations/KelvarinStation.h"

namespace StationTest {

inline KelvarinStation MakeStation(int code, const std::string &name)
{
    KelvarinStation s;
    s.code = code;
    s.SetName(name);
    s.geog_crs_code = 4326;
    s.geog_uom_code = 9108;
    s.height_uom_code = s.geocen_uom_code = s.grid_uom_code = s.elevation_uom_code = 9001;
    return s;
}

// A card of 80 blanks with texts placed at 1-based columns.
inline std::string Card(std::initializer_list<std::pair<int, std::string>> parts)
{
    std::string card(80, ' ');
    for (const auto &[column, text] : parts)
        card.replace(static_cast<std::size_t>(column - 1), text.size(), text);
    return card;
}

inline std::string FileBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteBytes(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// While it lives, files of this process cannot grow beyond `bytes` (writes past it fail with
// EFBIG instead of raising SIGXFSZ): a full disk that also stops root.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

} // namespace StationTest
