// Projection base: the construction checks, parameter loading in base units, the guarded
// wrappers and the rules for point and line scale shared by the projection classes.
#include "Domain/EPSG/Projections/Projection.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <exception>

#include "Domain/EPSG/Entities/CoordAxis.h"
#include "Domain/EPSG/Entities/CoordOp.h"
#include "Domain/EPSG/Entities/CoordOpMethod.h"
#include "Domain/EPSG/Entities/CoordOpParmVal.h"
#include "Domain/EPSG/Entities/CoordRefSys.h"
#include "Domain/EPSG/Entities/CoordSys.h"
#include "Domain/EPSG/Entities/Datum.h"
#include "Domain/EPSG/Entities/Ellipsoid.h"
#include "Domain/EPSG/Entities/ParameterUnits.h"
#include "Domain/EPSG/Entities/RecordRules.h"
#include "Domain/EPSG/Geodesy/Epsg_geo.h"
#include "Domain/EPSG/Entities/UOM.h"
#include "App/ApplicationConstants.h"

namespace Domain::EPSG {

Projection::Projection(CoordRefSys *crs) : m_CRS(crs)
{
    CoordOp *conversion = crs != nullptr ? crs->projection : nullptr;
    CoordOpMethod *method = conversion != nullptr ? conversion->method : nullptr;
    CoordRefSys *baseCRS = crs != nullptr ? crs->baseCRS : nullptr;
    Datum *datum = baseCRS != nullptr ? baseCRS->datum : nullptr;

    if (crs == nullptr)
        SetError("Projection undefined");
    else if (conversion == nullptr)
        SetError("Projection operation undefined");
    else if (method == nullptr)
        SetError(crs->GetName() + "\n\nMethod undefined");
    else if (baseCRS == nullptr)
        SetError(crs->GetName() + "\n\nBase Geographic CRS undefined");
    else if (datum == nullptr)
        SetError(crs->GetName() + "\n\nDatum undefined");
    else if (datum->ellipsoid == nullptr)
        SetError(crs->GetName() + "\n\nEllipsoid undefined");
    else if (datum->primeMeridian == nullptr)
        SetError(crs->GetName() + "\n\nPrime meridian undefined");
    // An ellipsoid in years, a meridian in metres, an easting in degrees: nothing to compute with.
    else if (const std::string refusal = CRSRecordsRefusal(*crs); !refusal.empty())
        SetError(refusal);

    if (datum != nullptr)
        m_Ellipsoid = datum->ellipsoid;
    if (method != nullptr)
        m_MethodCode = method->GetCode();
}

Projection::~Projection() = default;

void Projection::SetUp()
{
    if (m_Ellipsoid == nullptr || !m_Ellipsoid->ComputeConstants()) {
        SetError((m_CRS != nullptr ? m_CRS->GetName() : std::string()) + "\n\nCannot compute Ellipsoid constants");
        return;
    }
    m_a = m_Ellipsoid->a;
    m_e = m_Ellipsoid->e;
    m_e2 = m_Ellipsoid->e2;
    m_ep2 = m_Ellipsoid->ep2;
    m_invF = m_Ellipsoid->invf;
    m_e1 = m_Ellipsoid->e1;
    // A math error while the constants are computed (a standard parallel at a pole, say) must
    // not leave the factory as an exception: it is reported like every other set-up failure.
    try {
        LoadParameters();
        // After a failed parameter load the object is discarded; computing constants from
        // missing parameters could only replace the load's message by a less helpful one.
        if (!HasError())
            ComputeConstants();
    } catch (const std::exception &ex) {
        SetError((m_CRS != nullptr ? m_CRS->GetName() : std::string()) + "\n\nCannot compute projection constants: " +
                 ex.what());
    }
}

void Projection::LoadParameters()
{
    CoordOp *conversion = m_CRS != nullptr ? m_CRS->projection : nullptr;
    if (conversion == nullptr) {
        SetError("Projection operation undefined");
        return;
    }
    const int found = static_cast<int>(conversion->parameterValues.size());
    if (found != m_RequiredParameterCount) {
        const std::string opName = conversion->GetName();
        const std::string methodName = conversion->method != nullptr ? conversion->method->GetName() : std::string();
        SetError(opName + "\n" + methodName + "\n\nParameters required: " + std::to_string(m_RequiredParameterCount) +
                 "\nParameters found: " + std::to_string(found));
        return;
    }
    for (const CoordOpParmVal *value : conversion->parameterValues) {
        if (value == nullptr)
            continue;
        // A number whose unit is missing or of another kind would be taken in whatever base unit
        // applies (a latitude in metres as radians): the projection is refused, never computed.
        const std::string refusal = ParameterUnitRefusal(
            *value, conversion->method,
            " of the conversion \"" + conversion->GetName() + "\" (" + std::to_string(conversion->GetCode()) + ")");
        if (!refusal.empty()) {
            SetError(m_CRS->GetName() + "\n\n" + refusal +
                     ": the projection cannot be computed until the value is given its unit.");
            return;
        }
        // A value the formulas cannot take (a latitude beyond a pole, a scale factor of 0, a
        // standard parallel at the pole of a cone) would give numbers that mean nothing.
        const std::string range = ParameterRangeRefusal(
            *value, conversion->method,
            " of the conversion \"" + conversion->GetName() + "\" (" + std::to_string(conversion->GetCode()) + ")");
        if (!range.empty()) {
            SetError(m_CRS->GetName() + "\n\n" + range + ": the projection cannot be computed with it.");
            return;
        }
        const double base = value->uom != nullptr ? value->uom->ConvertToBase(value->value) : value->value;
        m_Parameters[static_cast<PC>(value->GetCode())] = base;
    }
    ReadParameters();
}

bool Projection::GeographicToGrid(double latitude, double longitude, double *easting, double *northing) const
{
    // Grid coordinates only: the projection skips the work of convergence and point scale.
    double unused = 0.0;
    return GuardedForward(latitude, longitude, easting, northing, false, &unused, &unused);
}

bool Projection::TryForward(double latitude, double longitude, double *easting, double *northing,
                            double *convergence, double *pointScale) const
{
    double c = 0.0, k = 0.0;
    if (!GuardedForward(latitude, longitude, easting, northing, true, &c, &k))
        return false;
    *convergence = std::isfinite(c) ? c : NotComputedDouble;
    *pointScale = std::isfinite(k) ? k : NotComputedDouble;
    return true;
}

// The guarded wrappers turn an error of the mathematics library (X_EMathError, or any other
// exception of the standard family raised by a computation) into a failed point, so that one
// bad point never stops a batch. Easting and northing are written only on success.
bool Projection::GuardedForward(double latitude, double longitude, double *easting, double *northing,
                                bool scaleFlag, double *convergence, double *pointScale) const
{
    // A point that is no place on the ellipsoid has no grid coordinates.
    if (!std::isfinite(latitude) || !std::isfinite(longitude) || std::fabs(latitude) > HalfPi)
        return false;
    double e = 0.0, n = 0.0;
    try {
        if (!Forward(latitude, longitude, &e, &n, scaleFlag, convergence, pointScale))
            return false;
    } catch (const std::exception &) {
        return false;
    }
    // A division by zero raises nothing: a result that is not finite is a failure, never a point.
    if (!std::isfinite(e) || !std::isfinite(n))
        return false;
    *easting = e;
    *northing = n;
    return true;
}

bool Projection::ForwardInCRSUnits(double latitude, double longitude, double *easting, double *northing,
                                   double *convergence, double *pointScale) const
{
    double e = 0.0, n = 0.0;
    const bool ok = TryForward(latitude, longitude, &e, &n, convergence, pointScale);
    if (const UOM *unit = (m_CRS ? m_CRS->GetFirstAxisUnit() : nullptr)) {
        e = unit->ConvertFromBase(e);
        n = unit->ConvertFromBase(n);
    }
    *easting = e;
    *northing = n;
    return ok;
}

bool Projection::TryInverse(double easting, double northing, double *latitude, double *longitude) const
{
    if (!std::isfinite(easting) || !std::isfinite(northing))
        return false;
    double phi = 0.0, lambda = 0.0;
    try {
        if (!Inverse(easting, northing, &phi, &lambda))
            return false;
    } catch (const std::exception &) {
        return false;
    }
    // Grid values far outside the projection's domain can give latitudes beyond the poles (the
    // series of the inverses do not stop there): such a result is a failure. A latitude beyond a
    // pole by rounding alone is the pole.
    if (!std::isfinite(phi) || !std::isfinite(lambda) || std::fabs(phi) > HalfPi + PoleRoundingTolerance)
        return false;
    *latitude = std::fabs(phi) > HalfPi ? std::copysign(HalfPi, phi) : phi;
    *longitude = ReduceLongitude(lambda);
    return true;
}

bool Projection::InverseFromCRSUnits(double easting, double northing, double *latitude, double *longitude) const
{
    if (const UOM *unit = (m_CRS ? m_CRS->GetFirstAxisUnit() : nullptr)) {
        easting = unit->ConvertToBase(easting);
        northing = unit->ConvertToBase(northing);
    }
    return TryInverse(easting, northing, latitude, longitude);
}

void Projection::SetError(const std::string &text)
{
    m_Error = true;
    m_ErrorText = text;
}

std::string Projection::VariantSuffix(int variant)
{
    switch (variant) {
    case VariantA:
        return "A";
    case VariantB:
        return "B";
    case VariantC:
        return "C";
    case VariantSP1:
        return "SP1";
    case VariantSP2:
        return "SP2";
    default:
        return "";
    }
}

void Projection::InverseThenForwardPointScale(double easting, double northing, double *convergence,
                                              double *pointScale) const
{
    double phi = 0.0, lambda = 0.0, e = 0.0, n = 0.0;
    if (!TryInverse(easting, northing, &phi, &lambda) || !TryForward(phi, lambda, &e, &n, convergence, pointScale)) {
        *convergence = NotComputedDouble;
        *pointScale = NotComputedDouble;
    }
}

void Projection::LinePointScales(double easting1, double northing1, double easting2, double northing2, double *k1,
                                 double *km, double *k2) const
{
    double convergence = 0.0;
    PointScaleAndConvergence(easting1, northing1, &convergence, k1);
    PointScaleAndConvergence(easting2, northing2, &convergence, k2);
    PointScaleAndConvergence((easting1 + easting2) / 2.0, (northing1 + northing2) / 2.0, &convergence, km);
}

double Projection::SimpsonLineScaleFactor(double easting1, double northing1, double easting2,
                                          double northing2) const
{
    double k1 = 0.0, km = 0.0, k2 = 0.0;
    LinePointScales(easting1, northing1, easting2, northing2, &k1, &km, &k2);
    return 6.0 / (1.0 / k1 + 4.0 / km + 1.0 / k2);
}

double Projection::GeodesicLineScaleFactor(double easting1, double northing1, double easting2,
                                           double northing2) const
{
    const double dE = easting2 - easting1, dN = northing2 - northing1;
    const double d = std::sqrt(dE * dE + dN * dN);
    // A line of no length has the scale of its point (the limit of d / s).
    if (d == 0.0) {
        double convergence = 0.0, k = 0.0;
        PointScaleAndConvergence(easting1, northing1, &convergence, &k);
        return k;
    }
    double phi1 = 0.0, lambda1 = 0.0, phi2 = 0.0, lambda2 = 0.0;
    double s = 0.0, azimuth = 0.0, backAzimuth = 0.0;
    if (!TryInverse(easting1, northing1, &phi1, &lambda1) || !TryInverse(easting2, northing2, &phi2, &lambda2) ||
        !GeodesicInverse(m_Ellipsoid, phi1, lambda1, phi2, lambda2, &s, &azimuth, &backAzimuth) || s == 0.0)
        return NotComputedDouble;
    return d / s;
}

bool Projection::SettleOnGridPoint(double easting, double northing, double *phi, double *lambda) const
{
    constexpr int MaxSteps = 12;
    constexpr double Tolerance = 1e-4; // metres
    double p = *phi, l = *lambda;
    for (int step = 0; step <= MaxSteps; ++step) {
        double E = 0.0, N = 0.0;
        if (!std::isfinite(p) || !std::isfinite(l) || !GeographicToGrid(p, l, &E, &N))
            return false;
        const double rE = easting - E, rN = northing - N;
        const double residual = std::hypot(rE, rN);
        if (residual <= Tolerance) {
            *phi = p;
            *lambda = l;
            return true;
        }
        // What the last bits of the position and of the grid coordinates leave unresolved.
        const double ulp = 4.0 * DBL_EPSILON;
        double Ep = 0.0, Np = 0.0, El = 0.0, Nl = 0.0;
        const double pUlp = p - std::copysign(ulp, p);
        const bool okP = GeographicToGrid(pUlp, l, &Ep, &Np), okL = GeographicToGrid(p, l + ulp, &El, &Nl);
        const double resolution = (okP ? std::hypot(Ep - E, Np - N) : 0.0) + (okL ? std::hypot(El - E, Nl - N) : 0.0) +
                                  8.0 * DBL_EPSILON * std::max(std::fabs(easting), std::fabs(northing));
        if (residual <= Tolerance + resolution) {
            *phi = p;
            *lambda = l;
            return true;
        }
        if (step == MaxSteps)
            break;
        // The Jacobian by differences, the latitude's step taken away from the pole.
        const double h = 1e-7;
        const double hp = p > 0.0 ? -h : h;
        double E1 = 0.0, N1 = 0.0, E2 = 0.0, N2 = 0.0;
        if (!GeographicToGrid(p + hp, l, &E1, &N1) || !GeographicToGrid(p, l + h, &E2, &N2))
            return false;
        const double a = (E1 - E) / hp, b = (E2 - E) / h, c = (N1 - N) / hp, d = (N2 - N) / h;
        const double det = a * d - b * c;
        double dp = 0.0, dl = 0.0;
        if (std::fabs(det) > 1e-12 * (std::fabs(a * d) + std::fabs(b * c)) && det != 0.0) {
            dp = (d * rE - b * rN) / det;
            dl = (a * rN - c * rE) / det;
        } else {
            // At a pole the longitude moves nothing: along the meridian alone.
            const double g = a * a + c * c;
            if (!(g > 0.0))
                return false;
            dp = (a * rE + c * rN) / g;
        }
        // Steps beyond a tenth of a radian leave the neighbourhood where Newton's method holds.
        const double size = std::max(std::fabs(dp), std::fabs(dl));
        if (size > 0.1) {
            dp *= 0.1 / size;
            dl *= 0.1 / size;
        }
        p = std::clamp(p + dp, -HalfPi, HalfPi);
        l = ReduceLongitude(l + dl);
    }
    return false;
}

} // namespace Domain::EPSG
