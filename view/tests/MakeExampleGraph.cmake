# Runs the main program on a copy of the bundled example, as a user would, so the viewer's tests
# see the graph document it really writes.
#   cmake -DPROGRAM=... -DEXAMPLES=... -DOUTPUT_DIR=... -P MakeExampleGraph.cmake
file(REMOVE_RECURSE ${OUTPUT_DIR})
file(MAKE_DIRECTORY ${OUTPUT_DIR})
file(COPY ${EXAMPLES}/ratings.csv ${EXAMPLES}/users_sims.csv ${EXAMPLES}/items_sims.csv
     DESTINATION ${OUTPUT_DIR})
execute_process(
  COMMAND ${PROGRAM} ratings.csv users_sims.csv items_sims.csv 0.5 5 show
  WORKING_DIRECTORY ${OUTPUT_DIR} RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE log)
if(NOT status EQUAL 0 OR NOT EXISTS ${OUTPUT_DIR}/ratings.xml)
  message(FATAL_ERROR "the main program failed on the example (${status}):\n${log}")
endif()
