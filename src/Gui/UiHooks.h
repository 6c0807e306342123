// Start-up wiring between the windows and the layers below them.
#pragma once

#include <string>

class QUrl;

namespace Gui {

// Installs the hooks through which plain C++ code reaches the user: the error box
// (Utils::SetErrorBoxHook -> ErrorBox), the desktop shell (Utils::SetShellOpenHook ->
// QDesktopServices::openUrl) and the screen cursor (App::SetScreenCursorHook -> the
// application's override cursor, so TWaitCursor shows the busy cursor). Call once after the
// QApplication exists.
void InstallUiHooks();

// Makes "." the decimal separator of the C library for the whole run. QApplication sets the
// C locale from the environment when it is created, so call this right after creating it.
void ForceDotDecimalSeparator();

// The URL that the shell hook opens for a path: a URL with a scheme ("https:", "mailto:",
// "file:") as it stands, anything else as a local file.
QUrl ShellUrlFor(const std::string &pathOrUrl);

} // namespace Gui
