# The layer's settings by name, read from the one list of them in
# platform/process/settings.h, so that a run of a program made by the build
# can start from none of them set: PLATFORM_UNSET_SETTINGS holds one
# `--unset=NAME` for each, for `cmake -E env`, before the ones the run sets.
file(READ ${CMAKE_CURRENT_LIST_DIR}/../platform/process/settings.h settings_header)
string(REGEX MATCHALL "X\\(PLATFORM_[A-Z_]+," setting_entries "${settings_header}")
set(PLATFORM_UNSET_SETTINGS)
foreach(entry ${setting_entries})
  string(REGEX REPLACE "X\\((PLATFORM_[A-Z_]+)," "\\1" name "${entry}")
  list(APPEND PLATFORM_UNSET_SETTINGS --unset=${name})
endforeach()
if(NOT PLATFORM_UNSET_SETTINGS)
  message(FATAL_ERROR "No settings found in platform/process/settings.h")
endif()
