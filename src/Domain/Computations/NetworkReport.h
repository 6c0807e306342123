// The adjustment report: a numbered text file beside the data file ("net.00.adjust.log",
// "net.01.adjust.log", ...), written while the adjustment runs.
//
// A report is always a new file: it is created exclusively, so an existing file (also one that
// appears between the choice of the name and the opening) is never written over; the next free
// number is taken instead. Every write is checked; the first failure is kept as the report's
// error and nothing more is written. Numbers use "." whatever the locale; the text is UTF-8.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "Domain/Computations/NetworkData.h"
#include "Utils/DateTime.h"

namespace Domain {

// The day and month names of the report's date line, in the language of the desktop the report
// is written on (the window that runs the adjustment gives them). English unless given.
struct DateNames {
    std::array<std::string, 7> days{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                    "Thursday", "Friday", "Saturday"}; // Sunday first
    std::array<std::string, 12> months{"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};
};

// "Monday 14 December 2026 - 05:18pm": full day name, two-digit day, full month name, year,
// hour on the 12-hour clock, minutes, am/pm; the names from `names`.
std::string FormatReportDate(DateTime value, const DateNames &names = {});

// "%-20s": the text padded on the right to `width` characters, never cut. "%13.5f" and "%4d"
// likewise.
std::string PadRight(const std::string &text, int width);
std::string FixedColumn(double value, int width, int decimals);
std::string IntColumn(long long value, int width);

class NetworkReport {
public:
    NetworkReport() = default;
    ~NetworkReport();
    NetworkReport(const NetworkReport &) = delete;
    NetworkReport &operator=(const NetworkReport &) = delete;

    // Creates the first free numbered report beside the data file. False (with the error) when
    // no new file could be created.
    bool Create(const std::string &dataFilePath);
    // Writes one piece of text; nothing after a failure.
    void Write(const std::string &piece);
    // Closes the file; false when it or any write failed.
    bool Close();

    bool IsOpen() const { return m_file != nullptr; }
    bool Failed() const { return m_failed; }
    const std::string &FileName() const { return m_fileName; }
    const std::string &Error() const { return m_error; }

    // ---- The sections ----
    void Title(const std::string &dataFilePath, DateTime now, const DateNames &names = {});
    void PassHeader(int pass, const Network &network);
    void MaxNodeMovement(const Network &network, int unknown, double correction);
    void ObservationHeader();
    // The observation table of a pass, a line per row.
    struct ObservationRow {
        int row;
        const NetObservation *obs;
        const EPSG::UOM *unit; // of the value, SD and residual; null: base units
        double sd, weight, residual, w, mde;
    };
    void ObservationLines(const std::vector<ObservationRow> &rows);
    void AutoWeighted(const NetObservation &obs, double w);
    void AutoRejected(int row, const NetObservation &obs, double w);
    // A blunder indicated but not localised: the observation rows that share the largest |w|
    // (`w` per row), and whether rejecting one would leave no redundancy. `weighting`: the
    // action held back is a reweighting, not a rejection.
    void BlunderNotLocalised(const Network &network, const std::vector<int> &sharing,
                             const std::vector<double> &w, bool noRedundancyLeft, bool weighting);
    // The variance factor and the degrees of freedom; without redundancy the factor is said in
    // words.
    void VarianceFactor(double value, int degreesOfFreedom);
    // The observations that the reader added to complete the datum (record 0), and what they
    // hold: the node, its eastings or northings, the orientation.
    void AddedDatum(const Network &network);
    // The line that says the run ended without converging (ConvergenceText).
    void NotConverged(const std::string &text);
    // The observations auto-weighted or auto-rejected, each with the pass (`actionPass`, per
    // observation row, from 1) in which it was.
    void ActionList(const Network &network, const std::vector<int> &actionPass);
    // The node summary with ellipses and reliability (the vectors per node); a summary that is
    // not `final` says so in its heading.
    void NodeSummary(const Network &network, const std::vector<NodeEllipse> &ellipses,
                     const std::vector<double> &reliability, const std::vector<int> &observation,
                     bool final = true);
    // In place of the node summary when the adjustment has no solution.
    void NoSolution(const std::string &reason);

private:
    // Keeps the first failure: `what` failed, for the reason of `error` (an errno, 0 for none).
    void Fail(const char *what, int error) noexcept;

    std::FILE *m_file = nullptr;
    std::string m_fileName;
    bool m_failed = false; // a create, write or close failed: nothing more is written
    std::string m_error;   // why, never empty once failed
    // The pieces of an observation table, their memory kept from pass to pass.
    std::vector<std::string> m_pieces;
};

} // namespace Domain
