// The application object of the program: an exception that leaves an event handler is shown in
// an error box and the run goes on.
#pragma once

#include <functional>

#include <QApplication>

namespace Gui {

// Runs one event handler. An exception leaving it is shown in an error box (its text, or
// "Unknown error" for one that carries none) and false is returned.
bool RunEventHandler(const std::function<bool()> &handler);

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace Gui
