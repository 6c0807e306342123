#include "Gui/MessageBoxes.h"

#include <algorithm>
#include <deque>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QString>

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

} // namespace Gui
