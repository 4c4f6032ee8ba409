# The cross-build step, run by CTest with cmake -P: lumvera_master drives Lumvera over the files
# link in a scratch directory, and what it prints must equal the recorded answers byte for
# byte. Arguments: EMULATOR (empty, or how to run the build's programs), MASTER, FIELD,
# DATA (tests/data/cross_build) and WORK (the scratch directory).
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(READ ${DATA}/environment.txt environment)
file(WRITE ${WORK}/step.e "${environment}executable: ${FIELD} step.spec\n")
file(READ ${DATA}/specification.txt specification)
file(WRITE ${WORK}/step.spec "${specification}")

execute_process(
  COMMAND ${EMULATOR} ${MASTER} step.e ${DATA}/modules.txt
  WORKING_DIRECTORY ${WORK}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE answers
  ERROR_VARIABLE messages
  TIMEOUT 240)
# A Windows console ends its lines with CR LF.
string(REPLACE "\r\n" "\n" answers "${answers}")
file(READ ${DATA}/answers.txt expected)

if(NOT status EQUAL 0)
  message(FATAL_ERROR "lumvera_master ended with ${status}:\n${messages}")
endif()
if(NOT answers STREQUAL expected)
  message(FATAL_ERROR "The answers differ from ${DATA}/answers.txt.\n"
                      "Printed:\n${answers}\nRecorded:\n${expected}\nMessages:\n${messages}")
endif()
if(NOT messages MATCHES "Field process [^\n]* exiting\\.\n")
  message(FATAL_ERROR "Lumvera did not end on the finishing flag:\n${messages}")
endif()
file(REMOVE_RECURSE ${WORK})
