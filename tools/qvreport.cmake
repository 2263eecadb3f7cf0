# qvreport: prints a slice through a report template into a PDF.
add_executable(qvreport ${CMAKE_CURRENT_SOURCE_DIR}/qvreport/main.cpp)
target_include_directories(qvreport PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(qvreport PRIVATE report platform_data Qt6::Widgets)
set_target_properties(qvreport PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tools)

# The printing path loads libraries whose dynamic thread-local storage the
# leak checker of the sanitized build misreads at exit now and then (its tracer
# crashes on a bogus block); it is told not to track that storage.
set(qvreport_test_env "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;ASAN_OPTIONS=intercept_tls_get_addr=0")

# The shipped grid template on a typed CSV: pdfinfo counts the pages, pdftotext finds
# every member caption and the grand total.
add_test(NAME qvreport.grid_pdf
         COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:qvreport>
                 -DCSV=${PROJECT_SOURCE_DIR}/tests/report/fixtures/report_sales.csv
                 -DTEMPLATE=${PROJECT_SOURCE_DIR}/resources/Reportes/RepGrid.rp3
                 -DOUT=${PROJECT_BINARY_DIR}/test-artifacts/qvreport_grid.pdf
                 -P ${CMAKE_CURRENT_LIST_DIR}/qvreport/grid_check.cmake)
set_tests_properties(qvreport.grid_pdf PROPERTIES LABELS export ENVIRONMENT "${qvreport_test_env}")

# A layout file lays the slice out: qvpivot saves one with a value filter, and the
# grid template prints its cells.
add_test(NAME qvreport.layout_pdf
         COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:qvreport> -DPIVOT=$<TARGET_FILE:qvpivot>
                 -DCSV=${PROJECT_SOURCE_DIR}/tests/report/fixtures/report_sales.csv
                 -DTEMPLATE=${PROJECT_SOURCE_DIR}/resources/Reportes/RepGrid.rp3
                 -DOUT=${PROJECT_BINARY_DIR}/test-artifacts/qvreport_layout.pdf
                 -P ${CMAKE_CURRENT_LIST_DIR}/qvreport/layout_check.cmake)
set_tests_properties(qvreport.layout_pdf PROPERTIES LABELS export ENVIRONMENT "${qvreport_test_env}")

# The shipped chart template on the same CSV: one page holding the cube's name, the
# measure and the chart, whose bars poppler renders in the first series colour.
add_test(NAME qvreport.chart_pdf
         COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:qvreport>
                 -DCSV=${PROJECT_SOURCE_DIR}/tests/report/fixtures/report_sales.csv
                 -DTEMPLATE=${PROJECT_SOURCE_DIR}/resources/Reportes/RepGrafica.rp3
                 -DOUT=${PROJECT_BINARY_DIR}/test-artifacts/qvreport_chart.pdf
                 -P ${CMAKE_CURRENT_LIST_DIR}/qvreport/chart_check.cmake)
set_tests_properties(qvreport.chart_pdf PROPERTIES LABELS export ENVIRONMENT "${qvreport_test_env}")

# Amounts in the billions through the shipped grid template, sized as the main window
# sizes its grid: pdftotext finds every value and total whole, and every customer's name.
add_test(NAME qvreport.whole_values
         COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/tests/validate/report/check_whole_values.py
                 $<TARGET_FILE:qvreport> ${PROJECT_SOURCE_DIR}/resources/Reportes/RepGrid.rp3
                 ${PROJECT_BINARY_DIR}/test-artifacts/qvreport_whole_values)
set_tests_properties(qvreport.whole_values PROPERTIES LABELS export ENVIRONMENT "${qvreport_test_env}")

# A table wider than its page by year, quarter and month: pdftotext finds the year and the
# quarter over the continued columns of every page, every caption whole; a 230-character
# row caption measured from its text still leaves the first page its value columns.
add_test(NAME qvreport.continued_headers
         COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/tests/validate/report/check_continued_headers.py
                 $<TARGET_FILE:qvreport> ${PROJECT_SOURCE_DIR}/resources/Reportes/RepGrid.rp3
                 ${PROJECT_BINARY_DIR}/test-artifacts/qvreport_continued_headers)
set_tests_properties(qvreport.continued_headers PROPERTIES LABELS export ENVIRONMENT "${qvreport_test_env}")

# A template whose script writes its Senders into memos: pdftotext finds the memo's own
# name and the chart event's word that its Sender is the chart object's chart.
add_test(NAME qvreport.script_sender
         COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:qvreport>
                 -DCSV=${PROJECT_SOURCE_DIR}/tests/report/fixtures/report_sales.csv
                 -DTEMPLATE=${PROJECT_SOURCE_DIR}/tests/report/fixtures/script_sender.rp3
                 -DOUT=${PROJECT_BINARY_DIR}/test-artifacts/qvreport_script_sender.pdf
                 -P ${CMAKE_CURRENT_LIST_DIR}/qvreport/script_check.cmake)
set_tests_properties(qvreport.script_sender PROPERTIES LABELS export ENVIRONMENT "${qvreport_test_env}")

# The measures on the rows under two row fields: pdftotext's word boxes find "Grand total"
# and every year and total caption beside its own two rows.
add_test(NAME qvreport.grand_total_rows
         COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/tests/validate/report/check_grand_total_rows.py
                 $<TARGET_FILE:qvreport> ${PROJECT_SOURCE_DIR}/resources/Reportes/RepGrid.rp3
                 ${PROJECT_SOURCE_DIR}/tests/report/fixtures/report_sales.csv
                 ${PROJECT_BINARY_DIR}/test-artifacts/qvreport_grand_total_rows)
set_tests_properties(qvreport.grand_total_rows PROPERTIES LABELS export ENVIRONMENT "${qvreport_test_env}")

# Columns that would be wider than the paper: the customers listed per zone and a caption of
# one 128-character word wrap inside their columns; every word lies on the paper.
add_test(NAME qvreport.wide_columns
         COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/tests/validate/report/check_wide_columns.py
                 $<TARGET_FILE:qvreport> ${PROJECT_SOURCE_DIR}/resources/Reportes/RepGrid.rp3
                 ${PROJECT_SOURCE_DIR}/tests/report/fixtures/report_sales.csv
                 ${PROJECT_BINARY_DIR}/test-artifacts/qvreport_wide_columns)
set_tests_properties(qvreport.wide_columns PROPERTIES LABELS "export;report" ENVIRONMENT "${qvreport_test_env}")

# Long lists and long captions in the main window's sizes, on A4 and A5: a row taller than
# the page goes on over the next pages with every article and figure, every store is named
# whole beside its figures, and every word lies on the paper, clear of the page footer.
add_test(NAME qvreport.continued_rows
         COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/tests/validate/report/check_continued_rows.py
                 $<TARGET_FILE:qvreport> ${PROJECT_SOURCE_DIR}/resources/Reportes/RepGrid.rp3
                 ${PROJECT_BINARY_DIR}/test-artifacts/qvreport_continued_rows)
set_tests_properties(qvreport.continued_rows PROPERTIES LABELS "export;report" ENVIRONMENT "${qvreport_test_env}")
