#include "Gui/Main/Application.h"

#include <exception>
#include <new>
#include <string>

#include "Gui/MessageBoxes.h"

namespace Gui {

bool RunEventHandler(const std::function<bool()> &handler)
{
    std::string text;
    try {
        return handler();
    } catch (const std::bad_alloc &) {
        text = "Not enough memory to finish the command";
    } catch (const std::exception &e) {
        text = e.what();
    } catch (...) {
    }
    ErrorBox(text.empty() ? std::string("Unknown error") : text);
    return false;
}

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    return RunEventHandler([&] { return QApplication::notify(receiver, event); });
}

} // namespace Gui
