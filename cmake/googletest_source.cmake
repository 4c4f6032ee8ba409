# GoogleTest compiled inside the build from a source tree on this machine (Debian's
# googletest package puts it in /usr/src/googletest): a cross build cannot use the
# host's compiled libraries. Nothing is downloaded.
if(NOT EXISTS ${LUMVERA_GTEST_SOURCE_DIR}/googletest/CMakeLists.txt)
  message(STATUS "No GoogleTest source in ${LUMVERA_GTEST_SOURCE_DIR}: tests are not built")
  return()
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(${LUMVERA_GTEST_SOURCE_DIR}/googletest ${CMAKE_BINARY_DIR}/googletest
                 EXCLUDE_FROM_ALL SYSTEM)
# GoogleTest names its targets GTest::gtest and GTest::gtest_main itself when built this way.
set(GTest_FOUND TRUE)
