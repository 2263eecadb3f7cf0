add_executable(qvcube ${CMAKE_CURRENT_LIST_DIR}/qvcube/main.cpp)
target_include_directories(qvcube PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(qvcube PRIVATE engine)
# The distinct counts qvcube prints agree with SQLite's and Python's counts of the same CSV.
add_test(NAME qvcube.load_counts
  COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/tests/validate/cube/check_load_counts.py
          $<TARGET_FILE:qvcube> ${PROJECT_BINARY_DIR}/test-artifacts/qvcube)
set_tests_properties(qvcube.load_counts PROPERTIES LABELS engine TIMEOUT 300)
