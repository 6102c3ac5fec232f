# The Debian package, made by "cpack -G DEB" from the install rules:
#   build/release$ cpack -G DEB    ->  pale-lumen-vista_1.8.0_amd64.deb
# Its dependencies come from the libraries the binaries link (dpkg-shlibdeps). The caches of the
# MIME types, desktop entries and icons are the system's to update (dpkg triggers), so the install
# step that updates them (component DesktopCaches) stays out of the package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pale-lumen-vista)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH})
set(CPACK_PACKAGE_VENDOR Corvantix)
set(CPACK_PACKAGE_CONTACT "Corvantix <support@corvantix.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop photo frame")
set(CPACK_PACKAGE_DESCRIPTION
  "A borderless window shaped like a decorative frame floats on the desktop
and shows one picture of your choice, moved and zoomed inside the frame's
opening with the mouse. Frames come as frame packages (.plv); opening one
from the file manager installs it and shows it. Every choice is kept and
restored at the next start.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};Unspecified;/")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.corvantix.com/pale-lumen-vista/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the binaries load at run time, which dpkg-shlibdeps cannot see: Qt's X11 platform plugin
# (without it the program cannot open a window), and the font the tips and about windows are laid
# out for.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation2")
# Web pages and mail open through xdg-open.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xdg-utils)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
