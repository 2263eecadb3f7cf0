# A fuzz target for the cross-tab style file. The report layer's style sheet and the
# report objects are instrumented for coverage; the seed holds two styles in the
# file's form.
quelva_fuzz_target(crossstyle_fuzz SOURCE ${CMAKE_CURRENT_LIST_DIR}/crossstyle_fuzz/CrossStyleFuzz.cpp
  LABEL export RUNS 20000 MAX_LEN 8192 LIBS report INSTRUMENT platform_report report
  SEED_FILES ${CMAKE_CURRENT_LIST_DIR}/crossstyle_fuzz/seed.xml)
