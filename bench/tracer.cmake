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
