# cpack -G DEB: a Debian package of the installed program. Its library dependencies are computed
# from the binaries (dpkg-shlibdeps); what no binary links to is named here.
set(CPACK_PACKAGE_NAME ampelio)
set(CPACK_PACKAGE_VENDOR "Ampelio developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Remote control of a KV5270 bench multimeter")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Takes readings from a KV5270 bench multimeter over a serial port, one at a time or as a\n"
    "timed series, marks thresholds, stores the list in a text file and changes the\n"
    "instrument's front panel. Includes kv5270-sim, a simulated instrument.")
set(CPACK_PACKAGE_CONTACT "Ampelio developers <ampelio@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its platform plugins at run time, so no binary names them; the layout was drawn for
# Liberation Sans; the guide opens in the desktop's viewer.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
include(CPack)
