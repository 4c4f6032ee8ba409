# Light model: the answers of a step (unit test kept beside field/answer_queries.cpp)
# and whole-program physics runs.
lumvera_add_tests(answer_queries_tests
  SOURCES ${CMAKE_SOURCE_DIR}/field/answer_queries_test.cpp
  LIBS field)
