// The message boxes: every message of the program reaches the user through these.
//
// They take the Windows message-box button codes and return the Windows dialog result codes, so
// callers read like ordinary message-box code. The box is modal, centred on the active window,
// kept on top, announced by a beep, and shows the normal arrow even while the hourglass is up
// (which comes back after the box). Texts put "\n\n" between a headline and its detail.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class QString;

namespace Gui {

// Kind of a box: title, icon and sound. Any other value gives a box without title and icon.
using MessageKind = int;
inline constexpr MessageKind mkInformation = 0;
inline constexpr MessageKind mkWarning = 1;
inline constexpr MessageKind mkError = 2;

// Buttons (Windows MB_ codes). Abort/Retry/Ignore is shown as OK alone; unknown values too.
namespace MsgButtons {
inline constexpr int Ok = 0;
inline constexpr int OkCancel = 1;
inline constexpr int AbortRetryIgnore = 2;
inline constexpr int YesNoCancel = 3;
inline constexpr int YesNo = 4;
inline constexpr int RetryCancel = 5;
// Added to one of the above (Windows MB_DEFBUTTON2): the second button is the default, which
// Enter presses: "No" for a question whose "Yes" is the risky answer.
inline constexpr int DefaultSecond = 0x100;
} // namespace MsgButtons

// Results (Windows ID codes). Esc or the close button give Cancel, even on an OK-only box.
namespace MsgResult {
inline constexpr int Ok = 1;
inline constexpr int Cancel = 2;
inline constexpr int Abort = 3;
inline constexpr int Retry = 4;
inline constexpr int Ignore = 5;
inline constexpr int Yes = 6;
inline constexpr int No = 7;
} // namespace MsgResult

int TaskMessageBox(const QString &text, MessageKind kind, int buttons);
int TaskMessageBox(const std::string &text, MessageKind kind, int buttons);
int TaskMessageBox(const char *text, MessageKind kind, int buttons);

int InformationBox(const QString &text, int buttons = MsgButtons::Ok);
int InformationBox(const std::string &text, int buttons = MsgButtons::Ok);
int InformationBox(const char *text, int buttons = MsgButtons::Ok);
int WarningBox(const QString &text, int buttons = MsgButtons::Ok);
int WarningBox(const std::string &text, int buttons = MsgButtons::Ok);
int WarningBox(const char *text, int buttons = MsgButtons::Ok);
int ErrorBox(const QString &text, int buttons = MsgButtons::Ok);
int ErrorBox(const std::string &text, int buttons = MsgButtons::Ok);
int ErrorBox(const char *text, int buttons = MsgButtons::Ok);

// A question whose Yes (or OK) deletes, replaces or drops something: the text names what would
// go, and the safe answer (No, or Cancel) is the default button, so that Enter keeps it. A warning
// unless `kind` says otherwise.
int DestructiveQuestion(const std::string &text, int buttons, MessageKind kind = mkWarning);

// ---- Test seam ---------------------------------------------------------------------------------
// A queue of answers: while it holds any, a box is not shown but answers the oldest (a MsgResult
// code) at once, and is recorded. SetNextMessageBoxAnswer queues one answer.
void SetNextMessageBoxAnswer(int result);
void QueueMessageBoxAnswer(int result);
// Forgets every answer that no box has taken yet.
void ClearNextMessageBoxAnswer();
std::size_t PendingMessageBoxAnswers();

// What the last box (shown or answered by the seam) was asked to show.
struct MessageBoxRecord {
    std::string text;
    MessageKind kind = -1;
    int buttons = 0;
    int result = 0;
};
const MessageBoxRecord &LastMessageBox();
// The boxes answered from the queue since the last call, oldest first.
std::vector<MessageBoxRecord> TakeMessageBoxRecords();

} // namespace Gui

// The boxes are called without qualification throughout the windows.
using Gui::DestructiveQuestion;
using Gui::ErrorBox;
using Gui::InformationBox;
using Gui::TaskMessageBox;
using Gui::WarningBox;
