# Each Windows program's resources: its icon (windows/icons/PROGRAM.ico,
# made by the release build from the program's own frame, as the desktop
# icons are; the windows_icons target there refreshes them, and a test
# holds them equal) and its version block.
enable_language(RC)
string(REPLACE "." "," VERSION_COMMAS "${PROJECT_VERSION},0")
foreach(PROGRAM ${PROGRAMS})
  set(ICON ${PROJECT_SOURCE_DIR}/windows/icons/${PROGRAM}.ico)
  set(TITLE "${${PROGRAM}_TITLE}")
  set(SUMMARY_LOWER "${${PROGRAM}_SUMMARY_IN_SENTENCE}")
  configure_file(${PROJECT_SOURCE_DIR}/windows/program.rc.in
                 ${CMAKE_CURRENT_BINARY_DIR}/${PROGRAM}.rc @ONLY)
  target_sources(${PROGRAM} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${PROGRAM}.rc)
  set_property(SOURCE ${CMAKE_CURRENT_BINARY_DIR}/${PROGRAM}.rc APPEND PROPERTY
               OBJECT_DEPENDS ${ICON})
endforeach()
