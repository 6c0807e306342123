// A scope text (table epsg_scope); the text serves as the entity's name.
#pragma once

#include "Domain/EPSG/Entities/Entity.h"

namespace Domain::EPSG {

class Scope : public Entity {
public:
    Scope();
    ~Scope() override;
    int GetCode() const override { return code; }
    void SetCode(int value) override { code = value; }
    std::string GetName() const override { return scope; }
    void SetName(const std::string &value) override { scope = value; }
    void AppendDescription(std::vector<std::string> &rows, int depth) const override;

    int code = 0;      // scope_code
    std::string scope; // scope
};

} // namespace Domain::EPSG
