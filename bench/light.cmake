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

# Lumvera's tracer beside Embree's on the same triangles and rays; Embree is an
# optional benchmark dependency, never one of the product.
if(TARGET light)
  add_executable(tracer_comparison ${CMAKE_CURRENT_LIST_DIR}/tracer_comparison.cpp)
  target_link_libraries(tracer_comparison PRIVATE light)
  find_package(embree 3 QUIET)
  if(embree_FOUND)
    target_link_libraries(tracer_comparison PRIVATE embree)
    target_compile_definitions(tracer_comparison PRIVATE LUMVERA_WITH_EMBREE)
  else()
    message(STATUS "Embree not found: tracer_comparison runs Lumvera's tracer alone")
  endif()
  set_target_properties(tracer_comparison PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
