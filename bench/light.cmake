# Benchmarks of the light model: rays per second through a canopy, and whole
# steps of the real program driven by a master.
if(TARGET light)
  add_executable(light_bench ${CMAKE_CURRENT_LIST_DIR}/canopy_bench.cpp)
  target_link_libraries(light_bench PRIVATE light benchmark::benchmark benchmark::benchmark_main)
  set_target_properties(light_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()

if(TARGET comm AND TARGET Lumvera)
  add_executable(light_step_bench ${CMAKE_CURRENT_LIST_DIR}/step_bench.cpp)
  target_link_libraries(light_step_bench PRIVATE comm benchmark::benchmark benchmark::benchmark_main)
  target_compile_definitions(light_step_bench PRIVATE LUMVERA_BINARY_DIR="${CMAKE_BINARY_DIR}")
  set_target_properties(light_step_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  add_dependencies(light_step_bench Lumvera)
endif()

