// Start-up wiring between the windows and the layers below them, and the bridge from window
// controls to the text utilities (number fields, check boxes, item lists).
#pragma once

#include <string>
#include <vector>

class QAbstractButton;
class QComboBox;
class QListWidget;
class QUrl;
class QWidget;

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

// ---- Reading and filling window controls ------------------------------------------------------
// The number fields of the dialogs are read with "." as the decimal separator whatever the
// user's regional settings, exactly as the files are (TrimmedTextToFloat/TrimmedTextToInt).

// The text a control shows (line edit, combo box, spin box, label, plain or rich text edit,
// button), as UTF-8 with blanks and control characters removed at both ends; empty for a null
// control or one that shows no text.
std::string GetTrimmedControlText(const QWidget *control);
// TrimmedTextToFloat / TrimmedTextToInt of the control's text: the default when the field does
// not hold a number.
double ControlTextToFloat(const QWidget *control, double defaultValue);
int ControlTextToInt(const QWidget *control, int defaultValue);
// Whether a check box (or any checkable button) is ticked; false for a null control.
bool IsChecked(const QAbstractButton *checkBox);

// Replaces the items of a combo box or list by the texts, in order; returns their number.
int FillStrings(const std::vector<std::string> &texts, QComboBox *control);
int FillStrings(const std::vector<std::string> &texts, QListWidget *control);

} // namespace Gui
