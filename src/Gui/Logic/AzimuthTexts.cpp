#include "Gui/Logic/AzimuthTexts.h"

#include <cmath>
#include <numbers>

#include "Domain/EPSG/Entities/UOM.h"

namespace Gui {

namespace {
constexpr double FullTurn = 2 * std::numbers::pi;
// A text that reads back this close to a full turn stands for it: the angle units' factors
// carry pi to 15 digits, so 360 degrees read back falls short of 2 pi by a few 1e-15.
constexpr double FullTurnTolerance = 1e-12;
} // namespace

double AzimuthWithinTurn(double radians)
{
    double turn = std::fmod(radians, FullTurn);
    if (turn < 0.0)
        turn += FullTurn;
    // A hair below 0 comes back as a full turn after the addition.
    return turn >= FullTurn ? 0.0 : turn;
}

std::string AzimuthText(const Domain::EPSG::UOM &unit, double radians, double *valueInUnit)
{
    double value = unit.ConvertFromBase(AzimuthWithinTurn(radians));
    std::string text = unit.FormatValue(value, 0);
    double shown = 0.0;
    if (unit.TryParseTextToBase(text, shown) && shown >= FullTurn - FullTurnTolerance) {
        value = unit.ConvertFromBase(0.0);
        text = unit.FormatValue(value, 0);
    }
    if (valueInUnit)
        *valueInUnit = value;
    return text;
}

} // namespace Gui
