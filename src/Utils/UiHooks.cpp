#include "Utils/UiHooks.h"

#include <mutex>
#include <utility>

namespace Utils {
namespace {
ErrorBoxHook &ErrorHook()
{
    static ErrorBoxHook hook;
    return hook;
}
ShellOpenHook &ShellHook()
{
    static ShellOpenHook hook;
    return hook;
}
// Saves may run off the GUI thread, so the folder-wait hook is read under a lock; it is called
// outside it, so that a hook may replace itself.
std::mutex &FolderWaitMutex()
{
    static std::mutex mutex;
    return mutex;
}
FolderWaitHook &FolderHook()
{
    static FolderWaitHook hook;
    return hook;
}
} // namespace

void SetErrorBoxHook(ErrorBoxHook hook) { ErrorHook() = std::move(hook); }
void SetShellOpenHook(ShellOpenHook hook) { ShellHook() = std::move(hook); }

FolderWaitHook SetFolderWaitHook(FolderWaitHook hook)
{
    const std::lock_guard<std::mutex> lock(FolderWaitMutex());
    std::swap(FolderHook(), hook);
    return hook;
}

int CallErrorBox(const std::string &text, int buttons)
{
    const auto &hook = ErrorHook();
    return hook ? hook(text, buttons) : 1;
}

bool CallShellOpen(const std::string &path)
{
    const auto &hook = ShellHook();
    return hook ? hook(path) : false;
}

void CallFolderWait(const std::string &folder, bool ended) noexcept
{
    // Telling a wait is a help, not part of the save: a hook that fails (no memory for its copy
    // or for the text it shows) is let go, and the save goes on. The end of a wait is told as the
    // wait's scope ends, where nothing may raise.
    try {
        FolderWaitHook hook;
        {
            const std::lock_guard<std::mutex> lock(FolderWaitMutex());
            hook = FolderHook();
        }
        if (hook)
            hook(folder, ended);
    } catch (...) {
    }
}

} // namespace Utils
