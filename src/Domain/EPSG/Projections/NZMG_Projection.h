// New Zealand Map Grid (EPSG method 9811), EPSG Guidance Note 7 part 2: a latitude series gives
// the isometric-latitude difference from the origin, and a complex polynomial of degree 6 maps
// (isometric latitude difference, longitude difference) to the grid. The inverse takes a second
// polynomial as first guess, then two Newton-Raphson steps and a latitude series.
#pragma once

#include "Domain/EPSG/Projections/Projection.h"
#include "Utils/Vectorutils.h"

namespace Domain::EPSG {

class NZMG_Projection : public Projection {
public:
    explicit NZMG_Projection(CoordRefSys *crs);

    std::string GetName() const override;
    void ReadParameters() override;
    void ComputeConstants() override;
    bool Forward(double latitude, double longitude, double *easting, double *northing, bool scaleFlag,
                 double *convergence, double *pointScale) const override;
    bool Inverse(double easting, double northing, double *latitude, double *longitude) const override;
    void PointScaleAndConvergence(double easting, double northing, double *convergence,
                                  double *pointScale) const override;
    // Plain mean of the point scale factors at both ends and at the grid midpoint.
    double LineScaleFactor(double easting1, double northing1, double easting2, double northing2) const override;
    double OriginLatitude() const override { return m_phi0; }
    double OriginLongitude() const override { return m_lambda0; }

private:
    double m_phi0 = 0.0;
    double m_lambda0 = 0.0;
    double m_FE = 0.0;
    double m_FN = 0.0;
    double m_A[10] = {};  // latitude series of the forward, A1..A10
    double m_D[9] = {};   // latitude series of the inverse, D1..D9
    Complex m_B[6] = {};  // forward polynomial, B1..B6
    Complex m_C[6] = {};  // first guess of the inverse, C1..C6
    double m_K[8] = {};   // point-scale series, K1..K8
    Complex m_dB[6] = {}; // n Bn, the derivative of the forward polynomial
    Complex m_nB[5] = {}; // (n - 1) Bn for n = 2..6, the numerator of the inverse's Newton step
};

} // namespace Domain::EPSG
