# The Debian package (`make deb`): what `cmake --install` places, under /usr, with the
# dependencies dpkg-shlibdeps reads from the binaries and the run-time needs no binary shows.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvelant-capture)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Korvelant Capture developers <capture@korvelant.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "screen capture and image annotation tool")
set(CPACK_PACKAGE_DESCRIPTION
  "Captures the active window, a window or control under the pointer, a
rectangle, a freehand region, the full screen or a scrolling window
stitched into one picture, on X11 and Wayland desktops. Each capture can
get a pointer, a shadow, a torn edge, a watermark or a caption and goes
to the editor, the clipboard, a file or the printer. The editor crops,
resizes, adjusts colours, annotates, saves in the common formats and PDF,
prints and e-mails; a magnifier, a colour picker and a viewer complete
it.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.korvelant.org/capture/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so no binary names them: the toolkit's TIFF, WebP and ICO codecs, its X11
# and Wayland platform plugins, the toolkit's own texts, and the desktop's openers (folders,
# documents, mail). Printing works without a print system; with CUPS it reaches printers.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "qt6-image-formats-plugins, qt6-qpa-plugins, qt6-translations-l10n, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, cups-client")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_IGNORE_FILES "/build.*/;/\\\\.git/")
include(CPack)
