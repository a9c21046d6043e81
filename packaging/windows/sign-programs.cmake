# CPack, before the ZIP is made: signs the staged programs when a
# certificate is given (signing.cmake), or says once that nothing is signed.
# The MSI (msi.cmake) is made from the same staged files afterwards.
include("${CMAKE_CURRENT_LIST_DIR}/signing.cmake")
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
