# Core application records, the ini settings store, the settings accessor, the message boxes,
# the start-up hooks and the readers of window controls.
list(APPEND ZELQ_CORE_SOURCES
  src/App/ApplicationConstants.cpp
  src/App/IniSettings.cpp
  src/App/Settings.cpp)
list(APPEND ZELQ_TEST_CORE_SOURCES
  tests/App/ApplicationConstants_test.cpp
  tests/App/IniSettings_test.cpp
  tests/App/Settings_test.cpp)
# MessageBoxes.cpp is already in ZELQ_GUI_SOURCES.
list(APPEND ZELQ_GUI_SOURCES
  src/Gui/UiHooks.cpp)
list(APPEND ZELQ_TEST_GUI_SOURCES
  tests/Gui/MessageBoxes_test.cpp
  tests/Gui/UiHooks_test.cpp)
