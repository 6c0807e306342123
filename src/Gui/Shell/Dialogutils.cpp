#include "Gui/Shell/Dialogutils.h"

#include <QFileDialog>
#include <QStringList>

namespace {

void OpenIn(QFileDialog *dialog, const std::string &folder, const std::string &fileName)
{
    if (!folder.empty())
        dialog->setDirectory(QString::fromStdString(folder));
    dialog->selectFile(QString::fromStdString(fileName));
}

} // namespace

void SetupOpenDialog(QFileDialog *dialog, const std::string &path, const std::string &fallbackFolder)
{
    if (!dialog)
        return;
    OpenIn(dialog, GetDialogFolder(CutAtMarker(path), fallbackFolder), std::string());
}

void SetupSaveDialog(QFileDialog *dialog, const std::string &path, const std::string &fallbackFolder)
{
    if (!dialog)
        return;
    std::string name, folder;
    GetSaveDialogFolderAndName(path, fallbackFolder, name, folder);
    OpenIn(dialog, folder, name);
}

void SetupFolderDialog(QFileDialog *dialog, const std::string &title, const std::string &folder)
{
    if (!dialog)
        return;
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    dialog->setWindowTitle(QString::fromStdString(title));
    OpenIn(dialog, GetDialogFolder(std::string(), folder), std::string());
}

std::string SelectedPath(const QFileDialog *dialog)
{
    if (!dialog)
        return std::string();
    const QStringList files = dialog->selectedFiles();
    return files.isEmpty() ? std::string() : files.first().toStdString();
}
