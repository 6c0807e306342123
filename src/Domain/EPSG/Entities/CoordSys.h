// One coordinate system (table epsg_coordinatesystem): its type, dimension and up to three axes.
// The axes are found by the coordinate system's code and the axis order, not by codes held here.
#pragma once

#include "Domain/EPSG/Entities/Entity.h"

namespace Domain::EPSG {

class CoordAxis;

class CoordSys : public Entity {
public:
    CoordSys();
    ~CoordSys() override;
    int GetCode() const override { return code; }
    void SetCode(int value) override { code = value; }
    std::string GetName() const override { return name; }
    void SetName(const std::string &value) override { name = value; }
    void AppendDescription(std::vector<std::string> &rows, int depth) const override;
    void CollectReferencedErrors(std::vector<IntegrityError> &errors, int depth) const override;
    void CheckCompleteness() override;

    int code = 0;      // coord_sys_code
    std::string name;  // coord_sys_name
    int type = 0;      // coord_sys_type as a CS type number (0 "cartesian" .. 11 "affine"); -1
                       // for an unknown text
    int dimension = 0; // dimension

    // Axes of order 1, 2 and 3 (not owned); each is required when the dimension reaches it.
    CoordAxis *axis1 = nullptr;
    CoordAxis *axis2 = nullptr;
    CoordAxis *axis3 = nullptr;
};

} // namespace Domain::EPSG
