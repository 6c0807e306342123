// Seismic bin grid transformations (EPSG Guidance Note 7-2, section 4.5.1, P6 seismic bin grid
// coordinate operation): an engineering CRS of bin-node numbers (I, J) laid over a projected CRS.
// The parameters and the formulas live here; the two methods, 9666 (I = J + 90 degrees) and
// 1049 (I = J - 90 degrees), differ only in the sense of the I axis, which their subclasses set. The direction comes from the kinds of the
// two CRSs alone (projected to bin grid or back); the parameters keep their signs in reverse.
#pragma once

#include "Domain/EPSG/Transformations/CoordinateTransformation.h"

namespace Domain::EPSG {

class SeismicBinGridCoordinateTransformation : public CoordinateTransformation {
public:
    void ReadParameters() override;
    // Uses and writes only the first two values: E and N in the projected CRS's unit, or I and J.
    // Never fails.
    bool Transform(double &first, double &second, double &h, double &X, double &Y,
                   double &Z) override;

    // E, N in metres -> I, J in bin-node numbers, and back. Both give (0, 0) when a bin width is
    // not positive.
    void ProjectedToBin(double E, double N, double &I, double &J) const;
    void BinToProjected(double I, double J, double &E, double &N) const;

    bool IsToBin() const { return m_toBin; }

protected:
    // iAxisSign +1: the I axis 90 degrees clockwise from the J axis; -1: anticlockwise.
    SeismicBinGridCoordinateTransformation(CoordOp *operation, bool reverse, double iAxisSign);

    double m_iAxisSign = 1.0;
    double m_I0 = 0.0, m_J0 = 0.0; // bin grid origin, bin-node numbers
    double m_E0 = 0.0, m_N0 = 0.0; // bin grid origin, metres
    double m_k = 0.0;              // scale factor of the bin grid
    double m_wI = 0.0, m_wJ = 0.0; // bin widths, metres
    double m_theta = 0.0;          // map grid bearing of the J axis, radians clockwise from north
    double m_nI = 0.0, m_nJ = 0.0; // bin node increments
    bool m_toBin = false;          // true: projected CRS -> bin grid
};

} // namespace Domain::EPSG
