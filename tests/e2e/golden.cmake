# The golden step: lumvera_master drives Lumvera, and what it prints must equal
# tests/data/golden_step_answers.txt in every build. The Windows build runs both programs
# under Wine, so the two builds give the same answers for the same seed.
if(TARGET lumvera_master AND TARGET Lumvera)
  add_test(NAME GoldenStep.AnswersEqualTheRecordedOnes
    COMMAND ${CMAKE_COMMAND}
      "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
      -DMASTER=$<TARGET_FILE:lumvera_master>
      -DFIELD=$<TARGET_FILE:Lumvera>
      -DDATA=${CMAKE_SOURCE_DIR}/tests/data
      -DWORK=${CMAKE_CURRENT_BINARY_DIR}/golden_step
      -P ${CMAKE_CURRENT_LIST_DIR}/golden_step.cmake)
  set_tests_properties(GoldenStep.AnswersEqualTheRecordedOnes PROPERTIES TIMEOUT 300)
endif()
