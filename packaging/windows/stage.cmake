# CPack, before the ZIP is made from the staged files: first what the MSI
# (msi.cmake) will need, so that a packaging that cannot be finished stops
# before any package is made; then the programs are signed when a
# certificate is given (signing.cmake), or it says once that nothing is.
include("${CMAKE_CURRENT_LIST_DIR}/signing.cmake")

if(CPACK_MOVRELTA_WINDOW)
  # Windows Installer versions: at most 255.255.65535, and a fourth field
  # (msi.cmake says how they compare).
  string(REGEX MATCH "^([0-9]+)\\.([0-9]+)\\.([0-9]+)(\\.([0-9]+))?$" valid
         "${CPACK_PACKAGE_VERSION}")
  if(NOT valid OR CMAKE_MATCH_1 GREATER 255 OR CMAKE_MATCH_2 GREATER 255
     OR CMAKE_MATCH_3 GREATER 65535 OR CMAKE_MATCH_5 GREATER 65535)
    message(FATAL_ERROR "${CPACK_PACKAGE_VERSION} is no Windows Installer version "
                        "(at most 255.255.65535.65535)")
  endif()
  foreach(tool WIXL MSIINFO MSIBUILD)
    if(NOT CPACK_MOVRELTA_${tool})
      string(TOLOWER "${tool}" name)
      message(FATAL_ERROR "${name} was not found when the build was configured: no MSI "
                          "(scripts/install-deps.sh installs wixl and msitools)")
    endif()
  endforeach()
endif()

movrelta_signing_wanted()
if(NOT MOVRELTA_SIGNING)
  message(STATUS "Not signing the programs or the MSI: no MOVRELTA_SIGN_PKCS12 given "
                 "(docs/windows-it.md, \"Signing\")")
  return()
endif()
foreach(program movrelta movrelta-cli)
  set(file "${CPACK_TEMPORARY_DIRECTORY}/${program}.exe")
  if(EXISTS "${file}")
    movrelta_sign("${file}" "Movrelta")
  endif()
endforeach()
