# qvpivot --print plain: captions as the grid shows them (sources come through the tool's own glob).
if(TARGET qvpivot)
  add_test(NAME qvpivot.plain_captions
           COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:qvpivot> -DDIR=${PROJECT_BINARY_DIR}/test-artifacts/qvpivot_plain
                   -P ${CMAKE_CURRENT_LIST_DIR}/qvpivot/plain_captions.cmake)
  set_tests_properties(qvpivot.plain_captions PROPERTIES LABELS slice ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
endif()
