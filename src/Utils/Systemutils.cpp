#include "Utils/Systemutils.h"

#include "App/ApplicationConstants.h"
#include "Utils/UiHooks.h"
#include "Utils/Versioninfoutils.h"

#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

int ShellOpen(const std::string &file, const std::string & /*parameters*/)
{
    // Values above 32 are success, as callers of the shell have always tested.
    return Utils::CallShellOpen(file) ? 33 : 0;
}

bool ShellOpenFile(const std::string &file) { return ShellOpen(file, {}) > 32; }

bool ShellOpenFolder(const std::string &folder) { return ShellOpen(folder, {}) > 32; }

std::string GetMainWindowCaption(const std::string &extraText)
{
    std::string caption = std::string(CompanyShortName) + " - " + GetProgramName();
    if (!extraText.empty())
        caption += " " + extraText;
    caption += " - " + GetProgramVersion();
    return caption;
}

void BackupProgramFile(const std::string & /*programName*/, const std::string & /*versionText*/) {}

void ReleaseFreedMemory()
{
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

void KeepAllocatorThresholds()
{
#if defined(__GLIBC__)
    // Setting either stops glibc from moving both; set once, they hold for the rest of the run.
    // Above the pieces of 128 KiB that the viewer reads large texts in, which are then used
    // again rather than mapped and unmapped each (at glibc's starting 128 KiB, opening a large
    // file took half as long again), and twice that kept at an arena's end at most, as glibc
    // itself pairs them.
    static const bool kept = [] {
        constexpr int mapped = 1 << 20;
        ::mallopt(M_MMAP_THRESHOLD, mapped);
        ::mallopt(M_TRIM_THRESHOLD, 2 * mapped);
        return true;
    }();
    static_cast<void>(kept);
#endif
}
