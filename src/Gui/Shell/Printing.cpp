#include "Gui/Shell/Printing.h"

#include <QPageSetupDialog>
#include <QPrinter>

namespace Gui {

QPrinter &ApplicationPrinter()
{
    // Made on first use, after the application object; lives for the rest of the run.
    static QPrinter *printer = new QPrinter(QPrinter::HighResolution);
    return *printer;
}

bool ShowPrinterSetup(QPrinter &printer, QWidget *parent)
{
    QPageSetupDialog dialog(&printer, parent);
    dialog.setObjectName("PrinterSetupDialog");
    dialog.setWindowTitle(QObject::tr("Printer Setup"));
    return dialog.exec() == QDialog::Accepted;
}

} // namespace Gui
