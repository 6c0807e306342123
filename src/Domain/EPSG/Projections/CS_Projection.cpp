// Cassini-Soldner (EPSG 9806). Symbols as in EPSG Guidance Note 7-2 section 3.3.1. The inverse
// starts from the guidance note's series and refines it by Newton steps on the forward series,
// whose derivatives are taken analytically, so that it returns exactly the point the forward maps.
#include "Domain/EPSG/Projections/CS_Projection.h"

#include <cmath>

#include "App/ApplicationConstants.h"
#include "Domain/EPSG/Projections/ProjectionMath.h"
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
    invArcA = 1.0 / (m_a * arc.c0);
    invA = 1.0 / m_a;
    invOneMinusE2 = 1.0 / (1.0 - m_e2);
}

double CS_Projection::MeridianDistance(double phi) const { return arc.Arc(m_a, phi); }

namespace {
// Reciprocals of the series' denominators: a division by a constant stays a division.
constexpr double R3 = 1.0 / 3.0, R6 = 1.0 / 6.0, R15 = 1.0 / 15.0, R24 = 1.0 / 24.0, R120 = 1.0 / 120.0;
} // namespace

void CS_Projection::Series(double phi, double s, double c, double L, double *x, double *y, double jacobian[4]) const
{
    const double t = s / c;
    const double A = L * c;
    const double T = t * t;
    const double C = m_ep2 * c * c;
    const double w = 1.0 - m_e2 * s * s;
    const double invSqrtW = 1.0 / std::sqrt(w);
    const double nu = m_a * invSqrtW;
    const double A2 = A * A, A3 = A2 * A, A4 = A2 * A2, A5 = A4 * A;
    const double X = A - T * A3 * R6 - (8.0 - T + 8.0 * C) * T * A5 * R120;
    const double Y = A2 * 0.5 + (5.0 - T + 6.0 * C) * A4 * R24;
    *x = nu * X;
    *y = arc.Arc(m_a, phi, s, c) - M0 + nu * t * Y;
    if (jacobian == nullptr)
        return;
    // Derivatives of X and Y by A, T and C, and of A, T, C, nu and t by phi.
    const double XA = 1.0 - T * A2 * 0.5 - (8.0 - T + 8.0 * C) * T * A4 * R24;
    const double XT = -A3 * R6 - (8.0 - 2.0 * T + 8.0 * C) * A5 * R120;
    const double XC = -T * A5 * R15;
    const double YA = A + (5.0 - T + 6.0 * C) * A3 * R6;
    const double YT = -A4 * R24;
    const double YC = A4 * 0.25;
    const double dA = -L * s, dT = 2.0 * t * (1.0 + T), dC = -2.0 * m_ep2 * s * c;
    const double invW = invSqrtW * invSqrtW;
    const double dNu = nu * m_e2 * s * c * invW;
    // The meridian arc's derivative is the radius of curvature of the meridian (to the order of
    // the arc's series, ample for a Newton step).
    const double rho = nu * (1.0 - m_e2) * invW;
    jacobian[0] = dNu * X + nu * (XA * dA + XT * dT + XC * dC);
    jacobian[1] = nu * c * XA;
    jacobian[2] = rho + (dNu * t + nu * (1.0 + T)) * Y + nu * t * (YA * dA + YT * dT + YC * dC);
    jacobian[3] = nu * s * YA;
}

bool CS_Projection::Forward(double latitude, double longitude, double *easting, double *northing,
                            bool scaleFlag, double *convergence, double *pointScale) const
{
    double x = 0.0, y = 0.0;
    Series(latitude, std::sin(latitude), std::cos(latitude), ReduceLongitude(longitude - lambda0), &x, &y, nullptr);
    *easting = FE + x;
    *northing = FN + y;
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
    const double mu1 = M1 * invArcA;
    // Footpoint latitude phi1 = mu1 + sum fc_2k sin(2k mu1), by Clenshaw's recurrence.
    const double sm = std::sin(mu1), cm = std::cos(mu1);
    const double s2 = 2.0 * sm * cm, y2 = 2.0 * (cm - sm) * (cm + sm);
    const double b3 = fc6 + y2 * fc8, b2 = fc4 + y2 * b3 - fc8, b1 = fc2 + y2 * b2 - b3;
    const double delta1 = b1 * s2;
    const double phi1 = mu1 + delta1;
    // sin(phi1) and cos(phi1) from those of mu1 and the small correction (a few thousandths).
    double sd1 = 0.0, cd1 = 1.0;
    ProjectionMath::SinCosSmall(delta1, &sd1, &cd1);
    const double s = sm * cd1 + cm * sd1, c = cm * cd1 - sm * sd1;
    const double w = 1.0 - m_e2 * s * s;
    const double sw = checked::sqrt(w);
    const double invC = 1.0 / c;
    const double tanPhi1 = s * invC;
    const double T1 = tanPhi1 * tanPhi1;
    // D = (E - FE) / nu1 and nu1 tan(phi1) / rho1 = tan(phi1) (1 - e^2 sin^2 phi1) / (1 - e^2).
    const double D = (easting - FE) * sw * invA;
    const double D2 = D * D, D3 = D2 * D, D4 = D2 * D2, D5 = D4 * D;

    const double dPhi1 = tanPhi1 * w * invOneMinusE2 * (D2 * 0.5 - (1.0 + 3.0 * T1) * D4 * R24);
    double phi = phi1 - dPhi1;
    double L = (D - T1 * D3 * R3 + (1.0 + 3.0 * T1) * T1 * D5 * R15) * invC;
    // sin(phi) and cos(phi) of the first step from those of phi1 and the small correction.
    double sd = 0.0, cd = 1.0;
    ProjectionMath::SinCosSmall(dPhi1, &sd, &cd);
    double sinPhi = s * cd - c * sd, cosPhi = c * cd + s * sd;
    // The series stops at D^5: some 1e-9 rad (a centimetre) off 250 km from the central meridian.
    // Newton steps on the forward series, with its derivatives, take it to the point the forward
    // maps to (E, N). The error after a step is of the order of the step squared, so a step below
    // 1e-9 rad leaves nothing to correct.
    const double x = easting - FE, y = northing - FN;
    double residual = HUGE_VAL; // metres, at the last position the series was evaluated for
    for (int step = 0; step < MaxNewtonSteps; ++step) {
        double xs = 0.0, ys = 0.0, J[4];
        if (step > 0) {
            sinPhi = std::sin(phi);
            cosPhi = std::cos(phi);
        }
        Series(phi, sinPhi, cosPhi, L, &xs, &ys, J);
        const double det = J[0] * J[3] - J[1] * J[2];
        if (!std::isfinite(det) || det == 0.0)
            return false;
        const double rx = x - xs, ry = y - ys, invDet = 1.0 / det;
        residual = std::hypot(rx, ry);
        const double dPhi = (J[3] * rx - J[1] * ry) * invDet;
        const double dL = (J[0] * ry - J[2] * rx) * invDet;
        phi += dPhi;
        L += dL;
        if (std::fabs(dPhi) < 1e-9 && std::fabs(dL) < 1e-9)
            break;
    }
    if (!std::isfinite(phi) || !std::isfinite(L))
        return false;
    double lambda = ReduceLongitude(lambda0 + L);
    // Within a few degrees of a pole the series' footpoint latitude and its derivatives lose
    // their hold (tan(phi) grows without bound), and far from the central meridian the steps can
    // leave the series' domain: unless the last step began within 0.1 mm of the grid point, Newton
    // steps on the forward itself take the position there, or the point is refused.
    if (std::fabs(phi) > HalfPi)
        phi = std::copysign(HalfPi, phi);
    if ((!(residual <= 1e-4) || std::fabs(phi) > NearPole) && !SettleOnGridPoint(easting, northing, &phi, &lambda))
        return false;
    *latitude = phi;
    *longitude = lambda;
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
