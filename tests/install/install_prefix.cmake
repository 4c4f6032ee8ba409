# Installs the build tree BUILD_DIR afresh into PREFIX and checks what lies
# there: the face's headers with every header they include, both libraries
# and the package files, and no test, benchmark or fuzz program.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cmake --install failed:\n${output}")
endif()

set(expected
  ${INCLUDEDIR}/lumvera/lumvera.h
  ${INCLUDEDIR}/lumvera/export.h
  ${INCLUDEDIR}/lumvera/status.h
  ${INCLUDEDIR}/lumvera/message.h
  ${LIBDIR}/liblumvera.a
  ${LIBDIR}/liblumvera.so
  ${LIBDIR}/cmake/lumvera/lumveraConfig.cmake
  ${LIBDIR}/cmake/lumvera/lumveraConfigVersion.cmake
  ${LIBDIR}/cmake/lumvera/lumveraTargets.cmake
  ${LIBDIR}/pkgconfig/lumvera.pc)
set(problems "")
foreach(file IN LISTS expected)
  if(NOT EXISTS ${PREFIX}/${file})
    string(APPEND problems "not installed: ${file}\n")
  endif()
endforeach()

# A header the face includes must be installed beside it.
file(GLOB headers ${PREFIX}/${INCLUDEDIR}/lumvera/*.h)
foreach(header IN LISTS headers)
  file(STRINGS ${header} includes REGEX "^#include \"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" included "${line}")
    if(NOT EXISTS ${PREFIX}/${INCLUDEDIR}/${included})
      cmake_path(GET header FILENAME name)
      string(APPEND problems "${name} includes ${included}, which is not installed\n")
    endif()
  endforeach()
endforeach()

file(GLOB_RECURSE installed RELATIVE ${PREFIX} ${PREFIX}/*)
foreach(file IN LISTS installed)
  if(file MATCHES "(_tests?|_bench|_fuzz|fuzz_)[^/]*$")
    string(APPEND problems "installed, though not for users: ${file}\n")
  endif()
endforeach()

if(problems)
  message(FATAL_ERROR "${problems}")
endif()
list(JOIN installed "\n  " listing)
message("installed into ${PREFIX}:\n  ${listing}")
