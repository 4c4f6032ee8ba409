# lumvera-sky as a real program: the files it writes read back through Lumvera's own
# reader, its failures, and lumvera-run lighting a leaf under one of its skies.
if(TARGET lumvera-sky AND TARGET lumvera-run AND TARGET Lumvera)
  lumvera_add_tests(lumvera_sky_e2e_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/lumvera_sky_test.cpp
    LIBS sky_tool
    DEPENDS lumvera-sky lumvera-run Lumvera
    DEFINITIONS
      LUMVERA_SKY_PROGRAM="$<TARGET_FILE:lumvera-sky>"
      LUMVERA_RUN_PROGRAM="$<TARGET_FILE:lumvera-run>")
endif()
