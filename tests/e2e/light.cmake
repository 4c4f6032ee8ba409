# Light model: the answers of a step (unit test kept beside field/answer_queries.cpp)
# and whole-program physics runs.

# The answers are caught by the test's own AnswerCommModule, so the test is
# built from the two field sources it needs instead of the field library
# (which brings the real link).
lumvera_add_tests(answer_queries_tests
  SOURCES
    ${CMAKE_SOURCE_DIR}/field/answer_queries_test.cpp
    ${CMAKE_SOURCE_DIR}/field/answer_queries.cpp
    ${CMAKE_SOURCE_DIR}/field/progress_report.cpp
  LIBS light)

# Whole-program physics: Lumvera driven over the link by the master half.
if(TARGET comm AND TARGET Lumvera)
  lumvera_add_tests(light_e2e_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/light_physics_test.cpp
    LIBS comm
    DEPENDS Lumvera)
endif()
