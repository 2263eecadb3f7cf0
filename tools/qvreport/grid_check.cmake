# Runs qvreport with the grid template and reads the PDF back with poppler's tools.
include(${CMAKE_CURRENT_LIST_DIR}/pdf_check.cmake)
qvreport_pdf(2 text --csv ${CSV} --rows Cliente --cols Año --measures Importe --cubo "Módulo de Ventas")
set(expected "Módulo de Ventas" "Grand total" "55,260.00" "2021" "2022" "2023" "Importe" "Cliente"
             "Página 1 de 2" "Página 2 de 2")
foreach(n RANGE 1 60)
  if(n LESS 10)
    list(APPEND expected "Cliente 0${n}")
  else()
    list(APPEND expected "Cliente ${n}")
  endif()
endforeach()
expect_texts("${text}" ${expected})
