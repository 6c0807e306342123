#include "Gui/Shell/LogTextCore.h"

#include <deque>
#include <mutex>
#include <new>
#include <optional>
#include <vector>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <QPlainTextDocumentLayout>
#include <QTextDocumentFragment>
#include <QThread>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QLineEdit>
#include <QPointer>
#include <QPrinter>
#include <QProgressDialog>
#include <QSaveFile>
#include <QScrollBar>
#include <QTemporaryFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QDir>

#include "App/ApplicationConstants.h"
#include "Gui/MessageBoxes.h"
#include "Gui/Shell/DialogForm.h"
#include "Gui/Shell/FindReplaceDialogs.h"
#include "Gui/Shell/Printing.h"
#include "Gui/Shell/TextPrinting.h"
#include "Gui/Shell/WorkProgress.h"
#include "Utils/Cp1252.h"
#include "Utils/Stringutils.h"
#include "Utils/Systemutils.h"
#include "Utils/Utf8.h"

namespace Gui {

// ---- Conversions ----------------------------------------------------------------------------------

RtfDocument DocumentToRtf(const QTextDocument &doc)
{
    RtfDocument out;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        RtfParagraph para;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid())
                continue;
            const QTextCharFormat f = frag.charFormat();
            RtfRun run;
            run.text = frag.text().replace(QChar::LineSeparator, '\n').toStdString();
            run.bold = f.fontWeight() >= QFont::Bold;
            run.italic = f.fontItalic();
            run.underline = f.fontUnderline();
            para.runs.push_back(std::move(run));
        }
        out.push_back(std::move(para));
    }
    return out;
}

void RtfToDocument(const RtfDocument &rtf, QTextDocument &doc)
{
    doc.clear();
    QTextCursor cursor(&doc);
    cursor.beginEditBlock();
    bool first = true;
    for (const RtfParagraph &para : rtf) {
        if (!first)
            cursor.insertBlock();
        first = false;
        for (const RtfRun &run : para.runs) {
            QTextCharFormat f;
            f.setFontWeight(run.bold ? QFont::Bold : QFont::Normal);
            f.setFontItalic(run.italic);
            f.setFontUnderline(run.underline);
            cursor.insertText(QString::fromStdString(run.text), f);
        }
    }
    cursor.endEditBlock();
}

QStringList FilterExtensions(const QString &filter)
{
    QStringList out;
    const QStringList parts = filter.split('|');
    for (int i = 1; i < parts.size(); i += 2) {
        const int star = parts[i].indexOf("*.");
        if (star < 0)
            continue;
        QString ext = parts[i].mid(star + 2);
        const int semi = ext.indexOf(';');
        if (semi >= 0)
            ext.truncate(semi);
        if (ext.isEmpty() || ext.startsWith('*'))
            continue;
        out << ext;
    }
    return out;
}

QStringList QtNameFilters(const QString &filter)
{
    QStringList out;
    const QStringList parts = filter.split('|');
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            continue;
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        if (patterns == "*.*")
            patterns = "*";
        QString description = parts[i];
        const int paren = description.indexOf('(');
        if (paren >= 0)
            description = description.left(paren).trimmed();
        out << description + " (" + patterns + ")";
    }
    return out;
}

// ---- The text control ---------------------------------------------------------------------------------

LogTextEdit::LogTextEdit(QWidget *parent) : QPlainTextEdit(parent) {}

bool LogTextEdit::canInsertFromMimeData(const QMimeData *source) const
{
    return (acceptRichText_ && source->hasHtml()) || QPlainTextEdit::canInsertFromMimeData(source);
}

void LogTextEdit::insertFromMimeData(const QMimeData *source)
{
    if (!acceptRichText_ || !source->hasHtml() || isReadOnly()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    textCursor().insertFragment(QTextDocumentFragment::fromHtml(source->html(), document()));
    ensureCursorVisible();
}

// ---- Texts made ready -----------------------------------------------------------------------------------

namespace {

// Lines looked through between two looks at whether the work is to end.
constexpr int LinesBetweenChecks = 4096;
// Characters of text handed to the window's thread at a time: a few milliseconds of laying in.
constexpr qsizetype PieceCharacters = 1 << 16;
// Bytes of a file read at a time.
constexpr qint64 ReadBytes = 1 << 20;
// The window's thread lays in text for at most this long before it paints and handles input.
constexpr qint64 StepMilliseconds = 10;
// Lines whose layout is made ready at a time for a document about to be shown again.
constexpr int LayoutsPerStep = 2048;

// The system's temporary folder as the environment names it ($TMPDIR, else /tmp). Qt's own
// answer is empty for a $TMPDIR that does not exist, which would put the file in the root folder.
QString TemporaryFolder()
{
    const QString named = qEnvironmentVariable("TMPDIR");
    return named.isEmpty() ? QDir::tempPath() : QDir::cleanPath(named);
}

QTextDocument *NewDocument()
{
    auto *document = new QTextDocument;
    document->setDocumentLayout(new QPlainTextDocumentLayout(document));
    return document;
}

// The text as the control gives it back as plain text: every line break a "\n", a no-break
// space a space. "\r\n" has become "\n" before.
void AsPlainText(QString &text)
{
    for (QChar &c : text) {
        switch (c.unicode()) {
        case u'\r':
        case 0xfdd0:
        case 0xfdd1:
        case QChar::ParagraphSeparator:
        case QChar::LineSeparator:
            c = u'\n';
            break;
        case QChar::Nbsp:
            c = u' ';
            break;
        default:
            break;
        }
    }
}

// Where a piece of about `size` characters from `at` ends: after a line break, or at `end`.
template <class Text>
qsizetype PieceEnd(const Text &text, qsizetype at, qsizetype end, qsizetype size)
{
    if (end - at <= size)
        return end;
    const qsizetype lineEnd = text.indexOf('\n', at + size);
    return lineEnd < 0 || lineEnd >= end ? end : lineEnd + 1;
}

} // namespace

// Work on a text. Off the window's thread (or at once for a short text) `work` reads, decodes or
// filters and hands the text over in pieces; on the window's thread the pieces are laid into a
// new document a few milliseconds at a time, so that the window goes on painting, and `done`
// shows the result. A document about to be shown again has the layouts of its lines made
// beforehand in the same short steps.
struct LogTextCore::Job {
    std::function<void(Job &)> work;
    std::function<void(Job &)> begin; // the new document exists: show it
    std::function<void(Job &)> done;
    std::atomic<bool> abandon{false};  // the result is no longer wanted
    std::atomic<bool> *stop = nullptr; // when set, the work ends early with what it has

    // Called by the work.
    void Put(QString piece)
    {
        if (piece.isEmpty())
            return;
        piece.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        QString plain = piece;
        AsPlainText(plain);
        text += plain;
        Hand(std::move(piece), false);
    }
    void End() { Hand(QString(), true); }
    // Everything handed over so far is void: the text starts again.
    void Restart()
    {
        text.clear();
        Hand(QString(), false);
    }

    // Between the threads, under the mutex.
    std::mutex mutex;
    std::deque<QString> pieces;
    bool finished = false;
    bool waiting = true; // the window's thread waits for a piece: tell it
    std::function<void()> wake;

    // Written by the work before it ends.
    QString text; // the document's plain text
    QString error;
    std::unique_ptr<QTemporaryFile> backup; // a filter's, written by the work

    // The window's thread.
    QTextDocument *document = nullptr;
    QTextCursor cursor;
    QTextDocument *prepare = nullptr; // a document whose line layouts are made ready
    QTextBlock next;
    bool stepped = false; // made ready in steps, the window showing "Please wait"
    // A file read: its characters expected (its size), those laid in, and the share last told.
    qint64 expected = 0;
    qint64 laidIn = 0;
    int toldPercent = -1;

private:
    void Hand(QString piece, bool last)
    {
        bool tell = false;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            if (last)
                finished = true;
            else
                pieces.push_back(std::move(piece)); // an empty piece starts the text again
            tell = waiting;
            waiting = false;
        }
        if (tell && wake)
            wake();
    }
};

// ---- The engine ---------------------------------------------------------------------------------------

qsizetype LogTextCore::LargeText = 1 << 20;

LogTextCore::LogTextCore(LogTextEdit *edit, QWidget *window, bool frame)
    : QObject(edit), edit_(edit), window_(window), frame_(frame)
{
    FindDialog = new TFindDialog(window);
    ReplaceDialog = new TReplaceDialog(window);
    connect(FindDialog, &TFindDialog::FindNext, this, [this] { FindFromDialog(false); });
    connect(ReplaceDialog, &TReplaceDialog::FindNext, this, [this] { FindFromDialog(true); });
    connect(ReplaceDialog, &TReplaceDialog::Replace, this, [this] {
        ReplaceSelection(ReplaceDialog->FindText(), ReplaceDialog->ReplaceText());
    });
    connect(ReplaceDialog, &TReplaceDialog::ReplaceAll, this, [this] {
        bool inSelection = false;
        int n = 0;
        // A run that failed has taken back what it replaced; where it could not (memory still
        // short), the text tells: it has one undo step more than before.
        const int stepsBefore = edit_->document()->availableUndoSteps();
        const auto refused = [this, stepsBefore](const std::string &reason) {
            const bool partLeft = edit_->document()->availableUndoSteps() > stepsBefore;
            ErrorBox("Unable to replace all: " + reason + ".\n\n" +
                     (partLeft ? "Part of the occurrences were replaced and could not be taken "
                                 "back: Undo takes them back in one step."
                               : "The text is as it was: nothing was replaced."));
        };
        try {
            n = ReplaceAll(ReplaceDialog->FindText(), ReplaceDialog->ReplaceText(),
                           ReplaceDialog->MatchCase(), ReplaceDialog->WholeWord(), inSelection);
        } catch (const std::exception &e) {
            std::string reason;
            SetFailureText(reason, [&e] { return ExceptionText(e); });
            refused(reason);
            return;
        } catch (...) {
            refused(UnknownFailureText);
            return;
        }
        InformationBox(ReplaceAllText(n, inSelection));
    });
    connect(edit_->document(), &QTextDocument::contentsChanged, this, [this] {
        TextChanged = true;
        textKnown_ = false;
    });
    connect(edit_, &QPlainTextEdit::cursorPositionChanged, this, &LogTextCore::RefreshStatus);
    connect(this, &LogTextCore::PiecesReady, this, [this] { Step(); }, Qt::QueuedConnection);
    edit_->installEventFilter(this);
    edit_->viewport()->installEventFilter(this);
    window_->installEventFilter(this);
    // Nothing is left running when the program ends.
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &LogTextCore::Cancel);
    SetRichText(false);
}

LogTextCore::~LogTextCore()
{
    // The windows are going too: they are told nothing more.
    blockSignals(true);
    Cancel();
}

void LogTextCore::Start(std::shared_ptr<Job> job, bool large)
{
    Cancel();
    job_ = job;
    bool stepped = large && !frame_;
    if (stepped) {
        job->wake = [this] { emit PiecesReady(QPrivateSignal()); };
        if (job->work) {
            // The worker's arena gives back what the text took once the text goes.
            KeepAllocatorThresholds();
            try {
                // This object waits for the worker before it goes, so it is here to be told.
                worker_ = std::thread([job] {
                    try {
                        job->work(*job);
                    } catch (const std::bad_alloc &) {
                        job->error = "Not enough memory to hold the text";
                        job->End();
                    }
                });
            } catch (const std::system_error &) {
                stepped = false; // no thread to be had: the text is made ready here
                job->wake = nullptr;
            }
        }
    }
    if (!stepped) {
        if (job->work)
            job->work(*job);
        Settle();
        return;
    }
    job->stepped = true;
    emit BusyChanged(true);
    RefreshStatus();
    if (!job->work)
        job->wake();
}

void LogTextCore::Step(bool whole)
{
    const std::shared_ptr<Job> job = job_;
    if (!job)
        return;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (job->prepare) {
            for (int n = 0; n < LayoutsPerStep && job->next.isValid(); ++n) {
                job->next.layout();
                job->next = job->next.next();
            }
            if (!job->next.isValid()) {
                Finish();
                return;
            }
        } else {
            QString piece;
            bool end = false;
            {
                const std::lock_guard<std::mutex> lock(job->mutex);
                if (!job->pieces.empty()) {
                    piece = std::move(job->pieces.front());
                    job->pieces.pop_front();
                } else if (job->finished) {
                    end = true;
                } else {
                    job->waiting = true; // the worker tells when the next piece is there
                    return;
                }
            }
            if (end) {
                Finish();
                return;
            }
            if (!job->document)
                Begin(*job);
            if (piece.isEmpty()) {
                job->document->clear();
                job->laidIn = 0;
            } else {
                job->cursor.insertText(piece);
                job->laidIn += piece.size();
            }
            if (job->expected > 0) {
                const int percent = static_cast<int>(std::min<qint64>(job->laidIn * 100 / job->expected, 100));
                if (percent != job->toldPercent) {
                    job->toldPercent = percent;
                    emit LoadProgress(percent);
                }
            }
        }
        if (!whole && clock.elapsed() >= StepMilliseconds) {
            // Paint and handle what is waiting, then go on.
            QMetaObject::invokeMethod(this, [this] { Step(); }, Qt::QueuedConnection);
            return;
        }
    }
}

void LogTextCore::Begin(Job &job)
{
    job.document = NewDocument();
    job.document->setUndoRedoEnabled(false);
    job.cursor = QTextCursor(job.document);
    if (job.begin)
        job.begin(job);
}

void LogTextCore::Finish()
{
    if (worker_.joinable())
        worker_.join();
    const std::shared_ptr<Job> job = std::move(job_);
    job_.reset();
    if (!job)
        return;
    if (!job->prepare && job->error.isEmpty() && !job->document)
        Begin(*job);
    if (job->document) {
        job->document->setUndoRedoEnabled(true);
        job->document->setModified(false);
    }
    if (job->stepped)
        emit BusyChanged(false);
    job->done(*job);
}

void LogTextCore::Settle()
{
    while (job_) {
        if (worker_.joinable())
            worker_.join();
        Step(true);
    }
}

void LogTextCore::Cancel()
{
    if (!job_)
        return;
    job_->abandon = true;
    if (worker_.joinable())
        worker_.join();
    job_.reset();
    emit BusyChanged(false);
}

void LogTextCore::SetDocument(QTextDocument *document)
{
    QTextDocument *shown = edit_->document();
    if (shown == document)
        return;
    const bool ours = shown->parent() == this && shown != unfiltered_;
    disconnect(shown, nullptr, this, nullptr);
    document->setParent(this);
    // A document made here starts in the application's font: it is shown in the control's own
    // (the fixed-width font of the viewers).
    if (document->defaultFont() != edit_->font())
        document->setDefaultFont(edit_->font());
    edit_->setDocument(document);
    if (ours)
        delete shown;
    connect(document, &QTextDocument::contentsChanged, this, [this] {
        TextChanged = true;
        textKnown_ = false;
    });
    TextChanged = true;
    textKnown_ = false;
}

void LogTextCore::ShowText(QString plainText)
{
    text_ = std::move(plainText);
    textKnown_ = true;
    TextChanged = true;
    QTextCursor start(edit_->document());
    edit_->setTextCursor(start);
}

const QString &LogTextCore::PlainText()
{
    if (!textKnown_) {
        text_ = edit_->document()->toPlainText();
        textKnown_ = true;
    }
    return text_;
}

void LogTextCore::SetRichText(bool rich)
{
    rich_ = rich;
    edit_->setAcceptRichText(rich);
}

void LogTextCore::OpenFind()
{
    if (!frame_)
        ReplaceDialog->hide();
    const QString selected = edit_->textCursor().selectedText();
    if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator))
        FindDialog->FindEdit->setText(selected);
    FindDialog->show();
    FindDialog->raise();
    FindDialog->FindEdit->setFocus();
}

void LogTextCore::OpenReplace()
{
    FindDialog->hide();
    ReplaceDialog->show();
    ReplaceDialog->raise();
    ReplaceDialog->FindEdit->setFocus();
}

void LogTextCore::CloseDialogs()
{
    FindDialog->hide();
    ReplaceDialog->hide();
}

void LogTextCore::FindFromDialog(bool fromReplaceDialog)
{
    if (fromReplaceDialog)
        Find(ReplaceDialog->FindText(), ReplaceDialog->MatchCase(), ReplaceDialog->WholeWord(), true);
    else
        Find(FindDialog->FindText(), FindDialog->MatchCase(), FindDialog->WholeWord(),
             FindDialog->Down());
}

void LogTextCore::FindAgain()
{
    FindFromDialog(false);
}

namespace {

bool IsWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == '_';
}

bool IsWholeWordAt(const QString &text, qsizetype at, qsizetype n)
{
    return (at == 0 || !IsWordChar(text[at - 1])) &&
           (at + n >= text.size() || !IsWordChar(text[at + n]));
}

// The first occurrence at or after `from` that ends at or before `end`; -1 when none.
qsizetype FindForward(const QString &text, const QString &what, qsizetype from, qsizetype end,
                      Qt::CaseSensitivity cs, bool wholeWord)
{
    const qsizetype n = what.size();
    for (qsizetype at = text.indexOf(what, from, cs); at >= 0 && at + n <= end;
         at = text.indexOf(what, at + 1, cs))
        if (!wholeWord || IsWholeWordAt(text, at, n))
            return at;
    return -1;
}

} // namespace

bool LogTextCore::Find(const QString &what, bool matchCase, bool wholeWord, bool down)
{
    if (what.isEmpty())
        return false;
    Settle();
    std::unique_ptr<TWaitCursor> wait;
    if (!frame_)
        wait = std::make_unique<TWaitCursor>();
    const QString &text = PlainText();
    const QTextCursor sel = edit_->textCursor();
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const qsizetype n = what.size();
    qsizetype hit = -1;
    if (down) {
        hit = FindForward(text, what, sel.selectionEnd(), text.size(), cs, wholeWord);
    } else {
        for (qsizetype from = sel.selectionStart() - n; from >= 0;) {
            const qsizetype at = text.lastIndexOf(what, from, cs);
            if (at < 0)
                break;
            if (!wholeWord || IsWholeWordAt(text, at, n)) {
                hit = at;
                break;
            }
            from = at - 1;
        }
    }
    if (hit >= 0) {
        edit_->setFocus();
        QTextCursor c(edit_->document());
        c.setPosition(static_cast<int>(hit));
        c.setPosition(static_cast<int>(hit + n), QTextCursor::KeepAnchor);
        edit_->setTextCursor(c);
    }
    RefreshStatus();
    return hit >= 0;
}

bool LogTextCore::ReplaceSelection(const QString &find, const QString &replacement)
{
    Settle();
    QTextCursor c = edit_->textCursor();
    if (!c.hasSelection() || c.selectedText() != find)
        return false;
    c.insertText(replacement);
    edit_->setTextCursor(c);
    return true;
}

namespace {

// Replacements made between two looks at the clock.
constexpr int ReplacementsBetweenChecks = 4096;
// Replace All shows its progress once it has run this long, when it was not shown from its start.
constexpr qint64 ReplaceShownAfterMilliseconds = 500;
// The windows are painted at most this often while Replace All runs.
constexpr qint64 ReplaceRepaintMilliseconds = 100;

} // namespace

std::vector<qsizetype> ReplaceAllHits(const QString &text, const QString &find, const QString &replacement,
                                      qsizetype begin, qsizetype end, Qt::CaseSensitivity cs, bool wholeWord)
{
    std::vector<qsizetype> hits;
    const qsizetype n = find.size();
    if (n == 0)
        return hits;
    // The character before the last hit as the text stands once it is replaced; none at the start.
    std::optional<QChar> beforeLast;
    qsizetype lastEnd = -1;
    for (qsizetype at = text.indexOf(find, begin, cs); at >= 0 && at + n <= end;) {
        std::optional<QChar> before;
        if (at == lastEnd)
            before = replacement.isEmpty() ? beforeLast : std::optional<QChar>(replacement.back());
        else if (at > 0)
            before = text[at - 1];
        const bool whole = (!before || !IsWordChar(*before)) && (at + n >= text.size() || !IsWordChar(text[at + n]));
        if (wholeWord && !whole) {
            at = text.indexOf(find, at + 1, cs);
            continue;
        }
        hits.push_back(at);
        beforeLast = before;
        lastEnd = at + n;
        at = text.indexOf(find, lastEnd, cs);
    }
    return hits;
}

// A replacement takes a few microseconds: this many take about half a second.
qsizetype LogTextCore::ManyReplacements = 100000;

int LogTextCore::ReplaceAll(const QString &find, const QString &replacement, bool matchCase,
                            bool wholeWord, bool &inSelection)
{
    if (find.isEmpty())
        return 0;
    Settle();
    std::unique_ptr<TWaitCursor> wait;
    if (!frame_)
        wait = std::make_unique<TWaitCursor>();
    QElapsedTimer clock;
    clock.start();
    const QTextCursor sel = edit_->textCursor();
    inSelection = sel.hasSelection();
    const QString &text = PlainText();
    const std::vector<qsizetype> hits =
        ReplaceAllHits(text, find, replacement, inSelection ? sel.selectionStart() : 0,
                       inSelection ? sel.selectionEnd() : text.size(),
                       matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive, wholeWord);
    if (hits.empty())
        return 0;

    // Every replacement in one edit, undone in one step. Each goes where its occurrence stands
    // once those before it are replaced, so that the text keeps the styles it had around them.
    // The window's thread answers no events meanwhile; a long run hides the text (laid out only
    // once it is whole), says how far it is and has the windows painted now and then.
    const auto total = static_cast<qsizetype>(hits.size());
    const qsizetype delta = replacement.size() - find.size();
    bool shown = false;
    int toldPercent = -1;
    qint64 painted = 0;
    auto tell = [&](qsizetype done) {
        if (!shown) {
            if (frame_ || (total < ManyReplacements && clock.elapsed() < ReplaceShownAfterMilliseconds))
                return;
            shown = true;
            emit BusyChanged(true);
        }
        const int percent = static_cast<int>(done * 100 / total);
        if (percent != toldPercent) {
            toldPercent = percent;
            emit ReplaceProgress(percent);
        }
        if (painted == 0 || clock.elapsed() - painted >= ReplaceRepaintMilliseconds || done == total) {
            RepaintWindows();
            painted = std::max<qint64>(clock.elapsed(), 1);
        }
    };
    // Replace All either replaces every occurrence or leaves the text as it was: whatever is
    // thrown on the way (no memory for an insert, an observer of the progress) closes the edit,
    // takes back what it replaced so far, and shows the text again before it goes on to the
    // caller. Finishing instead would need more of the memory that was just lacking; taking back
    // gives memory back. Undone, the edit is no longer offered as a redo either.
    QTextDocument *document = edit_->document();
    const int stepsBefore = document->availableUndoSteps();
    QTextCursor c(document);
    bool editOpen = false;
    try {
        tell(0);
        c.beginEditBlock();
        editOpen = true;
        for (qsizetype k = 0; k < total; ++k) {
            const qsizetype at = hits[static_cast<std::size_t>(k)] + k * delta;
            c.setPosition(static_cast<int>(at));
            c.setPosition(static_cast<int>(at + find.size()), QTextCursor::KeepAnchor);
            c.insertText(replacement);
            if ((k + 1) % ReplacementsBetweenChecks == 0)
                tell(k + 1);
        }
        tell(total);
        editOpen = false;
        c.endEditBlock();
        edit_->setTextCursor(c);
        // An observer that fails to show the text again is asked once more on the way out.
        if (shown)
            emit BusyChanged(false);
    } catch (...) {
        WithdrawReplaceAll(c, editOpen, stepsBefore, shown);
        throw;
    }
    return static_cast<int>(total);
}

void LogTextCore::WithdrawReplaceAll(QTextCursor &edit, bool editOpen, int stepsBefore,
                                     bool shown) noexcept
{
    QTextDocument *document = edit_->document();
    try {
        if (editOpen)
            edit.endEditBlock();
    } catch (...) {
        // The edit is closed before its observers are told; one of them failed again.
    }
    try {
        // The edit, once anything of it reached the document, is one more undo step: that one
        // is taken back, and no longer offered as a redo; nothing before it is touched. Where
        // memory still lacks for that, the part replaced stays as one step that Undo takes back.
        if (document->availableUndoSteps() > stepsBefore) {
            document->undo();
            document->clearUndoRedoStacks(QTextDocument::RedoStack);
        }
    } catch (...) {
    }
    if (shown) {
        try {
            emit BusyChanged(false);
        } catch (...) {
        }
    }
}

QString LogTextCore::ReplaceAllText(int count, bool inSelection)
{
    return QString("%1 %2 made %3")
        .arg(count)
        .arg(count == 1 ? "replacement" : "replacements")
        .arg(inSelection ? "throughout selection" : "throughout document");
}

QString LogTextCore::StatusText() const
{
    const QTextCursor c = edit_->textCursor();
    const QTextBlock block = edit_->document()->findBlock(c.selectionStart());
    const int line = block.isValid() ? block.blockNumber() + 1 : 1;
    const int col = c.selectionStart() - (block.isValid() ? block.position() : 0) + 1;
    return QString("Line: %1  Col: %2").arg(line).arg(col);
}

void LogTextCore::RefreshStatus()
{
    // While a text is laid in, the caret's line is that of the part laid in so far: no status.
    emit StatusChanged(Busy() ? QString() : StatusText());
}

QString LogTextCore::FilterBackupFile() const
{
    return backup_ ? backup_->fileName() : QString();
}

void LogTextCore::Filter(QWidget *dialogOwner)
{
    const DialogResult r = ShowTextInputWithCheckBoxDialog(
        dialogOwner, "Filter", "Type filter phrase (cancel to remove filter):", "", "Case sensitive",
        false);
    if (r.Ok)
        ApplyFilter(QString::fromStdString(r.Text1), r.Checked);
    else
        RemoveFilter();
}

bool LogTextCore::ApplyFilter(const QString &phrase, bool caseSensitive)
{
    Settle();
    std::unique_ptr<TWaitCursor> wait;
    if (!frame_)
        wait = std::make_unique<TWaitCursor>();
    QTextDocument *doc = edit_->document();
    auto job = std::make_shared<Job>();
    // The text as it was before the first filter, in the control's mode, goes to a new temporary
    // file, written by the filter's work.
    QString backupName;
    QByteArray backupContent;
    if (!filtered_) {
        const QString folder = TemporaryFolder();
        job->backup = std::make_unique<QTemporaryFile>(folder + "/kelvarin-filter-XXXXXX.txt");
        if (!job->backup->open()) {
            // The folder and the reason (a full disk, a folder that cannot be written).
            ErrorBox("Unable to create a temporary file for the filter in the folder:\n\n" +
                     QDir::toNativeSeparators(folder).toStdString() + "\n\n" +
                     job->backup->errorString().toStdString());
            return false;
        }
        job->backup->close();
        backupName = job->backup->fileName();
        if (rich_)
            backupContent = doc->toHtml().toUtf8();
    }
    auto writeBackup = [backupName, backupContent, rich = rich_](Job &job, const QString &text) {
        if (backupName.isEmpty())
            return true;
        QFile file(backupName);
        const QByteArray content = rich ? backupContent : text.toUtf8();
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size() &&
            file.flush())
            return true;
        // The file (and so its folder) and the reason: "No space left on device".
        job.error = "Unable to write the temporary file of the filter:\n\n" + QDir::toNativeSeparators(backupName) +
                    "\n\n" + file.errorString();
        return false;
    };
    StopFilter = false;
    job->stop = &StopFilter;
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    auto keep = [phrase, cs](QStringView line) { return !phrase.isEmpty() && line.contains(phrase, cs); };

    // The text from before the first filter stays as it is, to be shown again by Cancel.
    auto setAside = [this] {
        if (filtered_)
            return;
        unfiltered_ = edit_->document();
        unfiltered_->setParent(this);
        unfilteredText_ = PlainText();
        unfilteredModified_ = unfiltered_->isModified();
    };
    auto applied = std::make_shared<bool>(true);

    if (rich_) {
        // Whole paragraphs go from a copy of the text, so the styles of those kept stay.
        if (!writeBackup(*job, QString())) {
            ErrorBox(job->error.toStdString());
            return false;
        }
        QTextDocument *copy = doc->clone();
        copy->setDocumentLayout(new QPlainTextDocumentLayout(copy));
        QTextCursor c(copy);
        c.beginEditBlock();
        QTextBlock block = copy->lastBlock();
        int seen = 0;
        while (block.isValid()) {
            const QTextBlock previous = block.previous();
            if (++seen % LinesBetweenChecks == 0) {
                QCoreApplication::processEvents();
                if (StopFilter)
                    break;
            }
            if (!keep(block.text())) {
                if (block.next().isValid()) {
                    c.setPosition(block.position());
                    c.setPosition(block.position() + block.length(), QTextCursor::KeepAnchor);
                } else if (previous.isValid()) {
                    c.setPosition(previous.position() + previous.length() - 1);
                    c.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
                } else {
                    c.setPosition(block.position());
                    c.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
                }
                c.removeSelectedText();
            }
            block = previous;
        }
        c.endEditBlock();
        setAside();
        if (job->backup)
            backup_ = std::move(job->backup);
        SetDocument(copy);
        filtered_ = true;
        MoveToTop();
        return true;
    }

    // Plain text: the lines kept are found in the text, off the window's thread when it is long.
    const QString text = PlainText();
    job->work = [text, keep, writeBackup](Job &job) {
        if (!writeBackup(job, text)) {
            job.End();
            return;
        }
        QString kept;
        int seen = 0;
        bool first = true;
        for (const QStringView line : QStringTokenizer(text, u'\n')) {
            if (++seen % LinesBetweenChecks == 0 && (*job.stop || job.abandon))
                break;
            if (!keep(line))
                continue;
            if (!first)
                kept += u'\n';
            kept += line;
            first = false;
            if (kept.size() >= PieceCharacters) {
                job.Put(std::move(kept));
                kept.clear();
            }
        }
        job.Put(std::move(kept));
        job.End();
    };
    job->begin = [this, setAside](Job &job) {
        setAside();
        SetDocument(job.document);
    };
    job->done = [this, applied](Job &job) {
        if (!job.error.isEmpty()) {
            ErrorBox(job.error.toStdString());
            *applied = false;
            return;
        }
        if (job.backup)
            backup_ = std::move(job.backup);
        ShowText(std::move(job.text));
        filtered_ = true;
        MoveToTop();
    };
    Start(job, text.size() >= LargeText);
    return *applied;
}

void LogTextCore::RemoveFilter()
{
    Settle();
    if (!filtered_ || !unfiltered_) {
        backup_.reset();
        filtered_ = false;
        return;
    }
    // The text from before the first filter is shown again; a long one has the layouts of its
    // lines made first, in steps.
    auto job = std::make_shared<Job>();
    job->prepare = unfiltered_;
    job->next = unfiltered_->begin();
    job->done = [this](Job &) {
        QTextDocument *unfiltered = unfiltered_;
        const bool modified = unfilteredModified_;
        unfiltered_ = nullptr;
        SetDocument(unfiltered);
        unfiltered->setModified(modified);
        ShowText(std::move(unfilteredText_));
        unfilteredText_.clear();
        MoveToTop();
        backup_.reset(); // deletes the file
        filtered_ = false;
    };
    Start(job, unfilteredText_.size() >= LargeText);
}

void LogTextCore::EndFilter()
{
    backup_.reset();
    if (unfiltered_ && unfiltered_ != edit_->document())
        delete unfiltered_;
    unfiltered_ = nullptr;
    unfilteredText_.clear();
    filtered_ = false;
}

bool LogTextCore::LoadFile(const QString &path, bool rich, QString &error)
{
    Settle();
    auto file = std::make_shared<QFile>(path);
    if (!file->open(QIODevice::ReadOnly)) {
        error = file->errorString();
        return false;
    }
    std::unique_ptr<TWaitCursor> wait;
    if (!frame_)
        wait = std::make_unique<TWaitCursor>();
    if (rich) {
        const QByteArray bytes = file->readAll();
        if (file->error() != QFileDevice::NoError) {
            error = file->errorString();
            return false;
        }
        const std::string raw = bytes.toStdString();
        if (LooksLikeRtf(raw)) {
            RtfDocument rtf;
            std::string why;
            if (!ParseRtf(raw, rtf, why)) {
                error = QString::fromStdString(why);
                return false;
            }
            QTextDocument *document = NewDocument();
            RtfToDocument(rtf, *document);
            document->setModified(false);
            // The new file ends any filter of the old one: its backup holds the old file's text.
            EndFilter();
            SetDocument(document);
            ShowText(document->toPlainText());
            return true;
        }
        file->seek(0);
    }
    // Text that is not UTF-8 comes from older programs, in Windows-1252 (euro sign and curly
    // quotes included), not Latin-1. A long file is read and decoded off the window's thread.
    auto job = std::make_shared<Job>();
    job->work = [file](Job &job) {
        // Read a piece at a time, so that the first lines are laid in at once. The file is taken
        // as UTF-8 until a piece is not; then it is read again from its start as Windows-1252.
        job.text.reserve(static_cast<qsizetype>(file->size()));
        bool utf8 = true;
        for (bool again = true; again;) {
            again = false;
            QByteArray bytes;
            bool last = false;
            while (!last && !job.abandon) {
                const QByteArray read = file->read(ReadBytes);
                if (file->error() != QFileDevice::NoError) {
                    job.error = file->errorString();
                    job.End();
                    return;
                }
                last = read.isEmpty();
                bytes.append(read);
                // Whole lines only, but for the last.
                const qsizetype end = last ? bytes.size() : bytes.lastIndexOf('\n') + 1;
                qsizetype at = 0;
                while (at < end) {
                    const qsizetype pieceEnd = PieceEnd(bytes, at, end, PieceCharacters);
                    const std::string piece(bytes.constData() + at, static_cast<std::size_t>(pieceEnd - at));
                    if (utf8 && !IsValidUtf8(piece)) {
                        utf8 = false;
                        again = true;
                        break;
                    }
                    job.Put(utf8 ? QString::fromUtf8(piece.data(), static_cast<qsizetype>(piece.size()))
                                 : QString::fromStdString(Cp1252ToUtf8(piece)));
                    at = pieceEnd;
                }
                if (again)
                    break;
                bytes.remove(0, end);
            }
            if (again) {
                job.Restart();
                file->seek(0);
            }
        }
        file->close();
        job.End();
    };
    job->begin = [this](Job &job) {
        // The new file ends any filter of the old one: its backup holds the old file's text.
        EndFilter();
        SetDocument(job.document);
    };
    const QString name = path;
    job->done = [this, name](Job &job) {
        if (!job.error.isEmpty()) {
            // A file that fails part way shows nothing of it rather than a part.
            if (job.document) {
                job.document->clear();
                ShowText(QString());
            }
            if (job.stepped)
                emit LoadFailed(name, job.error);
            return;
        }
        ShowText(std::move(job.text));
    };
    job->expected = file->size(); // characters, near enough: most are one byte
    Start(job, file->size() >= LargeText);
    if (!job->stepped && !job->error.isEmpty()) {
        error = job->error;
        return false;
    }
    return true;
}

bool LogTextCore::WriteFile(const QString &path, bool rich, QString &error)
{
    Settle();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return false;
    }
    const QByteArray content =
        rich ? QByteArray::fromStdString(WriteRtf(DocumentToRtf(*edit_->document()),
                                                  edit_->font().family().toStdString()))
             : PlainText().toUtf8();
    if (file.write(content) != content.size() || !file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

namespace {

// Keeps the view's cursor where it stands while lines are appended: a cursor at the end (the
// start of an empty text) would otherwise move along with them, and the viewer would open at the
// end of its last line rather than at the start of its first.
class CursorKeeper {
public:
    explicit CursorKeeper(QPlainTextEdit *edit)
        : edit_(edit), anchor_(edit->textCursor().anchor()), position_(edit->textCursor().position())
    {
    }
    ~CursorKeeper()
    {
        QTextCursor c = edit_->textCursor();
        if (c.anchor() == anchor_ && c.position() == position_)
            return;
        c.setPosition(anchor_);
        c.setPosition(position_, QTextCursor::KeepAnchor);
        edit_->setTextCursor(c);
    }

private:
    QPlainTextEdit *edit_;
    int anchor_, position_;
};

} // namespace

void LogTextCore::AddLine(const QString &text)
{
    Settle();
    const CursorKeeper keep(edit_);
    QTextCursor c(edit_->document());
    c.movePosition(QTextCursor::End);
    if (!edit_->document()->isEmpty())
        c.insertBlock();
    c.insertText(text);
}

void LogTextCore::AddLines(const QStringList &lines)
{
    Settle();
    qsizetype characters = 0;
    for (const QString &line : lines)
        characters += line.size() + 1;
    if (edit_->document()->isEmpty() && characters >= LargeText && !frame_) {
        // Many lines for an empty viewer: laid in as a long file is.
        auto job = std::make_shared<Job>();
        job->work = [lines](Job &job) {
            const QString text = lines.join(u'\n');
            for (qsizetype at = 0; at < text.size() && !job.abandon;) {
                const qsizetype end = PieceEnd(text, at, text.size(), PieceCharacters);
                job.Put(text.mid(at, end - at));
                at = end;
            }
            job.End();
        };
        job->begin = [this](Job &job) { SetDocument(job.document); };
        job->done = [this](Job &job) { ShowText(std::move(job.text)); };
        Start(job, true);
        return;
    }
    const CursorKeeper keep(edit_);
    edit_->setUpdatesEnabled(false);
    QTextCursor c(edit_->document());
    c.beginEditBlock();
    c.movePosition(QTextCursor::End);
    bool first = edit_->document()->isEmpty();
    for (const QString &line : lines) {
        if (!first)
            c.insertBlock();
        first = false;
        c.insertText(line);
    }
    c.endEditBlock();
    edit_->setUpdatesEnabled(true);
}

void LogTextCore::MoveToTop()
{
    Settle();
    QTextCursor c(edit_->document());
    c.movePosition(QTextCursor::Start);
    edit_->setTextCursor(c);
    edit_->ensureCursorVisible();
    RefreshStatus();
}

namespace {

void MergeStyle(QPlainTextEdit *edit, const std::function<void(QTextCharFormat &, const QTextCharFormat &)> &set)
{
    QTextCursor c = edit->textCursor();
    QTextCharFormat f;
    set(f, c.charFormat());
    c.mergeCharFormat(f);
    edit->mergeCurrentCharFormat(f);
    edit->setFocus();
}

} // namespace

void LogTextCore::ToggleBold()
{
    MergeStyle(edit_, [](QTextCharFormat &f, const QTextCharFormat &now) {
        f.setFontWeight(now.fontWeight() >= QFont::Bold ? QFont::Normal : QFont::Bold);
    });
}

void LogTextCore::ToggleItalic()
{
    MergeStyle(edit_, [](QTextCharFormat &f, const QTextCharFormat &now) { f.setFontItalic(!now.fontItalic()); });
}

void LogTextCore::ToggleUnderline()
{
    MergeStyle(edit_, [](QTextCharFormat &f, const QTextCharFormat &now) {
        f.setFontUnderline(!now.fontUnderline());
    });
}

QAction *LogTextCore::AddMenuItem(QMenu *menu, const QString &text, const char *name)
{
    QAction *a = menu->addAction(text);
    a->setObjectName(name);
    return a;
}

void LogTextCore::MakeFileDialogs(QWidget *parent, QFileDialog *&openDialog, QFileDialog *&saveDialog)
{
    openDialog = new QFileDialog(parent, tr("Open File"));
    openDialog->setObjectName("OpenDialog");
    openDialog->setOption(QFileDialog::DontUseNativeDialog);
    openDialog->setFileMode(QFileDialog::ExistingFile);
    saveDialog = new QFileDialog(parent, tr("Save File"));
    saveDialog->setObjectName("SaveDialog");
    saveDialog->setOption(QFileDialog::DontUseNativeDialog);
    saveDialog->setAcceptMode(QFileDialog::AcceptSave);
}

LogTextCore::PopupItems LogTextCore::BuildPopupMenu(QWidget *filterOwner)
{
    PopupItems items{};
    items.Menu = new QMenu(window_);
    items.Menu->setObjectName("PopupMenu");
    items.Find = AddMenuItem(items.Menu, tr("&Find"), "PopupMenuFind");
    items.Replace = AddMenuItem(items.Menu, tr("&Replace"), "PopupMenuReplace");
    items.Filter = AddMenuItem(items.Menu, tr("F&ilter"), "PopupMenuFilter");
    items.Menu->addSeparator();
    items.SelectAll = AddMenuItem(items.Menu, tr("Select &All"), "PopupMenuSelectAll");
    items.Copy = AddMenuItem(items.Menu, tr("&Copy"), "PopupMenuCopy");
    items.Paste = AddMenuItem(items.Menu, tr("&Paste"), "PopupMenuPaste");
    items.Menu->addSeparator();
    QMenu *menu = items.Menu;
    edit_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(edit_, &QWidget::customContextMenuRequested, menu,
            [this, menu](const QPoint &p) { menu->popup(edit_->mapToGlobal(p)); });
    connect(items.Find, &QAction::triggered, this, &LogTextCore::OpenFind);
    connect(items.Replace, &QAction::triggered, this, &LogTextCore::OpenReplace);
    connect(items.Filter, &QAction::triggered, this, [this, filterOwner] { Filter(filterOwner); });
    connect(items.SelectAll, &QAction::triggered, edit_, &QPlainTextEdit::selectAll);
    connect(items.Copy, &QAction::triggered, edit_, &QPlainTextEdit::copy);
    connect(items.Paste, &QAction::triggered, edit_, &QPlainTextEdit::paste);
    return items;
}

void LogTextCore::Print(const QString &title, bool margins)
{
    QPrinter *ready = ReadyPrinter();
    if (!ready)
        return;
    QPrinter &printer = *ready;
    CloseDialogs();
    printer.setDocName(title);

    // The busy cursor and a panel with the page being printed for as long as the print runs.
    // The panel holds every other window: input made meanwhile is not acted on afterwards, and
    // the windows are painted between pages.
    struct BusyCursor {
        BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
        ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    } busy;
    QProgressDialog panel(tr("Preparing the pages ..."), tr("Cancel"), 0, 1, window_);
    panel.setObjectName("PrintProgress");
    panel.setWindowTitle(tr("Print"));
    panel.setWindowModality(Qt::ApplicationModal);
    panel.setMinimumDuration(0);
    panel.setAutoClose(false);
    panel.setAutoReset(false);
    panel.show();
    QCoreApplication::processEvents();
    Settle();

    TextPrintStyle style;
    style.WrapAtWords = edit_->lineWrapMode() != QPlainTextEdit::NoWrap;
    const QPointer<QTextDocument> document = edit_->document();
    const bool printed = PrintText(printer, *document, PlainText(), edit_->font(), TextPrintArea(printer, margins),
                                   style, [&panel, &document](int page, int pages) {
                                       panel.setMaximum(pages);
                                       panel.setValue(page - 1);
                                       panel.setLabelText(tr("Printing page %1 of %2").arg(page).arg(pages));
                                       QCoreApplication::processEvents();
                                       return !panel.wasCanceled() && document;
                                   });
    if (!printed && !panel.wasCanceled() && document)
        ErrorBox("Unable to print on " +
                 (printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName()).toStdString());
}

bool LogTextCore::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == window_) {
        // While a filter runs off the window's thread, Escape ends it there.
        if (Busy() && type == QEvent::KeyRelease && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
            StopFilter = true;
        return QObject::eventFilter(watched, event);
    }
    if (type == QEvent::MouseButtonPress) {
        QMetaObject::invokeMethod(this, &LogTextCore::RefreshStatus, Qt::QueuedConnection);
    } else if (watched == edit_ && (type == QEvent::KeyPress || type == QEvent::KeyRelease)) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool ctrl = key->modifiers() & Qt::ControlModifier;
        if (type == QEvent::KeyPress) {
            if (key->key() == Qt::Key_Escape)
                CloseDialogs();
        } else if (!key->isAutoRepeat()) {
            if (key->key() == Qt::Key_Escape) {
                StopFilter = true;
                if (frame_)
                    CloseDialogs();
            } else if (key->key() == Qt::Key_F3) {
                FindAgain();
                return false;
            } else if (ctrl && key->key() == Qt::Key_F) {
                OpenFind();
                return false;
            } else if (frame_ && ctrl && key->key() == Qt::Key_B) {
                ToggleBold();
            } else if (frame_ && ctrl && key->key() == Qt::Key_I) {
                ToggleItalic();
            } else if (frame_ && ctrl && key->key() == Qt::Key_U) {
                ToggleUnderline();
            }
        }
        QMetaObject::invokeMethod(this, &LogTextCore::RefreshStatus, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace Gui
