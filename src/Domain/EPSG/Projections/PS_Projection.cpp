// Polar Stereographic (EPSG 9810, 9829, 9830). Symbols as in EPSG Guidance Note 7-2 section 3.5.2.
#include "Domain/EPSG/Projections/PS_Projection.h"

#include <cmath>

#include "Utils/MathError.h"
#include "Domain/EPSG/Projections/ProjectionMath.h"
#include "Utils/Mathutils.h"

namespace Domain::EPSG {

PS_Projection::PS_Projection(CoordRefSys *crs) : Projection(crs)
{
    if (m_MethodCode == 9829) {
        m_Variant = VariantB;
        m_RequiredParameterCount = 4;
    } else if (m_MethodCode == 9830) {
        m_Variant = VariantC;
        m_RequiredParameterCount = 4;
    } else {
        m_Variant = VariantA;
        m_RequiredParameterCount = 5;
    }
}

std::string PS_Projection::GetName() const { return "Polar Stereographic Variant " + VariantSuffix(m_Variant); }

void PS_Projection::ReadParameters()
{
    switch (m_Variant) {
    case VariantA:
        phi0 = Parameter(PC::LatitudeOfNaturalOrigin);
        lambda0 = Parameter(PC::LongitudeOfNaturalOrigin);
        k0 = Parameter(PC::ScaleFactorAtNaturalOrigin);
        FE = Parameter(PC::FalseEasting);
        FN = Parameter(PC::FalseNorthing);
        break;
    case VariantB:
        phiF = Parameter(PC::LatitudeOfStandardParallel);
        lambda0 = Parameter(PC::LongitudeOfOrigin);
        FE = Parameter(PC::FalseEasting);
        FN = Parameter(PC::FalseNorthing);
        break;
    default:
        phiF = Parameter(PC::LatitudeOfStandardParallel);
        lambda0 = Parameter(PC::LongitudeOfOrigin);
        EF = Parameter(PC::EastingAtFalseOrigin);
        NF = Parameter(PC::NorthingAtFalseOrigin);
        break;
    }
}

double PS_Projection::m(double phi) const
{
    const double s = std::sin(phi);
    return std::cos(phi) / checked::sqrt(1.0 - m_e2 * s * s);
}

double PS_Projection::t(double phi) const
{
    // tan(pi/4 -+ phi/2) ((1 +- e sin phi) / (1 -+ e sin phi))^(+-e/2), upper signs north, as
    // tan(pi/4 - phi'/2) exp(e atanh(e sin phi')) with phi' = phi north and -phi south; the tangent
    // from the sine and cosine, which keeps its digits next to the pole (pi/4 - phi/2 would
    // keep only those that pi/4 and phi/2 do not share).
    const double sP = south ? -std::sin(phi) : std::sin(phi);
    return ProjectionMath::TanHalfColatitude(sP, std::cos(phi)) * ProjectionMath::ExpEAtanh(m_e, m_e * sP);
}

void PS_Projection::ComputeConstants()
{
    // A latitude parameter of exactly 0 falls to the north pole case.
    south = (m_Variant == VariantA ? phi0 : phiF) < 0.0;
    if (m_Variant == VariantC) {
        Estar = EF;
        Nstar = NF;
    } else {
        Estar = FE;
        Nstar = FN;
    }
    K = std::sqrt(checked::pow(1.0 + m_e, 1.0 + m_e) * checked::pow(1.0 - m_e, 1.0 - m_e));
    // A standard parallel at the pole makes m K / (2 t) the quotient 0 / 0; its limit there is 1,
    // the scale of the pole itself (and the false origin of variant C is the pole).
    const bool parallelAtPole = m_Variant != VariantA && std::fabs(phiF) >= HalfPi - PoleInputTolerance;
    double mFOverTF = 0.0; // rhoF / (a tF)
    if (m_Variant != VariantA) {
        tF = parallelAtPole ? 0.0 : t(phiF);
        mF = parallelAtPole ? 0.0 : m(phiF);
        // mF / tF with the cosine of phiF, which both carry, cancelled: (1 + sin phi') /
        // (sqrt(1 - e^2 sin^2 phi') exp(e atanh(e sin phi'))) for a parallel in the pole's
        // hemisphere. Next to the pole mF and tF are each known only to the digits that phiF and
        // pi/2 do not share; their ratio keeps all of them (and is 2 / K at the pole).
        const double sP = south ? -std::sin(phiF) : std::sin(phiF);
        mFOverTF = sP >= 0.0 ? (1.0 + sP) / (checked::sqrt(1.0 - m_e2 * sP * sP) *
                                             ProjectionMath::ExpEAtanh(m_e, m_e * sP))
                             : mF / tF;
        k0 = parallelAtPole ? 1.0 : mFOverTF * K / 2.0;
    }
    rhoF = m_a * mF;
    rhoFactor = (m_Variant == VariantC && south && !parallelAtPole) ? m_a * mFOverTF : 2.0 * m_a * k0 / K;
    conformal.Compute(m_e2);
}

bool PS_Projection::Forward(double latitude, double longitude, double *easting, double *northing, bool scaleFlag,
                            double *convergence, double *pointScale) const
{
    const double theta = ReduceLongitude(longitude - lambda0);
    // t from the sine and cosine of the latitude: tan(pi/4 -+ phi/2) ((1 +- e sin phi) / (1 -+ e sin
    // phi))^(+-e/2) (upper signs north) is tan(pi/4 - phi'/2) exp(e atanh(e sin phi')) for phi' = phi
    // in the north and -phi in the south. At the grid's own pole t is exactly 0.
    // The grid's own pole is told by the latitude itself: within 1.5e-8 rad (10 cm) of it the
    // sine is 1 to the last digit, and the cosine carries the distance.
    const double s = std::sin(latitude), c = std::cos(latitude);
    const double sP = south ? -s : s;
    const bool atPole = (south ? -latitude : latitude) >= HalfPi - PoleInputTolerance;
    const double tt =
        atPole ? 0.0 : ProjectionMath::TanHalfColatitude(sP, c) * ProjectionMath::ExpEAtanh(m_e, m_e * sP);
    const double sinT = std::sin(theta), cosT = std::cos(theta);
    // For variant C in the north the two forms of rho agree; the 2 a k0 t / K form is used.
    const double rho = rhoFactor * tt;
    *easting = Estar + rho * sinT;
    if (m_Variant == VariantC)
        *northing = south ? NF - rhoF + rho * cosT : NF + rhoF - rho * cosT;
    else
        *northing = south ? FN + rho * cosT : FN - rho * cosT;
    if (scaleFlag) {
        // At the pole itself rho and m are both 0 (tan gives an exact 0, cos a residue): the
        // limit there is k0, the scale at the pole by definition of k0.
        *pointScale = tt == 0.0 ? k0 : rho * std::sqrt(1.0 - m_e2 * s * s) / (m_a * c);
        *convergence = south ? theta : -theta;
    }
    return true;
}

bool PS_Projection::Inverse(double easting, double northing, double *latitude, double *longitude) const
{
    const double dE = easting - Estar;
    double dN = 0.0, tP = 0.0;
    if (m_Variant == VariantC) {
        dN = south ? rhoF + (northing - NF) : rhoF + NF - northing;
        tP = std::sqrt(dE * dE + dN * dN) * tF / rhoF;
    } else {
        dN = south ? northing - FN : FN - northing;
        tP = std::sqrt(dE * dE + dN * dN) * K / (2.0 * m_a * k0);
    }
    // chi = pi/2 - 2 atan(t') in the north and its negative in the south; the series is odd.
    const double phi = conformal.LatitudeFromT(tP);
    *latitude = south ? -phi : phi;
    *longitude = ReduceLongitude(lambda0 + ArcTan2(dE, dN));
    return true;
}

void PS_Projection::PointScaleAndConvergence(double easting, double northing, double *convergence,
                                             double *pointScale) const
{
    InverseThenForwardPointScale(easting, northing, convergence, pointScale);
}

double PS_Projection::LineScaleFactor(double easting1, double northing1, double easting2, double northing2) const
{
    return GeodesicLineScaleFactor(easting1, northing1, easting2, northing2);
}

// Variants B and C read no latitude of natural origin; their grid is centred on the pole.
double PS_Projection::OriginLatitude() const
{
    if (m_Variant == VariantA)
        return phi0;
    return south ? -HalfPi : HalfPi;
}

double PS_Projection::OriginLongitude() const { return lambda0; }

} // namespace Domain::EPSG
