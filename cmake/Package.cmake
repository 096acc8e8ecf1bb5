# The Debian package of the programs, their manual pages, the documentation,
# the demonstration store and the examples: `scripts/package`, or `cpack -G DEB`
# in a build directory.  Its dependencies come from the shared libraries the
# programs link (dpkg-shlibdeps, from dpkg-dev, needs the `file` program).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillmart)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "online store door for bulletin-board systems")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Quillmart is an online store that a BBS runs as a door for its callers:\n"
  "a catalog by category with search and descriptions, a cart, orders and\n"
  "quotes paid by card, COD, money order or check, invoices and a customer\n"
  "file.  The package holds the door (qmart), the price-list converter\n"
  "(2qmart), the daily check uploader (wiredrop), the settings tool\n"
  "(qmart-setup), the sysop's console for calls in progress\n"
  "(qmart-console), their manual pages, a sysop guide and a demonstration\n"
  "store.")
string(REPLACE ";" "" CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}")
set(QM_PACKAGE_MAINTAINER "Quillmart developers <quillmart@example.org>" CACHE STRING
    "The Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT "${QM_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Downloads go through the store's transfer scripts, which use lrzsz.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS lrzsz)
set(CPACK_STRIP_FILES ON)
include(CPack)
