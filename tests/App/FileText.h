// Whole-file text of the small ini files the settings tests write and inspect.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace AppTest {

// The file's bytes as they stand (empty when it cannot be read).
inline std::string ReadFile(const std::filesystem::path &p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteFile(const std::filesystem::path &p, const std::string &text)
{
    std::ofstream out(p, std::ios::binary);
    out << text;
}

} // namespace AppTest
