#include "Gui/Shell/LogViewForm.h"
#include "Gui/Shell/LogViewFrame.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include <malloc.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QApplication>

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontInfo>
#include <QAbstractTextDocumentLayout>
#include <QTextLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QSet>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include "Gui/Logic/RtfConverter.h"
#include "Gui/MessageBoxes.h"
#include "support/Volumes.h"
#include "Gui/Shell/DialogForm.h"
#include "Gui/Shell/FindReplaceDialogs.h"
#include "Gui/Shell/LogTextCore.h"
#include "Gui/Shell/Graphicsutils.h"
#include "Readability.h"
#include "ShellTest.h"
#include "support/TestSupport.h"

namespace {

using ShellTest::WhenModalOpens;
namespace fs = std::filesystem;

std::string ReadAll(const std::filesystem::path &p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteAll(const std::filesystem::path &p, const std::string &text)
{
    std::ofstream(p, std::ios::binary) << text;
}

void Select(QPlainTextEdit *edit, int from, int to)
{
    QTextCursor c(edit->document());
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    edit->setTextCursor(c);
}

// Types a path into a file dialog and accepts it. (selectFile picks an existing file only once
// the folder has been listed, which happens in the background.)
void Choose(QFileDialog *d, const std::filesystem::path &path)
{
    d->setDirectory(QString::fromStdString(path.parent_path().string()));
    d->findChild<QLineEdit *>("fileNameEdit")->setText(QString::fromStdString(path.filename().string()));
    QMetaObject::invokeMethod(d, "accept");
}

QString Status(const TLogView &view)
{
    return view.StatusBar->currentMessage();
}

// Answers the filter question with a phrase (OK) or Cancel.
void FilterWith(TLogView &view, const QString &phrase, bool ok, bool caseSensitive = false)
{
    WhenModalOpens([phrase, ok, caseSensitive](QWidget *w) {
        auto *d = qobject_cast<TDialog *>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), "Filter");
        EXPECT_EQ(d->Label1->text(), "Type filter phrase (cancel to remove filter):");
        d->Edit1->setText(phrase);
        d->CheckBox->setChecked(caseSensitive);
        QTest::mouseClick(ok ? d->OkButton : d->CancelButton, Qt::LeftButton);
    });
    view.PopupMenuFilter->trigger();
}

// A viewer of messages opens at the start of its lines: the file names they begin with are shown,
// however long the lines and whether they came one by one or all at once.
TEST(LogView, OpensAtTheStartOfItsLines)
{
    GuiTest::EnsureApplication();
    const std::string tail(400, '.');
    for (const bool oneByOne : {false, true}) {
        SCOPED_TRACE(oneByOne ? "AddLine" : "AddLines");
        TLogView view(nullptr);
        std::vector<std::string> lines;
        for (int i = 0; i < 60; ++i)
            lines.push_back("/survey/north/file" + std::to_string(i) + ".txt: record " + std::to_string(i) + tail);
        if (oneByOne)
            for (const std::string &line : lines)
                view.AddLine(line);
        else
            view.AddLines(lines);
        view.resize(500, 300);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        QScrollBar *across = view.MainLog->horizontalScrollBar();
        ASSERT_GT(across->maximum(), 0) << "the lines are wider than the window";
        // Laid out and painted, the view is still at the left.
        EXPECT_TRUE(GuiTest::WaitFor([&view] { return view.MainLog->viewport()->isVisible(); }));
        QApplication::processEvents();
        EXPECT_EQ(across->value(), 0);
        EXPECT_EQ(view.MainLog->textCursor().position(), 0);
        QTextCursor first(view.MainLog->document());
        EXPECT_TRUE(view.MainLog->viewport()->rect().contains(view.MainLog->cursorRect(first)))
            << "the first line is shown";
        // Lines added to a viewer the user has moved in leave the user where they were.
        QTextCursor c = view.MainLog->textCursor();
        c.movePosition(QTextCursor::End);
        view.MainLog->setTextCursor(c);
        const int at = c.position();
        view.AddLine("one more");
        EXPECT_EQ(view.MainLog->textCursor().position(), at);
    }
}

TEST(LogView, ReplaceAllReportsTheCountThroughoutDocumentOrSelection)
{
    GuiTest::EnsureApplication();
    TLogView view(nullptr);
    view.AddLines({"survey A", "Survey B", "surveyor C"});
    view.show();
    view.PopupMenuReplace->trigger();
    TReplaceDialog *replace = view.Core()->ReplaceDialog;
    ASSERT_TRUE(replace->isVisible());
    replace->FindEdit->setText("survey");
    replace->ReplaceEdit->setText("SURVEY");
    Gui::SetNextMessageBoxAnswer(Gui::MsgResult::Ok);
    QTest::mouseClick(replace->ReplaceAllBtn, Qt::LeftButton);
    EXPECT_EQ(Gui::LastMessageBox().text, "3 replacements made throughout document");
    EXPECT_EQ(view.MainLog->toPlainText(), "SURVEY A\nSURVEY B\nSURVEYor C");

    // A selection that holds one occurrence: only it changes.
    replace->FindEdit->setText("SURVEY");
    replace->ReplaceEdit->setText("station");
    Select(view.MainLog, 7, 16); // "\nSURVEY B"
    replace->MatchCaseBox->setChecked(true);
    Gui::SetNextMessageBoxAnswer(Gui::MsgResult::Ok);
    QTest::mouseClick(replace->ReplaceAllBtn, Qt::LeftButton);
    EXPECT_EQ(Gui::LastMessageBox().text, "1 replacement made throughout selection");
    EXPECT_EQ(view.MainLog->toPlainText(), "SURVEY A\nstation B\nSURVEYor C");

    // A replacement that contains the search text ends after one pass.
    bool inSelection = true;
    Select(view.MainLog, 0, 0);
    EXPECT_EQ(view.Core()->ReplaceAll("B", "BB", true, false, inSelection), 1);
    EXPECT_FALSE(inSelection);
    // Whole words only.
    EXPECT_EQ(view.Core()->ReplaceAll("SURVEY", "x", true, true, inSelection), 1);
    EXPECT_EQ(view.MainLog->toPlainText(), "x A\nstation BB\nSURVEYor C");
}

// Replace All as it was made one occurrence at a time: each occurrence searched after the
// replacement of the one before, in the text as it then stood, within the scope [begin, end).
struct OneAtATime {
    QString text;
    int count = 0;
};
OneAtATime ReplaceOneAtATime(QString text, qsizetype begin, qsizetype end, const QString &find,
                             const QString &replacement, bool matchCase, bool wholeWord)
{
    const auto isWord = [](QChar c) { return c.isLetterOrNumber() || c == '_'; };
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const qsizetype n = find.size();
    int count = 0;
    for (qsizetype pos = begin;;) {
        qsizetype hit = -1;
        for (qsizetype at = text.indexOf(find, pos, cs); at >= 0 && at + n <= end; at = text.indexOf(find, at + 1, cs)) {
            if (!wholeWord || ((at == 0 || !isWord(text[at - 1])) && (at + n >= text.size() || !isWord(text[at + n])))) {
                hit = at;
                break;
            }
        }
        if (hit < 0)
            break;
        text.replace(hit, n, replacement);
        pos = hit + replacement.size();
        end += replacement.size() - n;
        ++count;
    }
    return {text, count};
}

// Replace All goes through the text once, and replaces what replacing one occurrence at a time
// replaced: the same count, case rule, whole words judged beside the replacements already made,
// and the selection as its scope. One undo takes it all back.
TEST(LogView, ReplaceAllReplacesWhatOneOccurrenceAtATimeReplaced)
{
    GuiTest::EnsureApplication();
    struct Case {
        const char *what;
        const char *text;
        int from, to; // the selection; none when equal
        const char *find, *replacement;
        bool matchCase, wholeWord;
    };
    const Case cases[] = {
        {"any case", "Survey survey SURVEY surveyor", 0, 0, "survey", "x", false, false},
        {"match case", "Survey survey SURVEY surveyor", 0, 0, "survey", "x", true, false},
        {"whole words", "survey surveyor _survey survey_ survey. 2survey survey", 0, 0, "survey", "x", false, true},
        {"the selection only", "a.b.c.d.e.f", 2, 7, ".", "::", true, false},
        {"an occurrence across the selection's end stays", "abcabcabc", 0, 5, "abc", "X", true, false},
        {"the replacement holds the search text", "B B BB", 0, 0, "B", "BB", true, false},
        {"shorter, across lines", "one..\ntwo..\n..three", 0, 0, "..", ".", true, false},
        {"deleted", "a--b--", 0, 0, "-", "", true, false},
        {"a whole word beside the replacement just made", "-- - -", 0, 0, "-", "a", true, true},
        {"whole words beside deletions", "-a-a -a --x", 0, 0, "-a", "", true, true},
        {"a whole word at the selection's start", "ab ab ab", 3, 8, "ab", "c", true, true},
        {"none", "abc", 0, 0, "x", "y", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TLogView view(nullptr);
        const QString text = QString::fromUtf8(c.text);
        view.MainLog->setPlainText(text);
        Select(view.MainLog, c.from, c.to);
        const OneAtATime expected = ReplaceOneAtATime(text, c.from, c.from == c.to ? text.size() : c.to, c.find,
                                                      c.replacement, c.matchCase, c.wholeWord);
        QTextDocument *doc = view.MainLog->document();
        ASSERT_FALSE(doc->isUndoAvailable());
        bool inSelection = false;
        EXPECT_EQ(view.Core()->ReplaceAll(c.find, c.replacement, c.matchCase, c.wholeWord, inSelection),
                  expected.count);
        EXPECT_EQ(inSelection, c.from != c.to);
        EXPECT_EQ(view.MainLog->toPlainText(), expected.text);
        EXPECT_EQ(doc->isUndoAvailable(), expected.count > 0);
        doc->undo();
        EXPECT_EQ(view.MainLog->toPlainText(), text);
        EXPECT_FALSE(doc->isUndoAvailable()); // one step took it all back
    }
}

using ShellTest::ManyReplacementsFrom;
using ShellTest::ThresholdHeld;

// A long Replace All hides the text while it runs, says how far it is, and shows the text whole
// with every occurrence replaced, undone again in one step.
TEST(LogView, ALongReplaceAllShowsItsProgressAndIsUndoneInOneStep)
{
    GuiTest::EnsureApplication();
    QString text;
    for (int i = 0; i < 20000; ++i)
        text += QString("STN%1 E 512345.678 N 6123456.789 w=0.%2\n").arg(i).arg(i % 97);
    QString expected = text;
    expected.replace(".", "::");
    const qsizetype dots = text.count('.');
    const ManyReplacementsFrom many(1000);

    TLogView view(nullptr);
    view.resize(600, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.MainLog->setPlainText(text);
    ASSERT_FALSE(view.MainLog->document()->isUndoAvailable());
    auto *pleaseWait = view.findChild<QLabel *>("PleaseWait");
    ASSERT_NE(pleaseWait, nullptr);
    std::vector<bool> busy;
    std::vector<int> percents;
    bool told = true; // every share told while the panel stands in for the text
    QObject::connect(view.Core(), &Gui::LogTextCore::BusyChanged, &view, [&](bool b) { busy.push_back(b); });
    QObject::connect(view.Core(), &Gui::LogTextCore::ReplaceProgress, &view, [&](int percent) {
        percents.push_back(percent);
        told = told && pleaseWait->isVisible() && !view.MainLog->isVisible() &&
               pleaseWait->text() == QString("Please wait: replacing %1%").arg(percent);
    });

    view.PopupMenuReplace->trigger();
    TReplaceDialog *replace = view.Core()->ReplaceDialog;
    replace->FindEdit->setText(".");
    replace->ReplaceEdit->setText("::");
    Gui::TakeMessageBoxRecords();
    Gui::SetNextMessageBoxAnswer(Gui::MsgResult::Ok);
    QTest::mouseClick(replace->ReplaceAllBtn, Qt::LeftButton);
    const auto boxes = Gui::TakeMessageBoxRecords();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QString("%1 replacements made throughout document").arg(dots).toStdString());
    EXPECT_TRUE(view.MainLog->toPlainText() == expected);
    EXPECT_EQ(busy, (std::vector<bool>{true, false}));
    ASSERT_FALSE(percents.empty());
    EXPECT_EQ(percents.front(), 0);
    EXPECT_EQ(percents.back(), 100);
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_TRUE(told);
    EXPECT_TRUE(view.MainLog->isVisible());
    EXPECT_FALSE(pleaseWait->isVisible());

    QTextDocument *doc = view.MainLog->document();
    doc->undo();
    EXPECT_TRUE(view.MainLog->toPlainText() == text);
    EXPECT_FALSE(doc->isUndoAvailable()); // one step took it all back
}

TEST(LogView, FindAndReplaceFollowTheSelection)
{
    GuiTest::EnsureApplication();
    TLogView view(nullptr);
    view.AddLine("abc abc abc");
    Gui::LogTextCore *core = view.Core();
    Select(view.MainLog, 1, 1);
    EXPECT_FALSE(core->Find("abc", false, false, false)); // starts within the first 3 characters
    Select(view.MainLog, 4, 7);
    ASSERT_TRUE(core->Find("abc", false, false, true)); // never the same hit again
    EXPECT_EQ(view.MainLog->textCursor().selectionStart(), 8);
    ASSERT_TRUE(core->Find("ABC", false, false, false));
    EXPECT_EQ(view.MainLog->textCursor().selectionStart(), 4);
    EXPECT_FALSE(core->Find("ABC", true, false, true));

    Select(view.MainLog, 0, 3);
    EXPECT_FALSE(core->ReplaceSelection("ABC", "x")); // differs in case only
    EXPECT_TRUE(core->ReplaceSelection("abc", "x"));
    EXPECT_EQ(view.MainLog->toPlainText(), "x abc abc");
}

TEST(LogView, StatusLineShowsLineAndColumnFromOne)
{
    GuiTest::EnsureApplication();
    TLogView view(nullptr);
    view.AddLines({"first", "second line"});
    view.show();
    view.MoveToTop();
    EXPECT_EQ(Status(view), "Line: 1  Col: 1");
    Select(view.MainLog, 8, 8);
    EXPECT_EQ(Status(view), "Line: 2  Col: 3");
}

TEST(LogView, FiltersStackAndCancelRestoresTheTextAndDeletesTheBackup)
{
    GuiTest::EnsureApplication();
    auto *view = new TLogView(nullptr);
    view->AddLines({"STN 1 ok", "STN 2 rejected", "note", "stn 3 rejected", "STN 4 ok"});
    const QString original = view->MainLog->toPlainText();
    view->show();

    FilterWith(*view, "stn", true);
    EXPECT_EQ(view->MainLog->toPlainText(), "STN 1 ok\nSTN 2 rejected\nstn 3 rejected\nSTN 4 ok");
    const QString backup = view->Core()->FilterBackupFile();
    ASSERT_FALSE(backup.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(backup));

    FilterWith(*view, "rejected", true);
    EXPECT_EQ(view->MainLog->toPlainText(), "STN 2 rejected\nstn 3 rejected");
    FilterWith(*view, "STN", true, true);
    EXPECT_EQ(view->MainLog->toPlainText(), "STN 2 rejected");
    EXPECT_EQ(view->Core()->FilterBackupFile(), backup);

    FilterWith(*view, "", false);
    EXPECT_EQ(view->MainLog->toPlainText(), original);
    EXPECT_FALSE(QFileInfo::exists(backup));
    EXPECT_FALSE(view->Core()->Filtered());
    FilterWith(*view, "", false); // a second Cancel does nothing
    EXPECT_EQ(view->MainLog->toPlainText(), original);

    // An empty phrase keeps nothing; closing the viewer deletes the backup.
    FilterWith(*view, "", true);
    EXPECT_TRUE(view->MainLog->toPlainText().isEmpty());
    const QString second = view->Core()->FilterBackupFile();
    EXPECT_TRUE(QFileInfo::exists(second));
    view->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(QFileInfo::exists(second));
}

// A filter whose temporary file cannot be made or written says where and why, keeps the text
// as it was and leaves no file behind: a temporary folder that cannot be made, a full disk for
// this process (a file-size limit) and a temporary folder on a file system that is full, for a
// plain and a rich text.
TEST(LogView, AFilterThatCannotKeepTheTextSaysWhereAndWhy)
{
    GuiTest::EnsureApplication();
    TestSupport::TempDir dir;
    WriteAll(dir / "r.rtf", "{\\rtf1 {\\b keep} one\\par drop\\par}");
    WriteAll(dir / "blocked", "not a folder");
    const std::string temporary = (dir / "temporary").string();
    fs::create_directories(temporary);
    TestSupport::SmallVolume small(256 * 1024);
    const bool fullVolume = small.IsMounted() && small.Fill(TestSupport::SmallVolume::Full::Bytes);
    enum class Case { NoFolder, FileSizeLimit, FullFileSystem };
    for (const bool rich : {false, true}) {
        for (const Case c : {Case::NoFolder, Case::FileSizeLimit, Case::FullFileSystem}) {
            if (c == Case::FullFileSystem && !fullVolume)
                continue; // no file system can be mounted here: the file-size limit stands for it
            SCOPED_TRACE(std::string(rich ? "rich" : "plain") + (c == Case::NoFolder        ? ", no folder"
                                                                 : c == Case::FileSizeLimit ? ", file-size limit"
                                                                                            : ", full file system"));
            TLogView view(nullptr, !rich, (dir / "r.rtf").string());
            if (rich)
                view.OpenFile((dir / "r.rtf").string());
            else
                view.AddLines({"keep one", "drop"});
            const QString before = view.MainLog->toPlainText();
            view.show();
            const std::string folder = c == Case::NoFolder        ? (dir / "blocked" / "tmp").string()
                                       : c == Case::FileSizeLimit ? temporary
                                                                  : small.Path().string();
            TestSupport::ScopedEnv tmp("TMPDIR", folder);
            Gui::SetNextMessageBoxAnswer(Gui::MsgResult::Ok);
            {
                std::unique_ptr<TestSupport::FullDisk> disk;
                if (c == Case::FileSizeLimit)
                    disk = std::make_unique<TestSupport::FullDisk>();
                EXPECT_FALSE(view.Core()->ApplyFilter("keep", false));
            }
            const std::string text = Gui::LastMessageBox().text;
            EXPECT_EQ(Gui::LastMessageBox().kind, Gui::mkError);
            if (c == Case::NoFolder) {
                EXPECT_EQ(text, "Unable to create a temporary file for the filter in the folder:\n\n" + folder +
                                    "\n\nNot a directory")
                    << text;
            } else {
                EXPECT_EQ(text.rfind("Unable to write the temporary file of the filter:\n\n" + folder + "/", 0), 0u)
                    << text;
                const std::string reason = c == Case::FileSizeLimit ? "File too large" : "No space left on device";
                EXPECT_EQ(text.substr(text.size() - reason.size() - 2), "\n\n" + reason) << text;
            }
            EXPECT_FALSE(view.Core()->Filtered());
            EXPECT_EQ(view.MainLog->toPlainText(), before);
            EXPECT_TRUE(fs::is_empty(temporary));
            if (fullVolume) {
                std::vector<std::string> names;
                for (const auto &entry : fs::directory_iterator(small.Path()))
                    names.push_back(entry.path().filename().string());
                EXPECT_EQ(names, std::vector<std::string>{".full"});
            }
        }
    }
}

TEST(LogView, RichFilterKeepsTheStylesOfTheLinesKept)
{
    GuiTest::EnsureApplication();
    TestSupport::TempDir dir;
    WriteAll(dir / "r.rtf", "{\\rtf1 {\\b keep} one\\par drop\\par {\\i keep} two\\par}");
    TLogView view(nullptr, false, (dir / "r.rtf").string());
    view.OpenFile((dir / "r.rtf").string());
    ASSERT_TRUE(view.Core()->ApplyFilter("keep", false));
    EXPECT_EQ(view.MainLog->toPlainText(), "keep one\nkeep two");
    const Gui::RtfDocument doc = Gui::DocumentToRtf(*view.MainLog->document());
    ASSERT_EQ(doc.size(), 2u);
    EXPECT_TRUE(doc[0].runs[0].bold);
    EXPECT_TRUE(doc[1].runs[0].italic);
    view.Core()->RemoveFilter();
    EXPECT_EQ(view.MainLog->toPlainText(), "keep one\ndrop\nkeep two");
    EXPECT_TRUE(Gui::DocumentToRtf(*view.MainLog->document())[0].runs[0].bold);
}

TEST(LogView, SaveAsWithRichTextChosenWritesAnRtfFile)
{
    GuiTest::EnsureApplication();
    TestSupport::TempDir dir;
    WriteAll(dir / "notes.txt", "old");
    TLogView view(nullptr, true, (dir / "report.log").string());
    view.setWindowTitle(QString::fromStdString((dir / "report.log").string()));
    view.AddLines({"Adjustment report", "sigma 0.98"});
    Select(view.MainLog, 0, 10);
    view.Core()->ToggleBold();

    const std::string typed = (dir / "report.txt").string();
    WhenModalOpens([typed](QWidget *w) {
        auto *d = qobject_cast<QFileDialog *>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), "Save File");
        d->selectNameFilter(d->nameFilters().at(2));
        Choose(d, typed);
    });
    ASSERT_TRUE(view.PopupMenuSaveAsClick());
    EXPECT_EQ(view.SaveExtensions, (QStringList{"txt", "LOG", "rtf"}));
    EXPECT_EQ(view.FileName, (dir / "report.rtf").string());
    EXPECT_EQ(view.windowTitle().toStdString(), (dir / "report.rtf").string());
    EXPECT_FALSE(std::filesystem::exists(dir / "report.txt"));
    const std::string written = ReadAll(dir / "report.rtf");
    Gui::RtfDocument doc;
    std::string error;
    ASSERT_TRUE(Gui::ParseRtf(written, doc, error)) << error;
    EXPECT_EQ(Gui::RtfPlainText(doc), "Adjustment report\nsigma 0.98");
    EXPECT_TRUE(doc[0].runs[0].bold);

    // Over an existing file: No leaves it untouched.
    WhenModalOpens([&dir](QWidget *w) {
        auto *d = qobject_cast<QFileDialog *>(w);
        ASSERT_NE(d, nullptr);
        d->selectNameFilter(d->nameFilters().at(0));
        Choose(d, dir / "notes.txt");
    });
    Gui::SetNextMessageBoxAnswer(Gui::MsgResult::No);
    EXPECT_FALSE(view.PopupMenuSaveAsClick()) << view.FileName;
    EXPECT_EQ(Gui::LastMessageBox().text, (dir / "notes.txt").string() + "\n\nOverwrite existing file?");
    EXPECT_EQ(Gui::LastMessageBox().buttons, Gui::MsgButtons::YesNo | Gui::MsgButtons::DefaultSecond);
    EXPECT_EQ(ReadAll(dir / "notes.txt"), "old");
    // The viewer's file is still the one it saved.
    EXPECT_EQ(view.FileName, (dir / "report.rtf").string());
    EXPECT_EQ(view.windowTitle().toStdString(), (dir / "report.rtf").string());
}

TEST(LogView, OpenFileTakesThePathIntoTheCaption)
{
    GuiTest::EnsureApplication();
    TestSupport::TempDir dir;
    WriteAll(dir / "a.log", "first\r\nsecond\r\n");
    TLogView view(nullptr, true, "none.log");
    EXPECT_EQ(view.windowTitle(), "none.log"); // named after its file, not "LogView"
    view.setWindowTitle("Report none.log");
    view.OpenFile((dir / "missing.log").string()); // nothing happens
    EXPECT_EQ(view.FileName, "none.log");
    view.OpenFile((dir / "a.log").string());
    EXPECT_EQ(view.windowTitle().toStdString(), "Report " + (dir / "a.log").string());
    EXPECT_EQ(view.MainLog->toPlainText(), "first\nsecond\n");
    EXPECT_EQ(view.FileFolder, dir.Path().string());
}

TEST(LogViewFrame, ReadOnlyMenuAndStyleKeys)
{
    GuiTest::EnsureApplication();
    QWidget window;
    QWidget panel(&window);
    TLogViewFrame frame(&window, &panel, "", "");
    EXPECT_TRUE(frame.Log->isReadOnly());
    EXPECT_FALSE(frame.StatusBar->isVisibleTo(&frame));
    for (QAction *a : {frame.PopupMenuReplace, frame.PopupMenuPaste, frame.PopupMenuOpen,
                       frame.PopupMenuSave, frame.PopupMenuSaveAs})
        EXPECT_FALSE(a->isVisible()) << a->text().toStdString();
    for (QAction *a : {frame.PopupMenuFind, frame.PopupMenuFilter, frame.PopupMenuSelectAll,
                       frame.PopupMenuCopy, frame.PopupMenuPrint})
        EXPECT_TRUE(a->isVisible()) << a->text().toStdString();

    for (int i = 1; i <= 60; ++i)
        frame.AddLine("line " + std::to_string(i));
    EXPECT_EQ(frame.Log->textCursor().blockNumber(), 59);
    frame.MoveToTop();
    EXPECT_EQ(frame.Log->textCursor().position(), 0);
    EXPECT_EQ(frame.StatusBar->currentMessage(), "Line: 1  Col: 1");

    // Ctrl+B on a partly bold selection follows the style the selection reports.
    frame.SetEditable(true);
    window.show();
    Select(frame.Log, 0, 4);
    QTest::keyClick(frame.Log, Qt::Key_B, Qt::ControlModifier);
    EXPECT_TRUE(Gui::DocumentToRtf(*frame.Log->document())[0].runs[0].bold);
    Select(frame.Log, 2, 6);
    const bool reported = frame.Log->textCursor().charFormat().fontWeight() >= QFont::Bold;
    QTest::keyClick(frame.Log, Qt::Key_B, Qt::ControlModifier);
    const Gui::RtfDocument doc = Gui::DocumentToRtf(*frame.Log->document());
    QTextCursor c(frame.Log->document());
    c.setPosition(5);
    EXPECT_EQ(c.charFormat().fontWeight() >= QFont::Bold, !reported);
}

TEST(LogViewFrame, SaveWritesTheFileThatWasOpened)
{
    GuiTest::EnsureApplication();
    TestSupport::TempDir dir;
    WriteAll(dir / "a.txt", "text of a");
    WriteAll(dir / "b.txt", "text of b");
    QWidget window;
    QWidget panel(&window);
    TLogViewFrame frame(&window, &panel, (dir / "a.txt").string(), "");
    frame.SetEditable(true);
    WhenModalOpens([&dir](QWidget *w) {
        auto *d = qobject_cast<QFileDialog *>(w);
        ASSERT_NE(d, nullptr);
        Choose(d, dir / "b.txt");
    });
    frame.PopupMenuOpenClick();
    EXPECT_EQ(frame.Log->toPlainText(), "text of b");
    EXPECT_EQ(frame.FileName, (dir / "b.txt").string());
    QTextCursor c(frame.Log->document());
    c.movePosition(QTextCursor::End);
    c.insertText(" edited");
    ASSERT_TRUE(frame.PopupMenuSaveClick());
    EXPECT_EQ(ReadAll(dir / "b.txt"), "text of b edited");
    EXPECT_EQ(ReadAll(dir / "a.txt"), "text of a");

    // With no file name Save asks for one.
    TLogViewFrame unnamed(&window, &panel, "", "");
    unnamed.SetEditable(true);
    unnamed.AddLine("fresh");
    bool asked = false;
    WhenModalOpens([&asked](QWidget *w) {
        asked = qobject_cast<QFileDialog *>(w) != nullptr;
        static_cast<QDialog *>(w)->reject();
    });
    EXPECT_FALSE(unnamed.PopupMenuSaveClick());
    EXPECT_TRUE(asked);
}

} // namespace

namespace {

TEST(LogView, OpeningAFileEndsTheFilterOfTheOldOneAndDeletesItsBackup)
{
    GuiTest::EnsureApplication();
    TestSupport::TempDir dir;
    WriteAll(dir / "second.log", "second file\nline 2\n");
    TLogView view(nullptr, true, "first.log");
    view.setWindowTitle("Report first.log");
    view.AddLines({"STN 1 ok", "note"});
    view.show();
    FilterWith(view, "stn", true);
    const QString backup = view.Core()->FilterBackupFile();
    ASSERT_TRUE(QFileInfo::exists(backup));

    view.OpenFile((dir / "second.log").string());
    EXPECT_FALSE(view.Core()->Filtered());
    EXPECT_FALSE(QFileInfo::exists(backup));
    // Cancel in the filter now has nothing to restore: the second file stays under its caption.
    FilterWith(view, "", false);
    EXPECT_EQ(view.MainLog->toPlainText(), "second file\nline 2\n");
    EXPECT_NE(view.windowTitle().toStdString().find("second.log"), std::string::npos);
}

// A file of 80-column cards (a converted P1/90 or SPS file) is shown in a fixed-width font: the
// columns of every card line up, whatever letters they hold, as in the text it was opened from
// and as after a second file replaced it.
TEST(LogView, CardFilesAreShownInAFixedWidthFont)
{
    GuiTest::EnsureApplication();
    TestSupport::TempDir dir;
    const std::string narrow = "H0100 " + std::string(74, 'i');
    const std::string wide = "S0001 " + std::string(74, 'W');
    WriteAll(dir / "line01.p190", narrow + "\r\n" + wide + "\r\n");
    WriteAll(dir / "line02.p190", wide + "\r\n" + narrow + "\r\n");
    TLogView view(nullptr, true, (dir / "line01.p190").string());
    view.resize(900, 300);
    view.show();
    for (const char *name : {"line01.p190", "line02.p190"}) {
        SCOPED_TRACE(name);
        view.OpenFile((dir / name).string());
        ASSERT_TRUE(GuiTest::WaitFor([&view] { return !view.Core()->Busy(); }));
        ASSERT_EQ(view.MainLog->toPlainText().size(), 2 * 81);
        // Where each column starts, and where the last one ends, in both lines. (Not the widths of
        // the lines' ink: a wide last letter may reach past its column into the margin.)
        QTextDocument *document = view.MainLog->document();
        std::vector<qreal> starts[2];
        for (int i = 0; i < 2; ++i) {
            const QTextBlock block = document->findBlockByNumber(i);
            document->documentLayout()->blockBoundingRect(block); // lays the block out
            ASSERT_GT(block.layout()->lineCount(), 0);
            const QTextLine line = block.layout()->lineAt(0);
            for (int column = 0; column <= 80; ++column)
                starts[i].push_back(line.cursorToX(column));
        }
        for (int column = 1; column <= 80; ++column) {
            EXPECT_GT(starts[0][column], starts[0][column - 1]) << "column " << column;
            EXPECT_DOUBLE_EQ(starts[0][column], starts[1][column])
                << "column " << column << " of a line of narrow letters and of one of wide letters";
        }
    }
}

// The fixed-width font is asked for, not taken on trust: where neither the preferred font nor the
// desktop's fixed font (unset, standing in for the proportional one) has a fixed pitch, an
// installed fixed-pitch family serves, at the size asked for.
TEST(LogView, AFixedPitchFontIsFoundWhereTheDesktopNamesNone)
{
    GuiTest::EnsureApplication();
    QFont proportional(QStringLiteral("DejaVu Sans"));
    proportional.setPixelSize(12);
    QFont desktop(QStringLiteral("DejaVu Serif"));
    ASSERT_FALSE(DrawsFixedPitch(proportional));
    ASSERT_FALSE(DrawsFixedPitch(desktop));
    const QFont chosen = FixedPitchFont(proportional, desktop);
    EXPECT_TRUE(DrawsFixedPitch(chosen)) << chosen.family().toStdString();
    EXPECT_EQ(chosen.pixelSize(), 12);
    EXPECT_TRUE(DrawsFixedPitch(FixedPitchFont(12)));
}

// On a dark desktop the viewer is dark all over: the corner between its scroll bars, too, is
// painted in the desktop's window colour, not left white.
TEST(LogView, TheCornerBetweenTheScrollBarsFollowsTheDesktop)
{
    GuiTest::EnsureApplication();
    for (const auto &[desktop, palette] : GuiTest::Desktops()) {
        GuiTest::ApplicationPalette applied(palette);
        TLogView view(nullptr, true, "none.log");
        view.show();
        QScrollBar *across = view.MainLog->horizontalScrollBar();
        QScrollBar *down = view.MainLog->verticalScrollBar();
        ASSERT_TRUE(GuiTest::WaitFor([&] { return across->isVisible() && down->isVisible(); }));
        const QPoint corner(down->mapTo(&view, down->rect().center()).x(),
                            across->mapTo(&view, across->rect().center()).y());
        const QColor shown = view.grab(QRect(corner, QSize(1, 1))).toImage().pixelColor(0, 0);
        EXPECT_EQ(shown, palette.color(QPalette::Window)) << desktop << ": " << shown.name().toStdString();
    }
}

TEST(LogView, AFileThatIsNotUtf8IsReadAsWindows1252)
{
    GuiTest::EnsureApplication();
    TestSupport::TempDir dir;
    WriteAll(dir / "old.log", "\x80 100 \x93quoted\x94 caf\xE9\r\n");
    WriteAll(dir / "new.log", "\xE2\x82\xAC 100 caf\xC3\xA9\n");
    TLogView view(nullptr, true, "none.log");
    view.OpenFile((dir / "old.log").string());
    EXPECT_EQ(view.MainLog->toPlainText(), QString::fromUtf8("€ 100 “quoted” café\n"));
    view.OpenFile((dir / "new.log").string());
    EXPECT_EQ(view.MainLog->toPlainText(), QString::fromUtf8("€ 100 café\n"));
}

} // namespace

namespace {

// Each item of the viewers' text menus answers to a key of its own.
TEST(LogView, MenuItemsHaveKeysOfTheirOwn)
{
    GuiTest::EnsureApplication();
    TLogView view(nullptr);
    QWidget panel;
    TLogViewFrame frame(&panel, &panel, std::string(), std::string());
    for (QMenu *menu : {view.PopupMenu, frame.PopupMenu}) {
        QSet<QChar> keys;
        for (QAction *a : menu->actions()) {
            if (a->isSeparator())
                continue;
            const QString text = a->text();
            const qsizetype at = text.indexOf('&');
            ASSERT_TRUE(at >= 0 && at + 1 < text.size()) << text.toStdString();
            const QChar key = text[at + 1].toUpper();
            EXPECT_FALSE(keys.contains(key)) << text.toStdString();
            keys.insert(key);
        }
        EXPECT_GE(keys.size(), 9);
    }
}

} // namespace

namespace {

// Texts from this many characters on are made ready off the window's thread, in steps, for as
// long as the object lives: so that a few hundred lines take that way.
class LongTextsFrom : public ThresholdHeld {
public:
    explicit LongTextsFrom(qsizetype characters) : ThresholdHeld(Gui::LogTextCore::LargeText, characters) {}
};

std::string NumberedLines(int count, const std::string &tail)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "STN" + std::to_string(i) + " E 512345.678 N 6123456.789" + (i % 50 == 7 ? " rejected" : " ok") +
                tail;
    return text;
}

// The plain text the viewer keeps for searching is the control's own, character for character,
// however the file breaks its lines and whatever it holds; read at once or in steps.
TEST(LogView, SearchesTheTextTheControlHolds)
{
    GuiTest::EnsureApplication();
    TestSupport::TempDir dir;
    // CR LF, a lone CR, a paragraph and a line separator, a no-break space, a tab.
    const std::string tricky = "one\r\ntwo\rthree\xE2\x80\xA9" "four\xE2\x80\xA8" "five\xC2\xA0six\tseven\n";
    WriteAll(dir / "t.log", NumberedLines(3000, "\n") + tricky + "last line");
    for (const qsizetype from : {qsizetype(1) << 40, qsizetype(1)}) {
        SCOPED_TRACE(from);
        const LongTextsFrom longTexts(from);
        TLogView view(nullptr, true, (dir / "t.log").string());
        view.OpenFile((dir / "t.log").string());
        ASSERT_TRUE(GuiTest::WaitFor([&view] { return !view.Core()->Busy(); }));
        const QString shown = view.MainLog->document()->toPlainText();
        EXPECT_EQ(view.Core()->PlainText(), shown);
        EXPECT_TRUE(shown.endsWith("four\nfive six\tseven\nlast line"));
        EXPECT_EQ(view.MainLog->document()->blockCount(), 3000 + 5); // a line separator breaks no block
        ASSERT_TRUE(view.Core()->Find("six", true, true, true));
        EXPECT_EQ(view.MainLog->textCursor().selectedText(), "six");
        EXPECT_EQ(view.MainLog->textCursor().selectionStart(), shown.indexOf("six"));

        // An edit is searched at once, not the text from before it.
        QTextCursor c(view.MainLog->document());
        c.movePosition(QTextCursor::End);
        c.insertText(" needle");
        ASSERT_TRUE(view.Core()->Find("needle", true, false, true));
        EXPECT_EQ(view.MainLog->textCursor().selectionStart(), view.MainLog->document()->characterCount() - 7);
    }
}

// A long report is read off the window's thread: the window shows "Please wait" and goes on
// handling its events, the text control is out of reach, and the report is then shown whole, at
// its start. Many lines added at once go the same way.
TEST(LogView, ALongTextIsShownWholeOnceReadWhileTheWindowGoesOn)
{
    GuiTest::EnsureApplication();
    TestSupport::TempDir dir;
    const std::string report = NumberedLines(40000, "\r\n");
    WriteAll(dir / "long.log", report);
    const LongTextsFrom longTexts(1 << 16);

    TLogView view(nullptr, true, (dir / "long.log").string());
    view.resize(600, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.OpenFile((dir / "long.log").string());
    auto *pleaseWait = view.findChild<QLabel *>("PleaseWait");
    ASSERT_NE(pleaseWait, nullptr);
    EXPECT_EQ(pleaseWait->text(), "Please wait");
    bool busyWhenHandled = false;
    QTimer::singleShot(0, &view, [&] {
        busyWhenHandled = view.Core()->Busy() && pleaseWait->isVisible() && !view.MainLog->isVisible() &&
                          Status(view).isEmpty();
    });
    ASSERT_TRUE(view.Core()->Busy());
    ASSERT_TRUE(GuiTest::WaitFor([&view] { return !view.Core()->Busy(); }));
    EXPECT_TRUE(busyWhenHandled) << "the window handled an event while the report was read";
    EXPECT_FALSE(pleaseWait->isVisible());
    EXPECT_TRUE(view.MainLog->isVisible());
    QString expected = QString::fromStdString(report);
    expected.replace("\r\n", "\n");
    EXPECT_EQ(view.MainLog->toPlainText(), expected);
    EXPECT_EQ(view.MainLog->textCursor().position(), 0);
    EXPECT_EQ(view.MainLog->verticalScrollBar()->value(), 0);
    EXPECT_EQ(Status(view), "Line: 1  Col: 1");
    EXPECT_FALSE(view.MainLog->document()->isModified());

    // The last line is found and shown at once.
    ASSERT_TRUE(view.Core()->Find("STN39999 ", true, false, true));
    EXPECT_EQ(view.MainLog->textCursor().blockNumber(), 39999);
    EXPECT_TRUE(view.MainLog->viewport()->rect().contains(view.MainLog->cursorRect()));

    TLogView lines(nullptr);
    std::vector<std::string> many;
    for (int i = 0; i < 20000; ++i)
        many.push_back("message " + std::to_string(i));
    lines.AddLines(many);
    ASSERT_TRUE(GuiTest::WaitFor([&lines] { return !lines.Core()->Busy(); }));
    EXPECT_EQ(lines.MainLog->document()->blockCount(), 20000);
    EXPECT_EQ(lines.MainLog->document()->lastBlock().text(), "message 19999");
    EXPECT_EQ(lines.MainLog->textCursor().position(), 0);
}

// A file that is UTF-8 until late is read whole as Windows-1252, each line once.
TEST(LogView, ALongFileThatIsNotUtf8IsReadWholeAsWindows1252)
{
    GuiTest::EnsureApplication();
    TestSupport::TempDir dir;
    const std::string lines = NumberedLines(20000, "\n");
    WriteAll(dir / "old.log", lines + "caf\xE9 \x80 100\n");
    const LongTextsFrom longTexts(1);
    TLogView view(nullptr, true, "none.log");
    view.OpenFile((dir / "old.log").string());
    ASSERT_TRUE(GuiTest::WaitFor([&view] { return !view.Core()->Busy(); }));
    EXPECT_EQ(view.MainLog->toPlainText(), QString::fromStdString(lines) + QString::fromUtf8("café € 100\n"));
}

// Filters of a long text are made off the window's thread too; Cancel shows the text from before
// the first filter again, as it was, and deletes its backup.
TEST(LogView, ALongTextIsFilteredAndRestoredWhole)
{
    GuiTest::EnsureApplication();
    TestSupport::TempDir dir;
    WriteAll(dir / "long.log", NumberedLines(30000, "\n"));
    const LongTextsFrom longTexts(1 << 16);
    TLogView view(nullptr, true, (dir / "long.log").string());
    view.show();
    view.OpenFile((dir / "long.log").string());
    ASSERT_TRUE(GuiTest::WaitFor([&view] { return !view.Core()->Busy(); }));
    const QString original = view.MainLog->toPlainText();

    FilterWith(view, "REJECTED", true);
    ASSERT_TRUE(GuiTest::WaitFor([&view] { return !view.Core()->Busy(); }));
    EXPECT_EQ(view.MainLog->document()->blockCount(), 600);
    EXPECT_TRUE(view.MainLog->document()->firstBlock().text().startsWith("STN7 "));
    const QString backup = view.Core()->FilterBackupFile();
    ASSERT_TRUE(QFileInfo::exists(backup));
    QFile saved(backup);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(saved.readAll()), original);

    FilterWith(view, "STN4", true, true); // stacks
    ASSERT_TRUE(GuiTest::WaitFor([&view] { return !view.Core()->Busy(); }));
    EXPECT_EQ(view.MainLog->document()->blockCount(), 22); // STN407, STN457, STN4007 ... STN4957

    FilterWith(view, "", false);
    ASSERT_TRUE(GuiTest::WaitFor([&view] { return !view.Core()->Busy(); }));
    EXPECT_EQ(view.MainLog->toPlainText(), original);
    EXPECT_EQ(view.Core()->PlainText(), original);
    EXPECT_FALSE(QFileInfo::exists(backup));
    EXPECT_EQ(view.MainLog->textCursor().position(), 0);
}

// A viewer closed while it reads goes at once, and leaves nothing running.
TEST(LogView, AViewerClosedWhileItReadsGoes)
{
    GuiTest::EnsureApplication();
    TestSupport::TempDir dir;
    WriteAll(dir / "long.log", NumberedLines(40000, "\n"));
    const LongTextsFrom longTexts(1);
    QPointer<TLogView> view = new TLogView(nullptr, true, (dir / "long.log").string());
    view->show();
    view->OpenFile((dir / "long.log").string());
    ASSERT_TRUE(view->Core()->Busy());
    view->close();
    ASSERT_TRUE(GuiTest::WaitFor([&view] { return view.isNull(); }));
    std::filesystem::remove(dir / "long.log");
    EXPECT_FALSE(std::filesystem::exists(dir / "long.log"));
}

// Rich text pasted into a viewer in rich-text mode keeps its styles; in plain-text mode only its
// characters come.
TEST(LogView, PastedRichTextKeepsItsStylesInRichTextModeOnly)
{
    GuiTest::EnsureApplication();
    for (const bool plain : {false, true}) {
        SCOPED_TRACE(plain ? "plain" : "rich");
        TLogView view(nullptr, plain, "");
        auto *mime = new QMimeData;
        mime->setHtml("<b>bold</b> plain");
        mime->setText("bold plain");
        QApplication::clipboard()->setMimeData(mime);
        view.PopupMenuPaste->trigger();
        EXPECT_EQ(view.MainLog->toPlainText(), "bold plain");
        const Gui::RtfDocument doc = Gui::DocumentToRtf(*view.MainLog->document());
        ASSERT_FALSE(doc.empty());
        ASSERT_FALSE(doc[0].runs.empty());
        EXPECT_EQ(doc[0].runs[0].bold, !plain);
    }
}

} // namespace

namespace {

// Shows the window and waits until it takes the keyboard, as a window the user has just opened.
void ShowActive(QWidget *w)
{
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
}

// Escape (and the close key, Ctrl+W) first puts the find and replace dialogs away, then closes the
// viewer as its Close item does.
TEST(LogView, EscapeClosesTheFindDialogThenTheViewer)
{
    GuiTest::EnsureApplication();
    for (const QKeyCombination key : {QKeyCombination(Qt::Key_Escape), QKeyCombination(Qt::CTRL | Qt::Key_W)}) {
        QPointer<TLogView> view = new TLogView(nullptr);
        view->AddLine("station A");
        ShowActive(view);
        view->Core()->OpenFind();
        ASSERT_TRUE(view->Core()->FindDialog->isVisible());
        view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view));
        QTest::keyClick(view->MainLog, key.key(), key.keyboardModifiers());
        EXPECT_FALSE(view->Core()->FindDialog->isVisible());
        ASSERT_TRUE(view && view->isVisible());

        QTest::keyClick(view->MainLog, key.key(), key.keyboardModifiers());
        GuiTest::FlushDeferredDeletes();
        EXPECT_TRUE(view.isNull()) << "still open after " << QKeySequence(key).toString().toStdString();
        delete view.data();
    }
}

} // namespace

namespace {

// Bytes the allocator keeps free in pages still in memory: the process's anonymous resident memory
// less what is in use from the allocator. What other threads, font caches and the like hold while
// in use does not count; what their freeing leaves resident does, until it is given back.
std::int64_t FreeResidentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    std::int64_t anonymous = 0;
    while (std::getline(status, line))
        if (line.rfind("RssAnon:", 0) == 0)
            anonymous = std::stoll(line.substr(8)) * 1024; // in kB
    const struct mallinfo2 info = ::mallinfo2();
    return anonymous - static_cast<std::int64_t>(info.uordblks + info.hblkhd);
}

// True in a build with ThreadSanitizer, which replaces glibc's allocator as AddressSanitizer does.
constexpr bool UnderThreadSanitizer()
{
#if defined(__SANITIZE_THREAD__)
    return true;
#elif defined(__has_feature)
    return __has_feature(thread_sanitizer);
#else
    return false;
#endif
}

// Bytes in use from the allocator: every arena (the window's thread's and the reading thread's)
// and its own mappings.
std::int64_t AllocatedBytes()
{
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<std::int64_t>(info.uordblks + info.hblkhd);
}

// A viewer of a large file says how far it has read it; once it is closed, what its objects
// allocated is freed and the pages they took are the system's again, not kept by the allocator
// for a later use that may never come.
TEST(LogView, AClosedViewerOfALargeFileGivesItsMemoryBack)
{
    if (TestSupport::UnderAddressSanitizer() || UnderThreadSanitizer())
        GTEST_SKIP() << "the sanitizer replaces glibc's allocator, whose heap this test measures";
    GuiTest::EnsureApplication();
    TestSupport::TempDir dir;
    const std::string report = NumberedLines(800000, "\n"); // some 40 MB
    WriteAll(dir / "large.log", report);
    const auto fileBytes = static_cast<std::int64_t>(report.size());
    QApplication::processEvents();
    // What may have come before in the run: a large block freed, after which the allocator would
    // let the arena of a thread keep up to twice its size of freed memory.
    void *volatile block = ::malloc(std::size_t{24} << 20);
    ::free(block);
    ::malloc_trim(0); // what came before the viewer is not the viewer's
    const std::int64_t allocatedBefore = AllocatedBytes(), freeResidentBefore = FreeResidentBytes();

    auto *view = new TLogView(nullptr, true, (dir / "large.log").string());
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->resize(600, 300);
    view->show();
    // The share read, and what the viewer shows while it is told.
    auto *pleaseWait = view->findChild<QLabel *>("PleaseWait");
    ASSERT_NE(pleaseWait, nullptr);
    std::vector<int> told;
    std::vector<std::string> shown;
    QObject::connect(view->Core(), &Gui::LogTextCore::LoadProgress, [&](int percent) {
        told.push_back(percent);
        if (pleaseWait->isVisible())
            shown.push_back(pleaseWait->text().toStdString());
    });
    view->OpenFile((dir / "large.log").string());
    ASSERT_TRUE(GuiTest::WaitFor([view] { return !view->Core()->Busy(); }, 120000));
    ASSERT_EQ(view->MainLog->document()->blockCount(), 800001);
    ASSERT_FALSE(told.empty());
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_EQ(told.back(), 100);
    EXPECT_GT(told.size(), 10u) << "the share read is told as it grows";
    ASSERT_EQ(shown.size(), told.size()) << "the viewer shows each share while it reads";
    for (std::size_t i = 0; i < told.size(); ++i)
        EXPECT_EQ(shown[i], "Please wait: reading " + std::to_string(told[i]) + "%");
    EXPECT_GT(AllocatedBytes() - allocatedBefore, fileBytes) << "the viewer holds the text";

    const std::int64_t taken = AllocatedBytes() - allocatedBefore;
    QPointer<TLogView> watched(view);
    view->close();
    ASSERT_TRUE(GuiTest::WaitFor([&watched] { return watched.isNull(); }));
    EXPECT_LT(AllocatedBytes() - allocatedBefore, std::int64_t{8} << 20) << "the viewer's objects are freed";
    // Kept by the allocator, the pages of the many small pieces the text was read in would be
    // some 9 % of what the viewer took; given back, about 1 % stays (what was freed since in pages
    // that other pieces still use). Counted by the allocator, not by the process's resident size,
    // which moves with what other threads and the font caches hold.
    EXPECT_LT(FreeResidentBytes() - freeResidentBefore, taken / 20) << "their pages are given back";
}

} // namespace
