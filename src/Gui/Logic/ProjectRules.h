// Rules of the project dialog, without a display: what a CRS picked as the project's default
// geographic CRS becomes.
#pragma once

#include <string>

namespace Domain::EPSG {
class CoordRefSys;
}

namespace Gui {

// The outcome of picking a CRS as the project's default geographic CRS.
struct DefaultCRSChoice {
    enum Outcome {
        Take,    // a geographic CRS: `code` is its own
        AskBase, // a projected CRS: `code` is its base geographic CRS, taken when the user agrees
        Refuse,  // nothing usable as a geographic CRS: `message` says why
    };
    Outcome outcome = Refuse;
    int code = 0;
    std::string message; // the question (AskBase) or the reason (Refuse)
};

// A geographic CRS is taken as it is; a projected one is answered with its base geographic CRS
// ("ED50 / UTM zone 31N is projected; use its geographic CRS ED50?"); a geocentric one, one of
// another kind, or a projected one without a geographic base is refused. Null is refused.
DefaultCRSChoice ChooseDefaultGeographicCRS(const Domain::EPSG::CoordRefSys *picked);

// The caption of the search in which the project's default CRS is picked.
inline constexpr const char *DefaultCRSSearchCaption =
    "Select Default Geographic CRS, or a Projected CRS for Its Geographic CRS";

} // namespace Gui
