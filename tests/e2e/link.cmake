# The golden steps: the transfer files of two small scenes, written by lumvera-run,
# lumvera_master and Lumvera, compared byte for byte with the recorded ones.
find_package(Python3 COMPONENTS Interpreter QUIET)
if(UNIX AND Python3_Interpreter_FOUND AND TARGET Lumvera AND TARGET lumvera-run
   AND TARGET lumvera_master)
  add_test(NAME GoldenStep.TransferFilesAreByteForByteTheRecordedOnes
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/golden_step.py
      $<TARGET_FILE:Lumvera> $<TARGET_FILE:lumvera-run> $<TARGET_FILE:lumvera_master>
      ${PROJECT_SOURCE_DIR}/tests/data/golden_step)
  set_tests_properties(GoldenStep.TransferFilesAreByteForByteTheRecordedOnes PROPERTIES TIMEOUT 600)
endif()
