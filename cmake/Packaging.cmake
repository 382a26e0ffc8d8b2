# cpack -G DEB: a Debian package of the installed program. Its library dependencies are computed
# from the binaries (dpkg-shlibdeps); what no binary links to is named here.
set(CPACK_PACKAGE_NAME ampelio)
set(CPACK_PACKAGE_VENDOR "Ampelio developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Remote control of a KV5270 bench multimeter")
# Lines of the description stay within 80 columns, the space that opens each included.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Takes readings from a KV5270 bench multimeter over a serial port, one at a\n"
    "time or as a timed series, marks thresholds, stores the list in a text file\n"
    "and changes the instrument's front panel. Includes kv5270-sim, a simulated\n"
    "instrument.")
# The same maintainer as resources/package/changelog names.
set(CPACK_PACKAGE_CONTACT "Ampelio developers <ampelio@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its platform plugins at run time, so no binary names them; the layout was drawn for
# Liberation Sans; the user unit's serve needs the session bus that dbus-user-session gives
# without a desktop. The guide opens in the desktop's viewer.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation2, dbus-user-session")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
# Last of the install rules, so that it sees every binary installed before it.
install(CODE "set(AMPELIO_STRIP \"${CMAKE_STRIP}\")")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/StripNotes.cmake)
include(CPack)
