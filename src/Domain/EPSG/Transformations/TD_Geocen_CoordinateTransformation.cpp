// Time-dependent Helmert transformation (EPSG 1053-1058).
#include "Domain/EPSG/Transformations/TD_Geocen_CoordinateTransformation.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace Domain::EPSG {

TD_Geocen_CoordinateTransformation::TD_Geocen_CoordinateTransformation(CoordOp *operation,
                                                                       bool reverse,
                                                                       int convention)
    : CartesianCoordinateTransformation(operation, reverse), m_convention(convention)
{
    m_requiredParameterCount = 15;
    // Reverse: the exact inverse of the forward formula at the epoch (see Parm7).
    m_negateReversibleParameters = false;
}

void TD_Geocen_CoordinateTransformation::ReadParameters()
{
    const auto value = [this](PC code) { return Parameter(code); };
    m_values = ReadHelmertParameters(HelmertParameterCodes, value);
    m_rates = ReadHelmertParameters(HelmertRateCodes, value);
    m_referenceEpoch = Parameter(PC::ParameterReferenceEpoch);
}

HelmertParameters TD_Geocen_CoordinateTransformation::ParametersAtEpoch() const
{
    const double dt = m_coordinateEpoch - m_referenceEpoch;
    HelmertParameters p;
    p.tx = m_values.tx + m_rates.tx * dt;
    p.ty = m_values.ty + m_rates.ty * dt;
    p.tz = m_values.tz + m_rates.tz * dt;
    p.rx = m_values.rx + m_rates.rx * dt;
    p.ry = m_values.ry + m_rates.ry * dt;
    p.rz = m_values.rz + m_rates.rz * dt;
    p.ds = m_values.ds + m_rates.ds * dt;
    return p;
}

bool TD_Geocen_CoordinateTransformation::Transform(double &lat, double &lon, double &h, double &X, double &Y,
                                                  double &Z)
{
    if (m_coordinateEpoch == 0.0) {
        SetPointError("the transformation is time-dependent and the point has no coordinate epoch");
        return false;
    }
    // The set-up refuses a scale of 0 or below at the reference epoch; its rate can still bring
    // the scale there at the point's epoch, which would turn the earth inside out. A scale within
    // the rounding of its terms of 0 is 0 (the epoch where the rate reaches it): the epochs are
    // seconds since year 0, whose difference keeps only their absolute rounding.
    double scale = 1.0 + ParametersAtEpoch().ds;
    const double rounding =
        4.0 * std::numeric_limits<double>::epsilon() *
        (1.0 + std::fabs(m_values.ds) +
         std::fabs(m_rates.ds) * (std::fabs(m_coordinateEpoch) + std::fabs(m_referenceEpoch)));
    if (std::fabs(scale) <= rounding)
        scale = 0.0;
    if (!(scale > 0.0)) {
        char text[200];
        std::snprintf(text, sizeof text,
                      "at the point's epoch %.10g the scale of the transformation (1 + scale difference with its "
                      "rate) is %.9g: a scale of 0 or below has no result",
                      m_coordinateEpoch / SecondsPerYear, scale);
        SetPointError(text);
        return false;
    }
    return CartesianCoordinateTransformation::Transform(lat, lon, h, X, Y, Z);
}

void TD_Geocen_CoordinateTransformation::TransformGeocentric(double &X, double &Y, double &Z) const
{
    if (m_reverse)
        ApplyHelmertInverse(ParametersAtEpoch(), m_convention, X, Y, Z);
    else
        ApplyHelmert(ParametersAtEpoch(), m_convention, X, Y, Z);
}

} // namespace Domain::EPSG
