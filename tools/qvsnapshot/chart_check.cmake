# Runs qvsnapshot chart for every series type, then saves a template with one
# picture and loads it for a second: the two pictures must be the same bytes.
# -DEXE=qvsnapshot -DCSV=typed.csv -DOUT=folder
file(MAKE_DIRECTORY ${OUT})
set(slice --csv ${CSV} --rows Product --cols Year --measures Amount,Year:count)

function(snapshot)
  execute_process(COMMAND ${EXE} chart ${ARGN} RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "qvsnapshot chart ${ARGN} failed (${rc}): ${err}")
  endif()
endfunction()

foreach(type bar line area point pie hbar)
  snapshot(${slice} --type ${type} -o ${OUT}/chart-${type}.png)
  file(SIZE ${OUT}/chart-${type}.png size)
  if(size LESS 1000)
    message(FATAL_ERROR "chart-${type}.png is only ${size} bytes")
  endif()
endforeach()

snapshot(${slice} --type area --save-template ${OUT}/chart-template.mdt -o ${OUT}/chart-saved.png)
snapshot(${slice} --template ${OUT}/chart-template.mdt -o ${OUT}/chart-loaded.png)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/chart-saved.png ${OUT}/chart-loaded.png
                RESULT_VARIABLE same)
if(NOT same EQUAL 0)
  message(FATAL_ERROR "the loaded template draws another picture")
endif()

# Bad input: a one-line message and a non-zero exit.
execute_process(COMMAND ${EXE} chart ${slice} --type donut -o ${OUT}/chart-bad.png
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(rc EQUAL 0 OR NOT err MATCHES "unknown --type donut")
  message(FATAL_ERROR "a bad --type was not refused: ${rc} ${err}")
endif()
