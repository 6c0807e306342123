// Prepares file, save and folder dialogs so that they open in a sensible folder whatever path
// the caller remembers (the folder rules are in Gui/Logic/DialogFolders.h).
#pragma once

#include <functional>
#include <string>

#include "Gui/Logic/DialogFolders.h"

class QAbstractButton;
class QFileDialog;
class QLineEdit;

// Cuts the path at its first " >", opens the dialog in GetDialogFolder(path, fallback) and
// clears its file name. Where no folder can be reached, the dialog opens in the home folder.
void SetupOpenDialog(QFileDialog *dialog, const std::string &path, const std::string &fallbackFolder);
// Opens the dialog in the folder and with the name of GetSaveDialogFolderAndName.
void SetupSaveDialog(QFileDialog *dialog, const std::string &path, const std::string &fallbackFolder);
// Switches the dialog to picking folders, sets its title and opens it in the folder (when that
// exists; else the home folder), with no file name.
void SetupFolderDialog(QFileDialog *dialog, const std::string &title, const std::string &folder);

// A "..." button that shows what its field names (a CRS, a projection) is enabled only while the
// field names something and, when `opens` is given, while it says there is something to open (a
// field may name a record the database lacks); both are asked again whenever the field changes.
void EnableWhileFilled(QAbstractButton *button, const QLineEdit *field, std::function<bool()> opens = {});

// The dialog's chosen file or folder as UTF-8, empty when there is none.
std::string SelectedPath(const QFileDialog *dialog);
