/*
 * Tests the application's message boxes: the kind, buttons and default flags given to
 * TaskMessageBox and its wrappers, what a shown box looks like, and the result each way of closing
 * it returns. A real box runs its own modal loop, so each test arms WhenBoxShows before the
 * blocking call; a polling timer then finds the box, records it into a SeenBox and answers it.
 * Answers set or queued beforehand skip the box, and LastMessageBox or TakeMessageBoxRecords
 * report what was asked either way. The fixture clears leftover answers and override cursors
 * before each test; the closing tests cover ShellUrlFor and ForceDotDecimalSeparator.
 */
#include "Gui/MessageBoxes.h"

#include <clocale>
#include <functional>
#include <optional>

#include <QAbstractButton>
#include <QCursor>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

#include "App/ApplicationConstants.h"
#include "Gui/UiHooks.h"
#include "GuiTestApp.h"
#include "Utils/UiHooks.h"

using namespace Gui;

namespace {

// What a shown box looked like when the test found it.
struct SeenBox {
    // Stays false when no visible box turned up, so tests assert it before trusting the other
    // fields.
    bool found = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    bool onTop = false;
    Qt::TextFormat format = Qt::AutoText;
    QWidget *parent = nullptr;
    // Left empty when no override cursor was set while the box showed, which is how a test tells
    // that nothing was pushed.
    std::optional<Qt::CursorShape> cursor; // the override cursor while the box shows
};

// Waits for the next visible message box, records it and lets `act` answer it.
void WhenBoxShows(SeenBox &seen, std::function<void(QMessageBox &)> act)
{
    // Heap-allocated because it must outlive this function, which returns before the box exists;
    // polling every 5 ms keeps it firing inside the box's modal loop.
    auto *timer = new QTimer;
    timer->setInterval(5);
    // `seen` is captured by reference, so the caller's SeenBox must live until the box is
    // answered; the blocking box call that follows guarantees that.
    QObject::connect(timer, &QTimer::timeout, [timer, &seen, act] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(w);
            if (!box || !box->isVisible())
                continue;
            // Stopping before `act` keeps a later tick from recording or answering the same box
            // twice; deleteLater frees the timer once control is back in the event loop.
            timer->stop();
            timer->deleteLater();
            seen.found = true;
            seen.title = box->windowTitle();
            seen.text = box->text();
            seen.icon = box->icon();
            seen.buttons = box->standardButtons();
            seen.onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            seen.format = box->textFormat();
            seen.parent = box->parentWidget();
            if (const QCursor *c = QGuiApplication::overrideCursor())
                seen.cursor = c->shape();
            // Runs while the box is still open, after every attribute has been read.
            act(*box);
            return;
        }
    });
    timer->start();
}

// Builds an answer that clicks one standard button; the test fails when the box does not show that
// button.
std::function<void(QMessageBox &)> Click(QMessageBox::StandardButton which)
{
    return [which](QMessageBox &box) {
        QAbstractButton *b = box.button(which);
        ASSERT_NE(nullptr, b) << "the box has no such button";
        QTest::mouseClick(b, Qt::LeftButton);
    };
}

// Both Escape and closing the window are expected to give Cancel, even on boxes with no Cancel
// button.
void PressEscape(QMessageBox &box) { QTest::keyClick(&box, Qt::Key_Escape); }
void CloseWindow(QMessageBox &box) { box.close(); }
// Enter presses the default button.
void PressEnter(QMessageBox &box) { QTest::keyClick(&box, Qt::Key_Return); }

class MessageBoxesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { GuiTest::EnsureApplication(); }
    // Runs before each test so that answers queued by an earlier test cannot stop this one's boxes
    // from showing.
    void SetUp() override
    {
        ClearNextMessageBoxAnswer();
        // restoreOverrideCursor pops only one cursor per call, so the loop empties the whole
        // stack.
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }
};

} // namespace

TEST_F(MessageBoxesTest, RealBoxTitlesButtonsAndResults)
{
    using SB = QMessageBox::StandardButton;
    // `buttons` is an int because it combines a button set with DefaultSecond and also takes an
    // unknown value (99); `shown` is what the box displays, which can differ from what was asked.
    struct Case {
        const char *name;
        MessageKind kind;
        int buttons;
        std::function<void(QMessageBox &)> act;
        int expected;
        const char *title;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons shown;
    } cases[] = {
        {"warning yes", mkWarning, MsgButtons::YesNo, Click(SB::Yes), MsgResult::Yes, "Warning",
         QMessageBox::Warning, SB::Yes | SB::No},
        {"warning no", mkWarning, MsgButtons::YesNo, Click(SB::No), MsgResult::No, "Warning",
         QMessageBox::Warning, SB::Yes | SB::No},
        {"yes/no escaped is cancel, not no", mkWarning, MsgButtons::YesNo, PressEscape,
         MsgResult::Cancel, "Warning", QMessageBox::Warning, SB::Yes | SB::No},
        {"information ok escaped", mkInformation, MsgButtons::Ok, PressEscape, MsgResult::Cancel,
         "Information", QMessageBox::Information, SB::Ok},
        {"information ok", mkInformation, MsgButtons::Ok, Click(SB::Ok), MsgResult::Ok,
         "Information", QMessageBox::Information, SB::Ok},
        {"abort/retry/ignore shows ok", mkError, MsgButtons::AbortRetryIgnore, Click(SB::Ok),
         MsgResult::Ok, "Error", QMessageBox::Critical, SB::Ok},
        {"yes/no/cancel cancel", mkError, MsgButtons::YesNoCancel, Click(SB::Cancel),
         MsgResult::Cancel, "Error", QMessageBox::Critical, SB::Yes | SB::No | SB::Cancel},
        {"ok/cancel closed", mkInformation, MsgButtons::OkCancel, CloseWindow, MsgResult::Cancel,
         "Information", QMessageBox::Information, SB::Ok | SB::Cancel},
        {"ok-only closed", mkError, MsgButtons::Ok, CloseWindow, MsgResult::Cancel, "Error",
         QMessageBox::Critical, SB::Ok},
        {"other kind retry", 7, MsgButtons::RetryCancel, Click(SB::Retry), MsgResult::Retry, "",
         QMessageBox::NoIcon, SB::Retry | SB::Cancel},
        {"yes/no entered is yes", mkWarning, MsgButtons::YesNo, PressEnter, MsgResult::Yes, "Warning",
         QMessageBox::Warning, SB::Yes | SB::No},
        {"yes/no with the second default entered is no", mkWarning, MsgButtons::YesNo | MsgButtons::DefaultSecond,
         PressEnter, MsgResult::No, "Warning", QMessageBox::Warning, SB::Yes | SB::No},
        {"yes/no/cancel with the second default entered is no", mkWarning,
         MsgButtons::YesNoCancel | MsgButtons::DefaultSecond, PressEnter, MsgResult::No, "Warning",
         QMessageBox::Warning, SB::Yes | SB::No | SB::Cancel},
        {"ok/cancel with the second default entered is cancel", mkInformation,
         MsgButtons::OkCancel | MsgButtons::DefaultSecond, PressEnter, MsgResult::Cancel, "Information",
         QMessageBox::Information, SB::Ok | SB::Cancel},
        {"unknown buttons", mkInformation, 99, Click(SB::Ok), MsgResult::Ok, "Information",
         QMessageBox::Information, SB::Ok},
    };
    // Worked cases: AbortRetryIgnore shows only Ok and returns Ok; 99 also falls back to Ok; kind
    // 7 gives an empty title and no icon; DefaultSecond makes Enter pick No or Cancel.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SeenBox seen;
        WhenBoxShows(seen, c.act);
        // Blocks until the timer armed on the line above answers the box.
        const int result = TaskMessageBox(std::string("Headline\n\nDetail"), c.kind, c.buttons);
        ASSERT_TRUE(seen.found);
        EXPECT_EQ(c.expected, result);
        EXPECT_EQ(QString::fromUtf8(c.title), seen.title);
        EXPECT_EQ(c.icon, seen.icon);
        EXPECT_EQ(c.shown, seen.buttons);
        EXPECT_EQ(QStringLiteral("Headline\n\nDetail"), seen.text);
        // Every kind and button set is expected to keep the box above other windows.
        EXPECT_TRUE(seen.onTop);
        // Real boxes are recorded too, with the result they returned.
        EXPECT_EQ(c.expected, LastMessageBox().result);
    }
}

// A question whose Yes deletes, replaces or drops something: Enter gives the safe answer, in
// every button set and kind it is asked with.
TEST_F(MessageBoxesTest, ADestructiveQuestionAnswersEnterWithTheSafeButton)
{
    struct Case {
        int buttons;
        MessageKind kind;
        int expected;
        const char *title;
    } cases[] = {
        {MsgButtons::YesNo, mkWarning, MsgResult::No, "Warning"},
        {MsgButtons::YesNoCancel, mkWarning, MsgResult::No, "Warning"},
        {MsgButtons::OkCancel, mkWarning, MsgResult::Cancel, "Warning"},
        {MsgButtons::YesNo, mkError, MsgResult::No, "Error"},
    };
    for (const auto &c : cases) {
        // Cases are told apart by their button set.
        SCOPED_TRACE(c.buttons);
        SeenBox seen;
        WhenBoxShows(seen, PressEnter);
        // Enter is expected to give No for YesNo and YesNoCancel and Cancel for OkCancel, whatever
        // the kind; the title still follows the kind.
        EXPECT_EQ(c.expected, DestructiveQuestion("Station 7 A will be permanently deleted\n\n CONFIRM DELETE?",
                                                  c.buttons, c.kind));
        ASSERT_TRUE(seen.found);
        EXPECT_EQ(QString::fromUtf8(c.title), seen.title);
    }
}

TEST_F(MessageBoxesTest, WrappersChooseTheirKind)
{
    struct Case {
        std::function<int()> call;
        MessageKind kind;
    } cases[] = {
        {[] { return InformationBox("i", MsgButtons::OkCancel); }, mkInformation},
        {[] { return WarningBox(QStringLiteral("w"), MsgButtons::OkCancel); }, mkWarning},
        {[] { return ErrorBox(std::string("e"), MsgButtons::OkCancel); }, mkError},
    };
    for (const auto &c : cases) {
        // A preset answer skips the box, so no timer is armed; the record still keeps the kind and
        // buttons.
        SetNextMessageBoxAnswer(MsgResult::Cancel);
        EXPECT_EQ(MsgResult::Cancel, c.call());
        EXPECT_EQ(c.kind, LastMessageBox().kind);
        EXPECT_EQ(MsgButtons::OkCancel, LastMessageBox().buttons);
    }
}

TEST_F(MessageBoxesTest, NextAnswerSeamAnswersOneBoxOnly)
{
    SetNextMessageBoxAnswer(MsgResult::Yes);
    EXPECT_EQ(MsgResult::Yes, WarningBox("Delete the record?", MsgButtons::YesNo));
    EXPECT_EQ("Delete the record?", LastMessageBox().text);
    EXPECT_EQ(mkWarning, LastMessageBox().kind);
    EXPECT_EQ(MsgButtons::YesNo, LastMessageBox().buttons);

    // The next box is real again.
    SeenBox seen;
    // The preset answer was used up by the first box, so this one is real and needs the timer, or
    // the call would block.
    WhenBoxShows(seen, Click(QMessageBox::No));
    EXPECT_EQ(MsgResult::No, WarningBox("Again?", MsgButtons::YesNo));
    EXPECT_TRUE(seen.found);
}

TEST_F(MessageBoxesTest, TextIsShownAsPlainTextAndUtf8)
{
    SeenBox seen;
    WhenBoxShows(seen, Click(QMessageBox::Ok));
    // Passed as std::string, it must be decoded as UTF-8 and shown as plain text, so the tags stay
    // literal characters.
    InformationBox(std::string("<b>Zürich</b> & <i>x</i>"));
    EXPECT_EQ(Qt::PlainText, seen.format);
    EXPECT_EQ(QString::fromUtf8("<b>Zürich</b> & <i>x</i>"), seen.text);
}

TEST_F(MessageBoxesTest, BoxIsCentredOnTheActiveWindow)
{
    QWidget window;
    window.resize(400, 300);
    window.show();
    QApplication::setActiveWindow(&window);
    // Offscreen platform plugins may not activate windows, and then the parent cannot be checked.
    if (QApplication::activeWindow() != &window)
        GTEST_SKIP() << "the platform plugin does not activate windows";
    SeenBox seen;
    WhenBoxShows(seen, Click(QMessageBox::Ok));
    InformationBox("centred");
    // The active window becomes the box's parent.
    EXPECT_EQ(&window, seen.parent);
}

TEST_F(MessageBoxesTest, HourglassGivesWayToTheArrowAndComesBack)
{
    // After the hooks are installed, a TWaitCursor shows as Qt's WaitCursor override and sets
    // App's screen cursor to crHourGlass.
    InstallUiHooks();
    App::SetScreenCursor(App::crDefault);
    {
        TWaitCursor wait;
        ASSERT_NE(nullptr, QGuiApplication::overrideCursor());
        EXPECT_EQ(Qt::WaitCursor, QGuiApplication::overrideCursor()->shape());
        SeenBox seen;
        WhenBoxShows(seen, Click(QMessageBox::Ok));
        ErrorBox("while busy");
        ASSERT_TRUE(seen.cursor.has_value());
        // An arrow is pushed over the hourglass while the box shows, and popped when it closes.
        EXPECT_EQ(Qt::ArrowCursor, *seen.cursor);
        ASSERT_NE(nullptr, QGuiApplication::overrideCursor());
        EXPECT_EQ(Qt::WaitCursor, QGuiApplication::overrideCursor()->shape());
        EXPECT_EQ(App::crHourGlass, App::GetScreenCursor());
    }
    // Leaving TWaitCursor's scope removes its override, and the box leaves none behind.
    EXPECT_EQ(nullptr, QGuiApplication::overrideCursor());

    // Without a busy cursor the box pushes nothing.
    SeenBox seen;
    WhenBoxShows(seen, Click(QMessageBox::Ok));
    InformationBox("idle");
    EXPECT_FALSE(seen.cursor.has_value());
    EXPECT_EQ(nullptr, QGuiApplication::overrideCursor());
}

TEST_F(MessageBoxesTest, InstalledHooksReachTheErrorBox)
{
    InstallUiHooks();
    SetNextMessageBoxAnswer(MsgResult::Cancel);
    // Utils::CallErrorBox reaches the Gui error box through the installed hooks: it is recorded as
    // mkError and answered by the preset answer.
    EXPECT_EQ(MsgResult::Cancel, Utils::CallErrorBox("Cannot open file", MsgButtons::OkCancel));
    EXPECT_EQ("Cannot open file", LastMessageBox().text);
    EXPECT_EQ(mkError, LastMessageBox().kind);
    EXPECT_EQ(MsgButtons::OkCancel, LastMessageBox().buttons);

    SeenBox seen;
    WhenBoxShows(seen, Click(QMessageBox::Ok));
    EXPECT_EQ(MsgResult::Ok, Utils::CallErrorBox("Shown for real", MsgButtons::Ok));
    EXPECT_EQ(QStringLiteral("Error"), seen.title);
}

TEST(ShellUrl, UrlsStayUrlsAndPathsBecomeLocalFiles)
{
    GuiTest::EnsureApplication();
    // Text with a scheme stays a URL unchanged.
    EXPECT_EQ(QUrl(QStringLiteral("https://www.zelq.example/help")),
              ShellUrlFor("https://www.zelq.example/help"));
    EXPECT_EQ(QStringLiteral("mailto"), ShellUrlFor("mailto:support@zelq.example").scheme());
    const QUrl file = ShellUrlFor("/tmp/a b/report 1.log");
    EXPECT_TRUE(file.isLocalFile());
    EXPECT_EQ(QStringLiteral("/tmp/a b/report 1.log"), file.toLocalFile());
    // A relative path is made absolute before it becomes a local file URL.
    const QUrl relative = ShellUrlFor("notes.txt");
    EXPECT_TRUE(relative.isLocalFile());
    EXPECT_TRUE(relative.toLocalFile().startsWith(QLatin1Char('/')));
    // The single letter before the colon is not taken as a URL scheme.
    EXPECT_TRUE(ShellUrlFor("C:\\ZELQ\\Databases").isLocalFile()) << "a drive letter is no scheme";
}

TEST(NumberLocale, DecimalSeparatorIsADot)
{
    GuiTest::EnsureApplication();
    // Any locale with a decimal comma that this machine has, to show the function undoes it.
    for (const char *name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"})
        if (std::setlocale(LC_NUMERIC, name))
            break;
    ForceDotDecimalSeparator();
    EXPECT_STREQ(".", std::localeconv()->decimal_point);
}

TEST_F(MessageBoxesTest, QueuedAnswersAnswerBoxesInOrder)
{
    // Drains records left by earlier tests, so the count below starts at zero.
    TakeMessageBoxRecords();
    QueueMessageBoxAnswer(MsgResult::Yes);
    QueueMessageBoxAnswer(MsgResult::No);
    // This answer is counted behind the two queued ones and answers the third box, as the pending
    // count of 3 shows.
    SetNextMessageBoxAnswer(MsgResult::Cancel);
    EXPECT_EQ(PendingMessageBoxAnswers(), 3u);
    EXPECT_EQ(MsgResult::Yes, WarningBox("first", MsgButtons::YesNoCancel));
    EXPECT_EQ(MsgResult::No, ErrorBox("second", MsgButtons::YesNo));
    EXPECT_EQ(MsgResult::Cancel, InformationBox("third", MsgButtons::OkCancel));
    EXPECT_EQ(PendingMessageBoxAnswers(), 0u);
    const auto records = TakeMessageBoxRecords();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].text, "first");
    EXPECT_EQ(records[1].kind, mkError);
    EXPECT_EQ(records[2].result, MsgResult::Cancel);
    // Taking the records also clears them.
    EXPECT_TRUE(TakeMessageBoxRecords().empty());
}
