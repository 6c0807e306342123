// Ellipsoids and their derived constants.
//
// Symbols as in IOGP Guidance Note 7-2: a, b semi-axes; f = (a - b) / a flattening; e² = (a² - b²)
// / a² first eccentricity squared; e'² = e² / (1 - e²) second eccentricity squared; n = (a - b) /
// (a + b) third flattening, here 1 / (2·(1/f) - 1); e1 = (1 - √(1 - e²)) / (1 + √(1 - e²)), the
// series constant of the footpoint latitude.
#include "Domain/EPSG/Entities/Ellipsoid.h"

#include <cmath>

#include "Domain/EPSG/Entities/RecordRules.h"
#include "Domain/EPSG/Entities/UOM.h"

namespace Domain::EPSG {

namespace {
constexpr const char *kLabel = ",Ellipsoid,";
}

Ellipsoid::Ellipsoid() : Entity(etEllipsoid) { ResetConstants(); }

Ellipsoid::~Ellipsoid() = default;

void Ellipsoid::ResetConstants() {
    m_semiMajorAxisDerived = false;
    m_semiMinorAxisDerived = false;
    m_inverseFlatteningDerived = false;
    m_computed = false;
    a = b = f = invf = e = e2 = ep2 = n = e1 = 0.0;
}

bool Ellipsoid::ComputeConstants() {
    // Axes in a unit that is no length (a year, a degree) have no size in metres.
    if (uom == nullptr || UnitKindFault(uom, EllipsoidUnitKinds()))
        return false;
    if (m_computed)
        return true;

    a = uom->ConvertToBase(semiMajorAxis);
    b = uom->ConvertToBase(semiMinorAxis);
    invf = inverseFlattening;
    m_semiMajorAxisDerived = false;
    m_semiMinorAxisDerived = false;
    m_inverseFlatteningDerived = false;

    const int given = (a != 0.0) + (b != 0.0) + (invf != 0.0);
    if (given < 2)
        return false;

    // Work on locals first: values that describe no real ellipsoid (1/f of 1 or less, a negative
    // axis, a semi-minor axis longer than the semi-major one) are refused before anything is
    // written back, so a bad record is never half filled in.
    double aM = a;
    double bM = b;
    double invF = invf;
    double flattening = 0.0;
    bool majorDerived = false;
    bool minorDerived = false;
    bool invFDerived = false;
    if (invF != 0.0) {
        if (!(invF > 1.0) || !std::isfinite(invF))
            return false;
        flattening = 1.0 / invF;
        if (aM == 0.0) {
            aM = bM / (1.0 - flattening);
            majorDerived = true;
        } else if (bM == 0.0) {
            bM = aM * (1.0 - flattening);
            minorDerived = true;
        }
    } else {
        // Both axes given: the flattening follows from them; a sphere keeps 1/f = 0.
        if (aM != bM) {
            flattening = 1.0 - bM / aM;
            invF = 1.0 / flattening;
        }
        invFDerived = true;
    }
    if (!(aM > 0.0) || !(bM > 0.0) || !std::isfinite(aM) || !std::isfinite(bM))
        return false;
    const double eccSquared = (aM * aM - bM * bM) / (aM * aM);
    if (!(eccSquared >= 0.0) || !(eccSquared < 1.0))
        return false;

    a = aM;
    b = bM;
    f = flattening;
    invf = invF;
    e2 = eccSquared;
    e = std::sqrt(e2);
    ep2 = e2 / (1.0 - e2);
    n = invf != 0.0 ? 1.0 / (2.0 * invf - 1.0) : 0.0;
    const double root = std::sqrt(1.0 - e2);
    e1 = (1.0 - root) / (1.0 + root);

    // The derived defining value goes back into the record in the ellipsoid's own unit.
    m_semiMajorAxisDerived = majorDerived;
    m_semiMinorAxisDerived = minorDerived;
    m_inverseFlatteningDerived = invFDerived;
    if (majorDerived)
        semiMajorAxis = uom->ConvertFromBase(a);
    if (minorDerived)
        semiMinorAxis = uom->ConvertFromBase(b);
    if (invFDerived)
        inverseFlattening = invf;
    m_computed = true;
    return true;
}

void Ellipsoid::AppendDescription(std::vector<std::string> &rows, int depth) const {
    rows.push_back(DescriptionRow(depth, kLabel, "code,", GetCodeText()));
    rows.push_back(DescriptionRow(depth, kLabel, "name,", name));
    rows.push_back(DescriptionRow(depth, kLabel, "semi major axis,", FormatNumber(semiMajorAxis)));
    rows.push_back(
        DescriptionRow(depth, kLabel, "inverse flattening,", FormatNumber(inverseFlattening)));
    rows.push_back(DescriptionRow(depth, kLabel, "semi minor axis,", FormatNumber(semiMinorAxis)));
    if (uom != nullptr)
        rows.push_back(DescriptionRow(depth, kLabel, "UOM,", uom->GetCodeAndName(",")));
}

void Ellipsoid::CollectReferencedErrors(std::vector<IntegrityError> &errors, int depth) const {
    CollectChildErrors(uom, errors, depth);
}

void Ellipsoid::CheckCompleteness() {
    if (uom == nullptr)
        AddIntegrityMessage("UOM is missing");
}

} // namespace Domain::EPSG
