// The method a coordinate operation applies (table epsg_coordoperationmethod), with its
// parameters in the sort order of epsg_coordoperationparamusage.
#pragma once

#include "Domain/EPSG/Entities/Entity.h"

namespace Domain::EPSG {

class CoordOpParm;

class CoordOpMethod : public Entity {
public:
    CoordOpMethod();
    ~CoordOpMethod() override;
    int GetCode() const override { return code; }
    void SetCode(int value) override { code = value; }
    std::string GetName() const override { return name; }
    void SetName(const std::string &value) override { name = value; }
    void AppendDescription(std::vector<std::string> &rows, int depth) const override;

    bool IsSeismicBinGridMethod() const;

    int code = 0;            // coord_op_method_code (the EPSG method code)
    std::string name;        // coord_op_method_name
    bool reversible = false; // reverse_op
    std::string formula;     // formula
    std::string example;     // example

    // The method's parameters in usage sort order, filled by the data-access object (not owned).
    std::vector<CoordOpParm *> parameters;
};

} // namespace Domain::EPSG
