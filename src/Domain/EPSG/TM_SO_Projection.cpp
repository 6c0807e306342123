// Transverse Mercator (South Orientated), EPSG 9808: the ordinary Transverse Mercator with both
// grid axes reversed about the false origin (westing W = FE - x, southing S = FN - y).
#include "Domain/EPSG/TM_SO_Projection.h"

#include <cmath>

namespace Domain::EPSG {

TM_SO_Projection::TM_SO_Projection(CoordRefSys *crs) : Projection(crs)
{
    m_Variant = NoVariant;
    m_RequiredParameterCount = 5;
}

std::string TM_SO_Projection::GetName() const { return "Transverse Mercator South Oriented"; }

void TM_SO_Projection::ReadParameters()
{
    phi0 = Parameter(PC::LatitudeOfNaturalOrigin);
    lambda0 = Parameter(PC::LongitudeOfNaturalOrigin);
    k0 = Parameter(PC::ScaleFactorAtNaturalOrigin);
    FE = Parameter(PC::FalseEasting);
    FN = Parameter(PC::FalseNorthing);
}

void TM_SO_Projection::ComputeConstants()
{
    core.Compute(m_a, m_e, m_e2, m_ep2, m_invF, phi0);
    invBk0 = 1.0 / (core.B * k0);
}

bool TM_SO_Projection::Forward(double latitude, double longitude, double *westing, double *southing,
                               bool scaleFlag, double *convergence, double *pointScale) const
{
    const double omega = OneStep(longitude - lambda0);
    // Convergence and scale are those of the ordinary grid, with the same sign.
    double x = 0.0, y = 0.0;
    core.Forward(latitude, omega, k0, &x, &y, scaleFlag, convergence, pointScale);
    *westing = FE - k0 * x;
    *southing = FN - k0 * y;
    return true;
}

bool TM_SO_Projection::Inverse(double westing, double southing, double *latitude, double *longitude) const
{
    double omega = 0.0;
    if (!core.Inverse((FE - westing) * invBk0, ((FN - southing) + k0 * core.M0) * invBk0, latitude, &omega))
        return false;
    *longitude = OneStep(lambda0 + omega);
    return true;
}

void TM_SO_Projection::PointScaleAndConvergence(double westing, double southing, double *convergence,
                                                double *pointScale) const
{
    double phi = 0.0, lambda = 0.0;
    TryInverse(westing, southing, &phi, &lambda);
    // Only even powers of the distance from the central meridian enter the scale.
    *pointScale = core.PointScaleFromEasting(westing - FE, phi, k0);
    *convergence = core.Convergence(phi, OneStep(lambda - lambda0));
}

double TM_SO_Projection::LineScaleFactor(double westing1, double southing1, double westing2,
                                         double southing2) const
{
    return SimpsonLineScaleFactor(westing1, southing1, westing2, southing2);
}

double TM_SO_Projection::OriginLatitude() const { return phi0; }

double TM_SO_Projection::OriginLongitude() const { return lambda0; }

} // namespace Domain::EPSG
