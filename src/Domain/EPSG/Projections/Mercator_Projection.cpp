// Mercator (EPSG 9804, 9805). Symbols as in EPSG Guidance Note 7-2 section 3.5.1.
#include "Domain/EPSG/Projections/Mercator_Projection.h"

#include <cfloat>
#include <cmath>

#include "App/ApplicationConstants.h"
#include "Domain/EPSG/Projections/ProjectionMath.h"
#include "Utils/MathError.h"

namespace Domain::EPSG {

Mercator_Projection::Mercator_Projection(CoordRefSys *crs) : Projection(crs)
{
    if (m_MethodCode == 9805) {
        m_Variant = VariantB;
        m_RequiredParameterCount = 4;
    } else {
        m_Variant = VariantA;
        m_RequiredParameterCount = 5;
    }
}

std::string Mercator_Projection::GetName() const { return "Mercator Variant " + VariantSuffix(m_Variant); }

void Mercator_Projection::ReadParameters()
{
    if (m_Variant == VariantA) {
        k0 = Parameter(PC::ScaleFactorAtNaturalOrigin);
        phi0 = Parameter(PC::LatitudeOfNaturalOrigin);
    } else {
        phi1 = Parameter(PC::LatitudeOf1stStandardParallel);
    }
    lambda0 = Parameter(PC::LongitudeOfNaturalOrigin);
    FE = Parameter(PC::FalseEasting);
    FN = Parameter(PC::FalseNorthing);
}

void Mercator_Projection::ComputeConstants()
{
    if (m_Variant == VariantB) {
        // Scale at the equator that makes the standard parallels (+-phi1) true to scale.
        const double s = std::sin(std::fabs(phi1));
        k0 = std::cos(std::fabs(phi1)) / checked::sqrt(1.0 - m_e2 * s * s);
    }
    ak0 = m_a * k0;
    conformal.Compute(m_e2);
}

double Mercator_Projection::PointScale(double phi) const
{
    const double s = std::sin(phi);
    return k0 * std::sqrt(1.0 - m_e2 * s * s) / std::cos(phi);
}

bool Mercator_Projection::Forward(double latitude, double longitude, double *easting, double *northing,
                                  bool scaleFlag, double *convergence, double *pointScale) const
{
    // Neither pole has a northing (at the south pole the logarithm's argument is 0, a math error;
    // at the north pole tan(pi/2) is merely huge in doubles, and as wrong).
    if (std::fabs(latitude) >= HalfPi)
        return false;
    // The map spans one turn about lambda0: a point east of its antimeridian lies at its west.
    *easting = FE + ak0 * ReduceLongitude(longitude - lambda0);
    // The isometric latitude ln(tan(pi/4 + phi/2)) - e atanh(e sin phi), the tangent from the sine
    // and cosine and the second term by its series: one sine-cosine pair and one logarithm.
    const double s = std::sin(latitude), c = std::cos(latitude);
    *northing =
        FN - ak0 * (checked::log(ProjectionMath::TanHalfColatitude(s, c)) + ProjectionMath::EAtanh(m_e, m_e * s));
    if (scaleFlag) {
        *convergence = 0.0;
        *pointScale = k0 * std::sqrt(1.0 - m_e2 * s * s) / c;
    }
    return true;
}

bool Mercator_Projection::Inverse(double easting, double northing, double *latitude, double *longitude) const
{
    // t = e^((FN - N) / (a k0)) with the full-precision exponential: a base rounded to ten digits
    // (2.718281828) shifts latitudes by up to 1e-10 rad, most of a millimetre on the ground.
    // The map is a turn wide: an easting beyond half a turn from the origin has no place (its
    // longitude would come back as another easting's).
    const double dLambda = (easting - FE) / ak0;
    if (std::fabs(dLambda) > Pi * (1.0 + 4.0 * DBL_EPSILON))
        return false;
    const double t = checked::exp((FN - northing) / ak0);
    const double phi = conformal.LatitudeFromT(t);
    // The poles lie at infinity: a northing so far out that its latitude rounds to a pole has
    // no place either.
    if (!(std::fabs(phi) < HalfPi))
        return false;
    *latitude = phi;
    *longitude = ReduceLongitude(dLambda + lambda0);
    return true;
}

void Mercator_Projection::PointScaleAndConvergence(double easting, double northing, double *convergence,
                                                   double *pointScale) const
{
    double phi = 0.0, lambda = 0.0;
    if (!TryInverse(easting, northing, &phi, &lambda)) {
        *convergence = NotComputedDouble;
        *pointScale = NotComputedDouble;
        return;
    }
    *convergence = 0.0;
    *pointScale = PointScale(phi);
}

double Mercator_Projection::LineScaleFactor(double easting1, double northing1, double easting2,
                                            double northing2) const
{
    return SimpsonLineScaleFactor(easting1, northing1, easting2, northing2);
}

double Mercator_Projection::OriginLatitude() const { return phi0; }

double Mercator_Projection::OriginLongitude() const { return lambda0; }

} // namespace Domain::EPSG
