// Extents.
#include "Domain/EPSG/Entities/Extent.h"

namespace Domain::EPSG {

namespace {
// Every row of an extent carries this same label; each field name passed beside it ends in its own
// comma.
constexpr const char *kLabel = ",Extent,";
}

// The entity type number etExtent is what indexes this class's data-access object and goes with
// its change notifications.
Extent::Extent() : Entity(etExtent) {}

Extent::~Extent() = default;

// The rows come in a fixed order: identity, then the box as south, west, north, east, then the ISO
// codes, the vertical limits with their CRS, and the temporal limits.
void Extent::AppendDescription(std::vector<std::string> &rows, int depth) const {
    rows.push_back(DescriptionRow(depth, kLabel, "code,", GetCodeText()));
    rows.push_back(DescriptionRow(depth, kLabel, "name,", name));
    rows.push_back(DescriptionRow(depth, kLabel, "description,", description));
    rows.push_back(DescriptionRow(depth, kLabel, "bbox south lat,", FormatNumber(southBoundLat)));
    rows.push_back(DescriptionRow(depth, kLabel, "bbox west lon,", FormatNumber(westBoundLon)));
    rows.push_back(DescriptionRow(depth, kLabel, "bbox north lat,", FormatNumber(northBoundLat)));
    // The east bound is labelled without "bbox", unlike the other three.
    rows.push_back(DescriptionRow(depth, kLabel, "bound east lon,", FormatNumber(eastBoundLon)));
    rows.push_back(DescriptionRow(depth, kLabel, "ISO a2 code,", isoA2Code));
    rows.push_back(DescriptionRow(depth, kLabel, "ISO a3 code,", isoA3Code));
    // The ISO numeric code is already text, so an absent one gives an empty value rather than a
    // number.
    rows.push_back(DescriptionRow(depth, kLabel, "ISO n code,", isoNCode));
    rows.push_back(DescriptionRow(depth, kLabel, "vertical min,", FormatNumber(verticalMin)));
    rows.push_back(DescriptionRow(depth, kLabel, "vertical max,", FormatNumber(verticalMax)));
    // The vertical CRS is printed as a bare integer, so an extent with no vertical CRS shows "0",
    // not an empty value.
    rows.push_back(
        DescriptionRow(depth, kLabel, "vertical crs code,", std::to_string(verticalCRSCode)));
    rows.push_back(DescriptionRow(depth, kLabel, "temporal begin,", temporalBegin));
    rows.push_back(DescriptionRow(depth, kLabel, "temporal end,", temporalEnd));
}

} // namespace Domain::EPSG
