# qvpivot's --topn against SQLite's DENSE_RANK on random sales.
if(TARGET qvpivot)
  add_test(NAME qvpivot.topn_sqlite
    COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/tests/validate/slice/check_topn.py
            $<TARGET_FILE:qvpivot> ${PROJECT_BINARY_DIR}/test-artifacts/qvpivot-topn 1 2 3 4 5)
  set_tests_properties(qvpivot.topn_sqlite PROPERTIES LABELS slice TIMEOUT 600)
endif()
