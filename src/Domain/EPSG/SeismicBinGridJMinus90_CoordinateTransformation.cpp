// P6 I=J-90 seismic bin grid coordinate operation (EPSG 1049).
#include "Domain/EPSG/SeismicBinGridJMinus90_CoordinateTransformation.h"

#include <cmath>

namespace Domain::EPSG {

void SeismicBinGridJMinus90_CoordinateTransformation::ProjectedToBin(double E, double N, double &I,
                                                                    double &J) const
{
    // A width that is zero, negative or NaN returns 0, 0 instead of dividing by it.
    if (!(m_wI > 0.0) || !(m_wJ > 0.0)) {
        I = 0.0;
        J = 0.0;
        return;
    }
    const double c = std::cos(m_theta), s = std::sin(m_theta);
    const double dE = E - m_E0, dN = N - m_N0;
    // With theta 0, k 1, widths 25, increments 1, and both origins at 0, the point E 50, N 100
    // gives I = -50/25 = -2 and J = 100/25 = 4.
    I = m_I0 - (c * dE - s * dN) * m_nI / (m_k * m_wI);
    J = m_J0 + (s * dE + c * dN) * m_nJ / (m_k * m_wJ);
}

void SeismicBinGridJMinus90_CoordinateTransformation::BinToProjected(double I, double J, double &E,
                                                                    double &N) const
{
    if (!(m_wI > 0.0) || !(m_wJ > 0.0)) {
        E = 0.0;
        N = 0.0;
        return;
    }
    const double c = std::cos(m_theta), s = std::sin(m_theta);
    // This undoes the scaling of ProjectedToBin. I -2, J 4 gives a -50 and b 100, so E = 0 + 50 =
    // 50 and N = 100.
    const double a = (I - m_I0) * m_k * m_wI / m_nI;
    const double b = (J - m_J0) * m_k * m_wJ / m_nJ;
    E = m_E0 - c * a + s * b;
    N = m_N0 + s * a + c * b;
}

} // namespace Domain::EPSG
