// Station files as another program leaves them: written whole, in the order given, through a file
// renamed into place (a copy of an older version of the program, or a restore from a backup).
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Domain/Stations/KelvarinStation.h"

namespace TestSupport {

inline void WriteStationFileAsAnotherProgram(const std::string &path,
                                             const std::vector<KelvarinStation> &records)
{
    const std::string temporary = path + ".other";
    {
        std::ofstream out(temporary, std::ios::binary);
        out.write(reinterpret_cast<const char *>(records.data()),
                  static_cast<std::streamsize>(records.size() * sizeof(KelvarinStation)));
    }
    std::filesystem::rename(temporary, path);
}

} // namespace TestSupport
