# Install rules (GNUInstallDirs) and the Debian package (cpack -G DEB).
#   bin/velmora, bin/orvalis-mrm
#   lib/orvalis-mrm/: the plug-in and the library it shares with the host, private to both, the
#     structure module orvalis-mrm loads for the commands that read a structure, and the mzML/mzXML
#     module it loads for the spectra it reads through ProteoWizard
#   share/applications/velmora.desktop and its icon, share/doc/orvalis-mrm/ (README, the docs/
#     and examples/ it links, the package's copyright)
# RPATHs are relative to the files themselves, so any prefix works: /usr, /usr/local, ~/.local.

set(ORV_INSTALL_PRIVATE_LIBDIR ${CMAKE_INSTALL_LIBDIR}/orvalis-mrm)
set(ORV_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/orvalis-mrm)
file(RELATIVE_PATH orv_bin_to_private ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR}/orvalis-mrm)

set(orv_programs orvalis-mrm)
set(orv_libraries orv_platform orv_structure_module orv_spectra_module)
if(TARGET velmora)
  list(APPEND orv_programs velmora)
  list(APPEND orv_libraries MakeOrvalisMethods)
endif()
# The programs find the private folder once installed and lib/ beside bin/ in the build tree.
set_target_properties(${orv_programs} PROPERTIES INSTALL_RPATH "$ORIGIN/${orv_bin_to_private}:$ORIGIN/../lib")
set_target_properties(${orv_libraries} PROPERTIES INSTALL_RPATH "$ORIGIN")

install(TARGETS ${orv_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS ${orv_libraries} LIBRARY DESTINATION ${ORV_INSTALL_PRIVATE_LIBDIR})
# The README's links (docs/..., examples/...) hold beside the installed README.
install(FILES README.md cmake/debian/copyright DESTINATION ${ORV_INSTALL_DOCDIR})
install(DIRECTORY docs/ DESTINATION ${ORV_INSTALL_DOCDIR}/docs)
install(DIRECTORY examples/ DESTINATION ${ORV_INSTALL_DOCDIR}/examples USE_SOURCE_PERMISSIONS)
if(TARGET velmora)
  install(FILES src/apps/velmora/velmora.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES src/apps/velmora/velmora.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvalis-mrm)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "MRM and IDA methods for a drug and its metabolites")
set(CPACK_PACKAGE_DESCRIPTION "The script plug-in that builds MRM and IDA acquisition methods for a drug and \
its metabolites, the host application stand-in velmora that runs it, and the command line orvalis-mrm.")
set(CPACK_PACKAGE_CONTACT "OrvalisMRM developers <orvalis-mrm@example.org>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# The dependencies are the Debian libraries the programs link (Qt 6, libstdc++, libX11), read
# from the binaries by dpkg-shlibdeps; the private folder holds our own.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libxml2 is loaded, not linked, when an SVG or TraML document is written: dpkg-shlibdeps does not
# see it, so it is named here (the computed ones are added to it).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libxml2")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${ORV_INSTALL_PRIVATE_LIBDIR})
set(CPACK_STRIP_FILES ON)
include(CPack)
