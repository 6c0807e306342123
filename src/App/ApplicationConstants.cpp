#include "App/ApplicationConstants.h"

#include <utility>

#include "Utils/Pathutils.h"

std::string DefaultDatabasesPath()
{
#ifdef _WIN32
    return WindowsDefaultDatabasesPath;
#else
    std::string folder = GetDefaultDatabasesFolder();
    // Without a home folder there is no per-user data folder: keep the data beside the program.
    if (folder.empty())
        folder = GetProgramFolder() + "/Databases";
    return folder;
#endif
}

namespace App {
namespace {
// Function-local statics: safe to use from other units' static initialisation.
ScreenCursorHook &CursorHook()
{
    static ScreenCursorHook hook;
    return hook;
}
int &CurrentCursor()
{
    static int cursor = crDefault;
    return cursor;
}
} // namespace

void SetScreenCursorHook(ScreenCursorHook hook) { CursorHook() = std::move(hook); }

int GetScreenCursor() { return CurrentCursor(); }

void SetScreenCursor(int cursor)
{
    CurrentCursor() = cursor;
    if (const auto &hook = CursorHook())
        hook(cursor);
}

} // namespace App

TWaitCursor::TWaitCursor() : saved_(App::GetScreenCursor())
{
    App::SetScreenCursor(App::crHourGlass);
}

TWaitCursor::~TWaitCursor()
{
    // The hook belongs to the windows; a failure there must not escape a destructor.
    try {
        App::SetScreenCursor(saved_);
    } catch (...) {
    }
}
