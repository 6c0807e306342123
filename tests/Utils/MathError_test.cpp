/*
 * Tests that math errors become X_EMathError exceptions whose text names the error kind, the
 * function and both arguments. MathErrorText builds that text, and HandleMathError throws for
 * kinds DOMAIN through TLOSS and returns 0 for the others. The checked:: wrappers raise the same
 * kinds the C library would report, and otherwise return the library's own result. ErrorText turns
 * each throwing call into a string so that a table of cases can be compared by message alone.
 */
#include "Utils/MathError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {
// Runs the call and returns the what() text of the X_EMathError it throws. Other exception types
// are not caught and escape to the test.
std::string ErrorText(const std::function<void()> &call)
{
    try {
        call();
    } catch (const X_EMathError &e) {
        return e.what();
    }
    // A call that returns normally gives this text, which matches no expected message, so a
    // missing throw shows up as a failed comparison.
    return "(no error)";
}
} // namespace

TEST(MathError, TextNamesKindFunctionAndArguments)
{
    EXPECT_EQ("Math error type DOMAIN: log; -3, 0", MathErrorText(MathErrorDomain, "log", -3, 0));
    EXPECT_EQ("Math error type OVERFLOW: pow; 10, 400",
              MathErrorText(MathErrorOverflow, "pow", 10, 400));
    EXPECT_EQ("Math error type UNDERFLOW: exp; -1000, 0",
              MathErrorText(MathErrorUnderflow, "exp", -1000, 0));
    // Large arguments print in exponent form with an upper-case E, as "1E300".
    EXPECT_EQ("Math error type TLOSS: sin; 1E300, 0", MathErrorText(MathErrorTLoss, "sin", 1e300, 0));
    EXPECT_EQ("Math error type SING: log; 0, 0", MathErrorText(MathErrorSing, "log", 0, 0));
}

TEST(MathError, HookRaisesKindsOneToFiveOnly)
{
    // The loop covers every integer from MathErrorDomain to MathErrorTLoss, so each kind in that
    // range must throw.
    for (int kind = MathErrorDomain; kind <= MathErrorTLoss; ++kind)
        EXPECT_THROW(HandleMathError({kind, "f", 1.0, 2.0, 0.0}), X_EMathError) << kind;
    // A PLOSS error is reported without a throw, and the hook returns 0.
    EXPECT_EQ(0, HandleMathError({MathErrorPLoss, "sin", 1e10, 0.0, 0.5}));
    // Kind 0 is outside the known kinds and also returns 0 without throwing.
    EXPECT_EQ(0, HandleMathError({0, "f", 0.0, 0.0, 0.0}));
}

// Some pairs differ only in kind: atanh(1) is SING but atanh(2) is DOMAIN, and log(-0.0) is SING
// and prints its argument as "0". Infinite arguments print as "INF", and sinh(-1000) counts as
// OVERFLOW because its magnitude is too large.
TEST(MathError, CheckedFunctionsRaiseTheLibraryErrors)
{
    struct Case {
        const char *what;
        std::function<void()> call;
        const char *expected;
    } cases[] = {
        {"log(-3)", [] { checked::log(-3); }, "Math error type DOMAIN: log; -3, 0"},
        {"log(0)", [] { checked::log(0.0); }, "Math error type SING: log; 0, 0"},
        {"log(-0)", [] { checked::log(-0.0); }, "Math error type SING: log; 0, 0"},
        {"log(inf)", [] { checked::log(HUGE_VAL); }, "Math error type OVERFLOW: log; INF, 0"},
        {"log10(0)", [] { checked::log10(0.0); }, "Math error type SING: log10; 0, 0"},
        {"sqrt(-1)", [] { checked::sqrt(-1); }, "Math error type DOMAIN: sqrt; -1, 0"},
        {"exp(1000)", [] { checked::exp(1000); }, "Math error type OVERFLOW: exp; 1000, 0"},
        {"exp(-1000)", [] { checked::exp(-1000); }, "Math error type UNDERFLOW: exp; -1000, 0"},
        {"pow(-8, 0.5)", [] { checked::pow(-8, 0.5); }, "Math error type DOMAIN: pow; -8, 0.5"},
        {"pow(0, -1)", [] { checked::pow(0, -1); }, "Math error type SING: pow; 0, -1"},
        {"pow(10, 400)", [] { checked::pow(10, 400); }, "Math error type OVERFLOW: pow; 10, 400"},
        {"asin(1.5)", [] { checked::asin(1.5); }, "Math error type DOMAIN: asin; 1.5, 0"},
        {"acos(-2)", [] { checked::acos(-2); }, "Math error type DOMAIN: acos; -2, 0"},
        {"atanh(1)", [] { checked::atanh(1); }, "Math error type SING: atanh; 1, 0"},
        {"atanh(2)", [] { checked::atanh(2); }, "Math error type DOMAIN: atanh; 2, 0"},
        {"acosh(0.5)", [] { checked::acosh(0.5); }, "Math error type DOMAIN: acosh; 0.5, 0"},
        {"cosh(1000)", [] { checked::cosh(1000); }, "Math error type OVERFLOW: cosh; 1000, 0"},
        {"sinh(-1000)", [] { checked::sinh(-1000); }, "Math error type OVERFLOW: sinh; -1000, 0"},
        {"fmod(1, 0)", [] { checked::fmod(1, 0); }, "Math error type DOMAIN: fmod; 1, 0"},
        {"tan(inf)", [] { checked::tan(HUGE_VAL); }, "Math error type DOMAIN: tan; INF, 0"},
    };
    // Each case's label is streamed into the failure message, so a mismatch names the call that
    // caused it.
    for (const auto &c : cases)
        EXPECT_EQ(c.expected, ErrorText(c.call)) << c.what;
}

TEST(MathError, CheckedFunctionsPassValidArgumentsThrough)
{
    EXPECT_EQ(std::log(2.5), checked::log(2.5));
    EXPECT_EQ(3.0, checked::sqrt(9.0));
    // Negative zero is a valid sqrt argument and yields zero, not a DOMAIN error.
    EXPECT_EQ(0.0, checked::sqrt(-0.0));
    EXPECT_EQ(std::pow(-2.0, 3.0), checked::pow(-2.0, 3.0));
    // pow(0, 0) gives 1 and is not treated as SING.
    EXPECT_EQ(1.0, checked::pow(0.0, 0.0));
    EXPECT_EQ(std::asin(1.0), checked::asin(1.0));
    EXPECT_EQ(std::atan2(0.0, -1.0), checked::atan2(0.0, -1.0));
    EXPECT_EQ(0.0, checked::atan2(0.0, 0.0));
    // exp of negative infinity is exactly 0 and is not reported as UNDERFLOW.
    EXPECT_EQ(0.0, checked::exp(-HUGE_VAL));
    EXPECT_EQ(std::fmod(7.5, 2.0), checked::fmod(7.5, 2.0));
    EXPECT_EQ(std::asinh(-3.0), checked::asinh(-3.0));
    // A NaN travels on as NaN, as the library itself treats it.
    EXPECT_TRUE(std::isnan(checked::log(std::nan(""))));
}
