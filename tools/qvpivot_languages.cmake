# qvpivot's --language NAME: the margin measure written in each script language
# gives the same cells; script errors and unknown languages exit non-zero.
if(TARGET qvpivot)
  add_test(NAME qvpivot.languages_golden
           COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:qvpivot>
                   -DDIR=${CMAKE_CURRENT_LIST_DIR}/qvpivot/languages
                   -DGOLDEN=${CMAKE_CURRENT_LIST_DIR}/qvpivot/languages/margin.golden
                   -DOUT=${PROJECT_BINARY_DIR}/test-artifacts/qvpivot_languages
                   -P ${CMAKE_CURRENT_LIST_DIR}/qvpivot/languages_golden.cmake)
  set_tests_properties(qvpivot.languages_golden PROPERTIES LABELS slice ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
endif()
