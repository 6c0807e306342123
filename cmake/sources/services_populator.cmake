# Reference data populator: the populator and its generated reference rows
# (tools/generate_populator_rows.py writes EPSG_DB_PopulatorRows.cpp).
list(APPEND ZELQ_SERVICES_SOURCES
  src/Domain/EPSG/EPSG_DB_Populator.cpp
  src/Domain/EPSG/EPSG_DB_PopulatorRows.cpp
)
list(APPEND ZELQ_TEST_SERVICES_SOURCES
  tests/Domain/EPSG/Populator_test.cpp
)
