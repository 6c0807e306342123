// Coordinate reference systems.
#include "Domain/EPSG/Entities/CoordRefSys.h"

#include "Domain/EPSG/Entities/Area.h"
#include "Domain/EPSG/Entities/CoordAxis.h"
#include "Domain/EPSG/Entities/CoordOp.h"
#include "Domain/EPSG/Entities/CoordSys.h"
#include "Domain/EPSG/Entities/Datum.h"
#include "Domain/EPSG/Entities/Extent.h"
#include "Domain/EPSG/Entities/Scope.h"

namespace Domain::EPSG {

namespace {
// Label shared by the three rows this CRS writes about itself; referenced entities add their own
// rows through AppendChildDescription.
constexpr const char *kLabel = ",Coordinate Reference System,";
}

CoordRefSys::CoordRefSys() : Entity(etCoordRefSys) {}

CoordRefSys::~CoordRefSys() = default;

// Each kind test compares kind with CRSKind constants, so a kind of -1, read from an unknown text,
// passes none of them.
bool CoordRefSys::IsCompound() const { return kind == crsCompound; }
bool CoordRefSys::IsEngineering() const { return kind == crsEngineering; }
bool CoordRefSys::IsGeocentric() const { return kind == crsGeocentric; }
bool CoordRefSys::IsGeographic() const {
    return kind == crsGeographic2D || kind == crsGeographic3D;
}
bool CoordRefSys::IsProjected() const { return kind == crsProjected; }

// Null at any missing link: no coordinate system, no first axis, or an axis whose uom pointer is
// itself null.
const UOM *CoordRefSys::GetFirstAxisUnit() const
{
    if (coordSys == nullptr || coordSys->axis1 == nullptr)
        return nullptr;
    return coordSys->axis1->uom;
}

// Only a projected CRS hands back baseCRS; for any other kind the result is null even when baseCRS
// was resolved.
CoordRefSys *CoordRefSys::GetProjectedBaseCRS() const {
    return IsProjected() ? baseCRS : nullptr;
}

// Example: a geographic 3D CRS passes filters 0, 1, 4 and 5 but not 3, which admits only the 2D
// kind; filter 8 or larger matches nothing.
bool CoordRefSys::MatchesKindFilter(unsigned int filter) const {
    switch (filter) {
    case 0:
        return true;
    case 1:
        return IsGeographic();
    case 2:
        return IsProjected();
    case 3:
        return IsProjected() || kind == crsGeographic2D;
    case 4:
        return IsGeographic() || IsProjected();
    case 5:
        return IsGeocentric() || IsGeographic() || IsProjected();
    case 6:
        return kind == crsVertical;
    case 7:
        return IsEngineering();
    default:
        return false;
    }
}

// A resolved scope entity wins even when its text is empty; scopeText is used only while scope is
// null.
std::string CoordRefSys::GetScopeText() const {
    return scope != nullptr ? scope->scope : scopeText;
}

std::string CoordRefSys::GetDisplayText() const {
    return name + " (" + GetCRSKindName(kind) + ")";
}

// Rows go in a fixed order: code, name and type, then area of use, extent, coordinate system,
// datum, the base CRS's name, projection and the two compound parts.
void CoordRefSys::AppendDescription(std::vector<std::string> &rows, int depth) const {
    rows.push_back(DescriptionRow(depth, kLabel, "code,", GetCodeText()));
    rows.push_back(DescriptionRow(depth, kLabel, "name,", name));
    rows.push_back(DescriptionRow(depth, kLabel, "type,", GetCRSKindName(kind)));
    AppendChildDescription(areaOfUse, rows, depth);
    AppendChildDescription(extent, rows, depth);
    AppendChildDescription(coordSys, rows, depth);
    AppendChildDescription(datum, rows, depth);
    // The base CRS is named, not described: its own tree is listed where it is used alone.
    if (baseCRS != nullptr)
        rows.push_back(DescriptionRow(depth, kLabel, "base geographic CRS,", baseCRS->name));
    AppendChildDescription(projection, rows, depth);
    AppendChildDescription(horizontalCRS, rows, depth);
    AppendChildDescription(verticalCRS, rows, depth);
}

// Walks the same references as AppendDescription, but here the base CRS's own errors are collected
// rather than only its name.
void CoordRefSys::CollectReferencedErrors(std::vector<IntegrityError> &errors, int depth) const {
    CollectChildErrors(areaOfUse, errors, depth);
    CollectChildErrors(extent, errors, depth);
    CollectChildErrors(coordSys, errors, depth);
    CollectChildErrors(datum, errors, depth);
    CollectChildErrors(baseCRS, errors, depth);
    CollectChildErrors(projection, errors, depth);
    CollectChildErrors(horizontalCRS, errors, depth);
    CollectChildErrors(verticalCRS, errors, depth);
}

// Example: a projected CRS with a coordinate system but no base CRS and no projection gets two
// messages and none about its datum; a kind of -1 is neither compound nor projected, so it needs a
// coordinate system and a datum.
void CoordRefSys::CheckCompleteness() {
    // A compound CRS takes its coordinate system and datum from its parts; a projected CRS takes
    // its datum from its base geographic CRS.
    if (!IsCompound() && coordSys == nullptr)
        AddIntegrityMessage("coordinate system is missing");
    if (!IsProjected() && !IsCompound() && datum == nullptr)
        AddIntegrityMessage("datum is missing");
    if (IsProjected() && baseCRS == nullptr)
        AddIntegrityMessage("base geographic CRS is missing");
    if (IsProjected() && projection == nullptr)
        AddIntegrityMessage("projection is missing");
    if (IsCompound() && horizontalCRS == nullptr)
        AddIntegrityMessage("horizontal CRS is missing");
    if (IsCompound() && verticalCRS == nullptr)
        AddIntegrityMessage("vertical CRS is missing");
}

} // namespace Domain::EPSG
