// Scopes.
#include "Domain/EPSG/Entities/Scope.h"

namespace Domain::EPSG {

namespace {
// Label shared by both description rows, with its commas, so the rows sort and read together with
// the rows of other entities.
constexpr const char *kLabel = ",Scope,";
}

Scope::Scope() : Entity(etScope) {}

Scope::~Scope() = default;

// The code row comes before the scope text, which is also what GetName returns.
void Scope::AppendDescription(std::vector<std::string> &rows, int depth) const {
    rows.push_back(DescriptionRow(depth, kLabel, "code,", GetCodeText()));
    rows.push_back(DescriptionRow(depth, kLabel, "scope,", scope));
}

} // namespace Domain::EPSG
