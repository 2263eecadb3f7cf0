# A layout saved by qvpivot prints through qvreport --layout: the PDF holds the
# layout's members, its measure and the grand total, as the same slice built
# from flags prints them.
include(${CMAKE_CURRENT_LIST_DIR}/pdf_check.cmake)
get_filename_component(dir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${dir})
set(layout ${dir}/qvreport_layout.mds)
file(REMOVE ${layout})
execute_process(COMMAND ${PIVOT} --csv ${CSV} --rows Cliente --cols Año --measures Importe
                        --filter "Año=2022" --save-layout ${layout}
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "qvpivot could not save the layout: ${err}")
endif()
qvreport_pdf(2 text --csv ${CSV} --layout ${layout} --cubo "Módulo de Ventas")
expect_texts("${text}" "Módulo de Ventas" "Grand total" "2022" "Importe" "Cliente 01" "Cliente 60")
foreach(absent "2021" "2023")
  string(FIND "${text}" "${absent}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the layout's filter leaves ${absent} out, yet the PDF shows it:\n${text}")
  endif()
endforeach()
