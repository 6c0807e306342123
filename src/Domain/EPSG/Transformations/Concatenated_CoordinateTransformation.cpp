// Concatenated coordinate operations.
#include "Domain/EPSG/Transformations/Concatenated_CoordinateTransformation.h"

#include <algorithm>

#include "Domain/EPSG/Entities/CoordOp.h"
#include "Domain/EPSG/Transformations/CoordinateTransformationFactory.h"

namespace Domain::EPSG {

namespace {

// The concatenated operations whose steps are being built, outermost first. A step is built by
// the factory, which builds a concatenated step as a chain of its own; an edited database can
// make a chain name itself as a step (directly or through another chain), and building it would
// then never end. Such a step is refused instead.
std::vector<const CoordOp *> &ChainsUnderConstruction()
{
    thread_local std::vector<const CoordOp *> chains;
    return chains;
}

// Marks one operation as under construction for the lifetime of the object.
class ChainGuard {
public:
    explicit ChainGuard(const CoordOp *operation) { ChainsUnderConstruction().push_back(operation); }
    ~ChainGuard() { ChainsUnderConstruction().pop_back(); }
    ChainGuard(const ChainGuard &) = delete;
    ChainGuard &operator=(const ChainGuard &) = delete;
};

bool IsUnderConstruction(const CoordOp *operation)
{
    const auto &chains = ChainsUnderConstruction();
    return std::find(chains.begin(), chains.end(), operation) != chains.end();
}

} // namespace

Concatenated_CoordinateTransformation::Concatenated_CoordinateTransformation(
    CoordOp *operation, bool reverse, const std::string &dataFolder)
    : CoordinateTransformation(operation, reverse)
{
    m_requiredParameterCount = 0;
    if (operation == nullptr)
        return;
    const ChainGuard guard(operation);
    std::string stepText;
    int currentCRSCode = operation->sourceCRSCode;
    int number = 0;
    for (CoordOp *step : operation->steps) {
        ++number;
        // The step's own direction in the forward chain (see the header), then the whole
        // operation's direction on top of it.
        bool stepBackwards = false;
        if (step != nullptr) {
            if (step->sourceCRSCode != currentCRSCode && step->targetCRSCode == currentCRSCode) {
                stepBackwards = true;
                currentCRSCode = step->sourceCRSCode;
            } else {
                currentCRSCode = step->targetCRSCode;
            }
        }
        CoordinateTransformation *transformation = nullptr;
        if (step != nullptr && IsUnderConstruction(step))
            stepText = step->name + "\n\nConcatenated operation contains itself as a step";
        else
            transformation = CreateCoordinateTransformation(step, stepBackwards != reverse,
                                                            stepText, dataFolder);
        if (transformation == nullptr || !stepText.empty()) {
            delete transformation;
            SetError("Unable to create step " + std::to_string(number) +
                     " for concatenated operation " + operation->name + "\n\n" + stepText);
            return;
        }
        m_steps.push_back(transformation);
    }
}

Concatenated_CoordinateTransformation::~Concatenated_CoordinateTransformation()
{
    for (CoordinateTransformation *step : m_steps)
        delete step;
}

bool Concatenated_CoordinateTransformation::Transform(double &lat, double &lon, double &h,
                                                      double &X, double &Y, double &Z)
{
    if (m_steps.empty())
        return false;
    // A step that fails ends the chain; its reason is the chain's.
    auto run = [&](CoordinateTransformation *step) {
        if (step->TryTransform(lat, lon, h, X, Y, Z))
            return true;
        SetPointError(step->GetErrorText());
        return false;
    };
    if (!m_reverse) {
        for (CoordinateTransformation *step : m_steps)
            if (!run(step))
                return false;
    } else {
        for (auto it = m_steps.rbegin(); it != m_steps.rend(); ++it)
            if (!run(*it))
                return false;
    }
    return true;
}

void Concatenated_CoordinateTransformation::SetCoordinateEpoch(double decimalYear)
{
    CoordinateTransformation::SetCoordinateEpoch(decimalYear);
    for (CoordinateTransformation *step : m_steps)
        step->SetCoordinateEpoch(decimalYear);
}

} // namespace Domain::EPSG
