# qvpivot's --save-layout and --layout: a slice built from flags (a value filter,
# a group, a top-N rule and a calculated measure) saved as a layout gives the same cells when
# the layout alone builds it again; xmllint reads the file.
if(TARGET qvpivot)
  add_test(NAME qvpivot.layout_roundtrip
           COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:qvpivot>
                   -DCSV=${PROJECT_SOURCE_DIR}/tests/slice/fixtures/twelve_sales.csv
                   -DSCRIPT=${CMAKE_CURRENT_LIST_DIR}/qvpivot/script_share.pas
                   -DDIR=${PROJECT_BINARY_DIR}/test-artifacts/qvpivot_layout
                   -P ${CMAKE_CURRENT_LIST_DIR}/qvpivot/layout_roundtrip.cmake)
  set_tests_properties(qvpivot.layout_roundtrip PROPERTIES LABELS slice ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
endif()
# Layouts qvpivot refuses, or loads without what the cube lacks.
if(TARGET qvpivot)
  add_test(NAME qvpivot.layout_faults
           COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:qvpivot>
                   -DCSV=${PROJECT_SOURCE_DIR}/tests/slice/fixtures/twelve_sales.csv
                   -DDIR=${PROJECT_BINARY_DIR}/test-artifacts/qvpivot_layout_faults
                   -P ${CMAKE_CURRENT_LIST_DIR}/qvpivot/layout_faults.cmake)
  set_tests_properties(qvpivot.layout_faults PROPERTIES LABELS slice ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
endif()
# Layouts whose script fails, alone and with a script that mends them.
if(TARGET qvpivot)
  add_test(NAME qvpivot.layout_script
           COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:qvpivot>
                   -DCSV=${PROJECT_SOURCE_DIR}/tests/slice/fixtures/twelve_sales.csv
                   -DHERE=${CMAKE_CURRENT_LIST_DIR}/qvpivot
                   -P ${CMAKE_CURRENT_LIST_DIR}/qvpivot/layout_script.cmake)
  set_tests_properties(qvpivot.layout_script PROPERTIES LABELS slice ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
endif()
