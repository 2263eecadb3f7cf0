# qvpivot's --script FILE and --calc 'Caption=Procedure' (sources come through the
# tool's own glob): the share of the grand total and a per-record counter on the
# twelve-record fixture against their golden cells (figures checked against the CSV outside the program).
if(TARGET qvpivot)
  add_test(NAME qvpivot.script_golden
           COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:qvpivot>
                   -DCSV=${PROJECT_SOURCE_DIR}/tests/slice/fixtures/twelve_sales.csv
                   -DSCRIPT=${CMAKE_CURRENT_LIST_DIR}/qvpivot/script_share.pas
                   -DGOLDEN=${CMAKE_CURRENT_LIST_DIR}/qvpivot/script_share.golden
                   -DOUT=${PROJECT_BINARY_DIR}/test-artifacts/qvpivot_script.txt
                   -P ${CMAKE_CURRENT_LIST_DIR}/qvpivot/script_golden.cmake)
  set_tests_properties(qvpivot.script_golden PROPERTIES LABELS slice ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
endif()
if(TARGET qvpivot)
  add_test(NAME qvpivot.script_error_once
           COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:qvpivot>
                   -DCSV=${PROJECT_SOURCE_DIR}/tests/slice/fixtures/twelve_sales.csv
                   -DDIR=${PROJECT_BINARY_DIR}/test-artifacts/qvpivot_script_error
                   -P ${CMAKE_CURRENT_LIST_DIR}/qvpivot/script_error_once.cmake)
  set_tests_properties(qvpivot.script_error_once PROPERTIES LABELS slice ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
endif()
