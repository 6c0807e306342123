/*
 * Builds the text of an X_EMathError from a kind, a function name and two arguments, and throws
 * it. HandleMathError passes a run-time error record on to RaiseMathError only for kinds 1 to 5.
 */
#include "Utils/MathError.h"

#include "Utils/Stringutils.h"

const char *MathErrorKindName(int kind)
{
    switch (kind) {
    case MathErrorDomain:
        return "DOMAIN";
    case MathErrorSing:
        return "SING";
    case MathErrorOverflow:
        return "OVERFLOW";
    case MathErrorUnderflow:
        return "UNDERFLOW";
    case MathErrorTLoss:
        return "TLOSS";
    default:
        return "";
    }
}

std::string MathErrorText(int kind, const char *function, double arg1, double arg2)
{
    // A null function name is taken as empty, and an unknown kind gives an empty kind name, so
    // building the text never fails on either.
    return std::string("Math error type ") + MathErrorKindName(kind) + ": " +
           (function ? function : "") + "; " + FloatToText(arg1) + ", " + FloatToText(arg2);
}

int HandleMathError(const MathErrorRecord &record)
{
    if (record.type >= MathErrorDomain && record.type <= MathErrorTLoss)
        RaiseMathError(record.type, record.name, record.arg1, record.arg2);
    return 0; // partial loss of significance and unknown kinds keep the library's result
}

void RaiseMathError(int kind, const char *function, double arg1, double arg2)
{
    throw X_EMathError(MathErrorText(kind, function, arg1, arg2));
}
