// Hotine Oblique Mercator, variants A (EPSG method 9812, grid from the natural origin) and B
// (method 9815, grid from the projection centre), EPSG Guidance Note 7 part 2.
#pragma once

#include "Domain/EPSG/Projections/Projection.h"

namespace Domain::EPSG {

class OM_Projection : public Projection {
public:
    explicit OM_Projection(CoordRefSys *crs);

    std::string GetName() const override;
    void ReadParameters() override;
    void ComputeConstants() override;
    bool Forward(double latitude, double longitude, double *easting, double *northing, bool scaleFlag,
                 double *convergence, double *pointScale) const override;
    bool Inverse(double easting, double northing, double *latitude, double *longitude) const override;
    void PointScaleAndConvergence(double easting, double northing, double *convergence,
                                  double *pointScale) const override;
    double LineScaleFactor(double easting1, double northing1, double easting2, double northing2) const override;
    double OriginLatitude() const override { return m_phic; }
    double OriginLongitude() const override { return m_lambdac; }

    // Constants, for inspection: B, A (m), H, lambda0 (rad), uc (m).
    double ConstantB() const { return m_B; }
    double ConstantA() const { return m_A; }
    double ConstantH() const { return m_H; }
    double NaturalOriginLongitude() const { return m_lambda0; }
    double CentreU() const { return m_uc; }

private:
    // 1 - U and 1 + U for U = (S sin gamma0 - W cos gamma0) / T, the forward's U (W = V) and the
    // inverse's (W = -V), each with the digits of its own size up to the poles of the initial line.
    void OneMinusAndPlusU(double Q, double S, double T, double W, double *oneMinusU, double *onePlusU) const;

    double m_phic = 0.0;    // latitude of projection centre (rad)
    double m_lambdac = 0.0; // longitude of projection centre (rad)
    double m_kc = 0.0;      // scale factor on the initial line
    double m_alphac = 0.0;  // azimuth of the initial line at the centre (rad)
    double m_gammac = 0.0;  // angle from rectified to skew grid (rad)
    double m_Ec = 0.0;      // easting at projection centre (m), variant B
    double m_Nc = 0.0;      // northing at projection centre (m), variant B
    double m_FE = 0.0;      // false easting (m), variant A
    double m_FN = 0.0;      // false northing (m), variant A
    double m_B = 0.0, m_A = 0.0;
    double m_gamma0 = 0.0;  // azimuth of the initial line on the aposphere (rad)
    double m_H = 0.0;
    double m_lambda0 = 0.0; // longitude of the natural origin (rad)
    double m_rectifiedGridAngle = 0.0;
    double m_uc = 0.0;
    ConformalLatitudeSeries m_conformal; // latitude from conformal latitude (inverse)
    // Derived once for the formulas.
    double m_sinGamma0 = 0.0, m_cosGamma0 = 0.0, m_sinGammac = 0.0, m_cosGammac = 0.0;
    double m_oneMinusAbsSinGamma0 = 0.0; // 1 - |sin gamma0| = cos^2 gamma0 / (1 + |sin gamma0|)
    double m_signedUc = 0.0; // |uc| * sign(phic)
    double m_invB = 0.0;     // 1 / B
    double m_AOverB = 0.0;   // A / B
    // Beyond this latitude (80 degrees), or this distance from the initial line in units of A
    // (about 30 degrees of the aposphere), the inverse checks its position on the forward.
    static constexpr double NearPole = 1.3962634015954636, FarFromInitialLine = 0.5;
};

} // namespace Domain::EPSG
