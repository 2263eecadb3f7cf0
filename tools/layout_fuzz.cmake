# A libFuzzer target for slice layouts (configure with clang and -DQUELVA_FUZZ=ON).
# The slice and the engine are instrumented for coverage; ctest writes the seed
# layouts (kept here as hex: a version-2, a version-1 and a legacy one) into a
# corpus in the build folder and runs the target briefly.
if(QUELVA_FUZZ)
  target_compile_options(slice PRIVATE -fsanitize=fuzzer-no-link)
  add_executable(layout_fuzz ${CMAKE_CURRENT_LIST_DIR}/layout_fuzz/LayoutFuzz.cpp)
  target_include_directories(layout_fuzz PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(layout_fuzz PRIVATE QUELVA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  target_compile_options(layout_fuzz PRIVATE -fsanitize=fuzzer,address)
  target_link_options(layout_fuzz PRIVATE -fsanitize=fuzzer,address)
  target_link_libraries(layout_fuzz PRIVATE slice platform_data)
  set(layout_corpus ${CMAKE_CURRENT_BINARY_DIR}/layout_fuzz_corpus)
  add_test(NAME layout_fuzz_corpus
           COMMAND /usr/bin/python3 -c "import os, sys; os.makedirs(sys.argv[2], exist_ok=True); \
[open(os.path.join(sys.argv[2], 'seed-%d' % i), 'wb').write(bytes.fromhex(line)) \
 for i, line in enumerate(open(sys.argv[1])) if line.strip()]"
                   ${CMAKE_CURRENT_LIST_DIR}/layout_fuzz/seeds.hex ${layout_corpus})
  set_tests_properties(layout_fuzz_corpus PROPERTIES LABELS slice FIXTURES_SETUP layout_fuzz_corpus)
  add_test(NAME layout_fuzz_seeds
           COMMAND layout_fuzz -runs=5000 -max_len=8192 -rss_limit_mb=2048 ${layout_corpus})
  set_tests_properties(layout_fuzz_seeds PROPERTIES LABELS slice TIMEOUT 900
                       FIXTURES_REQUIRED layout_fuzz_corpus)
endif()
