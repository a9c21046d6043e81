# The resources every Windows build of the program carries, whichever window
# it builds (window/ with Qt, win32/ native): the icon, the version record
# and the manifest, from data/windows/. Configures the resource script into
# the calling folder's build folder and sets OUT to its path.
function(movrelta_windows_resources out)
  string(REPLACE "." "," MOVRELTA_FILE_VERSION_COMMAS "${MOVRELTA_FILE_VERSION}")
  string(REPLACE "." "," MOVRELTA_PRODUCT_VERSION_COMMAS "${MOVRELTA_PRODUCT_VERSION}")
  set(MOVRELTA_ICO ${PROJECT_SOURCE_DIR}/data/windows/movrelta.ico)
  set(MOVRELTA_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/movrelta.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/data/windows/movrelta.manifest.in ${MOVRELTA_MANIFEST}
                 @ONLY)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/movrelta.rc)
  configure_file(${PROJECT_SOURCE_DIR}/data/windows/movrelta.rc.in ${rc} @ONLY)
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${MOVRELTA_ICO};${MOVRELTA_MANIFEST}")
  set(${out} ${rc} PARENT_SCOPE)
endfunction()
