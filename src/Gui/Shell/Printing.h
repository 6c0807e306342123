// The one printer of the application: Printer Setup edits it and every print uses it.
#pragma once

class QPrinter;
class QWidget;

namespace Gui {

QPrinter &ApplicationPrinter();

// "Printer Setup": the page setup of `printer` (paper, orientation, margins) as a modal dialog
// whose button accepts the setup, not one that prints. True when the user accepted it.
bool ShowPrinterSetup(QPrinter &printer, QWidget *parent);

} // namespace Gui
