// EPSG and user code ranges, and the classes of EPSG parameter and method codes.
#include "Domain/EPSG/Entities/CodeRanges.h"

#include <cstddef>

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
constexpr CodeRange CoefficientParameters[] = {{1026, 1035}, {8623, 8653}};
constexpr CodeRange DMSHemisphereParameters[] = {{8601, 8602}, {8801, 8802}, {8811, 8812},
                                                 {8818, 8818}, {8821, 8824}, {8828, 8830}};
constexpr CodeRange MetreParameters[] = {{8603, 8607}, {8654, 8655}, {8735, 8736},
                                         {8738, 8739}, {8806, 8807}, {8816, 8817},
                                         {8826, 8827}};
constexpr CodeRange ArcSecondParameters[] = {{8608, 8610}, {8614, 8616}};
constexpr CodeRange UnityParameters[] = {{8612, 8613}, {8663, 8663}, {8737, 8737},
                                         {8805, 8805}, {8815, 8815}, {8819, 8819}};
constexpr CodeRange BinParameters[] = {{8733, 8734}, {8741, 8742}};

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

int GetParameterDefaultUOMCode(int parameterCode) {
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
    return 0;
}

bool MethodUsesCoordDiffUOM(int methodCode) { return Contains(CoordDiffMethods, methodCode); }

bool IsLatitudeParameterCode(int parameterCode) {
    return Contains(LatitudeParameters, parameterCode);
}

bool IsLongitudeParameterCode(int parameterCode) {
    return Contains(LongitudeParameters, parameterCode);
}

} // namespace Domain::EPSG
