# Coordinate transformations: the base class and factory and every method class.
list(APPEND ZELQ_COORDOPS_SOURCES
  src/Domain/EPSG/CoordinateTransformation.cpp
  src/Domain/EPSG/CoordinateTransformationFactory.cpp
  src/Domain/EPSG/CartesianCoordinateTransformation.cpp
  src/Domain/EPSG/Geocentric_CoordinateTransformation.cpp
  src/Domain/EPSG/Parm7_CoordinateTransformation.cpp
  src/Domain/EPSG/Molodensky_Badekas_CoordinateTransformation.cpp
  src/Domain/EPSG/TD_Geocen_CoordinateTransformation.cpp
  src/Domain/EPSG/LR_CoordinateTransformation.cpp
  src/Domain/EPSG/GeogGeocen_CoordinateTransformation.cpp
  src/Domain/EPSG/Geographic2DOffsets_CoordinateTransformation.cpp
  src/Domain/EPSG/Geographic3Dto2D_CoordinateTransformation.cpp
  src/Domain/EPSG/Poly4_CoordinateTransformation.cpp
  src/Domain/EPSG/NTv2_CoordinateTransformation.cpp
  src/Domain/EPSG/Nadcon_CoordinateTransformation.cpp
  src/Domain/EPSG/Concatenated_CoordinateTransformation.cpp
  src/Domain/EPSG/SeismicBinGridCoordinateTransformation.cpp
  src/Domain/EPSG/SeismicBinGridJPlus90_CoordinateTransformation.cpp
  src/Domain/EPSG/SeismicBinGridJMinus90_CoordinateTransformation.cpp
)
list(APPEND ZELQ_TEST_COORDOPS_SOURCES
  tests/Domain/EPSG/Transformations_test.cpp
  tests/Domain/EPSG/GeocentricTransformations_test.cpp
  tests/Domain/EPSG/GridTransformations_test.cpp
)
