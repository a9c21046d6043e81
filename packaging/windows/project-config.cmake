# CPack's per-run settings: the file names carry the version of this run,
# the project's, or the one given by `cpack -R VERSION` (the installer
# tests make a higher version from the same files that way).
if(CPACK_MOVRELTA_WINDOW)
  set(CPACK_PACKAGE_FILE_NAME "movrelta-${CPACK_PACKAGE_VERSION}-win64")
else()
  set(CPACK_PACKAGE_FILE_NAME "movrelta-cli-${CPACK_PACKAGE_VERSION}-win64")
endif()
