#include "Gui/Shell/Printing.h"

#include <QPrinter>

namespace Gui {

QPrinter &ApplicationPrinter()
{
    // Made on first use, after the application object; lives for the rest of the run.
    static QPrinter *printer = new QPrinter(QPrinter::HighResolution);
    return *printer;
}

} // namespace Gui
