# Units of measure, angle and value texts, data paths, code ranges, option records, recent codes.
list(APPEND ZELQ_EPSG_SOURCES
  src/Domain/EPSG/AngleTexts.cpp
  src/Domain/EPSG/CodeRanges.cpp
  src/Domain/EPSG/DataPaths.cpp
  src/Domain/EPSG/RecentCodes.cpp
  src/Domain/EPSG/UOM.cpp
)
list(APPEND ZELQ_TEST_EPSG_SOURCES
  tests/Domain/EPSG/AngleTexts_test.cpp
  tests/Domain/EPSG/CodeRanges_test.cpp
  tests/Domain/EPSG/DataPaths_test.cpp
  tests/Domain/EPSG/EntityOptions_test.cpp
  tests/Domain/EPSG/RecentCodes_test.cpp
  tests/Domain/EPSG/UOM_test.cpp
)
