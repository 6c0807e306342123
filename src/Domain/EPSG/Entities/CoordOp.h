// One coordinate operation (table epsg_coordoperation): a conversion such as a map projection, a
// transformation between two CRSs, or a concatenated operation made of steps.
#pragma once

#include "Domain/EPSG/Entities/Entity.h"

namespace Domain::EPSG {

class Area;
class CoordOpMethod;
class CoordOpParmVal;
class CoordRefSys;
class Extent;
class Scope;
class UOM;

class CoordOp : public Entity {
public:
    CoordOp();
    ~CoordOp() override;
    int GetCode() const override { return code; }
    void SetCode(int value) override { code = value; }
    std::string GetName() const override { return name; }
    void SetName(const std::string &value) override { name = value; }
    void AppendDescription(std::vector<std::string> &rows, int depth) const override;
    void CollectReferencedErrors(std::vector<IntegrityError> &errors, int depth) const override;
    void CheckCompleteness() override;

    // Type 0 and not method 9659.
    bool IsConversion() const;
    // Type 1, or method 9659 whatever the type.
    bool IsTransformation() const;
    // Type 2.
    bool IsConcatenated() const;
    // Concatenated: every step's method is reversible (true without steps). Otherwise: the method
    // is set and reversible.
    bool IsReversible() const;
    // 0 all; 1 conversions; 2 transformations; 3 concatenated; 4 concatenated or
    // transformations; any other number none.
    bool MatchesTypeFilter(unsigned int filter) const;
    // The scope entity's text when the scope is resolved, else the stored scope text.
    std::string GetScopeText() const;

    int code = 0;               // coord_op_code
    std::string name;           // coord_op_name
    int type = 0;               // coord_op_type as OperationType; -1 for an unknown text
    int sourceCRSCode = 0;      // source_crs_code
    int targetCRSCode = 0;      // target_crs_code
    std::string version;        // coord_tfm_version
    int variant = 0;            // coord_op_variant
    int areaOfUseCode = 0;      // area_of_use_code (databases without usages)
    std::string scopeText;      // coord_op_scope
    double accuracy = 0.0;      // coord_op_accuracy, as stored
    int methodCode = 0;         // coord_op_method_code
    int sourceDiffUOMCode = 0;  // uom_code_source_coord_diff
    int targetDiffUOMCode = 0;  // uom_code_target_coord_diff
    bool showOperation = true;  // show_operation

    // Resolved references (not owned), null until the data-access object resolves them.
    CoordRefSys *sourceCRS = nullptr;
    CoordRefSys *targetCRS = nullptr;
    Area *areaOfUse = nullptr;   // databases without usages
    Extent *extent = nullptr;    // from the usage (databases with usages)
    Scope *scope = nullptr;      // from the usage (databases with usages)
    CoordOpMethod *method = nullptr;
    UOM *sourceDiffUOM = nullptr;
    UOM *targetDiffUOM = nullptr;
    // Single operations of a concatenated operation, in path step order (not owned).
    std::vector<CoordOp *> steps;
    // Values for the method's parameters, in the method's parameter order (not owned; an entry
    // may be null).
    std::vector<CoordOpParmVal *> parameterValues;
};

} // namespace Domain::EPSG
