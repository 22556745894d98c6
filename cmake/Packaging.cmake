# `make package`: a Debian package of the program built with CPack. The shared
# libraries it needs come from dpkg-shlibdeps; the fonts the layout is measured
# with and Qt's window-system plugins are named here, since no library link
# shows them. The menu, file-type and icon caches are refreshed by the triggers
# of the packages that own them, so the package needs no maintainer scripts.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantor-protocol)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Vantor lab software <software@vantor.ru>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "verification protocol of meters: layout, preview, printing, export")
# The first line of the control file's description is the summary above.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Reads the measurements a metrology lab's measuring software writes and lays
out the one-page verification protocol of up to eight meters. The protocol
opens in a preview window, from which it is printed, saved as a prepared
report or exported to PDF, text or picture files. The same engine runs
without a window for scripts.")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The printing system's library and the workbook writer's are loaded when
# the program first prints or writes a workbook, so the dependency scan
# cannot see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, qt6-qpa-plugins, libcups2, libxlsxwriter4")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups-client, xdg-utils")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
