# EPSG data access: the transaction unit of the data-access objects, the standard records and
# the entity factory (the per-table data-access objects and filters are listed with the
# database core), and their tests on a small reference-database fixture.
list(APPEND ZELQ_DB_SOURCES
  src/Domain/EPSG/DAOTransaction.cpp
  src/Domain/EPSG/Epsg_db_utils.cpp
  src/Domain/EPSG/Epsg_entityfactory.cpp
)
list(APPEND ZELQ_TEST_DB_SOURCES
  tests/DB/RefDbFixture.cpp
  tests/Domain/EPSG/CRSDataAccess_DB_test.cpp
  tests/Domain/EPSG/CoordOpDataAccess_DB_test.cpp
  tests/Domain/EPSG/Filters_DB_test.cpp
  tests/Domain/EPSG/StandardRecords_DB_test.cpp
)
