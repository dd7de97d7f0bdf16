# The Debian package of the library: `cpack -G DEB` in a build folder makes
# ondul_VERSION_ARCH.deb from the install rules (the library under both
# names in /usr/lib, the documentation and the examples in
# /usr/share/doc/ondul), with its run-time dependencies found by
# dpkg-shlibdeps and Regina recommended. For a library in /usr/lib CPack
# writes the postinst and postrm scripts that run ldconfig.
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/ondul)
# Debian's name for the licence of a package.
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/ondul
        RENAME copyright)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/ondul/docs)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/ondul/examples)

set(CPACK_PACKAGE_NAME ondul)
# The version the banner of WavLoadFuncs prints.
set(CPACK_PACKAGE_VERSION 0.09)
set(CPACK_PACKAGE_CONTACT "Ondul developers <ondul@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "audio workbench for REXX: WAV and sound files, editing, effects, spectra")
# The long description, below the summary.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Ondul is an external function package for REXX (Regina) that reads and
writes WAV files, imports and exports sound files of any common format
(FLAC, MP3, Ogg, AIFF), edits, generates, filters, analyses and gates
16-bit audio held in memory buffers, measures its levels and plays it on
the default sound device. A script loads it with
call RxFuncAdd 'WavLoadFuncs', 'Ondul', 'WavLoadFuncs'.")
set(CPACK_DEBIAN_PACKAGE_SECTION interpreters)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# libsndfile1, libsoxr0, libfftw3-double3, libasound2 and the C and C++
# runtimes, with the versions this build was linked against.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The library works in any interpreter that offers the SAA API and links
# against none; Regina is the one it is built and tested with, and apt
# installs recommendations by default.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS regina-rexx)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
