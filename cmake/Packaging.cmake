# The packages: "cmake --build --preset X --target dist" runs package.sh; on Linux,
# CPack's DEB generator packs kestrix-cli, its man page and the demo database
# (package.sh calls it on an optimised build).
add_custom_target(dist COMMAND ${PROJECT_SOURCE_DIR}/package.sh
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} USES_TERMINAL VERBATIM)

if(WIN32 OR NOT TARGET kestrix-cli)
  return()
endif()
include(GNUInstallDirs)
# cpack builds only what it installs.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
install(TARGETS kestrix-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The installed tool keeps each user's data in ~/.local/share/kestrix, which starts
# with copies of the signature and rule databases.
install(FILES ${PROJECT_SOURCE_DIR}/data/Signature.ZEQGuard ${PROJECT_SOURCE_DIR}/data/Datnet.mdb
              ${PROJECT_SOURCE_DIR}/data/readme.txt
        DESTINATION ${CMAKE_INSTALL_DATADIR}/kestrix)
set(manPage ${CMAKE_BINARY_DIR}/kestrix-cli.1.gz)
add_custom_command(OUTPUT ${manPage}
  COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/packaging/kestrix-cli.1 > ${manPage}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/kestrix-cli.1 VERBATIM)
add_custom_target(kestrix_cli_man ALL DEPENDS ${manPage})
add_dependencies(kestrix-cli kestrix_cli_man)
install(FILES ${manPage} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_PACKAGE_NAME kestrix-cli)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Kestrix 开发组 <support@kestrix.example>")
set(CPACK_PACKAGE_VENDOR Kestrix)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Kestrix command-line scanner: fingerprint scan, quarantine, signature database")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
