# lumvera-run at a place and a time, through the real programs: the light an unshaded black
# leaf absorbs against the global light, nights without a field, and the refusals.
if(TARGET lumvera-run AND TARGET Lumvera AND TARGET run_dying_field)
  lumvera_add_tests(lumvera_site_e2e_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/lumvera_site_test.cpp
    LIBS sky_tool sun
    DEPENDS lumvera-run Lumvera run_dying_field
    DEFINITIONS
      LUMVERA_RUN_PROGRAM="$<TARGET_FILE:lumvera-run>"
      RUN_DYING_FIELD="$<TARGET_FILE:run_dying_field>")
endif()
