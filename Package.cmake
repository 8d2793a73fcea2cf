# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package, made by CPack from the build folder (scripts/package): what
# `cmake --install` lays out, under /usr. The libraries it links come from dpkg-shlibdeps;
# the packages it needs at run time without linking them are named here: Qt Multimedia's
# GStreamer back end and the plugins that decode WAV and MP3 clips, a CJK font for Chinese
# words, espeak-ng's voices, Qt's Wayland platform, the MIME database that maps "*.tlo" and
# the icon theme. Recommended: a colour emoji font for words written with emoji, and the
# tool that lets file managers find the program for "*.tlo" from its desktop entry.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tumbalo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Tumbalo developers")
set(CPACK_PACKAGE_CONTACT "The Tumbalo developers <tumbalo@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "word play for toddlers: every key shows and speaks the next word")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Tumbalo is a play program for toddlers. Every key, click, wheel turn or timer tick shows the "
  "next entry of a word list as large coloured text that follows the mouse, with the entry's "
  "picture and background colour, and speaks it by its own recorded clip or by text-to-speech. "
  "It runs full screen and holds the desktop's shortcut keys; the adult keeps the lists in an "
  "editor. Includes tumbalo-words, which prepares word lists from the command line.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # tumbalo_<version>_<architecture>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, fonts-noto-cjk, espeak-ng-data, qt6-wayland, qt6-image-formats-plugins, shared-mime-info, hicolor-icon-theme")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-color-emoji, desktop-file-utils")
include(CPack)
