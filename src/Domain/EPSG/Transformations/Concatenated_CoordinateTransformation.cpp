// Concatenated coordinate operations.
#include "Domain/EPSG/Transformations/Concatenated_CoordinateTransformation.h"

#include <algorithm>

#include "Domain/EPSG/Entities/CoordOp.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Entities/OperationChain.h"
#include "Domain/EPSG/Geodesy/Epsg_geo.h"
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

// The chain passes from a geographic CRS to the geocentric CRS of its datum, or back, without a
// step (WalkOperationChain lets CRSs of one datum meet): the point is given in the coordinates
// that `to` reads, X, Y, Z for a geocentric CRS and latitude, longitude, height for any other.
// Nothing to do where either CRS is not known (a step that names none) or both are of one kind.
bool HandOver(const CoordRefSys *from, const CoordRefSys *to, double &lat, double &lon, double &h,
              double &X, double &Y, double &Z)
{
    if (from == nullptr || to == nullptr || from->IsGeocentric() == to->IsGeocentric())
        return true;
    if (to->datum == nullptr)
        return false;
    return to->IsGeocentric() ? DatumGeographicToGeocentric(to->datum, lat, lon, h, &X, &Y, &Z)
                              : DatumGeocentricToGeographic(to->datum, X, Y, Z, &lat, &lon, &h);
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
    // A chain that names itself as a step could never be built.
    for (std::size_t i = 0; i < operation->steps.size(); ++i) {
        const CoordOp *step = operation->steps[i];
        if (step != nullptr && IsUnderConstruction(step)) {
            SetError("Unable to create step " + std::to_string(i + 1) +
                     " for concatenated operation " + operation->name + "\n\n" + step->name +
                     "\n\nConcatenated operation contains itself as a step");
            return;
        }
    }
    // Steps that do not lead from the source CRS to the target CRS would give coordinates of
    // another CRS than the one the result is said to be in.
    const OperationChain chain = WalkOperationChain(*operation);
    if (!chain.Connects()) {
        SetError(operation->name + "\n\n" + chain.error);
        return;
    }
    for (std::size_t i = 0; i < operation->steps.size(); ++i) {
        // The step's own direction in the forward chain, then the whole operation's on top.
        CoordinateTransformation *transformation = CreateCoordinateTransformation(
            operation->steps[i], chain.reversed[i] != reverse, stepText, dataFolder);
        if (transformation == nullptr || !stepText.empty()) {
            delete transformation;
            SetError("Unable to create step " + std::to_string(i + 1) +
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
    // The CRS the point is in (in the run's direction); unknown after a step that names none.
    const CoordRefSys *at = m_sourceCRS;
    const auto handOver = [&](const CoordRefSys *to, const char *where) {
        if (HandOver(at, to, lat, lon, h, X, Y, Z))
            return true;
        SetPointError("Unable to give the point in " + to->name + " " + std::string(where));
        return false;
    };
    // A step that fails ends the chain; its reason is the chain's.
    auto run = [&](CoordinateTransformation *step) {
        if (!handOver(step->GetSourceCRS(), "for the next step"))
            return false;
        if (!step->TryTransform(lat, lon, h, X, Y, Z)) {
            SetPointError(step->GetErrorText());
            return false;
        }
        at = step->GetTargetCRS();
        return true;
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
    return handOver(m_targetCRS, "at the end of the chain");
}

bool Concatenated_CoordinateTransformation::UsesCoordinateEpoch() const
{
    for (const CoordinateTransformation *step : m_steps)
        if (step != nullptr && step->UsesCoordinateEpoch())
            return true;
    return false;
}

void Concatenated_CoordinateTransformation::SetCoordinateEpoch(double decimalYear)
{
    CoordinateTransformation::SetCoordinateEpoch(decimalYear);
    for (CoordinateTransformation *step : m_steps)
        step->SetCoordinateEpoch(decimalYear);
}

} // namespace Domain::EPSG
