// Shared numeric functions: rounding to decimals, trigonometric and hyperbolic helpers with their
// special cases, a guarded two-argument arc tangent, Gauss-Jordan matrix inversion and the count
// of decimal places. The vector, matrix and complex operations are in Vectorutils.h.
#pragma once

#include "Utils/Vectorutils.h"

// x rounded to n decimals, halves upwards for both signs (2.5 -> 3, -2.5 -> -2); never -0.
double RoundToDecimals(double x, int n);
// 10^0 to 10^15, each exact, for the decimal places of a coordinate (pow gives the same, slower).
inline constexpr double PowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// 1 / cos x, and 0 when cos x is exactly 0.
double Sec(double x);
// 1 / tan x, and 0 when tan x is exactly 0.
double Cot(double x);
// ln(x + sqrt(x^2 + 1)).
double ArcSinh(double x);
// ln((1/x + 1) / (1/x - 1)) / 2, 0 for x = 0; |x| >= 1 raises X_EMathError (no real result).
double ArcTanh(double x);
// pi/2, -pi/2 or 0 by the sign of y when x is exactly 0 (so (0, 0) gives 0 and raises nothing);
// otherwise atan2(y, x) in -pi..pi.
double ArcTan2(double y, double x);

// Results of the matrix inversion: success, no work memory or a failure during the elimination.
// A result of 0 or more is the column (the solved-for unknown) at which the matrix was found
// singular.
inline constexpr int InvertMatrixSuccess = -1;
inline constexpr int InvertMatrixFailure = -2;

// Gauss-Jordan elimination with full pivoting, in place: `a` (n pointers to rows of n doubles)
// becomes its inverse and `b` (n doubles) the solution of a x = b. Unless `silent`, failures are
// shown in an error box: "Singular matrix", "gaussj allocation error", "Unable to compute matrix
// inverse". After a failure a and b hold a partly eliminated state and are not to be used.
int InvertMatrixArray(double **a, double *b, int n, bool silent);
// The same on a vector matrix (n = its row count; every row needs at least n elements, b at
// least n; otherwise InvertMatrixFailure without touching them).
int GaussJordanInvert(DoubleMatrix &m, DoubleVector &b, bool silent);
// Replaces the square matrix by its inverse; false when it is singular or cannot be inverted
// (then m is not usable). Silent unless asked: the caller decides how to report.
bool InvertMatrix(DoubleMatrix &m, bool silent = true);

// The number of digits after "." in the general form (FloatToText) of x rounded to 12 decimals:
// 1.25 -> 2, 100 -> 0, 0.1 + 0.2 -> 1, 0.0000000012 ("1.2E-9") -> 4.
int CountDecimalPlaces(double x);
