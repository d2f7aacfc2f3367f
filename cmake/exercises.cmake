# The exercises' table, programs/exercises.tsv, as the build reads it. Any
# part of the build includes this file for:
#
#   PROGRAMS                the programs' names, in the table's order;
#   EXERCISE_COLUMNS        the table's columns;
#   NAME_COLUMN             each field, the column's name in upper case
#                           (gridspin_CAPTION, gridspin_TIMER_MS, ...);
#   NAME_CLIENT_WIDTH and NAME_CLIENT_HEIGHT, from NAME_CLIENT;
#   NAME_SUMMARY_IN_SENTENCE  the summary as it reads inside a sentence
#                           ("A flat grid ..." becomes "a flat grid ...");
#   PROGRAM_COUNT           how many there are, as a word ("four") up to
#                           ten, and PROGRAM_COUNT_CAPITAL as it starts a
#                           sentence ("Four").
#
# The top CMakeLists.txt includes it once, before any folder, so that every
# folder sees these. The table is read again, and the build configured
# again, whenever it changes. The build also writes it out for the C++
# tests and benchmarks as exercises.h (the exercises_table library gives
# its folder): see cmake/exercises.h.in.

set(EXERCISES_TABLE ${PROJECT_SOURCE_DIR}/programs/exercises.tsv)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                                                           ${EXERCISES_TABLE})

# A row's fields as a list: the table has no semicolons, so its tabs can
# become the list's separators.
function(exercise_fields line out)
  if(line MATCHES ";")
    message(FATAL_ERROR "${EXERCISES_TABLE}: a semicolon in: ${line}")
  endif()
  string(REPLACE "\t" ";" fields "${line}")
  set(${out} "${fields}" PARENT_SCOPE)
endfunction()

file(STRINGS ${EXERCISES_TABLE} exercise_lines ENCODING UTF-8)
set(PROGRAMS)
set(EXERCISE_COLUMNS)
foreach(line IN LISTS exercise_lines)
  if(line MATCHES "^#" OR line STREQUAL "")
    continue()
  endif()
  exercise_fields("${line}" fields)
  if(NOT EXERCISE_COLUMNS)
    set(EXERCISE_COLUMNS ${fields})
    list(LENGTH EXERCISE_COLUMNS column_count)
    foreach(needed name scene client timer_ms ticks_10s caption title summary shows)
      if(NOT needed IN_LIST EXERCISE_COLUMNS)
        message(FATAL_ERROR "${EXERCISES_TABLE}: no column '${needed}'")
      endif()
    endforeach()
    continue()
  endif()
  list(LENGTH fields field_count)
  if(NOT field_count EQUAL column_count)
    message(FATAL_ERROR "${EXERCISES_TABLE}: ${field_count} fields, not ${column_count}, in: "
                        "${line}")
  endif()
  list(GET fields 0 program)
  if(NOT program MATCHES "^[a-z][a-z0-9_]*$" OR program IN_LIST PROGRAMS)
    message(FATAL_ERROR "${EXERCISES_TABLE}: '${program}' is not a new program name")
  endif()
  list(APPEND PROGRAMS ${program})
  foreach(column field IN ZIP_LISTS EXERCISE_COLUMNS fields)
    string(TOUPPER "${column}" column)
    set(${program}_${column} "${field}")
  endforeach()

  if(NOT ${program}_CLIENT MATCHES "^([0-9]+)x([0-9]+)$")
    message(FATAL_ERROR "${EXERCISES_TABLE}: ${program}'s client '${${program}_CLIENT}' is "
                        "not WIDTHxHEIGHT")
  endif()
  set(${program}_CLIENT_WIDTH ${CMAKE_MATCH_1})
  set(${program}_CLIENT_HEIGHT ${CMAKE_MATCH_2})
  foreach(number TIMER_MS TICKS_10S)
    if(NOT ${program}_${number} MATCHES "^[1-9][0-9]*$")
      message(FATAL_ERROR "${EXERCISES_TABLE}: ${program}'s ${number} is not a number")
    endif()
  endforeach()
  string(SUBSTRING "${${program}_SUMMARY}" 0 1 first)
  string(SUBSTRING "${${program}_SUMMARY}" 1 -1 rest)
  string(TOLOWER "${first}" first)
  set(${program}_SUMMARY_IN_SENTENCE "${first}${rest}")
endforeach()
if(NOT PROGRAMS)
  message(FATAL_ERROR "${EXERCISES_TABLE}: no exercises")
endif()
list(LENGTH PROGRAMS PROGRAM_COUNT)
if(PROGRAM_COUNT LESS_EQUAL 10)
  set(words one two three four five six seven eight nine ten)
  math(EXPR index "${PROGRAM_COUNT} - 1")
  list(GET words ${index} PROGRAM_COUNT)
endif()
string(SUBSTRING "${PROGRAM_COUNT}" 0 1 first)
string(SUBSTRING "${PROGRAM_COUNT}" 1 -1 rest)
string(TOUPPER "${first}" first)
set(PROGRAM_COUNT_CAPITAL "${first}${rest}")

# The table as C++ (exercises.h), rewritten only when it changes, so that
# what includes it is rebuilt only then.
function(exercise_cxx_string text out)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()
set(EXERCISE_ROWS)
foreach(program ${PROGRAMS})
  string(APPEND EXERCISE_ROWS
         "    {\"${program}\", \"${${program}_SCENE}\", ${${program}_CLIENT_WIDTH}, "
         "${${program}_CLIENT_HEIGHT}, ${${program}_TIMER_MS}, ${${program}_TICKS_10S},\n")
  foreach(column CAPTION TITLE SUMMARY)
    exercise_cxx_string("${${program}_${column}}" text)
    string(APPEND EXERCISE_ROWS "     ${text},\n")
  endforeach()
  string(APPEND EXERCISE_ROWS "    },\n")
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/exercises.h.in ${CMAKE_BINARY_DIR}/exercises/exercises.h
               @ONLY)
add_library(exercises_table INTERFACE)
target_include_directories(exercises_table INTERFACE ${CMAKE_BINARY_DIR}/exercises)
