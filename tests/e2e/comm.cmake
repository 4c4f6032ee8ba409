# Real processes on the link: echo_field driven by the master half of the library.
if(TARGET comm)
  add_executable(echo_field ${CMAKE_CURRENT_LIST_DIR}/echo_field.cpp)
  target_link_libraries(echo_field PRIVATE comm)

  set(comm_e2e_programs echo_field)
  if(TARGET lumvera_master)
    list(APPEND comm_e2e_programs lumvera_master)
  endif()
  lumvera_add_tests(comm_e2e_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/comm_link_test.cpp
    LIBS comm
    DEPENDS ${comm_e2e_programs})
endif()
