#include "Domain/Computations/NetworkAdjustment.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <new>

#include <Eigen/Dense>
#include <Eigen/Sparse>

#include "Domain/Computations/FiniteResults.h"
#include "Domain/Computations/NetworkReport.h"
#include "Domain/Computations/SharedWork.h"
#include "Domain/EPSG/Entities/UOM.h"
#include "Utils/Mathutils.h"
#include "Utils/Stringutils.h"

namespace Domain {

namespace {

constexpr double ZeroDifference = 1e-7;      // a coordinate difference of exactly 0 becomes this
constexpr double ZeroSDWeight = 99999.9;     // weight of an observation whose SD is exactly 0
constexpr double ResidualBound = 10000.0;    // residuals and MDEs are bounded to +-this
constexpr double ReliabilityBound = 10000.0; // external reliabilities to at most this
// An effect on a coordinate that is less than this part of the terms it is summed from is no
// effect: it is what is left of their cancellation after rounding, and naming the observation
// that gives it would name one at random. Relative, because the terms scale with the weights,
// the MDEs and the cofactors, so that no absolute floor holds for every network.
constexpr double MinReliabilityRatio = 1e-9;
constexpr double EllipseScale95 = 2.447; // sqrt of the 95 % quantile of chi-square, 2 d.o.f.
// Cofactors that differ by less than this part of their size describe a circle, whose
// orientation is only the rounding of the solve: it is given as 0.
constexpr double CircleTolerance = 1e-9;
// A redundancy number p * s_v^2 below this marks an observation that nothing else controls: its
// residual cannot be tested (w = 0) and no error of it can be detected (MDE at the bound).
constexpr double MinRedundancyNumber = 1e-9;
// A pivot of the factorization that falls below this part of its diagonal element means the
// normal matrix is singular (rank-deficient) at that unknown.
constexpr double SingularPivotRatio = 1e-10;
// Weight changes carried as updates of one factorization before it is made anew, and the
// smallest 1 + d a Q a^T of an update (below it the change leaves N nearly singular).
constexpr std::size_t MaxWeightUpdates = 64;
constexpr double MinUpdateDenominator = 1e-8;
// A |w| above the critical value by no more than this part of it is rounding: a reweighting puts
// w on the critical value, and a repeat finds it there again to this part.
constexpr double ReweightedTolerance = 1e-9;
// Two |w| closer than this part of the larger are one value: the data do not tell their
// observations apart. With one degree of freedom every testable |w| is mathematically the same;
// what the computation gives differs by its rounding alone, which is largest for an observation
// with little redundancy (a held coordinate of SD 1 micrometre among millimetre observations):
// its s_v is the difference of 1/p and a Q a^T of nearly the same size, so that down to the
// smallest redundancy number still tested (MinRedundancyNumber) it keeps about seven significant
// digits (5e-8 apart in a network of one degree of freedom with such coordinates). A part in
// 1e5 lies well above that rounding and far below any difference the data could show.
constexpr double SameWTolerance = 1e-5;
// Columns of Q solved for at once for the external reliability, and the threads that share them.
constexpr int ReliabilityBlock = 32;
constexpr int MaxReliabilityThreads = 8;

// A function built twice, for processors with the wide vector instructions and for the rest, the
// loader choosing one through a resolver that runs before main. Not under ThreadSanitizer: the
// resolvers are instrumented too and run before its runtime has started, so that the program
// would crash while loading.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(__SANITIZE_THREAD__)
#define ZELQ_WIDE_VECTOR_CLONES __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define ZELQ_WIDE_VECTOR_CLONES
#endif

using SparseMatrix = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;
using Factorization = Eigen::SimplicialLDLT<SparseMatrix, Eigen::Lower, Eigen::AMDOrdering<int>>;

// One design row: at most four unknowns with their coefficients.
struct DesignRow {
    int count = 0;
    int unknown[4] = {0, 0, 0, 0};
    double coefficient[4] = {0, 0, 0, 0};
    void Add(int j, double a)
    {
        unknown[count] = j;
        coefficient[count] = a;
        ++count;
    }
    double Dot(const Eigen::VectorXd &x) const
    {
        double sum = 0.0;
        for (int t = 0; t < count; ++t)
            sum += coefficient[t] * x[unknown[t]];
        return sum;
    }
};

double NonZero(double difference) { return difference == 0.0 ? ZeroDifference : difference; }

// The design row and computed value of one observation at the current coordinates.
void Linearize(const Network &network, const NetObservation &obs, int k, DesignRow &row,
               double &computed)
{
    const NetNode &from = network.nodes[static_cast<std::size_t>(obs.from_index)];
    const NetNode &to = network.nodes[static_cast<std::size_t>(obs.to_index)];
    const double dE = NonZero(to.easting - from.easting);
    const double dN = NonZero(to.northing - from.northing);
    const double dH = NonZero(to.height - from.height);
    const int F = obs.from_index * k;
    const int T = obs.to_index * k;
    row.count = 0;
    switch (obs.type) {
    case otDist: {
        // The spatial distance: in a grid network the heights are fixed and enter only here.
        const double D = std::sqrt(dE * dE + dN * dN + dH * dH);
        row.Add(F, -dE / D);
        row.Add(F + 1, -dN / D);
        row.Add(T, dE / D);
        row.Add(T + 1, dN / D);
        computed = D;
        break;
    }
    case otBrng: {
        // The bearing atan2(dE, dN) depends on the plane differences alone, so its derivatives
        // divide by the plane distance squared, whatever the heights.
        const double P2 = dE * dE + dN * dN;
        row.Add(F, -dN / P2);
        row.Add(F + 1, dE / P2);
        row.Add(T, dN / P2);
        row.Add(T + 1, -dE / P2);
        computed = ArcTan2(dE, dN);
        break;
    }
    case otEast:
    case otX:
        row.Add(F, 1.0);
        computed = from.easting;
        break;
    case otNorth:
    case otY:
        row.Add(F + 1, 1.0);
        computed = from.northing;
        break;
    case otZ:
        row.Add(F + 2, 1.0);
        computed = from.height;
        break;
    case otDX:
        row.Add(F, -1.0);
        row.Add(T, 1.0);
        computed = dE;
        break;
    case otDY:
        row.Add(F + 1, -1.0);
        row.Add(T + 1, 1.0);
        computed = dN;
        break;
    case otDZ:
        row.Add(F + 2, -1.0);
        row.Add(T + 2, 1.0);
        computed = dH;
        break;
    default:
        computed = 0.0;
        break;
    }
}

// Entries of Q = N^-1 on the pattern of the factor L of P N P^T = L D L^T (Takahashi's
// recurrence, from the last column to the first). Q(i, j) of the original unknowns is
// Z(P i, P j); every pair of unknowns that one observation joins, and each node's own block,
// lies on that pattern.
class SelectedInverse {
public:
    void Compute(const Factorization &ldlt)
    {
        const SparseMatrix &L = ldlt.matrixL().nestedExpression();
        const Eigen::VectorXd D = ldlt.vectorD();
        m_outer = L.outerIndexPtr();
        m_inner = L.innerIndexPtr();
        const double *values = L.valuePtr();
        const int n = static_cast<int>(L.cols());
        m_perm = ldlt.permutationP().indices();
        m_offDiagonal.assign(static_cast<std::size_t>(L.nonZeros()), 0.0);
        m_diagonal.assign(static_cast<std::size_t>(n), 0.0);
        std::vector<double> y;
        for (int j = n - 1; j >= 0; --j) {
            const int begin = m_outer[j];
            const int end = m_outer[j + 1];
            // y = Z(S, S) L(S, j) over the rows S of column j. For rows m < i of S, L(i, m) is on
            // the pattern too (the fill of eliminating j), so Z(i, m) is found by walking column
            // m alongside S, both sorted: no search.
            y.assign(static_cast<std::size_t>(end - begin), 0.0);
            for (int b = begin; b < end; ++b) {
                const int m = m_inner[b];
                const double lmj = values[b];
                double ym = m_diagonal[static_cast<std::size_t>(m)] * lmj;
                int p = m_outer[m];
                const int pEnd = m_outer[m + 1];
                for (int a = b + 1; a < end; ++a) {
                    const int i = m_inner[a];
                    while (p < pEnd && m_inner[p] < i)
                        ++p;
                    if (p == pEnd)
                        break; // cannot happen on a factor's pattern
                    const double z = m_offDiagonal[static_cast<std::size_t>(p)]; // Z(i, m)
                    y[static_cast<std::size_t>(a - begin)] += z * lmj;
                    ym += z * values[a];
                }
                y[static_cast<std::size_t>(b - begin)] += ym;
            }
            double sum = 0.0;
            for (int a = begin; a < end; ++a) {
                m_offDiagonal[static_cast<std::size_t>(a)] = -y[static_cast<std::size_t>(a - begin)];
                sum += values[a] * m_offDiagonal[static_cast<std::size_t>(a)];
            }
            m_diagonal[static_cast<std::size_t>(j)] = 1.0 / D[j] - sum;
        }
    }

    // Q(i, j) of the original unknowns.
    double Q(int i, int j) const { return Z(m_perm[i], m_perm[j]); }

private:
    double Z(int i, int j) const
    {
        if (i == j)
            return m_diagonal[static_cast<std::size_t>(i)];
        if (i < j)
            std::swap(i, j);
        const int *first = m_inner + m_outer[j];
        const int *last = m_inner + m_outer[j + 1];
        const int *found = std::lower_bound(first, last, i);
        if (found == last || *found != i)
            return 0.0; // not on the pattern: no pair of this kind is ever asked for
        return m_offDiagonal[static_cast<std::size_t>(found - m_inner)];
    }

    const int *m_outer = nullptr;
    const int *m_inner = nullptr;
    Eigen::VectorXi m_perm;
    std::vector<double> m_offDiagonal;
    std::vector<double> m_diagonal;
};

// The quadratic form a Q a^T of one design row.
double RowCofactor(const DesignRow &row, const SelectedInverse &Q)
{
    double q = 0.0;
    for (int s = 0; s < row.count; ++s) {
        for (int t = 0; t < row.count; ++t)
            q += row.coefficient[s] * row.coefficient[t] * Q.Q(row.unknown[s], row.unknown[t]);
    }
    return q;
}

double Bound(double value, double bound) { return std::clamp(value, -bound, bound); }

// A row of a block of columns of Q: one lane per column, in vectors of eight doubles that the
// compiler keeps in registers (the lanes never mix, so each column is computed as it would be
// alone).
constexpr int LaneWidth = 4;
constexpr int LanesPerRow = ReliabilityBlock / LaneWidth;
static_assert(ReliabilityBlock % LaneWidth == 0, "a block row is whole vectors");
// The vectors are passed only between the functions of this file, never across a library's
// interface: how a compiler without wide vectors would pass them does not matter.
#pragma GCC diagnostic ignored "-Wpsabi"
typedef double Lanes __attribute__((vector_size(LaneWidth * sizeof(double))));
typedef long long LaneMask __attribute__((vector_size(LaneWidth * sizeof(long long))));

struct alignas(LaneWidth * sizeof(double)) BlockRow {
    Lanes lane[LanesPerRow];
};

inline Lanes Abs(Lanes x)
{
    const LaneMask magnitude = (LaneMask{} + 1) * 0x7fffffffffffffffLL;
    return reinterpret_cast<Lanes>(reinterpret_cast<LaneMask>(x) & magnitude);
}

// `when` ? a : b, lane by lane (`when` all ones or all zeros).
inline Lanes Select(LaneMask when, Lanes a, Lanes b)
{
    return reinterpret_cast<Lanes>((reinterpret_cast<LaneMask>(a) & when) |
                                   (reinterpret_cast<LaneMask>(b) & ~when));
}

// An observation as the external reliability takes it: its design row in the unknowns of the
// permuted system and the factor p * MDE of its effect.
struct Tested {
    int observation;
    int count;
    int unknown[4];       // permuted
    double coefficient[4];
    double scale;         // p * MDE
};

// For each column c of a block of Q (X, row by row), the largest effect |p MDE a Q e_c| of the
// observations and the observation that gives it (-1 for none); an effect below a billionth of
// the terms it is summed from is rounding and counts as none.
ZELQ_WIDE_VECTOR_CLONES
void LargestEffects(const Tested *tested, std::size_t count, const BlockRow *X, BlockRow &best,
                    BlockRow &bestObs)
{
    #pragma GCC unroll 8
    for (int h = 0; h < LanesPerRow; ++h) {
        best.lane[h] = Lanes{};
        bestObs.lane[h] = Lanes{} - 1.0;
    }
    for (std::size_t n = 0; n < count; ++n) {
        const Tested &t = tested[n];
        BlockRow sum{};
        BlockRow terms{};
        for (int s = 0; s < t.count; ++s) {
            const BlockRow &row = X[t.unknown[s]];
            const double coefficient = t.coefficient[s];
            #pragma GCC unroll 8
            for (int h = 0; h < LanesPerRow; ++h) {
                const Lanes term = coefficient * row.lane[h];
                sum.lane[h] += term;
                terms.lane[h] += Abs(term);
            }
        }
        const double observation = t.observation;
        #pragma GCC unroll 8
        for (int h = 0; h < LanesPerRow; ++h) {
            const Lanes value = Abs(t.scale * sum.lane[h]);
            const LaneMask larger =
                (Abs(sum.lane[h]) > MinReliabilityRatio * terms.lane[h]) & (value > best.lane[h]);
            best.lane[h] = Select(larger, value, best.lane[h]);
            bestObs.lane[h] = Select(larger, Lanes{} + observation, bestObs.lane[h]);
        }
    }
}

// Columns first .. first + ReliabilityBlock - 1 of (L D L^T)^-1, row by row in X (u rows), from L
// (strictly lower, compressed columns, rows sorted) and D. L Y = E reaches only the columns on
// the paths from the block's columns to the root of the elimination tree (`reach`, ascending;
// `reached[j] == stamp` marks them): every other row of Y is 0. L^T Z = Y then fills every row.
// Where the processor has them, the wide vector instructions are used.
ZELQ_WIDE_VECTOR_CLONES
void SolveColumnBlock(const int *outer, const int *inner, const double *values, const double *D,
                      int u, int first, const int *reach, std::size_t reachCount,
                      const int *reached, int stamp, BlockRow *X)
{
    for (std::size_t r = 0; r < reachCount; ++r)
        X[reach[r]] = BlockRow{};
    for (int c = 0; c < ReliabilityBlock && first + c < u; ++c)
        X[first + c].lane[c / LaneWidth][c % LaneWidth] = 1.0;
    for (std::size_t r = 0; r < reachCount; ++r) {
        const int col = reach[r];
        const BlockRow x = X[col];
        for (int p = outer[col]; p < outer[col + 1]; ++p) {
            BlockRow &y = X[inner[p]];
            const double v = values[p];
            #pragma GCC unroll 8
            for (int h = 0; h < LanesPerRow; ++h)
                y.lane[h] -= v * x.lane[h];
        }
    }
    for (std::size_t r = 0; r < reachCount; ++r) {
        BlockRow &x = X[reach[r]];
        const double d = 1.0 / D[reach[r]];
        #pragma GCC unroll 8
        for (int h = 0; h < LanesPerRow; ++h)
            x.lane[h] *= d;
    }
    // From the last row up.
    for (int col = u - 1; col >= 0; --col) {
        BlockRow x = reached[col] == stamp ? X[col] : BlockRow{};
        for (int p = outer[col]; p < outer[col + 1]; ++p) {
            const BlockRow &z = X[inner[p]];
            const double v = values[p];
            #pragma GCC unroll 8
            for (int h = 0; h < LanesPerRow; ++h)
                x.lane[h] -= v * z.lane[h];
        }
        X[col] = x;
    }
}

struct Solver {
    Solver(Network &net, const AdjustmentOptions &opts, const UnitLookup &lookup,
           NetworkReport &out, AdjustmentResult &res, const std::function<void(int, int)> &told)
        : network(net), options(opts), units(lookup), report(out), result(res), progress(told)
    {
    }

    Network &network;
    const AdjustmentOptions &options;
    const UnitLookup &units;
    NetworkReport &report;
    AdjustmentResult &result;
    const std::function<void(int, int)> &progress;

    int k = 2;
    int u = 0;
    std::vector<DesignRow> rows;
    std::vector<double> misclosure;
    Factorization ldlt;
    SelectedInverse Q;
    Eigen::VectorXd x;
    // Changes of one observation's weight since the last factorization (a rejection takes all
    // of it): N + d a a^T, kept as Q - c g g^T with g = Q a (Sherman-Morrison), so that a pass
    // repeated from the same coordinates needs no new factorization.
    struct Update {
        Eigen::VectorXd g;
        double c = 0.0;
    };
    std::vector<Update> updates;

    // Q(i, j) with the updates.
    double Cofactor(int i, int j) const
    {
        double q = Q.Q(i, j);
        for (const Update &up : updates)
            q -= up.c * up.g[i] * up.g[j];
        return q;
    }
    // a Q a^T of observation o, with the updates. The cofactors of one factorization are kept
    // per observation with the updates they hold, so that a repeated pass adds only the new
    // ones.
    struct RowQ {
        double q = 0.0;
        std::size_t updates = 0; // of `updates` held in q
        unsigned factorization = 0;
    };
    std::vector<RowQ> rowQ;
    unsigned factorizations = 0;
    double RowCofactor(int o)
    {
        const DesignRow &row = rows[static_cast<std::size_t>(o)];
        RowQ &kept = rowQ[static_cast<std::size_t>(o)];
        if (kept.factorization != factorizations) {
            kept.q = Domain::RowCofactor(row, Q);
            kept.updates = 0;
            kept.factorization = factorizations;
        }
        for (; kept.updates < updates.size(); ++kept.updates) {
            const Update &up = updates[kept.updates];
            const double ag = row.Dot(up.g);
            kept.q -= up.c * ag * ag;
        }
        return kept.q;
    }
    // The weight of observation o changes by `delta` (minus its weight: rejected) at the same
    // coordinates: corrections and cofactors follow without a new factorization. False when
    // that cannot be done well (too many updates, or a change that leaves N singular or nearly
    // so): the caller solves afresh.
    bool UpdateWeight(int o, double delta)
    {
        if (updates.size() >= MaxWeightUpdates)
            return false;
        const DesignRow &row = rows[static_cast<std::size_t>(o)];
        Eigen::VectorXd a = Eigen::VectorXd::Zero(u);
        for (int t = 0; t < row.count; ++t)
            a[row.unknown[t]] += row.coefficient[t];
        Eigen::VectorXd g = ldlt.solve(a);
        for (const Update &up : updates)
            g -= (up.c * up.g.dot(a)) * up.g;
        const double q = a.dot(g);
        const double denominator = 1.0 + delta * q;
        if (!(std::fabs(denominator) > MinUpdateDenominator))
            return false;
        const double c = delta / denominator;
        const double v = misclosure[static_cast<std::size_t>(o)] - row.Dot(x);
        x += (c * v) * g;
        updates.push_back({std::move(g), c});
        return true;
    }

    // Builds and factorizes the normal equations of the observations in use; false (with the
    // message) when they are singular.
    bool Solve(bool cofactors = true)
    {
        std::vector<Eigen::Triplet<double, int>> triplets;
        triplets.reserve(result.used_observations.size() * 10 + static_cast<std::size_t>(u) * 2);
        Eigen::VectorXd b = Eigen::VectorXd::Zero(u);
        for (const int o : result.used_observations) {
            const DesignRow &row = rows[static_cast<std::size_t>(o)];
            const double p = result.obs_weight[static_cast<std::size_t>(o)];
            for (int s = 0; s < row.count; ++s) {
                const int i = row.unknown[s];
                b[i] += row.coefficient[s] * p * misclosure[static_cast<std::size_t>(o)];
                for (int t = 0; t < row.count; ++t) {
                    const int j = row.unknown[t];
                    if (j <= i)
                        triplets.emplace_back(i, j, row.coefficient[s] * row.coefficient[t] * p);
                }
            }
        }
        // Each node's own block is kept on the pattern (explicit zeros where nothing joins its
        // axes), so its cofactors, which give its error ellipse, are always computed.
        for (int node = 0; node < network.NodeCount(); ++node) {
            for (int a = 0; a < k; ++a) {
                for (int c = 0; c <= a; ++c)
                    triplets.emplace_back(node * k + a, node * k + c, 0.0);
            }
        }
        SparseMatrix N(u, u);
        N.setFromTriplets(triplets.begin(), triplets.end());
        ldlt.compute(N);

        const Eigen::VectorXd D = ldlt.vectorD();
        const auto &perm = ldlt.permutationPinv().indices();
        int failed = -1;
        if (ldlt.info() == Eigen::Success && D.size() == u) {
            for (int j = 0; j < u; ++j) {
                const int unknown = perm[j];
                const double diagonal = N.coeff(unknown, unknown);
                if (!(D[j] > SingularPivotRatio * diagonal) || !std::isfinite(D[j])) {
                    failed = unknown;
                    break;
                }
            }
        } else {
            // The factorization stopped at an exactly zero pivot: name the first zero one.
            failed = 0;
            for (int j = 0; j < D.size(); ++j) {
                if (D[j] == 0.0) {
                    failed = perm[j];
                    break;
                }
            }
        }
        if (failed >= 0) {
            result.error = "Singular matrix\n\nCannot solve for node " +
                           network.nodes[static_cast<std::size_t>(failed / k)].name;
            return false;
        }
        x = ldlt.solve(b);
        if (cofactors)
            Q.Compute(ldlt);
        ++factorizations; // the cofactors kept belong to the factorization before
        updates.clear();
        return true;
    }

    void Run();
    void Statistics(double delta0, int &worst, int &worstWeighable);
    // The observations in use whose |w| is that of `candidate` within rounding, in table order
    // (the candidate among them).
    std::vector<int> SharingLargest(int candidate) const;
    void EllipsesAndReliability();
};

void Solver::Statistics(double delta0, int &worst, int &worstWeighable)
{
    for (const int o : result.used_observations) {
        const auto i = static_cast<std::size_t>(o);
        const DesignRow &row = rows[i];
        const double p = result.obs_weight[i];
        const double v = Bound(misclosure[i] - row.Dot(x), ResidualBound);
        result.residuals[i] = v;
        network.observations[i].residual = v;
        const double q = RowCofactor(o);
        double sv = std::sqrt(std::fabs(1.0 / p - q));
        if (p * sv * sv < MinRedundancyNumber) {
            result.residual_sd[i] = 0.0;
            result.mde[i] = ResidualBound;
            result.w_stats[i] = 0.0;
            continue;
        }
        result.residual_sd[i] = sv;
        result.mde[i] = Bound(delta0 / p / sv, ResidualBound);
        result.w_stats[i] = v / sv;
    }
    worst = -1;
    worstWeighable = -1;
    double largest = 0.0;
    double largestWeighable = 0.0;
    for (const int o : result.used_observations) {
        const double w = std::fabs(result.w_stats[static_cast<std::size_t>(o)]);
        if (w > largest) {
            largest = w;
            worst = o;
        }
        // An observation held exactly (SD 0) keeps its weight: reweighting cannot change it.
        if (result.obs_sd[static_cast<std::size_t>(o)] > 0.0 && w > largestWeighable) {
            largestWeighable = w;
            worstWeighable = o;
        }
    }
}

std::vector<int> Solver::SharingLargest(int candidate) const
{
    const double w = std::fabs(result.w_stats[static_cast<std::size_t>(candidate)]);
    // An observation reweighted before stands at the critical value by its new weight, not by
    // the data: it shares nothing with a candidate that was not.
    const auto reweighted = [this](int o) {
        return network.observations[static_cast<std::size_t>(o)].state == osAutoWeighted;
    };
    std::vector<int> sharing;
    for (const int o : result.used_observations) {
        if (o != candidate && reweighted(o) && !reweighted(candidate))
            continue;
        if (std::fabs(std::fabs(result.w_stats[static_cast<std::size_t>(o)]) - w) <= SameWTolerance * w)
            sharing.push_back(o);
    }
    return sharing;
}

void Solver::Run()
{
    const int nodeCount = network.NodeCount();
    const int obsCount = network.ObservationCount();
    k = network.UnknownsPerNode();
    u = nodeCount * k;
    const auto nObs = static_cast<std::size_t>(obsCount);

    result.used_observations.resize(nObs);
    for (int o = 0; o < obsCount; ++o)
        result.used_observations[static_cast<std::size_t>(o)] = o;
    result.obs_sd.assign(nObs, 0.0);
    result.obs_weight.assign(nObs, 0.0);
    result.residuals.assign(nObs, 0.0);
    result.residual_sd.assign(nObs, 0.0);
    result.mde.assign(nObs, 0.0);
    result.w_stats.assign(nObs, 0.0);
    result.action_pass.assign(nObs, 0);
    rows.assign(nObs, DesignRow());
    rowQ.assign(nObs, RowQ());
    factorizations = 1;
    misclosure.assign(nObs, 0.0);

    for (int i = 0; i < nodeCount; ++i) {
        NetNode &node = network.nodes[static_cast<std::size_t>(i)];
        const NetNodeStart &start = network.starts[static_cast<std::size_t>(i)];
        node.easting = start.easting;
        node.northing = start.northing;
        node.height = start.height;
    }
    for (int o = 0; o < obsCount; ++o) {
        network.observations[static_cast<std::size_t>(o)].state = osUsed;
        result.obs_sd[static_cast<std::size_t>(o)] = network.observations[static_cast<std::size_t>(o)].sd;
    }

    // Each observation's unit, for the report's tables: looked up once, here.
    std::vector<const EPSG::UOM *> obsUnits(nObs, nullptr);
    for (std::size_t i = 0; i < nObs; ++i)
        obsUnits[i] = units ? units(network.observations[i].uom_code) : nullptr;
    std::vector<NetworkReport::ObservationRow> table;

    const double critical = result.critical_value;
    const double delta0 = result.delta0;
    // The w-tests judge a solution: they act only on a pass that has converged. Such a pass
    // reweights or rejects the one observation that fails worst, moves no node and is repeated
    // with the same number, from the same coordinates, until a repeat converges with no
    // observation above the critical value; a repeat that does not converge goes on counting
    // passes towards the limit. Repeats of one counted pass are bounded by the observations in
    // use: each acts on one of them.
    int repeatsThisPass = 0;
    int n = 0;
    // The observation whose weight the last pass changed, and by how much; -1 for none.
    int changed = -1;
    double change = 0.0;
    while (n < options.max_iterations) {
        // A repeat keeps the coordinates, so its design rows and misclosures are those of the
        // pass it repeats.
        for (const int o : changed >= 0 ? std::vector<int>() : result.used_observations) {
            const auto i = static_cast<std::size_t>(o);
            const double s = result.obs_sd[i];
            result.obs_weight[i] = s == 0.0 ? ZeroSDWeight : 1.0 / s / s;
            double computed = 0.0;
            const NetObservation &obs = network.observations[i];
            Linearize(network, obs, k, rows[i], computed);
            double m = obs.value - computed;
            // A bearing differs from the computed one by a whole number of turns at most: the
            // misclosure is the difference within half a turn, whatever turns the value holds.
            if (obs.type == otBrng)
                m = std::remainder(m, 2.0 * M_PI);
            misclosure[i] = m;
        }

        if (progress)
            progress(n + 1, result.repeats);
        report.PassHeader(n + 1, network);
        bool solved = changed >= 0 ? UpdateWeight(changed, change) || Solve() : Solve();
        changed = -1;
        // Coordinates or observations near the largest double (about 1.8e308) give misclosures,
        // and so corrections, that are infinite or no numbers: no coordinates are computed from
        // them, and the network keeps those it had.
        for (int j = 0; solved && j < u; ++j) {
            if (!std::isfinite(x[j])) {
                result.error = "Unable to compute\n\n" +
                               NonFiniteResultReason({{"Node " + network.nodes[static_cast<std::size_t>(j / k)].name, x[j]}});
                solved = false;
            }
        }
        if (!solved) {
            result.solved = false;
            result.converged = false;
            ++result.passes;
            return;
        }
        result.solved = true;

        int largest = 0;
        for (int j = 1; j < u; ++j) {
            if (std::fabs(x[j]) > std::fabs(x[largest]))
                largest = j;
        }
        report.MaxNodeMovement(network, largest, x[largest]);
        result.largest_correction = std::fabs(x[largest]);
        result.converged = result.largest_correction < options.convergence;

        int worst = -1;
        int worstWeighable = -1;
        Statistics(delta0, worst, worstWeighable);

        report.ObservationHeader();
        table.clear();
        for (const int o : result.used_observations) {
            const auto i = static_cast<std::size_t>(o);
            table.push_back({o, &network.observations[i], obsUnits[i], result.obs_sd[i],
                             result.obs_weight[i], result.residuals[i], result.w_stats[i],
                             result.mde[i]});
        }
        report.ObservationLines(table);

        const int r = static_cast<int>(result.used_observations.size()) - u;
        double sum = 0.0;
        for (const int o : result.used_observations) {
            const auto i = static_cast<std::size_t>(o);
            sum += result.obs_weight[i] * result.residuals[i] * result.residuals[i];
        }
        result.degrees_of_freedom = r;
        result.variance_factor = r <= 0 ? 0.0 : sum / r;

        bool mayAct =
            result.converged && repeatsThisPass < static_cast<int>(result.used_observations.size());
        // An automatic action blames one observation for the largest |w|. The data single it out
        // only when no other observation shares that |w|, and a rejection only when redundancy
        // is left to test the rest: otherwise the blunder is told but not localised, and every
        // observation is kept as it is.
        if (mayAct && (options.auto_weight || options.auto_reject)) {
            const int candidate = options.auto_weight ? worstWeighable : worst;
            const double threshold =
                options.auto_weight ? critical * (1.0 + ReweightedTolerance) : critical;
            if (candidate >= 0 &&
                std::fabs(result.w_stats[static_cast<std::size_t>(candidate)]) > threshold) {
                std::vector<int> sharing = SharingLargest(candidate);
                const bool noRedundancyLeft = !options.auto_weight && r <= 1;
                if (sharing.size() > 1 || noRedundancyLeft) {
                    report.BlunderNotLocalised(network, sharing, result.w_stats, noRedundancyLeft,
                                               options.auto_weight);
                    result.blunder_not_localised = true;
                    result.unlocalised = std::move(sharing);
                    mayAct = false;
                }
            }
        }
        // A reweighted observation's w lands on the critical value: only what lies beyond it by
        // more than rounding is reweighted again.
        if (mayAct && options.auto_weight && worstWeighable >= 0 &&
            std::fabs(result.w_stats[static_cast<std::size_t>(worstWeighable)]) >
                critical * (1.0 + ReweightedTolerance)) {
            const auto i = static_cast<std::size_t>(worstWeighable);
            // The SD that brings the observation's w to the critical value. With redundancy
            // number r (the others predict it with variance s^2 = sd^2 (1 - r) / r, whatever its
            // own weight), w = blunder / sqrt(sd^2 + s^2): sd'^2 = sd^2 ((w/c)^2 - 1 + r) / r.
            // At r = 1 this is sd |w| / c; below, that factor alone would reach the critical
            // value only from above, a little closer each repeat, without end.
            const double ratio = std::fabs(result.w_stats[i]) / critical;
            const double r = result.obs_weight[i] * result.residual_sd[i] * result.residual_sd[i];
            result.obs_sd[i] *= std::sqrt((ratio * ratio - 1.0 + r) / r);
            const double weight = 1.0 / result.obs_sd[i] / result.obs_sd[i];
            changed = worstWeighable;
            change = weight - result.obs_weight[i];
            result.obs_weight[i] = weight;
            network.observations[i].state = osAutoWeighted;
            result.action_pass[i] = n + 1;
            report.AutoWeighted(network.observations[i], result.w_stats[i]);
            report.VarianceFactor(result.variance_factor, r);
            ++repeatsThisPass;
            ++result.repeats;
            continue;
        }
        if (mayAct && !options.auto_weight && options.auto_reject && worst >= 0 &&
            std::fabs(result.w_stats[static_cast<std::size_t>(worst)]) > critical) {
            const auto i = static_cast<std::size_t>(worst);
            changed = worst;
            change = -result.obs_weight[i];
            network.observations[i].state = osAutoRejected;
            result.action_pass[i] = n + 1;
            report.AutoRejected(worst, network.observations[i], result.w_stats[i]);
            report.VarianceFactor(result.variance_factor, r);
            result.used_observations.erase(
                std::find(result.used_observations.begin(), result.used_observations.end(), worst));
            ++repeatsThisPass;
            ++result.repeats;
            continue;
        }
        report.VarianceFactor(result.variance_factor, r);
        // Scaling by the variance factor needs redundancy: without it there is no factor.
        if (!result.converged && options.auto_scale && r > 0) {
            const double scale = std::sqrt(result.variance_factor);
            for (const int o : result.used_observations)
                result.obs_sd[static_cast<std::size_t>(o)] *= scale;
        }
        for (int i = 0; i < nodeCount; ++i) {
            NetNode &node = network.nodes[static_cast<std::size_t>(i)];
            node.easting += x[i * k];
            node.northing += x[i * k + 1];
            if (k == 3)
                node.height += x[i * k + 2];
        }
        ++result.passes;
        repeatsThisPass = 0;
        if (result.converged)
            break;
        ++n;
    }
    if (result.passes > 0 && result.solved)
        EllipsesAndReliability();
}

void Solver::EllipsesAndReliability()
{
    const int nodeCount = network.NodeCount();
    result.node_ellipses.assign(static_cast<std::size_t>(nodeCount), NodeEllipse());
    for (int i = 0; i < nodeCount; ++i) {
        const int a = i * k;
        if (k == 2) {
            result.node_ellipses[static_cast<std::size_t>(i)] =
                GridErrorEllipse(Cofactor(a, a), Cofactor(a + 1, a + 1), Cofactor(a, a + 1));
        } else {
            double q[3][3];
            for (int r = 0; r < 3; ++r) {
                for (int c = 0; c < 3; ++c)
                    q[r][c] = Cofactor(a + r, a + c);
            }
            result.node_ellipses[static_cast<std::size_t>(i)] = CartesianErrorEllipse(q);
        }
    }

    // The columns of Q come from a factorization of the normal equations as they stand.
    if (!updates.empty() && !Solve(false))
        return;

    // External reliability: for unknown j and observation o, |p MDE (Q a_o^T)_j|, the largest
    // over the observations in use other than EAST and NORTH whose effect is more than rounding.
    // Every column of Q is needed: they are solved for in blocks of columns of the permuted
    // system (P N P^T = L D L^T), a block held row by row so that each entry of L acts on a
    // contiguous run of the block's columns, and the blocks are shared among threads.
    result.ext_reliability.assign(static_cast<std::size_t>(u), 0.0);
    result.ext_reliability_obs.assign(static_cast<std::size_t>(u), -1);
    std::vector<Tested> tested;
    const Eigen::VectorXi perm = ldlt.permutationP().indices();
    for (const int o : result.used_observations) {
        const auto i = static_cast<std::size_t>(o);
        const int type = network.observations[i].type;
        if (type == otEast || type == otNorth)
            continue;
        Tested t{};
        t.observation = o;
        t.count = rows[i].count;
        for (int s = 0; s < t.count; ++s) {
            t.unknown[s] = perm[rows[i].unknown[s]];
            t.coefficient[s] = rows[i].coefficient[s];
        }
        t.scale = result.obs_weight[i] * result.mde[i];
        tested.push_back(t);
    }
    const SparseMatrix &L = ldlt.matrixL().nestedExpression();
    const int *outer = L.outerIndexPtr();
    const int *inner = L.innerIndexPtr();
    const double *values = L.valuePtr();
    const Eigen::VectorXd D = ldlt.vectorD();
    // The original unknown of each permuted one.
    std::vector<int> original(static_cast<std::size_t>(u));
    for (int j = 0; j < u; ++j)
        original[static_cast<std::size_t>(perm[j])] = j;

    // The elimination tree: the parent of a column is the first row below the diagonal of L.
    std::vector<int> parent(static_cast<std::size_t>(u), -1);
    for (int j = 0; j < u; ++j) {
        if (outer[j] < outer[j + 1])
            parent[static_cast<std::size_t>(j)] = inner[outer[j]];
    }

    // Per thread: the block row by row, and the reach of its columns in the tree.
    struct Work {
        std::vector<BlockRow> X;
        std::vector<int> reach;
        std::vector<int> reached;
    };
    auto solveBlock = [&](int block, Work &work) {
        const int first = block * ReliabilityBlock;
        const int width = std::min(ReliabilityBlock, u - first);
        work.reach.clear();
        for (int c = first; c < first + width; ++c) {
            for (int j = c; j >= 0 && work.reached[static_cast<std::size_t>(j)] != block;
                 j = parent[static_cast<std::size_t>(j)]) {
                work.reached[static_cast<std::size_t>(j)] = block;
                work.reach.push_back(j);
            }
        }
        std::sort(work.reach.begin(), work.reach.end());
        SolveColumnBlock(outer, inner, values, D.data(), u, first, work.reach.data(),
                         work.reach.size(), work.reached.data(), block, work.X.data());
        BlockRow best;
        BlockRow bestObs;
        LargestEffects(tested.data(), tested.size(), work.X.data(), best, bestObs);
        for (int c = 0; c < width; ++c) {
            const double value = best.lane[c / LaneWidth][c % LaneWidth];
            const double observation = bestObs.lane[c / LaneWidth][c % LaneWidth];
            const auto j = static_cast<std::size_t>(original[static_cast<std::size_t>(first + c)]);
            result.ext_reliability[j] = observation < 0 ? 0.0 : std::min(value, ReliabilityBound);
            result.ext_reliability_obs[j] = static_cast<int>(observation);
        }
    };

    const int blocks = (u + ReliabilityBlock - 1) / ReliabilityBlock;
    std::atomic<int> next{0};
    auto worker = [&] {
        Work work;
        work.X.resize(static_cast<std::size_t>(u));
        work.reached.assign(static_cast<std::size_t>(u), -1);
        for (int block = next++; block < blocks; block = next++)
            solveBlock(block, work);
    };
    RunOnThreads(WorkerThreads(blocks, MaxReliabilityThreads), worker);
}

} // namespace

NodeEllipse GridErrorEllipse(double qEE, double qNN, double qEN)
{
    auto axis = [&](double theta) {
        const double c = std::cos(theta);
        const double s = std::sin(theta);
        return std::sqrt(std::fabs(qNN * c * c + qEE * s * s + 2.0 * qEN * s * c));
    };
    NodeEllipse e;
    const bool circle = std::fabs(qNN - qEE) <= CircleTolerance * (std::fabs(qNN) + std::fabs(qEE)) &&
                        std::fabs(qEN) <= CircleTolerance * (std::fabs(qNN) + std::fabs(qEE));
    e.orientation = circle ? 0.0 : ArcTan2(2.0 * qEN, qNN - qEE) / 2.0;
    e.semi_major = axis(e.orientation);
    e.semi_minor = axis(e.orientation + M_PI / 2.0);
    if (e.semi_major < e.semi_minor)
        std::swap(e.semi_major, e.semi_minor);
    e.semi_major *= EllipseScale95;
    e.semi_minor *= EllipseScale95;
    return e;
}

NodeEllipse CartesianErrorEllipse(const double q[3][3])
{
    // One ellipse per coordinate plane (first, second axis): XY, XZ, YZ.
    const int planes[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    double theta[3];
    double major[3];
    auto axis = [&](int p, double angle) {
        const int a = planes[p][0];
        const int b = planes[p][1];
        const double c = std::cos(angle);
        const double s = std::sin(angle);
        return std::sqrt(std::fabs(q[b][b] * c * c + q[a][a] * s * s + 2.0 * q[a][b] * s * c));
    };
    for (int p = 0; p < 3; ++p) {
        const int a = planes[p][0];
        const int b = planes[p][1];
        theta[p] = ArcTan2(2.0 * q[a][b], q[b][b] - q[a][a]) / 2.0;
        major[p] = axis(p, theta[p]);
    }
    int largest = 0;
    if (major[1] > major[0])
        largest = 1;
    if (major[2] > major[0] && major[2] > major[1])
        largest = 2;
    int smallest = 0;
    if (major[1] < major[0])
        smallest = 1;
    if (major[2] < std::min(major[0], major[1]))
        smallest = 2;
    NodeEllipse e;
    e.semi_major = major[largest];
    e.orientation = theta[largest];
    e.semi_minor = axis(smallest, theta[smallest] + M_PI / 2.0);
    if (e.semi_major < e.semi_minor)
        std::swap(e.semi_major, e.semi_minor);
    e.semi_major *= EllipseScale95;
    e.semi_minor *= EllipseScale95;
    return e;
}

void NodeExternalReliability(const AdjustmentResult &result, int node, int unknownsPerNode,
                             double &value, int &observation)
{
    value = 0.0;
    observation = -1;
    std::size_t best = 0;
    bool found = false;
    for (int a = 0; a < unknownsPerNode; ++a) {
        const auto j = static_cast<std::size_t>(node * unknownsPerNode + a);
        if (j >= result.ext_reliability.size() || j >= result.ext_reliability_obs.size())
            break;
        if (!found || result.ext_reliability[j] > result.ext_reliability[best]) {
            best = j;
            found = true;
        }
    }
    if (found) {
        value = result.ext_reliability[best];
        observation = result.ext_reliability_obs[best];
    }
}

std::string ConvergenceText(const AdjustmentResult &result)
{
    if (!result.started || !result.solved || result.converged || result.passes < 1)
        return std::string();
    // Enough decimals to show the criterion's first two digits, at least millimetres.
    int decimals = 3;
    if (result.convergence > 0.0)
        decimals = std::clamp(static_cast<int>(-std::floor(std::log10(result.convergence))) + 1, 3, 12);
    return "Not converged after " + std::to_string(result.passes) +
           (result.passes == 1 ? " pass" : " passes") + ": largest correction " +
           FloatToFixedText(result.largest_correction, decimals) + " m, criterion " +
           FloatToFixedText(result.convergence, decimals) + " m; the results are not final";
}

double FinestConvergence(const Network &network)
{
    double largest = 0.0;
    for (const NetNodeStart &start : network.starts)
        largest = std::max({largest, std::fabs(start.easting), std::fabs(start.northing),
                            std::fabs(start.height)});
    for (const NetObservation &obs : network.observations) {
        if (obs.type == otEast || obs.type == otNorth || obs.type == otX || obs.type == otY ||
            obs.type == otZ)
            largest = std::max(largest, std::fabs(obs.value));
    }
    // A power of ten, so that the range reads plainly ("from 0.00000001 m up").
    const double relative = ConvergenceRelativeFloor * largest;
    int exponent = static_cast<int>(std::lround(std::log10(ConvergenceFloor)));
    while (exponent < std::numeric_limits<double>::max_exponent10 && std::pow(10.0, exponent) < relative)
        ++exponent;
    return std::pow(10.0, exponent);
}

namespace {

constexpr const char *ConvergenceField = "Convergence";
constexpr const char *MaxIterationsField = "Max Iterations";

// The criteria the network takes: "from 0.000000001 m up". "0.000000001" reads more plainly than
// "1E-9"; coordinates near the end of the doubles (which no survey has) give a floor in the
// general form.
std::string ConvergenceRange(const Network &network)
{
    const double finest = FinestConvergence(network);
    return "from " + (finest < 1.0 ? FloatToShortestFixedText(finest) : FloatToText(finest)) + " m up";
}

} // namespace

std::string ConvergenceRefusal(double convergence, const Network &network)
{
    if (convergence >= FinestConvergence(network))
        return std::string();
    return std::string(ConvergenceField) + ": " + FloatToText(convergence) + " is not " +
           ConvergenceRange(network) + " (the coordinates of this network resolve no finer correction)";
}

std::string MaxIterationsRefusal(int maxIterations)
{
    if (maxIterations >= 1 && maxIterations <= MaxIterationsLimit)
        return std::string();
    return RangeRefusal(MaxIterationsField, maxIterations, 1, MaxIterationsLimit);
}

std::string ReadConvergence(const std::string &text, const Network &network, double &convergence)
{
    double value = 0.0;
    std::string refusal = NumberRefusal(ConvergenceField, text, "a number " + ConvergenceRange(network), value);
    if (refusal.empty())
        refusal = ConvergenceRefusal(value, network);
    if (refusal.empty())
        convergence = value;
    return refusal;
}

std::string ReadMaxIterations(const std::string &text, int &maxIterations)
{
    return WholeNumberRefusal(MaxIterationsField, text, 1, MaxIterationsLimit, maxIterations);
}

AdjustmentResult AdjustNetwork(Network &network, const AdjustmentOptions &options,
                               const UnitLookup &units, const AdjustmentReportSettings &settings)
{
    AdjustmentResult result;
    result.convergence = options.convergence;
    const int confidence = options.confidence_index >= 0 && options.confidence_index < ConfidenceLevelCount
                               ? options.confidence_index
                               : DefaultConfidenceIndex;
    const int power = options.power_index >= 0 && options.power_index < PowerLevelCount
                          ? options.power_index
                          : DefaultPowerIndex;
    // The critical value is the one the window shows, three decimals.
    result.critical_value = TextToFloat(CriticalValueText(confidence), 0.0);
    result.delta0 = ConfidenceValues[static_cast<std::size_t>(confidence)] +
                    PowerValues[static_cast<std::size_t>(power)];

    // Options that no network needs are refused before anything is written: a pass limit beyond
    // what converges, or a criterion that no pass reaches, would fill the disk with the report.
    result.error = ConvergenceRefusal(options.convergence, network);
    if (result.error.empty())
        result.error = MaxIterationsRefusal(options.max_iterations);
    if (!result.error.empty())
        return result;
    if (network.NodeCount() < 2 || network.network_kind == nkNone ||
        network.starts.size() != network.nodes.size()) {
        result.error = "No network to adjust";
        return result;
    }
    for (const NetObservation &obs : network.observations) {
        if (obs.from_index < 0 || obs.to_index < 0 || obs.from_index >= network.NodeCount() ||
            obs.to_index >= network.NodeCount() || obs.type < 0 || obs.type >= ObservationTypeCount) {
            result.error = "Observation " + obs.label + " does not join two nodes of the network";
            return result;
        }
    }

    NetworkReport report;
    if (!settings.data_file_path.empty()) {
        if (!report.Create(settings.data_file_path)) {
            result.report_failed = true;
            result.error = report.Error();
            result.report_error = report.Error();
            return result;
        }
        result.report_file_name = report.FileName();
        report.Title(settings.data_file_path, settings.clock ? settings.clock() : NowDateTime(), settings.date_names);
        report.AddedDatum(network);
    }

    result.started = true;
    Solver solver(network, options, units, report, result, settings.progress);
    try {
        solver.Run();
    } catch (const std::bad_alloc &) {
        result.solved = false;
        result.node_ellipses.clear();
        result.ext_reliability.clear();
        result.ext_reliability_obs.clear();
        result.error = "Not enough memory to adjust a network of " +
                       std::to_string(network.NodeCount()) + " nodes and " +
                       std::to_string(network.ObservationCount()) + " observations";
    }

    const std::string notConverged = ConvergenceText(result);
    if (!notConverged.empty())
        report.NotConverged(notConverged);
    report.ActionList(network, result.action_pass);
    if (result.solved && !result.node_ellipses.empty()) {
        const int k = network.UnknownsPerNode();
        std::vector<double> reliability(network.nodes.size(), 0.0);
        std::vector<int> observation(network.nodes.size(), -1);
        for (int i = 0; i < network.NodeCount(); ++i)
            NodeExternalReliability(result, i, k, reliability[static_cast<std::size_t>(i)],
                                    observation[static_cast<std::size_t>(i)]);
        report.NodeSummary(network, result.node_ellipses, reliability, observation,
                           notConverged.empty());
    } else {
        report.NoSolution(result.error.empty() ? "no pass was run" : result.error);
    }
    if ((report.IsOpen() && !report.Close()) || report.Failed()) {
        result.report_failed = true;
        result.report_error = report.Error();
    }
    return result;
}

} // namespace Domain
