# Benchmarks of the scene geometry: ray-primitive intersection and grid filling.
if(TARGET geometry)
  add_executable(geometry_bench
    ${CMAKE_CURRENT_LIST_DIR}/intersection_bench.cpp
    ${CMAKE_CURRENT_LIST_DIR}/grid_fill_bench.cpp
  )
  target_link_libraries(geometry_bench PRIVATE geometry light reference_walk benchmark::benchmark benchmark::benchmark_main)
  set_target_properties(geometry_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
