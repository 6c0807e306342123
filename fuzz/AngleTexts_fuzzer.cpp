// Angle and value texts as a user types them: every angle-text unit's reader, the DMS reader and
// the value readers of the units that read texts of their own (packed sexagesimal, degrees,
// metres), checked for crashes and for what a successful read must give: a finite value that the
// unit's writer can write.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Domain/EPSG/Entities/AngleTexts.h"
#include "Domain/EPSG/Entities/UOM.h"

namespace {

struct Units {
    Domain::EPSG::UOM radian{9101, "radian", 1, 9101, 1.0, 1.0};
    Domain::EPSG::UOM degree{9102, "degree", 1, 9101, 3.14159265358979, 180.0};
    Domain::EPSG::UOM dms{9110, "sexagesimal DMS", 1, 9101, 0.0, 0.0};
    Domain::EPSG::UOM dm{9111, "sexagesimal DM", 1, 9101, 0.0, 0.0};
    Domain::EPSG::UOM dmsS{9121, "sexagesimal DMS.s", 1, 9101, 0.0, 0.0};
    Domain::EPSG::UOM grad{9105, "grad", 1, 9101, 3.14159265358979, 200.0};
    Domain::EPSG::UOM metre{9001, "metre", 0, 9001, 1.0, 1.0};
    Units()
    {
        for (Domain::EPSG::UOM *u : {&radian, &degree, &dms, &dm, &dmsS, &grad})
            u->SetTargetUOM(&radian);
        metre.SetTargetUOM(&metre);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static Units units;
    const std::string text(reinterpret_cast<const char *>(data), size);
    for (int code = 9101; code <= 9125; ++code) {
        double degrees = 0.0;
        if (Domain::EPSG::TryParseAngleText(code, text, degrees)) {
            if (!std::isfinite(degrees))
                std::abort(); // a read that succeeds gives a number
            for (int axis = 0; axis <= 2; ++axis)
                Domain::EPSG::FormatAngleText(code, degrees, axis);
        }
    }
    double radians = 0.0;
    if (Domain::EPSG::TryDMSTextToRadians(text, radians) && !std::isfinite(radians))
        std::abort();
    for (Domain::EPSG::UOM *unit :
         {&units.radian, &units.degree, &units.dms, &units.dm, &units.dmsS, &units.grad, &units.metre}) {
        double value = 0.0;
        if (unit->TryParseValueText(text, value)) {
            if (!std::isfinite(value))
                std::abort();
            unit->FormatValue(value, 1);
            unit->FormatValue(value, 2);
        }
        double base = 0.0;
        unit->TryParseTextToBase(text, base);
        unit->ConvertValueText(&units.degree, text, 1);
        unit->ConvertValueText(&units.dms, text, 2);
    }
    return 0;
}
