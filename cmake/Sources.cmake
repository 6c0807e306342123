# Source lists of every target. Each area of the code keeps its own fragment under
# cmake/sources/ that appends to the lists below; fragments are read in name order.

set(ZELQ_CORE_SOURCES src/Utils/DateTime.cpp src/Utils/UiHooks.cpp)
set(ZELQ_EPSG_SOURCES)
set(ZELQ_DB_SOURCES)
set(ZELQ_COORDOPS_SOURCES)
set(ZELQ_SERVICES_SOURCES)
set(ZELQ_GUI_SOURCES src/Gui/MessageBoxes.cpp)
set(ZELQ_PROGRAM_SOURCES src/Kelvarin.cpp)
set(ZELQ_TOOL_BUILD_REFDB_SOURCES)

set(ZELQ_TEST_SUPPORT_SOURCES tests/support/TestSupport.cpp)
set(ZELQ_TEST_CORE_SOURCES tests/Utils/DateTime_test.cpp)
set(ZELQ_TEST_EPSG_SOURCES)
set(ZELQ_TEST_DB_SOURCES)
set(ZELQ_TEST_COORDOPS_SOURCES)
set(ZELQ_TEST_SERVICES_SOURCES)
set(ZELQ_TEST_GUI_SOURCES)

file(GLOB ZELQ_SOURCE_FRAGMENTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/sources/*.cmake)
list(SORT ZELQ_SOURCE_FRAGMENTS)
foreach(fragment IN LISTS ZELQ_SOURCE_FRAGMENTS)
  include(${fragment})
endforeach()
