# qvpivot --print plain: captions as the grid shows them (sources come through the tool's own glob).
if(TARGET qvpivot)
  add_test(NAME qvpivot.plain_captions
           COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:qvpivot> -DDIR=${PROJECT_BINARY_DIR}/test-artifacts/qvpivot_plain
                   -P ${CMAKE_CURRENT_LIST_DIR}/qvpivot/plain_captions.cmake)
  set_tests_properties(qvpivot.plain_captions PROPERTIES LABELS slice ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
endif()
# qvpivot --print plain read as a spreadsheet reads pasted text: notes and clients with line breaks,
# tabs and quotes keep every row its own values.
if(TARGET qvpivot)
  add_test(NAME qvpivot.plain_pasted
           COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/tests/validate/slice/pasted_text.py qvpivot
                   $<TARGET_FILE:qvpivot> ${PROJECT_BINARY_DIR}/test-artifacts/qvpivot_pasted)
  set_tests_properties(qvpivot.plain_pasted PROPERTIES LABELS slice ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
endif()
