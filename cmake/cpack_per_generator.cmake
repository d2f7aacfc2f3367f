# Read by cpack for each package it makes: the source release keeps the
# tree's own layout at its top, where the Debian package puts the programs
# under /usr.
if(CPACK_GENERATOR STREQUAL "TGZ")
  set(CPACK_PACKAGING_INSTALL_PREFIX "")
endif()
