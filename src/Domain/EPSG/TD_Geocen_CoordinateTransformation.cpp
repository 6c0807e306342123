// Time-dependent Helmert transformation (EPSG 1053-1058).
#include "Domain/EPSG/TD_Geocen_CoordinateTransformation.h"

namespace Domain::EPSG {

// The convention is passed unchanged to ApplyHelmert for every point.
TD_Geocen_CoordinateTransformation::TD_Geocen_CoordinateTransformation(CoordOp *operation,
                                                                       bool reverse,
                                                                       int convention)
    : CartesianCoordinateTransformation(operation, reverse), m_convention(convention)
{
    // Fifteen parameters: seven values, their seven rates, and the reference epoch.
    m_requiredParameterCount = 15;
}

void TD_Geocen_CoordinateTransformation::ReadParameters()
{
    m_values.tx = Parameter(TP::XAxisTranslation);
    m_values.ty = Parameter(TP::YAxisTranslation);
    m_values.tz = Parameter(TP::ZAxisTranslation);
    m_values.rx = Parameter(TP::XAxisRotation);
    m_values.ry = Parameter(TP::YAxisRotation);
    m_values.rz = Parameter(TP::ZAxisRotation);
    m_values.ds = Parameter(TP::ScaleDifference);
    m_rates.tx = Parameter(TP::RateXAxisTranslation);
    m_rates.ty = Parameter(TP::RateYAxisTranslation);
    m_rates.tz = Parameter(TP::RateZAxisTranslation);
    m_rates.rx = Parameter(TP::RateXAxisRotation);
    m_rates.ry = Parameter(TP::RateYAxisRotation);
    m_rates.rz = Parameter(TP::RateZAxisRotation);
    m_rates.ds = Parameter(TP::RateScaleDifference);
    // The reference epoch is in the base unit chosen by LoadParameters and is compared against
    // m_coordinateEpoch, which SetCoordinateEpoch stores as seconds.
    m_referenceEpoch = Parameter(TP::ParameterReferenceEpoch);
}

HelmertParameters TD_Geocen_CoordinateTransformation::ParametersAtEpoch() const
{
    // Each value moves linearly with its rate. For example, tx 0.10 m with a rate of 0.002 m per
    // year, five years after the reference epoch, gives 0.11 m.
    const double dt = m_coordinateEpoch - m_referenceEpoch;
    // In a reverse run LoadParameters has negated the flagged values and rates, so the whole
    // evolved set comes out negated.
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

void TD_Geocen_CoordinateTransformation::TransformGeocentric(double &X, double &Y, double &Z) const
{
    // The parameters are recomputed for every point, so a later SetCoordinateEpoch applies to the
    // next point at once.
    ApplyHelmert(ParametersAtEpoch(), m_convention, X, Y, Z);
}

} // namespace Domain::EPSG
