// The station list's virtual list view with a million rows, offscreen: setting the count,
// drawing the first screen, selecting every row and reading the selection back.
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QTableView>
#include <benchmark/benchmark.h>

#include "QtBenchmarkMain.h"

#include "Gui/Shell/ListMediators.h"

namespace {

constexpr int kRows = 1000000;

struct ListFixture {
    ListFixture() : mediator(&view)
    {
        mediator.AddColumn("Code", 80, 1);
        mediator.AddColumn("Name", 160, 2);
        mediator.AddColumn("Latitude", 120, 3);
        mediator.AddColumn("Longitude", 120, 4);
        mediator.SetCellText([](int row, int tag) {
            switch (tag) {
            case 1: return std::to_string(34000 + row);
            case 2: return "STN" + std::to_string(row);
            default: return std::string("52 12 34.5678 N");
            }
        });
        view.resize(640, 480);
        view.show();
    }
    QTableView view;
    Gui::AdvListViewMediator mediator;
};

// Count set and the first screen drawn.
void BM_SetCountAndDrawFirstScreen(benchmark::State &state)
{
    ListFixture f;
    QImage image(f.view.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        f.mediator.SetItemCount(0);
        f.mediator.SetItemCount(kRows);
        f.view.render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_SetCountAndDrawFirstScreen)->Unit(benchmark::kMillisecond);

// Every row selected and the selected indices read.
void BM_SelectAllAndGetSelectedIndices(benchmark::State &state)
{
    ListFixture f;
    f.mediator.SetItemCount(kRows);
    size_t count = 0;
    for (auto _ : state) {
        f.mediator.ClearSelection();
        f.view.selectAll();
        const std::vector<int> rows = f.mediator.GetSelectedIndices();
        count = rows.size();
        benchmark::DoNotOptimize(rows.data());
    }
    if (count != size_t(kRows))
        state.SkipWithError("not every row was selected");
    state.counters["rows"] = double(count);
}
BENCHMARK(BM_SelectAllAndGetSelectedIndices)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return RunQtBenchmarks(argc, argv);
}
