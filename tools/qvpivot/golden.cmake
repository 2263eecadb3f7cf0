# Runs qvpivot on the fixture and compares its output with the golden file.
get_filename_component(dir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${dir})
execute_process(COMMAND ${EXE} --csv ${CSV} --rows Region,Product --cols Year --filter "Product=Apple|Pear|Plum"
                        --measures "Amount:sum" --print axes
                OUTPUT_FILE ${OUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "qvpivot failed: ${rc}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT} ${GOLDEN} RESULT_VARIABLE diff)
if(NOT diff EQUAL 0)
  message(FATAL_ERROR "qvpivot output ${OUT} differs from ${GOLDEN}")
endif()
