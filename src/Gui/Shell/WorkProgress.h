// Long work on the GUI thread, which answers no events while it runs: the windows are painted
// before it starts, and its share done reaches whoever shows it.
#pragma once

#include <cstdint>
#include <functional>

namespace Gui {

// Paints every shown window now, laid out first: a panel just shown is then on the screen before
// the work starts.
void RepaintWindows();
// After a box asked in the middle of work: serves the events the window system has sent (the
// windows the box covered are told in events what it uncovered), the user's input left queued,
// then RepaintWindows. The box's picture is then gone before the work goes on.
void RepaintAfterBox();

// Whoever shows the progress of work that reports it (ReportWorkProgress), for as long as the
// object lives; the one made last hears, and the one before hears again once it goes.
class WorkProgressScope {
public:
    // `show` gets the share done in thousandths.
    explicit WorkProgressScope(std::function<void(int permille)> show);
    ~WorkProgressScope();
    WorkProgressScope(const WorkProgressScope &) = delete;
    WorkProgressScope &operator=(const WorkProgressScope &) = delete;

private:
    friend void ReportWorkProgress(std::uint64_t done, std::uint64_t total);
    std::function<void(int)> m_show;
    WorkProgressScope *m_outer;
};

// Tells the current scope (if any) that `done` of `total` is done.
void ReportWorkProgress(std::uint64_t done, std::uint64_t total);

} // namespace Gui
