// The printers the commands under test find: none, or some by name, whatever the machine has
// installed (a CI machine may or may not run a print system); and the application's printer
// writing PDF files, so that a print needs no print system either.
#pragma once

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <QPrinter>
#include <QSizeF>
#include <QStringList>

#include "Gui/Shell/Printing.h"

namespace GuiTest {

// While it lives, the printers installed are the ones it is given (none at first); printers may
// come and go between two commands (Install). A Printer Setup choice made among them goes with
// them: the one before comes back, so that no later test of the run prints on their paper.
class FakePrinters {
public:
    explicit FakePrinters(const QStringList &names = {}, const QString &defaultName = {})
        : choiceBefore_(Gui::ChosenPrinter())
    {
        Install(names, defaultName);
        Gui::SetPrinterLookup([this] { return installed_; });
    }
    ~FakePrinters()
    {
        Gui::SetPrinterLookup(nullptr);
        Gui::SetChosenPrinter(choiceBefore_);
    }
    FakePrinters(const FakePrinters &) = delete;
    FakePrinters &operator=(const FakePrinters &) = delete;

    // The default is the first printer unless named.
    void Install(const QStringList &names, const QString &defaultName = {})
    {
        installed_ = {names, defaultName.isEmpty() ? names.value(0) : defaultName};
    }

private:
    Gui::PrinterChoice choiceBefore_;
    Gui::InstalledPrinters installed_;
};

// The application's printer writes its next jobs to `file` as PDF.
inline QPrinter &PrintToPdf(const std::filesystem::path &file)
{
    QPrinter &printer = Gui::ApplicationPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(file.string()));
    return printer;
}

// The size of every page of a PDF, in points, from the pages' media boxes.
inline std::vector<QSizeF> PdfPageSizes(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string pdf = text.str();
    static const std::regex box(R"(/MediaBox \[0 0 ([0-9.]+) ([0-9.]+)\])");
    std::vector<QSizeF> sizes;
    for (auto it = std::sregex_iterator(pdf.begin(), pdf.end(), box); it != std::sregex_iterator(); ++it)
        sizes.emplace_back(std::stod((*it)[1]), std::stod((*it)[2]));
    return sizes;
}

} // namespace GuiTest
