# xlsdemo OUTDIR: writes the fixture workbooks; its ctest checks them with outside readers.
add_executable(xlsdemo ${CMAKE_CURRENT_SOURCE_DIR}/xlsdemo/main.cpp ${CMAKE_CURRENT_SOURCE_DIR}/xlsdemo/XlsFixtures.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/xlsdemo/XlsFixtures.h)
target_include_directories(xlsdemo PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(xlsdemo PRIVATE export)
add_test(NAME xlsdemo.fixtures
  COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/tests/validate/xls/check_fixtures.py
          $<TARGET_FILE:xlsdemo> ${PROJECT_BINARY_DIR}/test-artifacts/xlsdemo)
set_tests_properties(xlsdemo.fixtures PROPERTIES LABELS export TIMEOUT 900)
