# Runs qvpivot with the margin measure written in each script language: every
# language prints the golden cells. A script that stops with an error, and an
# unknown language, make qvpivot exit non-zero.
get_filename_component(dir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${dir})
set(common --csv ${DIR}/ventas.csv --rows Region --cols Year --measures Ventas,Costo --print cells)
foreach(language PascalScript C++Script BasicScript JScript)
  execute_process(COMMAND ${EXE} ${common} --language ${language} --script ${DIR}/margin.${language} --calc "Margen=Margen"
                  OUTPUT_FILE ${OUT}-${language}.txt ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT err STREQUAL "")
    message(FATAL_ERROR "qvpivot failed in ${language} (${rc}): ${err}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}-${language}.txt ${GOLDEN} RESULT_VARIABLE diff)
  if(NOT diff EQUAL 0)
    message(FATAL_ERROR "qvpivot output ${OUT}-${language}.txt differs from ${GOLDEN}")
  endif()
endforeach()

execute_process(COMMAND ${EXE} ${common} --language jscript --script ${DIR}/broken.JScript --calc "Margen=Margen"
                OUTPUT_QUIET ERROR_VARIABLE err RESULT_VARIABLE rc)
if(rc EQUAL 0 OR NOT err MATCHES "script error \\(formula\\): Floating point division by zero \\(line 3, column")
  message(FATAL_ERROR "a failing script: exit ${rc}, ${err}")
endif()
execute_process(COMMAND ${EXE} ${common} --language Cobol OUTPUT_QUIET ERROR_VARIABLE err RESULT_VARIABLE rc)
if(rc EQUAL 0 OR NOT err MATCHES "unknown script language Cobol")
  message(FATAL_ERROR "an unknown language: exit ${rc}, ${err}")
endif()
