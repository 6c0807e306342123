// One axis of a coordinate system (table epsg_coordinateaxis). The table has no bookkeeping
// columns, so the metadata keeps its defaults. The axis has no name of its own: it shows, and
// renames, the shared axis name entity.
#pragma once

#include "Domain/EPSG/Entities/Entity.h"

namespace Domain::EPSG {

class CoordAxisName;
class UOM;

class CoordAxis : public Entity {
public:
    CoordAxis();
    ~CoordAxis() override;
    int GetCode() const override { return code; }
    void SetCode(int value) override { code = value; }
    // The name of the axis name entity; empty without one.
    std::string GetName() const override;
    // Renames the axis name entity (and so every axis sharing it); nothing without one.
    void SetName(const std::string &value) override;
    void AppendDescription(std::vector<std::string> &rows, int depth) const override;
    void CollectReferencedErrors(std::vector<IntegrityError> &errors, int depth) const override;
    void CheckCompleteness() override;

    // Orientation tests on the lower-cased axis name ("Northing" is a north axis, "Geodetic
    // latitude" is none); false without an axis name entity.
    bool IsNorthAxis() const;
    bool IsEastAxis() const;
    bool IsSouthAxis() const;
    bool IsWestAxis() const;

    int code = 0;             // coord_axis_code
    int coordSysCode = 0;     // coord_sys_code
    int axisNameCode = 0;     // coord_axis_name_code
    std::string orientation;  // coord_axis_orientation, e.g. "north"
    std::string abbreviation; // coord_axis_abbreviation
    int uomCode = 0;          // uom_code
    int order = 0;            // coord_axis_order, from 1

    // Resolved references (not owned); required.
    CoordAxisName *axisName = nullptr;
    UOM *uom = nullptr;
};

} // namespace Domain::EPSG
