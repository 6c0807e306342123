// Usages: which extent and scope apply to an object of another table.
#include "Domain/EPSG/Entities/Usage.h"

namespace Domain::EPSG {

namespace {
// Label put on every description row, so the five rows read as one usage.
constexpr const char *kLabel = ",Usage,";
}

Usage::Usage() : Entity(etUsage) {}

Usage::~Usage() = default;

void Usage::AppendDescription(std::vector<std::string> &rows, int depth) const {
    rows.push_back(DescriptionRow(depth, kLabel, "usage code,", GetCodeText()));
    rows.push_back(DescriptionRow(depth, kLabel, "object table name,", objectTableName));
    // The three linked codes are written with std::to_string, so a code never set shows as 0.
    rows.push_back(DescriptionRow(depth, kLabel, "object code,", std::to_string(objectCode)));
    rows.push_back(DescriptionRow(depth, kLabel, "extent code,", std::to_string(extentCode)));
    rows.push_back(DescriptionRow(depth, kLabel, "scope code,", std::to_string(scopeCode)));
}

} // namespace Domain::EPSG
