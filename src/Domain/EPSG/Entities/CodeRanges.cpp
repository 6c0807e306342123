// EPSG and user code ranges, and the classes of EPSG parameter and method codes.
#include "Domain/EPSG/Entities/CodeRanges.h"

#include <cstddef>

#include "Domain/EPSG/Entities/EntityTypes.h"

namespace Domain::EPSG {

namespace {

struct CodeRange {
    int first;
    int last; // inclusive
};

bool InRanges(int code, const CodeRange *ranges, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        if (code >= ranges[i].first && code <= ranges[i].last)
            return true;
    return false;
}

template <std::size_t N> bool InRanges(int code, const CodeRange (&ranges)[N]) {
    return InRanges(code, ranges, N);
}

// Default units of parameter values, by parameter code.
constexpr CodeRange CoefficientParameters[] = {{1026, 1035}, {8623, 8653}, {8716, 8726}};
constexpr CodeRange DMSHemisphereParameters[] = {{8601, 8602}, {8801, 8802}, {8811, 8812},
                                                 {8818, 8818}, {8821, 8824}, {8828, 8830}};
constexpr CodeRange MetreParameters[] = {{8603, 8607}, {8654, 8655}, {8735, 8736},
                                         {8738, 8739}, {8806, 8807}, {8816, 8817},
                                         {8826, 8827}};
constexpr CodeRange ArcSecondParameters[] = {{8608, 8610}, {8614, 8616}, {8730, 8731}};
constexpr CodeRange UnityParameters[] = {{8612, 8613}, {8663, 8663}, {8696, 8696},
                                         {8737, 8737}, {8805, 8805}, {8815, 8815},
                                         {8819, 8819}};
// Rates of change of the time-dependent Helmert transformations and their reference epoch, in
// the units the EPSG dataset gives them.
constexpr CodeRange MetrePerYearParameters[] = {{1040, 1042}};     // translation rates
constexpr CodeRange ArcSecondPerYearParameters[] = {{1043, 1045}}; // rotation rates
constexpr int PpmPerYearParameter = 1046;                          // scale difference rate
constexpr int EpochParameters[] = {1047, 1049}; // parameter and transformation reference epochs
// The ordinates of an evaluation point: geocentric (metres) for the Molodensky-Badekas
// transformations, latitude and longitude (degrees) for the polynomial transformations and the
// vertical offset and slope.
constexpr CodeRange EvaluationPointParameters[] = {{8617, 8618}, {8667, 8667}};
// The general, reversible and complex polynomial methods (9645 to 9654), and the vertical offset
// and slope (1046).
constexpr int LatLonEvaluationPointMethods[] = {9645, 9646, 9647, 9648, 9649, 9650,
                                                9651, 9652, 9653, 9654, 1046};

// 1050 the point motion velocity grid.
constexpr int FileParameters[] = {1024, 1025, 1050, 8656, 8657, 8658, 8661,
                                  8662, 8664, 8665, 8666, 8727, 8732};
constexpr CodeRange BinParameters[] = {{8733, 8734}, {8741, 8742}};
constexpr CodeRange PositiveParameters[] = {{8737, 8739}, {8741, 8742}, {8805, 8805}, {8815, 8815}};

constexpr int CoordDiffMethods[] = {9630, 9631, 9632, 9648, 9651, 9652, 9653, 9654};
constexpr int LatitudeParameters[] = {8601, 8801, 8811, 8818, 8821, 8823, 8824, 8828};
constexpr int LongitudeParameters[] = {8602, 8802, 8812, 8822, 8829, 8830};

template <std::size_t N> bool Contains(const int (&codes)[N], int code) {
    for (int c : codes)
        if (c == code)
            return true;
    return false;
}

} // namespace

bool IsEPSGCode(int code) {
    if (code == 0)
        return false;
    return code < EPSGCodeLimit || (code > EPSGExtendedRangeLow && code < EPSGExtendedRangeHigh);
}

bool IsUserCode(int code) { return !IsEPSGCode(code); }

bool IsInUserCodeRange(int code) { return code >= FirstUserCode && code <= LastUserCode; }

int GetParameterDefaultUOMCode(int parameterCode, int methodCode) {
    if (Contains(LatLonEvaluationPointMethods, methodCode) && (parameterCode == 8617 || parameterCode == 8618))
        return 9102;
    if (InRanges(parameterCode, CoefficientParameters))
        return 9203;
    if (InRanges(parameterCode, DMSHemisphereParameters))
        return 9108;
    if (InRanges(parameterCode, MetreParameters))
        return 9001;
    if (InRanges(parameterCode, ArcSecondParameters))
        return 9104;
    if (parameterCode == 8611)
        return 9202;
    if (InRanges(parameterCode, UnityParameters))
        return 9201;
    if (InRanges(parameterCode, BinParameters))
        return 1024;
    if (parameterCode == 8740)
        return 9102;
    if (parameterCode == 8813 || parameterCode == 8814)
        return 9107;
    if (parameterCode == 8832 || parameterCode == 8833)
        return 9102;
    if (InRanges(parameterCode, MetrePerYearParameters))
        return 1042;
    if (InRanges(parameterCode, ArcSecondPerYearParameters))
        return 1043;
    if (parameterCode == PpmPerYearParameter)
        return 1041;
    if (Contains(EpochParameters, parameterCode))
        return 1029;
    if (InRanges(parameterCode, EvaluationPointParameters))
        return 9001;
    return 0;
}

int GetParameterUnitType(int parameterCode) {
    if (InRanges(parameterCode, EvaluationPointParameters))
        return -1;
    switch (GetParameterDefaultUOMCode(parameterCode)) {
    case 9001: // metre
    case 1042: // metres per year
        return utLength;
    case 9102: // degree
    case 9104: // arc-second
    case 9107: // degree minute second
    case 9108: // degree minute second hemisphere
    case 1043: // arc-seconds per year
        return utAngle;
    case 9201: // unity
    case 9202: // parts per million
    case 1041: // parts per million per year
        return utScale;
    case 1029: // year
        return utTime;
    default: // coefficients, bins, files, unknown parameters
        return -1;
    }
}

bool IsFileParameterCode(int parameterCode) { return Contains(FileParameters, parameterCode); }

bool IsPositiveParameterCode(int parameterCode) {
    return InRanges(parameterCode, PositiveParameters);
}

bool MethodUsesCoordDiffUOM(int methodCode) { return Contains(CoordDiffMethods, methodCode); }

bool IsLatitudeParameterCode(int parameterCode) {
    return Contains(LatitudeParameters, parameterCode);
}

bool IsLongitudeParameterCode(int parameterCode) {
    return Contains(LongitudeParameters, parameterCode);
}

} // namespace Domain::EPSG
