# Builds the program in SOURCE_DIR on the library installed in PREFIX, as a
# project outside the tree does: with the CMake package (the shared and the
# static library), then with the flags pkg-config gives. Runs each.
cmake_minimum_required(VERSION 3.25)
set(build ${WORK_DIR}/cmake)
file(REMOVE_RECURSE ${WORK_DIR})

function(run what)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE output ERROR_VARIABLE output
    RESULT_VARIABLE failed)
  if(failed)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${what} failed: ${command}\n${output}")
  endif()
  message("${what}: ${output}")
endfunction()

run("configure" ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${build} -G ${GENERATOR}
  -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
  -DCMAKE_PREFIX_PATH=${PREFIX} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
# The package found must be the one just installed.
file(STRINGS ${build}/CMakeCache.txt found REGEX "^lumvera_DIR:")
if(NOT found STREQUAL "lumvera_DIR:PATH=${PREFIX}/${LIBDIR}/cmake/lumvera")
  message(FATAL_ERROR "the consumer found another lumvera: ${found}")
endif()
run("build" ${CMAKE_COMMAND} --build ${build} --parallel 2)
run("shared" ${build}/consumer_shared)
run("static" ${build}/consumer_static)

if(NOT PKG_CONFIG)
  message("pkg-config not found: the build with pkg-config's flags is skipped")
  return()
endif()
# Only the installed file, not a lumvera.pc elsewhere on the machine.
set(ENV{PKG_CONFIG_LIBDIR} ${PREFIX}/${LIBDIR}/pkgconfig)
unset(ENV{PKG_CONFIG_PATH})
execute_process(COMMAND ${PKG_CONFIG} --cflags --libs lumvera OUTPUT_VARIABLE flags
  RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE)
if(failed)
  message(FATAL_ERROR "pkg-config --cflags --libs lumvera failed")
endif()
execute_process(COMMAND ${PKG_CONFIG} --variable=libdir lumvera OUTPUT_VARIABLE libdir
  OUTPUT_STRIP_TRAILING_WHITESPACE)
separate_arguments(flags UNIX_COMMAND "${flags}")
run("pkg-config build" ${CXX_COMPILER} -std=c++17 ${SOURCE_DIR}/consumer.cpp ${flags}
  -Wl,-rpath,${libdir} -o ${WORK_DIR}/consumer_pkg_config)
run("pkg-config" ${WORK_DIR}/consumer_pkg_config)
