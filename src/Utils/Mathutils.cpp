#include "Utils/Mathutils.h"

#include "App/ApplicationConstants.h"
#include "Utils/MathError.h"
#include "Utils/Stringutils.h"
#include "Utils/UiHooks.h"

#include <cmath>
#include <exception>
#include <new>
#include <utility>
#include <vector>

double RoundToDecimals(double x, int n)
{
    const double f = n >= 0 && n <= 15 ? PowersOfTen[n] : std::pow(10.0, n);
    const double y = x * f;
    // A value so large that scaling overflows has no digits at that place to round.
    if (!std::isfinite(y) || !std::isfinite(f) || f == 0.0)
        return x + 0.0;
    const double fl = std::floor(y);
    const double r = (y - fl < 0.5) ? fl / f : std::ceil(y) / f;
    return r + 0.0; // adding +0 turns a negative zero into zero
}

double Sec(double x)
{
    const double c = std::cos(x);
    return c == 0.0 ? 0.0 : 1.0 / c;
}

double Cot(double x)
{
    const double t = checked::tan(x);
    return t == 0.0 ? 0.0 : 1.0 / t;
}

double ArcSinh(double x)
{
    // ln(x + sqrt(x^2 + 1)) cancels for large negative x (x + sqrt(...) -> 0, and the logarithm
    // of 0 would raise); the function is odd, so evaluate it on |x|. Beyond 1e150 x^2 overflows,
    // and the library's asinh gives the same value.
    const double ax = std::fabs(x);
    const double r = ax < 1e150 ? checked::log(ax + std::sqrt(ax * ax + 1.0)) : std::asinh(ax);
    return x < 0.0 ? -r : r;
}

double ArcTanh(double x)
{
    if (x == 0.0)
        return 0.0;
    const double q = 1.0 / x;
    return checked::log((q + 1.0) / (q - 1.0)) / 2.0;
}

double ArcTan2(double y, double x)
{
    if (x == 0.0) {
        if (y > 0.0)
            return Pi / 2.0;
        if (y < 0.0)
            return -Pi / 2.0;
        return 0.0;
    }
    return checked::atan2(y, x);
}

namespace {

void Report(bool silent, const char *text)
{
    if (!silent)
        Utils::CallErrorBox(text, 0);
}

// Gauss-Jordan elimination with full pivoting (the classic gaussj): `a` is anything indexable as
// a[row][column] with n rows of at least n elements, `b` n doubles.
template <typename Rows>
int GaussJordan(Rows &a, double *b, int n, bool silent)
{
    std::vector<int> marks, pivotRows, pivotColumns;
    try {
        marks.assign(static_cast<std::size_t>(n), 0);
        pivotRows.assign(static_cast<std::size_t>(n), 0);
        pivotColumns.assign(static_cast<std::size_t>(n), 0);
    } catch (const std::bad_alloc &) {
        Report(silent, "gaussj allocation error");
        return InvertMatrixFailure;
    }

    try {
        for (int i = 0; i < n; ++i) {
            double big = 0.0;
            int row = -1;
            int col = -1;
            for (int j = 0; j < n; ++j) {
                if (marks[j] == 1)
                    continue;
                for (int k = 0; k < n; ++k) {
                    if (marks[k] == 0) {
                        if (std::fabs(a[j][k]) >= big) {
                            big = std::fabs(a[j][k]);
                            row = j;
                            col = k;
                        }
                    } else if (marks[k] > 1) {
                        Report(silent, "Singular matrix");
                        return k;
                    }
                }
            }
            // Only NaN elements left: no pivot can be chosen.
            if (row < 0 || col < 0) {
                Report(silent, "Unable to compute matrix inverse");
                return InvertMatrixFailure;
            }
            ++marks[col];
            if (row != col) {
                for (int l = 0; l < n; ++l)
                    std::swap(a[row][l], a[col][l]);
                std::swap(b[row], b[col]);
            }
            pivotRows[i] = row;
            pivotColumns[i] = col;
            if (a[col][col] == 0.0) {
                Report(silent, "Singular matrix");
                return col;
            }
            const double p = 1.0 / a[col][col];
            a[col][col] = 1.0;
            for (int l = 0; l < n; ++l)
                a[col][l] *= p;
            b[col] *= p;
            for (int r = 0; r < n; ++r) {
                if (r == col)
                    continue;
                const double d = a[r][col];
                a[r][col] = 0.0;
                for (int l = 0; l < n; ++l)
                    a[r][l] -= a[col][l] * d;
                b[r] -= b[col] * d;
            }
        }
        for (int l = n - 1; l >= 0; --l) {
            if (pivotRows[l] != pivotColumns[l])
                for (int k = 0; k < n; ++k)
                    std::swap(a[k][pivotRows[l]], a[k][pivotColumns[l]]);
        }
        // The hardware does not trap on overflow, so an overflow shows up as a value that is
        // not finite: a result that cannot be used is a failure, not an inverse.
        for (int r = 0; r < n; ++r) {
            if (!std::isfinite(b[r]))
                throw std::range_error("overflow");
            for (int c = 0; c < n; ++c)
                if (!std::isfinite(a[r][c]))
                    throw std::range_error("overflow");
        }
    } catch (const std::exception &) {
        Report(silent, "Unable to compute matrix inverse");
        return InvertMatrixFailure;
    }
    return InvertMatrixSuccess;
}

} // namespace

int InvertMatrixArray(double **a, double *b, int n, bool silent)
{
    if (n == 0)
        return InvertMatrixSuccess;
    if (n < 0 || a == nullptr || b == nullptr) {
        Report(silent, "Unable to compute matrix inverse");
        return InvertMatrixFailure;
    }
    for (int r = 0; r < n; ++r) {
        if (a[r] == nullptr) {
            Report(silent, "Unable to compute matrix inverse");
            return InvertMatrixFailure;
        }
    }
    return GaussJordan(a, b, n, silent);
}

int GaussJordanInvert(DoubleMatrix &m, DoubleVector &b, bool silent)
{
    const std::size_t n = m.size();
    bool fits = b.size() >= n;
    for (const auto &row : m)
        fits = fits && row.size() >= n;
    if (!fits) {
        Report(silent, "Unable to compute matrix inverse");
        return InvertMatrixFailure;
    }
    if (n == 0)
        return InvertMatrixSuccess;
    return GaussJordan(m, b.data(), static_cast<int>(n), silent);
}

bool InvertMatrix(DoubleMatrix &m, bool silent)
{
    DoubleVector b(m.size(), 0.0);
    return GaussJordanInvert(m, b, silent) == InvertMatrixSuccess;
}

int CountDecimalPlaces(double x)
{
    const std::string text = FloatToText(RoundToDecimals(x, 12));
    const std::size_t dot = text.find('.');
    return dot == std::string::npos ? 0 : static_cast<int>(text.size() - dot - 1);
}
