// Mathematics-library errors as exceptions.
//
// The system never lets an error of the mathematics library pass silently as a special value
// (a NaN or an infinity deep inside a projection would turn into a wrong coordinate much later).
// Every domain, singularity, overflow, underflow and total-loss error becomes X_EMathError, whose
// text names the kind, the function and its arguments, for example
//     "Math error type DOMAIN: log; -3, 0"
// The guarded wrappers of the computation layer catch it and report a failed point.
//
// glibc offers no replaceable math-error hook (there is no _matherr to install), so the checked
// wrappers below are how this system turns library math errors into X_EMathError: call
// checked::log instead of std::log wherever an error must not pass. Each wrapper tests the
// argument's domain and the result, on a fast inline path; the throwing path is out of line.
// Partial loss of significance (kind 6) is never raised.
#pragma once

#include <cmath>
#include <stdexcept>
#include <string>

// The exception raised for an error of a mathematics-library function.
class X_EMathError : public std::runtime_error {
public:
    explicit X_EMathError(const std::string &message) : std::runtime_error(message) {}
};

// The kinds of error of the C run time's math-error interface, with their numbers.
enum MathErrorKind : int {
    MathErrorDomain = 1,    // argument outside the function's domain
    MathErrorSing = 2,      // singularity (a pole, such as log(0))
    MathErrorOverflow = 3,  // result too large to represent
    MathErrorUnderflow = 4, // result too small to represent
    MathErrorTLoss = 5,     // total loss of significance
    MathErrorPLoss = 6      // partial loss of significance: not an error here
};

// One error as the run time would report it: kind, function name, arguments (the second is 0 for
// functions of one argument) and the library's return value.
struct MathErrorRecord {
    int type = 0;
    const char *name = "";
    double arg1 = 0.0;
    double arg2 = 0.0;
    double retval = 0.0;
};

// "DOMAIN", "SING", "OVERFLOW", "UNDERFLOW", "TLOSS"; empty for any other kind.
const char *MathErrorKindName(int kind);

// "Math error type " + kind name + ": " + function + "; " + arg1 + ", " + arg2, the arguments in
// the general number form (FloatToText).
std::string MathErrorText(int kind, const char *function, double arg1, double arg2);

// The hook: throws X_EMathError for kinds 1 to 5; returns 0 (keep the library's own result) for
// any other kind.
int HandleMathError(const MathErrorRecord &record);

// Throws X_EMathError with MathErrorText(kind, function, arg1, arg2). Out of line on purpose, so
// the checked wrappers stay small enough to inline.
[[noreturn]] void RaiseMathError(int kind, const char *function, double arg1, double arg2);

namespace checked {

namespace detail {
// Below the smallest normal double, but not zero: the result lost its precision.
inline bool IsUnderflowResult(double r) { return r != 0.0 && std::fabs(r) < 2.2250738585072014e-308; }
} // namespace detail

inline double sqrt(double x)
{
    if (x < 0.0) [[unlikely]]
        RaiseMathError(MathErrorDomain, "sqrt", x, 0.0);
    return std::sqrt(x);
}

inline double log(double x)
{
    if (!(x > 0.0 && x < HUGE_VAL)) [[unlikely]] {
        if (x < 0.0)
            RaiseMathError(MathErrorDomain, "log", x, 0.0);
        if (x == 0.0)
            RaiseMathError(MathErrorSing, "log", x, 0.0);
        if (x == HUGE_VAL)
            RaiseMathError(MathErrorOverflow, "log", x, 0.0);
    }
    return std::log(x);
}

inline double log10(double x)
{
    if (!(x > 0.0 && x < HUGE_VAL)) [[unlikely]] {
        if (x < 0.0)
            RaiseMathError(MathErrorDomain, "log10", x, 0.0);
        if (x == 0.0)
            RaiseMathError(MathErrorSing, "log10", x, 0.0);
        if (x == HUGE_VAL)
            RaiseMathError(MathErrorOverflow, "log10", x, 0.0);
    }
    return std::log10(x);
}

inline double exp(double x)
{
    const double r = std::exp(x);
    if (r == HUGE_VAL && std::isfinite(x)) [[unlikely]]
        RaiseMathError(MathErrorOverflow, "exp", x, 0.0);
    if ((r == 0.0 || detail::IsUnderflowResult(r)) && std::isfinite(x)) [[unlikely]]
        RaiseMathError(MathErrorUnderflow, "exp", x, 0.0);
    return r;
}

inline double pow(double x, double y)
{
    if (x <= 0.0) [[unlikely]] {
        if (x < 0.0 && std::isfinite(x) && std::isfinite(y) && y != std::trunc(y))
            RaiseMathError(MathErrorDomain, "pow", x, y);
        if (x == 0.0 && y < 0.0)
            RaiseMathError(MathErrorSing, "pow", x, y);
    }
    const double r = std::pow(x, y);
    if (!std::isfinite(r) || r == 0.0 || detail::IsUnderflowResult(r)) [[unlikely]] {
        if (std::isinf(r) && std::isfinite(x) && std::isfinite(y))
            RaiseMathError(MathErrorOverflow, "pow", x, y);
        if ((r == 0.0 || detail::IsUnderflowResult(r)) && x != 0.0 && std::isfinite(x) &&
            std::isfinite(y))
            RaiseMathError(MathErrorUnderflow, "pow", x, y);
    }
    return r;
}

inline double asin(double x)
{
    if (x < -1.0 || x > 1.0) [[unlikely]]
        RaiseMathError(MathErrorDomain, "asin", x, 0.0);
    return std::asin(x);
}

inline double acos(double x)
{
    if (x < -1.0 || x > 1.0) [[unlikely]]
        RaiseMathError(MathErrorDomain, "acos", x, 0.0);
    return std::acos(x);
}

// glibc defines atan2(0, 0) (it gives 0 or pi by the signs of the zeros) and does not call it an
// error, so neither does this wrapper; only a result that underflows is raised.
inline double atan2(double y, double x)
{
    const double r = std::atan2(y, x);
    if (detail::IsUnderflowResult(r)) [[unlikely]]
        RaiseMathError(MathErrorUnderflow, "atan2", y, x);
    return r;
}

inline double tan(double x)
{
    if (std::isinf(x)) [[unlikely]]
        RaiseMathError(MathErrorDomain, "tan", x, 0.0);
    return std::tan(x);
}

inline double sinh(double x)
{
    const double r = std::sinh(x);
    if (std::isinf(r) && std::isfinite(x)) [[unlikely]]
        RaiseMathError(MathErrorOverflow, "sinh", x, 0.0);
    return r;
}

inline double cosh(double x)
{
    const double r = std::cosh(x);
    if (std::isinf(r) && std::isfinite(x)) [[unlikely]]
        RaiseMathError(MathErrorOverflow, "cosh", x, 0.0);
    return r;
}

inline double atanh(double x)
{
    if (!(x > -1.0 && x < 1.0)) [[unlikely]] {
        if (x == 1.0 || x == -1.0)
            RaiseMathError(MathErrorSing, "atanh", x, 0.0);
        if (x < -1.0 || x > 1.0)
            RaiseMathError(MathErrorDomain, "atanh", x, 0.0);
    }
    return std::atanh(x);
}

inline double acosh(double x)
{
    if (x < 1.0) [[unlikely]]
        RaiseMathError(MathErrorDomain, "acosh", x, 0.0);
    return std::acosh(x);
}

// Defined for every real argument; kept so that callers can use checked:: throughout.
inline double asinh(double x) { return std::asinh(x); }

inline double fmod(double x, double y)
{
    if ((y == 0.0 && !std::isnan(x)) || (std::isinf(x) && !std::isnan(y))) [[unlikely]]
        RaiseMathError(MathErrorDomain, "fmod", x, y);
    return std::fmod(x, y);
}

} // namespace checked
