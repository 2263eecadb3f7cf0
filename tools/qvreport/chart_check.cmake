# Runs qvreport with the chart template and reads the PDF back with poppler's tools:
# one page, the cube's name and the measure as text, and the chart's bars as pixels
# of the rendered page.
get_filename_component(dir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${dir})
execute_process(COMMAND ${EXE} --csv ${CSV} --rows Cliente --measures Importe
                        --cubo "Módulo de Ventas" --template ${TEMPLATE} --pdf ${OUT}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "qvreport failed: ${err}")
endif()
execute_process(COMMAND pdfinfo ${OUT} RESULT_VARIABLE rc OUTPUT_VARIABLE info)
if(NOT rc EQUAL 0 OR NOT info MATCHES "Pages: +1\n")
  message(FATAL_ERROR "pdfinfo: ${info}")
endif()
execute_process(COMMAND pdftotext -layout ${OUT} - RESULT_VARIABLE rc OUTPUT_VARIABLE text)
foreach(e "Módulo de Ventas" "Importe" "Página 1 de 1")
  string(FIND "${text}" "${e}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the PDF lacks '${e}':\n${text}")
  endif()
endforeach()
# The page at 48 dpi: the first series colour (224, 60, 49) fills the bars.
execute_process(COMMAND pdftoppm -r 48 -singlefile ${OUT} ${dir}/qvreport_chart RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "pdftoppm failed")
endif()
execute_process(COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/ppm_colour_count.py ${dir}/qvreport_chart.ppm 224 60 49
                RESULT_VARIABLE rc OUTPUT_VARIABLE count)
string(STRIP "${count}" count)
if(NOT rc EQUAL 0 OR count LESS 2000)
  message(FATAL_ERROR "the rendered page holds ${count} pixels of the bars' colour")
endif()
