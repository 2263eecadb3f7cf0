# Builds a slice from flags (a value filter, a group, a top-N rule with an Others member and a
# calculated measure), saves its layout, builds it again from the layout
# alone and compares the printed cells.
file(MAKE_DIRECTORY ${DIR})
set(layout ${DIR}/ventas.mds)
file(REMOVE ${layout})
execute_process(COMMAND ${EXE} --csv ${CSV} --rows Region --cols Product --measures Amount:sum
                        --filter "Year=2020" --group "Product=Soft:Kiwi|Plum" --topn "Region=1,others"
                        --script ${SCRIPT} --calc "Parte=Parte" --save-layout ${layout} --print cells
                OUTPUT_FILE ${DIR}/flags.txt ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT err STREQUAL "")
  message(FATAL_ERROR "qvpivot with flags failed (${rc}): ${err}")
endif()
execute_process(COMMAND ${EXE} --csv ${CSV} --layout ${layout} --print cells
                OUTPUT_FILE ${DIR}/layout.txt ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT err STREQUAL "")
  message(FATAL_ERROR "qvpivot with --layout failed (${rc}): ${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${DIR}/flags.txt ${DIR}/layout.txt RESULT_VARIABLE diff)
if(NOT diff EQUAL 0)
  message(FATAL_ERROR "the cells of ${DIR}/layout.txt differ from those of the flags in ${DIR}/flags.txt")
endif()
file(READ ${DIR}/flags.txt cells)
foreach(expected "Soft" "Parte" "Other")
  string(FIND "${cells}" "${expected}" at)
  if(at LESS 0)
    message(FATAL_ERROR "${expected} is missing from the cells in ${DIR}/flags.txt")
  endif()
endforeach()
execute_process(COMMAND xmllint --noout ${layout} RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "xmllint refuses ${layout}: ${err}")
endif()
