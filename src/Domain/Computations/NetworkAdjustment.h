// Least-squares adjustment of a survey network by iterated Gauss-Newton passes over the normal
// equations, with Baarda's w-test of every observation, automatic reweighting or rejection of the
// worst one, error ellipses and external reliability.
//
// Every node is an unknown: k = 2 (easting, northing) per node in a grid network, 3 (X, Y, Z) in a
// cartesian one, numbered node by node. The datum comes only from observed coordinates. Each
// observation gives a design row of at most four terms; the normal matrix N = AᵀPA is assembled
// sparse and factorized by a sparse LDLᵀ (Cholesky) decomposition with a fill-reducing ordering.
// The cofactors that the statistics need (the entries of Q = N⁻¹ on the pattern of the factor,
// which holds every pair of unknowns of one observation and every node's own block) come from the
// selected inverse of the factor; the full columns of Q that the external reliability needs are
// solved for in blocks after the last pass. A pivot that vanishes against its diagonal is the
// singular case ("Singular matrix", "Cannot solve for node %s").
//
// The report is written while the passes run (NetworkReport.h); the clock is passed in.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Domain/Computations/NetworkData.h"
#include "Domain/Computations/NetworkReport.h"
#include "Utils/DateTime.h"

namespace Domain {

// The most counted passes an adjustment may be given. Gauss-Newton on a survey network converges
// in a handful of passes, quadratically once it is near the solution (the window offers 10). A
// run that has not converged after 100 passes diverges or swings between solutions, and more
// passes only add sections to the report (each pass writes the whole network into it).
inline constexpr int MaxIterationsLimit = 100;
// The finest convergence criterion (base unit): a nanometre, five orders of magnitude below the
// finest survey measurement. For coordinates beyond 1,000 km it is the power of ten at or above
// ConvergenceRelativeFloor times the largest coordinate: the corrections are solved from
// misclosures that are differences of coordinates, each rounded to a unit in the last place of
// its double (2.2e-16 of it), so a pass reaches no criterion finer than a few of those units.
inline constexpr double ConvergenceFloor = 1e-9;
inline constexpr double ConvergenceRelativeFloor = 1e-15;

struct AdjustmentOptions {
    // Largest correction (base unit) below which a pass has converged; from
    // FinestConvergence(network) up, else the adjustment is refused.
    double convergence = 0.1;
    int max_iterations = 10; // counted passes, from 1 to MaxIterationsLimit, else refused
    bool auto_scale = false;  // scale every SD by the root of the variance factor each pass
    int confidence_index = DefaultConfidenceIndex;
    int power_index = DefaultPowerIndex;
    bool auto_reject = true;
    bool auto_weight = false; // tested before auto_reject when both are set
};

struct AdjustmentReportSettings {
    // The data file the network came from; the report goes beside it. Empty: no report.
    std::string data_file_path;
    // The clock of the report's date line.
    std::function<DateTime()> clock = NowDateTime;
    // The day and month names of that line, in the desktop's language.
    DateNames date_names;
    // Told at the start of every pass: the counted pass (from 1) and the passes repeated so far
    // after an automatic rejection or reweighting. Called on the thread that adjusts.
    std::function<void(int pass, int repeats)> progress;
};

struct AdjustmentResult {
    // False when the adjustment was refused before any pass (options, memory); `error` says why.
    bool started = false;
    // True when the last pass solved the normal equations: the statistics, ellipses and
    // reliabilities below belong to the adjusted network. False after a failed solve.
    bool solved = false;
    std::string error; // refusal or failed solve ("Singular matrix\n\nCannot solve for node X")
    // True when the last pass converged: its solution passed the w-tests (or no automatic
    // action was asked for). False when the pass limit ended the run first: the results are the
    // last pass's and not final.
    bool converged = false;
    double largest_correction = 0.0; // of the last pass, base unit
    double convergence = 0.0;        // the criterion it was held against
    int passes = 0;  // counted passes run
    int repeats = 0; // passes repeated after an automatic reweighting or rejection
    double critical_value = 0.0;
    double delta0 = 0.0;
    double variance_factor = 0.0; // 0 without redundancy (degrees_of_freedom 0 or less)
    int degrees_of_freedom = 0;
    // True when the w-tests of the last pass indicate a blunder that the data cannot single out:
    // other observations share the largest |w| above the critical value (within rounding), or
    // rejecting it would leave no redundancy. Nothing was rejected or reweighted for it;
    // `unlocalised` holds the observation rows that share that |w|, in table order.
    bool blunder_not_localised = false;
    std::vector<int> unlocalised;

    // The observation rows still in use, in table order.
    std::vector<int> used_observations;
    // Per observation row (valid for the rows in use after the last pass).
    std::vector<double> obs_sd, obs_weight, residuals, residual_sd, mde, w_stats;
    // Per observation row, the counted pass (from 1) in which it was auto-weighted or
    // auto-rejected; 0 for none.
    std::vector<int> action_pass;
    // Per node; empty when there is no solution.
    std::vector<NodeEllipse> node_ellipses;
    // Per unknown, and per node the observation row that gives it (-1 for none); empty when there
    // is no solution.
    std::vector<double> ext_reliability;
    std::vector<int> ext_reliability_obs;

    // The report written (empty when none); whether creating or writing it failed, and why.
    std::string report_file_name;
    bool report_failed = false;
    std::string report_error;
};

// The finest convergence criterion that the coordinates of the network resolve (base unit): the
// power of ten at or above ConvergenceRelativeFloor times its largest coordinate (start value or
// observed coordinate), never below ConvergenceFloor.
double FinestConvergence(const Network &network);
// The refusal of an option out of its range, naming the field and the range
// ("Max Iterations: 2147483647 is not from 1 to 100"); empty for a value within it.
std::string ConvergenceRefusal(double convergence, const Network &network);
std::string MaxIterationsRefusal(int maxIterations);
// The options as the window's fields hold them: empty with the value set, or the refusal of the
// text naming the field and its range, the value left alone. A text that is no number, or none
// ("nan", "inf"), says what the field takes (`Max Iterations: "10.5" is not a whole number from
// 1 to 100`, `Convergence: "abc" is not a number from 0.000000001 m up`); a number beyond what
// the type holds is too large (or too small); a number outside the range is refused as above.
std::string ReadConvergence(const std::string &text, const Network &network, double &convergence);
std::string ReadMaxIterations(const std::string &text, int &maxIterations);

// Adjusts the network in place (options out of their range are refused, `error` naming the
// field, before anything is written): node coordinates restored from the start values and corrected,
// every observation's state reset and set, the residuals of the observations used written. Units
// (for the report's observation values) come through `units`.
AdjustmentResult AdjustNetwork(Network &network, const AdjustmentOptions &options,
                               const UnitLookup &units, const AdjustmentReportSettings &report);

// "Not converged after 3 passes: largest correction 0.500 m, criterion 0.100 m; the results are
// not final" for a run that ended without converging; empty for one that converged or had no
// solution.
std::string ConvergenceText(const AdjustmentResult &result);

// The 95 % ellipse of a node from its cofactors (grid: qEE, qNN, qEN).
NodeEllipse GridErrorEllipse(double qEE, double qNN, double qEN);
// The 95 % ellipse of a cartesian node from its 3 x 3 cofactor block (row-major).
NodeEllipse CartesianErrorEllipse(const double q[3][3]);
// The largest external reliability of a node's unknowns and the observation row that gives it.
void NodeExternalReliability(const AdjustmentResult &result, int node, int unknownsPerNode,
                             double &value, int &observation);

} // namespace Domain
