# A fuzz target for report templates. The report layer and the report objects are
# instrumented for coverage; the corpus starts from the shipped templates and a seed
# with stored cross-tab values.
set(report_corpus ${CMAKE_CURRENT_BINARY_DIR}/report_fuzz_corpus)
file(GLOB report_seeds ${PROJECT_SOURCE_DIR}/resources/Reportes/*.rp3 ${CMAKE_CURRENT_LIST_DIR}/report_fuzz/*.rp3)
list(JOIN report_seeds "' '" report_seed_list)
quelva_fuzz_target(report_template_fuzz SOURCE ${CMAKE_CURRENT_LIST_DIR}/report_fuzz/ReportTemplateFuzz.cpp
  LABEL export RUNS 20000 MAX_LEN 16384 LIBS report platform_data
  INSTRUMENT platform_report report CORPUS ${report_corpus}
  SETUP "cp '${report_seed_list}' '${report_corpus}/'" ENVIRONMENT QT_QPA_PLATFORM=offscreen)
