// The log viewer on long reports, opened, filtered by a phrase and restored, searched to the end,
// printed (to a PDF file):
// - 200,000 short lines (about 12 MB);
// - the report of a 5,000-node adjustment: 620,000 lines, 80 MB.
// Replace All of "." by "::" in a text of about 9 MB with some 370,000 occurrences, beside a
// plain QString::replace of the same text.
// Besides the time each run takes, "stall_ms" is the longest the window's thread was busy at a
// stretch (no repaint, no click handled) during the run.
// Run offscreen: QT_QPA_PLATFORM=offscreen ./bench_logview
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "QtBenchmarkMain.h"

#include <QApplication>
#include <QPageLayout>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include "Gui/Shell/LogTextCore.h"
#include "Gui/Shell/LogViewForm.h"
#include "Gui/Shell/Printing.h"

namespace {

constexpr int ReportLines = 200000;
constexpr int LargeReportLines = 620000;
constexpr int LargeReportRejectedEvery = 1000;

const std::string &ReportPath()
{
    static const std::string path = [] {
        const std::filesystem::path p = std::filesystem::temp_directory_path() / "kelvarin_bench_report.log";
        std::ofstream out(p);
        for (int i = 0; i < ReportLines; ++i)
            out << "STN" << i << "  E 512345.678  N 6123456.789  H 12.345  "
                << (i % 20 == 0 ? "REJECTED outlier w=4.21" : "ok w=0.83") << "\n";
        return p.string();
    }();
    return path;
}

// Lines of an adjustment report's observation tables, 128 characters each; every thousandth
// names an observation rejected.
const std::string &LargeReportPath()
{
    static const std::string path = [] {
        const std::filesystem::path p = std::filesystem::temp_directory_path() / "kelvarin_bench_large_report.log";
        std::ofstream out(p);
        char line[256];
        for (int i = 0; i < LargeReportLines; ++i) {
            const std::string label = "S" + std::to_string(i % 5000 + 1) + "-S" + std::to_string(i % 5000 + 2) +
                                      (i % 2 ? " BRNG" : " DIST");
            if (i % LargeReportRejectedEvery == LargeReportRejectedEvery - 1)
                std::snprintf(line, sizeof line, "%6d %-40s Autorejected - normalized residual %9.3f%38s\n", i,
                              label.c_str(), 4.0 + (i % 7) * 0.5, "");
            else
                std::snprintf(line, sizeof line, "%4d %-40s %13.5f %10.5f %15.5f %13.5f %13.5f %13.5f\n", i % 10000,
                              label.c_str(), 100.0 + (i % 97) * 0.01234, 0.005, 40000.0, -0.00123 * (i % 13),
                              0.25 * (i % 11) - 1.0, 0.01234);
            out << line;
        }
        return p.string();
    }();
    return path;
}

using Clock = std::chrono::steady_clock;

// The window's thread: how long it was busy at a stretch, the longest. Steps that the benchmark
// runs are timed as they stand; while the viewer makes its text ready, a timer that should fire
// every few milliseconds tells how late it fired.
class Stalls {
public:
    // Runs one step on the window's thread and keeps its length.
    template <class Step>
    void Run(Step &&step)
    {
        const Clock::time_point start = Clock::now();
        step();
        Keep(Clock::now() - start);
    }
    // Handles the window's events, as its event loop does, until the viewer shows its text.
    void UntilShown(TLogView &view)
    {
        Ticking([&view] {
            while (view.Core()->Busy())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        });
    }
    // Runs a step that handles the window's events itself (as a print does between pages).
    template <class Step>
    void Ticking(Step &&step)
    {
        QTimer tick;
        Clock::time_point last = Clock::now();
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const Clock::time_point now = Clock::now();
            Keep(now - last - Tick);
            last = now;
        });
        tick.start(Tick);
        step();
        Keep(Clock::now() - last - Tick);
    }
    double Longest() const { return longest_; }

private:
    static constexpr std::chrono::milliseconds Tick{5};
    void Keep(Clock::duration busy)
    {
        longest_ = std::max(longest_, std::chrono::duration<double, std::milli>(busy).count());
    }
    double longest_ = 0.0;
};

// The viewer as its callers open it: shown at its size, the file opened, the first lines shown.
void Open(TLogView &view, const std::string &path, Stalls &stalls)
{
    view.resize(752, 308);
    view.show();
    QCoreApplication::processEvents();
    stalls.Run([&] { view.OpenFile(path); });
    stalls.UntilShown(view);
    stalls.Run([&] {
        view.MoveToTop();
        QCoreApplication::processEvents();
    });
}

void Filter(TLogView &view, const QString &phrase, Stalls &stalls)
{
    stalls.Run([&] { view.Core()->ApplyFilter(phrase, false); });
    stalls.UntilShown(view);
}

void Restore(TLogView &view, Stalls &stalls)
{
    stalls.Run([&] { view.Core()->RemoveFilter(); });
    stalls.UntilShown(view);
}

void OpenReport(benchmark::State &state, const std::string &path, int lines)
{
    Stalls stalls;
    for (auto _ : state) {
        TLogView view(nullptr, true, path);
        Open(view, path, stalls);
        if (view.MainLog->document()->blockCount() != lines + 1)
            state.SkipWithError("not every line was read");
    }
    state.SetItemsProcessed(state.iterations() * lines);
    state.counters["stall_ms"] = stalls.Longest();
}

void FilterAndRestore(benchmark::State &state, const std::string &path, int lines, const QString &phrase, int kept)
{
    TLogView view(nullptr, true, path);
    Stalls opening;
    Open(view, path, opening);
    Stalls stalls;
    for (auto _ : state) {
        Filter(view, phrase, stalls);
        if (view.MainLog->document()->blockCount() != kept)
            state.SkipWithError("wrong number of lines kept");
        Restore(view, stalls);
        if (view.MainLog->document()->blockCount() != lines + 1)
            state.SkipWithError("text not restored");
    }
    state.SetItemsProcessed(state.iterations() * lines);
    state.counters["stall_ms"] = stalls.Longest();
}

void FindLastLine(benchmark::State &state, const std::string &path, const QString &last)
{
    TLogView view(nullptr, true, path);
    Stalls opening;
    Open(view, path, opening);
    view.Core()->Find(last, true, false, true); // the first jump to the end lays out all lines
    QCoreApplication::processEvents();
    Stalls stalls;
    for (auto _ : state) {
        view.MoveToTop();
        stalls.Run([&] {
            if (!view.Core()->Find(last, true, false, true))
                state.SkipWithError("not found");
            QCoreApplication::processEvents();
        });
    }
    state.counters["stall_ms"] = stalls.Longest();
}

// Opening the report and finding its last line: the text is laid out to its end once.
void OpenAndFindLastLine(benchmark::State &state, const std::string &path, const QString &last)
{
    Stalls stalls;
    for (auto _ : state) {
        TLogView view(nullptr, true, path);
        Open(view, path, stalls);
        stalls.Run([&] {
            if (!view.Core()->Find(last, true, false, true))
                state.SkipWithError("not found");
            QCoreApplication::processEvents();
        });
    }
    state.counters["stall_ms"] = stalls.Longest();
}

// The report printed on A4 portrait into a PDF file.
void PrintReport(benchmark::State &state, const std::string &path)
{
    TLogView view(nullptr, true, path);
    Stalls opening;
    Open(view, path, opening);
    const std::filesystem::path pdf = std::filesystem::temp_directory_path() / "kelvarin_bench_report.pdf";
    QPrinter &printer = Gui::ApplicationPrinter();
    printer.setOutputFileName(QString::fromStdString(pdf.string()));
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    Stalls stalls;
    for (auto _ : state)
        stalls.Ticking([&view] { view.PopupMenuPrint->trigger(); });
    state.counters["pdf_MB"] = static_cast<double>(std::filesystem::file_size(pdf)) / 1e6;
    state.counters["stall_ms"] = stalls.Longest();
    std::filesystem::remove(pdf);
}

// About 9 MB of report lines with four decimal points each: some 370,000 occurrences of ".".
const QString &DottedText()
{
    static const QString text = [] {
        QString t;
        t.reserve(9000000 + 200);
        for (int i = 0; t.size() < 9000000; ++i)
            t += QString("STN%1  E 512345.678  N 6123456.789  H 12.345  ok w=0.83  within the tolerance of the network\n")
                     .arg(i);
        return t;
    }();
    return text;
}

// Replace All through the viewer, as the replace dialog runs it, on the whole text: the count
// and the text are checked once.
void BM_ReplaceAllDots(benchmark::State &state)
{
    const QString &text = DottedText();
    const qsizetype dots = text.count('.');
    TLogView view(nullptr);
    view.resize(752, 308);
    view.show();
    bool checked = false;
    for (auto _ : state) {
        state.PauseTiming();
        view.MainLog->setPlainText(text);
        view.MainLog->moveCursor(QTextCursor::Start);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        bool inSelection = false;
        const int count = view.Core()->ReplaceAll(".", "::", true, false, inSelection);
        QCoreApplication::processEvents(); // the text shown again
        if (count != dots)
            state.SkipWithError("wrong count");
        if (!checked) {
            state.PauseTiming();
            QString expected = text;
            expected.replace(".", "::");
            if (view.Core()->PlainText() != expected)
                state.SkipWithError("wrong text");
            checked = true;
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations() * dots);
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
    state.counters["matches"] = static_cast<double>(dots);
}

// The same replacement on a plain QString, for comparison.
void BM_QStringReplaceDots(benchmark::State &state)
{
    const QString &text = DottedText();
    const qsizetype dots = text.count('.');
    for (auto _ : state) {
        state.PauseTiming();
        QString copy = text;
        copy.detach();
        state.ResumeTiming();
        copy.replace(".", "::");
        benchmark::DoNotOptimize(copy.data());
        if (copy.size() != text.size() + dots)
            state.SkipWithError("wrong size");
    }
    state.SetItemsProcessed(state.iterations() * dots);
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
    state.counters["matches"] = static_cast<double>(dots);
}

QString LastShortLine() { return QString("STN%1 ").arg(ReportLines - 1); }
QString LastLargeLine() { return QString("%1 S%2-S%3 ").arg((LargeReportLines - 1) % 10000).arg((LargeReportLines - 1) % 5000 + 1).arg((LargeReportLines - 1) % 5000 + 2); }

void BM_OpenReport(benchmark::State &state) { OpenReport(state, ReportPath(), ReportLines); }
void BM_FilterAndRestore(benchmark::State &state)
{
    FilterAndRestore(state, ReportPath(), ReportLines, "rejected", ReportLines / 20);
}
void BM_FindLastLine(benchmark::State &state) { FindLastLine(state, ReportPath(), LastShortLine()); }
void BM_OpenAndFindLastLine(benchmark::State &state) { OpenAndFindLastLine(state, ReportPath(), LastShortLine()); }

void BM_PrintReport(benchmark::State &state) { PrintReport(state, ReportPath()); }

void BM_OpenLargeReport(benchmark::State &state) { OpenReport(state, LargeReportPath(), LargeReportLines); }
void BM_FilterAndRestoreLargeReport(benchmark::State &state)
{
    FilterAndRestore(state, LargeReportPath(), LargeReportLines, "autorejected",
                     LargeReportLines / LargeReportRejectedEvery);
}
void BM_FindLastLineLargeReport(benchmark::State &state) { FindLastLine(state, LargeReportPath(), LastLargeLine()); }
void BM_OpenLargeReportAndFindLastLine(benchmark::State &state)
{
    OpenAndFindLastLine(state, LargeReportPath(), LastLargeLine());
}

BENCHMARK(BM_ReplaceAllDots)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_QStringReplaceDots)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_OpenReport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FilterAndRestore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FindLastLine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_OpenAndFindLastLine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_PrintReport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_OpenLargeReport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_FilterAndRestoreLargeReport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_FindLastLineLargeReport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_OpenLargeReportAndFindLastLine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    const int result = RunQtBenchmarks(argc, argv);
    std::filesystem::remove(ReportPath());
    std::filesystem::remove(LargeReportPath());
    return result;
}

