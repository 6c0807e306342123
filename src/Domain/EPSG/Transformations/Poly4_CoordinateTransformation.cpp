// Reversible polynomial of degree 4 (EPSG 9651).
#include "Domain/EPSG/Transformations/Poly4_CoordinateTransformation.h"

namespace Domain::EPSG {

namespace {
constexpr double DegreesPerRadian = 57.29577951308232;
constexpr double RadiansPerDegree = 0.017453292519943295;

// Parameters of the terms in the order of Poly4_CoordinateTransformation::TermCount: U, V, U2,
// UV, V2, U3, U2V, UV2, V3, U4, U3V, U2V2, UV3, V4.
constexpr PC ACodes[Poly4_CoordinateTransformation::TermCount] = {
    PC::Au1v0, PC::Au0v1, PC::Au2v0, PC::Au1v1, PC::Au0v2, PC::Au3v0, PC::Au2v1,
    PC::Au1v2, PC::Au0v3, PC::Au4v0, PC::Au3v1, PC::Au2v2, PC::Au1v3, PC::Au0v4};
constexpr PC BCodes[Poly4_CoordinateTransformation::TermCount] = {
    PC::Bu1v0, PC::Bu0v1, PC::Bu2v0, PC::Bu1v1, PC::Bu0v2, PC::Bu3v0, PC::Bu2v1,
    PC::Bu1v2, PC::Bu0v3, PC::Bu4v0, PC::Bu3v1, PC::Bu2v2, PC::Bu1v3, PC::Bu0v4};

// c0 + the fourteen terms, summed in their order; the powers of U and V are formed once.
inline double Evaluate(double c0, const double *c, const double (&t)[14])
{
    double sum = c0;
    for (int i = 0; i < 14; ++i)
        sum += c[i] * t[i];
    return sum;
}
} // namespace

Poly4_CoordinateTransformation::Poly4_CoordinateTransformation(CoordOp *operation, bool reverse)
    : CoordinateTransformation(operation, reverse)
{
    m_requiredParameterCount = 33;
}

void Poly4_CoordinateTransformation::ReadParameters()
{
    // The loader delivers the evaluation point in radians; the polynomial works in degrees.
    m_evaluationLatitude = Parameter(PC::Ordinate1OfEvaluationPoint) * DegreesPerRadian;
    m_evaluationLongitude = Parameter(PC::Ordinate2OfEvaluationPoint) * DegreesPerRadian;
    m_m = Parameter(PC::ScalingFactorForCoordDifferences);
    m_A0 = Parameter(PC::A0);
    m_B0 = Parameter(PC::B0);
    for (int i = 0; i < TermCount; ++i) {
        m_A[i] = Parameter(ACodes[i]);
        m_B[i] = Parameter(BCodes[i]);
    }
}

bool Poly4_CoordinateTransformation::Transform(double &lat, double &lon, double &, double &,
                                               double &, double &)
{
    double latitude = lat * DegreesPerRadian;
    double longitude = lon * DegreesPerRadian;
    const double U = m_m * (latitude - m_evaluationLatitude);
    const double V = m_m * (longitude - m_evaluationLongitude);
    const double U2 = U * U, V2 = V * V, UV = U * V;
    const double terms[TermCount] = {U,          V,        U2,      UV,      V2,
                                     U2 * U,     U2 * V,   U * V2,  V2 * V,  U2 * U2,
                                     U2 * UV,    U2 * V2,  UV * V2, V2 * V2};
    const double dLat = Evaluate(m_A0, m_A, terms);
    const double dLon = Evaluate(m_B0, m_B, terms);
    latitude += dLat;
    longitude += dLon;
    lat = latitude * RadiansPerDegree;
    lon = longitude * RadiansPerDegree;
    return true;
}

} // namespace Domain::EPSG
