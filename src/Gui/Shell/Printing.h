// The one printer setting of the application: Printer Setup chooses the printer, the paper and
// the orientation, and every print and preview of the run (log viewer, network plot, ...) uses
// that choice. The printers are looked up again at each command, so a printer installed or
// removed while the program runs is seen at the next one.
#pragma once

#include <functional>

#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <QStringList>

class QPrinter;
class QWidget;

namespace Gui {

// The printers installed now, by name, and the system's default among them (empty for none).
struct InstalledPrinters {
    QStringList names;
    QString defaultName;
};
using PrinterLookup = std::function<InstalledPrinters()>;

// The lookup the commands use: the platform's printer list unless another one is set. A null
// lookup puts the platform's back.
void SetPrinterLookup(PrinterLookup lookup);
InstalledPrinters LookUpPrinters();

// The application's printer. Print through ReadyPrinter, which points it at the printer chosen.
QPrinter &ApplicationPrinter();

// What Printer Setup chose last (empty printer name: nothing chosen yet, the default printer).
struct PrinterChoice {
    QString printer;
    QPageSize paper;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
};
const PrinterChoice &ChosenPrinter();
// Takes `choice` as the one Printer Setup made (an empty printer name: nothing chosen).
void SetChosenPrinter(const PrinterChoice &choice);

// At the start of every print and preview, before anything is asked: the printers are looked up
// again; with none installed the user is told so under `headline` ("Unable to print") and null
// comes back. Otherwise the application's printer, on the printer chosen in Printer Setup (the
// default one while none is chosen, or when the one chosen has gone), with its paper and
// orientation. A printer writing to a file keeps writing to it, with or without a printer.
QPrinter *ReadyPrinter(const char *headline = "Unable to print");

// "Printer Setup": the installed printers with their paper and orientation, as a modal dialog
// whose button accepts the choice, not one that prints. The choice is kept for every later print
// and preview and applied to `printer`. True when the user accepted it.
bool ShowPrinterSetup(QPrinter &printer, QWidget *parent);

// The command "Printer Setup" of every window: says so when no printer is installed, else shows
// the setup of the application's printer.
void PrinterSetupCommand(QWidget *parent);

} // namespace Gui
