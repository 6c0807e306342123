/*
 * Tests the numeric helpers: decimal rounding, trigonometric special cases, Gauss-Jordan inversion
 * in vector and array forms, element-wise vector and matrix operations, complex arithmetic and
 * decimal-place counting. ErrorBoxSpy collects the error-box texts raised while it is in scope.
 * Tests use it to tell a failure shown to the user from one returned silently. The inversion
 * routines work in place: the matrix becomes its inverse and the right-hand side becomes the
 * solution.
 */
#include "Utils/Mathutils.h"

#include "App/ApplicationConstants.h"
#include "Utils/MathError.h"

#include <gtest/gtest.h>

#include "support/ErrorBoxSpy.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using TestSupport::ErrorBoxSpy;

// Halves round toward positive infinity, so -0.125 at 2 places gives -0.12 and -2.5 gives -2. A
// negative place count rounds to tens, hundreds and so on, so 1234.5 at -2 gives 1200.
TEST(RoundToDecimals, RoundsHalvesUpwardsAndNeverGivesNegativeZero)
{
    struct Case {
        double x;
        int n;
        double expected;
    } cases[] = {
        {1.23456789, 4, 1.2346}, {0.125, 2, 0.13}, {-0.125, 2, -0.12}, {2.5, 0, 3.0},
        {-2.5, 0, -2.0},         {1234.5, -2, 1200.0},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(c.expected, RoundToDecimals(c.x, c.n)) << c.x << " " << c.n;
    // -0.00004 rounds to zero, and the result must not keep the negative sign bit.
    const double zero = RoundToDecimals(-0.00004, 4);
    EXPECT_EQ(0.0, zero);
    EXPECT_FALSE(std::signbit(zero));
    // Scaling 1e300 by 10^12 overflows; the value has nothing to round at that place.
    EXPECT_EQ(1e300, RoundToDecimals(1e300, 12));
}

TEST(Trigonometry, SpecialCasesOfTheHelpers)
{
    // Because the double Pi is not exact, the cosine at Pi / 2 is tiny but nonzero, so Sec returns
    // a huge finite value rather than infinity.
    EXPECT_GT(std::fabs(Sec(Pi / 2)), 1e15);
    EXPECT_DOUBLE_EQ(2.0, Sec(Pi / 3));
    // Cot at zero returns 0 instead of infinity.
    EXPECT_EQ(0.0, Cot(0.0));
    EXPECT_NEAR(1.0, Cot(Pi / 4), 1e-15);

    EXPECT_EQ(0.0, ArcTan2(0, 0));
    // The first argument is the y coordinate: (1, 0) gives Pi / 2, and (0, -1) gives exactly Pi.
    EXPECT_EQ(Pi / 2, ArcTan2(1, 0));
    EXPECT_EQ(-Pi / 2, ArcTan2(-1, 0));
    EXPECT_EQ(Pi, ArcTan2(0, -1));
    EXPECT_DOUBLE_EQ(Pi / 4, ArcTan2(1, 1));

    EXPECT_EQ(0.0, ArcTanh(0.0));
    EXPECT_NEAR(std::atanh(0.5), ArcTanh(0.5), 1e-15);
    EXPECT_NEAR(std::atanh(-0.9), ArcTanh(-0.9), 1e-14);
    // Unlike std::atanh, which returns infinity at ±1, ArcTanh throws at both ends and beyond
    // them.
    EXPECT_THROW(ArcTanh(1.0), X_EMathError);
    EXPECT_THROW(ArcTanh(-1.0), X_EMathError);
    EXPECT_THROW(ArcTanh(2.0), X_EMathError);

    // The tolerance is relative, plus 1e-300 so that x = 0 still has a nonzero bound. The range
    // reaches ±1e200, whose square is beyond the double range.
    for (double x : {0.0, 0.5, -0.5, 3.0, -40.0, -1e9, 1e200, -1e200})
        EXPECT_NEAR(std::asinh(x), ArcSinh(x), std::fabs(std::asinh(x)) * 1e-15 + 1e-300) << x;
}

TEST(MatrixInversion, InvertsAndSolves)
{
    DoubleMatrix m = {{2, 0}, {0, 4}};
    DoubleVector b = {2, 4};
    // A diagonal {2, 4} with b = {2, 4} inverts to {0.5, 0.25}, and b becomes the solution {1, 1}.
    EXPECT_EQ(InvertMatrixSuccess, GaussJordanInvert(m, b, false));
    EXPECT_EQ((DoubleMatrix{{0.5, 0}, {0, 0.25}}), m);
    EXPECT_EQ((DoubleVector{1, 1}), b);

    // A full 3x3 system that needs row exchanges: a * inverse is the identity.
    const DoubleMatrix a = {{0, 2, 1}, {1, 1, 0}, {3, 0, 1}};
    // The inversion overwrites its argument, so a copy keeps a for the identity check below.
    DoubleMatrix inv = a;
    DoubleVector rhs = {5, 3, 6};
    // ASSERT stops the test here, so the product loops never run on a failed inversion.
    ASSERT_EQ(InvertMatrixSuccess, GaussJordanInvert(inv, rhs, true));
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            double sum = 0;
            for (int k = 0; k < 3; ++k)
                sum += a[i][k] * inv[k][j];
            EXPECT_NEAR(i == j ? 1.0 : 0.0, sum, 1e-14) << i << "," << j;
        }
    }
    // Multiplying a by the solution in rhs must give back the original right-hand side {5, 3, 6}.
    const DoubleVector x = MultiplyMatrixByVector(a, rhs);
    EXPECT_NEAR(5, x[0], 1e-14);
    EXPECT_NEAR(3, x[1], 1e-14);
    EXPECT_NEAR(6, x[2], 1e-14);
}

TEST(MatrixInversion, ArrayFormMatchesVectorForm)
{
    double r0[] = {4, 7}, r1[] = {2, 6};
    double *a[] = {r0, r1};
    double b[] = {1, 2};
    // The determinant is 4*6 - 7*2 = 10, so the inverse is {{6, -7}, {-2, 4}} / 10. The solution
    // is that inverse times {1, 2}, giving {-0.8, 0.6}.
    EXPECT_EQ(InvertMatrixSuccess, InvertMatrixArray(a, b, 2, true));
    EXPECT_NEAR(0.6, r0[0], 1e-15);
    EXPECT_NEAR(-0.7, r0[1], 1e-15);
    EXPECT_NEAR(-0.2, r1[0], 1e-15);
    EXPECT_NEAR(0.4, r1[1], 1e-15);
    EXPECT_NEAR(-0.8, b[0], 1e-15);
    EXPECT_NEAR(0.6, b[1], 1e-15);
}

// Only GaussJordanInvert called with false shows "Singular matrix". The array form called with
// true, and InvertMatrix, both fail without any error box.
TEST(MatrixInversion, ReportsASingularMatrix)
{
    {
        ErrorBoxSpy spy;
        DoubleMatrix m = {{1, 2}, {2, 4}};
        DoubleVector b = {0, 0};
        // Pivots on the 4 first, then finds a zero pivot in column 0.
        EXPECT_EQ(0, GaussJordanInvert(m, b, false));
        EXPECT_EQ(std::vector<std::string>{"Singular matrix"}, spy.texts);
    }
    {
        ErrorBoxSpy spy;
        double r0[] = {1, 2}, r1[] = {2, 4};
        double *a[] = {r0, r1};
        double b[] = {0, 0};
        EXPECT_EQ(0, InvertMatrixArray(a, b, 2, true));
        EXPECT_TRUE(spy.texts.empty());
    }
    {
        ErrorBoxSpy spy;
        DoubleMatrix zero = {{0, 0}, {0, 0}};
        EXPECT_FALSE(InvertMatrix(zero));
        EXPECT_TRUE(spy.texts.empty());
    }
}

// The caller of InvertMatrix learns of a failure instead of using a half-eliminated matrix.
TEST(MatrixInversion, InvertMatrixTellsTheCallerTheOutcome)
{
    DoubleMatrix good = {{2, 1}, {1, 1}};
    EXPECT_TRUE(InvertMatrix(good));
    EXPECT_EQ((DoubleMatrix{{1, -1}, {-1, 2}}), good);
    // The second row is twice the first, so the matrix has no inverse.
    DoubleMatrix singular = {{1, 2, 3}, {2, 4, 6}, {1, 0, 1}};
    EXPECT_FALSE(InvertMatrix(singular));
    // Rows of unequal length are reported as failure.
    DoubleMatrix ragged = {{1, 2}, {3}};
    EXPECT_FALSE(InvertMatrix(ragged));
}

TEST(MatrixInversion, OverflowAndNaNAreFailuresNotResults)
{
    ErrorBoxSpy spy;
    const double big = std::numeric_limits<double>::max();
    // The solution's second element is big / 1e-10, beyond the double range.
    DoubleMatrix m = {{1, 0}, {0, 1e-10}};
    DoubleVector b = {big, big};
    // Overflow returns InvertMatrixFailure with a message different from the singular case's.
    EXPECT_EQ(InvertMatrixFailure, GaussJordanInvert(m, b, false));
    EXPECT_EQ(std::vector<std::string>{"Unable to compute matrix inverse"}, spy.texts);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    DoubleMatrix n = {{nan, nan}, {nan, nan}};
    EXPECT_FALSE(InvertMatrix(n));
}

TEST(VectorsAndMatrices, ElementWiseOperations)
{
    const DoubleMatrix m = {{1, 2}, {3, 4}};
    EXPECT_EQ((DoubleMatrix{{2, 4}, {6, 8}}), MultiplyMatrixByScalar(m, 2));
    EXPECT_EQ((DoubleVector{5, 11}), MultiplyMatrixByVector(m, {1, 2}));
    EXPECT_EQ((DoubleVector{4, 6}), AddVectors({1, 2}, {3, 4}));
    EXPECT_EQ((DoubleVector{-2, -2}), SubtractVectors({1, 2}, {3, 4}));
    // A short operand is never read past its end.
    EXPECT_EQ((DoubleVector{1, 2}), AddVectors({1, 2}, {}));
    // A one-element vector reads only the first column: {1*1, 3*1} gives {1, 3}.
    EXPECT_EQ((DoubleVector{1, 3}), MultiplyMatrixByVector(m, {1}));
    EXPECT_TRUE(MultiplyMatrixByScalar({}, 3).empty());
}

TEST(ComplexNumbers, ArithmeticAndAliasedResults)
{
    const Complex a{1, 2}, b{3, -4};
    const Complex sum = ComplexAdd(a, b);
    EXPECT_EQ(4, sum.re);
    EXPECT_EQ(-2, sum.im);
    const Complex prod = ComplexMultiply(a, b); // (1+2i)(3-4i) = 11 + 2i
    EXPECT_EQ(11, prod.re);
    EXPECT_EQ(2, prod.im);
    // Dividing the product by b must recover a, up to rounding.
    const Complex quot = ComplexDivide(prod, b);
    EXPECT_NEAR(1, quot.re, 1e-15);
    EXPECT_NEAR(2, quot.im, 1e-15);
    const Complex scaled = ComplexScale(a, -2);
    EXPECT_EQ(-2, scaled.re);
    EXPECT_EQ(-4, scaled.im);

    Complex z{1, 2};
    ComplexMultiply(z, z, z); // (1+2i)^2 = -3 + 4i, with the result over its operands
    EXPECT_EQ(-3, z.re);
    EXPECT_EQ(4, z.im);
    // z now holds -3 + 4i, so scaling by 2 gives a real part of -6.
    EXPECT_EQ(-6, ComplexScale(z, z, 2).re);
}

TEST(CountDecimalPlaces, CountsTheDigitsOfTheGeneralForm)
{
    EXPECT_EQ(2, CountDecimalPlaces(1.25));
    EXPECT_EQ(0, CountDecimalPlaces(100));
    // 0.1 + 0.2 is not exactly 0.3 as a double, yet only one decimal place is counted.
    EXPECT_EQ(1, CountDecimalPlaces(0.1 + 0.2));
    EXPECT_EQ(4, CountDecimalPlaces(0.0000000012));
    // The sign does not affect the count.
    EXPECT_EQ(3, CountDecimalPlaces(-12.125));
}
