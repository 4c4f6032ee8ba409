# The parts of the test suite that need POSIX (fork, posix_spawn, pipes, alarm,
# fmemopen, a C preprocessor on the build machine) and so stay out of a Windows build.
# The Windows build covers the same ground with its own programs:
# platform/platform_win32_test.cpp and tests/windows/.
set(LUMVERA_POSIX_ONLY_TEST_TARGETS
  comm_e2e_tests
  lumvera_e2e_tests
  light_e2e_tests
  lumvera_run_e2e_tests
  lumvera_sky_e2e_tests
  scene_input_tests
  soak_e2e_tests
  environment_file_replay
  field_input_replay
  specification_file_replay
  primitive_file_replay
  sky_file_replay
)
set(LUMVERA_POSIX_ONLY_TEST_SOURCES
  transmission_test.cpp
  comm_master_test.cpp
  primitive_file_test.cpp
  process_data_test.cpp
)

# Keeps in the list `sources_var` what a Windows build compiles; empties it when the
# whole test program is POSIX-only.
function(lumvera_windows_test_sources name sources_var)
  if(name IN_LIST LUMVERA_POSIX_ONLY_TEST_TARGETS)
    set(${sources_var} "" PARENT_SCOPE)
    return()
  endif()
  set(kept)
  foreach(source ${${sources_var}})
    get_filename_component(file ${source} NAME)
    if(NOT file IN_LIST LUMVERA_POSIX_ONLY_TEST_SOURCES)
      list(APPEND kept ${source})
    endif()
  endforeach()
  set(${sources_var} ${kept} PARENT_SCOPE)
endfunction()

# Wine makes its prefix on first use, which can take longer than the discovery of a test
# program may: every test program waits for this target, which makes the prefix first.
if(CMAKE_CROSSCOMPILING_EMULATOR AND LUMVERA_WINEPREFIX)
  add_custom_command(OUTPUT ${LUMVERA_WINEPREFIX}/.ready
    COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} cmd /c exit 0
    COMMENT "Making the Wine prefix ${LUMVERA_WINEPREFIX}"
    VERBATIM)
  add_custom_target(wine_prefix DEPENDS ${LUMVERA_WINEPREFIX}/.ready)
endif()
