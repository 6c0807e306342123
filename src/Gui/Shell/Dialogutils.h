// Prepares file, save and folder dialogs so that they open in a sensible folder whatever path
// the caller remembers (the folder rules are in Gui/Logic/DialogFolders.h).
#pragma once

#include <string>

#include "Gui/Logic/DialogFolders.h"

class QFileDialog;

// Cuts the path at its first " >", opens the dialog in GetDialogFolder(path, fallback) and
// clears its file name. An empty folder leaves the dialog's own.
void SetupOpenDialog(QFileDialog *dialog, const std::string &path, const std::string &fallbackFolder);
// Opens the dialog in the folder and with the name of GetSaveDialogFolderAndName.
void SetupSaveDialog(QFileDialog *dialog, const std::string &path, const std::string &fallbackFolder);
// Switches the dialog to picking folders, sets its title and opens it in the folder (when that
// exists), with no file name.
void SetupFolderDialog(QFileDialog *dialog, const std::string &title, const std::string &folder);

// The dialog's chosen file or folder as UTF-8, empty when there is none.
std::string SelectedPath(const QFileDialog *dialog);
