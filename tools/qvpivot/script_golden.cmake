# Runs qvpivot with a slice script and calculated measures bound to its handlers,
# and compares the printed cells with the golden file.
get_filename_component(dir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${dir})
execute_process(COMMAND ${EXE} --csv ${CSV} --rows Region --cols Year --measures Amount --script ${SCRIPT}
                        --calc "Parte=Parte" --calc "Registros=Cuenta" --print cells
                OUTPUT_FILE ${OUT} ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT err STREQUAL "")
  message(FATAL_ERROR "qvpivot failed (${rc}): ${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT} ${GOLDEN} RESULT_VARIABLE diff)
if(NOT diff EQUAL 0)
  message(FATAL_ERROR "qvpivot output ${OUT} differs from ${GOLDEN}")
endif()
