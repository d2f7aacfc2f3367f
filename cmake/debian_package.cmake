# The Debian package of the programs, with their desktop entries and
# icons: `cpack -G DEB` in a build folder that is built gives
# transform-exercises_VERSION_ARCH.deb. Its dependencies are what
# dpkg-shlibdeps finds the programs linked against (so packaging needs
# dpkg-dev and file), and what transform-check runs on and runs: Python
# 3.11 (tomllib) with numpy, a C and a C++ compiler and pkg-config for the
# students' sources, and bubblewrap for the sandbox they run in. The
# programs go to /usr/bin, stripped.
set(CPACK_PACKAGE_NAME transform-exercises)
set(CPACK_PACKAGE_VENDOR "Transformation exercises")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "${PROGRAM_COUNT} animated drawings for learning 2D and 3D transformations")
# The long description names each program by its title ("a turning grid
# (gridspin), ..."), in lines of at most 72 characters.
set(named)
foreach(program ${PROGRAMS})
  string(TOLOWER "${${program}_TITLE}" title)
  list(APPEND named "a ${title} (${program})")
endforeach()
list(POP_BACK named last)
list(JOIN named ", " description)
if(description)
  string(APPEND description " and ")
endif()
string(APPEND description
       "${last}, drawn exactly to the pixel, each in a desktop window of its own.")
string(SUBSTRING "${description}" 0 1 first)
string(SUBSTRING "${description}" 1 -1 rest)
string(TOUPPER "${first}" first)
string(REPLACE " " ";" words "${first}${rest}")
set(CPACK_PACKAGE_DESCRIPTION)
set(line)
foreach(word ${words})
  string(LENGTH "${line} ${word}" length)
  if(line AND length GREATER 72)
    string(APPEND CPACK_PACKAGE_DESCRIPTION "${line}\n")
    set(line "${word}")
  elseif(line)
    string(APPEND line " ${word}")
  else()
    set(line "${word}")
  endif()
endforeach()
string(APPEND CPACK_PACKAGE_DESCRIPTION "${line}")
# No one address answers for the project; the reserved .invalid domain
# says so instead of inventing one.
set(CPACK_PACKAGE_CONTACT "Transformation exercises developers <developers@transform-exercises.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "python3 (>= 3.11), python3-numpy, gcc | c-compiler, g++ | c++-compiler, pkgconf | pkg-config, bubblewrap")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)

# The source release: `cpack --config build/release/CPackSourceConfig.cmake`
# gives transform-exercises-VERSION.tar.gz, the checkout without its
# builds, outputs and history, which builds and tests with ./run and ./test.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME transform-exercises-${PROJECT_VERSION})
string(REPLACE "." "\\." source_root "${PROJECT_SOURCE_DIR}")
set(CPACK_SOURCE_IGNORE_FILES
    "^${source_root}/\\.git/" "^${source_root}/\\.git$" "^${source_root}/build/"
    "^${source_root}/captures/" "^${source_root}/recordings/")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cpack_per_generator.cmake)
include(CPack)
