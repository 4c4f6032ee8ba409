# lumvera-run as a real program: with Lumvera on OBJ scenes of known answers, and with a
# field that ends in the middle of a step.
if(TARGET lumvera-run AND TARGET Lumvera)
  add_executable(run_dying_field ${CMAKE_CURRENT_LIST_DIR}/run_dying_field.cpp)
  target_link_libraries(run_dying_field PRIVATE comm)

  lumvera_add_tests(lumvera_run_e2e_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/lumvera_run_test.cpp
    LIBS comm
    DEPENDS lumvera-run Lumvera run_dying_field
    DEFINITIONS
      LUMVERA_RUN_PROGRAM="$<TARGET_FILE:lumvera-run>"
      RUN_DYING_FIELD="$<TARGET_FILE:run_dying_field>")
endif()

# The light library lights the example bed in-process with the field's answers.
if(TARGET lumvera-run AND TARGET Lumvera AND TARGET scene_input)
  lumvera_add_tests(library_field_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/library_field_test.cpp
    LIBS scene_input
    DEPENDS lumvera-run Lumvera
    DEFINITIONS LUMVERA_RUN_PROGRAM="$<TARGET_FILE:lumvera-run>")
endif()

# lumvera-run in-process against lumvera-run through the field program.
if(TARGET lumvera-run AND TARGET Lumvera)
  lumvera_add_tests(run_in_process_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/run_in_process_test.cpp
    DEPENDS lumvera-run Lumvera
    DEFINITIONS LUMVERA_RUN_PROGRAM="$<TARGET_FILE:lumvera-run>")
endif()
