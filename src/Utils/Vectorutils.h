// Small vector, matrix and complex-number operations of the coordinate transformations and
// projections. A matrix is a vector of rows; its column count is the size of its first row.
#pragma once

#include <vector>

using DoubleVector = std::vector<double>;
using DoubleMatrix = std::vector<DoubleVector>;

// Element (i, j) = s * m[i][j], over m's rows and the columns of its first row.
DoubleMatrix MultiplyMatrixByScalar(const DoubleMatrix &m, double s);
// r[i] = sum over j of m[i][j] * v[j], one element per row of m, j over the columns of the first
// row. Columns beyond v's length count as 0, so a short vector is never read past its end.
DoubleVector MultiplyMatrixByVector(const DoubleMatrix &m, const DoubleVector &v);
// a[i] + b[i] and a[i] - b[i] over a's length; missing elements of a shorter b count as 0.
DoubleVector AddVectors(const DoubleVector &a, const DoubleVector &b);
DoubleVector SubtractVectors(const DoubleVector &a, const DoubleVector &b);

// A complex number as a pair of doubles.
struct Complex {
    double re = 0.0;
    double im = 0.0;
};

Complex ComplexAdd(const Complex &a, const Complex &b);
Complex ComplexMultiply(const Complex &a, const Complex &b);
// a times the conjugate of b, divided by b's squared modulus.
Complex ComplexDivide(const Complex &a, const Complex &b);
Complex ComplexScale(const Complex &a, double s);

// The same into `result`, which may be one of the operands; return `result`.
Complex &ComplexAdd(Complex &result, const Complex &a, const Complex &b);
Complex &ComplexMultiply(Complex &result, const Complex &a, const Complex &b);
Complex &ComplexDivide(Complex &result, const Complex &a, const Complex &b);
Complex &ComplexScale(Complex &result, const Complex &a, double s);
