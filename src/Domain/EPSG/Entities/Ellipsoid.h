// One ellipsoid (table epsg_ellipsoid) and the constants derived from it on demand.
//
// The record gives two or three of semi-major axis, semi-minor axis and inverse flattening (a
// sphere: both axes, no inverse flattening). ComputeConstants fills in the missing one and derives
// a, b (metres), f, 1/f, e, e², e'², n and e1 once; the map projections, transformations,
// geographic/geocentric conversions and geodesics read those fields directly after it returned
// true.
#pragma once

#include "Domain/EPSG/Entities/Entity.h"

namespace Domain::EPSG {

class UOM;

class Ellipsoid : public Entity {
public:
    Ellipsoid();
    ~Ellipsoid() override;
    int GetCode() const override { return code; }
    void SetCode(int value) override { code = value; }
    std::string GetName() const override { return name; }
    void SetName(const std::string &value) override { name = value; }
    void AppendDescription(std::vector<std::string> &rows, int depth) const override;
    void CollectReferencedErrors(std::vector<IntegrityError> &errors, int depth) const override;
    void CheckCompleteness() override;

    // Fills the missing defining value (written back in the ellipsoid's unit) and the derived
    // constants. False without a unit, with fewer than two non-zero defining values, or with
    // values that describe no real ellipsoid (then nothing is written back). Once it succeeded it
    // returns true at once until ResetConstants.
    bool ComputeConstants();
    // Back to uncomputed: derived flags false, derived constants 0. Defining fields are kept.
    void ResetConstants();
    bool IsComputed() const { return m_computed; }
    bool IsSemiMajorAxisDerived() const { return m_semiMajorAxisDerived; }
    bool IsSemiMinorAxisDerived() const { return m_semiMinorAxisDerived; }
    bool IsInverseFlatteningDerived() const { return m_inverseFlatteningDerived; }

    int code = 0;                   // ellipsoid_code
    std::string name;               // ellipsoid_name
    double semiMajorAxis = 0.0;     // semi_major_axis, in the ellipsoid's unit; 0 when not given
    int uomCode = 9001;             // uom_code of both axes (metre by default)
    double inverseFlattening = 0.0; // inv_flattening; 0 when not given (a sphere)
    double semiMinorAxis = 0.0;     // semi_minor_axis, in the ellipsoid's unit; 0 when not given
    bool shape = false;             // ellipsoid_shape: true for an ellipsoid, false for a sphere

    UOM *uom = nullptr; // resolved from uomCode (not owned); required

    // Derived constants, valid once ComputeConstants returned true.
    double a = 0.0;    // semi-major axis (metres)
    double b = 0.0;    // semi-minor axis (metres)
    double f = 0.0;    // flattening (0 for a sphere)
    double invf = 0.0; // inverse flattening used (0 for a sphere)
    double e = 0.0;    // eccentricity
    double e2 = 0.0;   // eccentricity squared, (a² - b²) / a²
    double ep2 = 0.0;  // second eccentricity squared, e² / (1 - e²)
    double n = 0.0;    // third flattening, (a - b) / (a + b)
    double e1 = 0.0;   // (1 - √(1 - e²)) / (1 + √(1 - e²))

private:
    bool m_semiMajorAxisDerived = false;
    bool m_semiMinorAxisDerived = false;
    bool m_inverseFlatteningDerived = false;
    bool m_computed = false;
};

} // namespace Domain::EPSG
