# A libFuzzer target for chart templates (configure with clang and
# -DQUELVA_FUZZ=ON). The views and the engine are instrumented for coverage;
# ctest writes the seed templates (kept here as hex) into a corpus in the build
# folder and runs the target briefly.
if(QUELVA_FUZZ)
  target_compile_options(views PRIVATE -fsanitize=fuzzer-no-link)
  add_executable(chart_template_fuzz ${CMAKE_CURRENT_LIST_DIR}/chart_fuzz/ChartTemplateFuzz.cpp)
  target_include_directories(chart_template_fuzz PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(chart_template_fuzz PRIVATE -fsanitize=fuzzer,address)
  target_link_options(chart_template_fuzz PRIVATE -fsanitize=fuzzer,address)
  target_link_libraries(chart_template_fuzz PRIVATE views)
  set(chart_corpus ${CMAKE_CURRENT_BINARY_DIR}/chart_fuzz_corpus)
  add_test(NAME chart_template_fuzz_corpus
           COMMAND /usr/bin/python3 -c "import os, sys; os.makedirs(sys.argv[2], exist_ok=True); \
[open(os.path.join(sys.argv[2], 'seed-%d' % i), 'wb').write(bytes.fromhex(line)) \
 for i, line in enumerate(open(sys.argv[1])) if line.strip()]"
                   ${CMAKE_CURRENT_LIST_DIR}/chart_fuzz/seeds.hex ${chart_corpus})
  set_tests_properties(chart_template_fuzz_corpus PROPERTIES LABELS views FIXTURES_SETUP chart_fuzz_corpus)
  add_test(NAME chart_template_fuzz_seeds
           COMMAND chart_template_fuzz -runs=20000 -max_len=4096 -rss_limit_mb=2048 ${chart_corpus})
  set_tests_properties(chart_template_fuzz_seeds PROPERTIES LABELS views TIMEOUT 900
                       FIXTURES_REQUIRED chart_fuzz_corpus ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endif()
