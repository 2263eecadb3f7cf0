# Runs qvreport with the chart template and reads the PDF back with poppler's tools:
# one page, the cube's name and the measure as text, and the chart's bars as pixels
# of the rendered page.
include(${CMAKE_CURRENT_LIST_DIR}/pdf_check.cmake)
get_filename_component(dir ${OUT} DIRECTORY)
qvreport_pdf(1 text --csv ${CSV} --rows Cliente --measures Importe --cubo "Módulo de Ventas")
expect_texts("${text}" "Módulo de Ventas" "Importe" "Página 1 de 1")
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
