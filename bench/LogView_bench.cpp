// The log viewer on a long report: 200,000 lines opened, filtered by a phrase and restored.
// Run offscreen: QT_QPA_PLATFORM=offscreen ./bench_logview
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "QtBenchmarkMain.h"

#include <QApplication>
#include <QTextEdit>

#include "Gui/Shell/LogTextCore.h"
#include "Gui/Shell/LogViewForm.h"

namespace {

constexpr int ReportLines = 200000;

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

void BM_OpenReport(benchmark::State &state)
{
    for (auto _ : state) {
        TLogView view(nullptr, true, ReportPath());
        view.OpenFile(ReportPath());
        view.MoveToTop(); // lays the text out, as showing it does
        benchmark::DoNotOptimize(view.MainLog->document()->blockCount());
    }
    state.SetItemsProcessed(state.iterations() * ReportLines);
}
BENCHMARK(BM_OpenReport)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FilterAndRestore(benchmark::State &state)
{
    TLogView view(nullptr, true, ReportPath());
    view.OpenFile(ReportPath());
    view.MoveToTop();
    for (auto _ : state) {
        view.Core()->ApplyFilter("rejected", false);
        if (view.MainLog->document()->blockCount() != ReportLines / 20)
            state.SkipWithError("wrong number of lines kept");
        view.Core()->RemoveFilter();
        if (view.MainLog->document()->blockCount() != ReportLines + 1)
            state.SkipWithError("text not restored");
    }
    state.SetItemsProcessed(state.iterations() * ReportLines);
}
BENCHMARK(BM_FilterAndRestore)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FindLastLine(benchmark::State &state)
{
    TLogView view(nullptr, true, ReportPath());
    view.OpenFile(ReportPath());
    view.MoveToTop();
    const QString last = QString("STN%1 ").arg(ReportLines - 1);
    view.Core()->Find(last, true, false, true); // the first jump to the end lays out all lines
    for (auto _ : state) {
        view.MoveToTop();
        if (!view.Core()->Find(last, true, false, true))
            state.SkipWithError("not found");
    }
}
BENCHMARK(BM_FindLastLine)->Unit(benchmark::kMillisecond)->Iterations(5);

// Opening the report and finding its last line: the text is laid out to its end once.
void BM_OpenAndFindLastLine(benchmark::State &state)
{
    const QString last = QString("STN%1 ").arg(ReportLines - 1);
    for (auto _ : state) {
        TLogView view(nullptr, true, ReportPath());
        view.OpenFile(ReportPath());
        if (!view.Core()->Find(last, true, false, true))
            state.SkipWithError("not found");
    }
}
BENCHMARK(BM_OpenAndFindLastLine)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    const int result = RunQtBenchmarks(argc, argv);
    std::filesystem::remove(ReportPath());
    return result;
}
