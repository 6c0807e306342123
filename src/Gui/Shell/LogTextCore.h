// The text engine shared by the log viewer window and the log viewer frame: find, replace,
// replace all, the line filter with its backup file, the status line, reading and writing
// plain and rich text files, and the style keys. The windows own the menus and the file dialogs.
#pragma once

#include <memory>

#include <QObject>
#include <QString>

#include "Gui/Logic/RtfConverter.h"

class QAction;
class QFileDialog;
class QMenu;
class QTemporaryFile;
class QTextDocument;
class QTextEdit;
class QWidget;
class TFindDialog;
class TReplaceDialog;

namespace Gui {

// A QTextDocument as paragraphs of styled runs and back.
RtfDocument DocumentToRtf(const QTextDocument &doc);
void RtfToDocument(const RtfDocument &rtf, QTextDocument &doc);

// The extensions of a file-dialog filter "description|patterns|...": for each pattern the text
// after "*." (patterns that then begin with "*" are skipped): "txt", "LOG", "rtf" for the log
// viewer's filter.
QStringList FilterExtensions(const QString &filter);
// The same filter in Qt's form ("Text Files (*.txt);;...").
QStringList QtNameFilters(const QString &filter);

class LogTextCore : public QObject {
    Q_OBJECT
public:
    // `frame`: the rules of the embeddable frame (Ctrl+B/I/U, Ctrl+F leaves the replace dialog
    // open, no hourglass); else those of the viewer window.
    LogTextCore(QTextEdit *edit, QWidget *window, bool frame);
    ~LogTextCore() override;

    TFindDialog *FindDialog = nullptr;
    TReplaceDialog *ReplaceDialog = nullptr;

    void OpenFind();
    void OpenReplace();
    void CloseDialogs();

    // Searches from the selection: downwards from its end to the end of the text, upwards the
    // nearest occurrence that ends at or before its start. A hit becomes the selection.
    bool Find(const QString &text, bool matchCase, bool wholeWord, bool down);
    void FindAgain();
    // Replaces the selection when it equals `find` character for character.
    bool ReplaceSelection(const QString &find, const QString &replacement);
    // Replaces every occurrence in the selection (or the whole text); returns the count.
    int ReplaceAll(const QString &find, const QString &replacement, bool matchCase, bool wholeWord,
                   bool &inSelection);
    // "3 replacements made throughout document", "1 replacement made throughout selection".
    static QString ReplaceAllText(int count, bool inSelection);

    // "Line: %d  Col: %d" of the selection start, from 1.
    QString StatusText() const;
    void RefreshStatus();

    // The line filter: asks for the phrase; OK filters what is shown (filters stack), Cancel
    // brings back the text from before the first filter.
    void Filter(QWidget *dialogOwner);
    bool ApplyFilter(const QString &phrase, bool caseSensitive);
    void RemoveFilter();
    bool Filtered() const { return filtered_; }
    QString FilterBackupFile() const;
    bool TextChanged = true;
    bool StopFilter = false;

    // The control's mode: rich text (styles kept, files written as .rtf) or plain text.
    void SetRichText(bool rich);
    bool RichText() const { return rich_; }

    // Reads a file into the control: rich text when `rich` and the file is an .rtf file, else as
    // text (UTF-8, or code page 1252 when it is not UTF-8).
    bool LoadFile(const QString &path, bool rich, QString &error);
    // Writes the text through a temporary file renamed into place.
    bool WriteFile(const QString &path, bool rich, QString &error) const;

    void AddLine(const QString &text);
    void AddLines(const QStringList &lines);
    void MoveToTop();
    void ToggleBold();
    void ToggleItalic();
    void ToggleUnderline();

    // The popup menu of the text with the items both windows share, connected: "Find",
    // "Replace", "Filter" (its dialog owned by `filterOwner`), separator, "Select All", "Copy",
    // "Paste", separator. The window appends its own items.
    struct PopupItems {
        QMenu *Menu;
        QAction *Find, *Replace, *Filter, *SelectAll, *Copy, *Paste;
    };
    PopupItems BuildPopupMenu(QWidget *filterOwner);
    static QAction *AddMenuItem(QMenu *menu, const QString &text, const char *name);
    // The windows' "Open File" and "Save File" dialogs (Qt's own, the same on every desktop).
    static void MakeFileDialogs(QWidget *parent, QFileDialog *&openDialog, QFileDialog *&saveDialog);

    // Prints the text on the default printer; `margins` keeps a tenth of the page clear around.
    void Print(const QString &title, bool margins);

signals:
    void StatusChanged(const QString &status);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FindFromDialog(bool fromReplaceDialog);

    QTextEdit *edit_;
    QWidget *window_;
    bool frame_;
    bool rich_ = false;
    bool filtered_ = false;
    std::unique_ptr<QTemporaryFile> backup_;
};

} // namespace Gui
