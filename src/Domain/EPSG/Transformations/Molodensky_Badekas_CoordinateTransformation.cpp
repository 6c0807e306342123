// Molodensky-Badekas transformation (EPSG 1034, 1039, 9636 coordinate frame; 1061, 1062, 1063
// position vector).
#include "Domain/EPSG/Transformations/Molodensky_Badekas_CoordinateTransformation.h"

#include "Utils/Mathutils.h"

namespace Domain::EPSG {

namespace {
// Only these three are position-vector codes; every other code this class is made for builds the
// coordinate-frame matrix below.
bool IsPositionVectorMethod(int code) { return code == 1061 || code == 1062 || code == 1063; }
} // namespace

Molodensky_Badekas_CoordinateTransformation::Molodensky_Badekas_CoordinateTransformation(
    CoordOp *operation, bool reverse)
    : CartesianCoordinateTransformation(operation, reverse)
{
    // The parameters are kept as stored, because the reverse branch of TransformGeocentric inverts
    // the forward formula itself rather than negating translations and rotations.
    m_negateReversibleParameters = false;
    // Three translations, three rotations, the scale difference and three ordinates of the
    // evaluation point.
    m_requiredParameterCount = 10;
}

void Molodensky_Badekas_CoordinateTransformation::ReadParameters()
{
    m_T[0] = Parameter(PC::XAxisTranslation);
    m_T[1] = Parameter(PC::YAxisTranslation);
    m_T[2] = Parameter(PC::ZAxisTranslation);
    const double rx = Parameter(PC::XAxisRotation);
    const double ry = Parameter(PC::YAxisRotation);
    const double rz = Parameter(PC::ZAxisRotation);
    m_scaleDifference = Parameter(PC::ScaleDifference);
    m_P[0] = Parameter(PC::Ordinate1OfEvaluationPoint);
    m_P[1] = Parameter(PC::Ordinate2OfEvaluationPoint);
    m_P[2] = Parameter(PC::Ordinate3OfEvaluationPoint);

    DoubleMatrix R;
    // This is the small-angle rotation matrix, and the coordinate-frame form has the rotation
    // signs swapped.
    if (IsPositionVectorMethod(MethodCode()))
        R = {{1.0, -rz, ry}, {rz, 1.0, -rx}, {-ry, rx, 1.0}};
    else
        R = {{1.0, rz, -ry}, {-rz, 1.0, rx}, {ry, -rx, 1.0}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m_R[i][j] = R[i][j];

    // The inverse is formed once here; R itself stays as built, so no point depends on the
    // points transformed before it.
    DoubleMatrix inverse = R;
    // When R is singular, the recorded error makes the factory refuse the object, so no point ever
    // reaches the reverse branch.
    if (!InvertMatrix(inverse)) {
        SetError("Molodensky-Badekas rotation matrix cannot be inverted");
        return;
    }
    // Q equals R⁻¹/(1+dS), so one product in reverse undoes both scale and rotation.
    const DoubleMatrix Q = MultiplyMatrixByScalar(inverse, 1.0 / (1.0 + m_scaleDifference));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m_Q[i][j] = Q[i][j];
}

void Molodensky_Badekas_CoordinateTransformation::TransformGeocentric(double &X, double &Y,
                                                                      double &Z) const
{
    const double V[3] = {X, Y, Z};
    double out[3];
    // Forwards, X' = (1+dS)·R·(X−P) + P + T.
    if (!m_reverse) {
        const double M = 1.0 + m_scaleDifference;
        const double D[3] = {V[0] - m_P[0], V[1] - m_P[1], V[2] - m_P[2]};
        for (int i = 0; i < 3; ++i)
            out[i] = M * (m_R[i][0] * D[0] + m_R[i][1] * D[1] + m_R[i][2] * D[2]) + m_P[i] + m_T[i];
    } else {
        // In reverse, X = P + Q·(X'−P−T), the exact inverse: with R identity, dS 0 and T
        // (100,0,0), X' 1100 gives 1000.
        const double D[3] = {V[0] - m_P[0] - m_T[0], V[1] - m_P[1] - m_T[1],
                             V[2] - m_P[2] - m_T[2]};
        for (int i = 0; i < 3; ++i)
            out[i] = m_P[i] + m_Q[i][0] * D[0] + m_Q[i][1] * D[1] + m_Q[i][2] * D[2];
    }
    // The point is written only after all three outputs exist, since each output reads every input
    // ordinate.
    X = out[0];
    Y = out[1];
    Z = out[2];
}

} // namespace Domain::EPSG
