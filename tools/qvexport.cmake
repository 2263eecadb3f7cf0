# qvexport: runs one exporter on a slice named by the shared slice flags.
add_executable(qvexport ${CMAKE_CURRENT_SOURCE_DIR}/qvexport/main.cpp ${CMAKE_CURRENT_SOURCE_DIR}/common/SliceFlags.h)
target_include_directories(qvexport PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(qvexport PRIVATE export views slice)
set_target_properties(qvexport PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tools)

# Workbooks, HTML tables and XML of typed slices read back by outside readers and
# compared with what qvpivot prints for the same slice.
add_test(NAME qvexport.outside_readers
  COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/tests/validate/export/check_exports.py
          $<TARGET_FILE:qvexport> $<TARGET_FILE:qvpivot> ${PROJECT_SOURCE_DIR}/tests/export/fixtures/typed_sales.csv
          ${PROJECT_BINARY_DIR}/test-artifacts/qvexport ${PROJECT_SOURCE_DIR}/tests/export/fixtures/dated_sales.csv
          ${PROJECT_SOURCE_DIR}/tests/export/fixtures/stress_records.csv
          ${PROJECT_SOURCE_DIR}/tests/export/fixtures/whole_values.csv)
set_tests_properties(qvexport.outside_readers PROPERTIES LABELS export TIMEOUT 1800
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")

# Raw-record exports stream: a file four times as long needs no more memory than its cube.
add_test(NAME qvexport.stream_memory
  COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/tests/validate/export/check_stream_memory.py
          $<TARGET_FILE:qvexport> ${PROJECT_BINARY_DIR}/test-artifacts/qvexport-memory)
set_tests_properties(qvexport.stream_memory PROPERTIES LABELS export TIMEOUT 900
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")

# Every field type at its extremes through every export and back through outside
# readers; a text longer than a workbook cell holds is cut and said.
add_test(NAME qvexport.extremes
  COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/tests/validate/export/check_extremes.py
          $<TARGET_FILE:qvexport> ${PROJECT_SOURCE_DIR}/tests/export/fixtures/extreme_values.csv
          ${PROJECT_BINARY_DIR}/test-artifacts/qvexport-extremes)
set_tests_properties(qvexport.extremes PROPERTIES LABELS export TIMEOUT 900
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")

# Every export on a disk that refuses its first or its last write (a file-size limit
# in qvexport's process) says so in one Spanish line, and leaves the file that was
# there as it was, with no partial or temporary file about.
add_test(NAME qvexport.failing_writes
  COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/tests/validate/export/check_failing_writes.py
          $<TARGET_FILE:qvexport> ${PROJECT_SOURCE_DIR}/tests/export/fixtures/typed_sales.csv
          ${PROJECT_BINARY_DIR}/test-artifacts/qvexport-failing-writes)
set_tests_properties(qvexport.failing_writes PROPERTIES LABELS export TIMEOUT 900
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
