# Runs a command and compares its standard output with an expected file:
#   cmake -DTOOL=... -DARGS="a;b" -DWORKDIR=... -DEXPECTED=... [-DSTATUS=n] -P compare_output.cmake
execute_process(COMMAND ${TOOL} ${ARGS} WORKING_DIRECTORY ${WORKDIR}
  OUTPUT_VARIABLE actual RESULT_VARIABLE status)
file(READ ${EXPECTED} expected)
if(NOT actual STREQUAL expected)
  message(FATAL_ERROR "output differs from ${EXPECTED}:\n${actual}")
endif()
if(NOT DEFINED STATUS)
  set(STATUS 0)
endif()
if(NOT status EQUAL STATUS)
  message(FATAL_ERROR "exit status ${status}")
endif()
