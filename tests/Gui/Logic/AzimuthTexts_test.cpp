// Azimuths as the windows show them: within 0 to below a full turn in every unit, a turn that the
// unit's text would round up to 360 shown as 0, and the text's own value kept with it.
#include <numbers>
#include <string>

#include <gtest/gtest.h>

#include "Domain/EPSG/Entities/EntityTypes.h"
#include "Domain/EPSG/Entities/UOM.h"
#include "Gui/Logic/AzimuthTexts.h"

namespace {

using Domain::EPSG::UOM;

constexpr double Pi = std::numbers::pi;
constexpr double DatasetPi = 3.14159265358979; // as the dataset's angle factors carry it

TEST(AzimuthText, LiesFromZeroToBelowAFullTurnInEveryUnit)
{
    const UOM degree(9102, "degree", Domain::EPSG::utAngle, 9101, DatasetPi, 180);
    const UOM dms(9107, "degree minute second", Domain::EPSG::utAngle, 9101, 0, 0);
    const UOM grad(9105, "grad", Domain::EPSG::utAngle, 9101, DatasetPi, 200);
    struct Case {
        const char *name;
        double radians;
        const char *degreeText, *dmsText, *gradText; // no DMS text: one below the full turn
    };
    const Case cases[] = {
        {"zero", 0.0, "0.00000000", "000 00 00.000000", "0"},
        {"a hair below zero", -1e-17, "0.00000000", "000 00 00.000000", "0"},
        {"a full turn", 2 * Pi, "0.00000000", "000 00 00.000000", "0"},
        {"a full turn as the dataset's pi makes it", 2 * DatasetPi, "0.00000000", "000 00 00.000000", "0"},
        {"rounding up to a full turn", 2 * Pi - 1e-13, "0.00000000", "000 00 00.000000", "0"},
        {"below a full turn by a tenth of a second", (360 - 0.1 / 3600) * DatasetPi / 180, "359.99997222",
         nullptr, "399.999969136"},
        {"a quarter turn back", -Pi / 2, "270.00000000", "270 00 00.000000", "300"},
        {"over a turn", 2.5 * Pi, "90.00000000", "090 00 00.000000", "100"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        double held = -1;
        EXPECT_EQ(Gui::AzimuthText(degree, c.radians, &held), c.degreeText);
        EXPECT_GE(held, 0.0);
        EXPECT_LT(held, 360.0);
        const std::string dmsText = Gui::AzimuthText(dms, c.radians);
        if (c.dmsText)
            EXPECT_EQ(dmsText, c.dmsText);
        else
            EXPECT_EQ(dmsText.rfind("359 59 59.", 0), 0u) << dmsText;
        EXPECT_EQ(Gui::AzimuthText(grad, c.radians, &held), c.gradText);
        EXPECT_LT(held, 400.0);
        // The text stands for the value kept with it.
        double shown = 0;
        ASSERT_TRUE(grad.TryParseValueText(c.gradText, shown));
        EXPECT_NEAR(held, shown, 1e-9);
    }
}

} // namespace
