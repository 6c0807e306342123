// Seismic bin grid transformations: parameters and direction.
#include "Domain/EPSG/SeismicBinGridCoordinateTransformation.h"

#include "Domain/EPSG/CoordAxis.h"
#include "Domain/EPSG/CoordRefSys.h"
#include "Domain/EPSG/CoordSys.h"
#include "Domain/EPSG/UOM.h"

namespace Domain::EPSG {

namespace {
// The unit of the CRS's first axis; null when the CRS has no coordinate system or axis.
const UOM *FirstAxisUnit(const CoordRefSys *crs)
{
    // Any missing link gives null, and the caller then leaves the values unconverted.
    if (crs == nullptr || crs->coordSys == nullptr || crs->coordSys->axis1 == nullptr)
        return nullptr;
    return crs->coordSys->axis1->uom;
}
} // namespace

SeismicBinGridCoordinateTransformation::SeismicBinGridCoordinateTransformation(CoordOp *operation,
                                                                               bool reverse)
    : CoordinateTransformation(operation, reverse)
{
    m_requiredParameterCount = 10;
    // If the base constructor has already failed (no operation, method or valid CRS pair), the
    // direction is not decided and m_toBin keeps its default.
    if (HasError())
        return;
    const bool sourceProjected = m_sourceCRS != nullptr && m_sourceCRS->IsProjected();
    const bool sourceEngineering = m_sourceCRS != nullptr && m_sourceCRS->IsEngineering();
    const bool targetProjected = m_targetCRS != nullptr && m_targetCRS->IsProjected();
    const bool targetEngineering = m_targetCRS != nullptr && m_targetCRS->IsEngineering();
    // The direction comes from the CRS kinds after the base class has applied the reverse flag, so
    // a reversed operation whose source is now the projected CRS still maps to bins.
    if (sourceProjected && targetEngineering)
        m_toBin = true;
    else if (sourceEngineering && targetProjected)
        m_toBin = false;
    else
        SetError("Bin grid transformation must be applied to one projected and one bin grid CRS");
}

// All ten parameters are read, matching m_requiredParameterCount. LoadParameters has already
// converted them to base units and negated them on reverse where flagged.
void SeismicBinGridCoordinateTransformation::ReadParameters()
{
    m_I0 = Parameter(TP::BinGridOriginI);
    m_J0 = Parameter(TP::BinGridOriginJ);
    m_E0 = Parameter(TP::BinGridOriginEasting);
    m_N0 = Parameter(TP::BinGridOriginNorthing);
    m_k = Parameter(TP::ScaleFactorOfBinGrid);
    m_wI = Parameter(TP::BinWidthOnIAxis);
    m_wJ = Parameter(TP::BinWidthOnJAxis);
    m_theta = Parameter(TP::MapGridBearingOfBinGridJAxis);
    m_nI = Parameter(TP::BinNodeIncrementOnIAxis);
    m_nJ = Parameter(TP::BinNodeIncrementOnJAxis);
}

// Only the first two values are used; the other four are left untouched.
bool SeismicBinGridCoordinateTransformation::Transform(double &first, double &second, double &,
                                                       double &, double &, double &)
{
    if (m_toBin) {
        double E = first, N = second;
        // The same first-axis unit is applied to both easting and northing, which brings them to
        // the base units of the origin and bin widths before ProjectedToBin.
        if (const UOM *unit = FirstAxisUnit(m_sourceCRS)) {
            E = unit->ConvertToBase(E);
            N = unit->ConvertToBase(N);
        }
        double I = 0.0, J = 0.0;
        ProjectedToBin(E, N, I, J);
        first = I;
        second = J;
    } else {
        double E = 0.0, N = 0.0;
        // Bin indices carry no unit, so only the projected output is converted from base units.
        BinToProjected(first, second, E, N);
        if (const UOM *unit = FirstAxisUnit(m_targetCRS)) {
            E = unit->ConvertFromBase(E);
            N = unit->ConvertFromBase(N);
        }
        first = E;
        second = N;
    }
    // Always true here. A non-finite result is still rejected afterwards by TryTransform.
    return true;
}

} // namespace Domain::EPSG
