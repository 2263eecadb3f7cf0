# qvpivot: builds a slice from a typed CSV or a cube file and prints what it computed.
file(GLOB qvpivot_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/qvpivot/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/qvpivot/*.h)
add_executable(qvpivot ${qvpivot_sources})
target_include_directories(qvpivot PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(qvpivot PRIVATE slice)
set_target_properties(qvpivot PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tools)

# The axes of the twelve-record fixture against their golden file.
add_test(NAME qvpivot.axes_golden
         COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:qvpivot>
                 -DCSV=${PROJECT_SOURCE_DIR}/tests/slice/fixtures/twelve_sales.csv
                 -DGOLDEN=${PROJECT_SOURCE_DIR}/tests/slice/fixtures/qvpivot_axes.golden
                 -DOUT=${PROJECT_BINARY_DIR}/test-artifacts/qvpivot_axes.txt
                 -P ${CMAKE_CURRENT_LIST_DIR}/qvpivot/golden.cmake)
set_tests_properties(qvpivot.axes_golden PROPERTIES LABELS slice ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
