# Unpacks the Windows download into a folder of its own, emptied first:
#   cmake -DZIP=transform-exercises-VERSION-win32.zip -DINTO=FOLDER -P unpack_download.cmake
if(NOT EXISTS "${ZIP}")
  message(FATAL_ERROR "${ZIP} is missing: cmake --preset windows && "
                      "cmake --build --preset windows --target package")
endif()
file(REMOVE_RECURSE "${INTO}")
file(MAKE_DIRECTORY "${INTO}")
file(ARCHIVE_EXTRACT INPUT "${ZIP}" DESTINATION "${INTO}")
