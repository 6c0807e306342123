// Prime meridians.
#include "Domain/EPSG/Entities/PrimeMeridian.h"

#include "Domain/EPSG/Entities/UOM.h"

namespace Domain::EPSG {

namespace {
// The same label goes into every row this record appends, so all rows of one meridian share it.
constexpr const char *kLabel = ",Prime Meridian,";
}

PrimeMeridian::PrimeMeridian() : Entity(etPrimeMeridian) {}

PrimeMeridian::~PrimeMeridian() = default;

// Rows go out as code, name, longitude and unit; the unit row is left out while the unit is
// unresolved, so such a meridian gives three rows.
void PrimeMeridian::AppendDescription(std::vector<std::string> &rows, int depth) const {
    rows.push_back(DescriptionRow(depth, kLabel, "code,", GetCodeText()));
    rows.push_back(DescriptionRow(depth, kLabel, "name,", name));
    rows.push_back(DescriptionRow(depth, kLabel, "longitude,", FormatNumber(greenwichLongitude)));
    if (uom != nullptr)
        rows.push_back(DescriptionRow(depth, kLabel, "UOM,", uom->GetCodeAndName(",")));
}

void PrimeMeridian::CollectReferencedErrors(std::vector<IntegrityError> &errors,
                                            int depth) const {
    CollectChildErrors(uom, errors, depth);
}

void PrimeMeridian::CheckCompleteness() {
    // Only the unit is required here; any longitude, 0 included, passes.
    if (uom == nullptr)
        AddIntegrityMessage("UOM is missing");
}

} // namespace Domain::EPSG
