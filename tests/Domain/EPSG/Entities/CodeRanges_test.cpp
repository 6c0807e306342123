#include "Domain/EPSG/Entities/CodeRanges.h"

#include <string>

#include <gtest/gtest.h>

using namespace Domain::EPSG;

namespace {

TEST(CodeRanges, EPSGCodesAtTheirBoundaries) {
    struct Case {
        int code;
        bool epsg;
    } const cases[] = {
        {0, false},        {4326, true},      {32999, true},     {33000, false},
        {59999999, false}, {60000000, false}, {60000001, true},  {69999999, true},
        {70000000, false}, {70000001, false}, {-1, true},        {1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(IsEPSGCode(c.code), c.epsg);
        EXPECT_EQ(IsUserCode(c.code), !c.epsg);
    }
}

TEST(CodeRanges, NewUserCodeRange) {
    EXPECT_FALSE(IsInUserCodeRange(32999));
    EXPECT_TRUE(IsInUserCodeRange(FirstUserCode));
    EXPECT_TRUE(IsInUserCodeRange(LastUserCode));
    EXPECT_FALSE(IsInUserCodeRange(60000000));
    // Every code that new user records can get is a user code.
    for (const int code : {FirstUserCode, 45000, LastUserCode})
        EXPECT_FALSE(IsEPSGCode(code)) << code;
}

TEST(CodeRanges, ParameterDefaultUnits) {
    struct Case {
        int parameter;
        int uom;
        int method = 0;
    } const cases[] = {
        {1026, 9203}, {1035, 9203}, {8623, 9203}, {8653, 9203}, {8716, 9203}, {8726, 9203},
        {8601, 9108}, {8801, 9108}, {8823, 9108}, {8830, 9108}, {8603, 9001}, {8806, 9001},
        {8827, 9001}, {8608, 9104}, {8616, 9104}, {8611, 9202}, {8805, 9201}, {8663, 9201},
        {8696, 9201}, {8733, 1024}, {8742, 1024}, {8740, 9102}, {8813, 9107}, {8814, 9107},
        {8832, 9102}, {8833, 9102},
        // The time-dependent Helmert rates and epoch, as the EPSG dataset gives them: metres
        // per year, arc-seconds per year, parts per million per year, year.
        {1040, 1042}, {1042, 1042}, {1043, 1043}, {1045, 1043}, {1046, 1041}, {1047, 1029}, {1049, 1029},
        // An evaluation point is geocentric (Molodensky-Badekas), but a latitude and a
        // longitude for a polynomial.
        {8617, 9001, 1063}, {8618, 9001}, {8667, 9001, 9636}, {8617, 9102, 9651},
        {8618, 9102, 9651},
        // The vertical offset and slope: its evaluation point a latitude and a longitude, its
        // inclinations in arc-seconds, as the dataset gives them.
        {8617, 9102, 1046}, {8618, 9102, 1046}, {8730, 9104, 1046}, {8731, 9104, 1046},
        // Grid files and codes that are no parameters take no unit.
        {8656, 0}, {8657, 0}, {1025, 0}, {8700, 0}, {8820, 0}, {1036, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.parameter) + " of method " + std::to_string(c.method));
        EXPECT_EQ(GetParameterDefaultUOMCode(c.parameter, c.method), c.uom);
    }
    for (const int file : {1024, 1025, 1050, 8656, 8657, 8658, 8727, 8732})
        EXPECT_TRUE(IsFileParameterCode(file)) << file;
    for (const int number : {8617, 1047, 8605, 0})
        EXPECT_FALSE(IsFileParameterCode(number)) << number;
}

TEST(CodeRanges, MethodAndParameterClasses) {
    for (const int method : {9630, 9631, 9632, 9648, 9651, 9652, 9653, 9654})
        EXPECT_TRUE(MethodUsesCoordDiffUOM(method)) << method;
    for (const int method : {9633, 9603, 9807, 0})
        EXPECT_FALSE(MethodUsesCoordDiffUOM(method)) << method;

    for (const int parameter : {8601, 8801, 8811, 8818, 8821, 8823, 8824, 8828}) {
        EXPECT_TRUE(IsLatitudeParameterCode(parameter)) << parameter;
        EXPECT_FALSE(IsLongitudeParameterCode(parameter)) << parameter;
    }
    for (const int parameter : {8602, 8802, 8812, 8822, 8829, 8830}) {
        EXPECT_TRUE(IsLongitudeParameterCode(parameter)) << parameter;
        EXPECT_FALSE(IsLatitudeParameterCode(parameter)) << parameter;
    }
    EXPECT_FALSE(IsLatitudeParameterCode(8805));
    EXPECT_FALSE(IsLongitudeParameterCode(8805));
}

} // namespace
