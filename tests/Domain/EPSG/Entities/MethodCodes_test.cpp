// Method-code lists, the seismic bin grid test and the parameter short names.
#include "Domain/EPSG/Entities/MethodCodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace Domain::EPSG;

namespace {

// A linear search, which is enough for lists of this size.
bool Contains(const std::vector<int> &codes, int code) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// A set drops repeated codes, so its size equals the vector's size only when every code is
// distinct.
bool HasNoDuplicates(const std::vector<int> &codes) {
    return std::set<int>(codes.begin(), codes.end()).size() == codes.size();
}

} // namespace

// The combined list is the 17 projection codes followed by the 28 transformation codes, 45 in all,
// with no code repeated across the two.
TEST(MethodCodes, SupportedListsAndTheirOrder) {
    const std::vector<int> projections = GetSupportedProjectionMethodCodes();
    const std::vector<int> transformations = GetSupportedTransformationMethodCodes();
    const std::vector<int> all = GetSupportedMethodCodes();
    // The projection list has a fixed order that is not ascending; for example, 9818 comes before
    // 9810.
    EXPECT_EQ(projections,
              (std::vector<int>{9801, 9802, 9804, 9805, 9806, 9807, 9808, 9811, 9812, 9815, 9818,
                                9810, 9829, 9830, 9809, 9822, 9820}));
    ASSERT_EQ(transformations.size(), 28u);
    EXPECT_EQ(transformations.front(), 1031);
    EXPECT_EQ(transformations[13], 9659);
    EXPECT_EQ(transformations.back(), 1058);
    ASSERT_EQ(all.size(), 45u);
    EXPECT_EQ(all[0], 9801);
    EXPECT_EQ(all[1], 9802);
    EXPECT_EQ(all[16], 9820); // the seventeenth: the last projection
    EXPECT_EQ(all[17], 1031); // the eighteenth: the first transformation
    EXPECT_EQ(all[43], 1057);
    EXPECT_EQ(all[44], 1058);
    EXPECT_TRUE(HasNoDuplicates(all));
}

// Both dataset lists are strictly ascending and share no code. For example, 9602 appears only
// among the conversions.
TEST(MethodCodes, DatasetListsAreAscendingAndDisjoint) {
    const std::vector<int> transformations = GetTransformationMethodCodes();
    const std::vector<int> conversions = GetConversionMethodCodes();
    ASSERT_EQ(transformations.size(), 114u);
    ASSERT_EQ(conversions.size(), 57u);
    EXPECT_EQ(transformations.front(), 1025);
    EXPECT_EQ(transformations.back(), 9666);
    EXPECT_EQ(conversions.front(), 1024);
    EXPECT_EQ(conversions.back(), 9844);
    EXPECT_TRUE(std::is_sorted(transformations.begin(), transformations.end()));
    EXPECT_TRUE(std::is_sorted(conversions.begin(), conversions.end()));
    EXPECT_TRUE(HasNoDuplicates(transformations));
    EXPECT_TRUE(HasNoDuplicates(conversions));
    for (int code : conversions)
        EXPECT_FALSE(Contains(transformations, code)) << code;
    EXPECT_TRUE(Contains(conversions, 9602));
    EXPECT_FALSE(Contains(transformations, 9602));
    // Supported transformations that the dataset list lacks.
    EXPECT_FALSE(Contains(transformations, 1035));
    EXPECT_FALSE(Contains(transformations, 1038));
    // Every supported projection is a dataset conversion.
    for (int code : GetSupportedProjectionMethodCodes())
        EXPECT_TRUE(Contains(conversions, code)) << code;
}

// 1049 and 9666 are bin grid methods; 9615 and the zero code are not.
TEST(MethodCodes, SeismicBinGridMethods) {
    EXPECT_TRUE(IsSeismicBinGridMethod(1049));
    EXPECT_TRUE(IsSeismicBinGridMethod(9666));
    EXPECT_FALSE(IsSeismicBinGridMethod(9615));
    EXPECT_FALSE(IsSeismicBinGridMethod(0));
}

// Codes without a short name, such as 8603 and 0, give an empty string rather than an error.
TEST(MethodCodes, ParameterShortNames) {
    EXPECT_EQ(GetParameterShortName(8742), "Bin node increment on J-axis");
    EXPECT_EQ(GetParameterShortName(8623), "A0");
    EXPECT_EQ(GetParameterShortName(8604), "Geoid undulation");
    EXPECT_EQ(GetParameterShortName(8658), "longitude difference  file");
    EXPECT_EQ(GetParameterShortName(8611), "scale factor difference");
    EXPECT_EQ(GetParameterShortName(1047), "Parameter reference epoch");
    EXPECT_EQ(GetParameterShortName(8833), "Longitude of origin");
    EXPECT_EQ(GetParameterShortName(8603), "");
    EXPECT_EQ(GetParameterShortName(0), "");
}
