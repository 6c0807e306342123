// The one printer of the application: Printer Setup edits it and every print uses it.
#pragma once

class QPrinter;

namespace Gui {

QPrinter &ApplicationPrinter();

} // namespace Gui
