// Lambert Azimuthal Equal Area (EPSG method 9820), ellipsoidal oblique form of EPSG Guidance
// Note 7 part 2: the ellipsoid is mapped to the authalic sphere of radius Rq and projected
// azimuthally about the natural origin. An origin at a pole uses the guidance note's polar
// formulas (the oblique ones divide by cos(beta0) = 0 there).
#pragma once

#include "Domain/EPSG/Projections/AuthalicLatitude.h"
#include "Domain/EPSG/Projections/Projection.h"

namespace Domain::EPSG {

class Lambert_Az_EA_Projection : public Projection {
public:
    explicit Lambert_Az_EA_Projection(CoordRefSys *crs);

    std::string GetName() const override;
    void ReadParameters() override;
    void ComputeConstants() override;
    // The point scale is the scale along the parallel and the convergence the angle of the
    // meridian from grid north, both from the derivatives of the mapping.
    bool Forward(double latitude, double longitude, double *easting, double *northing, bool scaleFlag,
                 double *convergence, double *pointScale) const override;
    bool Inverse(double easting, double northing, double *latitude, double *longitude) const override;
    void PointScaleAndConvergence(double easting, double northing, double *convergence,
                                  double *pointScale) const override;
    double LineScaleFactor(double easting1, double northing1, double easting2, double northing2) const override;
    double OriginLatitude() const override { return m_phiO; }
    double OriginLongitude() const override { return m_lambdaO; }

    // The arc on the authalic sphere (radians, about 320 m) about the antipode of an oblique
    // aspect's origin within which points have no grid coordinates: the antipode maps to the
    // whole rim of the map, and a unit of rounding in a point at the arc d from it turns its
    // direction on the rim by eps / d, 2 Rq eps / d on the grid, which nears a millimetre at half
    // this arc. Its image is a band of 4 mm inside the rim.
    static constexpr double AntipodeArc = 5e-5;

    // Constants, for inspection.
    double ConstantQP() const { return m_qP; }
    double ConstantQO() const { return m_qO; }
    double ConstantBetaO() const { return m_betaO; }
    double ConstantRq() const { return m_Rq; }
    double ConstantD() const { return m_D; }

private:
    // sin(beta) and cos(beta) of the authalic latitude of the latitude given by its sine and
    // cosine, in the forms that keep their digits next to a pole.
    void AuthalicSinCos(double sinPhi, double cosPhi, double *sinBeta, double *cosBeta) const;
    bool ForwardPolar(double latitude, double sinPhi, double q, double sinDL, double cosDL, double dLambda,
                      double *easting, double *northing, bool scaleFlag, double *convergence,
                      double *pointScale) const;

    double m_phiO = 0.0, m_lambdaO = 0.0, m_FE = 0.0, m_FN = 0.0;
    double m_aa = 0.0, m_ee = 0.0;
    double m_qO = 0.0, m_qP = 0.0, m_betaO = 0.0, m_Rq = 0.0, m_D = 0.0;
    double m_sinBetaO = 0.0, m_cosBetaO = 0.0;
    double m_invQP = 0.0, m_invD = 0.0; // 1 / qP, 1 / D
    // +1 for the north polar aspect (origin at the north pole), -1 for the south, 0 otherwise.
    int m_polar = 0;
    AuthalicLatitude m_authalic;
};

} // namespace Domain::EPSG
