// Oblique Stereographic (EPSG method 9809), EPSG Guidance Note 7 part 2: the ellipsoid is mapped
// conformally onto the conformal sphere of the origin (radius R), which is projected
// stereographically from the antipode of the origin (the double projection).
#pragma once

#include "Domain/EPSG/Projections/Projection.h"

namespace Domain::EPSG {

class OS_Projection : public Projection {
public:
    explicit OS_Projection(CoordRefSys *crs);

    std::string GetName() const override;
    void ReadParameters() override;
    void ComputeConstants() override;
    // The point scale and the convergence (negative east of the origin's meridian in the
    // northern hemisphere, as for every projection) come from the conformal sphere. False at and
    // next to the antipode of the origin (AntipodeArc), which has no grid coordinates.
    bool Forward(double latitude, double longitude, double *easting, double *northing, bool scaleFlag,
                 double *convergence, double *pointScale) const override;
    // The latitude from the isometric latitude by the series in n on terrestrial ellipsoids, by
    // Newton iteration on flatter ones; false when it does not settle, and for a grid point
    // beyond the image of the points that have grid coordinates (those farther out than the
    // edge of AntipodeArc around the origin's antipode).
    bool Inverse(double easting, double northing, double *latitude, double *longitude) const override;
    void PointScaleAndConvergence(double easting, double northing, double *convergence,
                                  double *pointScale) const override;
    double LineScaleFactor(double easting1, double northing1, double easting2, double northing2) const override;
    double OriginLatitude() const override { return m_phi0; }
    double OriginLongitude() const override { return m_lambda0; }

    // The arc on the conformal sphere (radians, about 64 km) about the antipode of the origin
    // within which points have no grid coordinates: the grid distance there, 4 R k0 / arc, is
    // beyond 2.5 million kilometres, and a unit of rounding in the point moves it by 4 R k0 eps /
    // arc^2, which nears a millimetre at half this arc.
    static constexpr double AntipodeArc = 1e-2;

    // Bound of the inverse's latitude iteration on flatter ellipsoids (Newton's method, which
    // settles in a handful of steps).
    static constexpr int MaxIterations = 50;

    // Constants of the conformal sphere, for inspection: radius R (m), n, c and the conformal
    // latitude of the origin chi0 (radians).
    double ConformalRadius() const { return m_R; }
    double LongitudeFactor() const { return m_n; }
    double LatitudeFactor() const { return m_c; }
    double ConformalOriginLatitude() const { return m_chi0; }

private:
    double m_phi0 = 0.0;    // latitude of natural origin (rad)
    double m_lambda0 = 0.0; // longitude of natural origin (rad)
    double m_k0 = 0.0;      // scale factor at natural origin
    double m_FE = 0.0;      // false easting (m)
    double m_FN = 0.0;      // false northing (m)
    double m_R = 0.0;       // radius of the conformal sphere (m)
    double m_n = 0.0;       // longitude factor of the conformal mapping
    double m_c = 0.0;       // latitude factor of the conformal mapping
    double m_chi0 = 0.0;    // conformal latitude of the origin (rad)
    double m_Lambda0 = 0.0; // conformal longitude of the origin (rad), equal to lambda0
    // Derived once for the formulas.
    double m_sinChi0 = 0.0, m_cosChi0 = 0.0;
    double m_halfLnC = 0.0;    // ln(c) / 2
    double m_scaleFactor = 0.0; // 2 k0 m0 / cos(chi0), m0 = cos(phi0) / sqrt(1 - e^2 sin^2 phi0)
    ConformalLatitudeSeriesN m_conformalN; // latitude from the conformal latitude (inverse)
    // The grid point of each pole as Forward gives it (north first), false where the pole has
    // none (the antipode of the origin); and the size of each that its rounding scales with.
    bool m_poleOnGrid[2] = {false, false};
    double m_poleE[2] = {0.0, 0.0}, m_poleN[2] = {0.0, 0.0}, m_poleSize[2] = {0.0, 0.0};

    // The conformal latitude chi of the latitude given by its sine and cosine, as sin(chi) and
    // cos(chi); a pole (cosPhi = 0) is its own conformal latitude.
    void ConformalSinCos(double sinPhi, double cosPhi, double *sinChi, double *cosChi) const;
};

} // namespace Domain::EPSG
