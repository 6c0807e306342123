/*
 * Keeps one QPrinter and one PrinterChoice for the whole application in function-local statics,
 * and applies that choice at each command. A command first looks up the installed printers,
 * through a replaceable lookup or else the platform's list. PrinterToUse then picks the printer,
 * and ApplyChoice points the QPrinter at it with the chosen paper and orientation.
 * ShowPrinterSetup runs a modal PrinterSetupDialog, seeded from the printer's current page layout,
 * and on acceptance stores the result as the new choice. PrinterSetupCommand goes through
 * ReadyPrinter first, so setup with no printer installed stops at an error box.
 */
#include "Gui/Shell/Printing.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "Gui/MessageBoxes.h"

namespace Gui {

namespace {

InstalledPrinters SystemPrinters()
{
    return {QPrinterInfo::availablePrinterNames(), QPrinterInfo::defaultPrinterName()};
}

// Starts empty, so LookUpPrinters uses the platform's list until SetPrinterLookup sets another
// lookup.
PrinterLookup &Lookup()
{
    static PrinterLookup lookup;
    return lookup;
}

// Starts with an empty printer name, which means nothing has been chosen.
PrinterChoice &Choice()
{
    static PrinterChoice choice;
    return choice;
}

// The printer a command uses: the one chosen while it is installed, else the default one.
QString PrinterToUse(const InstalledPrinters &installed)
{
    // Example: chosen "Office", installed {"A", "B"}, default "B" gives "B". If the default is not
    // in the list either, the first name is used; an empty list gives an empty name.
    const QString &chosen = Choice().printer;
    if (!chosen.isEmpty() && installed.names.contains(chosen))
        return chosen;
    if (installed.names.contains(installed.defaultName))
        return installed.defaultName;
    return installed.names.value(0);
}

// Points `printer` at `name` (unless it writes to a file) and gives it the paper and orientation
// chosen; with nothing chosen yet it keeps the printer's own.
void ApplyChoice(QPrinter &printer, const QString &name)
{
    // A printer writing to a file keeps that output; the name is set only when it differs.
    if (printer.outputFileName().isEmpty() && printer.printerName() != name)
        printer.setPrinterName(name);
    const PrinterChoice &choice = Choice();
    // With nothing chosen, the paper size and orientation are left as the printer has them.
    if (choice.printer.isEmpty())
        return;
    printer.setPageSize(choice.paper);
    printer.setPageOrientation(choice.orientation);
}

// The papers a printer takes; the common sheets where the printer does not say.
QList<QPageSize> PapersOf(const QString &name)
{
    // When the printer reports no sizes (for instance for a name it does not know), a fixed list
    // of common sheets is offered instead.
    QList<QPageSize> papers = QPrinterInfo::printerInfo(name).supportedPageSizes();
    if (papers.isEmpty())
        for (QPageSize::PageSizeId id : {QPageSize::A3, QPageSize::A4, QPageSize::A5, QPageSize::B5,
                                         QPageSize::Letter, QPageSize::Legal, QPageSize::Executive})
            papers.append(QPageSize(id));
    return papers;
}

// A standard sheet by its common name ("A4", "Letter / ANSI A"), another as the printer names it.
QString PaperName(const QPageSize &paper)
{
    // Custom sizes keep their own name; standard ids use Qt's name for the id.
    return paper.id() == QPageSize::Custom ? paper.name() : QPageSize::name(paper.id());
}

class PrinterSetupDialog : public QDialog {
public:
    PrinterSetupDialog(const InstalledPrinters &installed, const QPrinter &printer, QWidget *parent)
        : QDialog(parent)
    {
        setObjectName("PrinterSetupDialog");
        setWindowTitle(QObject::tr("Printer Setup"));
        auto *layout = new QVBoxLayout(this);
        auto *form = new QFormLayout;
        Printers = new QComboBox(this);
        Printers->setObjectName("PrinterBox");
        Printers->addItems(installed.names);
        Papers = new QComboBox(this);
        Papers->setObjectName("PaperBox");
        form->addRow(QObject::tr("&Printer:"), Printers);
        form->addRow(QObject::tr("Pape&r:"), Papers);
        layout->addLayout(form);
        auto *orientation = new QGroupBox(QObject::tr("Orientation"), this);
        auto *row = new QHBoxLayout(orientation);
        Portrait = new QRadioButton(QObject::tr("P&ortrait"), orientation);
        Portrait->setObjectName("PortraitBtn");
        Landscape = new QRadioButton(QObject::tr("&Landscape"), orientation);
        Landscape->setObjectName("LandscapeBtn");
        row->addWidget(Portrait);
        row->addWidget(Landscape);
        layout->addWidget(orientation);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        buttons->button(QDialogButtonBox::Ok)->setObjectName("OkButton");
        buttons->button(QDialogButtonBox::Cancel)->setObjectName("CancelButton");
        layout->addWidget(buttons);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

        const QPageLayout page = printer.pageLayout();
        // The current paper is remembered so that FillPapers can keep it selected.
        m_paper = page.pageSize();
        // Changing the printer refills the paper list. Choosing a paper records it, and indices
        // out of range, such as -1, are ignored.
        connect(Printers, &QComboBox::currentTextChanged, this, [this] { FillPapers(); });
        connect(Papers, &QComboBox::currentIndexChanged, this, [this](int index) {
            if (index >= 0 && index < m_papers.size())
                m_paper = m_papers[index];
        });
        // If the wanted printer is already the current item, setCurrentText emits no signal, so
        // FillPapers is also called directly.
        Printers->setCurrentText(PrinterToUse(installed));
        FillPapers();
        (page.orientation() == QPageLayout::Landscape ? Landscape : Portrait)->setChecked(true);
    }

    PrinterChoice Chosen() const
    {
        return {Printers->currentText(), m_paper,
                Landscape->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait};
    }

    QComboBox *Printers = nullptr;
    QComboBox *Papers = nullptr;
    QRadioButton *Portrait = nullptr;
    QRadioButton *Landscape = nullptr;

private:
    // The papers of the printer shown, the paper chosen so far kept where the printer takes it.
    void FillPapers()
    {
        // Signals are blocked while the list is refilled, so clear and addItem cannot overwrite
        // m_paper with whatever item happens to be current. The kept paper is matched with
        // isEquivalentTo.
        const QPageSize keep = m_paper;
        m_papers = PapersOf(Printers->currentText());
        Papers->blockSignals(true);
        Papers->clear();
        int current = -1;
        for (qsizetype i = 0; i < m_papers.size(); ++i) {
            Papers->addItem(PaperName(m_papers[i]), static_cast<int>(m_papers[i].id()));
            if (current < 0 && m_papers[i].isEquivalentTo(keep))
                current = static_cast<int>(i);
        }
        // A paper the new printer does not list is appended as an extra entry, so the choice is
        // not lost. For example, Legal on a printer offering A4 and Letter gives A4, Letter,
        // Legal, with index 2 selected.
        if (current < 0 && keep.isValid()) {
            m_papers.append(keep);
            Papers->addItem(PaperName(keep), static_cast<int>(keep.id()));
            current = static_cast<int>(m_papers.size() - 1);
        }
        Papers->blockSignals(false);
        // Falls back to the first item when nothing matched, in which case m_paper is left
        // unchanged.
        Papers->setCurrentIndex(std::max(current, 0));
        if (current >= 0)
            m_paper = m_papers[current];
    }

    // Parallel to the items of Papers, index for index, including any appended kept paper.
    QList<QPageSize> m_papers;
    QPageSize m_paper;
};

} // namespace

void SetPrinterLookup(PrinterLookup lookup)
{
    Lookup() = std::move(lookup);
}

InstalledPrinters LookUpPrinters()
{
    // An empty std::function means no lookup is set, so the platform's printers are used.
    return Lookup() ? Lookup()() : SystemPrinters();
}

QPrinter &ApplicationPrinter()
{
    // Made on first use, after the application object; lives for the rest of the run.
    static QPrinter *printer = new QPrinter(QPrinter::HighResolution);
    return *printer;
}

const PrinterChoice &ChosenPrinter()
{
    return Choice();
}

void SetChosenPrinter(const PrinterChoice &choice)
{
    Choice() = choice;
}

QPrinter *ReadyPrinter(const char *headline)
{
    QPrinter &printer = ApplicationPrinter();
    const InstalledPrinters installed = LookUpPrinters();
    // A printer writing to a file needs no printer installed.
    if (installed.names.isEmpty() && printer.outputFileName().isEmpty()) {
        ErrorBox(std::string(headline) + ":\n\nNo printer is installed.");
        return nullptr;
    }
    // When the printer writes to a file, the name may come back empty; ApplyChoice then leaves the
    // printer name alone.
    ApplyChoice(printer, PrinterToUse(installed));
    return &printer;
}

bool ShowPrinterSetup(QPrinter &printer, QWidget *parent)
{
    const InstalledPrinters installed = LookUpPrinters();
    PrinterSetupDialog dialog(installed, printer, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The whole choice is replaced, and the printer is pointed at the chosen name directly rather
    // than through PrinterToUse.
    Choice() = dialog.Chosen();
    ApplyChoice(printer, Choice().printer);
    return true;
}

void PrinterSetupCommand(QWidget *parent)
{
    // ReadyPrinter also applies the previous choice, so the dialog opens with that paper and
    // orientation.
    if (QPrinter *printer = ReadyPrinter("Unable to set up the printer"))
        ShowPrinterSetup(*printer, parent);
}

} // namespace Gui
