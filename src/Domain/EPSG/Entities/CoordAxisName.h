// The name of a coordinate axis (table epsg_coordinateaxisname), shared by every axis that
// carries it.
#pragma once

#include "Domain/EPSG/Entities/Entity.h"

namespace Domain::EPSG {

class CoordAxisName : public Entity {
public:
    CoordAxisName();
    ~CoordAxisName() override;
    int GetCode() const override { return code; }
    void SetCode(int value) override { code = value; }
    std::string GetName() const override { return name; }
    void SetName(const std::string &value) override { name = value; }
    // An axis name adds no description rows.
    void AppendDescription(std::vector<std::string> &rows, int depth) const override;

    int code = 0;            // coord_axis_name_code
    std::string name;        // coord_axis_name, e.g. "Easting", "Geodetic latitude"
    std::string description; // description
};

} // namespace Domain::EPSG
