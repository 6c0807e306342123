// Time-dependent Helmert transformation, fifteen parameters (EPSG Guidance Note 7-2, section
// 4.4.5): the seven Helmert parameters move linearly with time from their reference epoch,
// p(t) = p + rate (t - t0), and are then applied as the seven-parameter formula.
//   position vector:  1053 (geocentric), 1054 (geog2D), 1055 (geog3D)
//   coordinate frame: 1056 (geocentric), 1057 (geog2D), 1058 (geog3D)
//
// t is the coordinate epoch the caller sets (SetCoordinateEpoch, decimal years); a point without
// one (0, never set) is refused rather than computed for the year 0, and so is a point at whose
// epoch the scale 1 + ds + rate (t - t0) is 0 or below. Epochs are in seconds and rates per second. In reverse the values and the rates are
// negated (flagged in the reference data) but the reference epoch is not.
#pragma once

#include "Domain/EPSG/Transformations/Parm7_CoordinateTransformation.h"

namespace Domain::EPSG {

class TD_Geocen_CoordinateTransformation : public CartesianCoordinateTransformation {
public:
    // `convention`: PositionVector or CoordinateFrame.
    TD_Geocen_CoordinateTransformation(CoordOp *operation, bool reverse, int convention);
    void ReadParameters() override;
    bool UsesCoordinateEpoch() const override { return true; }
    bool Transform(double &lat, double &lon, double &h, double &X, double &Y, double &Z) override;
    void TransformGeocentric(double &X, double &Y, double &Z) const override;
    int GetConvention() const { return m_convention; }

    // The seven parameters at the current coordinate epoch.
    HelmertParameters ParametersAtEpoch() const;

private:
    int m_convention = PositionVector;
    HelmertParameters m_values;
    HelmertParameters m_rates;     // per second
    double m_referenceEpoch = 0.0; // seconds
};

} // namespace Domain::EPSG
