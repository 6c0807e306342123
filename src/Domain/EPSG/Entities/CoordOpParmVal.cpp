// Parameter values of coordinate operations.
#include "Domain/EPSG/Entities/CoordOpParmVal.h"

namespace Domain::EPSG {

// A non-empty file name wins over the number, so a grid-file parameter shows its file whatever
// value holds; otherwise FormatNumber writes value in its general form.
CoordOpParmVal::CoordOpParmVal() : Entity(etCoordOpParmVal) {}

CoordOpParmVal::~CoordOpParmVal() = default;

std::string CoordOpParmVal::GetName() const { return std::to_string(operationCode); }

void CoordOpParmVal::AppendDescription(std::vector<std::string> &, int) const {}

std::string CoordOpParmVal::GetValueText() const {
    if (!fileName.empty())
        return fileName;
    return FormatNumber(value);
}

} // namespace Domain::EPSG
