// An area of use with its bounding box (table epsg_area of the version-9 data model; newer
// databases describe where records apply through extents and usages instead).
#pragma once

#include "Domain/EPSG/Entities/Entity.h"

namespace Domain::EPSG {

class Area : public Entity {
public:
    Area();
    ~Area() override;
    int GetCode() const override { return code; }
    void SetCode(int value) override { code = value; }
    std::string GetName() const override { return name; }
    void SetName(const std::string &value) override { name = value; }
    void AppendDescription(std::vector<std::string> &rows, int depth) const override;

    int code = 0;                // area_code
    std::string name;            // area_name
    std::string areaOfUse;       // description of the area
    double southBoundLat = 0.0;  // limits as stored (degrees)
    double northBoundLat = 0.0;
    double westBoundLon = 0.0;
    double eastBoundLon = 0.0;
    std::string polygonFileRef;  // name of the area's polygon file
    std::string isoA2Code;       // two-letter country code
    std::string isoA3Code;       // three-letter country code
    std::string isoNCode;        // numeric country code, held as text
};

} // namespace Domain::EPSG
