// Hooks through which the layers below the windows reach the user.
//
// The utilities report a failed file access and a failed matrix inversion with an error box, and
// open documents with the desktop shell. They cannot call the windows themselves, so the GUI
// installs these hooks at start-up. Without a hook installed the calls stay silent: an error box
// answers OK (1) and a shell open reports failure.
#pragma once

#include <functional>
#include <string>

namespace Utils {

// Shows an error message box; returns the pressed button as a message-box result code.
using ErrorBoxHook = std::function<int(const std::string &text, int buttons)>;
// Opens a file, folder or document with the desktop shell; returns true when it was handed over.
using ShellOpenHook = std::function<bool(const std::string &path)>;

void SetErrorBoxHook(ErrorBoxHook hook);
void SetShellOpenHook(ShellOpenHook hook);

// Calls the installed error-box hook, or answers 1 (OK) when none is installed.
int CallErrorBox(const std::string &text, int buttons);
// Calls the installed shell-open hook, or answers false when none is installed.
bool CallShellOpen(const std::string &path);

} // namespace Utils
