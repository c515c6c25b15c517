# Runs the grammar tool: cmake -DANTLR=... -DGRAMMAR_DIR=... -DOUT=... -P run_antlr.cmake
# The tool's C templates print harmless "template error" warnings; they are
# dropped, everything else is shown. The generated token numbers must be the
# hand-written ones.
execute_process(
  COMMAND ${ANTLR} -lib ${GRAMMAR_DIR} -o ${OUT} Quarix1.g
  WORKING_DIRECTORY ${GRAMMAR_DIR}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
string(REGEX REPLACE "warning\\(24\\): +template error:[^\n]*\n?" "" output "${output}")
if(output)
  message("${output}")
endif()
if(NOT status EQUAL 0)
  message(FATAL_ERROR "antlr3 failed on Quarix1.g (${status})")
endif()
file(STRINGS ${GRAMMAR_DIR}/QuarixTokens.tokens pinned)
file(STRINGS ${OUT}/Quarix1.tokens generated REGEX "^[A-Za-z]")
list(SORT pinned)
list(SORT generated)
if(NOT pinned STREQUAL generated)
  message(FATAL_ERROR "Quarix1.g produced token numbers other than QuarixTokens.tokens")
endif()
