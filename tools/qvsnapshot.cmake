# qvsnapshot: renders a named scene of the views offscreen into a PNG.
file(GLOB qvsnapshot_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/qvsnapshot/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/qvsnapshot/*.h)
add_executable(qvsnapshot ${qvsnapshot_sources})
target_include_directories(qvsnapshot PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(qvsnapshot PRIVATE views app custom)
set_target_properties(qvsnapshot PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tools)

# Every scene renders; the pictures land in test-artifacts/ for people to look at.
add_test(NAME qvsnapshot.scenes
         COMMAND sh -c "mkdir -p '${PROJECT_BINARY_DIR}/test-artifacts' && for s in $($<TARGET_FILE:qvsnapshot> --list); do $<TARGET_FILE:qvsnapshot> $s -o '${PROJECT_BINARY_DIR}/test-artifacts/'$s.png || exit 1; test -s '${PROJECT_BINARY_DIR}/test-artifacts/'$s.png || exit 1; done")
set_tests_properties(qvsnapshot.scenes PROPERTIES LABELS views ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")

# The program's main window after the sales module ran on a fresh demo, on the
# demo's last day.
add_test(NAME qvsnapshot.main_window
         COMMAND sh -c "d=$(mktemp -d) && ${PROJECT_SOURCE_DIR}/demo/make-demo $d/demo --only-empresa --until ${QUELVA_DEMO_LAST_DAY} >/dev/null && mkdir -p '${PROJECT_BINARY_DIR}/test-artifacts' && $<TARGET_FILE:qvsnapshot> main-window --demo $d/demo --module 110 --now ${QUELVA_DEMO_LAST_DAY}T12:00:00 -o '${PROJECT_BINARY_DIR}/test-artifacts/main-window.png'; r=$?; rm -rf $d; test $r -eq 0 && test -s '${PROJECT_BINARY_DIR}/test-artifacts/main-window.png'")
set_tests_properties(qvsnapshot.main_window PROPERTIES LABELS app ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")

# The real grid on the twelve-record slice: its copy of all cells is qvpivot's plain text.
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(qvsnapshot PRIVATE Qt6::Test)
add_test(NAME qvsnapshot.slice_grid
         COMMAND ${CMAKE_COMMAND} -DSNAPSHOT=$<TARGET_FILE:qvsnapshot> -DPIVOT=$<TARGET_FILE:qvpivot>
                 -DCSV=${PROJECT_SOURCE_DIR}/tests/slice/fixtures/twelve_sales.csv
                 -DOUT=${PROJECT_BINARY_DIR}/test-artifacts
                 -P ${CMAKE_CURRENT_LIST_DIR}/qvsnapshot/slice_grid_check.cmake)
set_tests_properties(qvsnapshot.slice_grid PROPERTIES LABELS views ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")

# The report designer's scene opens the program's templates from the source tree.
target_compile_definitions(qvsnapshot PRIVATE QUELVA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

# The print preview, the report designer opened from it, the rights window and
# the custom-cube designer on a fresh demo, each whole on a 1366 x 768 screen.
add_test(NAME qvsnapshot.app_windows
         COMMAND sh -c "d=$(mktemp -d) && trap 'rm -rf \"$d\"' EXIT && ${PROJECT_SOURCE_DIR}/demo/make-demo \"$d/demo\" --until ${QUELVA_DEMO_LAST_DAY} >/dev/null && mkdir -p '${PROJECT_BINARY_DIR}/test-artifacts' && for w in print-preview designer-window rights cube-designer; do $<TARGET_FILE:qvsnapshot> app-window $w --demo \"$d/demo\" --now ${QUELVA_DEMO_LAST_DAY}T12:00:00 -o '${PROJECT_BINARY_DIR}/test-artifacts/'$w.png || exit 1; done")
set_tests_properties(qvsnapshot.app_windows PROPERTIES LABELS app ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")

# The calendar popup of the date box speaks Spanish under the C locale (the scene
# fails unless its calendar names December "diciembre").
add_test(NAME qvsnapshot.calendar_c_locale
         COMMAND sh -c "mkdir -p '${PROJECT_BINARY_DIR}/test-artifacts' && $<TARGET_FILE:qvsnapshot> date-calendar -o '${PROJECT_BINARY_DIR}/test-artifacts/date-calendar-c.png' && test -s '${PROJECT_BINARY_DIR}/test-artifacts/date-calendar-c.png'")
set_tests_properties(qvsnapshot.calendar_c_locale PROPERTIES LABELS app ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C")
