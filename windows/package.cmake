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

# Notepad and every other reader of the download's README.txt: CRLF after
# every line, the program list's as well as the template's, and no line
# longer than 76 columns. A longer line is broken at its spaces, and the
# lines it is broken into keep its indent.
set(README_WIDTH 76)
function(wrap_long_lines out text width)
  # A semicolon would split CMake's lists: it stands aside as a control
  # character while the text is taken apart.
  string(ASCII 1 semicolon)
  string(REPLACE ";" "${semicolon}" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(wrapped)
  foreach(line IN LISTS lines)
    string(LENGTH "${line}" length)
    if(length LESS_EQUAL width)
      list(APPEND wrapped "${line}")
      continue()
    endif()
    string(REGEX MATCH "^ *" indent "${line}")
    string(STRIP "${line}" words)
    string(REPLACE " " ";" words "${words}")
    set(current "${indent}")
    foreach(word IN LISTS words)
      if(current STREQUAL indent)
        string(APPEND current "${word}")
      else()
        string(LENGTH "${current} ${word}" length)
        if(length GREATER width)
          list(APPEND wrapped "${current}")
          set(current "${indent}${word}")
        else()
          string(APPEND current " ${word}")
        endif()
      endif()
    endforeach()
    list(APPEND wrapped "${current}")
  endforeach()
  list(JOIN wrapped "\n" text)
  string(REPLACE "${semicolon}" ";" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(README_TITLE "Transformation exercises ${PROJECT_VERSION} for Windows")
string(LENGTH "${README_TITLE}" length)
string(REPEAT "=" ${length} README_UNDERLINE)
file(READ ${CMAKE_CURRENT_LIST_DIR}/README.txt.in readme)
string(CONFIGURE "${readme}" readme @ONLY)
wrap_long_lines(readme "${readme}" ${README_WIDTH})
string(REPLACE "\r\n" "\n" readme "${readme}")
string(REPLACE "\n" "\r\n" readme "${readme}")
# Written only when it changes, so that a configure does not make the zip
# again for nothing.
set(readme_file ${CMAKE_BINARY_DIR}/README.txt)
set(written)
if(EXISTS ${readme_file})
  file(READ ${readme_file} written)
endif()
if(NOT written STREQUAL readme)
  file(WRITE ${readme_file} "${readme}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_CURRENT_LIST_DIR}/README.txt.in)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${CMAKE_BINARY_DIR}/LICENSE.txt COPYONLY)
install(FILES ${readme_file} ${CMAKE_BINARY_DIR}/LICENSE.txt DESTINATION .)

set(CPACK_PACKAGE_NAME transform-exercises)
set(CPACK_PACKAGE_VENDOR "Transformation exercises developers")
set(CPACK_PACKAGE_FILE_NAME transform-exercises-${PROJECT_VERSION}-win32)
set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES ON)
include(CPack)
