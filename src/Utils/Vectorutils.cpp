/*
 * Implements the vector, matrix and complex helpers declared in the header, over plain std::vector
 * rows and a two-double Complex. Every matrix and vector loop reads through At, which gives 0.0
 * for an index past the end of a row or vector. Ragged rows and short vectors are therefore padded
 * with zeros rather than overrun. Each in-place complex form computes the plain result first and
 * then assigns it.
 */
#include "Utils/Vectorutils.h"

namespace {
// A bounds-checked read: index 3 of a two-element vector gives 0.0 instead of reading past the
// end.
double At(const DoubleVector &v, std::size_t i) { return i < v.size() ? v[i] : 0.0; }
} // namespace

DoubleMatrix MultiplyMatrixByScalar(const DoubleMatrix &m, double s)
{
    DoubleMatrix r;
    if (m.empty())
        return r;
    // Only the first row sets the column count: extra elements of a longer later row are ignored,
    // and a shorter row is padded with zeros through At.
    const std::size_t cols = m.front().size();
    r.assign(m.size(), DoubleVector(cols, 0.0));
    for (std::size_t i = 0; i < m.size(); ++i)
        for (std::size_t j = 0; j < cols; ++j)
            r[i][j] = s * At(m[i], j);
    return r;
}

DoubleVector MultiplyMatrixByVector(const DoubleMatrix &m, const DoubleVector &v)
{
    DoubleVector r(m.size(), 0.0);
    if (m.empty())
        return r;
    const std::size_t cols = m.front().size();
    for (std::size_t i = 0; i < m.size(); ++i) {
        double sum = 0.0;
        for (std::size_t j = 0; j < cols; ++j)
            sum += At(m[i], j) * At(v, j);
        r[i] = sum;
    }
    return r;
}

DoubleVector AddVectors(const DoubleVector &a, const DoubleVector &b)
{
    // The result's length follows a alone, so elements of b beyond a's length are dropped.
    DoubleVector r(a.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        r[i] = a[i] + At(b, i);
    return r;
}

DoubleVector SubtractVectors(const DoubleVector &a, const DoubleVector &b)
{
    DoubleVector r(a.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        r[i] = a[i] - At(b, i);
    return r;
}

Complex ComplexAdd(const Complex &a, const Complex &b) { return {a.re + b.re, a.im + b.im}; }

Complex ComplexMultiply(const Complex &a, const Complex &b)
{
    // Worked example: (1+2i)(3+4i) = (3-8) + (4+6)i = -5+10i.
    return {a.re * b.re - a.im * b.im, a.re * b.im + b.re * a.im};
}

Complex ComplexDivide(const Complex &a, const Complex &b)
{
    // For b = 3+4i, d = 25 and the second factor is 0.12-0.16i, which is 1/b.
    const double d = b.re * b.re + b.im * b.im;
    return ComplexMultiply(a, Complex{b.re / d, -b.im / d});
}

Complex ComplexScale(const Complex &a, double s) { return {a.re * s, a.im * s}; }

// The results are computed into a temporary first, so `result` may alias an operand.
Complex &ComplexAdd(Complex &result, const Complex &a, const Complex &b)
{
    return result = ComplexAdd(a, b);
}
Complex &ComplexMultiply(Complex &result, const Complex &a, const Complex &b)
{
    return result = ComplexMultiply(a, b);
}
Complex &ComplexDivide(Complex &result, const Complex &a, const Complex &b)
{
    return result = ComplexDivide(a, b);
}
Complex &ComplexScale(Complex &result, const Complex &a, double s)
{
    return result = ComplexScale(a, s);
}
