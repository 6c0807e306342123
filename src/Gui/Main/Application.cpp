#include "Gui/Main/Application.h"

#include <cstring>
#include <exception>
#include <new>

#include <unistd.h>

#include "Gui/MessageBoxes.h"

namespace Gui {

namespace {

// What a failure is told with needs no memory of its own: the texts are literals, and the last
// resort writes them with write(2), which allocates nothing.
constexpr const char NoMemoryText[] = "Not enough memory to finish the command";
constexpr const char UnknownErrorText[] = "Unknown error";

void WriteToStandardError(const char *text) noexcept
{
    for (const char *part : {text, "\n"}) {
        std::size_t left = std::strlen(part);
        while (left > 0) {
            const ssize_t written = ::write(STDERR_FILENO, part, left);
            if (written <= 0)
                return;
            part += written;
            left -= static_cast<std::size_t>(written);
        }
    }
}

void Tell(const char *text) noexcept
{
    try {
        ErrorBox(text);
    } catch (...) {
        // The box needs memory (its text, its widgets): short of it, the text is not lost.
        WriteToStandardError(text);
    }
}

} // namespace

void ReportHandlerFailure() noexcept
{
    try {
        throw; // the exception being handled, as it is: rethrowing allocates nothing
    } catch (const std::bad_alloc &) {
        Tell(NoMemoryText);
    } catch (const std::exception &e) {
        const char *what = e.what();
        Tell(what != nullptr && *what != '\0' ? what : UnknownErrorText);
    } catch (...) {
        Tell(UnknownErrorText);
    }
}

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    return RunEventHandler([&] { return QApplication::notify(receiver, event); });
}

} // namespace Gui
