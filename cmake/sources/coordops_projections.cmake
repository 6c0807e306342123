# Map projections: the base class, the factory and the conic, cylindrical and polar projections.
list(APPEND ZELQ_COORDOPS_SOURCES
  src/Domain/EPSG/Projection.cpp
  src/Domain/EPSG/ProjectionFactory.cpp
  src/Domain/EPSG/Lambert_Projection.cpp
  src/Domain/EPSG/Mercator_Projection.cpp
  src/Domain/EPSG/CS_Projection.cpp
  src/Domain/EPSG/TM_Projection.cpp
  src/Domain/EPSG/TM_SO_Projection.cpp
  src/Domain/EPSG/PS_Projection.cpp
)
list(APPEND ZELQ_TEST_COORDOPS_SOURCES
  tests/Domain/EPSG/Projection_test.cpp
  tests/Domain/EPSG/ProjectionExamples_test.cpp
  tests/Domain/EPSG/ConicCylindricalPolar_test.cpp
)
