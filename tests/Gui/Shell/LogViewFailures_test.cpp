// What the log viewer's Replace All leaves when something inside it fails: an allocation (a lack
// of memory), inside the text control's insert too, or an observer of its progress. The viewer is
// left whole (the text shown, no "Please wait", no edit left open), the text as it was, and the
// user is told.
#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include "Gui/MessageBoxes.h"
#include "Gui/Shell/FindReplaceDialogs.h"
#include "Gui/Shell/LogTextCore.h"
#include "Gui/Shell/LogViewForm.h"
#include "ShellTest.h"
#include "support/FailingAllocations.h"

// Qt's text document and widgets are built without exception handling: a failure thrown through
// their frames (an allocation that fails inside the insert or the show, an observer called from
// inside the document) passes them without their destructors, and the blocks they held are lost.
// Those leaks are Qt's, for this program only: the leak check of the sanitized run leaves out
// blocks allocated through Qt's libraries here. What the viewer's own code allocates is still
// reported (a block lost in Replace All, which these tests call directly, has no Qt frame).
extern "C" __attribute__((used)) const char *__lsan_default_suppressions()
{
    return "leak:libQt6Core.so\nleak:libQt6Gui.so\nleak:libQt6Widgets.so\n"
           // Qt's text shaping: a buffer that Qt's frames held when the failure passed them.
           "leak:libharfbuzz.so\n";
}

namespace {

using ShellTest::ManyReplacementsFrom;

QString Lines(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QString("STN%1 E 512345.678 N 6123456.789\n").arg(i);
    return text;
}

// A viewer showing `text`, its Replace dialog open on "." -> "::".
struct Viewer {
    explicit Viewer(const QString &text)
    {
        view.resize(600, 300);
        view.show();
        view.MainLog->setPlainText(text);
        view.PopupMenuReplace->trigger();
        replace = view.Core()->ReplaceDialog;
        replace->FindEdit->setText(".");
        replace->ReplaceEdit->setText("::");
        pleaseWait = view.findChild<QLabel *>("PleaseWait");
    }
    TLogView view{nullptr};
    TReplaceDialog *replace = nullptr;
    QLabel *pleaseWait = nullptr;
};

// The viewer is whole: the text shown, no "Please wait", and no edit left open (an edit made now
// is laid out and shown at once, and is one step of its own that one undo takes back, leaving
// `text`).
void ExpectWhole(Viewer &v, const QString &text)
{
    EXPECT_TRUE(v.view.MainLog->isVisible());
    EXPECT_FALSE(v.pleaseWait->isVisible());
    QTextDocument *doc = v.view.MainLog->document();
    EXPECT_TRUE(doc->toPlainText() == text);
    const int steps = doc->availableUndoSteps();
    int changes = 0;
    QObject::connect(doc, &QTextDocument::contentsChanged, [&changes] { ++changes; });
    QTextCursor c(doc);
    c.insertText("#");
    EXPECT_EQ(changes, 1); // told at once: no edit block is open
    EXPECT_EQ(doc->availableUndoSteps(), steps + 1);
    doc->undo();
    EXPECT_TRUE(doc->toPlainText() == text);
}

// Every allocation that Replace All makes, failed in turn, each on a fresh viewer: the run that
// fails raises, leaves the viewer whole and the text as it was, with nothing to undo or redo;
// the run that meets no failure replaces every occurrence, undone in one step.
TEST(LogViewFailures, AReplaceAllWhoseAllocationFailsLeavesTheViewerWholeAndTheTextAsItWas)
{
    GuiTest::EnsureApplication();
    const QString text = Lines(8);
    QString replaced = text;
    replaced.replace(".", "::");
    const ManyReplacementsFrom shownFromTheStart(1);
    std::uint64_t failedRuns = 0;
    for (std::uint64_t n = 1;; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n));
        Viewer v(text);
        bool inSelection = false;
        bool raised = false;
        int count = -1;
        bool reached = false;
        {
            TestSupport::FailedAllocation failing(n);
            try {
                count = v.view.Core()->ReplaceAll(".", "::", true, false, inSelection);
            } catch (const std::bad_alloc &) {
                raised = true;
            }
            reached = TestSupport::AllocationWasFailed();
        }
        if (!reached) {
            EXPECT_FALSE(raised);
            EXPECT_EQ(count, text.count('.'));
            ExpectWhole(v, replaced);
            v.view.MainLog->document()->undo();
            EXPECT_TRUE(v.view.MainLog->toPlainText() == text);
            break;
        }
        ++failedRuns;
        EXPECT_TRUE(raised);
        QTextDocument *doc = v.view.MainLog->document();
        EXPECT_FALSE(doc->isUndoAvailable());
        EXPECT_FALSE(doc->isRedoAvailable());
        ExpectWhole(v, text);
    }
    EXPECT_GT(failedRuns, 10u);
}

// Memory that runs out for good from an allocation on, and comes back only once Replace All has
// given up: the text is as it was, or, where memory lacked to take back what was replaced, one
// undo takes it back. No edit is left open either way.
TEST(LogViewFailures, AReplaceAllThatRunsOutOfMemoryForGoodLeavesTheTextAsItWasOrOneUndoAway)
{
    GuiTest::EnsureApplication();
    const QString text = Lines(8);
    std::uint64_t failedRuns = 0;
    for (std::uint64_t n = 1;; ++n) {
        SCOPED_TRACE("allocations from " + std::to_string(n));
        Viewer v(text);
        bool inSelection = false;
        bool raised = false;
        bool reached = false;
        {
            TestSupport::FailedAllocationsFrom failing(n);
            try {
                v.view.Core()->ReplaceAll(".", "::", true, false, inSelection);
            } catch (const std::bad_alloc &) {
                raised = true;
            }
            reached = TestSupport::AllocationWasFailed();
        }
        if (!reached)
            break;
        ++failedRuns;
        EXPECT_TRUE(raised);
        QTextDocument *doc = v.view.MainLog->document();
        EXPECT_LE(doc->availableUndoSteps(), 1);
        if (doc->isUndoAvailable())
            doc->undo();
        // (What was taken back may stay offered as a redo: forgetting it needs memory too.)
        EXPECT_TRUE(doc->toPlainText() == text);
        ExpectWhole(v, text);
    }
    EXPECT_GT(failedRuns, 10u);
}

// An observer that fails at one step of a Replace All started from the Replace dialog: the user
// is told, by an error box, and the text is as it was, with nothing to undo or redo; the viewer is
// whole. Three thousand lines hold more occurrences than are replaced between two looks at the
// clock, so that the progress is told part way, inside the edit.
TEST(LogViewFailures, AReplaceAllWhoseObserverFailsIsTakenBackAndSaid)
{
    GuiTest::EnsureApplication();
    const QString text = Lines(3000);
    const ManyReplacementsFrom shownFromTheStart(1);
    struct Case {
        const char *name;
        bool (*failsAt)(const QString &signal, int value);
    } cases[] = {
        {"the text hidden", [](const QString &signal, int busy) { return signal == "busy" && busy == 1; }},
        {"the progress at the start",
         [](const QString &signal, int percent) { return signal == "progress" && percent == 0; }},
        {"the progress part way",
         [](const QString &signal, int percent) { return signal == "progress" && percent > 0 && percent < 100; }},
        {"the progress at the end",
         [](const QString &signal, int percent) { return signal == "progress" && percent == 100; }},
        {"the edit told to the document's observers",
         [](const QString &signal, int) { return signal == "contents"; }},
        {"the text shown again", [](const QString &signal, int busy) { return signal == "busy" && busy == 0; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Viewer v(text);
        int failures = 0;
        // Fails once: what Replace All does on its way out reaches the observer again.
        const auto observe = [&](const QString &signal, int value) {
            if (failures == 0 && c.failsAt(signal, value)) {
                ++failures;
                throw std::runtime_error("the observer failed");
            }
        };
        QObject::connect(v.view.Core(), &Gui::LogTextCore::BusyChanged, &v.view,
                         [&](bool busy) { observe("busy", busy ? 1 : 0); });
        QObject::connect(v.view.Core(), &Gui::LogTextCore::ReplaceProgress, &v.view,
                         [&](int percent) { observe("progress", percent); });
        QObject::connect(v.view.MainLog->document(), &QTextDocument::contentsChanged, &v.view,
                         [&] { observe("contents", 0); });
        Gui::TakeMessageBoxRecords();
        Gui::SetNextMessageBoxAnswer(Gui::MsgResult::Ok);
        QTest::mouseClick(v.replace->ReplaceAllBtn, Qt::LeftButton);
        EXPECT_EQ(failures, 1);
        const auto boxes = Gui::TakeMessageBoxRecords();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].kind, Gui::mkError);
        EXPECT_NE(boxes[0].text.find("the observer failed"), std::string::npos) << boxes[0].text;
        QTextDocument *doc = v.view.MainLog->document();
        EXPECT_FALSE(doc->isUndoAvailable());
        EXPECT_FALSE(doc->isRedoAvailable());
        ExpectWhole(v, text);
    }
}

} // namespace
