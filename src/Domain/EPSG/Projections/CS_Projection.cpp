// Cassini-Soldner (EPSG 9806). Symbols as in EPSG Guidance Note 7-2 section 3.3.1.
#include "Domain/EPSG/Projections/CS_Projection.h"

#include <cmath>

#include "App/ApplicationConstants.h"
#include "Utils/MathError.h"

namespace Domain::EPSG {

CS_Projection::CS_Projection(CoordRefSys *crs) : Projection(crs)
{
    m_Variant = NoVariant;
    m_RequiredParameterCount = 4;
}

std::string CS_Projection::GetName() const { return "Cassini Soldner"; }

void CS_Projection::ReadParameters()
{
    phi0 = Parameter(PC::LatitudeOfNaturalOrigin);
    lambda0 = Parameter(PC::LongitudeOfNaturalOrigin);
    FE = Parameter(PC::FalseEasting);
    FN = Parameter(PC::FalseNorthing);
}

void CS_Projection::ComputeConstants()
{
    arc.Compute(m_e2);
    // Footpoint latitude series in e1 (powers of e1).
    const double e1_2 = m_e1 * m_e1, e1_3 = e1_2 * m_e1, e1_4 = e1_2 * e1_2;
    fc2 = 3.0 * m_e1 / 2.0 - 27.0 * e1_3 / 32.0;
    fc4 = 21.0 * e1_2 / 16.0 - 55.0 * e1_4 / 32.0;
    fc6 = 151.0 * e1_3 / 96.0;
    fc8 = 1097.0 * e1_4 / 512.0;
    M0 = MeridianDistance(phi0);
}

double CS_Projection::MeridianDistance(double phi) const { return arc.Arc(m_a, phi); }

bool CS_Projection::Forward(double latitude, double longitude, double *easting, double *northing,
                            bool scaleFlag, double *convergence, double *pointScale) const
{
    const double sinPhi = std::sin(latitude), cosPhi = std::cos(latitude);
    const double tanPhi = checked::tan(latitude);
    const double A = ReduceLongitude(longitude - lambda0) * cosPhi;
    const double T = tanPhi * tanPhi;
    const double C = m_e2 * cosPhi * cosPhi / (1.0 - m_e2);
    const double nu = m_a / checked::sqrt(1.0 - m_e2 * sinPhi * sinPhi);
    const double A2 = A * A, A3 = A2 * A, A4 = A2 * A2, A5 = A4 * A;

    const double X = A - T * A3 / 6.0 - (8.0 - T + 8.0 * C) * T * A5 / 120.0;
    *easting = FE + nu * X;
    *northing = FN + MeridianDistance(latitude) - M0 + nu * tanPhi * (A2 / 2.0 + (5.0 - T + 6.0 * C) * A4 / 24.0);
    if (scaleFlag) {
        // Not computed for this projection: say so rather than pretend true scale.
        *convergence = NotComputedDouble;
        *pointScale = NotComputedDouble;
    }
    return true;
}

bool CS_Projection::Inverse(double easting, double northing, double *latitude, double *longitude) const
{
    const double M1 = M0 + (northing - FN);
    const double mu1 = M1 / (m_a * arc.c0);
    const double phi1 = mu1 + fc2 * std::sin(2.0 * mu1) + fc4 * std::sin(4.0 * mu1) + fc6 * std::sin(6.0 * mu1) +
                        fc8 * std::sin(8.0 * mu1);
    const double s = std::sin(phi1);
    const double w = 1.0 - m_e2 * s * s;
    const double sw = checked::sqrt(w);
    const double rho1 = m_a * (1.0 - m_e2) / (w * sw);
    const double nu1 = m_a / sw;
    const double tanPhi1 = checked::tan(phi1);
    const double T1 = tanPhi1 * tanPhi1;
    const double D = (easting - FE) / nu1;
    const double D2 = D * D, D3 = D2 * D, D4 = D2 * D2, D5 = D4 * D;

    double phi = phi1 - (nu1 * tanPhi1 / rho1) * (D2 / 2.0 - (1.0 + 3.0 * T1) * D4 / 24.0);
    double lambda = lambda0 + (D - T1 * D3 / 3.0 + (1.0 + 3.0 * T1) * T1 * D5 / 15.0) / std::cos(phi1);
    // The series stops at D^5: some 1e-9 rad (a centimetre) off 250 km from the central meridian.
    // Newton steps on the forward series take it to the point the forward maps to (E, N).
    if (!RefineInverse(easting, northing, &phi, &lambda))
        return false;
    *latitude = phi;
    *longitude = ReduceLongitude(lambda);
    return true;
}

// Neither convergence nor scale is computed for this projection.
void CS_Projection::PointScaleAndConvergence(double, double, double *convergence, double *pointScale) const
{
    *convergence = NotComputedDouble;
    *pointScale = NotComputedDouble;
}

double CS_Projection::LineScaleFactor(double, double, double, double) const { return NotComputedDouble; }

double CS_Projection::OriginLatitude() const { return phi0; }

double CS_Projection::OriginLongitude() const { return lambda0; }

} // namespace Domain::EPSG
