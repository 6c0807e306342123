// Hooks through which the layers below the windows reach the user.
//
// The utilities report a failed file access and a failed matrix inversion with an error box, open
// documents with the desktop shell, and say when a save waits for another program. They cannot
// call the windows themselves, so the GUI installs these hooks at start-up. Without a hook
// installed the calls stay silent: an error box answers OK (1), a shell open reports failure and
// a wait is not told.
#pragma once

#include <functional>
#include <string>

namespace Utils {

// Shows an error message box; returns the pressed button as a message-box result code.
using ErrorBoxHook = std::function<int(const std::string &text, int buttons)>;
// Opens a file, folder or document with the desktop shell; returns true when it was handed over.
using ShellOpenHook = std::function<bool(const std::string &path)>;

// Told of a save that waits for another program's lock on the folder of its file: called with
// `ended` false once the wait has lasted a moment and then after every pause of it (a few
// milliseconds), and once with `ended` true when the wait is over, whether the lock was had or
// not. Called on the thread that saves; the program answers no events meanwhile.
using FolderWaitHook = std::function<void(const std::string &folder, bool ended)>;

void SetErrorBoxHook(ErrorBoxHook hook);
void SetShellOpenHook(ShellOpenHook hook);
// Installs the folder-wait hook (an empty one removes it); returns the hook it replaces.
FolderWaitHook SetFolderWaitHook(FolderWaitHook hook);

// Calls the installed error-box hook, or answers 1 (OK) when none is installed.
int CallErrorBox(const std::string &text, int buttons);
// Calls the installed shell-open hook, or answers false when none is installed.
bool CallShellOpen(const std::string &path);
// Calls the installed folder-wait hook, if any; what the hook raises goes no further.
void CallFolderWait(const std::string &folder, bool ended) noexcept;

} // namespace Utils
