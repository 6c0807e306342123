# Grid-shift files: the NTv2 grid library with its grid handle, and the NADCON grid reader.
list(APPEND ZELQ_COORDOPS_SOURCES
  src/Domain/EPSG/NTv2GridFile.cpp
  src/Domain/EPSG/NTv2Interpolation.cpp
  src/Domain/EPSG/NTv2.cpp
  src/Domain/EPSG/Nadcon.cpp
)
list(APPEND ZELQ_TEST_COORDOPS_SOURCES
  tests/Domain/EPSG/NTv2_test.cpp
  tests/Domain/EPSG/Nadcon_test.cpp
)
list(APPEND ZELQ_TEST_COORDOPS_SOURCES
  tests/Domain/EPSG/NTv2Writers_test.cpp
)
