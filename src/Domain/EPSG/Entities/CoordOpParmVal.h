// The value of one parameter in one coordinate operation (table epsg_coordoperationparamvalue
// joined with epsg_coordoperationparamusage). Its identity is the triple operation code,
// parameter code, method code; its entity code is the parameter code.
#pragma once

#include "Domain/EPSG/Entities/Entity.h"

namespace Domain::EPSG {

class UOM;

class CoordOpParmVal : public Entity {
public:
    CoordOpParmVal();
    ~CoordOpParmVal() override;
    int GetCode() const override { return parameterCode; }
    void SetCode(int) override {}                   // the code is the parameter code: unchanged
    std::string GetName() const override;           // the operation code as decimal text
    void SetName(const std::string &) override {}   // a value has no name
    // A value adds no description rows.
    void AppendDescription(std::vector<std::string> &rows, int depth) const override;

    // The file name when there is one, else the value in the general number form.
    std::string GetValueText() const;

    int parameterCode = 0;     // parameter_code
    int operationCode = 0;     // coord_op_code
    int methodCode = 0;        // coord_op_method_code
    double value = 0.0;        // parameter_value, in its own unit
    std::string fileName;      // param_value_file_ref (grid-file parameters 8656, 8657, ...)
    int uomCode = 0;           // uom_code
    bool signReversal = false; // param_sign_reversal of the usage row equal to "Yes"

    UOM *uom = nullptr; // resolved from uomCode (not owned); null when the value has no unit
};

} // namespace Domain::EPSG
