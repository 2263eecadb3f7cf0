# qvsnapshot chart: each series type of a typed CSV renders, and a template saved
# with one picture gives the same picture when it is loaded again.
add_test(NAME qvsnapshot.chart
         COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:qvsnapshot>
                 -DCSV=${PROJECT_SOURCE_DIR}/tests/slice/fixtures/twelve_sales.csv
                 -DOUT=${PROJECT_BINARY_DIR}/test-artifacts
                 -P ${CMAKE_CURRENT_LIST_DIR}/qvsnapshot/chart_check.cmake)
set_tests_properties(qvsnapshot.chart PROPERTIES LABELS views ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
