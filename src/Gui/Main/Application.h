// The application object of the program: an exception that leaves an event handler is shown in
// an error box and the run goes on.
#pragma once

#include <QApplication>

namespace Gui {

// Shows the exception being handled: its text in an error box ("Not enough memory to finish the
// command" for a lack of memory, "Unknown error" for one that carries no text). When the box
// itself cannot be shown (memory is still short), the text goes to standard error, which needs
// no memory. Only inside a catch block; never throws.
void ReportHandlerFailure() noexcept;

// Runs one event handler. An exception leaving it is shown (ReportHandlerFailure) and false is
// returned; nothing leaves, so no exception reaches Qt's event loop.
template <class Handler> bool RunEventHandler(Handler &&handler) noexcept
{
    try {
        return handler();
    } catch (...) {
        ReportHandlerFailure();
        return false;
    }
}

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace Gui
