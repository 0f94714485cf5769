# The Debian package of an installation (make package, or cpack in a build
# folder): named qelvo, with the project's version, installed under /usr, and
# depending on the packages of the shared libraries its programs link
# (dpkg-shlibdeps, from dpkg-dev). It lands in the build folder's package/.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qelvo)
set(CPACK_PACKAGE_VENDOR "The QELVO project")
set(CPACK_PACKAGE_CONTACT "The QELVO project <qelvo@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "account actions module for a multi-line bulletin-board host, with its installer")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "QELVO changes a user's account when the user enters a menu page: the invisible
flag, the class, keys, credits, a forced logoff or a move to another page. The
package holds the module library, the text-mode installer and the stand-ins it
runs with: the host (BBS), its message compiler (kalmex), the release disk
maker (mkdist), the message file merge (mergemsg) and pkunzip.exe.")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
include(CPack)
