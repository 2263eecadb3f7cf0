# qvpivot's --print cells and --print plain, and the outside check of the printed
# cells against the same grouping computed by SQLite.
if(TARGET qvpivot)
  target_sources(qvpivot PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/qvpivot/qvpivot_cells.cpp
                                 ${CMAKE_CURRENT_SOURCE_DIR}/qvpivot/qvpivot_cells.h)
  add_test(NAME qvpivot.cells_sqlite
    COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/tests/validate/slice/check_cells.py
            $<TARGET_FILE:qvpivot> ${PROJECT_BINARY_DIR}/test-artifacts/qvpivot-cells 1 2 3)
  set_tests_properties(qvpivot.cells_sqlite PROPERTIES LABELS slice TIMEOUT 900)
endif()
