# EPSG entity model: entity types and name tables, records, method codes, the entity base and
# the entity classes (except the unit of measure).
list(APPEND ZELQ_EPSG_SOURCES
  src/Domain/EPSG/EntityTypes.cpp
  src/Domain/EPSG/EntityRecords.cpp
  src/Domain/EPSG/MethodCodes.cpp
  src/Domain/EPSG/Entity.cpp
  src/Domain/EPSG/Area.cpp
  src/Domain/EPSG/CoordAxis.cpp
  src/Domain/EPSG/CoordAxisName.cpp
  src/Domain/EPSG/CoordOp.cpp
  src/Domain/EPSG/CoordOpMethod.cpp
  src/Domain/EPSG/CoordOpParm.cpp
  src/Domain/EPSG/CoordOpParmVal.cpp
  src/Domain/EPSG/CoordRefSys.cpp
  src/Domain/EPSG/CoordSys.cpp
  src/Domain/EPSG/Datum.cpp
  src/Domain/EPSG/DatumEnsembleMember.cpp
  src/Domain/EPSG/Ellipsoid.cpp
  src/Domain/EPSG/Extent.cpp
  src/Domain/EPSG/PrimeMeridian.cpp
  src/Domain/EPSG/Scope.cpp
  src/Domain/EPSG/Usage.cpp)
list(APPEND ZELQ_TEST_EPSG_SOURCES
  tests/Domain/EPSG/EntityTypes_test.cpp
  tests/Domain/EPSG/MethodCodes_test.cpp
  tests/Domain/EPSG/Entity_test.cpp
  tests/Domain/EPSG/CoordAxis_test.cpp
  tests/Domain/EPSG/CoordOp_test.cpp
  tests/Domain/EPSG/CoordRefSys_test.cpp
  tests/Domain/EPSG/Datum_test.cpp
  tests/Domain/EPSG/Ellipsoid_test.cpp)
