# Lumvera as a real process: driven by the master half of the library over
# files and semaphores, and by hand over pipes.
if(TARGET Lumvera)
  lumvera_add_tests(lumvera_e2e_tests
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/lumvera_files_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/lumvera_pipes_test.cpp
    LIBS comm
    DEPENDS Lumvera
    DEFINITIONS
      LUMVERA_PROGRAM="$<TARGET_FILE:Lumvera>"
      LUMVERA_RECORD_STATUS="${CMAKE_CURRENT_LIST_DIR}/lumvera_record_status.sh")
endif()
