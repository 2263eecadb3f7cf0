# The grid's copy of every cell equals qvpivot's plain text without repeated headers, at
# scale 100 and 200, and both snapshots are written.
file(MAKE_DIRECTORY ${OUT})
set(layout --csv ${CSV} --rows Region,Product --cols Year --measures Amount:sum --measures-at cols)
foreach(scale 100 200)
  execute_process(COMMAND ${SNAPSHOT} slice-grid ${layout} --scale ${scale} -o ${OUT}/slice-grid-${scale}.png
                          --clipboard ${OUT}/slice-grid-${scale}.txt
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "qvsnapshot slice-grid failed at scale ${scale}: ${rc}")
  endif()
  file(SIZE ${OUT}/slice-grid-${scale}.png png_size)
  if(png_size EQUAL 0)
    message(FATAL_ERROR "qvsnapshot wrote an empty picture at scale ${scale}")
  endif()
endforeach()
execute_process(COMMAND ${PIVOT} ${layout} --print plain --no-repeated-headers OUTPUT_FILE ${OUT}/slice-grid-pivot.txt
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "qvpivot failed: ${rc}")
endif()
foreach(scale 100 200)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/slice-grid-${scale}.txt ${OUT}/slice-grid-pivot.txt
                  RESULT_VARIABLE diff)
  if(NOT diff EQUAL 0)
    message(FATAL_ERROR "the grid's copy ${OUT}/slice-grid-${scale}.txt differs from ${OUT}/slice-grid-pivot.txt")
  endif()
endforeach()
# A bad flag is refused with a message.
execute_process(COMMAND ${SNAPSHOT} slice-grid ${layout} --scale 0 -o ${OUT}/never.png RESULT_VARIABLE rc
                ERROR_VARIABLE err)
if(rc EQUAL 0 OR NOT err MATCHES "--scale")
  message(FATAL_ERROR "qvsnapshot accepted --scale 0")
endif()
# A layout with a highlight rule of every kind draws (slice-grid-highlights.png, for people to
# look at; the grid tests probe the pixels), and its cells copy as qvpivot prints them.
set(highlights --csv ${CSV} --layout ${CMAKE_CURRENT_LIST_DIR}/slice_grid_highlights.mds)
execute_process(COMMAND ${SNAPSHOT} slice-grid ${highlights} -o ${OUT}/slice-grid-highlights-all.png
                        --clipboard ${OUT}/slice-grid-highlights.txt
                RESULT_VARIABLE rc ERROR_VARIABLE err)
execute_process(COMMAND ${SNAPSHOT} slice-grid ${highlights} --select 0,0,0,0 -o ${OUT}/slice-grid-highlights.png
                RESULT_VARIABLE rc2 ERROR_VARIABLE err2)
if(NOT rc EQUAL 0 OR NOT rc2 EQUAL 0)
  message(FATAL_ERROR "qvsnapshot slice-grid with the highlights layout failed (${rc} ${rc2}): ${err} ${err2}")
endif()
execute_process(COMMAND ${PIVOT} ${highlights} --print plain --no-repeated-headers
                OUTPUT_FILE ${OUT}/slice-grid-highlights-pivot.txt RESULT_VARIABLE rc)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/slice-grid-highlights.txt
                        ${OUT}/slice-grid-highlights-pivot.txt RESULT_VARIABLE diff)
if(NOT rc EQUAL 0 OR NOT diff EQUAL 0)
  message(FATAL_ERROR "the highlighted grid's copy differs from ${OUT}/slice-grid-highlights-pivot.txt")
endif()
