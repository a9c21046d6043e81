# Authenticode signing of the Windows packages with osslsigncode, included
# by the CPack scripts beside it. A certificate is given by the environment
# of the cpack run, never on a command line or in the build's cache:
#   MOVRELTA_SIGN_PKCS12         the certificate and its key (.p12 / .pfx)
#   MOVRELTA_SIGN_PASSWORD_FILE  a file holding the PKCS#12 password
#                                (optional; osslsigncode reads it itself)
#   MOVRELTA_SIGN_TIMESTAMP_URL  an RFC 3161 time-stamp server (optional;
#                                none by default: builds here have no network)
# Without MOVRELTA_SIGN_PKCS12 nothing is signed. With it, every failure
# stops the packaging: an unsigned file is never shipped in place of a
# signed one.

# Sets MOVRELTA_SIGNING in the caller: TRUE when a certificate is given.
macro(movrelta_signing_wanted)
  if(DEFINED ENV{MOVRELTA_SIGN_PKCS12} AND NOT "$ENV{MOVRELTA_SIGN_PKCS12}" STREQUAL "")
    set(MOVRELTA_SIGNING TRUE)
  else()
    set(MOVRELTA_SIGNING FALSE)
  endif()
endmacro()

# Signs FILE in place (SHA-256), as Movrelta with its home page; DESCRIPTION
# is the name Windows shows in its prompts.
function(movrelta_sign file description)
  set(pkcs12 "$ENV{MOVRELTA_SIGN_PKCS12}")
  if(NOT EXISTS "${pkcs12}")
    message(FATAL_ERROR "MOVRELTA_SIGN_PKCS12 names no file: ${pkcs12}")
  endif()
  if(NOT CPACK_MOVRELTA_OSSLSIGNCODE)
    message(FATAL_ERROR "a certificate is given, but osslsigncode was not found when "
                        "the build was configured (scripts/install-deps.sh installs it)")
  endif()
  set(args sign -pkcs12 "${pkcs12}" -h sha256 -n "${description}" -i "https://movrelta.org/")
  if(DEFINED ENV{MOVRELTA_SIGN_PASSWORD_FILE} AND
     NOT "$ENV{MOVRELTA_SIGN_PASSWORD_FILE}" STREQUAL "")
    if(NOT EXISTS "$ENV{MOVRELTA_SIGN_PASSWORD_FILE}")
      message(FATAL_ERROR "MOVRELTA_SIGN_PASSWORD_FILE names no file: "
                          "$ENV{MOVRELTA_SIGN_PASSWORD_FILE}")
    endif()
    list(APPEND args -readpass "$ENV{MOVRELTA_SIGN_PASSWORD_FILE}")
  endif()
  if(DEFINED ENV{MOVRELTA_SIGN_TIMESTAMP_URL} AND
     NOT "$ENV{MOVRELTA_SIGN_TIMESTAMP_URL}" STREQUAL "")
    list(APPEND args -ts "$ENV{MOVRELTA_SIGN_TIMESTAMP_URL}")
  endif()
  set(signed "${file}.signed")
  file(REMOVE "${signed}")
  execute_process(COMMAND "${CPACK_MOVRELTA_OSSLSIGNCODE}" ${args} -in "${file}" -out "${signed}"
                  RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(failed OR NOT EXISTS "${signed}")
    file(REMOVE "${signed}")
    message(FATAL_ERROR "osslsigncode could not sign ${file}:\n${out}")
  endif()
  file(RENAME "${signed}" "${file}")
  get_filename_component(name "${file}" NAME)
  message(STATUS "Signed ${name}")
endfunction()
