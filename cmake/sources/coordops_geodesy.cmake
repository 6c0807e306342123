# Geodetic computations and the oblique, polyconic and equal-area projections.
list(APPEND ZELQ_COORDOPS_SOURCES
  src/Domain/EPSG/Epsg_geo.cpp
  src/Domain/EPSG/OS_Projection.cpp
  src/Domain/EPSG/NZMG_Projection.cpp
  src/Domain/EPSG/OM_Projection.cpp
  src/Domain/EPSG/AmPoly_Projection.cpp
  src/Domain/EPSG/Albers_EA_Projection.cpp
  src/Domain/EPSG/Lambert_Az_EA_Projection.cpp
)
list(APPEND ZELQ_TEST_COORDOPS_SOURCES
  tests/Domain/EPSG/Geodesy_test.cpp
  tests/Domain/EPSG/ObliqueProjections_test.cpp
  tests/Domain/EPSG/ConicAzimuthalProjections_test.cpp
)
