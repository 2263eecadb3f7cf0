# qvpivot --print plain keeps a member whose caption holds " | " and the captions of every row,
# and shows the values of the measures that the flags leave on the filter page.
file(MAKE_DIRECTORY ${DIR})
file(WRITE ${DIR}/zones.csv "Zona:string,Year:integer,Amount:float\nNorte | Este,2020,1.5\nNorte | Este,2021,2\nSur,2020,4\n")
execute_process(COMMAND ${EXE} --csv ${DIR}/zones.csv --rows Zona,Year --measures Amount:sum --print plain
                        --no-repeated-headers
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT err STREQUAL "")
  message(FATAL_ERROR "qvpivot failed (${rc}): ${err}")
endif()
# (execute_process gives the lines without their carriage returns)
set(expected "\t\tAmount\nGrand total\t\t7.50\nNorte | Este\tTotal\t3.50\n\t2020\t1.50\n\t2021\t2.00\n"
             "Sur\tTotal\t4.00\n\t2020\t4.00\n")
string(JOIN "" expected ${expected})
if(NOT out STREQUAL expected)
  file(WRITE ${DIR}/plain.txt "${out}")
  message(FATAL_ERROR "qvpivot --print plain wrote ${DIR}/plain.txt, not the expected text")
endif()
