// One parameter of coordinate operation methods (table epsg_coordoperationparam), with the
// classifications by EPSG parameter code that choose editors, units and number formats.
#pragma once

#include "Domain/EPSG/Entities/Entity.h"

namespace Domain::EPSG {

class CoordOpParmVal;

class CoordOpParm : public Entity {
public:
    CoordOpParm();
    ~CoordOpParm() override;
    int GetCode() const override { return code; }
    void SetCode(int value) override { code = value; }
    std::string GetName() const override { return name; }
    void SetName(const std::string &value) override { name = value; }
    // A parameter adds no description rows.
    void AppendDescription(std::vector<std::string> &rows, int depth) const override;

    // The unit a value of the parameter is entered in when nothing else is given, where it
    // serves the given method (GetParameterDefaultUOMCode).
    int GetDefaultUOMCode(int methodCode = 0) const;
    bool IsLatitudeParameter() const;
    bool IsLongitudeParameter() const;
    bool IsEastingParameter() const;          // 8735, 8806, 8816, 8826
    bool IsNorthingParameter() const;         // 8736, 8807, 8817, 8827
    bool IsEvaluationPointParameter() const;  // 8617-8622, 8667
    bool IsFileParameter() const;             // parameters whose value is a file name
    // Decimals with which a value is written; 0 means no fixed number of decimals.
    int GetValuePrecision() const;
    // The value as text: empty for null, the file name for a file parameter, else fixed with
    // GetValuePrecision decimals or the general form when that is 0.
    std::string FormatParameterValue(const CoordOpParmVal *value) const;

    int code = 0;              // parameter_code
    std::string name;          // parameter_name
    std::string description;   // description
    bool signReversal = false; // param_sign_reversal of the method's usage row equal to "Yes"
};

} // namespace Domain::EPSG
