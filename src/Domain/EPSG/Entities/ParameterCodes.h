// EPSG coordinate operation parameter codes: the parameters the map projections and the
// coordinate transformations read from an operation's parameter values, keyed by their EPSG
// code. Values found in the database under other codes are still loaded (as PC(code)); these are
// the ones the methods know by name.
#pragma once

namespace Domain::EPSG {

enum class PC : int {
    // Time-dependent Helmert transformations: rates of change and the epoch they refer to.
    RateXAxisTranslation = 1040,
    RateYAxisTranslation = 1041,
    RateZAxisTranslation = 1042,
    RateXAxisRotation = 1043,
    RateYAxisRotation = 1044,
    RateZAxisRotation = 1045,
    RateScaleDifference = 1046,
    ParameterReferenceEpoch = 1047,

    // Offsets, Helmert and Molodensky-Badekas transformations.
    LatitudeOffset = 8601,
    LongitudeOffset = 8602,
    GeoidHeight = 8604,
    XAxisTranslation = 8605,
    YAxisTranslation = 8606,
    ZAxisTranslation = 8607,
    XAxisRotation = 8608,
    YAxisRotation = 8609,
    ZAxisRotation = 8610,
    ScaleDifference = 8611,
    Ordinate1OfEvaluationPoint = 8617,
    Ordinate2OfEvaluationPoint = 8618,
    Ordinate3OfEvaluationPoint = 8667,

    // Reversible polynomial of degree 4: the constant terms A0 (latitude) and B0 (longitude),
    // the coefficients of the terms u^i v^j, and the scaling of the coordinate differences.
    A0 = 8623,
    Au0v3 = 8632,
    Au4v0 = 8633,
    Au3v1 = 8634,
    Au2v2 = 8635,
    Au1v3 = 8636,
    Au0v4 = 8637,
    B0 = 8639,
    Bu1v1 = 8643,
    Bu0v2 = 8644,
    Bu3v0 = 8645,
    Bu2v1 = 8646,
    Bu1v2 = 8647,
    Bu0v3 = 8648,
    Bu4v0 = 8649,
    Bu3v1 = 8650,
    Bu2v2 = 8651,
    Bu1v3 = 8652,
    Bu0v4 = 8653,
    ScalingFactorForCoordDifferences = 8696,
    Au1v0 = 8716,
    Au0v1 = 8717,
    Au2v0 = 8718,
    Au1v1 = 8719,
    Au0v2 = 8720,
    Au3v0 = 8721,
    Au2v1 = 8722,
    Au1v2 = 8723,
    Bu1v0 = 8724,
    Bu0v1 = 8725,
    Bu2v0 = 8726,

    // Seismic bin grids.
    BinGridOriginI = 8733,
    BinGridOriginJ = 8734,
    BinGridOriginEasting = 8735,
    BinGridOriginNorthing = 8736,
    ScaleFactorOfBinGrid = 8737,
    BinWidthOnIAxis = 8738,
    BinWidthOnJAxis = 8739,
    MapGridBearingOfBinGridJAxis = 8740,
    BinNodeIncrementOnIAxis = 8741,
    BinNodeIncrementOnJAxis = 8742,

    // Map projections.
    LatitudeOfNaturalOrigin = 8801,
    LongitudeOfNaturalOrigin = 8802,
    ScaleFactorAtNaturalOrigin = 8805,
    FalseEasting = 8806,
    FalseNorthing = 8807,
    LatitudeOfProjectionCentre = 8811,
    LongitudeOfProjectionCentre = 8812,
    AzimuthOfInitialLine = 8813,
    AngleFromRectifiedToSkewGrid = 8814,
    ScaleFactorOnInitialLine = 8815,
    EastingAtProjectionCentre = 8816,
    NorthingAtProjectionCentre = 8817,
    LatitudeOfFalseOrigin = 8821,
    LongitudeOfFalseOrigin = 8822,
    LatitudeOf1stStandardParallel = 8823,
    LatitudeOf2ndStandardParallel = 8824,
    EastingAtFalseOrigin = 8826,
    NorthingAtFalseOrigin = 8827,
    LatitudeOfStandardParallel = 8832,
    LongitudeOfOrigin = 8833,
};

} // namespace Domain::EPSG
