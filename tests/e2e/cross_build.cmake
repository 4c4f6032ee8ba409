# The cross-build step: lumvera_master drives Lumvera, and what it prints must equal
# tests/data/cross_build/answers.txt in every build. The Windows build runs both programs
# under Wine, so the two builds give the same answers for the same seed.
if(TARGET lumvera_master AND TARGET Lumvera)
  add_test(NAME CrossBuildStep.AnswersEqualTheRecordedOnes
    COMMAND ${CMAKE_COMMAND}
      "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
      -DMASTER=$<TARGET_FILE:lumvera_master>
      -DFIELD=$<TARGET_FILE:Lumvera>
      -DDATA=${CMAKE_SOURCE_DIR}/tests/data/cross_build
      -DWORK=${CMAKE_CURRENT_BINARY_DIR}/cross_build_step
      -P ${CMAKE_CURRENT_LIST_DIR}/cross_build_step.cmake)
  set_tests_properties(CrossBuildStep.AnswersEqualTheRecordedOnes PROPERTIES TIMEOUT 300)
endif()
