# A layout cut between two tags is refused with a message and exit status 1; a layout whose
# measure names a field the cube lacks loads without that measure and says so.
file(MAKE_DIRECTORY ${DIR})
set(layout ${DIR}/ventas.mds)
file(REMOVE ${layout})
execute_process(COMMAND ${EXE} --csv ${CSV} --rows Region --cols Year --measures Amount:sum,Year:count
                        --topn "Region=1,others" --save-layout ${layout}
                ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT err STREQUAL "")
  message(FATAL_ERROR "qvpivot --save-layout failed (${rc}): ${err}")
endif()
file(READ ${layout} text)
string(FIND "${text}" "<topn" cut)
string(SUBSTRING "${text}" 0 ${cut} head)
file(WRITE ${DIR}/cut.mds "${head}")
execute_process(COMMAND ${EXE} --csv ${CSV} --layout ${DIR}/cut.mds --print cells
                OUTPUT_QUIET ERROR_VARIABLE err RESULT_VARIABLE rc)
string(FIND "${err}" "incompleto" said)
if(rc EQUAL 0 OR said LESS 0)
  message(FATAL_ERROR "qvpivot loaded the cut layout ${DIR}/cut.mds (${rc}): ${err}")
endif()
string(REPLACE "field_name=\"Amount\"" "field_name=\"Importe\"" renamed "${text}")
file(WRITE ${DIR}/renamed.mds "${renamed}")
execute_process(COMMAND ${EXE} --csv ${CSV} --layout ${DIR}/renamed.mds --print cells
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
string(FIND "${err}" "Se omitió la medida \"Amount\": el cubo no tiene el campo \"Importe\"." said)
string(FIND "${out}" "\tAmount\t" shown)
if(NOT rc EQUAL 0 OR said LESS 0 OR NOT shown LESS 0)
  message(FATAL_ERROR "qvpivot with ${DIR}/renamed.mds (${rc}): ${err}")
endif()
