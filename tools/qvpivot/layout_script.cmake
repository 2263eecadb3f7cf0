# A layout whose calculated measure or measure filter fails prints its cells, tells the error
# once and exits 1; with --script the layout's cells are computed with the new script.
foreach(case "failing_calc.mds|formula|Parte\t\n" "failing_filter.mds|measure filter|Amount\t\n")
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 layout)
  list(GET parts 1 kind)
  list(GET parts 2 blank)
  execute_process(COMMAND ${EXE} --csv ${CSV} --layout ${HERE}/${layout} --print cells
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  string(REGEX MATCHALL "script error \\(${kind}\\)" told "${err}")
  list(LENGTH told times)
  string(FIND "${out}" "North\t\t${blank}" empty)
  if(NOT rc EQUAL 1 OR NOT times EQUAL 1 OR empty LESS 0)
    message(FATAL_ERROR "qvpivot --layout ${layout} (${rc}) told the script error ${times} times: ${err}${out}")
  endif()
endforeach()
# The mended script: Parte gives 42, Solo keeps the northern records alone.
foreach(case "failing_calc.mds|North\t\tParte\t42\n" "failing_filter.mds|\t\tAmount\t34.75\n")
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 layout)
  list(GET parts 1 expected)
  execute_process(COMMAND ${EXE} --csv ${CSV} --layout ${HERE}/${layout} --script ${HERE}/mended.pas --print cells
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  string(FIND "${out}" "${expected}" at)
  if(NOT rc EQUAL 0 OR NOT err STREQUAL "" OR at LESS 0)
    message(FATAL_ERROR "qvpivot --layout ${layout} --script mended.pas (${rc}) ${err}: ${out}")
  endif()
endforeach()
