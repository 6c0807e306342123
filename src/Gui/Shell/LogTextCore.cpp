#include "Gui/Shell/LogTextCore.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QLineEdit>
#include <QPrinter>
#include <QSaveFile>
#include <QScrollBar>
#include <QTemporaryFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QDir>

#include "App/ApplicationConstants.h"
#include "Gui/MessageBoxes.h"
#include "Gui/Shell/DialogForm.h"
#include "Gui/Shell/FindReplaceDialogs.h"
#include "Gui/Shell/Printing.h"
#include "Utils/Cp1252.h"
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

// ---- The engine ---------------------------------------------------------------------------------------

LogTextCore::LogTextCore(QTextEdit *edit, QWidget *window, bool frame)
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
        const int n = ReplaceAll(ReplaceDialog->FindText(), ReplaceDialog->ReplaceText(),
                                 ReplaceDialog->MatchCase(), ReplaceDialog->WholeWord(), inSelection);
        InformationBox(ReplaceAllText(n, inSelection));
    });
    connect(edit_->document(), &QTextDocument::contentsChanged, this, [this] { TextChanged = true; });
    connect(edit_, &QTextEdit::cursorPositionChanged, this, &LogTextCore::RefreshStatus);
    edit_->installEventFilter(this);
    edit_->viewport()->installEventFilter(this);
    SetRichText(false);
}

LogTextCore::~LogTextCore() = default;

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
    std::unique_ptr<TWaitCursor> wait;
    if (!frame_)
        wait = std::make_unique<TWaitCursor>();
    const QString text = edit_->document()->toPlainText();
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
    QTextCursor c = edit_->textCursor();
    if (!c.hasSelection() || c.selectedText() != find)
        return false;
    c.insertText(replacement);
    edit_->setTextCursor(c);
    return true;
}

int LogTextCore::ReplaceAll(const QString &find, const QString &replacement, bool matchCase,
                            bool wholeWord, bool &inSelection)
{
    if (find.isEmpty())
        return 0;
    QString text = edit_->document()->toPlainText();
    QTextCursor sel = edit_->textCursor();
    inSelection = sel.hasSelection();
    qsizetype pos = inSelection ? sel.selectionStart() : 0;
    qsizetype end = inSelection ? sel.selectionEnd() : text.size();
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const qsizetype delta = replacement.size() - find.size();
    int count = 0;
    QTextCursor c(edit_->document());
    c.beginEditBlock();
    for (;;) {
        const qsizetype at = FindForward(text, find, pos, end, cs, wholeWord);
        if (at < 0)
            break;
        c.setPosition(static_cast<int>(at));
        c.setPosition(static_cast<int>(at + find.size()), QTextCursor::KeepAnchor);
        c.insertText(replacement);
        text.replace(at, find.size(), replacement);
        pos = at + replacement.size();
        end += delta;
        ++count;
    }
    c.endEditBlock();
    if (count > 0)
        edit_->setTextCursor(c);
    return count;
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
    emit StatusChanged(StatusText());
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
    std::unique_ptr<TWaitCursor> wait;
    if (!frame_)
        wait = std::make_unique<TWaitCursor>();
    QTextDocument *doc = edit_->document();
    if (!filtered_) {
        // The text as it was before the first filter, in the control's mode.
        auto file = std::make_unique<QTemporaryFile>(QDir::tempPath() + "/kelvarin-filter-XXXXXX.txt");
        if (!file->open()) {
            ErrorBox("Unable to create a temporary file for the filter:\n\n" +
                     file->errorString().toStdString());
            return false;
        }
        const QByteArray content = rich_ ? doc->toHtml().toUtf8() : doc->toPlainText().toUtf8();
        if (file->write(content) != content.size() || !file->flush()) {
            ErrorBox("Unable to write the temporary file of the filter:\n\n" +
                     file->fileName().toStdString());
            return false;
        }
        file->close();
        backup_ = std::move(file);
        TextChanged = false;
    }
    filtered_ = true;
    StopFilter = false;
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    auto keep = [&](const QString &line) { return !phrase.isEmpty() && line.contains(phrase, cs); };
    edit_->setUpdatesEnabled(false);
    int seen = 0;
    auto pump = [&] {
        if (++seen % 4096 == 0)
            QCoreApplication::processEvents();
        return StopFilter;
    };
    if (!rich_) {
        const QStringList lines = doc->toPlainText().split('\n');
        QStringList kept;
        for (const QString &line : lines) {
            if (pump())
                break;
            if (keep(line))
                kept << line;
        }
        edit_->setPlainText(kept.join('\n'));
    } else {
        // Whole paragraphs go, so the styles of those kept stay.
        QTextCursor c(doc);
        c.beginEditBlock();
        QTextBlock block = doc->lastBlock();
        while (block.isValid()) {
            const QTextBlock previous = block.previous();
            if (pump())
                break;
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
    }
    edit_->setUpdatesEnabled(true);
    MoveToTop();
    return true;
}

void LogTextCore::RemoveFilter()
{
    if (filtered_ && backup_) {
        QFile file(backup_->fileName());
        if (file.open(QIODevice::ReadOnly)) {
            const QString content = QString::fromUtf8(file.readAll());
            if (rich_)
                edit_->setHtml(content);
            else
                edit_->setPlainText(content);
        }
        MoveToTop();
        backup_.reset(); // deletes the file
    }
    filtered_ = false;
}

bool LogTextCore::LoadFile(const QString &path, bool rich, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return false;
    }
    std::unique_ptr<TWaitCursor> wait;
    if (!frame_)
        wait = std::make_unique<TWaitCursor>();
    const std::string raw = bytes.toStdString();
    if (rich && LooksLikeRtf(raw)) {
        RtfDocument rtf;
        std::string why;
        if (!ParseRtf(raw, rtf, why)) {
            error = QString::fromStdString(why);
            return false;
        }
        RtfToDocument(rtf, *edit_->document());
    } else {
        // Text that is not UTF-8 comes from older programs, in Windows-1252 (euro sign and
        // curly quotes included), not Latin-1.
        QString text = QString::fromStdString(TextToUtf8(raw));
        text.replace("\r\n", "\n");
        edit_->setPlainText(text);
    }
    edit_->document()->setModified(false);
    // The new file ends any filter of the old one: its backup holds the old file's text.
    backup_.reset();
    filtered_ = false;
    return true;
}

bool LogTextCore::WriteFile(const QString &path, bool rich, QString &error) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return false;
    }
    const QByteArray content =
        rich ? QByteArray::fromStdString(WriteRtf(DocumentToRtf(*edit_->document()),
                                                  edit_->font().family().toStdString()))
             : edit_->document()->toPlainText().toUtf8();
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
    explicit CursorKeeper(QTextEdit *edit)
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
    QTextEdit *edit_;
    int anchor_, position_;
};

} // namespace

void LogTextCore::AddLine(const QString &text)
{
    const CursorKeeper keep(edit_);
    QTextCursor c(edit_->document());
    c.movePosition(QTextCursor::End);
    if (!edit_->document()->isEmpty())
        c.insertBlock();
    c.insertText(text);
}

void LogTextCore::AddLines(const QStringList &lines)
{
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
    QTextCursor c(edit_->document());
    c.movePosition(QTextCursor::Start);
    edit_->setTextCursor(c);
    edit_->ensureCursorVisible();
    RefreshStatus();
}

namespace {

void MergeStyle(QTextEdit *edit, const std::function<void(QTextCharFormat &, const QTextCharFormat &)> &set)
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
    connect(items.SelectAll, &QAction::triggered, edit_, &QTextEdit::selectAll);
    connect(items.Copy, &QAction::triggered, edit_, &QTextEdit::copy);
    connect(items.Paste, &QAction::triggered, edit_, &QTextEdit::paste);
    return items;
}

void LogTextCore::Print(const QString &title, bool margins)
{
    QPrinter &printer = ApplicationPrinter();
    if (printer.outputFormat() == QPrinter::PdfFormat && printer.outputFileName().isEmpty()) {
        ErrorBox("Unable to print:\n\nNo printer is installed.");
        return;
    }
    CloseDialogs();
    const QPageLayout layout = printer.pageLayout();
    printer.setDocName(title);
    if (margins) {
        // A tenth of the page clear on every side.
        const QSizeF page = layout.fullRectPoints().size();
        printer.setPageMargins(QMarginsF(page.width() * 0.1, page.height() * 0.1, page.width() * 0.1,
                                         page.height() * 0.1),
                               QPageLayout::Point);
    }
    edit_->document()->print(&printer);
    printer.setPageLayout(layout);
}

bool LogTextCore::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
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
