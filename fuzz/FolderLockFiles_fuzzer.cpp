// libFuzzer target: the files of arbitrary bytes that the folder lock reads and others may write,
// met by a save on a share: this machine's record of its boots (the bytes before the first NUL
// byte) and a lock file (the bytes after it). The save either takes the lock, and the folder is
// empty once it lets go, or is refused, and the lock file is as it was.
#include "Utils/FolderLock.h"

#include "FuzzSupport.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const bool asAMachineOnAShare = [] {
        FolderLock::ReplaceShareCheck([](int) { return true; });
        FolderLock::ReplaceMachineName("machine-a");
        FolderLock::ReplaceBoot("boot-now");
        ::setenv("XDG_STATE_HOME", (FuzzSupport::Folder() / "state").c_str(), 1);
        return true;
    }();
    (void)asAMachineOnAShare;
    const fs::path share = FuzzSupport::Folder() / "share";
    std::error_code ec;
    fs::remove_all(share, ec);
    fs::remove_all(FuzzSupport::Folder() / "state", ec);
    fs::create_directories(share, ec);
    fs::create_directories(FuzzSupport::Folder() / "state" / "ZELQ", ec);
    const auto *bytes = static_cast<const std::uint8_t *>(data);
    const std::uint8_t *split = std::find(bytes, bytes + size, std::uint8_t{0});
    if (split != bytes + size) {
        FuzzSupport::WriteInput("state/ZELQ/boots", bytes, static_cast<std::size_t>(split - bytes));
        ++split;
    } else {
        split = bytes;
    }
    const std::string lock(reinterpret_cast<const char *>(split), static_cast<std::size_t>(bytes + size - split));
    const std::string lockFile =
        FuzzSupport::WriteInput("share/" + std::string(FolderLock::LockFileName), split,
                                static_cast<std::size_t>(bytes + size - split));
    FolderLock save;
    std::string error;
    if (save.Acquire((share / "site.stn").string(), error, std::chrono::milliseconds(0))) {
        save.Release();
        if (!fs::is_empty(share, ec))
            std::abort();
    } else {
        std::ifstream in(lockFile, std::ios::binary);
        if (std::string(std::istreambuf_iterator<char>(in), {}) != lock)
            std::abort();
    }
    return 0;
}
