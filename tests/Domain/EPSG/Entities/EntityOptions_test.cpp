/*
 * Fixes the default state of the option structs used to build transformations and CRSs. It covers
 * default type numbers, the label each embedded EntitySource carries, and empty containers. It
 * also checks null result pointers and that copies of the structs, parameter maps included, are
 * independent.
 */
#include "Domain/EPSG/Entities/EntityOptions.h"

#include <gtest/gtest.h>

using namespace Domain::EPSG;

namespace {

TEST(EntityOptions, TransformationDefaults) {
    const TransformationOptions options;
    // The operation type defaults to 1, and the metadata starts as a new user record.
    EXPECT_EQ(options.operationType, 1);
    EXPECT_EQ(options.sourceCRS.GetLabel(), "source CRS");
    EXPECT_EQ(options.targetCRS.GetLabel(), "target CRS");
    EXPECT_EQ(options.method.GetLabel(), "transformation method");
    EXPECT_EQ(options.extent.GetLabel(), "transformation extent");
    EXPECT_TRUE(options.steps.empty());
    EXPECT_TRUE(options.parameterValues.empty());
    EXPECT_EQ(options.result, nullptr);
    EXPECT_EQ(options.metadata.dataSource, "USER");
}

TEST(EntityOptions, CRSDefaults) {
    const CRSOptions options;
    EXPECT_EQ(options.kind, 6);
    EXPECT_FALSE(options.newProjection);
    EXPECT_EQ(options.result, nullptr);
    EXPECT_EQ(options.projectionOptions.method.GetLabel(), "projection method");
    EXPECT_EQ(options.projectionOptions.extent.GetLabel(), "projection extent");
    // Nine sources, paired by index with the labels below; the loop bound must match both arrays.
    // Each source starts with code 0 and no database.
    const EntitySource *sources[] = {&options.extent,        &options.coordinateSystem,
                                     &options.horizontalCRS, &options.verticalCRS,
                                     &options.geodeticDatum, &options.baseCRS,
                                     &options.projection,    &options.verticalDatum,
                                     &options.engineeringDatum};
    const char *labels[] = {"CRS extent",         "CRS coordinate system", "CRS horizontal CRS",
                            "CRS vertical CRS",   "CRS geodetic datum",    "CRS base crs",
                            "CRS projection",     "CRS vertical datum",    "CRS engineering datum"};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(sources[i]->GetLabel(), labels[i]);
        EXPECT_EQ(sources[i]->code, 0);
        EXPECT_EQ(sources[i]->database, nullptr);
    }
}

TEST(EntityOptions, SourcesAndParametersAreValues) {
    // A source built from a code and a database pointer has an empty label.
    const EntitySource step(1234, nullptr);
    EXPECT_EQ(step.code, 1234);
    EXPECT_EQ(step.GetLabel(), "");

    ProjectionOptions original;
    original.parameterValues[8801] = ParmOptions();
    original.parameterValues[8801].value = "52 30 00 N";
    original.parameterValues[8801].uomCode = 9108;
    // The copy owns its own parameter map, so changing a value in the copy leaves the original
    // unchanged.
    ProjectionOptions copy = original;
    copy.parameterValues[8801].value = "0";
    EXPECT_EQ(original.parameterValues.at(8801).value, "52 30 00 N");
    EXPECT_EQ(ParmOptions().uomCode, 0);
    EXPECT_EQ(ParmOptions().value, "");
}

} // namespace
