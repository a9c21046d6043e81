# Debian package of Movrelta: `cpack -G DEB` in the build directory.
# Library dependencies are found by dpkg-shlibdeps; what the binaries load
# without linking (the Qt platform plugin, a Japanese font for the displays)
# is listed by hand: the X11 platform plugin, Qt's own Japanese texts and
# a Japanese font. Wayland desktops get a native window with Qt's Wayland
# plugin; without it the window runs through XWayland.
if(WIN32)
  # Windows: `cpack` makes a ZIP of the installed programs with the licence
  # and a short read-me, then an MSI of the same files (wixl) and SHA256SUMS
  # for both (packaging/windows/). When a certificate is given, the programs
  # and the MSI are signed (packaging/windows/signing.cmake). The cross build
  # links the compiler's runtime in, so neither program needs a DLL beyond
  # Windows' own.
  install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" DESTINATION . RENAME LICENSE.txt)
  install(FILES "${CMAKE_CURRENT_LIST_DIR}/README-Windows.txt" DESTINATION . RENAME README.txt)
  set(CPACK_GENERATOR "ZIP")
  set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
  set(CPACK_PACKAGE_VENDOR "The Movrelta developers")
  set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_LIST_DIR}/windows/project-config.cmake")
  set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/windows/stage.cmake")
  set(CPACK_POST_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/windows/msi.cmake")
  if(TARGET movrelta)
    set(CPACK_MOVRELTA_WINDOW ON)
  else()
    set(CPACK_MOVRELTA_WINDOW OFF)
  endif()
  set(CPACK_MOVRELTA_ICON "${PROJECT_SOURCE_DIR}/data/windows/movrelta.ico")
  find_program(CPACK_MOVRELTA_WIXL wixl)
  find_program(CPACK_MOVRELTA_MSIINFO msiinfo)
  find_program(CPACK_MOVRELTA_MSIBUILD msibuild)
  find_program(CPACK_MOVRELTA_OSSLSIGNCODE osslsigncode)
  set(CPACK_STRIP_FILES ON)
  include(CPack)
  return()
endif()

# Debian's documentation folder is named after the package. The copyright file
# is machine-readable (DEP-5) and the changelog is in Debian's format, the one
# a native package ships, compressed as man pages are (-n for reproducible
# builds).
set(MOVRELTA_DOC_DIR "${CMAKE_INSTALL_DATADIR}/doc/movrelta")
find_program(MOVRELTA_GZIP gzip REQUIRED)
set(movrelta_changelog_gz "${CMAKE_BINARY_DIR}/packaging/changelog.gz")
file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/packaging")
add_custom_command(
  OUTPUT "${movrelta_changelog_gz}"
  COMMAND "${MOVRELTA_GZIP}" -9 -n -c "${CMAKE_CURRENT_LIST_DIR}/changelog" > "${movrelta_changelog_gz}"
  DEPENDS "${CMAKE_CURRENT_LIST_DIR}/changelog"
  COMMENT "Compressing the changelog"
  VERBATIM)
add_custom_target(movrelta_changelog ALL DEPENDS "${movrelta_changelog_gz}")
install(FILES "${CMAKE_CURRENT_LIST_DIR}/copyright" "${movrelta_changelog_gz}"
        DESTINATION "${MOVRELTA_DOC_DIR}")

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "movrelta")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "The Movrelta developers")
set(CPACK_PACKAGE_CONTACT "Movrelta developers <maintainers@movrelta.org>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://movrelta.org/")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop calculator for working time")
set(CPACK_PACKAGE_DESCRIPTION
    "Movrelta adds and subtracts amounts of working time given in days, hours
and minutes, where one day is a working day of 7 hours 45 minutes. Entered
minutes are rounded down or up to a chosen unit, or taken as typed. It has
one memory, an algebraic and an RPN input mode, and works with the mouse or
the keyboard alone. The interface is in Japanese.
.
This package holds the calculator window, movrelta, and its terminal front
end for scripts, movrelta-cli.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION "math")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(TARGET movrelta)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "qt6-qpa-plugins, qt6-translations-l10n, fonts-ipafont-gothic | fonts-japanese-gothic, fonts-dejavu-core")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
endif()

include(CPack)
