# qvmodule: runs an analysis module on a demo folder and prints its cube.
if(TARGET app)
  add_executable(qvmodule ${CMAKE_CURRENT_SOURCE_DIR}/qvmodule/main.cpp
                          ${CMAKE_CURRENT_SOURCE_DIR}/qvpivot/qvpivot_cells.cpp)
  target_include_directories(qvmodule PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(qvmodule PRIVATE app)
  set_target_properties(qvmodule PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tools)

  # The sales module's pivot against the same grouping computed by isql-fb
  # from the module's own query. The runs share their demo folder: one at a time.
  set(check /usr/bin/python3 ${PROJECT_SOURCE_DIR}/tests/validate/app/check_module_cells.py
            $<TARGET_FILE:qvmodule> ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/test-artifacts/qvmodule
            ${QUELVA_DEMO_LAST_DAY})
  add_test(NAME qvmodule.sales_isql COMMAND ${check})
  set_tests_properties(qvmodule.sales_isql PROPERTIES LABELS app TIMEOUT 900 RESOURCE_LOCK qvmodule_demo)
  quelva_test_on_other_days(qvmodule.sales_isql LABEL app COMMAND ${check}
                            PROPERTIES TIMEOUT 900 RESOURCE_LOCK qvmodule_demo)
endif()
