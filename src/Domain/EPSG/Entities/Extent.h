// A named geographic extent (table epsg_extent) with its bounding box, country codes and
// vertical and temporal limits. The vertical CRS stands as a code only.
#pragma once

#include "Domain/EPSG/Entities/Entity.h"

namespace Domain::EPSG {

class Extent : public Entity {
public:
    Extent();
    ~Extent() override;
    int GetCode() const override { return code; }
    void SetCode(int value) override { code = value; }
    std::string GetName() const override { return name; }
    void SetName(const std::string &value) override { name = value; }
    void AppendDescription(std::vector<std::string> &rows, int depth) const override;

    int code = 0;               // extent_code
    std::string name;           // extent_name
    std::string description;    // extent_description
    double southBoundLat = 0.0; // bbox_south_bound_lat
    double westBoundLon = 0.0;  // bbox_west_bound_lon
    double northBoundLat = 0.0; // bbox_north_bound_lat
    double eastBoundLon = 0.0;  // bbox_east_bound_lon
    std::string polygonFileRef; // area_polygon_file_ref
    std::string isoA2Code;      // iso_a2_code
    std::string isoA3Code;      // iso_a3_code
    std::string isoNCode;       // iso_n_code (an integer column, held as text)
    double verticalMin = 0.0;   // vertical_extent_min
    double verticalMax = 0.0;   // vertical_extent_max
    int verticalCRSCode = 0;    // vertical_extent_crs_code
    std::string temporalBegin;  // temporal_extent_begin
    std::string temporalEnd;    // temporal_extent_end
};

} // namespace Domain::EPSG
