# The last day of the demo ERP's data in every test that makes one
# (demo/make-demo --until): its figures never move with the machine's date.
set(QUELVA_DEMO_LAST_DAY 2026-12-15)

# quelva_library(NAME LIBS dep... [EXCLUDE file...]): a library (of QUELVA_LIBRARY_TYPE) of every
# .cpp in the calling folder but the excluded ones (named without folder).
function(quelva_library name)
  cmake_parse_arguments(ARG "" "" "LIBS;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  add_library(${name} ${QUELVA_LIBRARY_TYPE} ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  set_property(GLOBAL APPEND PROPERTY QUELVA_LIBRARIES ${name})
endfunction()

# quelva_tests(NAME LABEL label LIBS dep...): one GoogleTest program of every .cpp in the
# calling folder. The test environment is set by tests/TestEnvironment.cpp, not by ctest
# properties, so that a test program run by hand behaves the same.
function(quelva_tests name)
  cmake_parse_arguments(ARG "" "LABEL" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources} ${PROJECT_SOURCE_DIR}/tests/TestEnvironment.cpp)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  # The environment builds the process objects (platform/rtl) every test program needs.
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} platform_rtl GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    QUELVA_SOURCE_DIR="${PROJECT_SOURCE_DIR}" QUELVA_BINARY_DIR="${PROJECT_BINARY_DIR}"
    QUELVA_DEMO_LAST_DAY="${QUELVA_DEMO_LAST_DAY}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES LABELS ${ARG_LABEL})
endfunction()

# quelva_benchmark(NAME SOURCE LIBS dep...): one Google Benchmark program.
function(quelva_benchmark name source)
  cmake_parse_arguments(ARG "OWN_MAIN" "" "LIBS" ${ARGN})
  if(ARG_OWN_MAIN)
    add_executable(${name} ${source})
  else()
    add_executable(${name} ${source} ${PROJECT_SOURCE_DIR}/bench/BenchMain.cpp)
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} platform_rtl benchmark::benchmark)
endfunction()

# quelva_test_on_other_days(NAME LABEL label COMMAND command... [PROPERTIES prop value...]):
# the test command run once more as NAME_on_DAY with the system clock set to
# other days by faketime: one run passes midnight, the other starts on a
# 29 February. A test that reads the demo's figures or dates must answer the
# same on any day. Waits measured on the monotonic clock stay real.
function(quelva_test_on_other_days name)
  cmake_parse_arguments(ARG "" "LABEL" "COMMAND;PROPERTIES" ${ARGN})
  foreach(start "2027-03-01 23:59:30" "2028-02-29 00:00:05")
    string(SUBSTRING "${start}" 0 10 day)
    add_test(NAME ${name}_on_${day} COMMAND faketime -f "@${start}" ${ARG_COMMAND})
    # libfaketime comes before the sanitizer's run-time in the library list.
    set_tests_properties(${name}_on_${day} PROPERTIES LABELS ${ARG_LABEL}
                         ENVIRONMENT "FAKETIME_DONT_FAKE_MONOTONIC=1;ASAN_OPTIONS=verify_asan_link_order=0"
                         ${ARG_PROPERTIES})
  endforeach()
endfunction()

# quelva_test_labels(NAME label...): every test of the GoogleTest program NAME
# carries all these labels (its LABEL gives one; ctest reads the list after
# the program's tests are discovered).
function(quelva_test_labels name)
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
  string(JOIN ";" labels ${ARGN})
  file(WRITE ${script} "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${labels}\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

# quelva_fuzz_target(NAME SOURCE file LABEL label RUNS n MAX_LEN n LIBS dep... [INSTRUMENT lib...]
#                    [CORPUS dir] [SETUP command...] [ENVIRONMENT var=value...]): a libFuzzer target
# (clang, -DQUELVA_FUZZ=ON) with the INSTRUMENT libraries compiled for coverage, and a
# brief ctest run NAME_seeds (labels LABEL and fuzz) over a corpus in the build folder
# that the SETUP shell commands fill. In any other build the harness is linked to a
# plain driver (tools/common/FuzzSeedDriver.cpp) and NAME_seeds runs every seed once,
# so that a harness that cannot start fails the ordinary tests (HEX_SEEDS file: one seed a line, written as hex;
# SEED_FILES: files copied as they are, each named after its path in the source tree).
# The target joins quelva_fuzz, and fuzz/NAME.run in the build folder tells
# scripts/fuzz how to run it.
function(quelva_fuzz_target name)
  cmake_parse_arguments(ARG "" "SOURCE;LABEL;RUNS;MAX_LEN;CORPUS;HEX_SEEDS"
                        "LIBS;INSTRUMENT;SETUP;ENVIRONMENT;SEED_FILES" ${ARGN})
  if(QUELVA_FUZZ)
    foreach(lib IN LISTS ARG_INSTRUMENT)
      target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link)
    endforeach()
    add_executable(${name} ${ARG_SOURCE})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address)
  else()
    add_executable(${name} ${ARG_SOURCE} ${PROJECT_SOURCE_DIR}/tools/common/FuzzSeedDriver.cpp)
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE QUELVA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  if(NOT ARG_CORPUS)
    set(ARG_CORPUS ${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus)
  endif()
  if(ARG_HEX_SEEDS)
    list(APPEND ARG_SETUP "/usr/bin/python3 '${PROJECT_SOURCE_DIR}/cmake/hex_seeds.py' '${ARG_HEX_SEEDS}' '${ARG_CORPUS}'")
  endif()
  # Each seed file is named after its path, so that fixtures of one name from
  # several folders all reach the corpus.
  foreach(seed IN LISTS ARG_SEED_FILES)
    file(RELATIVE_PATH seed_name ${PROJECT_SOURCE_DIR} ${seed})
    string(REPLACE "/" "-" seed_name "${seed_name}")
    list(APPEND ARG_SETUP "cp '${seed}' '${ARG_CORPUS}/${seed_name}'")
  endforeach()
  string(JOIN " && " setup "mkdir -p '${ARG_CORPUS}'" ${ARG_SETUP})
  add_test(NAME ${name}_seeds
           COMMAND sh -c "${setup} && $<TARGET_FILE:${name}> -runs=${ARG_RUNS} -max_len=${ARG_MAX_LEN} -rss_limit_mb=2048 '${ARG_CORPUS}'")
  set_tests_properties(${name}_seeds PROPERTIES LABELS "${ARG_LABEL};fuzz" TIMEOUT 900)
  if(ARG_ENVIRONMENT)
    set_tests_properties(${name}_seeds PROPERTIES ENVIRONMENT "${ARG_ENVIRONMENT}")
  endif()
  if(NOT TARGET quelva_fuzz)
    add_custom_target(quelva_fuzz)
  endif()
  add_dependencies(quelva_fuzz ${name})
  string(JOIN " " environment ${ARG_ENVIRONMENT})
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/fuzz/${name}.run
       CONTENT "program='$<TARGET_FILE:${name}>'\ncorpus='${ARG_CORPUS}'\nmax_len=${ARG_MAX_LEN}\nenvironment='${environment}'\n")
endfunction()
