// Areas of use (version-9 data model).
#include "Domain/EPSG/Entities/Area.h"

namespace Domain::EPSG {

namespace {
// Every row this file adds carries this label; the commas around the words suggest the rows are
// comma-separated text.
constexpr const char *kLabel = ",Area,";
}

Area::Area() : Entity(etArea) {}

Area::~Area() = default;

// Adds eleven rows in a fixed order, one per stored field, even when a field is empty. The four
// bounds go through FormatNumber, and the ISO numeric code is already text and is passed as it is.
void Area::AppendDescription(std::vector<std::string> &rows, int depth) const {
    rows.push_back(DescriptionRow(depth, kLabel, "code,", GetCodeText()));
    rows.push_back(DescriptionRow(depth, kLabel, "name,", name));
    rows.push_back(DescriptionRow(depth, kLabel, "area of use,", areaOfUse));
    rows.push_back(DescriptionRow(depth, kLabel, "area bound south lat,", FormatNumber(southBoundLat)));
    rows.push_back(DescriptionRow(depth, kLabel, "area bound north lat,", FormatNumber(northBoundLat)));
    rows.push_back(DescriptionRow(depth, kLabel, "area bound west lon,", FormatNumber(westBoundLon)));
    rows.push_back(DescriptionRow(depth, kLabel, "area bound east lon,", FormatNumber(eastBoundLon)));
    rows.push_back(DescriptionRow(depth, kLabel, "polygon file ref,", polygonFileRef));
    rows.push_back(DescriptionRow(depth, kLabel, "ISO a2 code,", isoA2Code));
    rows.push_back(DescriptionRow(depth, kLabel, "ISO a3 code,", isoA3Code));
    rows.push_back(DescriptionRow(depth, kLabel, "ISO n code,", isoNCode));
}

} // namespace Domain::EPSG
