# The Debian package of the four programs, with their desktop entries and
# icons: `cpack -G DEB` in a build folder that is built gives
# transform-exercises_VERSION_ARCH.deb. Its dependencies are what
# dpkg-shlibdeps finds the programs linked against (so packaging needs
# dpkg-dev and file). The programs go to /usr/bin, stripped.
set(CPACK_PACKAGE_NAME transform-exercises)
set(CPACK_PACKAGE_VENDOR "Transformation exercises")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "four animated drawings for learning 2D and 3D transformations")
set(CPACK_PACKAGE_DESCRIPTION
    "A turning grid (gridspin), a tilting grid (meshtilt), a tilting wave\nsurface (wavetilt) and a turning filled clover (cloverspin), drawn\nexactly to the pixel, each in a desktop window of its own.")
# No one address answers for the project; the reserved .invalid domain
# says so instead of inventing one.
set(CPACK_PACKAGE_CONTACT "Transformation exercises developers <developers@transform-exercises.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
