// Coordinate systems.
#include "Domain/EPSG/Entities/CoordSys.h"

#include "Domain/EPSG/Entities/CoordAxis.h"

namespace Domain::EPSG {

namespace {
// Label for the three rows the coordinate system writes itself: code, type and dimension.
constexpr const char *kLabel = ",Coordinate System,";
}

CoordSys::CoordSys() : Entity(etCoordSys) {}

CoordSys::~CoordSys() = default;

// Own rows come first, then the axes in order 1, 2, 3.
void CoordSys::AppendDescription(std::vector<std::string> &rows, int depth) const {
    rows.push_back(DescriptionRow(depth, kLabel, "code,", GetCodeText()));
    rows.push_back(DescriptionRow(depth, kLabel, "type,", GetCSTypeName(type)));
    rows.push_back(DescriptionRow(depth, kLabel, "dimension,", std::to_string(dimension)));
    AppendChildDescription(axis1, rows, depth);
    AppendChildDescription(axis2, rows, depth);
    AppendChildDescription(axis3, rows, depth);
}

// Errors come only from the three axis references, in axis order.
void CoordSys::CollectReferencedErrors(std::vector<IntegrityError> &errors, int depth) const {
    CollectChildErrors(axis1, errors, depth);
    CollectChildErrors(axis2, errors, depth);
    CollectChildErrors(axis3, errors, depth);
}

// Example: dimension 2 with only axis1 resolved gives one message, axis 2 is missing; a dimension
// of 0 or below asks for no axis at all.
void CoordSys::CheckCompleteness() {
    // At most three axes are held; a larger dimension asks for no further axis.
    if (dimension >= 1 && axis1 == nullptr)
        AddIntegrityMessage("axis 1 is missing");
    if (dimension >= 2 && axis2 == nullptr)
        AddIntegrityMessage("axis 2 is missing");
    if (dimension >= 3 && axis3 == nullptr)
        AddIntegrityMessage("axis 3 is missing");
}

} // namespace Domain::EPSG
