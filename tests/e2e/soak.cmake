# Hundreds of steps through the real program, watching the field's memory.
if(UNIX AND TARGET comm AND TARGET Lumvera)
  lumvera_add_tests(soak_e2e_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/soak_test.cpp
    LIBS comm
    DEPENDS Lumvera)
endif()
