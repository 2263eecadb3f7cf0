# The cube-file commands of qvcube (save, info, resave).
target_sources(qvcube PRIVATE ${CMAKE_CURRENT_LIST_DIR}/qvcube/qvcube_file.cpp)
# Crafted cube files and CSV headers are refused with one line and a non-zero exit.
add_test(NAME qvcube.crafted_files
  COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/tests/validate/cube/check_crafted_files.py
          $<TARGET_FILE:qvcube> $<TARGET_FILE:qvpivot> ${PROJECT_BINARY_DIR}/test-artifacts/crafted)
set_tests_properties(qvcube.crafted_files PROPERTIES LABELS engine TIMEOUT 300
                     ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
# A save that cuts texts longer than a cube file holds says how many and exits 1.
add_test(NAME qvcube.cut_texts
  COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/tests/validate/cube/check_cut_texts.py
          $<TARGET_FILE:qvcube> ${PROJECT_BINARY_DIR}/test-artifacts/cut_texts)
set_tests_properties(qvcube.cut_texts PROPERTIES LABELS engine TIMEOUT 300 ENVIRONMENT "LC_ALL=C.UTF-8")
# An append of a cube file keeps every record of both and writes what a save of all of them writes.
add_test(NAME qvcube.append
  COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/tests/validate/cube/check_append.py
          $<TARGET_FILE:qvcube> $<TARGET_FILE:qvpivot> ${PROJECT_BINARY_DIR}/test-artifacts/append)
set_tests_properties(qvcube.append PROPERTIES LABELS engine TIMEOUT 300
                     ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
