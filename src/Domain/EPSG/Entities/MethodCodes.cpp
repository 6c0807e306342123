// Code lists of coordinate operation methods and the short names of operation parameters.
#include "Domain/EPSG/Entities/MethodCodes.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace Domain::EPSG {

namespace {

// These are kept in the picker's order, not sorted, so nothing may binary-search this array; 1049
// and 9666 here are the seismic bin grid methods that IsSeismicBinGridMethod names.
constexpr int kSupportedTransformationMethods[] = {
    1031, 1035, 1037, 1038, 9601, 9603, 9606, 9607, 9613, 9615, 9618, 9619, 9651, 9659,
    1034, 1039, 1061, 1062, 1063, 9636, 9666, 1049, 1053, 1054, 1055, 1056, 1057, 1058};
// The count is checked at compile time against the 28 the header promises, so adding or removing a
// code means changing the assertion and the header comment together.
static_assert(std::size(kSupportedTransformationMethods) == 28);

// These are also in picker order; every code here is a 98xx projection code, none of which occurs
// in the transformation list above.
constexpr int kSupportedProjectionMethods[] = {9801, 9802, 9804, 9805, 9806, 9807,
                                               9808, 9811, 9812, 9815, 9818, 9810,
                                               9829, 9830, 9809, 9822, 9820};
// The count is tied to the 17 in the header in the same way.
static_assert(std::size(kSupportedProjectionMethods) == 17);

// This list is ascending and also holds methods the program cannot compute; every supported
// transformation code above occurs here too.
constexpr int kDatasetTransformationMethods[] = {
    1025, 1030, 1031, 1032, 1033, 1034, 1036, 1037, 1039, 1040, 1045, 1046, 1047, 1048, 1049,
    1050, 1053, 1054, 1055, 1056, 1057, 1058, 1059, 1060, 1061, 1062, 1063, 1065, 1066, 1071,
    1072, 1073, 1074, 1075, 1079, 1080, 1081, 1082, 1083, 1084, 1085, 1087, 1088, 1089, 1090,
    1091, 1092, 1093, 1094, 1095, 1096, 1097, 1098, 1099, 1100, 1101, 1103, 1105, 1106, 1107,
    1109, 1110, 1112, 1113, 1114, 1115, 1116, 1117, 1118, 1121, 1122, 1123, 1124, 1126, 1127,
    1128, 1129, 9601, 9603, 9606, 9607, 9613, 9614, 9615, 9616, 9617, 9618, 9619, 9620, 9621,
    9624, 9630, 9631, 9632, 9633, 9634, 9636, 9645, 9648, 9651, 9652, 9653, 9654, 9655, 9656,
    9657, 9658, 9659, 9661, 9662, 9663, 9664, 9665, 9666};
// The count of 114 must match the header's count.
static_assert(std::size(kDatasetTransformationMethods) == 114);

// This list is ascending; the supported projection methods, such as 9801 and 9822, all occur here
// among conversions the program does not compute.
constexpr int kDatasetConversionMethods[] = {
    1024, 1027, 1028, 1029, 1041, 1042, 1043, 1051, 1052, 9602, 9637, 9638, 9639, 9640, 9641,
    9642, 9643, 9644, 9801, 9802, 9803, 9804, 9805, 9806, 9807, 9808, 9809, 9810, 9811, 9812,
    9813, 9815, 9816, 9817, 9818, 9819, 9820, 9821, 9822, 9823, 9824, 9826, 9828, 9829, 9830,
    9831, 9832, 9833, 9834, 9835, 9836, 9837, 9838, 9841, 9842, 9843, 9844};
// The count of 57 must match the header's count.
static_assert(std::size(kDatasetConversionMethods) == 57);

// This pairs a parameter code with its display text; the text is a view of a string literal, so it
// lives as long as the program.
struct ParameterName {
    int code;
    std::string_view name;
};

// The program's own wording, not necessarily the parameter names of the database.
constexpr ParameterName kParameterShortNames[] = {
    // rates of change and epoch
    {1040, "Rate of change of X-axis translation"},
    {1041, "Rate of change of Y-axis translation"},
    {1042, "Rate of change of Z-axis translation"},
    {1043, "Rate of change of X-axis rotation"},
    {1044, "Rate of change of Y-axis rotation"},
    {1045, "Rate of change of Z-axis rotation"},
    {1046, "Rate of change of scale factor difference"},
    {1047, "Parameter reference epoch"},
    // offsets and Helmert terms
    {8601, "Latitude offset"},
    {8602, "Longitude offset"},
    {8604, "Geoid undulation"},
    {8605, "X-axis translation"},
    {8606, "Y-axis translation"},
    {8607, "Z-axis translation"},
    {8608, "X-axis rotation"},
    {8609, "Y-axis rotation"},
    {8610, "Z-axis rotation"},
    {8611, "scale factor difference"},
    // evaluation point
    {8617, "Ordinate 1 of evaluation point"},
    {8618, "Ordinate 2 of evaluation point"},
    {8667, "Ordinate 3 of evaluation point"},
    // polynomial coefficients
    {8623, "A0"},
    {8632, "Au0v3"},
    {8633, "Au4v0"},
    {8634, "Au3v1"},
    {8635, "Au2v2"},
    {8636, "Au1v3"},
    {8637, "Au0v4"},
    {8639, "B0"},
    {8643, "Bu1v1"},
    {8644, "Bu0v2"},
    {8645, "Bu3v0"},
    {8646, "Bu2v1"},
    {8647, "Bu1v2"},
    {8648, "Bu0v3"},
    {8649, "Bu4v0"},
    {8650, "Bu3v1"},
    {8651, "Bu2v2"},
    {8652, "Bu1v3"},
    {8653, "Bu0v4"},
    {8696, "Scaling factor for coord differences"},
    {8716, "Au1v0"},
    {8717, "Au0v1"},
    {8718, "Au2v0"},
    {8719, "Au1v1"},
    {8720, "Au0v2"},
    {8721, "Au3v0"},
    {8722, "Au2v1"},
    {8723, "Au1v2"},
    {8724, "Bu1v0"},
    {8725, "Bu0v1"},
    {8726, "Bu2v0"},
    // grid files
    {8656, "latitude and longitude difference file"},
    {8657, "latitude difference file"},
    {8658, "longitude difference  file"}, // two blanks, as the program has always shown it
    // seismic bin grid
    {8733, "Bin grid origin I"},
    {8734, "Bin grid origin J"},
    {8735, "Bin grid origin Easting"},
    {8736, "Bin grid origin Northing"},
    {8737, "Scale factor of bin grid"},
    {8738, "Bin width on I-axis"},
    {8739, "Bin width on J-axis"},
    {8740, "Map grid bearing of bin grid J-axis"},
    {8741, "Bin node increment on I-axis"},
    {8742, "Bin node increment on J-axis"},
    // map projections
    {8801, "Latitude of natural origin"},
    {8802, "Longitude of natural origin"},
    {8805, "Scale factor at natural origin"},
    {8806, "False easting"},
    {8807, "False northing"},
    {8811, "Latitude of projection centre"},
    {8812, "Longitude of projection centre"},
    {8813, "Azimuth of initial line"},
    {8814, "Angle from Rectified to Skew Grid"},
    {8815, "Scale factor on initial line"},
    {8816, "Easting at projection centre"},
    {8817, "Northing at projection centre"},
    {8821, "Latitude of false origin"},
    {8822, "Longitude of false origin"},
    {8823, "Latitude of 1st standard parallel"},
    {8824, "Latitude of 2nd standard parallel"},
    {8826, "Easting at false origin"},
    {8827, "Northing at false origin"},
    {8832, "Latitude of standard parallel"},
    {8833, "Longitude of origin"},
};
// The table is grouped by topic, not sorted by code (8656 comes after 8726), so lookups scan it
// linearly.
static_assert(std::size(kParameterShortNames) == 85);

// N is deduced from the array reference, so this takes only real arrays and copies every element
// into a new vector the caller owns.
template <size_t N> std::vector<int> ToList(const int (&codes)[N]) {
    return std::vector<int>(std::begin(codes), std::end(codes));
}

} // namespace

// Each call builds a new vector, so a caller may reorder or extend it without touching the table.
std::vector<int> GetSupportedTransformationMethodCodes() {
    return ToList(kSupportedTransformationMethods);
}

std::vector<int> GetSupportedProjectionMethodCodes() {
    return ToList(kSupportedProjectionMethods);
}

// This gives 17 projection codes followed by 28 transformation codes, 45 in all; no duplicates are
// removed, and none arise because the two lists share no code.
std::vector<int> GetSupportedMethodCodes() {
    std::vector<int> codes = ToList(kSupportedProjectionMethods);
    codes.insert(codes.end(), std::begin(kSupportedTransformationMethods),
                 std::end(kSupportedTransformationMethods));
    return codes;
}

// This list, not the supported one, is the one to use when every dataset transformation method is
// wanted.
std::vector<int> GetTransformationMethodCodes() { return ToList(kDatasetTransformationMethods); }

std::vector<int> GetConversionMethodCodes() { return ToList(kDatasetConversionMethods); }

// Both codes also appear in the supported transformation list and in the dataset transformation
// list.
bool IsSeismicBinGridMethod(int methodCode) { return methodCode == 1049 || methodCode == 9666; }

// This is a linear scan that returns the first entry whose code matches.
std::string GetParameterShortName(int parameterCode) {
    const auto found =
        std::find_if(std::begin(kParameterShortNames), std::end(kParameterShortNames),
                     [parameterCode](const ParameterName &entry) {
                         return entry.code == parameterCode;
                     });
    // For an unknown code this gives empty text, which ParameterNameOf turns into "code N".
    if (found == std::end(kParameterShortNames))
        return std::string();
    return std::string(found->name);
}

} // namespace Domain::EPSG
