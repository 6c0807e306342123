#include "Gui/MessageBoxes.h"

#include <algorithm>
#include <deque>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QString>
#include <QStyle>

namespace Gui {
namespace {

// A message box that tells Esc and its close button apart from its buttons. QMessageBox would
// let Esc press the only button of an OK box, or the No of a Yes/No box; here both always mean
// "cancelled", whatever buttons the box shows.
class TaskBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;
    bool Cancelled() const { return cancelled_; }

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        if (e->matches(QKeySequence::Cancel)) {
            cancelled_ = true;
            done(QDialog::Rejected);
            return;
        }
        QMessageBox::keyPressEvent(e);
    }
    void closeEvent(QCloseEvent *e) override
    {
        cancelled_ = true;
        // QMessageBox refuses to close a box without an escape button; the dialog base does not.
        QDialog::closeEvent(e);
    }

private:
    bool cancelled_ = false;
};

// The longest run of characters shown without a place to break the line: a path or a number
// list without spaces is broken after its separators, or at this length, rather than cut.
constexpr int kLongestUnbrokenRun = 40;
// A box whose text is wider than this is wrapped to it, unless that makes it taller than the
// screen: then it grows as wide as the screen allows.
constexpr int kWrappedTextWidth = 480;
// The frame a window manager likely puts around a box whose owner shows none yet.
constexpr QMargins kLikelyFrame(8, 32, 8, 8);

// The text with a zero-width space wherever a line may break inside a word longer than
// kLongestUnbrokenRun characters (a path, a file name): after its path separators, and after
// every kLongestUnbrokenRun characters without one. Shorter words stay as they are. For display
// only.
QString WithLineBreaks(const QString &text)
{
    const QChar zeroWidthSpace(0x200B);
    QString shown;
    shown.reserve(text.size() + text.size() / kLongestUnbrokenRun + 8);
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = start;
        while (end < text.size() && !text[end].isSpace())
            ++end;
        if (end == start) {
            shown += text[start++];
            continue;
        }
        const bool longWord = end - start > kLongestUnbrokenRun;
        int run = 0;
        for (qsizetype i = start; i < end; ++i) {
            const QChar c = text[i];
            shown += c;
            ++run;
            const bool separator = c == QLatin1Char('/') || c == QLatin1Char('\\');
            if (longWord && i + 1 < end && !c.isHighSurrogate() && (separator || run >= kLongestUnbrokenRun)) {
                shown += zeroWidthSpace;
                run = 0;
            }
        }
        start = end;
    }
    return shown;
}

// The room for the box on its screen: the available area less the frame the window manager puts
// around it, taken from the box's owner when that has one.
QSize RoomOnScreen(const QWidget *box)
{
    QScreen *screen = box->screen() ? box->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return QSize(640, 480);
    QMargins frame = kLikelyFrame;
    if (const QWidget *owner = box->parentWidget() ? box->parentWidget()->window() : nullptr) {
        const QRect outer = owner->frameGeometry();
        const QRect inner = owner->geometry();
        const QMargins ownerFrame(inner.left() - outer.left(), inner.top() - outer.top(),
                                  outer.right() - inner.right(), outer.bottom() - inner.bottom());
        if (!ownerFrame.isNull())
            frame = ownerFrame;
    }
    return screen->availableGeometry().size().shrunkBy(frame);
}

// The widest box QMessageBox lets itself become on a screen of that width: the box keeps to it,
// so that QMessageBox, which sizes itself whenever its layout changes, comes to the same size.
int MessageBoxWidthLimit(int screenWidth)
{
    return screenWidth <= 1024 ? screenWidth : std::min(screenWidth - 480, 1000);
}

// A plain-text label that wraps, as the box's own label shows its text.
QLabel *TextLabel(const QString &text, const QLabel &like, const char *name)
{
    auto *label = new QLabel(WithLineBreaks(text));
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(like.alignment());
    label->setTextInteractionFlags(like.textInteractionFlags());
    label->setContentsMargins(like.contentsMargins());
    return label;
}

// Puts the box's text into a scroll area sized to show it whole on the screen: wrapped at word
// boundaries (and inside long paths), widened before it gets too tall, and only when the screen
// is too low for it scrolling inside the box, its closing question (a last line ending in "?")
// kept in view below it with the buttons. The box's own label keeps the text (what the box
// copies and reports) but is hidden.
void FitTextOnScreen(QMessageBox &box)
{
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    auto *ownLabel = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    const int index = grid && ownLabel ? grid->indexOf(ownLabel) : -1;
    if (index < 0)
        return; // a QMessageBox laid out otherwise: it shows its text itself
    int row = 0, column = 0, rowSpan = 1, columnSpan = 1;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);

    const QString whole = ownLabel->text();
    QLabel *text = TextLabel(whole, *ownLabel, "MessageText");
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("MessageTextScrollArea"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(text);
    ownLabel->hide();
    grid->addWidget(scroll, row, column, rowSpan, columnSpan);
    box.ensurePolished();

    const auto boxSizeWith = [grid, scroll](int width, int height) {
        scroll->setFixedSize(width, height);
        grid->invalidate();
        return grid->totalMinimumSize();
    };
    const QSize room = RoomOnScreen(&box);
    const QScreen *screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
    const int widest =
        std::min(room.width(), MessageBoxWidthLimit(screen ? screen->availableGeometry().width() : room.width()));
    const int besideText = boxSizeWith(widest, 0).width() - widest;
    const int widestText = std::max(widest - besideText, 8 * text->fontMetrics().averageCharWidth());
    const QMargins margins = text->contentsMargins();
    const int natural = text->fontMetrics().size(0, text->text()).width() + margins.left() + margins.right() + 2;

    int width = std::min({natural, widestText, kWrappedTextWidth});
    int height = text->heightForWidth(width);
    if (boxSizeWith(width, height).height() <= room.height())
        return;
    width = widestText; // as wide as it may be before it scrolls
    height = text->heightForWidth(width);
    if (boxSizeWith(width, height).height() <= room.height())
        return;

    // Scrolls down: the bar takes its width beside the text; the question stays in view.
    const qsizetype lastLine = whole.lastIndexOf(QLatin1Char('\n'));
    const QString last = whole.mid(lastLine + 1).trimmed();
    if (lastLine > 0 && last.endsWith(QLatin1Char('?'))) {
        text->setText(WithLineBreaks(whole.left(lastLine)));
        QLabel *question = TextLabel(last, *ownLabel, "MessageQuestion");
        question->setFixedWidth(width);
        grid->addWidget(question, row + rowSpan, column, 1, columnSpan);
    }
    const int bar = scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll);
    height = text->heightForWidth(width - bar);
    const int shown = std::max(3 * text->fontMetrics().lineSpacing(),
                               height - (boxSizeWith(width, height).height() - room.height()));
    boxSizeWith(width, shown);
}

// Shows the normal arrow over the box while a busy cursor is up, and gives the busy cursor back
// afterwards, also when the box is left by an exception.
class ArrowWhileShown {
public:
    ArrowWhileShown() : pushed_(QGuiApplication::overrideCursor() != nullptr)
    {
        if (pushed_)
            QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~ArrowWhileShown()
    {
        if (pushed_)
            QGuiApplication::restoreOverrideCursor();
    }
    ArrowWhileShown(const ArrowWhileShown &) = delete;
    ArrowWhileShown &operator=(const ArrowWhileShown &) = delete;

private:
    bool pushed_;
};

QMessageBox::StandardButtons ButtonsFor(int buttons)
{
    switch (buttons) {
    case MsgButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MsgButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::RetryCancel:
        return QMessageBox::Retry | QMessageBox::Cancel;
    default: // MsgButtons::Ok, MsgButtons::AbortRetryIgnore and unknown values
        return QMessageBox::Ok;
    }
}

int ResultFor(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Cancel:
        return MsgResult::Cancel;
    case QMessageBox::Abort:
        return MsgResult::Abort;
    case QMessageBox::Retry:
        return MsgResult::Retry;
    case QMessageBox::Ignore:
        return MsgResult::Ignore;
    case QMessageBox::Yes:
        return MsgResult::Yes;
    case QMessageBox::No:
        return MsgResult::No;
    default:
        return MsgResult::Ok;
    }
}

std::deque<int> &QueuedAnswers()
{
    static std::deque<int> answers;
    return answers;
}

std::vector<MessageBoxRecord> &Records()
{
    static std::vector<MessageBoxRecord> records;
    return records;
}

MessageBoxRecord &LastRecord()
{
    static MessageBoxRecord record;
    return record;
}

} // namespace

void SetNextMessageBoxAnswer(int result) { QueueMessageBoxAnswer(result); }

void QueueMessageBoxAnswer(int result)
{
    if (result != 0)
        QueuedAnswers().push_back(result);
}

void ClearNextMessageBoxAnswer() { QueuedAnswers().clear(); }

std::size_t PendingMessageBoxAnswers() { return QueuedAnswers().size(); }

std::vector<MessageBoxRecord> TakeMessageBoxRecords()
{
    std::vector<MessageBoxRecord> records;
    records.swap(Records());
    return records;
}

const MessageBoxRecord &LastMessageBox() { return LastRecord(); }

int TaskMessageBox(const QString &text, MessageKind kind, int buttons)
{
    MessageBoxRecord &record = LastRecord();
    record = MessageBoxRecord{text.toStdString(), kind, buttons, 0};
    if (!QueuedAnswers().empty()) {
        const int answer = QueuedAnswers().front();
        QueuedAnswers().pop_front();
        record.result = answer;
        Records().push_back(record);
        return answer;
    }

    // Centred on the window the user is in (a box with a parent is centred on it) and kept on
    // top: the modal dialog that asks, when one runs (the active window may be none for a moment
    // after a dialog above it closed), else the active window.
    QWidget *owner = QApplication::activeModalWidget();
    if (!owner)
        owner = QApplication::activeWindow();
    TaskBox box(owner);
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box.setObjectName(QStringLiteral("TaskMessageBox"));
    // Messages often quote file contents and user input: never read them as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    switch (kind) {
    case mkInformation:
        box.setWindowTitle(QObject::tr("Information"));
        box.setIcon(QMessageBox::Information);
        break;
    case mkWarning:
        box.setWindowTitle(QObject::tr("Warning"));
        box.setIcon(QMessageBox::Warning);
        break;
    case mkError:
        box.setWindowTitle(QObject::tr("Error"));
        box.setIcon(QMessageBox::Critical);
        break;
    default:
        box.setWindowTitle(QString());
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    box.setStandardButtons(ButtonsFor(buttons & ~MsgButtons::DefaultSecond));
    if ((buttons & MsgButtons::DefaultSecond) != 0 && box.buttons().size() > 1) {
        // The buttons in the order the set names them (Yes, No, Cancel; OK, Cancel; ...).
        QList<QAbstractButton *> shown = box.buttons();
        std::sort(shown.begin(), shown.end(), [&box](QAbstractButton *a, QAbstractButton *b) {
            return box.standardButton(a) < box.standardButton(b);
        });
        box.setDefaultButton(qobject_cast<QPushButton *>(shown[1]));
    }

    FitTextOnScreen(box);

    int result = MsgResult::Ok;
    {
        ArrowWhileShown arrow;
        QApplication::beep();
        box.exec();
        if (box.Cancelled())
            result = MsgResult::Cancel;
        else if (QAbstractButton *clicked = box.clickedButton())
            result = ResultFor(box.standardButton(clicked));
    }
    record.result = result;
    return result;
}

int TaskMessageBox(const std::string &text, MessageKind kind, int buttons)
{
    return TaskMessageBox(QString::fromStdString(text), kind, buttons);
}

int TaskMessageBox(const char *text, MessageKind kind, int buttons)
{
    return TaskMessageBox(QString::fromUtf8(text ? text : ""), kind, buttons);
}

int InformationBox(const QString &text, int buttons) { return TaskMessageBox(text, mkInformation, buttons); }
int InformationBox(const std::string &text, int buttons) { return TaskMessageBox(text, mkInformation, buttons); }
int InformationBox(const char *text, int buttons) { return TaskMessageBox(text, mkInformation, buttons); }
int WarningBox(const QString &text, int buttons) { return TaskMessageBox(text, mkWarning, buttons); }
int WarningBox(const std::string &text, int buttons) { return TaskMessageBox(text, mkWarning, buttons); }
int WarningBox(const char *text, int buttons) { return TaskMessageBox(text, mkWarning, buttons); }
int ErrorBox(const QString &text, int buttons) { return TaskMessageBox(text, mkError, buttons); }
int ErrorBox(const std::string &text, int buttons) { return TaskMessageBox(text, mkError, buttons); }
int ErrorBox(const char *text, int buttons) { return TaskMessageBox(text, mkError, buttons); }

int DestructiveQuestion(const std::string &text, int buttons, MessageKind kind)
{
    return TaskMessageBox(text, kind, buttons | MsgButtons::DefaultSecond);
}

} // namespace Gui
