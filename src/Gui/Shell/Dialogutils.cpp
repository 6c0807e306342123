/*
 * Sets up Qt file dialogs from a remembered path: each Setup function turns the path into a folder
 * (and, for saving, a file name) with the folder helpers, and OpenIn then points the dialog there.
 * SelectedPath reads the choice back, and EnableWhileFilled ties a button's enabled state to a
 * line edit's text. Each function returns at once on a null dialog, button or field.
 */
#include "Gui/Shell/Dialogutils.h"

#include <QDir>
#include <QAbstractButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QStringList>

namespace {

void OpenIn(QFileDialog *dialog, const std::string &folder, const std::string &fileName)
{
    // Where no folder can be reached (a work folder on a drive not there), the home folder, not
    // the folder the program was started from.
    dialog->setDirectory(folder.empty() ? QDir::homePath() : QString::fromStdString(folder));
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
    // Both strings start empty and are filled by the call before OpenIn uses them.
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
    // The folder goes in as the fallback, with an empty path in the first place.
    OpenIn(dialog, GetDialogFolder(std::string(), folder), std::string());
}

std::string SelectedPath(const QFileDialog *dialog)
{
    if (!dialog)
        return std::string();
    const QStringList files = dialog->selectedFiles();
    // Only the first entry is returned; in a dialog that picks several, the rest are dropped.
    return files.isEmpty() ? std::string() : files.first().toStdString();
}

void EnableWhileFilled(QAbstractButton *button, const QLineEdit *field, std::function<bool()> opens)
{
    if (!button || !field)
        return;
    // Captures opens by value, so the check outlives the caller's function object; an empty opens
    // counts as true.
    const auto follow = [button, opens](const QString &text) {
        button->setEnabled(!text.trimmed().isEmpty() && (!opens || opens()));
    };
    // Run once now so the button matches the text already in the field, before any edit.
    follow(field->text());
    // The button is the context, so the link ends when the button is destroyed.
    QObject::connect(field, &QLineEdit::textChanged, button, follow);
}
