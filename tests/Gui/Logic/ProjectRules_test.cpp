// What a CRS picked as the project's default geographic CRS becomes.
#include "Gui/Logic/ProjectRules.h"

#include <gtest/gtest.h>

#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Entities/EntityTypes.h"

using namespace Domain::EPSG;
using namespace Gui;

namespace {

// baseCRS stays null unless a base is given, which is how the unresolved case is built.
void Set(CoordRefSys &crs, int code, const std::string &name, int kind, CoordRefSys *base = nullptr)
{
    crs.code = code;
    crs.name = name;
    crs.kind = kind;
    crs.baseCRS = base;
}

} // namespace

// Geographic 2D and 3D are taken with their own code. A projected CRS on a geographic base asks,
// offering its base's code. Geocentric CRSs, projected CRSs on a geocentric base or with no base,
// and a null pick are refused with code 0.
TEST(ChooseDefaultGeographicCRS, GeographicIsTakenProjectedAsksForItsBaseOthersAreRefused)
{
    // The bases are local objects that outlive the loop, so the baseCRS pointers set below stay
    // valid throughout.
    CoordRefSys ed50, nad83, geographic3D, utm, feet, geocentric, onGeocentric, unresolved;
    Set(ed50, 4230, "ED50", crsGeographic2D);
    Set(nad83, 4269, "NAD83", crsGeographic2D);
    Set(geographic3D, 4979, "WGS 84", crsGeographic3D);
    Set(utm, 23031, "ED50 / UTM zone 31N", crsProjected, &ed50);
    Set(feet, 2227, "NAD83 / California zone 3 (ftUS)", crsProjected, &nad83);
    Set(geocentric, 4978, "WGS 84", crsGeocentric);
    Set(onGeocentric, 9999, "On a geocentric base", crsProjected, &geocentric);
    Set(unresolved, 9998, "Base not found", crsProjected);

    const struct {
        const char *name;
        const CoordRefSys *picked;
        DefaultCRSChoice::Outcome outcome;
        int code;
        std::string message;
    } cases[] = {
        {"geographic 2D", &ed50, DefaultCRSChoice::Take, 4230, ""},
        {"geographic 3D", &geographic3D, DefaultCRSChoice::Take, 4979, ""},
        {"projected in metres", &utm, DefaultCRSChoice::AskBase, 4230,
         "ED50 / UTM zone 31N is projected; use its geographic CRS ED50?"},
        {"projected in US survey feet", &feet, DefaultCRSChoice::AskBase, 4269,
         "NAD83 / California zone 3 (ftUS) is projected; use its geographic CRS NAD83?"},
        {"geocentric", &geocentric, DefaultCRSChoice::Refuse, 0, "WGS 84 (geocentric) is not geographic"},
        {"projected on a geocentric base", &onGeocentric, DefaultCRSChoice::Refuse, 0, "no geographic base"},
        {"projected without its base", &unresolved, DefaultCRSChoice::Refuse, 0, "no geographic base"},
        {"nothing", nullptr, DefaultCRSChoice::Refuse, 0, "not found"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const DefaultCRSChoice choice = ChooseDefaultGeographicCRS(c.picked);
        EXPECT_EQ(choice.outcome, c.outcome);
        EXPECT_EQ(choice.code, c.code);
        // For AskBase the whole message must match; for the other outcomes it only has to contain
        // the fragment, such as "not found" for a null pick.
        if (c.outcome == DefaultCRSChoice::AskBase)
            EXPECT_EQ(choice.message, c.message);
        else
            EXPECT_NE(choice.message.find(c.message), std::string::npos) << choice.message;
    }
}
