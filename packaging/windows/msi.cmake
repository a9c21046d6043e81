# CPack, after the ZIP is made: the MSI from the same staged (and, when a
# certificate is given, signed) files, then SHA256SUMS for the ZIP and the
# MSI, all three in the package directory. stage.cmake has checked the
# version and the tools before the ZIP was made.
#
# The MSI's ProductVersion is the package version whole: ARP shows the
# version the programs carry. Windows Installer compares only the first
# three fields (major.minor.build, at most 255.255.65535), so releases
# differ there; the fourth field marks a rebuild, which replaces an
# installed package of the same three fields (movrelta.wxs).
include("${CMAKE_CURRENT_LIST_DIR}/signing.cmake")

set(stage "${CPACK_TEMPORARY_DIRECTORY}")
set(version "${CPACK_PACKAGE_VERSION}")
set(zip_files ${CPACK_PACKAGE_FILES})
set(outdir "${CPACK_PACKAGE_DIRECTORY}")

if(NOT CPACK_MOVRELTA_WINDOW)
  message(STATUS "No MSI: the build has no movrelta.exe")
  set(msi_files)
else()
  # wixl finds files relative to its working folder only.
  set(work "${CPACK_TOPLEVEL_DIRECTORY}/msi")
  file(REMOVE_RECURSE "${work}")
  file(MAKE_DIRECTORY "${work}")
  file(COPY "${CPACK_MOVRELTA_ICON}" DESTINATION "${work}")
  get_filename_component(icon "${CPACK_MOVRELTA_ICON}" NAME)
  file(RELATIVE_PATH stage_from_work "${work}" "${stage}")
  set(msi_name "movrelta-${version}-win64.msi")
  set(msi "${work}/${msi_name}")
  execute_process(
    COMMAND "${CPACK_MOVRELTA_WIXL}" -a x64 -D "Version=${version}" -D "Stage=${stage_from_work}"
            -D "Icon=${icon}" -o "${msi}" "${CMAKE_CURRENT_LIST_DIR}/movrelta.wxs"
    WORKING_DIRECTORY "${work}" RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(failed OR NOT EXISTS "${msi}")
    message(FATAL_ERROR "wixl could not make ${msi_name}:\n${out}")
  endif()

  # A package replaces installed ones up to and including its own version:
  # wixl leaves the "include maximum" flag (0x200) off, so it is set here.
  execute_process(COMMAND "${CPACK_MOVRELTA_MSIINFO}" export "${msi}" Upgrade
                  WORKING_DIRECTORY "${work}" OUTPUT_FILE "${work}/Upgrade.idt"
                  RESULT_VARIABLE failed)
  file(READ "${work}/Upgrade.idt" upgrade)
  string(REGEX REPLACE "\t256\t\tMOVRELTA_OLDER" "\t768\t\tMOVRELTA_OLDER" fixed "${upgrade}")
  if(failed OR NOT fixed MATCHES "\t768\t\tMOVRELTA_OLDER")
    message(FATAL_ERROR "unexpected Upgrade table in ${msi_name}:\n${upgrade}")
  endif()
  if(NOT fixed STREQUAL upgrade)
    file(WRITE "${work}/Upgrade.idt" "${fixed}")
    execute_process(COMMAND "${CPACK_MOVRELTA_MSIBUILD}" "${msi}" -i Upgrade.idt
                    WORKING_DIRECTORY "${work}" RESULT_VARIABLE failed
                    OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(failed)
      message(FATAL_ERROR "msibuild could not mend the Upgrade table of ${msi_name}:\n${out}")
    endif()
  endif()

  movrelta_signing_wanted()
  if(MOVRELTA_SIGNING)
    movrelta_sign("${msi}" "Movrelta ${version}")
  endif()
  file(COPY "${msi}" DESTINATION "${outdir}")
  message(STATUS "MSI generated: ${outdir}/${msi_name}")
  set(msi_files "${msi}")
endif()

# SHA256SUMS, as sha256sum writes it (sha256sum -c SHA256SUMS checks it).
set(sums "")
foreach(package IN LISTS zip_files msi_files)
  file(SHA256 "${package}" hash)
  get_filename_component(name "${package}" NAME)
  string(APPEND sums "${hash}  ${name}\n")
endforeach()
file(WRITE "${outdir}/SHA256SUMS" "${sums}")
message(STATUS "SHA256SUMS generated: ${outdir}/SHA256SUMS")
