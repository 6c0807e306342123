// The text engine shared by the log viewer window and the log viewer frame: find, replace,
// replace all, the line filter with its backup file, the status line, reading and writing
// plain and rich text files, and the style keys. The windows own the menus and the file dialogs.
//
// The text control lays out only the lines it shows, so a report of hundreds of thousands of
// lines scrolls and jumps to its end at once. In the viewer window a long text (a file read, a
// filter, many lines added at once) is made ready off the window's thread: the window goes on
// painting and shows "Please wait" until the text is shown, and nothing acts on the text before.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <QObject>
#include <QPlainTextEdit>
#include <QString>

#include "Gui/Logic/RtfConverter.h"

class QAction;
class QFileDialog;
class QMenu;
class QMimeData;
class QTemporaryFile;
class QTextDocument;
class QWidget;
class TFindDialog;
class TReplaceDialog;

namespace Gui {

// A QTextDocument as paragraphs of styled runs and back.
RtfDocument DocumentToRtf(const QTextDocument &doc);
void RtfToDocument(const RtfDocument &rtf, QTextDocument &doc);

// Where Replace All replaces `find` in text[begin, end): from `begin`, each occurrence searched
// after the replacement of the one before, as the text then stands, so that a whole word is
// judged by the characters beside it then (the one before may be the end of the replacement just
// made). The positions are those in `text`; the replacements never overlap.
std::vector<qsizetype> ReplaceAllHits(const QString &text, const QString &find, const QString &replacement,
                                      qsizetype begin, qsizetype end, Qt::CaseSensitivity cs, bool wholeWord);

// The extensions of a file-dialog filter "description|patterns|...": for each pattern the text
// after "*." (patterns that then begin with "*" are skipped): "txt", "LOG", "rtf" for the log
// viewer's filter.
QStringList FilterExtensions(const QString &filter);
// The same filter in Qt's form ("Text Files (*.txt);;...").
QStringList QtNameFilters(const QString &filter);

// The viewers' text control: plain text laid out a line at a time as it is shown, with the styles
// of a rich text (bold, italic, underline) kept and drawn. In rich-text mode a rich text pasted
// keeps its styles; else only its characters are pasted.
class LogTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit LogTextEdit(QWidget *parent = nullptr);
    void setAcceptRichText(bool accept) { acceptRichText_ = accept; }
    bool acceptRichText() const { return acceptRichText_; }

protected:
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    bool acceptRichText_ = false;
};

class LogTextCore : public QObject {
    Q_OBJECT
public:
    // `frame`: the rules of the embeddable frame (Ctrl+B/I/U, Ctrl+F leaves the replace dialog
    // open, no hourglass, every text made ready in place); else those of the viewer window.
    LogTextCore(LogTextEdit *edit, QWidget *window, bool frame);
    ~LogTextCore() override;

    // A text of at least this many characters (a file of this many bytes) is made ready off the
    // window's thread in the viewer window.
    static qsizetype LargeText;
    // True while a text is being made ready (read, filtered) off the window's thread.
    bool Busy() const { return job_ != nullptr; }
    // Waits for the text being made ready and shows it; at once when none is.
    void Settle();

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
    // Replaces every occurrence in the selection (or the whole text), in one step that one undo
    // takes back; returns the count. The occurrences are those ReplaceAllHits finds. In the
    // viewer window a long run (ManyReplacements or more, or one that still runs after half a
    // second) is told by BusyChanged and ReplaceProgress. A run that fails (an allocation, an
    // observer of its progress) raises what failed, after it has taken back what it replaced and
    // shown the text again: the text is as it was, with nothing to redo. (Where memory still
    // lacks to take it back, the part replaced stays as one undo step more than before.)
    static qsizetype ManyReplacements;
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
    // Set by Escape: a running filter ends, keeping the lines it has kept so far.
    std::atomic<bool> StopFilter{false};

    // The control's mode: rich text (styles kept, files written as .rtf) or plain text.
    void SetRichText(bool rich);
    bool RichText() const { return rich_; }

    // Reads a file into the control: rich text when `rich` and the file is an .rtf file, else as
    // text (UTF-8, or code page 1252 when it is not UTF-8). False, with the reason, when the file
    // cannot be read; a long file read off the window's thread that fails there is told by
    // LoadFailed instead.
    bool LoadFile(const QString &path, bool rich, QString &error);
    // Writes the text through a temporary file renamed into place.
    bool WriteFile(const QString &path, bool rich, QString &error);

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

    // Prints the text on the application's printer at a reading size in the family of the
    // control's font, page by page (PrintText), with the busy cursor and a modal panel that
    // tells the page being printed and can stop the print. `margins` keeps a tenth of the page
    // clear around the text; else the text fills the printer's page area. With word wrap on the
    // lines wrap at words as the control shows them.
    void Print(const QString &title, bool margins);

    // The text as plain text, one "\n" per line break, each character where it stands in the
    // control: kept while the text is unchanged.
    const QString &PlainText();

signals:
    void StatusChanged(const QString &status);
    void BusyChanged(bool busy);
    // The share of a long file laid in so far, in percent, while it is read.
    void LoadProgress(int percent);
    // The share of a long Replace All done so far, in percent.
    void ReplaceProgress(int percent);
    void LoadFailed(const QString &path, const QString &error);
    // Sent by the thread that makes a text ready when the window's thread waits for what it has
    // handed over; queued to Step. It carries nothing: what it announces lies in the job, under
    // the job's mutex, as a queued call's own data (its arguments, a functor's captures) would be
    // handed over through Qt's event queue, whose locks ThreadSanitizer does not see.
    void PiecesReady(QPrivateSignal);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Job;
    void FindFromDialog(bool fromReplaceDialog);
    // Runs `job`: in steps, off the window's thread as far as it can be, when `large` in the
    // viewer window; else at once.
    void Start(std::shared_ptr<Job> job, bool large);
    // Lays in what the work has handed over, for a few milliseconds (or all of it, when `whole`).
    void Step(bool whole = false);
    void Begin(Job &job);
    void Finish();
    void Cancel();
    // Shows `document` (taken over); the document shown before goes unless it is the text from
    // before the filter.
    void SetDocument(QTextDocument *document);
    // The text shown is new and is `plainText`: the caret goes to its start.
    void ShowText(QString plainText);
    void EndFilter();
    // The way out of a Replace All that failed: closes its edit when `editOpen`, takes back what
    // it replaced (an undo step more than `stepsBefore`), and shows the text again when it was
    // hidden (`shown`). Raises nothing: the failure that brought it here is the one told.
    void WithdrawReplaceAll(QTextCursor &edit, bool editOpen, int stepsBefore, bool shown) noexcept;

    LogTextEdit *edit_;
    QWidget *window_;
    bool frame_;
    bool rich_ = false;
    bool filtered_ = false;
    std::unique_ptr<QTemporaryFile> backup_;
    // While a filter is active: the text from before the first filter, shown again by Cancel.
    QTextDocument *unfiltered_ = nullptr;
    QString unfilteredText_;
    bool unfilteredModified_ = false;
    QString text_;
    bool textKnown_ = false;
    std::shared_ptr<Job> job_;
    std::thread worker_;
};

} // namespace Gui
