# The Windows download: `cmake --build --preset windows --target package`
# gives transform-exercises-VERSION-win32.zip, one folder holding the four
# programs, README.txt in plain words and the licence.
set(PROGRAM_LIST)
foreach(program ${PROGRAMS})
  string(APPEND PROGRAM_LIST
         "${program}.exe - ${${program}_TITLE}\n"
         "    Shows ${${program}_SHOWS}.\n"
         "    Its window caption \"${${program}_CAPTION}\" means\n"
         "    \"${${program}_CAPTION_MEANS}\".\n\n")
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/README.txt.in ${CMAKE_BINARY_DIR}/README.txt @ONLY
               NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${CMAKE_BINARY_DIR}/LICENSE.txt COPYONLY)
install(FILES ${CMAKE_BINARY_DIR}/README.txt ${CMAKE_BINARY_DIR}/LICENSE.txt DESTINATION .)

set(CPACK_PACKAGE_NAME transform-exercises)
set(CPACK_PACKAGE_VENDOR "Transformation exercises developers")
set(CPACK_PACKAGE_FILE_NAME transform-exercises-${PROJECT_VERSION}-win32)
set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES ON)
include(CPack)
