# Reference-database builder: the library code that turns an EPSG dataset in PROJ's SQLite layout
# into the program's reference database, and the command-line tool around it.
list(APPEND ZELQ_SERVICES_SOURCES
  src/Domain/EPSG/ReferenceDatabaseBuilder.cpp
)
list(APPEND ZELQ_TOOL_BUILD_REFDB_SOURCES
  src/Tools/BuildReferenceDatabase.cpp
)
list(APPEND ZELQ_TEST_SERVICES_SOURCES
  tests/Domain/EPSG/ReferenceDatabaseBuilder_test.cpp
)
