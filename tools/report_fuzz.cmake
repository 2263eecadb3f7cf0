# A libFuzzer target for report templates (configure with clang and
# -DQUELVA_FUZZ=ON). The report layer and the report objects are instrumented for
# coverage; ctest copies the shipped templates and a seed with stored cross-tab
# values into a corpus in the build folder and runs the target briefly.
if(QUELVA_FUZZ)
  target_compile_options(platform_report PRIVATE -fsanitize=fuzzer-no-link)
  target_compile_options(export_report PRIVATE -fsanitize=fuzzer-no-link)
  add_executable(report_template_fuzz ${CMAKE_CURRENT_LIST_DIR}/report_fuzz/ReportTemplateFuzz.cpp)
  target_include_directories(report_template_fuzz PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(report_template_fuzz PRIVATE -fsanitize=fuzzer,address)
  target_link_options(report_template_fuzz PRIVATE -fsanitize=fuzzer,address)
  target_link_libraries(report_template_fuzz PRIVATE export_report platform_data)
  set(report_corpus ${CMAKE_CURRENT_BINARY_DIR}/report_fuzz_corpus)
  file(GLOB report_seeds ${PROJECT_SOURCE_DIR}/resources/Reportes/*.rp3 ${CMAKE_CURRENT_LIST_DIR}/report_fuzz/*.rp3)
  list(JOIN report_seeds "' '" report_seed_list)
  add_test(NAME report_template_fuzz_corpus
           COMMAND sh -c "mkdir -p '${report_corpus}' && cp '${report_seed_list}' '${report_corpus}/'")
  set_tests_properties(report_template_fuzz_corpus PROPERTIES LABELS export FIXTURES_SETUP report_fuzz_corpus)
  add_test(NAME report_template_fuzz_seeds
           COMMAND report_template_fuzz -runs=20000 -max_len=16384 -rss_limit_mb=2048 ${report_corpus})
  set_tests_properties(report_template_fuzz_seeds PROPERTIES LABELS export TIMEOUT 900
                       FIXTURES_REQUIRED report_fuzz_corpus ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endif()
