// Albers Equal Area (EPSG method 9822), the equal-area conic with two standard parallels,
// EPSG Guidance Note 7 part 2.
#pragma once

#include "Domain/EPSG/Projections/AuthalicLatitude.h"
#include "Domain/EPSG/Projections/Projection.h"

namespace Domain::EPSG {

class Albers_EA_Projection : public Projection {
public:
    explicit Albers_EA_Projection(CoordRefSys *crs);

    std::string GetName() const override;
    void ReadParameters() override;
    void ComputeConstants() override;
    // The point scale is the scale along the parallel; the convergence is the angle of the
    // meridian (a radius of the cone) from grid north, -theta.
    bool Forward(double latitude, double longitude, double *easting, double *northing, bool scaleFlag,
                 double *convergence, double *pointScale) const override;
    bool Inverse(double easting, double northing, double *latitude, double *longitude) const override;
    void PointScaleAndConvergence(double easting, double northing, double *convergence,
                                  double *pointScale) const override;
    double LineScaleFactor(double easting1, double northing1, double easting2, double northing2) const override;
    double OriginLatitude() const override { return m_phiF; }
    double OriginLongitude() const override { return m_lambdaF; }

    // Constants, for inspection.
    double ConeConstant() const { return m_n; }
    double ConstantC() const { return m_C; }
    double Rho0() const { return m_rho0; }

private:
    double Alpha(double phi) const { return m_authalic.Q(std::sin(phi)); }
    // The cone constant, exact to rounding however near the standard parallels lie.
    double ComputeConeConstant() const;
    // C - n alpha(phi), (rho n / a)^2, from the sine and cosine of phi; next to a pole from that
    // pole's constant and qP - |alpha|, which keep their digits there.
    double RootSquared(double sinPhi, double cosPhi) const;

    double m_phiF = 0.0, m_lambdaF = 0.0, m_phi1 = 0.0, m_phi2 = 0.0, m_EF = 0.0, m_NF = 0.0;
    double m_aa = 0.0, m_ee = 0.0;
    double m_m1 = 0.0, m_m2 = 0.0;
    double m_alpha0 = 0.0, m_alpha1 = 0.0, m_alpha2 = 0.0;
    double m_n = 0.0, m_C = 0.0, m_rho0 = 0.0;
    double m_aOverN = 0.0; // a / n
    // C - n qP and C + n qP: (rho n / a)^2 at the north and at the south pole (0 where a pole is
    // the apex of the cone).
    double m_CNorth = 0.0, m_CSouth = 0.0;
    double m_CNorthSize = 0.0, m_CSouthSize = 0.0; // the sizes of their terms, for their rounding
    // |EF| + |NF| + 2 |rho0|, the size of what a grid point's radius from the apex is measured
    // from, and |n| / a^2, for the rounding of the grid point's distance from each pole.
    double m_originSize = 0.0, m_nOverA2 = 0.0;
    AuthalicLatitude m_authalic; // alpha is its q; its qP the denominator of the authalic latitude
};

} // namespace Domain::EPSG
