// Coordinate operations: conversions, transformations and concatenated operations.
#include "Domain/EPSG/Entities/CoordOp.h"

#include "Domain/EPSG/Entities/Area.h"
#include "Domain/EPSG/Entities/CoordOpMethod.h"
#include "Domain/EPSG/Entities/CoordOpParm.h"
#include "Domain/EPSG/Entities/CoordOpParmVal.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Entities/Extent.h"
#include "Domain/EPSG/Entities/Scope.h"
#include "Domain/EPSG/Entities/UOM.h"

namespace Domain::EPSG {

namespace {

// The label passed to every row this file adds.
constexpr const char *kLabel = ",Coordinate Operation,";

// Method 9659 (geographic 3D to 2D) is recorded as a conversion but always runs between a source
// and a target CRS, so it is handled as a transformation whatever its stored type.
constexpr int kMethodHandledAsTransformation = 9659;

} // namespace

CoordOp::CoordOp() : Entity(etCoordOp) {}

// The lists hold pointers into the entity caches: only their storage is released here.
CoordOp::~CoordOp() = default;

bool CoordOp::IsConversion() const {
    // A type-0 operation with method 9659 counts as a transformation and not as a conversion.
    // Because of this the filters below put it among the transformations.
    return type == otConversion && methodCode != kMethodHandledAsTransformation;
}

bool CoordOp::IsTransformation() const {
    return type == otTransformation || methodCode == kMethodHandledAsTransformation;
}

bool CoordOp::IsConcatenated() const { return type == otConcatenated; }

bool CoordOp::IsReversible() const {
    // A concatenated operation is judged only by its steps, never by its own method. A null step,
    // or a step without a resolved method, makes the whole chain not reversible. An empty step
    // list gives true.
    if (IsConcatenated()) {
        for (const CoordOp *step : steps) {
            if (step == nullptr || step->method == nullptr || !step->method->reversible)
                return false;
        }
        return true;
    }
    // A single operation whose method is not yet resolved counts as not reversible.
    return method != nullptr && method->reversible;
}

bool CoordOp::MatchesTypeFilter(unsigned int filter) const {
    // For example, filter 4 with a type-1 operation gives true. The same filter with a plain
    // conversion gives false, as does filter 7 for any operation.
    switch (filter) {
    case 0:
        return true;
    case 1:
        return IsConversion();
    case 2:
        return IsTransformation();
    case 3:
        return IsConcatenated();
    case 4:
        return IsConcatenated() || IsTransformation();
    default:
        return false;
    }
}

std::string CoordOp::GetScopeText() const {
    return scope != nullptr ? scope->scope : scopeText;
}

void CoordOp::AppendDescription(std::vector<std::string> &rows, int depth) const {
    rows.push_back(DescriptionRow(depth, kLabel, "code,", GetCodeText()));
    rows.push_back(DescriptionRow(depth, kLabel, "name,", name));
    rows.push_back(DescriptionRow(depth, kLabel, "type,", GetOperationTypeName(type)));
    // The source CRS, target CRS and method rows appear only when those references are resolved.
    // The area and the extent are both handed on, whichever of the two is set.
    if (sourceCRS != nullptr)
        rows.push_back(DescriptionRow(depth, kLabel, "source CRS,", sourceCRS->name));
    if (targetCRS != nullptr)
        rows.push_back(DescriptionRow(depth, kLabel, "target CRS,", targetCRS->name));
    if (method != nullptr)
        rows.push_back(DescriptionRow(depth, kLabel, "method,", method->name));
    AppendChildDescription(areaOfUse, rows, depth);
    AppendChildDescription(extent, rows, depth);
    // Each step is described through the child mechanism with the same depth as this operation.
    for (const CoordOp *step : steps)
        AppendChildDescription(step, rows, depth);
    // Without a method there is no parameter order to pair values with, so no parameter rows are
    // written.
    if (method == nullptr)
        return;
    // Values and the method's parameters are paired by position, as the data-access object
    // loads the values in the method's parameter order.
    const size_t parameterCount = method->parameters.size();
    // Stops at the shorter of the two lists. For example, with five values and a method of four
    // parameters, the fifth value is not shown.
    for (size_t j = 0; j < parameterValues.size() && j < parameterCount; ++j) {
        const CoordOpParmVal *value = parameterValues[j];
        const CoordOpParm *parameter = method->parameters[j];
        std::string text;
        // With a null parameter the text starts empty. The unit name, when present, is still
        // appended, leaving a row such as " metre".
        if (parameter != nullptr) {
            text = parameter->GetCodeText() + " " + parameter->name + " " +
                   parameter->FormatParameterValue(value);
        }
        if (value != nullptr && value->uom != nullptr)
            text += " " + value->uom->GetName();
        rows.push_back(DescriptionRow(depth, kLabel, "parameter,", text));
        // Each value also adds its own description beneath its parameter row.
        AppendChildDescription(value, rows, depth);
    }
}

void CoordOp::CollectReferencedErrors(std::vector<IntegrityError> &errors, int depth) const {
    CollectChildErrors(sourceCRS, errors, depth);
    CollectChildErrors(targetCRS, errors, depth);
    CollectChildErrors(areaOfUse, errors, depth);
    CollectChildErrors(extent, errors, depth);
    CollectChildErrors(method, errors, depth);
    CollectChildErrors(sourceDiffUOM, errors, depth);
    CollectChildErrors(targetDiffUOM, errors, depth);
    for (const CoordOp *step : steps)
        CollectChildErrors(step, errors, depth);
}

void CoordOp::CheckCompleteness() {
    // A concatenated operation needs no method of its own, since its steps carry them.
    if (!IsConcatenated() && method == nullptr)
        AddIntegrityMessage("coordinate operation method is missing");
    // Only transformations, including any operation with method 9659, must have both CRSs. A
    // conversion missing them passes this check.
    if (IsTransformation()) {
        if (sourceCRS == nullptr)
            AddIntegrityMessage("source CRS is missing");
        if (targetCRS == nullptr)
            AddIntegrityMessage("target CRS is missing");
    }
}

} // namespace Domain::EPSG
