# What `cmake --install` puts where (the GNU install folders), and the Debian
# package CPack builds from it (scripts/package.sh). The build tree is not
# changed by any of this.
#
#   bin/quendra, bin/quendra-batch
#   share/quendra/quendra-defaults.ini       read by an installed program only here
#   share/quendra/translations/qtbase_de.qm  Qt's German texts the program loads
#   share/applications/quendra.desktop, share/icons/hicolor/scalable/apps/quendra.svg
#   share/man/man1/quendra.1.gz, quendra-batch.1.gz

install(TARGETS quendra quendra-batch RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/share/quendra-defaults.ini DESTINATION ${QUENDRA_INSTALL_DATADIR})

# Qt's German translation, as the build machine's Qt has it: the program
# looks for it in Qt's folder first, then in its own data folder.
set(QUENDRA_QT_GERMAN ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_TRANSLATIONS}/qtbase_de.qm)
if(EXISTS ${QUENDRA_QT_GERMAN})
  install(FILES ${QUENDRA_QT_GERMAN} DESTINATION ${QUENDRA_INSTALL_DATADIR}/translations)
else()
  message(WARNING "${QUENDRA_QT_GERMAN} is missing (Debian package qt6-translations-l10n): "
                  "the install brings no German texts of Qt's own dialogs")
endif()

install(FILES ${PROJECT_SOURCE_DIR}/share/quendra.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/share/icons/quendra.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# The man pages, compressed at build time (src/batch/CMakeLists.txt makes
# quendra-batch.1 from the program's own help table).
install(FILES ${PROJECT_BINARY_DIR}/man/quendra.1.gz ${PROJECT_BINARY_DIR}/man/quendra-batch.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The Debian package. Its dependencies are what the program needs at run
# time: the Qt libraries (found by dpkg-shlibdeps from the executables) and
# the client libraries the backends load when a database is opened, which
# no linker sees: Firebird's client with its embedded engine, MariaDB
# Connector/C and unixODBC. The ODBC drivers for SQL Server and MariaDB are
# recommended only.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quendra)
set(CPACK_PACKAGE_VENDOR "Quendra")
set(CPACK_PACKAGE_CONTACT "Quendra <quendra@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Werkbank für die Datenbanken der Geschäftsanwendungen")
set(CPACK_PACKAGE_DESCRIPTION
    "Quendra pflegt die relationalen Datenbanken hinter Geschäftsanwendungen: Firebird, Oracle, "
    "SQL Server und MariaDB. Mit dem Kommandozeilenwerkzeug quendra-batch.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION database)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Print support is named too: the linker drops it while nothing prints yet.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6printsupport6, libfbclient2, firebird3.0-server-core, libmariadb3, libodbc2")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "odbc-mariadb, tdsodbc")
set(CPACK_STRIP_FILES ON)
include(CPack)
