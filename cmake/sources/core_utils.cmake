# Core utilities: paths, files, strings, version, angles, mathematics, math errors, series.
list(APPEND ZELQ_CORE_SOURCES
  src/Utils/Angularutils.cpp
  src/Utils/Fileutils.cpp
  src/Utils/MathError.cpp
  src/Utils/Mathutils.cpp
  src/Utils/Pathutils.cpp
  src/Utils/SeriesStats.cpp
  src/Utils/Stringutils.cpp
  src/Utils/Systemutils.cpp
  src/Utils/Versioninfoutils.cpp
  src/Utils/Vectorutils.cpp
)
list(APPEND ZELQ_TEST_CORE_SOURCES
  tests/Utils/Angularutils_test.cpp
  tests/Utils/Fileutils_test.cpp
  tests/Utils/MathError_test.cpp
  tests/Utils/Mathutils_test.cpp
  tests/Utils/Pathutils_test.cpp
  tests/Utils/SeriesStats_test.cpp
  tests/Utils/Stringutils_test.cpp
  tests/Utils/Versioninfoutils_test.cpp
)
