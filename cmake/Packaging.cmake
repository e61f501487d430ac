# The Debian package (cpack -G DEB, run by scripts/package) and the desktop
# files that only an installed console needs: the manual pages, the AppStream
# metainfo and tq80-sim's systemd unit. Included last from the top-level
# CMakeLists.txt, so every program target is known here.

# The command-line tool, once it is built, travels in the same package.
if(TARGET kestrel)
  install(TARGETS kestrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# The German catalog, for sites that point machine.ini's ViewerPath at it.
install(FILES ${CMAKE_SOURCE_DIR}/src/res/de/strings.txt DESTINATION ${CMAKE_INSTALL_DATADIR}/kestrel-viewer/de)

# Manual pages, compressed as Debian keeps them (gzip -n: no name or time
# stamp in the header, so the same page gives the same bytes). Every page of
# packaging/man/ and a page beside the command-line tool's sources.
find_program(KESTREL_GZIP gzip)
file(GLOB kestrel_man_pages CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/packaging/man/*.1 ${CMAKE_SOURCE_DIR}/src/cli/*.1)
set(kestrel_man_outputs)
foreach(page ${kestrel_man_pages})
  get_filename_component(name ${page} NAME)
  if(KESTREL_GZIP)
    set(out ${CMAKE_BINARY_DIR}/man/${name}.gz)
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
      COMMAND ${KESTREL_GZIP} -9 -n -c ${page} > ${out}
      DEPENDS ${page} VERBATIM)
  else()
    set(out ${page})
  endif()
  list(APPEND kestrel_man_outputs ${out})
endforeach()
add_custom_target(kestrel_man_pages ALL DEPENDS ${kestrel_man_outputs})
install(FILES ${kestrel_man_outputs} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The metainfo names its screenshots by address: the README pictures of
# docs/, as published with the project's sources.
set(KESTREL_SCREENSHOT_BASE_URL "https://quillon.example/kestrel-viewer/docs" CACHE STRING
  "Address under which docs/ (the README pictures) is published, for the AppStream screenshots")
set(KESTREL_RELEASE_DATE 2026-12-18)
configure_file(${CMAKE_SOURCE_DIR}/packaging/kestrel-viewer.metainfo.xml.in
  ${CMAKE_BINARY_DIR}/packaging/com.quillon.KestrelViewer.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/com.quillon.KestrelViewer.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# Installed, never enabled: a training machine turns it on by hand.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/tq80-sim.service
  DESTINATION lib/systemd/system)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrel-viewer)
set(CPACK_PACKAGE_VENDOR Quillon)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "console for the Tq80 colour print server")
set(CPACK_PACKAGE_DESCRIPTION
"Kestrel Viewer v1.0 is the console for the operators and administrators of
the Tq80 colour print server. It shows the copier live, manages the print
and hold queues, reprints jobs with edited options, administers the server,
runs the colour calibration wizard and spools local files to the server's
print queue.

The package also holds tq80-sim, a reference Tq80 print server for training
and testing, with a systemd unit that is installed but not enabled.")
set(KESTREL_PACKAGE_MAINTAINER "Kestrel Viewer maintainers <kestrel-viewer@localhost>" CACHE STRING
  "The Debian package's Maintainer field: the name and address of whoever ships the package")
set(CPACK_PACKAGE_CONTACT "${KESTREL_PACKAGE_MAINTAINER}")
# The install rules run with DESTDIR pointing at the staging folder and the
# real prefix in CMAKE_INSTALL_PREFIX, so machine.ini, which is written at
# install time, names /usr/share/kestrel-viewer/ and not the staging folder.
set(CPACK_SET_DESTDIR ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Printers come from a CUPS scheduler when one runs; without one the
# console reads them from machine.ini.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups")
include(CPack)
