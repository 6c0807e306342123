#include "Utils/UiHooks.h"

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
} // namespace

void SetErrorBoxHook(ErrorBoxHook hook) { ErrorHook() = std::move(hook); }
void SetShellOpenHook(ShellOpenHook hook) { ShellHook() = std::move(hook); }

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

} // namespace Utils
