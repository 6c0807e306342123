// Seismic bin grid transformations: parameters and direction.
#include "Domain/EPSG/Transformations/SeismicBinGridCoordinateTransformation.h"

#include <cmath>

#include "Domain/EPSG/Entities/CoordAxis.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Entities/CoordSys.h"
#include "Domain/EPSG/Entities/UOM.h"

namespace Domain::EPSG {

// The subclass picks iAxisSign, +1 or -1. The reverse flag only goes to the base.
SeismicBinGridCoordinateTransformation::SeismicBinGridCoordinateTransformation(CoordOp *operation,
                                                                               bool reverse,
                                                                               double iAxisSign)
    : CoordinateTransformation(operation, reverse), m_iAxisSign(iAxisSign)
{
    m_requiredParameterCount = 10;
    // If the base construction already set an error, m_toBin stays false and no direction is
    // chosen.
    if (HasError())
        return;
    const bool sourceProjected = m_sourceCRS != nullptr && m_sourceCRS->IsProjected();
    const bool sourceEngineering = m_sourceCRS != nullptr && m_sourceCRS->IsEngineering();
    const bool targetProjected = m_targetCRS != nullptr && m_targetCRS->IsProjected();
    const bool targetEngineering = m_targetCRS != nullptr && m_targetCRS->IsEngineering();
    // The direction comes from the CRS kinds alone; m_reverse is not consulted. Two projected
    // CRSs, or a missing CRS, give an error.
    if (sourceProjected && targetEngineering)
        m_toBin = true;
    else if (sourceEngineering && targetProjected)
        m_toBin = false;
    else
        SetError("Bin grid transformation must be applied to one projected and one bin grid CRS");
}

void SeismicBinGridCoordinateTransformation::ReadParameters()
{
    // The values are taken as the loader gives them. Nothing is checked here, and zero widths are
    // caught later by the formulas.
    m_I0 = Parameter(PC::BinGridOriginI);
    m_J0 = Parameter(PC::BinGridOriginJ);
    m_E0 = Parameter(PC::BinGridOriginEasting);
    m_N0 = Parameter(PC::BinGridOriginNorthing);
    m_k = Parameter(PC::ScaleFactorOfBinGrid);
    m_wI = Parameter(PC::BinWidthOnIAxis);
    m_wJ = Parameter(PC::BinWidthOnJAxis);
    m_theta = Parameter(PC::MapGridBearingOfBinGridJAxis);
    m_nI = Parameter(PC::BinNodeIncrementOnIAxis);
    m_nJ = Parameter(PC::BinNodeIncrementOnJAxis);
}

bool SeismicBinGridCoordinateTransformation::Transform(double &first, double &second, double &,
                                                       double &, double &, double &)
{
    if (m_toBin) {
        double E = first, N = second;
        // The first axis unit converts both E and N to metres. With no CRS or no unit, the values
        // are taken as metres.
        if (const UOM *unit = (m_sourceCRS ? m_sourceCRS->GetFirstAxisUnit() : nullptr)) {
            E = unit->ConvertToBase(E);
            N = unit->ConvertToBase(N);
        }
        double I = 0.0, J = 0.0;
        ProjectedToBin(E, N, I, J);
        first = I;
        second = J;
    } else {
        double E = 0.0, N = 0.0;
        BinToProjected(first, second, E, N);
        if (const UOM *unit = (m_targetCRS ? m_targetCRS->GetFirstAxisUnit() : nullptr)) {
            E = unit->ConvertFromBase(E);
            N = unit->ConvertFromBase(N);
        }
        first = E;
        second = N;
    }
    return true;
}

// With the J axis at bearing theta, a step of dE, dN runs c dE - s dN across J (along I for
// I = J + 90 degrees, against it for I = J - 90 degrees) and s dE + c dN along J.
void SeismicBinGridCoordinateTransformation::ProjectedToBin(double E, double N, double &I,
                                                            double &J) const
{
    // Written as !(x > 0) so that NaN widths also give (0, 0).
    if (!(m_wI > 0.0) || !(m_wJ > 0.0)) {
        I = 0.0;
        J = 0.0;
        return;
    }
    const double c = std::cos(m_theta), s = std::sin(m_theta);
    const double dE = E - m_E0, dN = N - m_N0;
    // Example: theta 0, origin I0 = J0 = 1 at E0 = N0 = 0, k 1, widths 25, increments 1, sign +1.
    // For E 50, N 100 this gives I = 1 + 50/25 = 3 and J = 1 + 100/25 = 5.
    I = m_I0 + m_iAxisSign * ((c * dE - s * dN) * m_nI / (m_k * m_wI));
    J = m_J0 + (s * dE + c * dN) * m_nJ / (m_k * m_wJ);
}

void SeismicBinGridCoordinateTransformation::BinToProjected(double I, double J, double &E,
                                                            double &N) const
{
    if (!(m_wI > 0.0) || !(m_wJ > 0.0)) {
        E = 0.0;
        N = 0.0;
        return;
    }
    const double c = std::cos(m_theta), s = std::sin(m_theta);
    const double a = m_iAxisSign * ((I - m_I0) * m_k * m_wI / m_nI);
    const double b = (J - m_J0) * m_k * m_wJ / m_nJ;
    // This is the transposed rotation of ProjectedToBin. With the example above, I 3 and J 5 give
    // a = 50 and b = 100, so E = 50 and N = 100, back where the point started.
    E = m_E0 + c * a + s * b;
    N = m_N0 - s * a + c * b;
}

} // namespace Domain::EPSG
