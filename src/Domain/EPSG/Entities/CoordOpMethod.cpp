// Coordinate operation methods.
#include "Domain/EPSG/Entities/CoordOpMethod.h"

#include "Domain/EPSG/Entities/MethodCodes.h"

namespace Domain::EPSG {

namespace {
// The label put on each description row of a method.
constexpr const char *kLabel = ",Coordinate Operation Method,";
}

CoordOpMethod::CoordOpMethod() : Entity(etCoordOpMethod) {}

CoordOpMethod::~CoordOpMethod() = default;

// Writes four rows. The reversible flag is shown as Yes or No, and the parameter count is the size
// of the list, so it reads 0 until the data-access object fills the list.
void CoordOpMethod::AppendDescription(std::vector<std::string> &rows, int depth) const {
    rows.push_back(DescriptionRow(depth, kLabel, "code,", GetCodeText()));
    rows.push_back(DescriptionRow(depth, kLabel, "name,", name));
    rows.push_back(DescriptionRow(depth, kLabel, "is reversible,", reversible ? "Yes" : "No"));
    rows.push_back(DescriptionRow(depth, kLabel, "number of parameters,",
                                  std::to_string(parameters.size())));
}

bool CoordOpMethod::IsSeismicBinGridMethod() const {
    // The qualified name is needed because an unqualified call would find this member function
    // instead of the free one. The result depends on the method code alone.
    return Domain::EPSG::IsSeismicBinGridMethod(code);
}

} // namespace Domain::EPSG
