// Reversible polynomial of degree 4 (EPSG 9651).
#include "Domain/EPSG/Poly4_CoordinateTransformation.h"

namespace Domain::EPSG {

namespace {
constexpr double DegreesPerRadian = 57.29577951308232;
constexpr double RadiansPerDegree = 0.017453292519943295;

constexpr PC A0Code = static_cast<PC>(8623);
constexpr PC B0Code = static_cast<PC>(8639);
// EPSG codes of the terms in the order of Poly4_CoordinateTransformation::TermCount.
constexpr int ACodes[Poly4_CoordinateTransformation::TermCount] = {
    8716, 8717, 8718, 8719, 8720, 8721, 8722, 8723, 8632, 8633, 8634, 8635, 8636, 8637};
constexpr int BCodes[Poly4_CoordinateTransformation::TermCount] = {
    8724, 8725, 8726, 8643, 8644, 8645, 8646, 8647, 8648, 8649, 8650, 8651, 8652, 8653};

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
    // 33 is every value ReadParameters reads: the two ordinates of the evaluation point, the
    // scaling factor, A0 and B0, and fourteen A and fourteen B coefficients (2 + 1 + 2 + 14 + 14).
    m_requiredParameterCount = 33;
}

void Poly4_CoordinateTransformation::ReadParameters()
{
    // The loader delivers the evaluation point in radians; the polynomial works in degrees.
    m_evaluationLatitude = Parameter(TP::Ordinate1OfEvaluationPoint) * DegreesPerRadian;
    m_evaluationLongitude = Parameter(TP::Ordinate2OfEvaluationPoint) * DegreesPerRadian;
    m_m = Parameter(TP::ScalingFactorForCoordDifferences);
    m_A0 = Parameter(A0Code);
    m_B0 = Parameter(B0Code);
    // The same index i ties ACodes[i] and BCodes[i] to terms[i] in Transform, so the code tables
    // and the terms array must keep the same order.
    for (int i = 0; i < TermCount; ++i) {
        m_A[i] = Parameter(static_cast<PC>(ACodes[i]));
        m_B[i] = Parameter(static_cast<PC>(BCodes[i]));
    }
}

// Only lat and lon are read and rewritten, in radians; the other four references are ignored, and
// the result is always true.
bool Poly4_CoordinateTransformation::Transform(double &lat, double &lon, double &, double &,
                                               double &, double &)
{
    double latitude = lat * DegreesPerRadian;
    double longitude = lon * DegreesPerRadian;
    // U and V are the degree offsets from the evaluation point, scaled by m; for example, m = 1
    // with latitude 1° above the point gives U = 1.
    const double U = m_m * (latitude - m_evaluationLatitude);
    const double V = m_m * (longitude - m_evaluationLongitude);
    const double U2 = U * U, V2 = V * V, UV = U * V;
    const double terms[TermCount] = {U,          V,        U2,      UV,      V2,
                                     U2 * U,     U2 * V,   U * V2,  V2 * V,  U2 * U2,
                                     U2 * UV,    U2 * V2,  UV * V2, V2 * V2};
    // The polynomial yields a shift in degrees, added to the degree coordinates before they are
    // converted back to radians.
    const double dLat = Evaluate(m_A0, m_A, terms);
    const double dLon = Evaluate(m_B0, m_B, terms);
    latitude += dLat;
    longitude += dLon;
    lat = latitude * RadiansPerDegree;
    lon = longitude * RadiansPerDegree;
    return true;
}

} // namespace Domain::EPSG
