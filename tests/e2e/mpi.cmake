# Lumvera-mpi under mpirun: the same answers as one process for 1 to 3 ranks
# and 1 or 2 threads, and the faults of a rank, a build and a master. Without
# MPI a single test says that they are skipped.
find_package(Python3 COMPONENTS Interpreter QUIET)
if(NOT UNIX OR NOT Python3_Interpreter_FOUND OR NOT TARGET lumvera_master)
  return()
endif()
# Needs no MPI: lumvera-run refuses a launcher it cannot find before anything starts.
if(TARGET lumvera-run)
  add_test(NAME MpiField.launcher_missing
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/mpi_field_test.py launcher_missing
      ${CMAKE_BINARY_DIR}/bin ${CMAKE_SOURCE_DIR})
endif()
if(NOT TARGET Lumvera-mpi)
  add_test(NAME MpiField.Skipped COMMAND sh -c
    "echo 'Lumvera-mpi is not built here (no MPI, or a sanitizer build): its tests are skipped'; exit 77")
  set_tests_properties(MpiField.Skipped PROPERTIES SKIP_RETURN_CODE 77)
  return()
endif()

add_executable(mpi_other_build ${CMAKE_CURRENT_LIST_DIR}/mpi_other_build.cpp)
target_link_libraries(mpi_other_build PRIVATE field_ranks)
add_executable(mpi_dying_rank ${CMAKE_CURRENT_LIST_DIR}/mpi_dying_rank.cpp)
target_link_libraries(mpi_dying_rank PRIVATE field_ranks)

foreach(case roulette sky_file two_sources from_objects periodic two_samples three_runs
             no_threads dying_rank other_build master_dies run_through_mpi)
  add_test(NAME MpiField.${case}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/mpi_field_test.py ${case}
      ${CMAKE_BINARY_DIR}/bin ${CMAKE_SOURCE_DIR})
  # The cases start many processes each; they run one after another.
  set_tests_properties(MpiField.${case} PROPERTIES TIMEOUT 600 SKIP_RETURN_CODE 77
    RESOURCE_LOCK mpirun)
endforeach()
