// Reversible polynomial of degree 4, EPSG method 9651 (EPSG Guidance Note 7-2, section 4.2.1):
// latitude and longitude corrections, in degrees, from two fourth-degree polynomials in the scaled
// offsets of the point from an evaluation point,
//   U = m (lat - lat0), V = m (lon - lon0)   (degrees)
//   dLat = A0 + Au1v0 U + Au0v1 V + Au2v0 U^2 + ... + Au0v4 V^4, dLon likewise with the B terms.
// The corrections are added to the degrees as they come: the coefficients must give degrees.
// Reverse evaluates the same polynomials with every coefficient negated (the evaluation point and
// the scaling factor keep their values).
#pragma once

#include "Domain/EPSG/Transformations/CoordinateTransformation.h"

namespace Domain::EPSG {

class Poly4_CoordinateTransformation : public CoordinateTransformation {
public:
    // Terms of one polynomial after the constant, in the order U, V, U^2, UV, V^2, U^3, U^2V,
    // UV^2, V^3, U^4, U^3V, U^2V^2, UV^3, V^4.
    static constexpr int TermCount = 14;

    Poly4_CoordinateTransformation(CoordOp *operation, bool reverse);
    void ReadParameters() override;
    // Uses and writes latitude and longitude only; never fails.
    bool Transform(double &lat, double &lon, double &h, double &X, double &Y, double &Z) override;

private:
    double m_evaluationLatitude = 0.0;  // degrees
    double m_evaluationLongitude = 0.0; // degrees
    double m_m = 0.0;                   // scaling factor for coordinate differences
    double m_A0 = 0.0;
    double m_A[TermCount] = {};
    double m_B0 = 0.0;
    double m_B[TermCount] = {};
};

} // namespace Domain::EPSG
