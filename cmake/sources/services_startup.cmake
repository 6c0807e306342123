# Opening the reference and user databases at start-up.
list(APPEND ZELQ_SERVICES_SOURCES
  src/Domain/EPSG/DatabaseStartup.cpp
)
list(APPEND ZELQ_TEST_SERVICES_SOURCES
  tests/Domain/EPSG/DatabaseStartup_test.cpp
)
