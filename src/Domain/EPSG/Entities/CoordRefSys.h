// One coordinate reference system (table epsg_coordinatereferencesystem) with its kind tests,
// the kind filter of the CRS pickers and the base geographic CRS of a projected CRS.
#pragma once

#include "Domain/EPSG/Entities/Entity.h"

namespace Domain::EPSG {

class UOM;

class Area;
class CoordOp;
class CoordSys;
class Datum;
class Extent;
class Scope;

class CoordRefSys : public Entity {
public:
    CoordRefSys();
    ~CoordRefSys() override;
    int GetCode() const override { return code; }
    void SetCode(int value) override { code = value; }
    std::string GetName() const override { return name; }
    void SetName(const std::string &value) override { name = value; }
    void AppendDescription(std::vector<std::string> &rows, int depth) const override;
    void CollectReferencedErrors(std::vector<IntegrityError> &errors, int depth) const override;
    void CheckCompleteness() override;

    bool IsCompound() const;    // kind 0
    bool IsEngineering() const; // kind 1
    bool IsGeocentric() const;  // kind 2
    bool IsGeographic() const;  // kind 3 or 4
    bool IsProjected() const;   // kind 6
    // The unit of the first axis of the coordinate system, in which grid coordinates are
    // written; null when the coordinate system, its first axis or the axis unit is missing.
    const UOM *GetFirstAxisUnit() const;
    // The base CRS of a projected CRS (null when unresolved); null for every other kind.
    CoordRefSys *GetProjectedBaseCRS() const;
    // Kind filter of the CRS search: 0 all; 1 geographic 2D/3D; 2 projected; 3 projected or
    // geographic 2D; 4 geographic 2D/3D or projected; 5 as 4 plus geocentric; 6 vertical;
    // 7 engineering; any other number none.
    bool MatchesKindFilter(unsigned int filter) const;
    // The scope entity's text when the scope is resolved, else the stored scope text.
    std::string GetScopeText() const;
    // name + " (" + kind name + ")", e.g. "WGS 84 (geographic 2D)".
    std::string GetDisplayText() const;

    int code = 0;              // coord_ref_sys_code
    std::string name;          // coord_ref_sys_name
    int areaOfUseCode = 0;     // area_of_use_code (databases without usages)
    int kind = 0;              // coord_ref_sys_kind as CRSKind; -1 for an unknown text
    int coordSysCode = 0;      // coord_sys_code
    int datumCode = 0;         // datum_code
    int baseCRSCode = 0;       // base_crs_code
    int projectionCode = 0;    // projection_conv_code
    int horizontalCRSCode = 0; // cmpd_horizcrs_code
    int verticalCRSCode = 0;   // cmpd_vertcrs_code
    std::string scopeText;     // crs_scope
    bool showCRS = true;       // show_crs

    // Resolved references (not owned), null until the data-access object resolves them. The
    // base, horizontal and vertical CRS stay null when their code is the CRS's own code.
    Area *areaOfUse = nullptr;   // databases without usages
    Extent *extent = nullptr;    // from the usage (databases with usages)
    CoordSys *coordSys = nullptr;
    Datum *datum = nullptr;
    Scope *scope = nullptr;      // from the usage (databases with usages)
    CoordRefSys *baseCRS = nullptr;
    CoordOp *projection = nullptr;
    CoordRefSys *horizontalCRS = nullptr;
    CoordRefSys *verticalCRS = nullptr;
};

} // namespace Domain::EPSG
