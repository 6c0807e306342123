// Message boxes on a screen of 1280 x 800 pixels, the placement guard of the main window installed
// as in the program: every box shows its whole text and its buttons on the screen, however long
// its lines (a path without a space included) and however many; a text taller than the screen
// scrolls inside the box with its question and buttons in view.
#include <cstdlib>
#include <fstream>
#include <functional>

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "Gui/MessageBoxes.h"
#include "Gui/Shell/Graphicsutils.h"
#include "GuiTestApp.h"
#include "support/TestSupport.h"

using namespace Gui;

namespace {

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 800;

// The offscreen screen made 1280 x 800 before the application starts (this executable's own).
void UseScreenOf1280x800()
{
    if (QCoreApplication::instance())
        return;
    static TestSupport::TempDir dir;
    const std::string config = (dir / "screen.json").string();
    std::ofstream(config) << R"({"screens": [{"name": "Screen", "x": 0, "y": 0, "width": )" << kScreenWidth
                          << R"(, "height": )" << kScreenHeight
                          << R"(, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QByteArray::fromStdString(config));
}

// What a shown box looked like once the placement guard had kept it on the screen.
struct SeenBox {
    bool found = false;
    QRect frame, available;
    QString shownText;     // the text as shown, the break opportunities taken out
    bool textWhole = false; // the label is as tall as its wrapped text at its width
    bool textScrolls = false;
    QString question; // the line kept below a scrolling text, empty when none
    bool buttonsShown = false;
};

void WhenBoxShows(SeenBox &seen, std::function<void(QMessageBox &)> answer)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, &seen, answer] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(w);
            if (!box || !box->isVisible())
                continue;
            timer->stop();
            timer->deleteLater();
            // What the guard does again a moment after a window is shown; then the box has
            // settled to the size it takes for its layout.
            KeepFormOnScreen(box);
            QCoreApplication::processEvents();
            seen.found = true;
            seen.frame = box->frameGeometry();
            seen.available = box->screen()->availableGeometry();
            const auto *text = box->findChild<QLabel *>("MessageText");
            const auto *scroll = box->findChild<QScrollArea *>("MessageTextScrollArea");
            if (text && scroll) {
                seen.shownText = text->text().remove(QChar(0x200B));
                seen.textWhole = text->isVisible() && text->heightForWidth(text->width()) <= text->height() &&
                                 text->width() <= scroll->viewport()->width();
                seen.textScrolls = scroll->verticalScrollBar()->isVisible();
                if (const auto *question = box->findChild<QLabel *>("MessageQuestion");
                    question && question->isVisible() &&
                    box->rect().contains(QRect(question->mapTo(box, QPoint(0, 0)), question->size())))
                    seen.question = question->text();
            }
            seen.buttonsShown = !box->buttons().isEmpty();
            for (QAbstractButton *b : box->buttons())
                seen.buttonsShown = seen.buttonsShown && b->isVisible() &&
                                    box->rect().contains(QRect(b->mapTo(box, QPoint(0, 0)), b->size()));
            answer(*box);
            return;
        }
    });
    timer->start();
}

void PressEnter(QMessageBox &box) { QTest::keyClick(&box, Qt::Key_Return); }

// The closing box of a conversion of a day of twelve P1/90 files.
QString ConversionSummary(int files)
{
    QString text;
    for (int i = 1; i <= files; ++i)
        text += QStringLiteral("/home/navigator/projects/north-sea-2026/day-214/p190/line%1.p190: 37292 records "
                               "read (3 for each receiver card, one per receiver group): 37292 converted, 0 "
                               "refused, 0 skipped; transformation: 1311 ED50 to WGS 84 (18)\n")
                    .arg(i, 2, 10, QLatin1Char('0'));
    return text + QStringLiteral("\nView file now?");
}

// A path of `length` characters without a space: with folder separators, or one name only.
QString UnbrokenPath(int length, bool separators)
{
    QString path = QStringLiteral("/");
    for (int i = 0; path.size() < length - 4; ++i)
        path += separators && i % 23 == 22 ? QLatin1Char('/') : QLatin1Char('a' + i % 26);
    return path + QStringLiteral(".db");
}

class MessageBoxOnScreenTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        UseScreenOf1280x800();
        GuiTest::EnsureApplication();
    }
    void SetUp() override
    {
        ClearNextMessageBoxAnswer();
        main_ = std::make_unique<QWidget>();
        main_->setWindowTitle("main");
        main_->resize(900, 600);
        main_->show();
        SetApplicationMainForm(main_.get());
        InstallWindowPlacementGuard();
        QApplication::setActiveWindow(main_.get());
    }
    void TearDown() override
    {
        SetApplicationMainForm(nullptr);
        main_.reset();
    }
    std::unique_ptr<QWidget> main_;
};

} // namespace

TEST_F(MessageBoxOnScreenTest, TheScreenIsTheOneTheBoxesAreCheckedOn)
{
    ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
    EXPECT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, kScreenWidth, kScreenHeight));
}

// Boxes whose text fits on the screen show it whole, without a scroll bar, with their buttons;
// Enter answers No in the closing box of a conversion, which asks before opening a file.
TEST_F(MessageBoxOnScreenTest, EveryTextThatFitsIsShownWholeWithItsButtons)
{
    const struct {
        const char *what;
        QString text;
        int buttons;
        int expected;
    } cases[] = {
        {"the closing box of twelve P1/90 files", ConversionSummary(12),
         MsgButtons::YesNoCancel | MsgButtons::DefaultSecond, MsgResult::No},
        {"a path of 600 characters without a space", "Unable to open output file :" + UnbrokenPath(600, true) +
                                                         ".\n\nPermission denied",
         MsgButtons::Ok, MsgResult::Ok},
        {"a name of 600 characters without a separator",
         "The backup could not be written:\n\n" + UnbrokenPath(600, false), MsgButtons::OkCancel, MsgResult::Ok},
        {"a short question", QStringLiteral("Delete the record?"), MsgButtons::YesNo, MsgResult::Yes},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SeenBox seen;
        WhenBoxShows(seen, PressEnter);
        EXPECT_EQ(TaskMessageBox(c.text, mkInformation, c.buttons), c.expected);
        ASSERT_TRUE(seen.found);
        EXPECT_TRUE(seen.available.contains(seen.frame)) << seen.frame.x() << "," << seen.frame.y() << " "
                                                          << seen.frame.width() << "x" << seen.frame.height();
        EXPECT_EQ(seen.shownText, c.text);
        EXPECT_TRUE(seen.textWhole);
        EXPECT_FALSE(seen.textScrolls);
        EXPECT_TRUE(seen.question.isEmpty()) << "a text that fits keeps its question in it";
        EXPECT_TRUE(seen.buttonsShown);
    }
}

// A text taller than the screen scrolls inside a box that fits the screen; its question stays in
// view below it, above the buttons.
TEST_F(MessageBoxOnScreenTest, ATextTallerThanTheScreenScrollsWithItsQuestionAndButtonsInView)
{
    const QString text = ConversionSummary(120);
    SeenBox seen;
    WhenBoxShows(seen, PressEnter);
    EXPECT_EQ(InformationBox(text, MsgButtons::YesNoCancel | MsgButtons::DefaultSecond), MsgResult::No);
    ASSERT_TRUE(seen.found);
    EXPECT_TRUE(seen.available.contains(seen.frame));
    EXPECT_GE(seen.frame.height(), kScreenHeight / 2) << "as large as the screen allows";
    EXPECT_TRUE(seen.textScrolls);
    EXPECT_EQ(seen.question, QStringLiteral("View file now?"));
    EXPECT_EQ(seen.shownText + QStringLiteral("\nView file now?"), text);
    EXPECT_TRUE(seen.buttonsShown);
}
