// Concatenated coordinate operations.
#include "Domain/EPSG/Concatenated_CoordinateTransformation.h"

#include "Domain/EPSG/CoordOp.h"
#include "Domain/EPSG/CoordinateTransformationFactory.h"

namespace Domain::EPSG {

// Builds one transformation per step in stored order, tracking the CRS the chain has reached,
// starting at the operation's source. If the chain is at A, a step stored as B→A has a source
// other than A and a target of A, so it runs backwards and the chain moves to B. Reversing the
// whole operation flips each step's direction once more.
Concatenated_CoordinateTransformation::Concatenated_CoordinateTransformation(
    CoordOp *operation, bool reverse, const std::string &dataFolder)
    : CoordinateTransformation(operation, reverse)
{
    m_requiredParameterCount = 0;
    if (operation == nullptr)
        return;
    std::string stepText;
    int currentCRSCode = operation->sourceCRSCode;
    int number = 0;
    for (CoordOp *step : operation->steps) {
        ++number;
        // The step's own direction in the forward chain (see the header), then the whole
        // operation's direction on top of it.
        bool stepBackwards = false;
        // A null step keeps the forward direction and leaves the tracked CRS as it was; the
        // factory decides what null gives.
        if (step != nullptr) {
            if (step->sourceCRSCode != currentCRSCode && step->targetCRSCode == currentCRSCode) {
                stepBackwards = true;
                currentCRSCode = step->sourceCRSCode;
            } else {
                currentCRSCode = step->targetCRSCode;
            }
        }
        CoordinateTransformation *transformation =
            CreateCoordinateTransformation(step, stepBackwards != reverse, stepText, dataFolder);
        // Any text from the factory counts as a failure, even when an object came back. Steps
        // already built stay in m_steps, and the destructor frees them.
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

// Steps run in order, or last to first when reversed. Returns false when there are no steps (as
// after a failed construction) or at the first step that fails, leaving the coordinates where the
// chain stopped.
bool Concatenated_CoordinateTransformation::Transform(double &lat, double &lon, double &h,
                                                      double &X, double &Y, double &Z)
{
    if (m_steps.empty())
        return false;
    if (!m_reverse) {
        for (CoordinateTransformation *step : m_steps)
            if (!step->TryTransform(lat, lon, h, X, Y, Z))
                return false;
    } else {
        for (auto it = m_steps.rbegin(); it != m_steps.rend(); ++it)
            if (!(*it)->TryTransform(lat, lon, h, X, Y, Z))
                return false;
    }
    return true;
}

// Each step gets the same epoch as the whole operation.
void Concatenated_CoordinateTransformation::SetCoordinateEpoch(double decimalYear)
{
    CoordinateTransformation::SetCoordinateEpoch(decimalYear);
    for (CoordinateTransformation *step : m_steps)
        step->SetCoordinateEpoch(decimalYear);
}

} // namespace Domain::EPSG
